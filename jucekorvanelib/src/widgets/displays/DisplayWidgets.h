#pragma once
// Registration of the signal displays and rulers in the builder's component table.

namespace Korvane::JuceKorvaneLib
{
/// Enters the family's layout elements in the component factory (once, before the first build).
void RegisterDisplayWidgets();
} // namespace Korvane::JuceKorvaneLib
