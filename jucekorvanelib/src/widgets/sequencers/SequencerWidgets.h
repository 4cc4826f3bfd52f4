#pragma once
// The layout elements of the note and sequence widgets, entered in the builder's component table.

namespace Korvane::JuceKorvaneLib
{
/// Enters "pianoroll".
/// Names already registered keep their creator. Message thread, before a build.
void RegisterSequencerWidgets();
} // namespace Korvane::JuceKorvaneLib
