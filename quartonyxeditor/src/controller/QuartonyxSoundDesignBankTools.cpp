// The bank and project tools of QuartonyxSoundDesignTools.

#include "controller/QuartonyxSoundDesignTools.h"

#include "controller/SoundDesignCsv.h"
#include "hardware/HardwarePresetIO.h"
#include "hardware/QuartonyxPresetBrowserController.h"

#include "Preset/manager/IPresetManager.h"
#include "Preset/files/PresetFiles.h"
#include "PresetBrowser/controller/NameValidity.h"
#include "UserPresets/PlaylistController.h"

#include "CLog.h"
#include <sysex/HWHandler.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>

namespace Korvane::QuartonyxEditor
{
using namespace JuceKorvaneLib;

namespace
{
constexpr int kBankReadPlain = 0;
constexpr int kBankReadFull = 3;
constexpr double kBankProjectStep = 1.0 / 768.0;
constexpr std::size_t kPresetsPerPage = 96;

/// The effect presets and the value from which each counts as a custom preset.
const std::array<std::pair<const char*, float>, 3> kCustomFxThresholds {
    {{"Chorus_Preset", 0.46666667f}, {"Delay_Preset", 0.46666667f}, {"Reverb_Preset", 0.9375f}}};

/// Why a typed bank name cannot name a pack; empty when it can.
std::string TypedBankNameProblem(const std::string& name)
{
    if (name.empty())
        return "No bank name have been specified.";
    const int code = CheckNameValidity(name);
    if (code != 0)
        return GetNameValidityMessage("bank", code);
    if (!IsPresetPathComponent(name))
        return GetNameValidityMessage("bank", 5);
    return {};
}

/// Sets the value where the preset holds the parameter; a parameter it lacks stays absent.
void SetIfPresent(PresetData& preset, const char* name, float value)
{
    if (auto found = preset.mValues.find(name); found != preset.mValues.end())
        found->second = value;
}

/// Writes a project preset back to its own file (its pack and flags unchanged).
bool RewriteInPlace(const std::string& path, PresetData& preset)
{
    try
    {
        return WritePresetFile(path, preset);
    }
    catch (const std::exception& e)
    {
        KLOG("preset", kLogError, "Preset could not be written : ", path, " ", e.what());
        return false;
    }
}

/// Only one hardware update at a time in the process: two would share the synthesizer's edit buffer.
std::atomic<bool> gHardwareUpdateRunning {false};
} // namespace

// ----- Bank tools ----------------------------------------------------------------------------------

QuartonyxSoundDesignTools::HardwareExchange QuartonyxSoundDesignTools::MakeEditBufferExchange(
    QuartonyxPresetBrowserController* browser, const TransferStop* stop)
{
    if (browser == nullptr || browser->GetHardwarePresetIO() == nullptr || browser->GetPresetConverter() == nullptr)
        return {};
    return [browser, stop](const PresetData& sent, PresetData& answered, std::string& error) {
        HardwarePresetIO* io = browser->GetHardwarePresetIO();
        PresetConverter* converter = browser->GetPresetConverter();
        if (io == nullptr || converter == nullptr)
        {
            error = "No transfer to the synthesizer";
            return false;
        }
        std::vector<uint8_t> bytes;
        // The send and the read back go as one exchange: no other transfer (the edit buffer's
        // writer, a memory transfer) comes between them.
        const TransferLockHold whole(stop, "Parse and Update from HW");
        if (!whole.IsHeld())
        {
            error = stop != nullptr && stop->IsRequested() ? "the tool was stopped" : "the transfer lock was not free";
            return false;
        }
        if (!io->SendPreset(HardwarePresetIO::kEditBufferBank, HardwarePresetIO::kEditBufferProgram, sent, *converter,
                            bytes, "", stop)
            || !io->ReceivePreset(HardwarePresetIO::kEditBufferBank, HardwarePresetIO::kEditBufferProgram, answered,
                                  *converter, bytes, false, stop))
        {
            error = stop != nullptr && stop->IsRequested() ? "the tool was stopped" : io->GetLastError();
            return false;
        }
        return true;
    };
}

void QuartonyxSoundDesignTools::CreateProjectFromBank(const std::string& csvPath)
{
    const BrowserRefreshAtEnd refresh {mHost};
    mHost.SetToolStatus("Starting Bank and CSV parsing", SoundDesignManager::Information);
    mHost.SetToolProgress(0.0);
    std::vector<std::string> names;
    if (ReadCsvFirstColumn(names, csvPath) != 0)
        return mHost.SetToolStatus("Error when trying to parse CSV", SoundDesignManager::Error);
    const std::vector<PresetDataId> selection = mHost.GetToolSelection();
    if (names.size() != selection.size())
        return mHost.SetToolStatus("CSV and bank have different number of presets (" + std::to_string(names.size()) +
                                       " vs " + std::to_string(selection.size()) + ")",
                                   SoundDesignManager::Error);
    std::vector<std::optional<std::pair<std::string, PresetData>>> slots(names.size());
    std::size_t placed = 0;
    for (const PresetDataId& id : selection)
    {
        std::pair<std::string, PresetData> entry {PresetFileOf(id), PresetData()};
        if (!ReadPresetFile(entry.first, entry.second, kBankReadPlain))
            return mHost.SetToolStatus("Error when trying to read file " + entry.first, SoundDesignManager::Error);
        const auto position = std::find(names.begin(), names.end(), entry.second.mId.mName);
        if (position == names.end())
            return mHost.SetToolStatus("Error. Preset " + entry.second.mId.mName + " not found in CSV.", SoundDesignManager::Error);
        slots[static_cast<std::size_t>(position - names.begin())] = std::move(entry);
        mHost.SetToolProgress(static_cast<double>(++placed) / static_cast<double>(selection.size()));
    }
    mHost.SetToolStatus("Project construction. Please wait.", SoundDesignManager::Information);
    mHost.SetToolProgress(2.0);
    // Every slot is checked before the first preset is moved: a refused bank changes nothing.
    for (std::size_t i = 0; i < slots.size(); ++i)
    {
        const std::string name = slots[i].has_value() ? slots[i]->second.mId.mName : names[i];
        if (slots[i].has_value() && slots[i]->second.mId.mType == "Template")
            return mHost.SetToolStatus("The preset " + name + " is using type Template which is forbidden", SoundDesignManager::Error);
        if (!slots[i].has_value() || slots[i]->second.mId.mCharacteristics.empty())
            return mHost.SetToolStatus("The preset " + name + " have no characteristics. DID YOU VALIDATE BEFORE DOING THAT ?!?!",
                                       SoundDesignManager::Error);
    }
    std::vector<std::string> files;
    for (auto& slot : slots)
    {
        PresetData& preset = slot->second;
        preset.mId.mIsLiked = false;
        preset.mId.mPackName = "Factory";
        std::string written;
        std::string error;
        if (!Move(preset, slot->first, written, error))
        {
            KLOG("preset", kLogError, error);
            return mHost.SetToolStatus("Cannot save preset file at: " + written + " (" + error + ")", SoundDesignManager::Error);
        }
        files.push_back(written);
    }
    std::string project = "AutoGenFrom-" + mHost.GetToolPackName();
    std::string failure;
    const bool ran = mHost.RunLocked([&] {
        IPlaylistController& playlists = Playlists();
        std::string error;
        if (!playlists.SavePlaylist(project, error, true, {}))
        {
            failure = "Cannot create playlist: " + error;
            return;
        }
        auto* controller = dynamic_cast<PlaylistController*>(&playlists);
        if (controller == nullptr)
        {
            failure = "Cannot create playlist: the project controller cannot hold pages";
            return;
        }
        controller->SetPlaylist(project);
        for (std::size_t page = 1; page <= files.size() / kPresetsPerPage; ++page)
        {
            std::vector<std::pair<std::string, int32_t>> entries;
            for (std::size_t k = 0; k < kPresetsPerPage; ++k)
                entries.emplace_back(files[(page - 1) * kPresetsPerPage + k], static_cast<int32_t>(k));
            controller->AddPresetsToSongAt(entries, project, "Page " + std::to_string(page));
        }
    });
    if (!ran)
        return mHost.SetToolStatus("Project creation cancelled", SoundDesignManager::Working);
    if (!failure.empty())
        return mHost.SetToolStatus(failure, SoundDesignManager::Error);
    mHost.SetToolStatus("Success ! Project " + project + " have ben created.", SoundDesignManager::Information);
}

void QuartonyxSoundDesignTools::ParseAndUpdateFromHardware()
{
    const BrowserRefreshAtEnd refresh {mHost};
    if (gHardwareUpdateRunning.exchange(true))
        return mHost.SetToolStatus("A task is running. Wait or cancel it", SoundDesignManager::Working);
    struct Done
    {
        ~Done() { gHardwareUpdateRunning = false; }
    } done;
    IPresetManager& presets = mHost.GetToolPresetManager();
    mHost.SetToolStatus("Starting Parse and Update from HW", SoundDesignManager::Information);
    mHost.SetToolProgress(0.0);
    const std::vector<PresetDataId> selection = mHost.GetToolSelection();
    // Without a pack (or list) the selection has said "Please select a pack": that stays, and
    // nothing reaches the synthesizer.
    if (selection.empty() && mHost.GetToolPackName().empty())
        return;
    const HardwareExchange exchange =
        mExchange ? mExchange
                  : MakeEditBufferExchange(dynamic_cast<QuartonyxPresetBrowserController*>(
                                               presets.FindPresetBrowserController()),
                                           mStop);
    if (!exchange)
        return mHost.SetToolStatus("The synthesizer is not connected", SoundDesignManager::Error);
    // The presets pass through the synthesizer's edit buffer without reaching the panel: once
    // one was sent, however the tool ends, the synthesizer gets the panel's sound back (on the
    // message thread, after the tool's last exchange).
    struct PanelSoundBack
    {
        IPresetManager& presets;
        bool own = false;
        ~PanelSoundBack()
        {
            if (!own)
                return;
            IPresetManager* manager = &presets;
            manager->CallOnMessageThread([manager] {
                auto* browser = dynamic_cast<QuartonyxPresetBrowserController*>(manager->FindPresetBrowserController());
                if (browser == nullptr)
                    return;
                try
                {
                    browser->SendCurrentPresetToHardware(manager->GetCurrentPresetData());
                }
                catch (const std::exception& e)
                {
                    KLOG("preset", kLogError, "The panel's sound could not be sent back to the synthesizer: ", e.what());
                }
            });
        }
    } panelSoundBack {presets};
    int count = 0;
    // The cancel button (or the close) stops the tool between presets and cuts the exchange
    // under way short; a preset whose exchange was cut is not saved.
    const auto cancelled = [&] {
        if (!mHost.IsToolCancelRequested() && (mStop == nullptr || !mStop->IsRequested()))
            return false;
        KLOG("preset", kLogInfo, "Parse and Update cancelled after ", count, " presets");
        mHost.SetToolProgress(1.0);
        mHost.SetToolStatus("Parse and Update cancelled: " + std::to_string(count) + " presets updated.",
                            SoundDesignManager::Working);
        return true;
    };
    for (const PresetDataId& id : selection)
    {
        if (cancelled())
            return;
        const std::string path = PresetFileOf(id);
        PresetData preset;
        if (!ReadPresetFile(path, preset, kBankReadFull))
            return mHost.SetToolStatus("Error when trying to read file " + path, SoundDesignManager::Error);
        PresetData answered;
        std::string error;
        panelSoundBack.own = !mExchange;
        // The synthesizer's answer is awaited (with the transfer's time-out): nothing is saved
        // unless it came.
        if (!exchange(preset, answered, error))
        {
            if (cancelled())
                return;
            return mHost.SetToolStatus("The synthesizer did not answer for " + path + " : " + error, SoundDesignManager::Error);
        }
        for (const auto& [name, value] : answered.mValues)
            preset.mValues[name] = value;
        if (!Save(preset, true))
        {
            // A save refused for the cancel (the message thread's lock given up) is a cancel.
            if (cancelled())
                return;
            return mHost.SetToolStatus("Preset could not be written : " + path, SoundDesignManager::Error);
        }
        ++count;
        mHost.AddToolProgress(kBankProjectStep);
    }
    mHost.SetToolStatus("Successfully updated " + std::to_string(count) + " presets.", SoundDesignManager::Success);
}

void QuartonyxSoundDesignTools::UpdateBankName(const std::string& bankName)
{
    const BrowserRefreshAtEnd refresh {mHost};
    if (const std::string problem = TypedBankNameProblem(bankName); !problem.empty())
        return mHost.SetToolStatus(problem, SoundDesignManager::Error);
    int count = 0;
    for (const PresetDataId& id : mHost.GetToolSelection())
    {
        const std::string path = PresetFileOf(id);
        PresetData preset;
        if (!ReadPresetFile(path, preset, kBankReadPlain))
            return mHost.SetToolStatus("Error when trying to read file " + path, SoundDesignManager::Error);
        preset.mId.mPackName = bankName;
        std::string written;
        std::string error;
        if (!Move(preset, path, written, error))
        {
            KLOG("preset", kLogWarning, "Update ", count, " presets.");
            return mHost.SetToolStatus(error, SoundDesignManager::Error);
        }
        ++count;
    }
    KLOG("preset", kLogWarning, "Update ", count, " presets.");
}

void QuartonyxSoundDesignTools::UnfavoritePresets()
{
    const BrowserRefreshAtEnd refresh {mHost};
    for (const PresetDataId& id : mHost.GetToolSelection())
    {
        const std::string path = PresetFileOf(id);
        PresetData preset;
        if (!ReadPresetFile(path, preset, kBankReadPlain))
            return mHost.SetToolStatus("Error when trying to read file " + path, SoundDesignManager::Error);
        preset.mId.mIsLiked = false;
        if (!Save(preset, true))
            return mHost.SetToolStatus("Preset could not be written : " + path, SoundDesignManager::Error);
    }
}

void QuartonyxSoundDesignTools::ResetControllerValues()
{
    const BrowserRefreshAtEnd refresh {mHost};
    for (const PresetDataId& id : mHost.GetToolSelection())
    {
        const std::string path = PresetFileOf(id);
        PresetData preset;
        if (!ReadPresetFile(path, preset, kBankReadFull))
        {
            mHost.SetToolStatus("Error when loading preset " + path, SoundDesignManager::Error);
            continue;
        }
        if (const auto morph = preset.mValues.find("Morph"); morph != preset.mValues.end())
        {
            float m = morph->second;
            if (m > 0.95f)
                m = 1.0f;
            else if (m < 0.5f)
                m = 0.0f;
            morph->second = m;
            for (const char* name : {"MorphCtrl_X", "MorphCtrl_X_AUTO", "MorphCtrl_Y", "MorphCtrl_Y_AUTO"})
                SetIfPresent(preset, name, m);
        }
        for (const char* name : {"MorphCtrl_Z", "MorphCtrl_Z_AUTO", "Modwheel_Z", "Modwheel_Z_AUTO", "VST3_CtrlModWheel"})
            SetIfPresent(preset, name, 0.0f);
        for (const char* name : {"Ribbon_Z", "Ribbon_Z_AUTO"})
            SetIfPresent(preset, name, 0.5f);
        if (!Save(preset, true))
            mHost.SetToolStatus("Preset could not be written : " + path, SoundDesignManager::Error);
    }
}

void QuartonyxSoundDesignTools::ResetInstrumentVersion()
{
    const BrowserRefreshAtEnd refresh {mHost};
    const std::vector<PresetDataId> selection = mHost.GetToolSelection();
    const double step = selection.empty() ? 0.0 : 1.0 / static_cast<double>(selection.size());
    int count = 0;
    for (const PresetDataId& id : selection)
    {
        PresetData preset;
        if (!ReadPresetFile(PresetFileOf(id), preset, kBankReadFull))
            continue;
        preset.mId.mInstrumentVersion = GetFactoryInstrumentVersionText();
        if (Save(preset, true))
            ++count;
        else
            mHost.SetToolStatus("Failed to save preset: " + preset.mId.mName, SoundDesignManager::Error);
        mHost.AddToolProgress(step);
    }
    mHost.SetToolStatus("Successfully updated " + std::to_string(count) + " presets", SoundDesignManager::Success);
}

// ----- Project tools -------------------------------------------------------------------------------

void QuartonyxSoundDesignTools::AddCurrentProjectToBank(const std::string& bankName)
{
    const BrowserRefreshAtEnd refresh {mHost};
    if (const std::string problem = TypedBankNameProblem(bankName); !problem.empty())
        return mHost.SetToolStatus(problem, SoundDesignManager::Error);
    IPresetManager& manager = mHost.GetToolPresetManager();
    std::set<std::string> written;
    int count = 0;
    for (const std::string& path : ProjectPresetFiles())
    {
        PresetData preset;
        if (!ReadPresetFile(path, preset, kBankReadFull))
            return mHost.SetToolStatus("Preset could not be read : " + path, SoundDesignManager::Error);
        preset.mId.mPlaylistPreset = 0;
        preset.mId.mIsFactory = true;
        preset.mId.mIsLiked = false;
        preset.mId.mPackName = bankName;
        preset.mId.mOriginalPackName = bankName;
        // Two project presets of one name would end in one file of the bank.
        const std::string target = manager.GetPresetFilePathOf(preset.mId);
        if (!written.insert(target).second)
            return mHost.SetToolStatus("Two presets of the project are named " + preset.mId.mName, SoundDesignManager::Error);
        if (!Save(preset, false))
            return mHost.SetToolStatus("Preset could not be written : " + path, SoundDesignManager::Error);
        ++count;
        mHost.AddToolProgress(kBankProjectStep);
    }
    mHost.SetToolStatus("Successfully added " + std::to_string(count) + " to factory bank.", SoundDesignManager::Success);
}

void QuartonyxSoundDesignTools::ClearCustomFxPresetsOfProject()
{
    int count = 0;
    for (const std::string& path : ProjectPresetFiles())
    {
        PresetData preset;
        if (!ReadPresetFile(path, preset, kBankReadFull))
            return mHost.SetToolStatus("Preset could not be read : " + path, SoundDesignManager::Error);
        bool changed = false;
        for (const auto& [name, threshold] : kCustomFxThresholds)
            if (auto found = preset.mValues.find(name); found != preset.mValues.end() && found->second >= threshold)
            {
                found->second = 0.0f;
                changed = true;
            }
        // The preset keeps its file, pack and flags (the project refers to that file); only a
        // changed preset is written.
        if (changed && !RewriteInPlace(path, preset))
            return mHost.SetToolStatus("Preset could not be written : " + path, SoundDesignManager::Error);
        mHost.AddToolProgress(kBankProjectStep);
        count += changed ? 1 : 0;
    }
    mHost.SetToolStatus("Successfully updated " + std::to_string(count) + " presets.", SoundDesignManager::Success);
}

void QuartonyxSoundDesignTools::ResetProjectInstrumentVersion()
{
    for (const std::string& path : ProjectPresetFiles())
    {
        PresetData preset;
        if (!ReadPresetFile(path, preset, kBankReadFull))
            return mHost.SetToolStatus("Preset could not be read : " + path, SoundDesignManager::Error);
        preset.mId.mInstrumentVersion = GetFactoryInstrumentVersionText();
        if (!RewriteInPlace(path, preset))
            return mHost.SetToolStatus("Preset could not be written : " + path, SoundDesignManager::Error);
        mHost.AddToolProgress(kBankProjectStep);
    }
}
} // namespace Korvane::QuartonyxEditor
