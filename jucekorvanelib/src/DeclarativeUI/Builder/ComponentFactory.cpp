#include "DeclarativeUI/Builder/ComponentFactory.h"

#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/ParamChangedNotifier.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeUI/SmartComponentMouseGroup.h"
#include "Utils/XMLUtils.h"
#include "actions/layout/Flex.h"
#include "actions/layout/TabbedGroup.h"
#include "widgets/windows/AboutPanel.h"
#include "widgets/text/LoggerOutputView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
namespace
{
std::unique_ptr<SmartComponent> PlainComponent(ComponentCreation& creation)
{
    return std::make_unique<SmartComponent>(creation.title);
}

/// The notification interval of "timer-interval" in whole milliseconds (default 1500); a value
/// that is not a number or outside 0..one day is refused instead of being converted.
int ReadTimerInterval(const rapidxml::xml_node<char>& node, const std::string& title, const SShared& shared)
{
    const double value =
        XMLUtils::ReadDoubleAttribute("timer-interval", &node, nullptr, shared.mNumericConstants, 1500.0, 1.0e300);
    if (!std::isfinite(value) || value < 0.0 || value > 86400000.0)
        KORVANE_THROW("param_changed_notifier " + title + ": timer-interval out of range (0 to 86400000 ms)");
    return static_cast<int>(value);
}

std::unique_ptr<ISmartComponentListener> CreateParamChangedNotifier(ActionCreation& creation)
{
    const SParameterAttribute attributes =
        ParametersAttributes::GetParametersAttributes(creation.node, creation.title, creation.shared, "param");
    std::vector<uint32_t> ids = attributes.ids;
    if (ids.empty() && attributes.id != SParameterAttribute::kNoParameter)
        ids.push_back(attributes.id);
    const int interval = ReadTimerInterval(creation.node, creation.title, creation.shared);
    return std::make_unique<ParamChangedNotifier>(creation.title, creation.shared.mGenerator, ids, interval);
}

/// Whether the first "default" child of a tabbed group names a parameter (the controlled kinds).
bool HasDefaultParameter(const rapidxml::xml_node<char>& node)
{
    const auto* initial = node.first_node("default");
    return initial != nullptr && initial->first_attribute("param") != nullptr;
}

/// The entries whose classes live in the declarative UI core itself.
void RegisterCoreComponents(ElementRegistry<ComponentCreator>& registry)
{
    registry.Register("smartcomponent", PlainComponent);
    registry.Register("label", PlainComponent);
    registry.Register("smartcomponentover",
                      [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> { return SmartComponentOver::Create(c.title); });
    registry.Register("smartcomponentmousegroup", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return SmartComponentMouseGroup::Create(c.title);
    });
    registry.Register("dropcomponentmousegroup", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return DropComponentMouseGroup::Create(c.title);
    });
    registry.Register("flex-horizontal", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Flex::Create(c.node, c.title, c.shared, true);
    });
    registry.Register("flex-vertical", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Flex::Create(c.node, c.title, c.shared, false);
    });
    registry.Register("aboutpanel", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return std::make_unique<AboutPanel>(c.title);
    });
    // The log console: every logged line is also written to the newest one.
    registry.Register("logger_output", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        auto view = std::make_unique<LoggerOutputView>(c.title);
        view->InstallAsLoggerOutput();
        return view;
    });
}

void RegisterCoreActions(ElementRegistry<ActionCreator>& registry)
{
    registry.Register("param_changed_notifier", CreateParamChangedNotifier);
    registry.Register("discrete_param_converter", [](ActionCreation& c) {
        return c.builder.CreateDiscreteConverter(c.node, c.title, true);
    });
    registry.Register("discrete_signal_converter", [](ActionCreation& c) {
        return c.builder.CreateDiscreteConverter(c.node, c.title, false);
    });
    registry.Register("tabbed_group", [](ActionCreation& c) -> std::unique_ptr<ISmartComponentListener> {
        std::unique_ptr<TabbedGroup> group;
        if (HasDefaultParameter(c.node))
            group = TabbedGroupControlled::Create(c.node, c.title, c.shared);
        else
            group = TabbedGroup::Create(c.node, c.title, c.shared);
        c.builder.BuildTabbedGroupActions(*group, c.node, c.title);
        return group;
    });
    registry.Register("resizable_tabbed_group", [](ActionCreation& c) -> std::unique_ptr<ISmartComponentListener> {
        std::unique_ptr<TabbedGroup> group;
        if (HasDefaultParameter(c.node))
            group = ResizableTabbedGroupControlled::Create(c.node, c.title, c.shared);
        else
        {
            auto resizable = ResizableTabbedGroup::Create(c.node, c.title, c.shared);
            resizable->ResizableTabbedGroupBase::InitFromNode(c.node, c.builder);
            group = std::move(resizable);
        }
        c.builder.BuildTabbedGroupActions(*group, c.node, c.title);
        return group;
    });
    registry.Register("sliding_tabbed_group", [](ActionCreation& c) -> std::unique_ptr<ISmartComponentListener> {
        std::unique_ptr<TabbedGroup> group = SlidingTabbedGroupControlled::Create(c.node, c.title, c.shared);
        c.builder.BuildTabbedGroupActions(*group, c.node, c.title);
        return group;
    });
    registry.Register("discrete_constant_converter", [](ActionCreation& c) {
        return c.builder.CreateDiscreteConverter(c.node, c.title, false);
    });
}
} // namespace

ElementRegistry<ComponentCreator>& ComponentFactory::Components()
{
    static ElementRegistry<ComponentCreator> registry = [] {
        ElementRegistry<ComponentCreator> core;
        RegisterCoreComponents(core);
        return core;
    }();
    return registry;
}

ElementRegistry<ComponentCreator>& ComponentFactory::Sliders()
{
    static ElementRegistry<ComponentCreator> registry;
    return registry;
}

ElementRegistry<ActionCreator>& ComponentFactory::Actions()
{
    static ElementRegistry<ActionCreator> registry = [] {
        ElementRegistry<ActionCreator> core;
        RegisterCoreActions(core);
        return core;
    }();
    return registry;
}

bool ComponentFactory::AddComponent(std::string_view name, ComponentCreator creator)
{
    if (Components().Contains(name))
        return false;
    Components().Register(name, std::move(creator));
    return true;
}

bool ComponentFactory::AddMainSlotComponent(std::string_view name, ComponentCreator creator)
{
    return AddComponent(name, [creator = std::move(creator)](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        if (c.shared.mSlotIndex != 0)
        {
            c.buildChildren = false;
            return std::make_unique<SmartComponent>(c.title);
        }
        return creator(c);
    });
}

namespace
{
struct FirstGenerationSetting
{
    std::mutex lock;
    std::vector<std::string> legacyNames;
    int everywhere = -1; // -1: not read yet from the environment
};

FirstGenerationSetting& FirstGeneration()
{
    static FirstGenerationSetting setting;
    return setting;
}
} // namespace

ElementRegistry<ComponentCreator>& ComponentFactory::FirstGenerationComponents()
{
    static ElementRegistry<ComponentCreator> registry;
    return registry;
}

bool ComponentFactory::AddFirstGenerationComponent(std::string_view name, ComponentCreator creator)
{
    if (FirstGenerationComponents().Contains(name))
        return false;
    FirstGenerationComponents().Register(name, std::move(creator));
    return true;
}

bool ComponentFactory::UsesFirstGenerationWidgets(int slotIndex, const std::string& productName)
{
    auto& setting = FirstGeneration();
    const std::lock_guard<std::mutex> guard(setting.lock);
    if (setting.everywhere < 0)
    {
        const char* value = std::getenv("QNX_FIRST_GENERATION_WIDGETS");
        setting.everywhere = value != nullptr && std::strcmp(value, "1") == 0 ? 1 : 0;
    }
    if (setting.everywhere == 1)
        return true;
    if (slotIndex == 0 || productName.empty())
        return false;
    return std::find(setting.legacyNames.begin(), setting.legacyNames.end(), productName) != setting.legacyNames.end();
}

void ComponentFactory::SetLegacyProductNames(std::vector<std::string> names)
{
    auto& setting = FirstGeneration();
    const std::lock_guard<std::mutex> guard(setting.lock);
    setting.legacyNames = std::move(names);
}

void ComponentFactory::SetFirstGenerationEverywhere(bool everywhere)
{
    auto& setting = FirstGeneration();
    const std::lock_guard<std::mutex> guard(setting.lock);
    setting.everywhere = everywhere ? 1 : 0;
}

bool ComponentFactory::AddAction(std::string_view name, ActionCreator creator)
{
    if (Actions().Contains(name))
        return false;
    Actions().Register(name, std::move(creator));
    return true;
}

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
