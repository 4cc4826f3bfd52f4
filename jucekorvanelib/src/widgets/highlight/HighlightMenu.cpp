#include "widgets/highlight/HighlightMenu.h"
#include "widgets/highlight/HighlightContainer.h"

#include "lookandfeel/AColour.h"
#include "lookandfeel/BaseLookAndFeel.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "dialogs/MessagePopup.h"
#include "widgets/highlight/HighlightRoles.h"

#include <CException.h>
#include <StringFunctions.h>
#include <xml/XMLUtils.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::ParamAttributesWithExpectedNames;
using DeclarativeUI::ParametersAttributes;
using DeclarativeUI::SmartComponent;
using DeclarativeUI::SParameterAttribute;
using namespace HighlightRoles;


HighlightMenu::HighlightMenu(const std::string& name, uint8_t mode, ParamAttributesWithExpectedNames parameters,
                             std::string hoverButtonName)
    : Button(name, mode), IViewControlledWithParamList(this, std::move(parameters)), ISmartComponentListener(name),
      mHoverButtonName(std::move(hoverButtonName))
{
    RegisterSignal("RemoveAll", DeclarativeUI::e_void_void, &mRemoveAllSignal);
}

HighlightMenu::~HighlightMenu()
{
    ReleaseLifeToken();
    if (mHoverButton != nullptr)
        mHoverButton->RemoveListener(this);
}

std::unique_ptr<HighlightMenu> HighlightMenu::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                     DeclarativeUI::SShared& shared)
{
    const Button::ToggleAttribute toggle = Button::GetToggleAttribute(node, shared);
    ParamAttributesWithExpectedNames parameters = RoleParameters(node, name, shared, kMenuRoles);
    const std::string hover =
        XMLUtils::GetRequiredAttributeString("button", &node, nullptr, shared.mStringConstants, name);
    auto menu = std::make_unique<HighlightMenu>(name, toggle.toggle ? 1 : 0, std::move(parameters), hover);
    for (std::size_t role = 0; role < kMenuRoles.size(); ++role)
        menu->CheckRequiredParam(name, role);
    Button::SetToggleAttributes(*menu, toggle);
    return menu;
}

void HighlightMenu::InitAfterAllGUILoaded()
{
    Button::InitAfterAllGUILoaded();
    auto* root = dynamic_cast<SmartComponent*>(getTopLevelComponent());
    mHoverButton = root != nullptr ? root->GetChildComponent(mHoverButtonName, true) : nullptr;
    if (mHoverButton != nullptr)
        mHoverButton->AddListener(this);
    mMessagePopup = root != nullptr ? dynamic_cast<MessagePopup*>(root->GetChildComponent("MessagePopup", true))
                                    : nullptr;
    if (mMessagePopup == nullptr)
        throw std::runtime_error(std::string("Mandatory component ") + "MessagePopup" + " not found");
}

float HighlightMenu::Value(int role) const
{
    auto* self = const_cast<HighlightMenu*>(this);
    DeclarativeUI::IParameterController* controller = self->GetParamControllerAt(role);
    return controller != nullptr ? controller->GetValue() : 0.0f;
}

void HighlightMenu::mouseDown(const juce::MouseEvent& event)
{
    Button::mouseDown(event);
    ShowMenu();
}

void HighlightMenu::ShowMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader("Sound Design Tips");
    menu.addItem(kShowTips, "Show Tips", true, Value(HighlightContainer::kOn) > kHighlightThreshold);
    menu.addItem(kEditTips, "(Advanced) Edit Tips", true, Value(HighlightContainer::kEdit) > kHighlightThreshold);
    menu.addSeparator();
    menu.addItem(kRemoveAll, "Remove All", true, false);
    juce::Component::SafePointer<HighlightMenu> self(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this).withMousePosition(), [self](int item) {
        if (self != nullptr)
            self->ApplyChoice(item);
    });
}

void HighlightMenu::ApplyChoice(int item)
{
    const uint32_t on = GetParamIdFromIdx(HighlightContainer::kOn);
    const uint32_t edit = GetParamIdFromIdx(HighlightContainer::kEdit);
    switch (item)
    {
    case kShowTips:
        SetParamValue(on, true, Value(HighlightContainer::kOn) > kHighlightThreshold ? 0.0f : 1.0f);
        break;
    case kEditTips:
        if (Value(HighlightContainer::kEdit) > kHighlightThreshold)
            SetParamValue(edit, true, 0.0f);
        else
        {
            SetParamValue(edit, true, 1.0f);
            SetParamValue(on, true, 1.0f);
        }
        break;
    case kRemoveAll:
        if (mMessagePopup == nullptr)
            break;
        mMessagePopup->Reset();
        mMessagePopup->SetTitle("Remove Tips");
        mMessagePopup->SetMessage("Are you sure you want to remove all Sound Design Tips from this preset ?");
        mMessagePopup->SetButton(0, "Ok", [this] {
            mRemoveAllSignal();
            return true;
        }, true, true);
        mMessagePopup->SetButton(1, "Cancel", [] { return true; }, true, true);
        mMessagePopup->Open();
        break;
    default:
        break;
    }
}

void HighlightMenu::SetHover(float value)
{
    SetParamValue(GetParamIdFromIdx(HighlightContainer::kHover), true, value);
    if (mDiscreteSignal)
        (*mDiscreteSignal)(value > 0.0f ? 1 : 0);
}

void HighlightMenu::onSmartComponentMouseEnter(SmartComponent* component, const juce::MouseEvent&)
{
    if (component == mHoverButton && mHoverButton != nullptr)
        SetHover(1.0f);
}

void HighlightMenu::onSmartComponentMouseExit(SmartComponent* component, const juce::MouseEvent&)
{
    if (component == mHoverButton && mHoverButton != nullptr)
        SetHover(0.0f);
}

void HighlightMenu::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (component == mHoverButton && mHoverButton != nullptr)
        SetParamValue(GetParamIdFromIdx(HighlightContainer::kHover), true, Value(HighlightContainer::kOn));
}

void HighlightMenu::onSmartComponentDeleted(SmartComponent* component)
{
    if (component == mHoverButton)
        mHoverButton = nullptr;
}

} // namespace Korvane::JuceKorvaneLib
