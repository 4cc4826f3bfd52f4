#pragma once
// The system's look and feel: the toolkit's version-3 look with the system's colours, metrics
// ("constants"), icon glyphs ("strings"), fonts, window buttons and glow drawing.

#include "DeclarativeUI/SShared.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml.hpp>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::SShared;

/// Toolkit colour id of popup-menu separators (not one of the toolkit's ids).
constexpr int PopupMenuSeparatorColourId = 0x2000500;

/// Typeface files of the look.
extern const char* const kFontInterRegular;
extern const char* const kFontInterSemiBold;
extern const char* const kFontAwesome;
extern const char* const kFontKorvane;

/// The 28 toolkit colour ids a private copy takes from the look it copies.
extern const std::array<int, 28> CopiedColourIds;

/// Colours a look-and-feel element may set, with the toolkit ids each drives.
const std::map<std::string, std::vector<int>>& CustomizableColours();

/// The caret of the look's text editors: it blinks while its editor has the keyboard focus and
/// keeps no timer otherwise, so that an editor nobody types in costs nothing while the GUI is
/// idle (the toolkit's caret ticks every 380 ms in every editor, focused or not).
class FocusedCaret : public juce::CaretComponent
{
public:
    static constexpr int kBlinkMs = 380;

    explicit FocusedCaret(juce::Component* keyFocusOwner);
    void setCaretPosition(const juce::Rectangle<int>& characterArea) override;
    bool IsBlinking() const { return mBlink.isTimerRunning(); }

private:
    struct Blink : juce::Timer
    {
        explicit Blink(FocusedCaret& caret) : mCaret(caret) {}
        void timerCallback() override { mCaret.Tick(); }
        FocusedCaret& mCaret;
    };

    bool HasFocus() const;
    bool ShouldShow() const;
    void Tick();

    juce::Component* mOwner;
    Blink mBlink {*this};
};

/// Look and feel of the GUI. Message thread only.
class BaseLookAndFeel : public juce::LookAndFeel_V3
{
public:
    using ColourCallback = std::function<void(const std::string& name, juce::Colour colour)>;

    explicit BaseLookAndFeel(std::string name);
    /// A private copy: the 28 colours of `other` and, when it is a BaseLookAndFeel, its toggle
    /// switch, constants, strings and popup-menu font.
    BaseLookAndFeel(std::string name, juce::LookAndFeel& other);
    ~BaseLookAndFeel() override;

    /// Reads a "lookandfeel" element (null: nothing); colours go to `callback`. Throws CException.
    virtual bool InitFromXML(const rapidxml::xml_node<char>* node, const SShared& shared, const ColourCallback& callback);
    /// Same, with colours limited to the customisable ones and applied to this look only.
    virtual bool InitFromXML(const rapidxml::xml_node<char>* node, const SShared& shared);
    virtual juce::Font GetUnscaledPopupMenuFont();
    /// The font of the GUI's symbol characters (U+E905, the close symbol) and of the list rows'
    /// glyphs (remove, bank and folder icons).
    virtual juce::Font GetIconFont();
    virtual void SetPopupMenuFont(const juce::Font& font) { mPopupMenuFont = font; }
    /// The glow of DrawGlow (four rounded strokes of the path, 1.0, 0.8, 0.65 and 0.4 × the glow
    /// width, at 0.02, 0.04, 0.06 and 0.1 of the colour's alpha), then the path stroked in the
    /// colour at the thickness.
    virtual void DrawGlowingStroke(juce::Graphics& g, const juce::Path& path, juce::Colour colour, float lineThickness,
                                   float glowThickness);
    virtual void DrawGradientGlowingStroke(juce::Graphics& g, const juce::Path& path, const juce::ColourGradient& gradient,
                                           float lineThickness, float glowThickness);
    virtual void DrawGlowingStrokeOfType(juce::Graphics& g, const juce::Path& path, juce::Colour colour,
                                         const juce::PathStrokeType& strokeType, float glowThickness);
    virtual void DrawGlowingFill(juce::Graphics& g, const juce::Path& path, juce::Colour colour, float glowThickness);
    virtual void DrawGlow(juce::Graphics& g, const juce::Path& path, juce::Colour colour, float glowThickness);
    virtual void DrawGradientGlow(juce::Graphics& g, const juce::Path& path, juce::ColourGradient& gradient,
                                  float glowThickness);
    /// Sets the look's own toolkit colours (from the named colours where they have one).
    virtual void ApplyColours();

    /// Popup-menu font scaled from the unscaled one.
    void SetScale(float scale);

    // Popup menus, combo boxes and scroll bars.
    void drawPopupMenuBackground(juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override { return mPopupMenuFont; }
    void drawMenuBarBackground(juce::Graphics&, int width, int height, bool isMouseOverBar, juce::MenuBarComponent&) override;
    void drawComboBox(juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                      int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont(juce::ComboBox&) override;
    void positionComboBoxText(juce::ComboBox&, juce::Label&) override;
    void drawScrollbarButton(juce::Graphics&, juce::ScrollBar&, int width, int height, int buttonDirection,
                             bool isScrollbarVertical, bool isMouseOverButton, bool isButtonDown) override;
    void drawScrollbar(juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
                       int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    int getMinimumScrollbarThumbSize(juce::ScrollBar&) override;
    int getDefaultScrollbarWidth() override { return 5; }
    int getScrollbarButtonSize(juce::ScrollBar&) override;

    // Buttons, windows and the rest.
    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                              bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText(juce::Graphics&, juce::TextButton&, bool isMouseOverButton, bool isButtonDown) override;
    void drawToggleButton(juce::Graphics&, juce::ToggleButton&, bool isMouseOverButton, bool isButtonDown) override;
    void drawTickBox(juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked, bool isEnabled,
                     bool isMouseOverButton, bool isButtonDown) override;
    int getAlertBoxWindowFlags() override;
    int getAlertWindowButtonHeight() override { return 20; }
    juce::Font getAlertWindowFont() override { return juce::Font(12.0f); }
    void drawAlertBox(juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                      juce::TextLayout&) override;
    void drawTreeviewPlusMinusBox(juce::Graphics&, const juce::Rectangle<float>& area, juce::Colour backgroundColour,
                                  bool isOpen, bool isMouseOver) override;
    void drawTextEditorOutline(juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawBubble(juce::Graphics&, juce::BubbleComponent&, const juce::Point<float>& tip,
                    const juce::Rectangle<float>& body) override;
    void drawLinearSlider(juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                          float maxSliderPos, const juce::Slider::SliderStyle, juce::Slider&) override;
    void drawTooltip(juce::Graphics&, const juce::String& text, int width, int height) override;
    void drawCornerResizer(juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;
    void drawResizableWindowBorder(juce::Graphics&, int, int, const juce::BorderSize<int>&, juce::ResizableWindow&) override {}
    void drawDocumentWindowTitleBar(juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX,
                                    int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton(int buttonType) override;
    /// A FocusedCaret.
    juce::CaretComponent* createCaretComponent(juce::Component* keyFocusOwner) override;

    bool mUseToolkitToggleButton = true;
    std::map<std::string, float> mConstants;
    std::map<std::string, std::string> mStrings;
    juce::Font mPopupMenuFont;
    std::string mName;
    std::array<std::unique_ptr<juce::DrawableText>, 3> mCloseButtonImages;

private:
    float Constant(const char* name) const;
    bool mCloseButtonFontSet = false; // the icon font is given to the close-button images
    std::string String(const char* name) const;
    bool InitFromXMLGuarded(const rapidxml::xml_node<char>* node, const SShared& shared, const ColourCallback& callback,
                            std::vector<std::string>& includeChain);
};

} // namespace Korvane::JuceKorvaneLib
