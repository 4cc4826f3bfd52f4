#include "widgets/highlight/HighlightContainer.h"
#include "widgets/highlight/HighlightOverlay.h"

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

namespace
{
juce::Colour HighlightHalfAlpha(juce::Colour colour)
{
    return colour.withAlpha(static_cast<uint8_t>(std::min(255, static_cast<int>(std::lround(colour.getAlpha() * 0.5)))));
}

bool HighlightPointInside(juce::Point<int> p, int x0, int y0, int x1, int y1)
{
    return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
}
} // namespace


HighlightContainer::HighlightContainer(const std::string& name, ParamAttributesWithExpectedNames parameters,
                                       std::string compName, std::string labelName)
    : SmartComponent(name), IViewControlledWithParamList(this, std::move(parameters)),
      ISmartComponentListener(name), mCompName(std::move(compName)), mLabelName(std::move(labelName)),
      mOwnedEditButton(std::make_unique<Button>(name + " Edit", 1)), mEditButton(mOwnedEditButton.get())
{
    if (auto* look = dynamic_cast<BaseLookAndFeel*>(&juce::LookAndFeel::getDefaultLookAndFeel()))
        mEditButton->SetFont(look->GetIconFont());
    mEditButton->SetText(kEditGlyph);
    Button::ToggleAttribute colours;
    colours.textOn = mHighlightColour;
    colours.textHover = juce::Colour(0xffffffff);
    mEditButton->SetTextColour(HighlightHalfAlpha(mHighlightColour));
    Button::SetToggleAttributes(*mEditButton, colours);
}

HighlightContainer::~HighlightContainer()
{
    ReleaseLifeToken();
    StopListeningToDescendants(*this);
    if (mHovered)
        juce::Desktop::getInstance().removeGlobalMouseListener(this);
    mEditButton->RemoveListener(this);
}

std::unique_ptr<HighlightContainer> HighlightContainer::Create(const rapidxml::xml_node<char>& node,
                                                               const std::string& name, DeclarativeUI::SShared& shared)
{
    const rapidxml::xml_node<char>* style = DeclarativeUI::UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const rapidxml::xml_node<char>* parameterNode = node.first_node("multiple_params") != nullptr ? &node : style;
    if (parameterNode == nullptr)
        KORVANE_THROW(name + ": Missing required parameter .");
    bool replaced = false;
    const std::string comp = XMLUtils::GetAttributeString("comp", &node, style, shared.mStringConstants,
                                                          ReplaceAllCopy(name, " bg", "", replaced));
    const std::string label = XMLUtils::GetAttributeString("label", &node, style, shared.mStringConstants,
                                                           comp + " Text");
    auto container = std::make_unique<HighlightContainer>(
        name, RoleParameters(*parameterNode, name, shared, kContainerRoles), comp, label);
    for (std::size_t role = 0; role < kContainerRoles.size(); ++role)
        container->CheckRequiredParam(name, role);
    container->SetSpecificAttributes(node, style, shared);
    return container;
}

void HighlightContainer::SetSpecificAttributes(const rapidxml::xml_node<char>& node,
                                               const rapidxml::xml_node<char>* style, DeclarativeUI::SShared& shared)
{
    if (const auto* colour = XMLUtils::FindAttributeWithFallback("highlight-color", &node, style))
        mHighlightColour = AColour::GetColourFromAttribute(colour, shared);
    Button::ToggleAttribute colours;
    colours.textOn = mHighlightColour;
    colours.textHover = juce::Colour(0xffffffff);
    mEditButton->SetTextColour(HighlightHalfAlpha(mHighlightColour));
    Button::SetToggleAttributes(*mEditButton, colours);
    if (const auto* colour = XMLUtils::FindAttributeWithFallback("highlighted-bg-color", &node, style))
        mHighlightedBgColour = AColour::GetColourFromAttribute(colour, shared);

    const std::string method = XMLUtils::GetAttributeString("highlight-method", &node, style, shared.mStringConstants);
    if (method.empty() || method == "knob")
        mHighlightMethod = kKnob;
    else if (method == "border")
        mHighlightMethod = kBorder;
    else if (method == "none")
        mHighlightMethod = kNone;
    else
        throw CException(GetComponentName() + ": highlight-method unknown: " + method,
                         "jucekorvanelib/src/widgets/HighlightContainer", __LINE__);
    const std::string labelMethod =
        XMLUtils::GetAttributeString("label-highlight-method", &node, style, shared.mStringConstants);
    if (labelMethod.empty() || labelMethod == "text-colour")
        mLabelHighlightMethod = kTextColour;
    else if (labelMethod == "toggle")
        mLabelHighlightMethod = kToggle;
    else if (labelMethod == "open-close")
        mLabelHighlightMethod = kOpenClose;
    else
        throw CException(GetComponentName() + ": highlight-method unknown: " + labelMethod,
                         "jucekorvanelib/src/widgets/HighlightContainer", __LINE__);
    mHoverOnly = XMLUtils::ReadBoolAttribute("hover-only", &node, style, false, shared.mNumericConstants);
    int area[4];
    const char* const names[] = {"enable-x", "enable-y", "enable-w", "enable-h"};
    for (int i = 0; i < 4; ++i)
        area[i] = static_cast<int>(
            XMLUtils::ReadDoubleAttribute(names[i], &node, style, shared.mNumericConstants, -1.0, 2147483647.0));
    SetEditArea(area[0], area[1], area[2], area[3]);

    SmartComponent* overlay = shared.FindComponent(HighlightOverlay::kName);
    if (overlay == nullptr)
        overlay = shared.FindComponent("SD Tips Overlay");
    if (overlay == nullptr)
        throw CException(std::string("highlightcontainer") + ": can't find component \"" + HighlightOverlay::kName +
                             "\"",
                         "jucekorvanelib/src/widgets/HighlightContainer", __LINE__);
    auto* highlightOverlay = dynamic_cast<HighlightOverlay*>(overlay);
    if (highlightOverlay == nullptr)
        throw CException(std::string("highlightcontainer") + ": component \"" + HighlightOverlay::kName +
                             "\" doesn't have the right type.",
                         "jucekorvanelib/src/widgets/HighlightContainer", __LINE__);
    highlightOverlay->AddHighlightContainer(this);
}

void HighlightContainer::SetEditArea(int x, int y, int w, int h)
{
    mEditArea[0] = x;
    mEditArea[1] = y;
    mEditArea[2] = w;
    mEditArea[3] = h;
    if (getWidth() < 1 || getHeight() < 1)
        return;
    const int defaults[] = {6, 6, 24, 34};
    int values[4];
    for (int i = 0; i < 4; ++i)
        values[i] = mEditArea[i] == -1 ? defaults[i] : mEditArea[i];
    mEditButton->setBounds(values[0], values[1], values[2], values[3]);
    mEditButton->SetFont(mEditButton->GetFont().withHeight(1.2f * static_cast<float>(values[3])));
    mEditButton->UpdateRelativeBounds();
}

void HighlightContainer::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    mTarget = GetChildComponent(mCompName, true);
    if (mTarget == nullptr)
        throw CException("HighlightContainer: can't find component '" + mCompName + "'",
                         "jucekorvanelib/src/widgets/HighlightContainer", __LINE__);
    if (mHighlightMethod == kKnob)
    {
        mHighlightable = dynamic_cast<Highlightable*>(mTarget);
        if (mHighlightable == nullptr)
            throw CException("HighlightContainer: comp '" + mCompName + "' is not highlightable.",
                             "jucekorvanelib/src/widgets/HighlightContainer", __LINE__);
        SetParamIdForIndex(kRegion, mHighlightable->GetHighlightParamId(), false);
    }
    else if (mHighlightMethod == kBorder)
    {
        if (mTarget->mBorderThickness <= 0.0f)
        {
            mTarget->mBorderThickness = 2.0f;
            mTarget->mBorder = true;
            mTarget->SetBorderColour(juce::Colour(0x00ffffff));
        }
        mSavedBorderColour = mTarget->mBorderColour;
    }
    if (mOwnedEditButton != nullptr)
    {
        mEditButton->setVisible(false);
        AddChildComponent(std::move(mOwnedEditButton));
    }
    SetEditArea(mEditArea[0], mEditArea[1], mEditArea[2], mEditArea[3]);
    mEditButton->SetTextColour(HighlightHalfAlpha(mHighlightColour));
    ListenToDescendants(*this);
}

void HighlightContainer::ListenToDescendants(SmartComponent& component)
{
    for (const auto& entry : component.GetChildEntries())
        if (entry.child != nullptr)
        {
            entry.child->AddListener(this);
            ListenToDescendants(*entry.child);
        }
}

void HighlightContainer::StopListeningToDescendants(SmartComponent& component)
{
    for (const auto& entry : component.GetChildEntries())
        if (entry.child != nullptr)
        {
            entry.child->RemoveListener(this);
            StopListeningToDescendants(*entry.child);
        }
}

void HighlightContainer::InitAfterAllGUILoaded()
{
    SmartComponent::InitAfterAllGUILoaded();
    if (mLabelName.empty())
        return;
    auto* root = dynamic_cast<SmartComponent*>(getTopLevelComponent());
    mLabel = root != nullptr ? root->GetChildComponent(mLabelName, true) : nullptr;
    if (mLabel == nullptr)
        return;
    mLabel->AddListener(this);
    const auto* button = dynamic_cast<Button*>(mLabel);
    mSavedLabelColour = button != nullptr ? button->GetTextColourOff() : mLabel->GetTextColour();
    mLabel->SetTextColour(IsLit() ? mHighlightColour : mSavedLabelColour);
}

float HighlightContainer::Value(int role) const
{
    auto* self = const_cast<HighlightContainer*>(this);
    DeclarativeUI::IParameterController* controller = self->GetParamControllerAt(role);
    return controller != nullptr ? controller->GetValue() : 0.0f;
}

bool HighlightContainer::HasRegion() const
{
    auto* self = const_cast<HighlightContainer*>(this);
    DeclarativeUI::IParameterController* controller = self->GetParamControllerAt(kRegion);
    if (controller == nullptr)
        return false;
    const auto [data, size] = controller->GetData();
    if (data == nullptr || size < 2 * sizeof(float))
        return false;
    float region[2];
    std::memcpy(region, data, sizeof(region));
    return region[0] != -1.0f || region[1] != -1.0f;
}

bool HighlightContainer::IsShown() const
{
    const bool on = Value(kOn) > kHighlightThreshold;
    const bool shown = mHoverOnly ? Value(kEdit) > kHighlightThreshold && on : on;
    return shown || Value(kHover) > kHighlightThreshold;
}

bool HighlightContainer::IsEditable() const
{
    return Value(kEdit) > kHighlightThreshold &&
           (Value(kOn) > kHighlightThreshold || Value(kHover) > kHighlightThreshold);
}

void HighlightContainer::WriteRegion(float start, float end)
{
    const float region[2] {start, end};
    SetParamData(GetParamIdFromIdx(kRegion), region, sizeof(region), true);
    repaint();
}

void HighlightContainer::UpdateHighlightLook()
{
    const bool lit = IsLit();
    if (mHighlightMethod == kBorder && mTarget != nullptr)
    {
        mTarget->SetBorderColour(lit ? mHighlightColour : mSavedBorderColour);
        mTarget->repaint();
    }
    if (mLabel == nullptr)
        return;
    if (mLabelHighlightMethod == kOpenClose)
        mLabel->OpenOrClose(lit ? 1 : 0);
    else if (auto* button = dynamic_cast<Button*>(mLabel))
    {
        if (mLabelHighlightMethod == kToggle)
            button->SetToggleState(lit);
        else
            button->SetTextColour(lit ? mHighlightColour : mSavedLabelColour);
    }
    else if (mLabelHighlightMethod == kTextColour)
        mLabel->SetTextColour(lit ? mHighlightColour : mSavedLabelColour);
    mLabel->repaint();
}

void HighlightContainer::UpdateBackground()
{
    if (Value(kHover) > 0.0f && HasRegion())
    {
        mBackgroundColour = mHighlightedBgColour;
        mRoundedCorners = 0;
    }
    else
    {
        mBackgroundColour = juce::Colour(0x00000000);
        mRoundedCorners = 15;
    }
    repaint();
}

void HighlightContainer::UpdateEditButton()
{
    mEditButton->setVisible(IsEditable() && (HasRegion() || mHovered));
    repaint();
}

void HighlightContainer::UpdateHighlightState()
{
    const bool previewing = GetEntries().size() > kHover && GetParamIdFromIdx(kHover) != kNoParam &&
                            Value(kHover) != 0.0f;
    const bool state = (IsEditable() || previewing) && HasRegion();
    if (state == mHasHighlight)
        return;
    mHasHighlight = state;
    if (mHasHighlightSignal)
        (*mHasHighlightSignal)(state ? 1 : 0);
}

void HighlightContainer::UpdateViewFromModel(uint32_t paramId)
{
    const int role = GetParamIdxFromId(paramId);
    switch (role)
    {
    case kOn:
    case kHover:
        SetHovered(false);
        UpdateBackground();
        UpdateEditButton();
        UpdateHighlightLook();
        break;
    case kEdit:
        SetHovered(false);
        UpdateBackground();
        UpdateEditButton();
        if (mHoverOnly)
            UpdateHighlightLook();
        break;
    case kRegion:
        UpdateBackground();
        UpdateEditButton();
        mEditButton->SetToggleState(HasRegion());
        UpdateHighlightLook();
        break;
    default:
        return;
    }
    UpdateHighlightState();
}

bool HighlightContainer::RegisterSignalImpl(const std::string& name)
{
    if (name == "HasHighlight")
    {
        mHasHighlightSignal = std::make_unique<DeclarativeUI::IntSignal>();
        RegisterSignal("HasHighlight", DeclarativeUI::e_void_int, mHasHighlightSignal.get());
        return true;
    }
    return SmartComponent::RegisterSignalImpl(name);
}

bool HighlightContainer::RegisterSlotImpl(const std::string& name)
{
    if (name == "RemoveHighlight")
    {
        RegisterSlot<void()>("RemoveHighlight", DeclarativeUI::e_void_void, [this] { WriteRegion(-1.0f, -1.0f); });
        return true;
    }
    return SmartComponent::RegisterSlotImpl(name);
}

void HighlightContainer::SetHovered(bool hovered)
{
    if (hovered == mHovered)
        return;
    mHovered = hovered;
    if (hovered)
        juce::Desktop::getInstance().addGlobalMouseListener(this);
    else
        juce::Desktop::getInstance().removeGlobalMouseListener(this);
    UpdateEditButton();
}

void HighlightContainer::mouseEnter(const juce::MouseEvent& event)
{
    const juce::Point<int> p = event.getEventRelativeTo(this).getPosition();
    SetHovered(!mHovered || HighlightPointInside(p, 0, 0, getWidth(), getHeight()));
    if (event.eventComponent == this)
        SmartComponent::mouseEnter(event);
}

void HighlightContainer::mouseExit(const juce::MouseEvent& event)
{
    const juce::Point<int> p = event.getEventRelativeTo(this).getPosition();
    SetHovered(mHovered ? HighlightPointInside(p, 0, 0, getWidth(), getHeight())
                        : HighlightPointInside(p, 1, 1, getWidth() - 2, getHeight() - 2));
    if (event.eventComponent == this)
        SmartComponent::mouseExit(event);
}

void HighlightContainer::onSmartComponentMouseEnter(SmartComponent*, const juce::MouseEvent&)
{
    SetHovered(true);
}

void HighlightContainer::onSmartComponentMouseExit(SmartComponent*, const juce::MouseEvent& event)
{
    const juce::Point<int> screen = event.getScreenPosition();
    juce::Component* under = juce::Desktop::getInstance().findComponentAt(screen);
    if (dynamic_cast<HighlightContainer*>(under) != nullptr && under != this)
    {
        SetHovered(false);
        return;
    }
    const juce::Point<int> p = getLocalPoint(nullptr, screen);
    SetHovered(HighlightPointInside(p, 1, 1, getWidth() - 2, getHeight() - 2));
}

void HighlightContainer::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (component != mEditButton)
        return;
    if (mEditButton->GetToggleState())
    {
        if (mHighlightMethod == kKnob && mHighlightable != nullptr)
        {
            mHighlightable->StartHighlight();
            return;
        }
        WriteRegion(0.0f, 1.0f);
    }
    else
        WriteRegion(-1.0f, -1.0f);
}

void HighlightContainer::onSmartComponentDeleted(SmartComponent* component)
{
    if (component == mTarget)
    {
        mTarget = nullptr;
        mHighlightable = nullptr;
    }
    if (component == mLabel)
        mLabel = nullptr;
}

} // namespace Korvane::JuceKorvaneLib
