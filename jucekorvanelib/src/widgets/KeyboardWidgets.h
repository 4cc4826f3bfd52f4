#pragma once
// Registration of the playing and metering widgets with the component factory.

#include <rapidxml.hpp>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// Registers the sliders, pads, meters, keyboards and the patch-cable manager with its jacks.
void RegisterKeyboardWidgets();

/// Whether a "knob" element is the image-strip slider: it (or its predefined style) names an
/// "image", an "image-nb" or a "style". Any other "knob" is the panel's drawn knob.
bool IsImageStripKnob(const rapidxml::xml_node<char>& node, const DeclarativeUI::SShared& shared);

} // namespace Korvane::JuceKorvaneLib
