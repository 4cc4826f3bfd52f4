#include "gui/LibrarianQuestions.h"

#include "hardware/QuartonyxHardwareComponentList.h"
#include "hardware/QuartonyxHardwareController.h"
#include "hardware/QuartonyxPresetBrowserController.h"
#include "hardware/QuartonyxProjectController.h"

#include "dialogs/MessagePopup.h"

#include <CLog.h>

namespace Korvane::QuartonyxEditor
{
bool AreSlotsFree(const std::vector<JuceKorvaneLib::SPlaylistItem>& items, int32_t first, int count)
{
    for (int32_t k = first; k < first + count; ++k)
        if (k <= 0 || k >= static_cast<int32_t>(items.size()) || items[static_cast<std::size_t>(k)].isSong
            || !items[static_cast<std::size_t>(k)].preset.placeholder)
            return false;
    return true;
}

void ConfirmOverwrite(JuceKorvaneLib::MessagePopup* popup, ILibrarianPreferences* preferences, bool free, int count,
                      bool breakLine, std::function<void()> write, const std::string& who)
{
    const char* preference = QuartonyxHardwareComponentList::kWarnAboutPresetOverwrite;
    if (free || (preferences != nullptr && !preferences->IsWarned(preference)))
    {
        write();
        return;
    }
    if (popup == nullptr)
    {
        KLOG("gui", kLogError, who, ": no message popup to confirm the overwrite; nothing written");
        return;
    }
    const std::string word = count == 1 ? "Preset" : "Presets";
    popup->Reset();
    popup->SetTitle("Overwriting " + word);
    popup->SetMessage("You will overwrite " + std::to_string(count) + " " + word + "." + (breakLine ? "\n" : " ")
                      + "Do you want to continue ?");
    popup->FitToText();
    popup->SetButton(1, "Cancel", [] { return true; }, true, true);
    popup->SetButton(0, "Ok", [write] {
        write();
        return true;
    }, true, true);
    popup->SetCheckbox("Don't show this again", [preferences, preference] {
        if (preferences != nullptr)
            preferences->SetPreference(preference, 0.0f);
        return true;
    }, {0}, false);
    popup->Open();
}

namespace
{
/// The send's answer on the message popup (gone with the editor: nothing is shown then).
void TellSendAborted(juce::Component::SafePointer<JuceKorvaneLib::MessagePopup> shown, const char* message)
{
    if (shown == nullptr)
        return;
    shown->Reset();
    shown->SetTitle(LibrarianTexts::kSendTitle);
    shown->SetMessage(message);
    shown->FitToText();
    shown->SetButton(0, "Ok", [] { return true; }, true, true);
    shown->Open();
}
} // namespace

void ConfirmSendProject(JuceKorvaneLib::MessagePopup* popup, QuartonyxPresetBrowserController* browser,
                        QuartonyxProjectController* project, juce::Component& owner)
{
    if (browser == nullptr || project == nullptr || project->GetCurrentPlaylistName().empty())
        return;
    if (popup == nullptr)
    {
        KLOG("gui", kLogError, owner.getName(), ": no message popup to confirm the send; nothing sent");
        return;
    }
    juce::Component::SafePointer<juce::Component> alive(&owner);
    juce::Component::SafePointer<JuceKorvaneLib::MessagePopup> shown(popup);
    const std::string name = project->GetCurrentPlaylistName();
    popup->Reset();
    popup->SetTitle(LibrarianTexts::kSendTitle);
    popup->SetMessage(LibrarianTexts::kSendMessage);
    popup->FitToText();
    popup->SetButton(1, "Cancel", [] { return true; }, true, true);
    popup->SetButton(0, "Ok", [alive, shown, browser, project, name] {
        if (alive == nullptr || shown == nullptr || project->GetCurrentPlaylistName() != name)
            return true;
        shown->Close();
        QuartonyxHardwareController* memory = browser->GetHardwareController();
        // The transfer runs on its worker: the editor stays live and draws the progress bar, and
        // the answer comes once the last slot is written and the memory read back.
        const bool started = memory->TransferAllPresetsFromPlaylists(project, [shown](bool sent) {
            if (!sent)
                TellSendAborted(shown, LibrarianTexts::kSendAborted);
        });
        const bool refused =
            browser->GetHardwarePresetIO() != nullptr && browser->GetHardwarePresetIO()->IsMemoryProtected();
        if (!started && !refused)
            TellSendAborted(shown, memory->IsTransferRunning() ? LibrarianTexts::kSendBusy : LibrarianTexts::kSendAborted);
        return true;
    }, true, true);
    popup->Open();
}
} // namespace Korvane::QuartonyxEditor
