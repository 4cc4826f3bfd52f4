#pragma once
// The angular (sweep) gradient, which the toolkit's gradients do not have: drawn in software.

#include <juce_graphics/juce_graphics.h>

namespace Korvane::JuceKorvaneLib
{

/// Position 0 ... 1 of a device pixel on the sweep that starts on the ray from `start` through
/// `end` and turns clockwise on screen.
double AngularGradientPosition(juce::Point<float> pixel, juce::Point<float> start, juce::Point<float> end);

/// Fills `path` with the angular gradient whose centre is gradient.point1 and whose sweep starts
/// towards gradient.point2 (the radial flag is ignored). The colours come from the toolkit's
/// lookup table of the stops, so they match what its own gradients show.
void FillPathWithAngularGradient(juce::Graphics& g, const juce::Path& path, const juce::ColourGradient& gradient);

} // namespace Korvane::JuceKorvaneLib
