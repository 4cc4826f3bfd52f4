#pragma once
// The questions the librarian's grids and lists share: the overwrite confirmation before presets
// land on slots in use, and the confirmation before a whole project goes into the synthesizer.

#include "UserPresets/PlaylistController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class MessagePopup;
class PopupsHelper;
}

namespace Korvane::QuartonyxEditor
{
class ILibrarianPreferences;
class QuartonyxHardwareController;
class QuartonyxPresetBrowserController;
class QuartonyxProjectController;

/// Whether the `count` items from `first` on are all empty ("Init") slots of `items`; a page
/// header, an index outside the items or a memory slot that was never read is not free. No items
/// (count 0) are free.
bool AreSlotsFree(const std::vector<JuceKorvaneLib::SPlaylistItem>& items, int32_t first, int count);

/// The programs of the memory that sending `project` erases, as slot numbers (page × 96 +
/// program) in order: the slots the project leaves empty where `memory` shows a program or has
/// not read the slot. Items of both are laid out as the memory's (97 per page, headers first).
std::vector<int32_t> ProgramsErasedBySend(const std::vector<JuceKorvaneLib::SPlaylistItem>& project,
                                          const std::vector<JuceKorvaneLib::SPlaylistItem>& memory);

/// The question before a send: the general warning, then how many programs the send erases and
/// which ("Bank 1 A1-A8", runs of neighbouring slots joined, at most six runs named).
std::string SendProjectQuestion(const std::vector<int32_t>& erased);

/// Runs `write` at once when `free` or when the user asked not to be warned
/// ("Pref_WarnAboutPresetOverwrite" 0.0); else asks "Overwriting Preset(s)" on `popup` and runs it
/// on "Ok" ("Don't show this again" ticked then stores 0.0). `write` must capture what it needs
/// (the target and project of this moment). `breakLine`: the question's second sentence on a line
/// of its own. Without a popup nothing is written (logged for `who`).
void ConfirmOverwrite(JuceKorvaneLib::MessagePopup* popup, ILibrarianPreferences* preferences, bool free, int count,
                      bool breakLine, std::function<void()> write, const std::string& who);

/// Whether `memory` reaches the synthesizer; when it does not (or there is no memory), the user is
/// told on `popups`' message popup ("Error", the disconnected text) and the log says so.
bool SynthesizerReachableOrSaySo(const QuartonyxHardwareController* memory, JuceKorvaneLib::PopupsHelper& popups);

/// "Send Project To Quartonyx": reads the memory again (on the transfer's worker, the bar showing
/// it), then asks with what the synthesizer holds now, then writes the current project of
/// `project` into the memory; a transfer that stops tells that presets may be written in part
/// (Memory Protect shows its own message instead). Without a chosen project or a reachable
/// synthesizer, or while another transfer runs, nothing is read nor asked: the popup says why. A
/// memory that could not be read is not sent to. "Ok" does nothing once `owner` is gone or another
/// project is current.
void ConfirmSendProject(JuceKorvaneLib::MessagePopup* popup, QuartonyxPresetBrowserController* browser,
                        QuartonyxProjectController* project, juce::Component& owner);

struct LibrarianTexts
{
    static constexpr const char* kSendTitle = "Send Project To Quartonyx";
    static constexpr const char* kSendMessage =
        "The Quartonyx internal presets will be overwritten and unrecoverable. Do you want to continue ?";
    static constexpr const char* kSendAborted =
        "Sending project to Quartonyx was aborted. Presets may be partially written.";
    static constexpr const char* kSendUnread =
        "The Quartonyx memory could not be read, so nothing was sent. Please try again.";
    static constexpr const char* kSendBusy =
        "Another transfer with the Quartonyx is running. Send the project once it has ended.";
    static constexpr const char* kSendNoProject =
        "No project is chosen, so nothing was sent. Choose a project under PROJECTS (or make one with "
        "\"New Project\"), then send it.";
};
} // namespace Korvane::QuartonyxEditor
