#pragma once
// The layout elements of the tooltip and message displays, entered in the builder's component table.

namespace Korvane::JuceKorvaneLib
{
/// Enters "messagemanager".
/// Names already registered keep their creator. Message thread, before a build.
void RegisterTooltipWidgets();
} // namespace Korvane::JuceKorvaneLib
