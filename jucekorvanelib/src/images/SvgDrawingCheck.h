#pragma once
// The check of a drawing before the toolkit's SVG reader sees it. That reader follows references
// without a bound, adds every dash of a dashed line to the path it builds, and keeps coordinates
// in integer rectangles: a drawing is refused when a reference leads back to the element that
// makes it, when following the references draws or looks up too much, when a number or a
// coordinate after the transforms leaves the range that arithmetic holds, when text is stretched
// far more along one axis than along the other, when dashed lines would make too many dashes, or
// when an embedded image would be scaled to too many pixels. Transforms are read as that reader
// reads them: a factor that is no number counts as 0.

#include <juce_core/juce_core.h>

#include <string>

namespace Korvane::JuceKorvaneLib
{
/// Why `svg` (an "svg" element, as the toolkit's reader gets it) must not be drawn; empty when it
/// may. Any thread; reads the element tree only.
std::string FindSvgDrawingHazard(const juce::XmlElement& svg);
} // namespace Korvane::JuceKorvaneLib
