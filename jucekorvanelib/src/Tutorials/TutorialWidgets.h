#pragma once
// Registers the tutorial elements with the builder's tables.

namespace Korvane::JuceKorvaneLib
{
/// "tuto_action", "tuto_focus_component", "tuto-list", "tuto_text_display" and "tuto_zones_selection".
void RegisterTutorialWidgets();
} // namespace Korvane::JuceKorvaneLib
