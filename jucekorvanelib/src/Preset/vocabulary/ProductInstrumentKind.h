#pragma once
// The product's instrument kind, set once at start-up: 6 for this synthesizer, 5 would be an
// effect plug-in.

namespace Korvane::JuceKorvaneLib
{
inline int ProductInstrumentKind = 6;
} // namespace Korvane::JuceKorvaneLib
