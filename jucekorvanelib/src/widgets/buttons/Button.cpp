#include "widgets/buttons/Button.h"

#include "lookandfeel/AColour.h"
#include "images/KorvaneImageManager.h"
#include "DeclarativeUI/AFont.h"
#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "graphics/DrawableParsers.h"
#include "graphics/SoftwareShadow.h"

#include <CException.h>
#include <CLog.h>
#include <PathFunctions.h>
#include <StringFunctions.h>
#include <xml/XMLUtils.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
constexpr uint32_t kUnset = SmartComponent::kUnsetColour;
/// The modifier bits of a click that opens a popup menu: the right button or Ctrl.
constexpr int kPopupClickBits = juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::ctrlModifier;
/// Margin of an icon beside a label when none is given, in pixels.
constexpr float kDefaultIconMargin = 8.0f;

bool IsSet(juce::Colour colour) { return colour.getARGB() != kUnset; }

/// A bool attribute of the node or its style, its text substituted, read strictly ("0", "1",
/// "false", "true"); nothing when absent.
std::optional<bool> OptionalBool(std::string_view name, const Button::Node& node, const Button::Node* style,
                                 const SShared& shared)
{
    const auto* attribute = XMLUtils::FindAttributeWithFallback(name, &node, style);
    if (attribute == nullptr)
        return std::nullopt;
    const std::string text = LookupOrSubstitute(XMLUtils::AttributeText(attribute), shared.mStringConstants);
    return XmlTools::ParseBool(text, XMLUtils::NodeName(node), name);
}

/// A colour attribute of the node or its style; the unset colour when absent. Written as the
/// unset colour itself it is refused, because the button could not tell it from "not given".
juce::Colour StateColour(std::string_view name, const Button::Node& node, const Button::Node* style,
                         const SShared& shared)
{
    const auto* attribute = XMLUtils::FindAttributeWithFallback(name, &node, style);
    if (attribute == nullptr)
        return juce::Colour(kUnset);
    const juce::Colour colour = AColour::GetColourFromAttribute(attribute, shared);
    if (!IsSet(colour))
        KORVANE_THROW("Cannot use transparentwhite colour for attribute " + std::string(name) + " on component " +
                      std::string(XMLUtils::NodeName(node)) + "as it is the default value");
    return colour;
}

float ReadFloat(std::string_view name, const Button::Node& node, const Button::Node* style, const SShared& shared,
                float defaultValue)
{
    return static_cast<float>(
        XMLUtils::ReadDoubleAttribute(name, &node, style, shared.mNumericConstants, defaultValue, 1.0e6));
}

bool Has(std::string_view name, const Button::Node& node, const Button::Node* style)
{
    return XMLUtils::FindAttributeWithFallback(name, &node, style) != nullptr;
}

/// The icon font of a button without an icon: one toolkit font shared by all of them (a copy
/// shares its data until it is changed), not one allocation per button. Kept to the end of the
/// process, as the toolkit's typeface it may have looked up.
const juce::Font& UnsetIconFont()
{
    static const auto* font = new juce::Font();
    return *font;
}
} // namespace

const Button::StateTexts& Button::GetStateTexts() const
{
    static const StateTexts none;
    return mStateTexts != nullptr ? *mStateTexts : none;
}

Button::StateTexts& Button::EditStateTexts()
{
    if (mStateTexts == nullptr)
        mStateTexts = std::make_unique<StateTexts>();
    return *mStateTexts;
}

void Button::SetStateText(std::string StateTexts::*text, const std::string& value)
{
    if (mStateTexts == nullptr && value.empty())
        return;
    EditStateTexts().*text = value;
}

Button::Button(const std::string& name, uint8_t mode)
    : SmartComponent(name), mToggle(mode != 0), mIconFont(UnsetIconFont())
{
}

Button::~Button()
{
    // The state signals are members: nothing may reach them once they start to go.
    ReleaseLifeToken();
    DisconnectAll();
}

void Button::Register()
{
    ComponentFactory::AddComponent("button", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(&c.node, c.title, c.shared, false);
    });
    ComponentFactory::AddComponent("icon-button", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(&c.node, c.title, c.shared, true);
    });
}

// ---- Creation -----------------------------------------------------------------------------------

std::unique_ptr<Button> Button::Create(const Node* node, const std::string& name, SShared& shared, bool iconElement)
{
    if (node == nullptr)
        KORVANE_THROW("button " + name + ": no layout node");
    const ToggleAttribute attributes = GetToggleAttribute(*node, shared);
    auto button = std::make_unique<Button>(name, attributes.toggle ? 1 : 0);
    SetToggleAttributes(*button, attributes);
    ApplyIconAndSwitch(*button, *node, shared, iconElement);
    return button;
}

void Button::ApplyIconAndSwitch(Button& button, const Node& node, const SShared& shared, bool iconElement)
{
    const Node* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    auto flag = [&](std::string_view name) {
        const auto* attribute = XMLUtils::FindAttributeWithFallback(name, &node, style);
        return attribute != nullptr &&
               XmlTools::GetBoolAttribute(attribute, XMLUtils::NodeName(node), shared.mNumericConstants);
    };
    if (iconElement || flag("is-icon"))
        SetIconAttributes(button, GetIconAttribute(node, shared));
    if (flag("switch"))
    {
        SwitchAttribute attributes;
        GetSwitchAttribute(node, shared, attributes);
        button.mSwitch = attributes;
    }
}

Button::ToggleAttribute Button::GetToggleAttribute(const Node& node, const SShared& shared)
{
    const Node* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const auto& strings = shared.mStringConstants;
    auto text = [&](std::string_view name) { return XMLUtils::GetAttributeString(name, &node, style, strings); };
    ToggleAttribute a;

    if (const std::string path = text("img-path"); !path.empty())
    {
        const bool noHover = OptionalBool("no-hover-img", node, style, shared).value_or(false);
        const std::string hover = noHover ? "" : "Hover";
        a.imageOn = path + "On.png";
        a.imageOff = path + "Off.png";
        a.imageHoverOn = path + hover + "On.png";
        a.imageHoverOff = path + hover + "Off.png";
    }
    if (Has("img-on", node, style))
        a.imageOn = a.imageHoverOn = text("img-on");
    if (Has("img-off", node, style))
        a.imageOff = a.imageHoverOff = text("img-off");
    if (Has("img-disable", node, style))
        a.imageDisabled = text("img-disable");
    if (Has("img-hover-off", node, style))
        a.imageHoverOff = text("img-hover-off");
    if (Has("img-hover-on", node, style))
        a.imageHoverOn = text("img-hover-on");

    if (const auto monostable = OptionalBool("monostable", node, style, shared))
        a.toggle = !*monostable;
    a.triggerOnMouseDown = !a.toggle;
    a.rightClickOnly = OptionalBool("right-click-only", node, style, shared).value_or(false);
    a.leftClickOnly = OptionalBool("left-click-only", node, style, shared).value_or(false);
    if (a.rightClickOnly && a.leftClickOnly)
        KORVANE_THROW("Does not support both left-click-only and right-click-only used together.");
    if (const auto onDown = OptionalBool("istrigonmousedown", node, style, shared))
        a.triggerOnMouseDown = *onDown;

    a.textActive = text("text-active");
    a.iconTextActive = XMLUtils::GetRawAttributeString("icon-text-active", &node, style);
    a.textGlowActive = OptionalBool("text-glow-active", node, style, shared).value_or(false);

    a.textOn = StateColour("text-color-active", node, style, shared);
    a.textHover = StateColour("text-color-hover", node, style, shared);
    a.textHoverOn = StateColour("text-color-hover-active", node, style, shared);
    a.hoverText = text("hover-text");
    a.backgroundOn = StateColour("bg-active-color", node, style, shared);
    a.borderOn = StateColour("border-active-color", node, style, shared);
    a.borderHover = StateColour("border-hover-color", node, style, shared);
    a.borderHoverOn = StateColour("border-hover-active-color", node, style, shared);
    a.backgroundHoverOn = StateColour("hover-active-color", node, style, shared);

    const std::string kind = text("inner-shadow-active");
    a.innerShadowKindOn = kind == "backlight" ? ADrawable::kBacklight
                          : kind == "linear-backlight" ? ADrawable::kLinearBacklight
                                                       : ADrawable::kDownPos;
    if (Has("inner-shadow-color-active", node, style))
        a.innerShadowOn = StateColour("inner-shadow-color-active", node, style, shared);
    if (Has("inner-shadow-color", node, style))
        a.innerShadowOff = StateColour("inner-shadow-color", node, style, shared);

    // "fx1", "fx2", ... up to the first one missing, each with its per-state enables.
    for (int i = 1;; ++i)
    {
        const std::string effect = "fx" + std::to_string(i);
        if (text(effect).empty())
            break;
        const std::string key = effect + "-on";
        bool off = true;
        if (const auto* enable = XMLUtils::FindAttributeWithFallback(key, &node, style))
            off = XmlTools::GetBoolAttribute(enable, XMLUtils::NodeName(node), shared.mNumericConstants);
        if (const auto* enable = XMLUtils::FindAttributeWithFallback(key + "-state-off", &node, style))
            off = XmlTools::GetBoolAttribute(enable, XMLUtils::NodeName(node), shared.mNumericConstants);
        bool on = off;
        if (const auto* enable = XMLUtils::FindAttributeWithFallback(key + "-state-on", &node, style))
            on = XmlTools::GetBoolAttribute(enable, XMLUtils::NodeName(node), shared.mNumericConstants);
        a.effectEnables.emplace_back(off, on);
    }
    return a;
}

void Button::SetToggleAttributes(Button& button, const ToggleAttribute& a)
{
    const std::pair<const char*, const std::string*> images[] = {{"img-on", &a.imageOn},
                                                                 {"img-off", &a.imageOff},
                                                                 {"img-hover-on", &a.imageHoverOn},
                                                                 {"img-hover-off", &a.imageHoverOff},
                                                                 {"img-disable", &a.imageDisabled}};
    for (const auto& [name, path] : images)
        if (!path->empty() && !button.SetImage(name, *path, true))
            KORVANE_THROW("Can't find image for button " + button.GetComponentName());
    button.FitSizeToImage("img-on");
    button.mClickOnMouseDown = a.triggerOnMouseDown;

    button.mTextColoursGiven = true;
    button.mTextColourOn = a.textOn;
    button.ApplyTextColour(button.mToggleState);
    button.mTextColourHover = a.textHover;
    button.mTextColourHoverOn = a.textHoverOn;

    button.mBackgroundColoursGiven = true;
    button.mBackgroundOn = a.backgroundOn;
    button.mBackgroundHoverOn = a.backgroundHoverOn;
    if (button.mToggleState)
    {
        button.mBackgroundColour = a.backgroundOn;
        button.SetHoverColourOf(IsSet(a.backgroundHoverOn) ? a.backgroundHoverOn : a.backgroundOn);
    }

    button.mBorderColoursGiven = true;
    button.mBorderOn = a.borderOn;
    if (const juce::Colour border = button.EffectiveBorderColour(button.mToggleState); IsSet(border))
        button.SetBorderColour(border);
    button.mBorderHover = a.borderHover;
    button.mBorderHoverOn = a.borderHoverOn;

    button.SetStateText(&StateTexts::on, a.textActive);
    if (button.mToggleState && !a.textActive.empty())
        button.SetText(a.textActive);
    button.SetStateText(&StateTexts::iconOn, a.iconTextActive);
    button.mRightClickOnly = a.rightClickOnly;
    button.mLeftClickOnly = a.leftClickOnly;
    button.mTextGlowFollowsState = a.textGlowActive;
    if (a.textGlowActive)
        button.mTextGlow = button.mToggleState;
    button.SetStateText(&StateTexts::hover, a.hoverText);
    button.mInnerShadowKindOn = a.innerShadowKindOn;
    button.mInnerShadowOn = a.innerShadowOn;
    button.mInnerShadowOff = a.innerShadowOff;
    button.mEffectEnables = a.effectEnables;
}

Button::IconAttribute Button::GetIconAttribute(const Node& node, const SShared& shared)
{
    const Node* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    IconAttribute a;
    if (Has("icon-font", node, style))
        a.fontName = XMLUtils::GetAttributeString("icon-font", &node, style, shared.mStringConstants);
    a.fontSize = ReadFloat("icon-fontsize", node, style, shared, 0.0f);
    a.text = XMLUtils::GetRawAttributeString("icon-text", &node, style);
    const bool placed = Has("icon-x", node, style) || Has("icon-y", node, style) || Has("icon-w", node, style) ||
                        Has("icon-h", node, style);
    if (placed)
    {
        for (const char* name : {"icon-margin", "icon-margin-before", "icon-margin-after", "vertical-icon",
                                 "text-before-icon"})
            if (Has(name, node, style))
                KORVANE_THROW(std::string(XMLUtils::NodeName(node)) +
                              ": icon-[x/y/w/h] incompatible with icon-margin, vertical-icon and text-before-icon.");
        a.automaticPlacement = false;
        a.area = {ReadFloat("icon-x", node, style, shared, 0.0f), ReadFloat("icon-y", node, style, shared, 0.0f),
                  ReadFloat("icon-w", node, style, shared, 0.0f), ReadFloat("icon-h", node, style, shared, 0.0f)};
    }
    else if (Has("icon-margin", node, style))
    {
        if (Has("icon-margin-before", node, style) || Has("icon-margin-after", node, style))
            KORVANE_THROW(std::string(XMLUtils::NodeName(node)) +
                          ": Can't set icon-margin if icon-margin-before or icon-margin-after is set.");
        a.marginBefore = a.marginAfter = ReadFloat("icon-margin", node, style, shared, -1.0f);
    }
    else
    {
        a.marginBefore = ReadFloat("icon-margin-before", node, style, shared, -1.0f);
        a.marginAfter = ReadFloat("icon-margin-after", node, style, shared, -1.0f);
        a.textMarginAfter = ReadFloat("text-margin-after", node, style, shared, 0.0f);
    }
    if (!placed)
    {
        a.vertical = OptionalBool("vertical-icon", node, style, shared).value_or(false);
        a.textBeforeIcon = OptionalBool("text-before-icon", node, style, shared).value_or(false);
    }
    a.rotation = static_cast<float>(XMLUtils::ReadFloatAttribute("icon-rotation", &node, style,
                                                                  shared.mNumericConstants, 0.0f, 360.0f)) *
                 0.017453294f;
    return a;
}

void Button::SetIconAttributes(Button& button, const IconAttribute& a)
{
    button.mIconText = a.text;
    button.mIconShown = true;
    button.mIconFontSize = a.fontSize;
    button.mIconMarginBefore = a.marginBefore;
    button.mIconMarginAfter = a.marginAfter;
    button.mVerticalIcon = a.vertical;
    button.mTextBeforeIcon = a.textBeforeIcon;
    button.mTextMarginAfter = a.textMarginAfter;
    button.mAutomaticIconPlacement = a.automaticPlacement;
    if (!a.automaticPlacement)
        button.mIconArea = a.area;
    button.mIconRotation = a.rotation;
    button.SetIconFont(a.fontName);
    // The icon look; the common attributes read afterwards may change it.
    button.mRoundedCorners = ADrawable::All;
    button.mBackgroundColour = juce::Colour(0xFF000000u);
    button.SetHoverColourOf(juce::Colour(0x44FFFFFFu));
    button.mDisabledColour = juce::Colours::white.withAlpha(static_cast<uint8_t>(0x80));
}

void Button::GetSwitchAttribute(const Node& node, const SShared& shared, SwitchAttribute& a)
{
    const Node* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const std::string nodeName(XMLUtils::NodeName(node));
    const auto* flag = XMLUtils::FindAttributeWithFallback("switch", &node, style);
    a.on = flag != nullptr && XmlTools::GetBoolAttribute(flag, nodeName, shared.mNumericConstants);
    if (!a.on)
        return;
    auto number = [&](const char* name, float fallback) { return ReadFloat(name, node, style, shared, fallback); };
    auto colour = [&](const char* name, juce::Colour fallback) {
        const auto* attribute = XMLUtils::FindAttributeWithFallback(name, &node, style);
        return attribute != nullptr ? AColour::GetColourFromAttribute(attribute, shared) : fallback;
    };
    auto sides = [&](const char* name, uint32_t fallback) {
        const std::string text = XMLUtils::GetAttributeString(name, &node, style, shared.mStringConstants);
        return text.empty() ? fallback : GetSidesFromAttribute(text, nodeName, 2);
    };
    a.width = number("switch-w", 0.0f);
    a.height = number("switch-h", 0.0f);
    a.colour = colour("switch-color", a.colour);
    if (Has("switch-inactive-color", node, style))
    {
        a.inactiveColour = colour("switch-inactive-color", a.inactiveColour);
        a.hasInactiveColour = true;
    }
    a.positionOff = sides("switch-position", a.positionOff);
    a.positionOn = sides("switch-position-active", a.positionOn);
    a.shadowRadius = number("switch-shadow-radius", a.shadowRadius);
    if (a.shadowRadius > 0.0f)
    {
        a.shadowColour = colour("switch-shadow-color", a.shadowColour);
        a.shadowX = number("switch-shadow-x", a.shadowX);
        a.shadowY = number("switch-shadow-y", a.shadowY);
    }
    a.borderThickness = number("switch-border-thickness", a.borderThickness);
    if (a.borderThickness > 0.0f)
        a.borderColour = colour("switch-border-color", a.borderColour);
}

// ---- State --------------------------------------------------------------------------------------

bool Button::InnerShadowFollowsState() const
{
    return mBorder && GetAbsoluteThickness() * mInnerShadowRadius > 0.0f;
}

juce::Colour Button::EffectiveTextColour(bool state) const
{
    const juce::Colour base = state ? mTextColourOn : mTextColourOff;
    if (IsSet(mTextColourHover) && IsHovered() && !isMouseButtonDown(false) && (!mTextColoursGiven || !state))
        return mTextColourHover;
    return base;
}

juce::Colour Button::EffectiveBorderColour(bool state) const
{
    const juce::Colour base = state ? mBorderOn : mBorderOff;
    if (IsSet(mBorderHover) && IsHovered() && !isMouseButtonDown(false) && (!mBorderColoursGiven || !state))
        return mBorderHover;
    return base;
}

void Button::ApplyTextColour(bool state)
{
    // A colour never given keeps the drawable's own, so the label never turns invisible.
    if (const juce::Colour colour = EffectiveTextColour(state); IsSet(colour))
        SetTextColour(colour);
}

void Button::SetHoverColourOf(juce::Colour colour)
{
    if (mHoverColour != colour)
        mHoverColour = colour;
    setRepaintsOnMouseActivity(colour.getAlpha() != 0);
}

void Button::SetToggleState(bool state)
{
    const bool changed = state != mToggleState;
    if (changed)
    {
        if (InnerShadowFollowsState())
            mInnerShadowColour = state ? mInnerShadowOn : mInnerShadowOff;
        if (auto* effects = GetEffects(); effects != nullptr && !mEffectEnables.empty())
            for (std::size_t i = 0; i < std::min(effects->mEffects.size(), mEffectEnables.size()); ++i)
                ActivateEffect(i, (state ? mEffectEnables[i].second : mEffectEnables[i].first) ? 1 : 0);
        const std::string& textOn = GetStateTexts().on;
        if (!GetStateTexts().iconOn.empty())
        {
            if (!textOn.empty())
            {
                if (state)
                    EditStateTexts().off = GetText();
                SetText(state ? textOn : GetStateTexts().off);
            }
            if (mIconShown)
            {
                if (state)
                    EditStateTexts().iconOff = mIconText;
                mIconText = state ? GetStateTexts().iconOn : GetStateTexts().iconOff;
                mIconShown = !mIconText.empty();
                UpdateIconLayout();
            }
        }
        else if (!textOn.empty())
        {
            if (mIconShown)
            {
                // An icon button without an icon text for "on" swaps its glyphs instead of a label.
                if (state)
                    EditStateTexts().off = mIconText;
                mIconText = state ? textOn : GetStateTexts().off;
                mIconShown = !mIconText.empty();
                UpdateIconLayout();
            }
            else
            {
                if (state)
                    EditStateTexts().off = GetText();
                SetText(state ? textOn : GetStateTexts().off);
            }
        }
    }
    if (mTextColoursGiven)
        ApplyTextColour(state);
    // The state's look is given again whether the state changes or not (a colour changed from
    // outside gets the state's back), but stored only where it differs: a list's refresh sets
    // the state of each of its thousands of items, most of them to the one they hold, and a
    // store dirties the item's memory even when it writes the same value.
    if (mBackgroundColoursGiven)
    {
        if (const juce::Colour background = state ? mBackgroundOn : mBackgroundOff; mBackgroundColour != background)
            mBackgroundColour = background;
        if (!mHoverColourCaptured)
        {
            mBackgroundHoverOff = mHoverColour;
            mHoverColourCaptured = true;
        }
        SetHoverColourOf(state ? (IsSet(mBackgroundHoverOn) ? mBackgroundHoverOn : mBackgroundOn) : mBackgroundHoverOff);
    }
    if (mBorderColoursGiven)
        if (const juce::Colour border = EffectiveBorderColour(state); IsSet(border))
            SetBorderColour(border);
    if (mTextGlowFollowsState && mTextGlow != state)
        mTextGlow = state;
    if (InnerShadowFollowsState())
        if (const int kind = state ? mInnerShadowKindOn : mInnerShadowKindOff; mInnerShadowType != kind)
            mInnerShadowType = kind;

    if (changed)
    {
        mToggleState = state;
        const int value = state ? 1 : 0;
        if (const ToggleSignals* signals = mToggleSignals.get())
        {
            if (signals->stateChanged)
                (*signals->stateChanged)(value);
            if (signals->stateChangedInverted)
                (*signals->stateChangedInverted)(1 - value);
            if (state && signals->on)
                (*signals->on)();
            if (!state && signals->off)
                (*signals->off)();
        }
        ForEachListener([this](ISmartComponentListener* l) { l->onSmartComponentToggled(this); });
        if (mRepaintOnToggle)
            repaint();
    }
    EmitStatus();
}

void Button::EmitStatus()
{
    const ToggleSignals* signals = mToggleSignals.get();
    if (signals == nullptr)
        return;
    const int value = mToggleState ? 1 : 0;
    if (signals->status)
        (*signals->status)(value);
    if (signals->statusInverted)
        (*signals->statusInverted)(1 - value);
}

juce::Image Button::GetStateImage(bool state) const
{
    if (!IsEnabledWithAncestors())
        if (juce::Image disabled = GetImage("img-disable"); disabled.isValid())
            return disabled;
    const bool hovered = IsHovered();
    if (state)
        return GetImage(hovered ? "img-hover-on" : "img-on");
    return GetImage(hovered ? "img-hover-off" : "img-off");
}

bool Button::HasHoverImage() const
{
    const std::string hover = GetImagePathOf("img-hover-off");
    return !hover.empty() && hover != GetImagePathOf("img-off");
}

// ---- Mouse --------------------------------------------------------------------------------------

bool Button::ClickMayFlip(const juce::ModifierKeys& modifiers) const
{
    const bool popupClick = (modifiers.getRawFlags() & kPopupClickBits) != 0;
    if (mLeftClickOnly)
        return !popupClick;
    if (mRightClickOnly)
        return popupClick;
    return true;
}

void Button::mouseDown(const juce::MouseEvent& event)
{
    if (IsDebugGesture(event))
        return SmartComponent::mouseDown(event);
    if (!IsEnabledWithAncestors())
        return;
    if (mClickOnMouseDown && ClickMayFlip(event.mods))
        SetToggleState(!mToggleState);
    SmartComponent::mouseDown(event);
}

void Button::mouseUp(const juce::MouseEvent& event)
{
    if (IsDebugGesture(event))
        return SmartComponent::mouseUp(event);
    if (!IsEnabledWithAncestors())
        return;
    if (!mToggle)
        SetToggleState(false);
    // Released outside: no click (a touch is released where it was pressed).
    if (!IsHovered() && !event.source.isTouch())
        return;
    if (!mClickOnMouseDown && mToggle && ClickMayFlip(event.mods))
        SetToggleState(!mToggleState);
    SmartComponent::mouseUp(event);
}

void Button::mouseEnter(const juce::MouseEvent& event)
{
    const bool enabled = IsEnabledWithAncestors();
    if (IsSet(mTextColourHover))
    {
        if (IsSet(mTextColourHoverOn) && enabled && mToggleState)
            SetTextColour(mTextColourHoverOn);
        else if (mTextColoursGiven && mToggleState)
        {
            if (IsSet(mTextColourOn))
                SetTextColour(mTextColourOn);
        }
        else if (enabled)
            SetTextColour(mTextColourHover);
        repaint();
    }
    if (IsSet(mBorderHover))
    {
        if (IsSet(mBorderHoverOn) && enabled && mToggleState)
            SetBorderColour(mBorderHoverOn);
        else if (mBorderColoursGiven && mToggleState)
        {
            if (IsSet(mBorderOn))
                SetBorderColour(mBorderOn);
        }
        else if (enabled)
            SetBorderColour(mBorderHover);
        repaint();
    }
    if (HasHoverImage())
        repaint();
    if (!GetStateTexts().hover.empty())
    {
        EditStateTexts().beforeHover = GetText();
        SetText(GetStateTexts().hover);
        repaint();
    }
    SmartComponent::mouseEnter(event);
}

void Button::mouseExit(const juce::MouseEvent& event)
{
    if (IsSet(mTextColourHover))
        if (const juce::Colour colour = mTextColoursGiven && mToggleState ? mTextColourOn : mTextColourOff; IsSet(colour))
            SetTextColour(colour);
    if (IsSet(mBorderHover))
        if (const juce::Colour colour = mBorderColoursGiven && mToggleState ? mBorderOn : mBorderOff; IsSet(colour))
            SetBorderColour(colour);
    if (IsSet(mTextColourHover) || IsSet(mBorderHover) || IsSet(mHoverColour) || HasHoverImage())
        repaint();
    if (!GetStateTexts().hover.empty())
    {
        if (mToggleState && !GetStateTexts().on.empty())
            SetText(GetStateTexts().on);
        else if (!mToggleState && !GetStateTexts().off.empty())
            SetText(GetStateTexts().off);
        else
            SetText(GetStateTexts().beforeHover);
        repaint();
    }
    SmartComponent::mouseExit(event);
}

bool Button::hitTest(int x, int y)
{
    if (!juce::Component::hitTest(x, y))
        return false;
    if (!mAlphaHitTest)
        return true;
    const juce::Image image = GetImage(mToggleState ? "img-on" : "img-off");
    if (image.isValid())
    {
        if (getWidth() <= 0 || getHeight() <= 0)
            return false;
        const int px = std::clamp(x * image.getWidth() / getWidth(), 0, image.getWidth() - 1);
        const int py = std::clamp(y * image.getHeight() / getHeight(), 0, image.getHeight() - 1);
        return static_cast<float>(image.getPixelAt(px, py).getAlpha()) / 255.0f >= mAlphaThreshold;
    }
    return mBackgroundColour.getAlpha() != 0;
}

void Button::enablementChanged()
{
    SmartComponent::enablementChanged();
    const bool enabled = IsEnabledWithAncestors();
    if (!enabled && GetImage("img-disable").isValid())
        return;
    if (GetStateImage(mToggleState).isValid())
        return;
    mForegroundColour = enabled ? mEnabledForeground : mDisabledColour;
    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> Button::createAccessibilityHandler()
{
    return std::make_unique<ButtonAH>(*this);
}

// ---- Signals and slots --------------------------------------------------------------------------

bool Button::RegisterSignalImpl(const std::string& name)
{
    // A signal is made once: the table keeps the first object registered under a name, so a
    // second registration must not replace (and free) it.
    const auto signals = [this]() -> ToggleSignals& {
        if (mToggleSignals == nullptr)
            mToggleSignals = std::make_unique<ToggleSignals>();
        return *mToggleSignals;
    };
    auto intSignal = [&](std::unique_ptr<IntSignal>& member) {
        if (member == nullptr)
        {
            member = std::make_unique<IntSignal>();
            RegisterSignal(name, e_void_int, member.get());
        }
        return true;
    };
    auto voidSignal = [&](std::unique_ptr<VoidSignal>& member) {
        if (member == nullptr)
        {
            member = std::make_unique<VoidSignal>();
            RegisterSignal(name, e_void_void, member.get());
        }
        return true;
    };
    if (name == "ToggleStateChanged")
        return intSignal(signals().stateChanged);
    if (name == "ToggleStateChangedInverted")
        return intSignal(signals().stateChangedInverted);
    if (name == "ToggleOn")
        return voidSignal(signals().on);
    if (name == "ToggleOff")
        return voidSignal(signals().off);
    if (name == "ToggleStatus")
        return intSignal(signals().status);
    if (name == "ToggleStatusInverted")
        return intSignal(signals().statusInverted);
    return SmartComponent::RegisterSignalImpl(name);
}

bool Button::RegisterSlotImpl(const std::string& name)
{
    auto none = [&](std::function<void()> f) { RegisterSlot<void()>(name, e_void_void, std::move(f)); };
    auto integer = [&](std::function<void(int)> f) { RegisterSlot<void(int)>(name, e_void_int, std::move(f)); };
    auto text = [&](std::function<void(const std::string&)> f) {
        RegisterSlot<void(const std::string&)>(name, e_void_string, [this, f = std::move(f)](const std::string& t) {
            f(t);
            repaint();
        });
    };
    if (name == "SwitchOn")
        none([this] { SetToggleState(true); });
    else if (name == "SwitchOff")
        none([this] { SetToggleState(false); });
    else if (name == "InverseToggleState")
        none([this] { SetToggleState(!mToggleState); });
    else if (name == "ChangeToggleState")
        integer([this](int v) { SetToggleState(v != 0); });
    else if (name == "ChangeToggleStateReversed")
        integer([this](int v) { SetToggleState(v == 0); });
    else if (name == "ChangeToggleStateBasedOnMiddle")
        RegisterSlot<void(double)>(name, e_void_double, [this](double v) { SetToggleState(v > 0.5); });
    else if (name == "SetSwitchColor")
        text([this](const std::string& t) { mSwitch.colour = ParseColourText(t); });
    else if (name == "SetTextInactive")
        text([this](const std::string& t) {
            SetStateText(&StateTexts::off, t);
            if (!mToggleState)
                SetText(t);
        });
    else if (name == "SetTextActive")
        text([this](const std::string& t) {
            SetStateText(&StateTexts::on, t);
            if (mToggleState)
                SetText(t);
        });
    else if (name == "SetTextColorInactive" || name == "SetTextColorActive")
    {
        const bool active = name == "SetTextColorActive";
        text([this, active](const std::string& t) {
            mTextColoursGiven = true;
            (active ? mTextColourOn : mTextColourOff) = ParseColourText(t);
            ApplyTextColour(mToggleState);
        });
    }
    else if (name == "SetTextColorHover")
        text([this](const std::string& t) { mTextColourHover = ParseColourText(t); });
    else if (name == "SetBackgroundColorInactive")
        text([this](const std::string& t) {
            mBackgroundColoursGiven = true;
            mBackgroundOff = ParseColourText(t);
            if (!mToggleState)
                mBackgroundColour = mBackgroundOff;
        });
    else if (name == "SetBackgroundColorActive")
        text([this](const std::string& t) {
            mBackgroundColoursGiven = true;
            mBackgroundOn = ParseColourText(t);
            if (mToggleState)
            {
                mBackgroundColour = mBackgroundOn;
                SetHoverColourOf(IsSet(mBackgroundHoverOn) ? mBackgroundHoverOn : mBackgroundOn);
            }
        });
    else if (name == "SetBackgroundColorHover")
        text([this](const std::string& t) {
            SetHoverColourOf(ParseColourText(t));
            mBackgroundHoverOff = mHoverColour;
        });
    else if (name == "SetBorderColorInactive" || name == "SetBorderColorActive")
    {
        const bool active = name == "SetBorderColorActive";
        text([this, active](const std::string& t) {
            mBorderColoursGiven = true;
            (active ? mBorderOn : mBorderOff) = ParseColourText(t);
            if (const juce::Colour border = EffectiveBorderColour(mToggleState); IsSet(border))
                SetBorderColour(border);
        });
    }
    else if (name == "SetIconText")
        text([this](const std::string& t) { SetIconText(t); });
    else if (name == "DisplayHoverImage")
        integer([this](int v) {
            mForcedHover = v > 0;
            repaint();
        });
    else
        return SmartComponent::RegisterSlotImpl(name);
    return true;
}

// ---- Life cycle and layout ----------------------------------------------------------------------

void Button::UpdateAfterChildrenLoading()
{
    // The "off" look is what the common attributes made of the button.
    mTextColourOff = mTextColour;
    if (!IsSet(mTextColourOn))
        mTextColourOn = mTextColourOff;
    mBackgroundOff = mBackgroundColour;
    if (!IsSet(mBackgroundOn))
        mBackgroundOn = mBackgroundOff;
    mBorderOff = mBorderColour;
    if (!IsSet(mBorderOn))
        mBorderOn = mBorderOff;
    mEnabledForeground = mForegroundColour;
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    if (mIconShown && W > 0.0f && H > 0.0f && !mAutomaticIconPlacement && !mIconAreaRelative)
    {
        // A given icon rectangle becomes fractions of the button.
        mIconAreaRelative = true;
        {
            const float x = mIconArea.getX() / W;
            const float y = mIconArea.getY() / H;
            const float w = mIconArea.getWidth() > 0.0f ? mIconArea.getWidth() / W : 1.0f - x;
            const float h = mIconArea.getHeight() > 0.0f ? mIconArea.getHeight() / H : 1.0f - y;
            mIconArea = {x, y, w, h};
        }
    }
    if (InnerShadowFollowsState())
    {
        mInnerShadowKindOff = mInnerShadowType;
        mInnerShadowType = mToggleState ? mInnerShadowKindOn : mInnerShadowKindOff;
    }
    UpdateIconLayout();
}

void Button::InitAfterAllGUILoaded() { EmitStatus(); }

void Button::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    UpdateIconLayout();
}

void Button::SetIconText(const std::string& text)
{
    mIconText = text;
    mIconShown = !text.empty();
    UpdateIconLayout();
}

void Button::SetIconFont(const std::string& name)
{
    mIconFontName = name;
    try
    {
        mIconFont = AFont::GetInstance()->GetFont(name);
    }
    catch (const std::exception& e)
    {
        // A missing icon font leaves the default font; the glyphs then show as boxes.
        KLOG("gui", kLogError, "button ", GetComponentName(), ": icon font ", name, ": ", e.what());
    }
    UpdateIconLayout();
}

void Button::UpdateIconLayout()
{
    const float W = static_cast<float>(getWidth());
    if (!mIconShown || W <= 0.0f)
        return;
    const float zoom = GetZoomFactor();
    const float height = mIconFontSize > 0.0f ? mIconFontSize * zoom : mFont.getHeight();
    mIconFont = mIconFont.withHeight(std::clamp(height, 0.1f, 10000.0f));
    if (!mAutomaticIconPlacement)
        return;

    const float glyph = std::ceil(mIconFont.getStringWidthFloat(juce::String::fromUTF8(mIconText.c_str()))) / W;
    const float before = mIconMarginBefore >= 0.0f ? mIconMarginBefore * zoom / W : kDefaultIconMargin / W;
    const float after = mIconMarginAfter >= 0.0f ? mIconMarginAfter * zoom / W : kDefaultIconMargin / W;
    if (mIconText.empty())
    {
        mIconArea = {0.0f, 0.0f, 0.0f, 1.0f};
        return;
    }
    if (GetText().empty())
    {
        const float x = mIconMarginBefore >= 0.0f ? before : 0.5f - glyph / 2.0f;
        mIconArea = {x, 0.0f, glyph, 1.0f};
        return;
    }
    if (mVerticalIcon)
    {
        mIconArea = {0.5f - glyph / 2.0f, mTextBeforeIcon ? 0.45f : 0.1f, glyph, 0.5f};
        mTextX = 0.0f;
        mTextW = 1.0f;
        mTextY = mTextBeforeIcon ? 0.1f : 0.45f;
        mTextH = 0.5f;
        return;
    }
    if (mTextBeforeIcon)
    {
        const float x = 1.0f - (after + glyph);
        mIconArea = {x, 0.0f, glyph, 1.0f};
        mTextX = 0.0f;
        mTextW = std::max(0.0f, x - before);
        return;
    }
    const float width = std::min(0.5f - glyph / 2.0f, before) + glyph;
    mIconArea = {0.0f, 0.0f, width, 1.0f};
    mTextX = width + after;
    mTextW = std::max(0.0f, 1.0f - mTextX - mTextMarginAfter * zoom / W);
}

// ---- Painting -----------------------------------------------------------------------------------

void Button::PaintContent(juce::Graphics& g) { DrawButton(g, GetStateImage(mToggleState)); }

void Button::DrawButton(juce::Graphics& g, const juce::Image& image)
{
    const int W = getWidth();
    const int H = getHeight();
    const bool enabled = IsEnabledWithAncestors();
    if (image.isValid())
    {
        g.drawImage(image, 0, 0, W, H, 0, 0, image.getWidth(), image.getHeight());
        if (IsHovered() && !isMouseButtonDown(false) && enabled && mHoverColour.getAlpha() != 0)
        {
            g.setColour(mHoverColour);
            g.drawImage(image, 0, 0, W, H, 0, 0, image.getWidth(), image.getHeight(), true);
        }
        else if (!enabled)
        {
            g.setColour(mDisabledColour);
            g.drawImage(image, 0, 0, W, H, 0, 0, image.getWidth(), image.getHeight(), true);
        }
    }
    else
        DrawSvgStateImage(g);
    SmartComponent::PaintContent(g);

    if (mIconShown && !mIconText.empty())
    {
        juce::Graphics::ScopedSaveState state(g);
        juce::Colour colour = mTextColour;
        if (!enabled)
            colour = (IsSet(mDisabledTextColour) ? mDisabledTextColour : mTextColour).overlaidWith(mDisabledColour);
        else if (IsSet(mTextColourHover) && IsHovered() && !isMouseButtonDown(false) &&
                 (!mTextColoursGiven || !mToggleState))
            colour = mTextColourHover;
        const juce::Rectangle<int> area(static_cast<int>(mIconArea.getX() * static_cast<float>(W)),
                                        static_cast<int>(mIconArea.getY() * static_cast<float>(H)),
                                        static_cast<int>(mIconArea.getWidth() * static_cast<float>(W)),
                                        static_cast<int>(mIconArea.getHeight() * static_cast<float>(H)));
        const bool besideLabel =
            mAutomaticIconPlacement && !mVerticalIcon && !GetText().empty() && !mTextBeforeIcon;
        if (mIconRotation > 0.0f)
            g.addTransform(juce::AffineTransform::rotation(mIconRotation, area.toFloat().getCentreX(),
                                                           area.toFloat().getCentreY()));
        const auto justification = besideLabel ? juce::Justification::centredRight : juce::Justification::centred;
        if (mTextGlow)
            DrawGlowingIcon(g, area, colour, justification);
        else
        {
            g.setColour(colour);
            g.setFont(mIconFont);
            g.drawText(juce::String::fromUTF8(mIconText.c_str()), area, justification, false);
        }
    }
    if (mSwitch.on)
        DrawSwitch(g);
}

void Button::DrawSvgStateImage(juce::Graphics& g)
{
    const bool enabled = IsEnabledWithAncestors();
    const bool hovered = IsHovered();
    const char* name = !enabled      ? "img-disable"
                       : mToggleState ? (hovered ? "img-hover-on" : "img-on")
                                      : (hovered ? "img-hover-off" : "img-off");
    const std::string path = GetImagePathOf(name);
    if (path.empty() || GetExtension(path) != ".svg")
        return;
    juce::Drawable* drawable = KorvaneImageManager::GetInstance()->GetDrawable(path);
    if (drawable == nullptr)
        return;
    // Black in the picture takes the label's colour.
    const juce::Colour black(0xFF000000u);
    drawable->replaceColour(black, mTextColour);
    drawable->drawWithin(g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
    drawable->replaceColour(mTextColour, black);
}

void Button::DrawGlowingIcon(juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour,
                             juce::Justification justification)
{
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText(mIconFont, juce::String::fromUTF8(mIconText.c_str()), static_cast<float>(area.getX()),
                         static_cast<float>(area.getY()), static_cast<float>(area.getWidth()),
                         static_cast<float>(area.getHeight()), justification, mFittedMaxLines, 0.0f);
    juce::Path path;
    glyphs.createPath(path);
    const float height = static_cast<float>(getHeight());
    if (height > 0.0f)
    {
        // Strokes from wide and faint to narrow: a gaussian halo around the glyphs.
        const int widest = static_cast<int>(height * 0.5f);
        float covered = 0.0f;
        for (int k = widest; k >= 0; --k)
        {
            const float x = static_cast<float>(k) * 4.0f / height;
            const float gauss = std::exp(-x * x);
            const float a = covered < 1.0f ? (gauss - covered) / (1.0f - covered) : 0.0f;
            const int alpha = std::min(255, static_cast<int>(std::lround(a * 18.0f)));
            if (alpha > 0)
            {
                g.setColour(colour.withAlpha(static_cast<uint8_t>(alpha)));
                g.strokePath(path, juce::PathStrokeType(static_cast<float>(k + 1), juce::PathStrokeType::curved,
                                                        juce::PathStrokeType::rounded));
            }
            covered += a * (1.0f - covered);
        }
    }
    g.setColour(colour);
    g.fillPath(path);
}

void Button::FillInImageShape(juce::Graphics& g, const juce::Image& image) const
{
    bool hasShape = false;
    if (image.isValid())
    {
        const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
        for (int x = 0; x < image.getWidth() && !hasShape; ++x)
            for (int y = 0; y < image.getHeight() && !hasShape; ++y)
                hasShape = pixels.getPixelColour(x, y).getAlpha() != 0;
    }
    if (hasShape)
        g.drawImage(image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, true);
    else
        g.fillRect(getLocalBounds());
}

void Button::DrawSwitch(juce::Graphics& g)
{
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    const float z = GetZoomFactor();
    const float w = mSwitch.width * z;
    const float h = mSwitch.height * z;
    const float m = std::min((W - w) / 2.0f, (H - h) / 2.0f);
    juce::Point<float> at;
    switch (mToggleState ? mSwitch.positionOn : mSwitch.positionOff)
    {
    case 1: // top
    case 4: // left
        at = {m, m};
        break;
    case 2: // bottom
        at = {m, H - h - m};
        break;
    case 8: // right
        at = {W - w - m, m};
        break;
    default:
        break;
    }
    const juce::Rectangle<float> knob(at.x, at.y, w, h);
    const juce::Colour fill =
        (mSwitch.hasInactiveColour && !mToggleState) ? mSwitch.inactiveColour : mSwitch.colour;
    juce::Path path;
    if (mRoundedCorners != 0)
    {
        const float corner = GetAbsoluteRadius();
        const bool top = (mRoundedCorners & 1u) != 0, bottom = (mRoundedCorners & 2u) != 0;
        const bool left = (mRoundedCorners & 4u) != 0, right = (mRoundedCorners & 8u) != 0;
        path.addRoundedRectangle(knob.getX(), knob.getY(), w, h, corner, corner, top || left, top || right,
                                 bottom || left, bottom || right);
    }
    else
        path.addRectangle(knob);
    if (mSwitch.shadowRadius > 0.0f)
    {
        const juce::DropShadow shadow(mSwitch.shadowColour, std::max(1, static_cast<int>(mSwitch.shadowRadius * z)),
                                      {static_cast<int>(mSwitch.shadowX * z), static_cast<int>(mSwitch.shadowY * z)});
        DrawSoftwareShadow(shadow, g, path, false);
    }
    g.setColour(fill);
    g.fillPath(path);
    if (mSwitch.borderThickness > 0.0f)
    {
        g.setColour(mSwitch.borderColour);
        g.strokePath(path, juce::PathStrokeType(mSwitch.borderThickness * z));
    }
}

// ---- Attributes ---------------------------------------------------------------------------------

const AttributesMap& Button::GetAttributesMap() const
{
    using B = Button;
    using C = juce::Colour;
    static const AttributesMap map = [this] {
        AttributesMap m("button", this->SmartComponent::GetAttributesMap());
        for (const char* image : {"img-on", "img-off", "img-disable", "img-hover-on", "img-hover-off"})
            m.DefEntry(image, SmartComponent::ImageAttributeEntry(image));
        m.Def<B>("monostable", [](const B& b) { return !b.mToggle; }, [](B& b, bool v) { b.mToggle = !v; }, false)
            .Def<B>("istrigonmousedown", [](const B& b) { return b.mClickOnMouseDown; },
                    [](B& b, bool v) { b.mClickOnMouseDown = v; }, false)
            .Def<B>("right-click-only", [](const B& b) { return b.mRightClickOnly; },
                    [](B& b, bool v) { b.mRightClickOnly = v; }, false)
            .Def<B>("left-click-only", [](const B& b) { return b.mLeftClickOnly; },
                    [](B& b, bool v) { b.mLeftClickOnly = v; }, false)
            .Def<B>("text-color-active", [](const B& b) { return b.mTextColourOn; },
                    [](B& b, C v) {
                        b.mTextColoursGiven = true;
                        b.mTextColourOn = v;
                        b.ApplyTextColour(b.mToggleState);
                    },
                    C(kUnset))
            .Def<B>("text-active", [](const B& b) { return b.GetStateTexts().on; },
                    [](B& b, const std::string& v) {
                        b.SetStateText(&StateTexts::on, v);
                        if (b.mToggleState)
                            b.SetText(v);
                    },
                    std::string())
            .Def<B>("text-color-hover", [](const B& b) { return b.mTextColourHover; },
                    [](B& b, C v) { b.mTextColourHover = v; }, C(kUnset))
            .Def<B>("text-color-hover-active", [](const B& b) { return b.mTextColourHoverOn; },
                    [](B& b, C v) { b.mTextColourHoverOn = v; }, C(kUnset))
            .Def<B>("bg-active-color", [](const B& b) { return b.mBackgroundOn; },
                    [](B& b, C v) {
                        b.mBackgroundColoursGiven = true;
                        b.mBackgroundOn = v;
                        if (b.mToggleState)
                        {
                            b.mBackgroundColour = v;
                            b.SetHoverColourOf(IsSet(b.mBackgroundHoverOn) ? b.mBackgroundHoverOn : v);
                        }
                    },
                    C(kUnset))
            .Def<B>("border-hover-color", [](const B& b) { return b.mBorderHover; },
                    [](B& b, C v) { b.mBorderHover = v; }, C(kUnset))
            .Def<B>("border-active-color", [](const B& b) { return b.mBorderOn; },
                    [](B& b, C v) {
                        b.mBorderColoursGiven = true;
                        b.mBorderOn = v;
                        if (const C border = b.EffectiveBorderColour(b.mToggleState); IsSet(border))
                            b.SetBorderColour(border);
                    },
                    C(kUnset))
            .Def<B>("border-hover-active-color", [](const B& b) { return b.mBorderHoverOn; },
                    [](B& b, C v) { b.mBorderHoverOn = v; }, C(kUnset))
            .Def<B>("hover-active-color", [](const B& b) { return b.mBackgroundHoverOn; },
                    [](B& b, C v) { b.mBackgroundHoverOn = v; }, C(kUnset))
            .Def<B>("hover-text", [](const B& b) { return b.GetStateTexts().hover; },
                    [](B& b, const std::string& v) { b.SetStateText(&StateTexts::hover, v); }, std::string())
            .Def<B>("is-icon", [](const B& b) { return b.mIconShown; }, [](B& b, bool v) { b.mIconShown = v; }, false)
            .Def<B>("icon-text", [](const B& b) { return b.mIconText; },
                    [](B& b, const std::string& v) { b.SetIconText(v); }, std::string())
            .Def<B>("icon-text-active", [](const B& b) { return b.GetStateTexts().iconOn; },
                    [](B& b, const std::string& v) { b.SetStateText(&StateTexts::iconOn, v); }, std::string())
            .Def<B>("icon-font", [](const B& b) { return b.mIconFontName; },
                    [](B& b, const std::string& v) { b.SetIconFont(v); }, std::string())
            .Def<B>("icon-fontsize", [](const B& b) { return b.mIconFontSize; },
                    [](B& b, float v) {
                        b.mIconFontSize = v;
                        b.UpdateIconLayout();
                    },
                    14.0f)
            .Def<B>("icon-margin-before", [](const B& b) { return b.mIconMarginBefore; },
                    [](B& b, float v) {
                        b.mIconMarginBefore = v;
                        b.UpdateIconLayout();
                    },
                    -1.0f)
            .Def<B>("icon-margin-after", [](const B& b) { return b.mIconMarginAfter; },
                    [](B& b, float v) {
                        b.mIconMarginAfter = v;
                        b.UpdateIconLayout();
                    },
                    -1.0f)
            .Def<B>("vertical-icon", [](const B& b) { return b.mVerticalIcon; },
                    [](B& b, bool v) {
                        b.mVerticalIcon = v;
                        b.UpdateIconLayout();
                    },
                    false)
            .Def<B>("text-before-icon", [](const B& b) { return b.mTextBeforeIcon; },
                    [](B& b, bool v) {
                        b.mTextBeforeIcon = v;
                        b.UpdateIconLayout();
                    },
                    false)
            .Def<B>("switch-inactive-color", [](const B& b) { return b.mSwitch.inactiveColour; },
                    [](B& b, C v) {
                        b.mSwitch.inactiveColour = v;
                        b.mSwitch.hasInactiveColour = IsSet(v);
                    },
                    C(kUnset))
            .Def<B>("switch-border-thickness", [](const B& b) { return b.mSwitch.borderThickness; },
                    [](B& b, float v) { b.mSwitch.borderThickness = v; }, 0.0f)
            .Def<B>("switch-border-color", [](const B& b) { return b.mSwitch.borderColour; },
                    [](B& b, C v) { b.mSwitch.borderColour = v; }, C(kUnset));
        return m;
    }();
    return map;
}

} // namespace Korvane::JuceKorvaneLib
