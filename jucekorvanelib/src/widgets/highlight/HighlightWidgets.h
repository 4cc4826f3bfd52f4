#pragma once
// The layout elements of the sound-design tips and the matrix grids, entered in the builder's component table.

namespace Korvane::JuceKorvaneLib
{
/// Enters "highlight_overlay", "highlightcontainer", "highlightmenu", "matrixline" and
/// "matrixhighlight".
/// Names already registered keep their creator. Message thread, before a build.
void RegisterHighlightWidgets();
} // namespace Korvane::JuceKorvaneLib
