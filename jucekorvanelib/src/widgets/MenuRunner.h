#pragma once
// Pop-up menus shown without waiting (the choice arrives later on the message thread) or, where a
// caller still needs it, synchronously; answered at once by a runner that tests install.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
/// Chooses an item of a menu instead of the user; answers the item id, 0 for none. A test that
/// picks an item with an action runs the action itself (see FindMenuItem).
using PopupMenuRunner = std::function<int(const juce::PopupMenu& menu)>;

/// Installs the runner (null restores the user's menus). Message thread. With `deferred`, an
/// asynchronous menu's answer comes later on the message thread, as the user's does, instead of
/// before ShowPopupMenuAsync returns (tests of what may happen while a menu is open).
void SetPopupMenuRunner(PopupMenuRunner runner, bool deferred = false);

/// The next menu shown without a runner is answered by the item of these texts instead of the
/// user (a test host driving a built plug-in, which cannot reach this process's runner): the
/// texts of its submenus and its own, separated by "|" ("Help|Manual"). Used once; an item that
/// is not there dismisses that menu. Any thread.
void AnswerNextMenu(std::string itemPath);

/// Shows the menu modally and answers the chosen id (0: dismissed; -1: an item with an action,
/// whose action the toolkit posts to the message thread). With a runner installed, the runner
/// answers. Message thread.
int RunPopupMenu(const juce::PopupMenu& menu, const juce::PopupMenu::Options& options);

/// Shows the menu and returns at once; `chosen` receives the chosen id later on the message
/// thread (0: dismissed; items with an action run their action). With a runner installed, the
/// runner answers and `chosen` runs before this returns (later when deferred). A caller whose object may be gone by
/// then guards `chosen` itself (a SafePointer). Message thread.
void ShowPopupMenuAsync(const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                        std::function<void(int chosen)> chosen);

/// The item reached by the texts of its submenus and its own text ({"Add To Playlist", "Gig"});
/// null when there is none. Separators and section headers are skipped.
const juce::PopupMenu::Item* FindMenuItem(const juce::PopupMenu& menu, const std::vector<std::string>& path);

/// The texts of the menu's items in order, separators as "-" (tests and logs).
std::vector<std::string> GetMenuItemTexts(const juce::PopupMenu& menu);
} // namespace Korvane::JuceKorvaneLib
