#pragma once
// The layout elements of the undo widgets, entered in the builder's component table.

namespace Korvane::JuceKorvaneLib
{
/// Enters "undosystemdisplay" and "undosystemdisplaylist".
/// Names already registered keep their creator. Message thread, before a build.
void RegisterUndoWidgets();
} // namespace Korvane::JuceKorvaneLib
