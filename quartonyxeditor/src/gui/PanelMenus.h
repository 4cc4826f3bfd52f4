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

/// Adds one value to the three parts of an A/B edit menu under the given ids: in the main menu
/// ticked when a side holds it, in that side's colour when only one does; in "Edit A" ticked in
/// A's colour when A holds it, in "Edit B" likewise for B.
void AddLayerMenuItem(juce::PopupMenu& main, juce::PopupMenu& editA, juce::PopupMenu& editB, int mainId, int editAId,
                      int editBId, const juce::String& text, bool onA, bool onB, juce::Colour colourA, juce::Colour colourB);
/// Adds the sub-menus "Edit A" and "Edit B", drawn in their side's colours.
void AddLayerSubMenus(juce::PopupMenu& main, const juce::PopupMenu& editA, const juce::PopupMenu& editB, juce::Colour colourA,
                      juce::Colour colourB);
} // namespace Korvane::QuartonyxEditor
