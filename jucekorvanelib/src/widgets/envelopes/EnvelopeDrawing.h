#pragma once
// Drawing helpers of the envelope and curve editors.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace Korvane::JuceKorvaneLib::EnvelopeDrawing
{
/// The look's glowing stroke (four wide translucent strokes, then the plain one) with the
/// component's look and feel, or the GUI's when the component has none of ours.
void DrawGlowingPath(const juce::Component& component, juce::Graphics& g, const juce::Path& path, juce::Colour colour,
                     float lineThickness, float glowWidth);
/// The same with the glow drawn along `glowPath` (the line's path sampled more coarsely).
void DrawGlowingPath(const juce::Component& component, juce::Graphics& g, const juce::Path& glowPath,
                     const juce::Path& path, juce::Colour colour, float lineThickness, float glowWidth);

/// The velocity curve editors' picture: the curve glowing (3 and 30 pixels times `scale`), then
/// the area under it filled from transparent at the bottom to half the colour's alpha at the top.
void DrawCurveOverFill(const juce::Component& component, juce::Graphics& g, const juce::Path& curve,
                       const juce::Path& fill, juce::Colour colour, float scale);

/// Height over the reference height (the height when the children finished loading); 1 while
/// there is no reference yet, so that no size is divided by zero.
float ReferenceScale(int height, int referenceHeight);

/// A coordinate truncated to its pixel, a float's last bit of error not costing a pixel.
inline int Pixel(float v)
{
    // Saturated, so that a degenerate geometry (no width, a value out of range) gives far-away
    // pixels that still add up, not an undefined conversion: NaN is 0.
    if (std::isnan(v))
        return 0;
    const float pixel = std::floor(v + 0.001f);
    constexpr float kFar = 1.0e9f;
    return pixel >= kFar ? static_cast<int>(kFar) : pixel <= -kFar ? -static_cast<int>(kFar) : static_cast<int>(pixel);
}

/// The alpha byte of `amount` (0 to 1) of full opacity, rounded; 0 below, 255 above.
uint8_t AlphaOf(float amount);

/// The cursor of a drawing tool: the icon font's glyph at 30 pixels in `colour` on a transparent
/// 30 x 30 image (kept in `image`), drawn from 5 pixels left of the edge on the bottom baseline,
/// its hot spot at (0, 29). A font that cannot be had is logged under `owner`.
juce::MouseCursor GlyphCursor(juce::juce_wchar glyph, juce::Colour colour, juce::Image& image, const std::string& owner);

/// The colour with its alpha multiplied by `factor` (rounded, at most 255).
juce::Colour WithAlphaTimes(juce::Colour colour, float factor);
} // namespace Korvane::JuceKorvaneLib::EnvelopeDrawing
