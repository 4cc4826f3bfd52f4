#pragma once
// Registration of the popup and dialog family and of the animation actions with the component
// factory.

namespace Korvane::JuceKorvaneLib
{
/// Registers the popups, dialogs and the animation actions (once).
void RegisterDialogWidgets();
} // namespace Korvane::JuceKorvaneLib
