#pragma once
// The sample browsers' entries in the builder's component table.

namespace Korvane::JuceKorvaneLib
{
/// Registers the sample browsers' lists (once).
void RegisterSampleBrowserWidgets();
} // namespace Korvane::JuceKorvaneLib
