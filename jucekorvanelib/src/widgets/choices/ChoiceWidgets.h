#pragma once
// The layout elements of the choice widgets, entered in the builder's component table.

namespace Korvane::JuceKorvaneLib
{
/// Enters the custom drop-down, the file navigator and the combo boxes.
/// Names already registered keep their creator. Message thread, before a build.
void RegisterChoiceWidgets();
} // namespace Korvane::JuceKorvaneLib
