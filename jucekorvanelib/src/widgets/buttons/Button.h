#pragma once
// The library button: a component with an on/off state, flipped by clicks in toggle mode or held
// on while pressed in momentary mode, shown through per-state images, texts and colours.

#include "DeclarativeUI/SmartComponent.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// The button of the layouts ("button", "icon-button") and the base of the derived buttons.
///
/// State: `SetToggleState` swaps the state texts and colours, tells the listeners of a change
/// (onSmartComponentToggled) and emits the signals "ToggleStateChanged",
/// "ToggleStateChangedInverted", "ToggleOn"/"ToggleOff" on a change, and "ToggleStatus",
/// "ToggleStatusInverted" on every call. Clicks: a toggle button flips on release (on press with
/// "istrigonmousedown"), a momentary one is on while pressed; "right-click-only" and
/// "left-click-only" restrict which clicks flip it. A disabled button (or one in a disabled
/// container) ignores the mouse. Message thread only.
class Button : public DeclarativeUI::SmartComponent
{
public:
    using Node = rapidxml::xml_node<char>;

    /// The button settings read from a layout node (colours unset = kUnsetColour).
    struct ToggleAttribute
    {
        std::string imageOn, imageHoverOn, imageOff, imageDisabled, imageHoverOff;
        bool toggle = true;
        bool triggerOnMouseDown = false;
        bool rightClickOnly = false;
        bool leftClickOnly = false;
        juce::Colour textOn {kUnsetColour}, textHover {kUnsetColour}, textHoverOn {kUnsetColour};
        juce::Colour backgroundOn {kUnsetColour};
        juce::Colour borderOn {kUnsetColour}, borderHover {kUnsetColour}, borderHoverOn {kUnsetColour};
        juce::Colour backgroundHoverOn {kUnsetColour};
        std::string textActive;
        std::string iconTextActive;
        std::string hoverText;
        bool textGlowActive = false;
        juce::Colour innerShadowOn {0x4C000000u}, innerShadowOff {0x4C000000u};
        /// 0 "downpos", 1 "backlight", 2 "linear-backlight" ("inner-shadow-active").
        int innerShadowKindOn = 0;
        /// Per effect of the component's stack, enabled while (off, on): "fx<n>-on",
        /// "fx<n>-on-state-off", "fx<n>-on-state-on".
        std::vector<std::pair<bool, bool>> effectEnables;
    };

    /// The icon glyph settings ("icon-button", or "is-icon" on a button).
    struct IconAttribute
    {
        std::string text;
        std::string fontName = "fontawesome-webfont.ttf";
        float fontSize = 0.0f;
        float marginBefore = -1.0f;
        float marginAfter = -1.0f;
        bool vertical = false;
        bool textBeforeIcon = false;
        float textMarginAfter = 0.0f;
        /// "icon-x", "icon-y", "icon-w", "icon-h" in pixels; given, they turn automatic placement off.
        juce::Rectangle<float> area;
        bool automaticPlacement = true;
        /// "icon-rotation", in radians.
        float rotation = 0.0f;
    };

    /// The drawn switch knob ("switch" and the "switch-*" attributes).
    struct SwitchAttribute
    {
        bool on = false;
        float width = 0.0f, height = 0.0f;
        juce::Colour colour {kUnsetColour};
        juce::Colour inactiveColour {kUnsetColour};
        bool hasInactiveColour = false;
        uint32_t positionOff = 4; // left
        uint32_t positionOn = 8;  // right
        float shadowRadius = 0.0f;
        juce::Colour shadowColour {0x80000000u};
        float shadowX = 0.0f, shadowY = 0.0f;
        float borderThickness = 0.0f;
        juce::Colour borderColour {kUnsetColour};
    };

    /// The accessibility handler of buttons: the component handler under the button role.
    class ButtonAH : public SmartComponentAH
    {
    public:
        explicit ButtonAH(Button& button) : SmartComponentAH(button, juce::AccessibilityRole::button) {}
    };

    /// `mode` non-zero: each click flips the state (toggle); 0: on while pressed (momentary).
    Button(const std::string& name, uint8_t mode);
    ~Button() override;

    /// The creator of "button" and "icon-button": reads the toggle settings, the icon for
    /// "icon-button" (or with "is-icon" true) from the node or its predefined style. Throws
    /// CException for contradicting or unreadable settings.
    static std::unique_ptr<Button> Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared,
                                          bool iconElement = false);
    /// Registers "button" and "icon-button" with the component factory (once).
    static void Register();

    static ToggleAttribute GetToggleAttribute(const Node& node, const DeclarativeUI::SShared& shared);
    static void SetToggleAttributes(Button& button, const ToggleAttribute& attributes);
    static IconAttribute GetIconAttribute(const Node& node, const DeclarativeUI::SShared& shared);
    static void SetIconAttributes(Button& button, const IconAttribute& attributes);
    /// Fills `attributes` from the "switch-*" attributes (the defaults it holds stay for absent ones).
    static void GetSwitchAttribute(const Node& node, const DeclarativeUI::SShared& shared, SwitchAttribute& attributes);
    /// The icon ("icon-button", or "is-icon" true) and the switch knob ("switch" true) of a node,
    /// shared by the creators of the derived buttons.
    static void ApplyIconAndSwitch(Button& button, const Node& node, const DeclarativeUI::SShared& shared,
                                   bool iconElement);

    uint8_t GetMode() const { return mToggle ? 1 : 0; }
    bool IsToggle() const { return mToggle; }
    bool GetToggleState() const { return mToggleState; }
    /// Applies the state (texts, colours) and emits the state signals; see the class comment.
    virtual void SetToggleState(bool state);
    /// Whether a change of state repaints the button itself; false when its owner repaints it
    /// (a list repaints once for a change of many items).
    bool mRepaintOnToggle = true;
    /// The image registered for the state and the hover situation ("img-disable" while disabled
    /// when there is one); an invalid image when none is registered.
    virtual juce::Image GetStateImage(bool state) const;
    /// Sets the drawable's text colour to the effective text colour of `state`.
    void ApplyTextColour(bool state);
    /// Gives both states one text colour each (as the layout's text colours do) and shows the
    /// current state's.
    void SetStateTextColours(juce::Colour off, juce::Colour on)
    {
        mTextColoursGiven = true;
        mTextColourOff = off;
        mTextColourOn = on;
        ApplyTextColour(GetToggleState());
    }
    /// Gives both states one background colour each and shows the current state's.
    void SetStateBackgrounds(juce::Colour off, juce::Colour on)
    {
        mBackgroundColoursGiven = true;
        mBackgroundOff = off;
        mBackgroundOn = on;
        mBackgroundColour = GetToggleState() ? on : off;
        repaint();
    }
    void SetIconText(const std::string& text);
    void SetIconFont(const std::string& name);
    /// Fills the button with the context's current colour in the shape of `image` (its alpha
    /// channel) when the image has a visible pixel, else over the whole button.
    void FillInImageShape(juce::Graphics& g, const juce::Image& image) const;
    /// Paints the button with `image` as its state image: the image (tinted while hovered or
    /// disabled), the base background and label, then the icon glyph.
    void DrawButton(juce::Graphics& g, const juce::Image& image);

    bool IsRightClickOnly() const { return mRightClickOnly; }
    bool IsLeftClickOnly() const { return mLeftClickOnly; }
    const std::string& GetTextOn() const { return GetStateTexts().on; }
    const std::string& GetTextOff() const { return GetStateTexts().off; }
    const std::string& GetIconText() const { return mIconText; }
    bool IsIconShown() const { return mIconShown; }
    juce::Colour GetTextColourOn() const { return mTextColourOn; }
    juce::Colour GetTextColourOff() const { return mTextColourOff; }
    juce::Colour GetBackgroundOn() const { return mBackgroundOn; }
    juce::Colour GetBackgroundOff() const { return mBackgroundOff; }
    juce::Colour GetSwitchColour() const { return mSwitch.colour; }
    const SwitchAttribute& GetSwitch() const { return mSwitch; }
    const std::vector<std::pair<bool, bool>>& GetEffectEnables() const { return mEffectEnables; }
    float GetIconRotation() const { return mIconRotation; }
    /// The icon area as fractions of the button's width and height.
    juce::Rectangle<float> GetIconArea() const { return mIconArea; }

    // juce::Component
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    bool hitTest(int x, int y) override;
    void enablementChanged() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // SmartComponent
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded() override;
    void UpdateLayout() override;
    const AttributesMap& GetAttributesMap() const override;

protected:
    void PaintContent(juce::Graphics& g) override;

private:
    struct StateTexts
    {
        std::string on, off;
        std::string iconOn, iconOff;
        std::string hover, beforeHover;
    };
    /// The state's texts (all empty when none was given).
    const StateTexts& GetStateTexts() const;
    StateTexts& EditStateTexts();
    /// Sets one of them; an empty one is not made for.
    void SetStateText(std::string StateTexts::*text, const std::string& value);

    juce::Colour EffectiveTextColour(bool state) const;
    juce::Colour EffectiveBorderColour(bool state) const;
    /// Whether a click with these modifiers may flip the state under the click restrictions.
    bool ClickMayFlip(const juce::ModifierKeys& modifiers) const;
    void SetHoverColourOf(juce::Colour colour);
    void EmitStatus();
    void UpdateIconLayout();
    bool HasHoverImage() const;
    /// The inner-shadow look follows the state only on a bordered button with an inner shadow.
    bool InnerShadowFollowsState() const;
    void DrawSwitch(juce::Graphics& g);
    /// The state's picture when it is an SVG file (no bitmap): black drawn in the label's colour.
    void DrawSvgStateImage(juce::Graphics& g);
    /// The icon glyphs with a soft halo of their colour (the drawable's text glow).
    void DrawGlowingIcon(juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour,
                         juce::Justification justification);

    bool mToggle;
    bool mToggleState = false;
    bool mRightClickOnly = false;
    bool mLeftClickOnly = false;
    bool mTextColoursGiven = false;
    juce::Colour mTextColourOff {kUnsetColour}, mTextColourOn {kUnsetColour};
    juce::Colour mTextColourHover {kUnsetColour}, mTextColourHoverOn {kUnsetColour};
    bool mBackgroundColoursGiven = false;
    bool mBorderColoursGiven = false;
    juce::Colour mBackgroundOn {kUnsetColour};
    juce::Colour mBackgroundOff {0};
    juce::Colour mEnabledForeground {0};
    juce::Colour mBorderOn {kUnsetColour}, mBorderOff {0};
    juce::Colour mBorderHover {kUnsetColour}, mBorderHoverOn {kUnsetColour};
    juce::Colour mBackgroundHoverOff {kUnsetColour};
    bool mHoverColourCaptured = false;
    juce::Colour mBackgroundHoverOn {kUnsetColour};
    /// The texts that follow the state and the hover: made when one is given (most buttons, a
    /// list's items, have none).
    std::unique_ptr<StateTexts> mStateTexts;
    /// The toggle's signals, made when the first is asked for by name: the items of a list have
    /// none, and six empty signal holders are some hundred bytes of each item. Beside the state
    /// and its look, which every setting of the state reads (the status signals are told even
    /// when the state stays): a list's refresh sets the state of each of its thousands of items.
    struct ToggleSignals
    {
        std::unique_ptr<DeclarativeUI::IntSignal> stateChanged, stateChangedInverted, status, statusInverted;
        std::unique_ptr<DeclarativeUI::VoidSignal> on, off;
    };
    std::unique_ptr<ToggleSignals> mToggleSignals;
    bool mTextGlowFollowsState = false;
    juce::Colour mInnerShadowOff {0x4C000000u}, mInnerShadowOn {0x4C000000u};
    int mInnerShadowKindOff = 1, mInnerShadowKindOn = 0;
    std::vector<std::pair<bool, bool>> mEffectEnables;
    SwitchAttribute mSwitch;

    bool mIconShown = false;
    std::string mIconText;
    std::string mIconFontName;
    juce::Font mIconFont;
    float mIconFontSize = 0.0f;
    juce::Rectangle<float> mIconArea;
    float mIconMarginBefore = -1.0f, mIconMarginAfter = -1.0f;
    bool mVerticalIcon = false;
    bool mTextBeforeIcon = false;
    float mTextMarginAfter = 0.0f;
    bool mAutomaticIconPlacement = true;
    bool mIconAreaRelative = false;
    float mIconRotation = 0.0f;
};

} // namespace Korvane::JuceKorvaneLib
