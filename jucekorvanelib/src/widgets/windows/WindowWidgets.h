#pragma once
// The layout elements of the windows and top-level components, entered in the builder's component table.

namespace Korvane::JuceKorvaneLib
{
/// Enters "window", "toplevel", the corner handles ("scalecornercomponent",
/// "resizablecornercomponent") and "windowresizerbutton".
/// Names already registered keep their creator. Message thread, before a build.
void RegisterWindowWidgets();
} // namespace Korvane::JuceKorvaneLib
