#pragma once
// The layout elements of the lists and the zoomable container, entered in the builder's component table.

namespace Korvane::JuceKorvaneLib
{
/// Enters "dynalist", the selectable list and the zoomable container.
/// Names already registered keep their creator. Message thread, before a build.
void RegisterListWidgets();
} // namespace Korvane::JuceKorvaneLib
