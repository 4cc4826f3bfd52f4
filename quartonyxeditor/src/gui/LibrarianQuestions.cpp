#include "gui/LibrarianQuestions.h"

#include "gui/QuartonyxProjectComponentList.h"
#include "hardware/QuartonyxHardwareComponentList.h"
#include "hardware/QuartonyxHardwareController.h"
#include "hardware/QuartonyxPresetBrowserController.h"
#include "hardware/QuartonyxProjectController.h"

#include "dialogs/MessagePopup.h"
#include "dialogs/PopupsHelper.h"

#include <CLog.h>

namespace Korvane::QuartonyxEditor
{
bool AreSlotsFree(const std::vector<JuceKorvaneLib::SPlaylistItem>& items, int32_t first, int count)
{
    for (int32_t k = first; k < first + count; ++k)
    {
        if (k <= 0 || k >= static_cast<int32_t>(items.size()) || items[static_cast<std::size_t>(k)].isSong)
            return false;
        // A memory slot that was never read (no name) may hold a program: it is not known free.
        const JuceKorvaneLib::SSongPresetInfo& slot = items[static_cast<std::size_t>(k)].preset;
        if (!slot.placeholder || slot.name.empty())
            return false;
    }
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

std::vector<int32_t> ProgramsErasedBySend(const std::vector<JuceKorvaneLib::SPlaylistItem>& project,
                                          const std::vector<JuceKorvaneLib::SPlaylistItem>& memory)
{
    using Memory = QuartonyxHardwareController;
    std::vector<int32_t> erased;
    for (int32_t p = 0; p < Memory::kPages; ++p)
        for (int32_t n = 0; n < Memory::kProgramsPerPage; ++n)
        {
            const auto at = static_cast<std::size_t>(Memory::ItemOfProgram(p, n));
            const bool emptyInProject = at >= project.size() || project[at].preset.placeholder;
            if (!emptyInProject)
                continue;
            // An unread slot may hold a program: it counts as one.
            const bool emptyInMemory = at < memory.size() && !memory[at].isSong && memory[at].preset.placeholder
                && !memory[at].preset.name.empty();
            if (!emptyInMemory)
                erased.push_back(Memory::SlotNumber(p, n));
        }
    return erased;
}

std::string SendProjectQuestion(const std::vector<int32_t>& erased)
{
    std::string text = LibrarianTexts::kSendMessage;
    if (erased.empty())
        return text;
    const auto slotName = [](int32_t slot) {
        return QuartonyxPresetsDetailComponent::SlotLabel(slot % QuartonyxHardwareController::kProgramsPerPage);
    };
    std::vector<std::string> runs;
    std::size_t shown = 0;
    for (std::size_t i = 0; i < erased.size();)
    {
        std::size_t last = i;
        const int32_t page = erased[i] / QuartonyxHardwareController::kProgramsPerPage;
        while (last + 1 < erased.size() && erased[last + 1] == erased[last] + 1
               && erased[last + 1] / QuartonyxHardwareController::kProgramsPerPage == page)
            ++last;
        if (runs.size() < 6)
        {
            std::string run = "Bank " + std::to_string(page + 1) + " " + slotName(erased[i]);
            if (last > i)
                run += "-" + slotName(erased[last]);
            runs.push_back(run);
            shown = last + 1;
        }
        i = last + 1;
    }
    const std::size_t count = erased.size();
    std::string list;
    for (std::size_t r = 0; r < runs.size(); ++r)
        list += (r > 0 ? ", " : "") + runs[r];
    if (shown < count)
        list += " and " + std::to_string(count - shown) + " more";
    // The general warning ends with its question: the count goes before it.
    const std::string question = "Do you want to continue ?";
    const std::size_t at = text.rfind(question);
    const std::string erasedText = std::to_string(count) + (count == 1 ? " program" : " programs")
        + " of the Quartonyx will be erased, as the project leaves " + (count == 1 ? "its slot" : "their slots")
        + " empty: " + list + ".\n";
    if (at == std::string::npos)
        return text + "\n" + erasedText;
    return text.substr(0, at) + "\n" + erasedText + question;
}

namespace
{
/// The send's answer on the message popup (gone with the editor: nothing is shown then).
void TellSendAborted(juce::Component::SafePointer<JuceKorvaneLib::MessagePopup> shown, const char* message)
{
    KLOG("gui", kLogNotice, "The editor tells the user: ", message);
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

bool SynthesizerReachableOrSaySo(const QuartonyxHardwareController* memory, JuceKorvaneLib::PopupsHelper& popups)
{
    if (memory != nullptr && memory->IsSynthesizerReachable())
        return true;
    const char* told =
        memory != nullptr ? memory->UnreachableMessage() : QuartonyxHardwareController::kDisconnectedMessage;
    KLOG("gui", kLogNotice, "The editor tells the user: ", told);
    popups.OpenMessagePopup("Error", told, false);
    return false;
}

namespace
{
/// Writes the current project into the memory (the transfer's worker); a send that does not start
/// or stops says why on `shown`.
void StartSendProject(juce::Component::SafePointer<JuceKorvaneLib::MessagePopup> shown,
                      QuartonyxPresetBrowserController* browser, QuartonyxProjectController* project)
{
    QuartonyxHardwareController* target = browser->GetHardwareController();
    if (target == nullptr)
    {
        TellSendAborted(shown, QuartonyxHardwareController::kDisconnectedMessage);
        return;
    }
    // The transfer runs on its worker: the editor stays live and draws the progress bar, and the
    // answer comes once the last slot is written and the memory read back.
    const bool started = target->TransferAllPresetsFromPlaylists(project, [shown](bool sent) {
        if (!sent)
            TellSendAborted(shown, LibrarianTexts::kSendAborted);
    });
    const bool refused =
        browser->GetHardwarePresetIO() != nullptr && browser->GetHardwarePresetIO()->IsMemoryProtected();
    if (!started && !refused)
    {
        const char* told = LibrarianTexts::kSendAborted;
        if (target->IsTransferRunning())
            told = LibrarianTexts::kSendBusy;
        else if (!target->IsSynthesizerReachable())
            told = target->UnreachableMessage();
        TellSendAborted(shown, told);
    }
}

/// Asks the send's question on `shown` with what `memory` (the synthesizer's memory as just read)
/// holds. "Ok" reads the memory again (the user may have stored a program on the synthesizer while
/// the question was open): when the programs the send erases are still those the question named,
/// it sends; otherwise it asks again with what the memory holds now. Nothing is sent once `alive`
/// is gone or another project is current.
void AskSendProject(juce::Component::SafePointer<JuceKorvaneLib::MessagePopup> shown,
                    juce::Component::SafePointer<juce::Component> alive, QuartonyxPresetBrowserController* browser,
                    QuartonyxProjectController* project, const std::string& name,
                    const std::vector<JuceKorvaneLib::SPlaylistItem>& memory)
{
    const std::vector<int32_t> erased = ProgramsErasedBySend(project->GetItems(), memory);
    const std::string question = SendProjectQuestion(erased);
    KLOG("gui", kLogNotice, "The editor asks the user: ", question);
    shown->Reset();
    shown->SetTitle(LibrarianTexts::kSendTitle);
    shown->SetMessage(question);
    shown->FitToText();
    shown->SetButton(1, "Cancel", [] { return true; }, true, true);
    shown->SetButton(0, "Ok", [alive, shown, browser, project, name, erased] {
        if (alive == nullptr || shown == nullptr || project->GetCurrentPlaylistName() != name)
            return true;
        shown->Close();
        QuartonyxHardwareController* target = browser->GetHardwareController();
        if (target == nullptr || !target->IsSynthesizerReachable())
        {
            TellSendAborted(shown, target != nullptr ? target->UnreachableMessage()
                                                     : QuartonyxHardwareController::kDisconnectedMessage);
            return true;
        }
        const bool reading = target->ReadMemoryAgain(
            [alive, shown, browser, project, name, erased](std::vector<JuceKorvaneLib::SPlaylistItem> read,
                                                           bool complete) {
                if (alive == nullptr || shown == nullptr || project->GetCurrentPlaylistName() != name)
                    return;
                if (!complete)
                {
                    KLOG("gui", kLogError, "The memory could not be read again at the send's Ok: nothing is sent");
                    TellSendAborted(shown, LibrarianTexts::kSendUnread);
                    return;
                }
                if (ProgramsErasedBySend(project->GetItems(), read) != erased)
                {
                    KLOG("gui", kLogNotice, "The memory changed while the send's question was open: asked again");
                    AskSendProject(shown, alive, browser, project, name, read);
                    return;
                }
                StartSendProject(shown, browser, project);
            });
        if (!reading)
            TellSendAborted(shown, target->IsTransferRunning() ? LibrarianTexts::kSendBusy : LibrarianTexts::kSendAborted);
        return true;
    }, true, true);
    shown->Open();
}
} // namespace

void ConfirmSendProject(JuceKorvaneLib::MessagePopup* popup, QuartonyxPresetBrowserController* browser,
                        QuartonyxProjectController* project, juce::Component& owner)
{
    if (browser == nullptr || project == nullptr)
    {
        KLOG("gui", kLogError, owner.getName(), ": no project controller or library to send from; nothing sent");
        return;
    }
    if (popup == nullptr)
    {
        KLOG("gui", kLogError, owner.getName(), ": no message popup to confirm the send; nothing sent");
        return;
    }
    juce::Component::SafePointer<juce::Component> alive(&owner);
    juce::Component::SafePointer<JuceKorvaneLib::MessagePopup> shown(popup);
    if (project->GetCurrentPlaylistName().empty())
    {
        TellSendAborted(shown, LibrarianTexts::kSendNoProject);
        return;
    }
    const std::string name = project->GetCurrentPlaylistName();
    QuartonyxHardwareController* memory = browser->GetHardwareController();
    // Without the synthesizer no program can be erased nor written: nothing is asked.
    if (memory == nullptr || !memory->IsSynthesizerReachable())
    {
        TellSendAborted(shown, memory != nullptr ? memory->UnreachableMessage()
                                                 : QuartonyxHardwareController::kDisconnectedMessage);
        return;
    }
    if (memory->IsTransferRunning())
    {
        TellSendAborted(shown, LibrarianTexts::kSendBusy);
        return;
    }
    // The question names the programs the send erases as the synthesizer holds them now (the user
    // may have stored programs on it since the memory view was read): the memory is read first,
    // the question follows once it is read.
    const bool reading = memory->ReadMemoryAgain(
        [alive, shown, browser, project, name](std::vector<JuceKorvaneLib::SPlaylistItem> read, bool complete) {
            if (alive == nullptr || shown == nullptr || project->GetCurrentPlaylistName() != name)
                return;
            if (!complete)
            {
                // The memory view says so when it shows the memory (with its "Retry").
                KLOG("gui", kLogError, "The memory could not be read before the send: nothing is asked nor sent");
                QuartonyxHardwareController* view = browser->GetHardwareController();
                if (view == nullptr || view->GetHardwareList() == nullptr || view->GetCurrentPlaylistName().empty())
                    TellSendAborted(shown, LibrarianTexts::kSendUnread);
                return;
            }
            AskSendProject(shown, alive, browser, project, name, read);
        });
    if (!reading)
        TellSendAborted(shown, LibrarianTexts::kSendAborted);
}
} // namespace Korvane::QuartonyxEditor
