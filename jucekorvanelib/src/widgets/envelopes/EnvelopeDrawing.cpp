#include "widgets/envelopes/EnvelopeDrawing.h"

#include "lookandfeel/ALookAndFeel.h"
#include "DeclarativeUI/AFont.h"

#include <CLog.h>

#include <algorithm>
#include <cmath>

namespace Korvane::JuceKorvaneLib::EnvelopeDrawing
{

namespace
{
BaseLookAndFeel& LookOf(const juce::Component& component)
{
    auto* look = dynamic_cast<BaseLookAndFeel*>(&component.getLookAndFeel());
    return look != nullptr ? *look : *ALookAndFeel::GetInstance();
}
} // namespace

void DrawGlowingPath(const juce::Component& component, juce::Graphics& g, const juce::Path& path, juce::Colour colour,
                     float lineThickness, float glowWidth)
{
    LookOf(component).DrawGlowingStroke(g, path, colour, lineThickness, glowWidth);
}

void DrawGlowingPath(const juce::Component& component, juce::Graphics& g, const juce::Path& glowPath,
                     const juce::Path& path, juce::Colour colour, float lineThickness, float glowWidth)
{
    LookOf(component).DrawGlow(g, glowPath, colour, glowWidth);
    g.setColour(colour);
    g.strokePath(path, juce::PathStrokeType(lineThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void DrawCurveOverFill(const juce::Component& component, juce::Graphics& g, const juce::Path& curve,
                       const juce::Path& fill, juce::Colour colour, float scale)
{
    const float h = static_cast<float>(component.getHeight());
    DrawGlowingPath(component, g, curve, colour, 3.0f * scale, 30.0f * scale);
    const int alpha = std::min(255, static_cast<int>(std::nearbyint(static_cast<float>(colour.getAlpha()) * 0.5f)));
    g.setGradientFill(juce::ColourGradient(colour.withAlpha(static_cast<uint8_t>(0)), 0.0f, h,
                                           colour.withAlpha(static_cast<uint8_t>(alpha)), 0.0f, 0.0f, false));
    g.fillPath(fill);
}

float ReferenceScale(int height, int referenceHeight)
{
    return referenceHeight > 0 ? static_cast<float>(height) / static_cast<float>(referenceHeight) : 1.0f;
}

uint8_t AlphaOf(float amount)
{
    if (!(amount > 0.0f))
        return 0;
    if (amount >= 1.0f)
        return 255;
    return static_cast<uint8_t>(std::lround(amount * 255.0f));
}

juce::Colour WithAlphaTimes(juce::Colour colour, float factor)
{
    const long alpha = std::lround(static_cast<float>(colour.getAlpha()) * factor);
    return colour.withAlpha(static_cast<uint8_t>(std::clamp(alpha, 0L, 255L)));
}

juce::MouseCursor GlyphCursor(juce::juce_wchar glyph, juce::Colour colour, juce::Image& image, const std::string& owner)
{
    image = juce::Image(juce::Image::ARGB, 30, 30, true);
    juce::Graphics g(image);
    try
    {
        g.setFont(AFont::GetInstance()->GetFont("Korvane.ttf").withHeight(30.0f));
    }
    catch (const std::exception& e)
    {
        KLOG("gui", kLogWarning, owner, ": cursor glyph font: ", e.what());
    }
    g.setColour(colour);
    g.drawSingleLineText(juce::String::charToString(glyph), -5, 30, juce::Justification::left);
    return juce::MouseCursor(image, 0, 29);
}
} // namespace Korvane::JuceKorvaneLib::EnvelopeDrawing
