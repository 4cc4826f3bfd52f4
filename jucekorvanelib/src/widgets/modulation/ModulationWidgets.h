#pragma once
// The layout elements of the modulation widgets, entered in the builder's component table.

namespace Korvane::JuceKorvaneLib
{
/// Enters "modulation_drag_source_display" and "modulation_drag_dest".
/// Names already registered keep their creator. Message thread, before a build.
void RegisterModulationWidgets();
} // namespace Korvane::JuceKorvaneLib
