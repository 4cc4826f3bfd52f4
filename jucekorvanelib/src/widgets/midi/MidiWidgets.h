#pragma once
// The MIDI assignment views' entries in the builder's component table.

namespace Korvane::JuceKorvaneLib
{
/// Enters "midiassignmentresultlist", "midiassignmentresultlistheader" and "toolbar_midiconfig".
void RegisterMidiWidgets();
} // namespace Korvane::JuceKorvaneLib
