#include "graphics/ADrawable.h"

namespace Korvane::JuceKorvaneLib
{

ADrawable::ADrawable(std::string name) : IDrawable(std::move(name)) {}

void ADrawable::SetSize(int width, int height) { IDrawable::SetSize(width, height); }

void ADrawable::Draw(juce::Graphics& g)
{
    FillBackground(g, false, false, juce::Colour(0x00FFFFFFu), false);
    if (mBorder)
        DrawBorder(g, mBorderColour, mBorderThickness, {});
    DrawText(g, false);
}

SShape ADrawable::GetShape() const
{
    SShape shape;
    shape.geometry = juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(mWidth), static_cast<float>(mHeight));
    return shape;
}

SShape ADrawable::GetInnerShape() const
{
    SShape shape;
    shape.geometry = juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(mWidth), static_cast<float>(mHeight))
                         .reduced(mBorder ? mBorderThickness : 0.0f);
    return shape;
}

void ADrawable::FillBackground(juce::Graphics& g, bool, bool, juce::Colour colourOverride, bool)
{
    const juce::Colour colour = colourOverride.getARGB() == 0x00FFFFFFu ? mBackgroundColour : colourOverride;
    if (colour.getAlpha() == 0)
        return;
    g.setColour(colour);
    g.fillPath(ShapeToPath(GetShape()));
}

void ADrawable::DrawBorder(juce::Graphics& g, juce::Colour colour, float thickness, juce::Rectangle<float> area)
{
    if (thickness <= 0.0f || colour.getAlpha() == 0)
        return;
    if (area.isEmpty())
        area = {0.0f, 0.0f, static_cast<float>(mWidth), static_cast<float>(mHeight)};
    g.setColour(colour);
    g.drawRect(area, thickness);
}

void ADrawable::DrawText(juce::Graphics& g, bool ellipsize)
{
    if (mText.empty() || mTextColour.getAlpha() == 0)
        return;
    g.setColour(mTextColour);
    g.setFont(mFont);
    g.drawText(juce::String(mText), juce::Rectangle<int>(0, 0, mWidth, mHeight), juce::Justification(mJustification),
               ellipsize);
}

juce::Rectangle<float> ADrawable::GetTextBounds(const std::string& text, bool) const
{
    if (text.empty())
        return {};
    juce::GlyphArrangement glyphs;
    glyphs.addJustifiedText(mFont, juce::String(text), 0.0f, mFont.getAscent(),
                            static_cast<float>(mWidth > 0 ? mWidth : 1 << 20), juce::Justification::left);
    return glyphs.getBoundingBox(0, -1, true);
}

const AttributesMap& ADrawable::GetAttributesMap() const
{
    static const AttributesMap map = [] {
        AttributesMap m("drawable");
        m.Def<ADrawable>(
             "title", [](const ADrawable& d) -> const std::string& { return d.GetName(); },
             [](ADrawable& d, const std::string& v) { d.SetName(v); }, std::string(), AttributesMap::NonCopyable)
            .DefReadWrite("bg-color", &ADrawable::mBackgroundColour, juce::Colour(0x00FFFFFFu))
            .DefReadWrite("border", &ADrawable::mBorder, false)
            .DefReadWrite("border-color", &ADrawable::mBorderColour, juce::Colour(0x00FFFFFFu))
            .DefReadWrite("border-thickness", &ADrawable::mBorderThickness, 0.0)
            .DefReadWrite("text", &ADrawable::mText, std::string())
            .DefReadWrite("text-color", &ADrawable::mTextColour, juce::Colour(0xFF000000u))
            .DefReadWrite("text-multiline", &ADrawable::mMultiline, false);
        return m;
    }();
    return map;
}

juce::Path ShapeToPath(const SShape& shape)
{
    juce::Path path;
    if (const auto* rect = std::get_if<juce::Rectangle<float>>(&shape.geometry))
    {
        if (shape.kind == SShape::kEllipse)
            path.addEllipse(*rect);
        else
            path.addRectangle(*rect);
    }
    else if (const auto* p = std::get_if<juce::Path>(&shape.geometry))
        path = *p;
    return path;
}

} // namespace Korvane::JuceKorvaneLib
