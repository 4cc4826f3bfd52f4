#pragma once
// The drawing part of every widget: background colour or gradient, border, inner shadow,
// gradient outline and text, placed inside the owner's area by relative coordinates.

#include "DeclarativeUI/AttributesMap.h"
#include "graphics/Gradient.h"
#include "graphics/IDrawable.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace Korvane::JuceKorvaneLib
{

/// Outline of a drawable: a rectangle, an ellipse (in its bounds) or a path.
struct SShape
{
    enum EKind : int32_t
    {
        kRectangle = 0,
        kEllipse = 1,
        kPath = 2
    };
    int32_t kind = kRectangle;
    std::variant<juce::Rectangle<float>, juce::Path> geometry;
};

/// The drawable part of a widget. Lengths are stored relative to the area size so that the
/// drawable follows its owner when resized (see SetSize). Message thread only.
class ADrawable : public IDrawable, public AttributesHolder
{
public:
    enum Sides : uint32_t
    {
        Top = 1,
        Bottom = 2,
        Left = 4,
        Right = 8,
        All = 15
    };
    enum EInnerShadowType : int32_t
    {
        kDownPos = 0,
        kBacklight = 1,
        kLinearBacklight = 2,
        kTopShadow = 3
    };
    enum ERotationStyle : int32_t
    {
        kRotationNone = 0,
        kRotationLeft = 1
    };

    explicit ADrawable(std::string name);
    ~ADrawable() override = default;
    ADrawable(const ADrawable&) = default;
    ADrawable& operator=(const ADrawable&) = default;

    // IDrawable
    void SetSize(int width, int height) override;
    void Draw(juce::Graphics& g) override;

    virtual SShape GetShape() const;
    virtual SShape GetInnerShape() const;
    virtual void SetBorderColour(const juce::Colour& colour) { mBorderColour = colour; }
    virtual void SetText(std::string_view text) { mText = std::string(text); }
    virtual void SetTextColour(const juce::Colour& colour) { mTextColour = colour; }
    virtual juce::Colour GetTextColour() const { return mTextColour; }
    virtual std::string GetText() const { return mText; }
    /// Stores the font; the font height ratio follows when the drawable has a height.
    virtual void SetFont(const juce::Font& font);
    /// The two-colour outline edge over a rectangle.
    virtual void DrawGradientOutline(juce::Graphics& g, float x, float y, float w, float h, float cornerRadius,
                                     juce::Colour top, juce::Colour bottom, bool pressed);
    const AttributesMap& GetAttributesMap() const override;

    /// The font to draw with: resized with the drawable while resize-font is on, with the text
    /// spacing as extra kerning.
    juce::Font GetFont() const;

    /// Fills the background (override transparent white = the background colour).
    void FillBackground(juce::Graphics& g, bool pressed, bool hover, juce::Colour colourOverride, bool useGradient);
    /// Strokes the border inside `area` (inside the drawable when `area` is empty).
    void DrawBorder(juce::Graphics& g, juce::Colour colour, float thickness, juce::Rectangle<float> area);
    /// Draws the text.
    void DrawText(juce::Graphics& g, bool ellipsize);
    /// Bounds the text would take as multi-line text in the text area; empty for an empty text.
    juce::Rectangle<float> GetTextBounds(const std::string& text, bool ellipsize) const;
    /// The multi-line layout shared by DrawText and GetTextBounds; `verticalOffset` receives the
    /// offset to draw the arrangement at.
    juce::GlyphArrangement LayoutMultilineText(const std::string& text, int x, int y, int w, int h, bool ellipsize,
                                               float& verticalOffset) const;
    /// The single-line layout of the plain text: the text on one line in `font`, cut to the
    /// area's width (with "..." when `ellipsize`), placed in the area by `justification`, as the
    /// toolkit's text drawing into a rectangle lays it out.
    static juce::GlyphArrangement LayoutSingleLine(const juce::Font& font, const juce::String& text,
                                                   juce::Rectangle<float> area, juce::Justification justification,
                                                   bool ellipsize);

    /// Border thickness in pixels (0 when there is no border).
    float GetAbsoluteThickness() const;
    /// Corner radius in pixels.
    float GetAbsoluteRadius() const;
    /// The drawable's rectangle inside its area.
    juce::Rectangle<float> GetDrawableRect() const;
    /// The text area (integers).
    juce::Rectangle<int> GetTextArea() const;

    /// Bold switch with the availability check (throws under `location` when bold is missing).
    void SetBold(bool bold, const char* location = "SetBold");
    void SetItalic(bool italic);
    void SetUnderline(bool underline);

    // Fields (public: the readers and the widgets of the GUI set them directly).
    juce::Font mFont;
    // What a state change and a list's refresh and layout read and set on each of its items lies
    // together in these few bytes (a refill of thousands of items reads each from the main
    // memory, a line of 64 bytes at a time): borders, corner, inner shadow, background, border
    // and text colours, justification and glow.
    float mBorderThickness = 0.0f;
    float mInnerShadowRadius = 0.0f;
    juce::Colour mInnerShadowColour {0x4C000000};
    int32_t mInnerShadowType = kDownPos;
    float mCornerSize = 0.0f;
    juce::Colour mBackgroundColour {0x00FFFFFF};
    juce::Colour mBorderColour {0x00FFFFFF};
    juce::Colour mTextColour;
    int32_t mJustification = 36;
    bool mBorder = false;
    bool mTextGlow = false;
    bool mBorderResize = true;
    bool mBorderBottom = true;
    float mBorderOffset = 0.0f;
    float mRelX = 0.0f, mRelY = 0.0f, mRelW = 1.0f, mRelH = 1.0f;
    uint32_t mRoundedCorners = All;
    Gradient mBackgroundGradient;
    Gradient mBorderGradient;
    bool mGradDown = false;
    juce::Colour mGradOutlineColour {0x00FFFFFF};
    bool mGradVerticalOutline = false;
    bool mBorderGradientEnabled = false;
    float mDashLength = -1.0f;
    uint32_t mBorderSides = All;
    bool mTextDisplay = true;
    float mFontHeightRatio = -1.0f;
    bool mResizeFont = true;
    std::string mText;
    float mTextRotation = 0.0f;
    int32_t mRotationStyle = kRotationNone;
    float mTextX = 0.0f, mTextY = 0.0f, mTextW = 0.0f, mTextH = 0.0f;
    bool mMultiline = false;
    bool mFitted = false;
    int32_t mFittedMaxLines = 1000;
    float mFittedHorizontalSqueeze = 0.0f;
    int32_t mTextCase = 0;
    bool mNormalised = false;
    float mTextSpacing = 0.0f;

    /// Number of layouts the last fitted-text draw needed (for tests and measurements).
    int mLastFittedLayoutCount = 0;

private:
    /// Pixel width of the drawable used to make lengths relative (1 when unknown).
    float RelativeLengthScale() const;
};

/// Point height of a font (height times the typeface's height-to-points factor).
float GetPointHeight(const juce::Font& font);

/// A path of a shape record.
juce::Path ShapeToPath(const SShape& shape);

/// The toolkit colour gradient of a Gradient laid over a rectangle; `hover` reverses the axis when
/// the gradient asks for it.
juce::ColourGradient MakeColourGradient(const Gradient& gradient, juce::Rectangle<float> area, juce::Colour base,
                                        bool hover);

/// Fills a path with a gradient of any of the three kinds (the angular one drawn in software).
void FillPathWithGradient(juce::Graphics& g, const juce::Path& path, const juce::ColourGradient& gradient,
                          int32_t type);

/// Soft inner edge: strokes of growing width and fading colour, clipped to the path.
void DrawGaussianInnerShadow(juce::Graphics& g, const juce::Path& path, juce::Colour colour, float radius,
                             float lineWidth);

/// Style flags of a font derived from its style name.
bool IsBoldStyle(const juce::Font& font);
bool IsItalicStyle(const juce::Font& font);

} // namespace Korvane::JuceKorvaneLib
