#pragma once
// Registration of the popup and dialog family, of the animation actions and of the highlight
// and matrix widgets with the component factory.

namespace Korvane::JuceKorvaneLib
{
/// Registers the popups, dialogs, highlight and matrix widgets and the animation actions (once).
void RegisterDialogWidgets();
} // namespace Korvane::JuceKorvaneLib
