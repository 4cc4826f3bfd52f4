#pragma once
// The layout elements of the envelope editors and time rulers, entered in the builder's component table.

namespace Korvane::JuceKorvaneLib
{
/// Enters the time rulers.
/// Names already registered keep their creator. Message thread, before a build.
void RegisterEnvelopeWidgets();
} // namespace Korvane::JuceKorvaneLib
