// The "actions" section: actions created through the action table or the product's hook,
// registered by title, and the "connect" and "multi_connect" elements.

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/Builder/BuildTiming.h"
#include "actions/keyboard/AccessibilityLayersManager.h"

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SignalConnector.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Utils/XMLUtils.h"
#include "actions/dispatch/DiscreteParamConverter.h"
#include "actions/dispatch/DiscreteSignalConverter.h"
#include "actions/layout/TabbedGroup.h"
#include "widgets/buttons/Button.h"

#include <algorithm>
#include <cstdlib>

#include <CException.h>
#include <CLog.h>
#include <StringFunctions.h>

#include <chrono>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
namespace
{
using BuildTiming::NowMicroseconds;

void DeleteAction(ISmartComponentListener* action) { delete action; }

std::string ConnectError(const std::string& prefix, const std::string& signal, const std::string& source,
                         const std::string& slot, const std::string& destination)
{
    return prefix + "Cannot connect signal " + signal + " from component  (" + source + ") to slot " + slot +
           " for component (" + destination + ")";
}
} // namespace

bool UIBuilder::BuildActionsNode(const Node& node)
{
    mViewLinked.clear();
    UIBuilderUtils::PreprocessNode(node, mShared, nullptr, 0, [this](const Node& element) { HandleActionElement(element); },
                                   PreprocessFlags::NumericLoopValues);
    return true;
}

void UIBuilder::HandleActionElement(const Node& element)
{
    const std::string name(XMLUtils::NodeName(element));
    if (name == "actions")
    {
        BuildActionsNode(element);
        return;
    }
    if (mShared.mRecordUsedComponents)
        mShared.mUsedElementNames.insert(name);
    const int64_t start = NowMicroseconds();
    struct AddTime
    {
        std::map<std::string, int64_t>& table;
        const std::string& key;
        int64_t start;
        bool active = true;
        ~AddTime()
        {
            if (active)
                table[key] += NowMicroseconds() - start;
        }
    } addTime {mActionTimes, name, start};

    if (name == "multi_connect")
    {
        MultiConnect(element);
        return;
    }
    if (name == "connect")
    {
        Connect(element);
        return;
    }
    const std::string title =
        XMLUtils::GetRequiredAttributeString("title", &element, nullptr, mShared.mStringConstants);
    KLOG("gui", kLogNotice, "[XML] Add actions ", name, " (", title, ")");
    if (name == "accessibilitylayer")
    {
        // A description for the navigation layers: no action is made, registered or timed.
        addTime.active = false;
        mAccessibilityLayers->LoadAttributes(element, title, mShared, "", 0);
        return;
    }

    std::unique_ptr<ISmartComponentListener> action;
    // The table confirms a hash hit by the name: a colliding name never creates another action.
    if (const ActionCreator* creator = ComponentFactory::Actions().Find(name))
    {
        ActionCreation creation {element, title, mShared, *this};
        action = (*creator)(creation);
    }
    else
        action = CreateCustomAction(element, title);
    if (!action)
    {
        if (name == "tuto_action")
        {
            mTutorialAction = nullptr;
            return;
        }
        throw CException("Actions - Node not existing " + name + " title = " + title, "operator()", __LINE__);
    }
    ISmartComponentListener* registered = action.get();
    RegisterAction(title, std::move(action));
    if (name == "tuto_action")
        mTutorialAction = registered;
    if (name == "layout" || name == "animated-layout")
        mViewLinked.push_back(registered);
}

std::unique_ptr<ISmartComponentListener> UIBuilder::CreateDiscreteConverter(const Node& node, const std::string& title,
                                                                            bool parameterConverter)
{
    std::unique_ptr<DiscreteSignalConverter> converter;
    if (parameterConverter)
        converter = DiscreteParamConverter::Create(node, title, mShared);
    else if (XMLUtils::NodeName(node) == "discrete_constant_converter")
        converter = DiscreteConstantConverter::Create(node, title, mShared);
    else
        converter = DiscreteSignalConverter::Create(node, title, mShared);
    if (!converter)
        return nullptr;

    std::string signal;
    std::string source;
    if (Signals* sender = XMLUtils::GetSignalFromNode(mShared, node, signal, source))
        if (!converter->ConnectInput(*sender, signal))
            KORVANE_THROW("Cannot connect signal " + signal + " from component (" + source +
                          ") to discrete converter (" + title + ")");
    std::string slot;
    std::string destination;
    if (Slots* receiver = XMLUtils::GetSlotFromNode(mShared, node, slot, destination))
        if (!converter->ConnectOutput(*receiver, slot))
            KORVANE_THROW("Cannot connect discrete converter (" + title + ") to slot " + slot + " for component (" +
                          destination + ")");
    return converter;
}

void UIBuilder::BuildTabbedGroupActions(ISmartComponentListener& action, const Node& node, const std::string& title)
{
    auto* group = dynamic_cast<TabbedGroup*>(&action);
    if (group == nullptr)
        return;
    UIBuilderUtils::PreprocessNode(node, mShared, "controller", 10, [&](const Node& controller) {
        Button* button = nullptr;
        if (SmartComponent* control = GetWidgetFromAttribute(controller.first_attribute("control"), "control", title, false))
        {
            button = dynamic_cast<Button*>(control);
            if (button == nullptr)
                KORVANE_THROW("Controller (" + control->GetComponentName() + ") on group " + title +
                              " should be a toggle button");
        }
        std::vector<SmartComponent*> pages;
        for (const Attribute* attribute = controller.first_attribute("component"); attribute != nullptr;
             attribute = attribute->next_attribute("component"))
            pages.push_back(GetWidgetFromAttribute(attribute, "component", title, true));
        SmartComponent* off = GetWidgetFromAttribute(controller.first_attribute("component_off"), "component_off", title, false);
        group->AddConnection(button, std::move(pages), off);
    }, 0);

    if (const Node* initial = node.first_node("default"))
    {
        if (const Attribute* attribute = initial->first_attribute("component"))
        {
            SmartComponent* component = GetWidgetFromAttribute(attribute, "component", title, true);
            const auto& connections = group->GetConnections();
            if (connections.size() == 1)
                group->ShowSingle(component != group->GetOffComponent());
            else if (group->IsSetActiveOnShow())
                for (std::size_t i = 0; i < connections.size(); ++i)
                {
                    const auto& pages = connections[i].pages;
                    if (std::find(pages.begin(), pages.end(), component) != pages.end())
                        group->TabbedGroup::SetActivePage(static_cast<int>(i), false);
                }
        }
        else
        {
            const Attribute* index = initial->first_attribute("idx");
            const int value = index != nullptr ? std::atoi(XMLUtils::AttributeText(index).c_str()) : -1;
            if (group->IsSetActiveOnShow())
                group->SetActivePage(value, false);
        }
    }
    if ((mFlags & kStrictParameterNames) != 0)
        group->CheckParameter();
}

void UIBuilder::RegisterAction(const std::string& title, std::unique_ptr<ISmartComponentListener> action)
{
    if (mShared.mComponents.count(title) != 0)
        KORVANE_THROW("Name already used for component " + title + ".");
    if (mShared.mActions.count(title) != 0)
        KORVANE_THROW("ComponentListener " + title + " already found.");
    mShared.mActions.emplace(title, ActionPtr(action.release(), DeleteAction));
}

void UIBuilder::Connect(const Node& element)
{
    if (mShared.mSlotIndex != 0)
        if (const Attribute* source = element.first_attribute("src"))
            if (UIBuilderUtils::IsMainViewOnlyComponent(XMLUtils::AttributeText(source)))
                return;
    std::string signal;
    std::string source;
    Signals* sender = XMLUtils::GetSignalFromNode(mShared, element, signal, source);
    const std::string slot = XMLUtils::GetRequiredAttributeString("slot", &element, nullptr, mShared.mStringConstants);
    const std::string destination =
        XMLUtils::GetRequiredAttributeString("dest", &element, nullptr, mShared.mStringConstants);
    const bool subname = XMLUtils::ReadBoolAttribute("subname", &element, nullptr, false, mShared.mNumericConstants);
    if (sender == nullptr)
        KORVANE_THROW("connect: no sender (attributes signal and src) for slot " + slot + " of " + destination);

    if (!subname && destination != "*")
    {
        SignalConnector connector(*sender, *mShared.GetSlotsOwner(destination));
        if (!connector.CheckConnection(signal, slot))
            KORVANE_THROW(ConnectError("", signal, source, slot, destination));
        return;
    }
    const bool all = destination == "*";
    // A copy: a connection may make components register further names.
    const auto components = mShared.mComponents;
    for (const auto& entry : components)
    {
        if (entry.second == nullptr || (!all && entry.first.find(destination) == std::string::npos))
            continue;
        SignalConnector connector(*sender, *entry.second);
        if (!connector.CheckConnection(signal, slot))
            KORVANE_THROW(ConnectError("", signal, source, slot, entry.first));
    }
    for (const auto& entry : mShared.mActions)
    {
        auto* receiver = dynamic_cast<Slots*>(entry.second.get());
        if (receiver == nullptr || !receiver->HasSlot(slot) ||
            (!all && entry.first.find(destination) == std::string::npos))
            continue;
        SignalConnector connector(*sender, *receiver);
        connector.CheckConnection(signal, slot);
    }
}

void UIBuilder::MultiConnect(const Node& element)
{
    const std::string signal =
        XMLUtils::GetRequiredAttributeString("signal", &element, nullptr, mShared.mStringConstants);
    const std::string slot = XMLUtils::GetRequiredAttributeString("slot", &element, nullptr, mShared.mStringConstants);
    const bool selfConnection =
        XMLUtils::ReadBoolAttribute("self_connection", &element, nullptr, true, mShared.mNumericConstants);
    std::vector<std::string> sources;
    std::vector<std::string> destinations;
    for (const Node* child = element.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string childName(XMLUtils::NodeName(*child));
        const Attribute* name = child->first_attribute("name");
        if ((childName != "src" && childName != "dest") || name == nullptr)
            KORVANE_THROW("[multi_connect] Unknown node " + childName + ", or missing name attribute");
        const std::string value = LookupOrSubstitute(XMLUtils::AttributeText(name), mShared.mStringConstants);
        (childName == "src" ? sources : destinations).push_back(value);
    }
    if (sources.empty() || destinations.empty())
        KORVANE_THROW("[multi_connect] Missing sources or destinations");
    for (const auto& source : sources)
        for (const auto& destination : destinations)
        {
            if (!selfConnection && source == destination)
                continue;
            Signals* sender = mShared.FindComponent(source);
            if (sender == nullptr)
                sender = dynamic_cast<Signals*>(mShared.FindAction(source));
            if (mShared.mSlotIndex != 0 && UIBuilderUtils::IsMainViewOnlyComponent(source))
                return;
            if (sender == nullptr)
                KORVANE_THROW("[multi_connect] Connector src (" + source + ") not found on component or listener");
            SignalConnector connector(*sender, *mShared.GetSlotsOwner(destination));
            if (!connector.CheckConnection(signal, slot))
                KORVANE_THROW(ConnectError("[multi_connect] ", signal, source, slot, destination));
        }
}

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
