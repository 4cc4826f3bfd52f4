#pragma once
// Registers the tutorial elements with the builder's tables.

namespace Korvane::JuceKorvaneLib
{
/// "tuto_action", "tuto_focus_component", "tuto-list" and "tuto_text_display".
void RegisterTutorialWidgets();
} // namespace Korvane::JuceKorvaneLib
