#pragma once
// The drawing part of every widget: background colour, border and text inside the owner's area.

#include "DeclarativeUI/AttributesMap.h"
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

/// The drawable part of a widget. Message thread only.
class ADrawable : public IDrawable, public AttributesHolder
{
public:
    explicit ADrawable(std::string name);
    ~ADrawable() override = default;
    ADrawable(const ADrawable&) = default;
    ADrawable& operator=(const ADrawable&) = default;

    void SetSize(int width, int height) override;
    void Draw(juce::Graphics& g) override;

    virtual SShape GetShape() const;
    virtual SShape GetInnerShape() const;
    virtual void SetBorderColour(const juce::Colour& colour) { mBorderColour = colour; }
    virtual void SetText(std::string_view text) { mText = std::string(text); }
    virtual void SetTextColour(const juce::Colour& colour) { mTextColour = colour; }
    virtual juce::Colour GetTextColour() const { return mTextColour; }
    virtual std::string GetText() const { return mText; }
    virtual void SetFont(const juce::Font& font) { mFont = font; }
    const AttributesMap& GetAttributesMap() const override;

    juce::Font GetFont() const { return mFont; }

    /// Fills the background shape (override transparent white = the background colour).
    void FillBackground(juce::Graphics& g, bool pressed, bool hover, juce::Colour colourOverride, bool useGradient);
    /// Strokes the border inside `area` (inside the drawable when `area` is empty).
    void DrawBorder(juce::Graphics& g, juce::Colour colour, float thickness, juce::Rectangle<float> area);
    /// Draws the text.
    void DrawText(juce::Graphics& g, bool ellipsize);
    /// Bounds the text would take as multi-line text in the drawable; empty for an empty text.
    juce::Rectangle<float> GetTextBounds(const std::string& text, bool ellipsize) const;

    juce::Font mFont;
    float mBorderThickness = 0.0f;
    float mCornerSize = 0.0f;
    float mBorderOffset = 0.0f;
    juce::Colour mBackgroundColour {0x00FFFFFF};
    juce::Colour mBorderColour {0x00FFFFFF};
    bool mBorder = false;
    int32_t mJustification = 36;
    std::string mText;
    bool mMultiline = false;
    juce::Colour mTextColour {0xFF000000};
    int32_t mTextCase = 0;
};

/// A path of a shape record.
juce::Path ShapeToPath(const SShape& shape);

} // namespace Korvane::JuceKorvaneLib
