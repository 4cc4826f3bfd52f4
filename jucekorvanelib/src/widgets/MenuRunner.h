#pragma once
// Pop-up menus shown synchronously (the widget waits for the choice), or answered at once by a
// runner that tests install.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
/// Chooses an item of a menu instead of the user; answers the item id, 0 for none. A test that
/// picks an item with an action runs the action itself (see FindMenuItem).
using PopupMenuRunner = std::function<int(const juce::PopupMenu& menu)>;

/// Installs the runner (null restores the user's menus). Message thread.
void SetPopupMenuRunner(PopupMenuRunner runner);

/// Shows the menu modally and answers the chosen id (0: dismissed; -1: an item with an action,
/// whose action the toolkit posts to the message thread). With a runner installed, the runner
/// answers. Message thread.
int RunPopupMenu(const juce::PopupMenu& menu, const juce::PopupMenu::Options& options);

/// The item reached by the texts of its submenus and its own text ({"Add To Playlist", "Gig"});
/// null when there is none. Separators and section headers are skipped.
const juce::PopupMenu::Item* FindMenuItem(const juce::PopupMenu& menu, const std::vector<std::string>& path);

/// The texts of the menu's items in order, separators as "-" (tests and logs).
std::vector<std::string> GetMenuItemTexts(const juce::PopupMenu& menu);
} // namespace Korvane::JuceKorvaneLib
