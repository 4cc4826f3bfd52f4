#pragma once
// The layout elements of the plain sliders, entered in the builder's component table.

#include <rapidxml.hpp>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// Enters "knob", "fader", "double_knob", "double_fader", "hoverable_knob" and "opengl_knob".
/// Names already registered keep their creator. Message thread, before a build.
void RegisterPlainSliderWidgets();

/// Whether a "knob" element is the image-strip slider: it (or its predefined style) names an
/// "image", an "image-nb" or a "style". Any other "knob" is the panel's drawn knob.
bool IsImageStripKnob(const rapidxml::xml_node<char>& node, const DeclarativeUI::SShared& shared);

} // namespace Korvane::JuceKorvaneLib
