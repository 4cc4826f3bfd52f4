#include "widgets/Combobox.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "DeclarativeUI/IParameterController.h"
#include "Utils/XMLUtils.h"

#include <CException.h>
#include <CLog.h>
#include <XMLUtils.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

void Combobox::Register()
{
    ComponentFactory::AddComponent("combobox", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(&c.node, c.title, c.builder.GetMidiAssignmentManager(), c.shared);
    });
}

std::unique_ptr<Combobox> Combobox::Create(const Node* node, const std::string& title,
                                           IMidiAssignmentManager* midiManager, SShared& shared)
{
    if (node == nullptr)
        KORVANE_THROW("combobox " + title + ": no layout node");
    const Node* style = UIBuilderUtils::GetPredefinedStyleOf(*node, shared);
    const uint32_t id = ParametersAttributes::GetBoundParameterId(*node, "combobox", title, shared);
    auto box = std::make_unique<Combobox>(title, shared.mGenerator, id);
    box->CheckParamIsDiscrete(id);
    box->mMidiManager = midiManager;
    const auto& numbers = shared.mNumericConstants;
    box->mHeader = XMLUtils::ReadBoolAttribute("header", node, style, true, numbers);
    box->mHeaderName = XMLUtils::GetAttributeString("header-name", node, style, shared.mStringConstants);
    box->mShowPopup = XMLUtils::ReadBoolAttribute("show-popup", node, style, true, numbers);
    box->mItemHeight = XMLUtils::ReadIntAttribute("item-height", node, style, -1, numbers, INT_MAX);
    box->ShowCurrentItem();
    return box;
}

Combobox::Combobox(const std::string& title, IParameterControllerGenerator* generator, uint32_t paramId)
    : SmartComponent(title), IViewControlled(generator, {paramId}, this)
{
    // Listeners hear the click at the press, when the menu opens.
    mClickOnMouseDown = true;
}

Combobox::~Combobox()
{
    if (mMenuOpen)
        juce::PopupMenu::dismissAllActiveMenus();
}

std::vector<std::string> Combobox::GetItems()
{
    auto* controller = GetParamControllerAt(0);
    return controller != nullptr ? controller->GetItemList() : std::vector<std::string> {};
}

int Combobox::GetSelectedIndex()
{
    auto* controller = GetParamControllerAt(0);
    const int count = controller != nullptr ? controller->GetNbDiscreteValues() : 0;
    if (count <= 0)
        return 0;
    // The value times the count, truncated: item i of n is written as i / (n - 1).
    const float value = controller->GetValue();
    const float scaled = std::isfinite(value) ? value * static_cast<float>(count) : 0.0f;
    return std::clamp(static_cast<int>(std::max(scaled, 0.0f)), 0, count - 1);
}

void Combobox::SelectItem(int index)
{
    auto* controller = GetParamControllerAt(0);
    const int count = controller != nullptr ? controller->GetNbDiscreteValues() : 0;
    if (index < 0 || index >= count)
        return;
    controller->BeginEdit();
    SetParamDiscreteIndex(GetParamId(), index, false);
    controller->EndEdit();
    ShowCurrentItem();
}

void Combobox::ShowCurrentItem()
{
    const std::vector<std::string> items = GetItems();
    const int index = GetSelectedIndex();
    SetText(index >= 0 && index < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(index)] : "");
}

void Combobox::ShowPopupMenu()
{
    const std::vector<std::string> items = GetItems();
    if (items.empty())
        return;
    juce::PopupMenu menu;
    if (mHeader)
    {
        auto* controller = GetParamControllerAt(0);
        const std::string header = !mHeaderName.empty() ? mHeaderName
                                   : controller != nullptr ? controller->GetDisplayName() : std::string();
        if (!header.empty())
            menu.addSectionHeader(juce::String::fromUTF8(header.c_str()));
    }
    const int current = GetSelectedIndex();
    for (std::size_t i = 0; i < items.size(); ++i)
        menu.addItem(static_cast<int>(i) + 1, juce::String::fromUTF8(items[i].c_str()), true,
                     static_cast<int>(i) == current);
    auto options = juce::PopupMenu::Options().withTargetComponent(this);
    if (mItemHeight >= 1)
        options = options.withStandardItemHeight(static_cast<int>(static_cast<float>(mItemHeight) * GetZoomFactor()));
    mMenuOpen = true;
    juce::Component::SafePointer<Combobox> self(this);
    menu.showMenuAsync(options, [self](int result) {
        if (self == nullptr)
            return;
        self->mMenuOpen = false;
        if (result > 0)
            self->SelectItem(result - 1);
    });
}

void Combobox::UpdateViewFromModel(uint32_t)
{
    // Parameter listeners may be told from another thread: the text is set on the message thread.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        ShowCurrentItem();
        return;
    }
    juce::Component::SafePointer<Combobox> self(this);
    juce::MessageManager::callAsync([self] {
        if (self != nullptr)
            self->ShowCurrentItem();
    });
}

void Combobox::mouseDown(const juce::MouseEvent& event)
{
    SmartComponent::mouseDown(event);
    if (mShowPopup && IsEnabledWithAncestors() && !event.mods.isPopupMenu())
        ShowPopupMenu();
}

std::unique_ptr<juce::AccessibilityHandler> Combobox::createAccessibilityHandler()
{
    return std::make_unique<ComboboxAH>(*this);
}

const AttributesMap& Combobox::GetAttributesMap() const
{
    using B = Combobox;
    static const AttributesMap map = [this] {
        AttributesMap m("combobox", this->SmartComponent::GetAttributesMap());
        m.DefReadWrite("header", &B::mHeader, true)
            .DefReadWrite("show-popup", &B::mShowPopup, true)
            .DefReadWrite("uses-icon", &B::mUsesIcon, false)
            .DefReadWrite("header-name", &B::mHeaderName, std::string())
            .DefReadWrite("bg-active-color", &B::mBgActiveColour, juce::Colour(kUnsetColour))
            .DefReadWrite("item-height", &B::mItemHeight, -1);
        return m;
    }();
    return map;
}

} // namespace Korvane::JuceKorvaneLib
