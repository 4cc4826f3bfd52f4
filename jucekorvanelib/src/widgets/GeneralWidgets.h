#pragma once
// The layout elements of the general widgets and containers, entered in the builder's tables.

namespace Korvane::JuceKorvaneLib
{
/// Enters "undosystemdisplay", "undosystemdisplaylist", "led", "scalecornercomponent",
/// "resizablecornercomponent", "windowresizerbutton", "cpumeter", "paramtext", "param-label",
/// "toplevel", "window", "confirmationbutton", "statusbar", "progressbar", "circularstatusbar", "graduation",
/// "copyicon", "modbutton", "modulation_drag_source_display" and the action "click_and_drag_selector".
/// Names already registered keep their creator. Message thread, before a build.
void RegisterGeneralWidgets();
} // namespace Korvane::JuceKorvaneLib
