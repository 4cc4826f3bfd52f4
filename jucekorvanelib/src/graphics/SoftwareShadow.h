#pragma once
// Soft shadows drawn without GPU help: exact for any path (a blurred mask), approximated with
// gradients for rectangles and circles. Message thread (paint routines).

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace Korvane::JuceKorvaneLib
{

/// The stack-blur multiplier and shift for a radius 0 ... 254.
uint16_t StackBlurMultiplier(int radius);
uint8_t StackBlurShift(int radius);

/// Blurs an ARGB, RGB or single-channel image in place; the radius is brought into 2 ... 254.
void ApplyStackBlur(juce::Image& image, int radius);

/// Exact shadow of a path: drop shadows never cover the path, inner shadows stay inside it.
void DrawSoftwareShadow(const juce::DropShadow& shadow, juce::Graphics& g, const juce::Path& path, bool inner);

/// Gradient shadow of a rectangle (drop or inner).
void DrawSoftwareInnerShadow(const juce::DropShadow& shadow, juce::Graphics& g, juce::Rectangle<float> target,
                             bool inner);

/// Inner shadow of a path drawn by strokes: inside the path, strokes of widths trunc(r) + e down
/// to e in the colour, each with the share of a gaussian falloff that the wider ones left. A
/// radius of 0 or less draws one stroke of width e in the colour.
void DrawPathInnerShadow(juce::Graphics& g, const juce::Path& path, juce::Colour colour, float radius, float extraWidth);

/// Gradient shadow of the circle inscribed in `box` (drop or inner).
void DrawSoftwareCircleShadow(const juce::DropShadow& shadow, juce::Graphics& g, juce::Rectangle<float> box,
                              bool inner);

} // namespace Korvane::JuceKorvaneLib
