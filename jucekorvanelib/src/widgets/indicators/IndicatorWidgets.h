#pragma once
// The layout elements of the indicators, entered in the builder's component table.

namespace Korvane::JuceKorvaneLib
{
/// Enters "led", the status and progress bars, "graduation" and "spinner".
/// Names already registered keep their creator. Message thread, before a build.
void RegisterIndicatorWidgets();
} // namespace Korvane::JuceKorvaneLib
