#pragma once
// The pop-up menus of the panel's widgets: shown asynchronously, or answered at once by a runner
// that tests install.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Korvane::QuartonyxEditor
{
/// Chooses an item of a menu instead of the user; answers the item id, 0 for none.
using PanelMenuRunner = std::function<int(const juce::PopupMenu&)>;

/// Installs the runner (null restores the user's menus).
void SetPanelMenuRunner(PanelMenuRunner runner);

/// Shows `menu` at `target` and passes the chosen id (0: dismissed) to `apply`, unless `target`
/// is gone by then. With a runner installed, the choice is applied before returning.
void ShowPanelMenu(juce::Component& target, juce::PopupMenu menu, std::function<void(int)> apply);
} // namespace Korvane::QuartonyxEditor
