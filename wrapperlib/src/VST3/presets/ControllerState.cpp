// The controller's state: what getState saves, what setState reads and applies, and the MIDI
// side a restored state brings.

#include "VST3/presets/ControllerState.h"

#include "VST3/controller/BaseController.h"
#include "VST3/presets/ControllerLoadScopes.h"
#include "VST3/host/HostParamEvents.h"
#include "VST3/slots/SlotActionPasses.h"
#include "VST3/links/ControllerStateLink.h"
#include "VST3/host/ControllerProcessors.h"
#include "KorvaneProcessor/datamanager/ProcessDataManager.h"

#include "Macros/ParamMappingMgr.h"
#include "Midi/MidiAssignmentConfig.h"
#include "Midi/MidiConfigManager.h"
#include "Midi/OutputHWManager.h"
#include "Midi/OutputMidiManager.h"
#include "Params/BaseParameter.h"
#include "Preset/manager/IPresetManager.h"
#include "Preset/files/PresetArchive.h"
#include "Preset/manager/PresetLoaderThread.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "UserPresets/PlaylistController.h"
#include "VST3/host/HostType.h"
#include "vst3/StateStream.h"
#include "vst3/Vst2StateReader.h"

#include <CLog.h>

#include "pluginterfaces/base/ibstream.h"
#include "public.sdk/source/common/memorystream.h"

#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>

using namespace Steinberg;

namespace Korvane::WrapperLib
{
namespace
{
constexpr const char* kArchiveSignature = "22 serialization::archive";

std::string Trace(int line, const char* operation)
{
    return "ControllerState:" + std::to_string(line) + " [" + operation + "] ";
}
} // namespace

std::string NormaliseSavedControllerModel(const std::string& name)
{
    struct Rename
    {
        const char* from;
        const char* to;
    };
    static constexpr Rename kRenames[] = {
        {"Clavix 3", "Clavix mk3"},       {"Clavix mk3", "Clavix mk3"},  {"Clavix 25", "Clavix"},
        {"Clavix 49", "Clavix"},          {"Clavix 61", "Clavix"},       {"Clavix 88", "Clavix"},
        {"Clavix mkII 88", "Clavix mkII"}, {"Pellorn mkII", "Pellorn mkII"}, {"Pellorn MKII", "Pellorn mkII"},
        {"Pellorn", "Pellorn"},           {"Pellorn 3", "Pellorn 3"},
        // The maker's other capitalisation of the product word.
        {"PELLORN mkII", "Pellorn mkII"}, {"PELLORN MKII", "Pellorn mkII"}, {"PELLORN", "Pellorn"},
        {"PELLORN 3", "Pellorn 3"}};
    for (const Rename& rename : kRenames)
        if (name == rename.from)
            return rename.to;
    return name;
}

bool ControllerState::RestoreAfterState(const JuceKorvaneLib::PresetData& state)
{
    ControllerStateHost& c = mHost;
    c.SetMappingRestoring(true);
    bool applied = false;
    try
    {
        JuceKorvaneLib::PresetData copy = state;
        applied = c.setStateFromPresetData(copy, true) != 0;
        if (applied)
            RestoreMidiConfigFromState(state);
    }
    catch (...)
    {
        c.SetMappingRestoring(false);
        throw;
    }
    c.SetMappingRestoring(false);
    c.UpdateMappingOfMainSlot();
    // The host hands the restored values to the controller only: the audio side, which decides
    // an assigned controller's turns from its own copies of the values, would otherwise go on
    // from the values before the restore while the controller goes from the restored ones.
    if (applied)
    {
        c.AfterValuesRestored();
        // The restored values are not where the controllers left theirs: a pick-up that went
        // on from a position before the restore would move a parameter by the old position's
        // distance (a state restored into the same instance, as a host's undo or a project
        // reopened in place). The preset load that a restore makes does not restart them (its
        // refresh is the state's own, see PresetLoadSets::RefreshLoadedSlots): this does, on
        // every road a restore takes (the host's setState, a restore posted or left for
        // initialise), after the values and the MIDI configuration are in.
        c.RestartControllerPickUp();
    }
    return applied;
}

void ControllerState::RestoreMidiConfigFromState(const JuceKorvaneLib::PresetData& preset)
{
    ControllerStateHost& c = mHost;
    const auto it = preset.mTextValues.find(ControllerState::kStateMidiConfig);
    if (it == preset.mTextValues.end())
    {
        // The standalone program keeps its own MIDI set-up.
        if (c.GetHostKind() != "Standalone Korvane")
            RestoreSavedControllerModel();
        return;
    }
    // The preset of the state is applied already: a damaged configuration only keeps the
    // current one.
    bool restored = false;
    try
    {
        restored = c.SetCurrentMIDIConfigFromXml(it->second);
    }
    catch (const std::exception& e)
    {
        KLOG("state", kLogWarning, "setState: ", e.what());
    }
    if (!restored)
        KLOG("state", kLogWarning, "setState: the MIDI configuration of the state is not readable");
}

void ControllerState::RestoreSavedControllerModel()
{
    ControllerStateHost& c = mHost;
    const std::string currentName = c.GetCurrentMIDIConfigName();
    if (!currentName.empty())
        c.SelectMIDIConfig({currentName, c.GetCurrentMIDIConfig(false).factory});

    std::string saved;
    if (const auto id = c.GetReservedParamId(0, "MidiControllerName"))
        if (const BaseParameter* parameter = c.FindParamInterface(*id))
        {
            const ParamValue& value = parameter->GetValue();
            if (value.IsData() && value.GetData() != nullptr)
            {
                const auto* bytes = reinterpret_cast<const char*>(value.GetData());
                saved.assign(bytes, strnlen(bytes, value.GetSize()));
            }
        }
    KLOG("state", kLogNotice, "Midi controller saved in state ", saved);
    const std::string model = NormaliseSavedControllerModel(saved);
    c.SelectControllerConfig(model);
    c.SelectKeyboardController(model);
    KLOG("state", kLogNotice, "Reset the midi controller config to ", model, " for state except for standalone");

    const auto choiceId = c.GetReservedParamId(0, "MIDI Controller");
    if (!choiceId)
        return;
    const BaseParameter* choice = c.FindParamInterface(*choiceId);
    if (choice == nullptr)
        return;
    const std::vector<std::string>& items = choice->GetItems();
    for (std::size_t k = 0; k < items.size(); ++k)
        if (items[k] == model)
        {
            const float value = items.size() == 1 ? 0.0f : static_cast<float>(k) / static_cast<float>(items.size() - 1);
            c.SetParamValue(kOriginController, *choiceId, value);
            return;
        }
}

int32_t ControllerState::Apply(JuceKorvaneLib::PresetData& preset, bool applyModified)
{
    ControllerStateHost& c = mHost;
    KLOG("state", kLogInfo, "In : ", Trace(__LINE__, "setStateFromPresetData"));
    if (!c.HasPresets())
        return 0;
    bool modified = false;
    auto it = preset.mTextValues.find(ControllerState::kStateModified);
    if (it != preset.mTextValues.end() && applyModified && it->second == "1" && c.IsInitialized())
    {
        preset.mTextValues.erase(it);
        modified = true;
    }
    c.RestoreBrowserState(preset);
    // The state's load is the newest: the loader forgets its request, so that nothing it still
    // runs or has posted completes after this one.
    c.ForgetPendingLoads();
    // The values of the state, and what the parameter actions derive from them while it loads
    // (the zone rule, the morph link, the locks), reach the host as one refresh.
    const auto refresh = c.OpenHostRefresh();
    // The state is one change of the processor's values: it acknowledges them once it has them
    // all, and what it derives from a part of them never comes back as a value of the state's.
    const auto processorLoad = c.OpenProcessorLoad();
    c.SetRestoringState(true);
    int32_t result = 0;
    try
    {
        result = c.LoadPreset(preset) ? 1 : 0;
    }
    catch (...)
    {
        c.SetRestoringState(false);
        throw;
    }
    c.SetRestoringState(false);
    // The locks take the restored values as theirs: the next load keeps what the user had.
    c.RecordLockedValues();
    if (modified && result != 0)
        c.MarkCurrentPresetModified();
    if (result != 0)
        c.AnnounceRestoredPreset();
    KLOG("state", kLogInfo, "Out : ", Trace(__LINE__, "setStateFromPresetData"));
    return result;
}

JuceKorvaneLib::PresetData ControllerState::CurrentStatePreset()
{
    ControllerStateHost& c = mHost;
    c.ApplyWaitingHostValues();
    // The host's values are in; so is what the processors derive from them (an automation
    // parameter's internal twin follows it through its processor), else the state would hold
    // the one without the other and restore to another state than itself.
    c.TakeProcessorOutputs();
    JuceKorvaneLib::PresetData preset = c.ReadCurrentPreset();
    preset.mTextValues[ControllerState::kStateModified] = c.IsCurrentPresetModified() ? "1" : "0";
    // The MIDI assignments travel with the state, except in the maker's standalone program,
    // which keeps its own.
    if (c.GetHostKind() != "Standalone Korvane")
        preset.mTextValues[ControllerState::kStateMidiConfig] = c.GetCurrentMIDIConfigXml();
    else
        preset.EraseParameters({}, {ControllerState::kStateMidiConfig});
    c.AddBrowserStateEntries(preset);
    c.AddProductStateEntries(preset);
    return preset;
}

void ControllerState::LogStateAssert(int line, const char* file, const std::string& what) const
{
    KLOG("state", kLogError, "assert fail  => false\nat file : ", file, " +", line, "\n", what);
}

bool ControllerState::WritePresetDataToIBStream(IBStream* state, JuceKorvaneLib::PresetData& preset) const
{
    if (!Platform::WriteAll(state, JuceKorvaneLib::WritePresetDataToString(preset)))
    {
        KLOG("preset", kLogError, "error while writing in IBstream");
        return false;
    }
    return true;
}

tresult ControllerState::Get(IBStream* state)
{
    ControllerStateHost& c = mHost;
    KLOG("state", kLogInfo, Trace(__LINE__, "getState"));
    if (state == nullptr)
        return kInvalidArgument;
    try
    {
        JuceKorvaneLib::PresetData preset;
        bool ready = false;
        c.CallOnMessageThread([&] {
            if (!c.IsStateAvailable())
            {
                // A previewed preset is not the user's sound: hand back the last state received,
                // else the sound from before the preview.
                if (mStateReceived)
                    preset = mStatePresetData;
                else if (mPreviewStateTaken)
                    preset = mPreviewStatePresetData;
                else
                    return;
                ready = true;
                return;
            }
            if (!c.HasPresets())
                return;
            preset = CurrentStatePreset();
            ready = true;
        });
        if (!ready)
        {
            if (!mStateReceived)
                return kResultFalse;
            preset = mStatePresetData; // not initialised yet: hand back what we were given
        }
        if (preset.mId.mName.empty() || preset.mId.mPackName.empty())
        {
            preset.mId.mName = "STATE";
            preset.mId.mPackName = "STATE";
        }
        if (!WritePresetDataToIBStream(state, preset))
            return kResultFalse;
        WriteStateDebugFile(preset, "debug_getStateController.bin");
        return kResultOk;
    }
    catch (const std::exception& e)
    {
        LogStateAssert(__LINE__, __FILE__, e.what());
        return kResultFalse;
    }
}

bool ControllerState::ReadPresetDataFromIBStream(JuceKorvaneLib::PresetData& preset, IBStream* stream) const
{
    std::string bytes;
    if (!Platform::ReadRemaining(stream, bytes, ControllerState::kMaxStateSize))
    {
        KLOG("preset", kLogError, "error while reading in IBstream");
        return false;
    }
    JuceKorvaneLib::ReadPresetDataFromString(preset, bytes);
    return true;
}

bool ControllerState::SeekToStateArchive(IBStream* stream) const
{
    int64 start = 0;
    std::string bytes;
    if (stream->tell(&start) != kResultOk || !Platform::ReadRemaining(stream, bytes, ControllerState::kMaxStateSize))
        return false;
    std::size_t offset = JuceKorvaneLib::FindPresetArchive(bytes);
    const bool found = offset != std::string::npos;
    if (!found)
    {
        KLOG("preset", kLogError, "No VST3 State found in IBstream");
        offset = 0;
    }
    return stream->seek(start + static_cast<int64>(offset), IBStream::kIBSeekSet, nullptr) == kResultOk && found;
}

int32_t ControllerState::Read(IBStream* stream, JuceKorvaneLib::PresetData& preset)
{
    KLOG("state", kLogInfo, Trace(__LINE__, "readState"));
    if (stream == nullptr)
    {
        KLOG("state", kLogNotice, Trace(__LINE__, "readState"), "Empty component state");
        return 2;
    }
    try
    {
        std::string bytes;
        if (!Platform::ReadRemaining(stream, bytes, ControllerState::kMaxStateSize))
        {
            KLOG("preset", kLogError, "error while reading in IBstream");
            return 1;
        }
        if (bytes.empty())
        {
            KLOG("state", kLogNotice, Trace(__LINE__, "readState"), "Size null");
            return 2;
        }
        // A state saved through the VST2 wrapper carries the archive as its chunk.
        Platform::Vst2State container;
        const bool inContainer = Platform::ReadVst2State(bytes, container);
        if (inContainer && container.chunk.empty())
            return 1;
        // The host's stream is read once, forward only; the archive is then read from memory.
        const std::string& archive = inContainer ? container.chunk : bytes;
        MemoryStream memory(const_cast<char*>(archive.data()), static_cast<TSize>(archive.size()));
        IBStream* source = &memory;
        const int64 origin = 0;

        JuceKorvaneLib::PresetData read;
        try
        {
            if (!ReadPresetDataFromIBStream(read, source))
                return 1;
        }
        catch (const std::exception& e)
        {
            // Leading bytes (a host's own header) or several archives: read the one we mean. An
            // archive that begins where it should and does not read is corrupt.
            if (archive.rfind(kArchiveSignature, 0) == 0)
            {
                KLOG("state", kLogError, Trace(__LINE__, "readState"), "corrupt state: ", e.what());
                return 1;
            }
            read = JuceKorvaneLib::PresetData();
            if (source->seek(origin, IBStream::kIBSeekSet, nullptr) != kResultOk || !SeekToStateArchive(source))
                return 1;
            try
            {
                if (!ReadPresetDataFromIBStream(read, source))
                    return 1;
            }
            catch (const std::exception& again)
            {
                KLOG("state", kLogError, Trace(__LINE__, "readState"), "corrupt state: ", again.what());
                return 1;
            }
        }
        // The preset came from the host: whoever holds it later can tell.
        read.mId.mTransientFlag = true;
        preset = std::move(read);
        return 0;
    }
    catch (const std::exception& e)
    {
        LogStateAssert(__LINE__, __FILE__, e.what());
        return 1;
    }
}

tresult ControllerState::Set(IBStream* state)
{
    ControllerStateHost& c = mHost;
    KLOG("state", kLogInfo, Trace(__LINE__, "setState"));
    if (state == nullptr)
    {
        KLOG("state", kLogNotice, Trace(__LINE__, "setState"), "Empty state");
        return kResultOk;
    }
    // Marked on the message thread when the restore changed host values (even partly).
    bool refreshDue = false;
    try
    {
        const int32_t n = ++mSetStateCount;
        JuceKorvaneLib::PresetData read;
        const int32_t result = Read(state, read);
        if (result == 2)
            return kResultOk;
        if (result == 1)
            return kResultFalse;
        // The record is checked whole before anything changes: a bad state changes nothing.
        bool applied = true;
        const bool ran = c.CallOnMessageThread([&] {
            // The state and what the product derives from it right after (its after-state
            // rule) reach the host as one refresh of its parameters, told below from the host's
            // thread: a host puts off a restart told from another thread (the plug-in's message
            // thread) and would read its parameters' old values right after this call.
            const auto refresh = c.OpenHostRefresh(refreshDue);
            if (c.IsInitialized())
                applied = RestoreAfterState(read);
            if (applied)
            {
                mStatePresetData = std::move(read);
                mStateReceived = true;
                c.AfterSetState();
            }
        });
        if (!ran)
        {
            // Not taken by the message thread in time (or failed there): nothing was restored.
            KLOG("state", kLogError, Trace(__LINE__, "setState"),
                 "the state was not restored: the message thread did not run the restore");
            return kResultFalse;
        }
        if (refreshDue)
            c.TellHostValuesChanged();
        if (!applied)
            return kResultFalse;
        WriteStateDebugFile(mStatePresetData, "debug_setStateController" + std::to_string(n) + ".bin");
        return kResultOk;
    }
    catch (const std::exception& e)
    {
        LogStateAssert(__LINE__, __FILE__, e.what());
        if (refreshDue)
            c.TellHostValuesChanged();
        return kResultFalse;
    }
}

tresult ControllerState::SetComponent(IBStream* state)
{
    ControllerStateHost& c = mHost;
    if (c.GetHostKind() == "VST3-AU Wrapper" && GetCurrentHostType() == 15)
        return Read(state, mComponentStatePresetData) == 1 ? kResultFalse : kResultOk;
    return kResultOk;
}

void ControllerState::WriteStateDebugFile(const JuceKorvaneLib::PresetData& preset, const std::string& name) const
{
    // Only when the log asks for it, and never into the installed resources.
    if (!CLog::GetInstance()->IsEnabled("state", 5, kLogDebug))
        return;
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(ec) / "QuartonyxConnect-debug";
    if (ec)
        return;
    std::filesystem::create_directories(folder, ec);
    if (ec)
        return;
    JuceKorvaneLib::PresetData copy = preset;
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    if (out)
        out << JuceKorvaneLib::WritePresetDataToString(copy);
}

void ControllerState::ApplyLastReceived()
{
    if (mStateReceived)
        RestoreAfterState(mStatePresetData);
}

void ControllerState::Forget()
{
    mStatePresetData = JuceKorvaneLib::PresetData();
    mStateReceived = false;
    mPreviewStateTaken = false;
}

void ControllerState::NotePreview(bool on)
{
    ControllerStateHost& c = mHost;
    if (on && !c.IsPreviewMode() && c.HasPresets())
    {
        // What the host saves while a preset is previewed: the sound from before the preview.
        mPreviewStatePresetData = CurrentStatePreset();
        mPreviewStateTaken = true;
    }
    if (!on)
        mPreviewStateTaken = false;
}

// ----- What the state reaches of the controller ----------------------------------------------

namespace
{
template <typename Held>
class HeldScope final : public ControllerStateHost::Scope
{
public:
    explicit HeldScope(BaseController& controller) : mHeld(controller) {}

private:
    Held mHeld;
};
} // namespace

std::unique_ptr<ControllerStateHost::Scope> BaseController::Links::StateLink::OpenHostRefresh()
{
    return std::make_unique<HeldScope<HostRefreshScope>>(mController);
}

namespace
{
/// Runs its close when it goes.
class ClosingScope final : public ControllerStateHost::Scope
{
public:
    explicit ClosingScope(std::function<void()> close) : mClose(std::move(close)) {}
    ~ClosingScope() override { mClose(); }

private:
    std::function<void()> mClose;
};
} // namespace

std::unique_ptr<ControllerStateHost::Scope> BaseController::Links::StateLink::OpenHostRefresh(bool& due)
{
    // A HostRefreshScope whose refresh, when due at the outermost close, is only marked.
    ControllerHostLink& hostLink = mController.GetHostLink();
    const ControllerLifecycle& lifecycle = mLifecycle;
    hostLink.EnterRefreshScope();
    return std::make_unique<ClosingScope>([&hostLink, &lifecycle, &due] {
        if (hostLink.LeaveRefreshScope() && lifecycle.IsRunning())
            due = true;
    });
}

void BaseController::Links::StateLink::TellHostValuesChanged()
{
    mController.RequestHostParamRefresh();
}

std::unique_ptr<ControllerStateHost::Scope> BaseController::Links::StateLink::OpenProcessorLoad()
{
    return std::make_unique<HeldScope<ProcessorLoadScope>>(mController);
}

bool BaseController::Links::StateLink::CallOnMessageThread(const std::function<void()>& call)
{
    return mController.CallOnMessageThread(call);
}

bool BaseController::Links::StateLink::HasPresets() const
{
    return mController.GetPresetManager() != nullptr;
}

void BaseController::Links::StateLink::ForgetPendingLoads()
{
    if (JuceKorvaneLib::IPresetManager* presets = mController.GetPresetManager())
    {
        JuceKorvaneLib::PresetLoader& loader = presets->GetPresetLoader();
        loader.ClearInProgress();
        loader.ResetKeptRequest();
    }
}

bool BaseController::Links::StateLink::LoadPreset(JuceKorvaneLib::PresetData& preset)
{
    JuceKorvaneLib::IPresetManager* presets = mController.GetPresetManager();
    return presets != nullptr && presets->Load(preset, JuceKorvaneLib::PresetToLoadInfo());
}

void BaseController::Links::StateLink::MarkCurrentPresetModified()
{
    if (JuceKorvaneLib::IPresetManager* presets = mController.GetPresetManager())
        presets->MarkCurrentPresetModified(0);
}

void BaseController::Links::StateLink::AnnounceRestoredPreset()
{
    JuceKorvaneLib::IPresetManager* presets = mController.GetPresetManager();
    if (presets == nullptr)
        return;
    if (OutputHWManager* output = mController.GetOutputHWManager())
        output->OnPresetChanged(presets->GetCurrentPreset(), false);
    presets->SetStateRestored(true);
}

JuceKorvaneLib::PresetData BaseController::Links::StateLink::ReadCurrentPreset()
{
    JuceKorvaneLib::IPresetManager* presets = mController.GetPresetManager();
    if (presets == nullptr)
        return {};
    presets->CheckPresetParamWrapper();
    JuceKorvaneLib::IPresetParamWrapper& wrapper = *presets->GetPresetParamWrapper();
    wrapper.SetStateLoadMode();
    JuceKorvaneLib::PresetData preset = JuceKorvaneLib::GetCurrentPresetData(wrapper, 0, 0);
    wrapper.ClearAccessMode();
    preset.mId = presets->GetCurrentPreset().mId;
    preset.mChildren = presets->GetCurrentPreset().mChildren;
    preset.mChildGroups = presets->GetCurrentPreset().mChildGroups;
    // The values are this version's (a load stamps its preset so): a preset that no load
    // stamped yet (an instance's first one) would read back as saved by version 0 and be
    // migrated, and a state restored from it would not read back as it was saved.
    if (preset.mId.mInstrumentVersion.empty())
        JuceKorvaneLib::StampPresetVersions(wrapper, preset);
    return preset;
}

bool BaseController::Links::StateLink::IsCurrentPresetModified() const
{
    const JuceKorvaneLib::IPresetManager* presets = mController.GetPresetManager();
    return presets != nullptr && presets->IsModified();
}

void BaseController::Links::StateLink::AddBrowserStateEntries(JuceKorvaneLib::PresetData& preset) const
{
    preset.EraseParameters({}, {ControllerState::kStateLiked, ControllerState::kStatePlaylist, ControllerState::kStatePlaylistUuid, ControllerState::kStateStageView});
    JuceKorvaneLib::IPresetManager* presets = mController.GetPresetManager();
    if (presets == nullptr)
        return;
    // Without a browser the state is saved all the same, only without the browser's part.
    const JuceKorvaneLib::PresetBrowserController* browser = presets->FindPresetBrowserController();
    if (browser == nullptr)
        return;
    if (browser->GetBrowseMode() == 1 && presets->GetCurrentPreset().mId.mIsLiked)
        preset.mTextValues[ControllerState::kStateLiked] = "1";
    if (const JuceKorvaneLib::IPlaylistController* playlists = browser->GetPlaylistController())
        if (!playlists->GetCurrentPlaylistName().empty())
        {
            preset.mTextValues[ControllerState::kStatePlaylist] = playlists->GetCurrentPlaylistName();
            if (!playlists->GetCurrentUuid().empty())
                preset.mTextValues[ControllerState::kStatePlaylistUuid] = playlists->GetCurrentUuid();
        }
    if (browser->IsStageView())
        preset.mTextValues[ControllerState::kStateStageView] = "1";
}

// The browser's entries of a restored state reach the browser.
void BaseController::Links::StateLink::RestoreBrowserState(JuceKorvaneLib::PresetData& preset)
{
    JuceKorvaneLib::IPresetManager* presets = mController.GetPresetManager();
    if (presets == nullptr)
        return;
    auto& texts = preset.mTextValues;
    JuceKorvaneLib::PresetBrowserController* browser = presets->FindPresetBrowserController();
    bool restored = false;
    if (texts.erase(ControllerState::kStateLiked) != 0)
    {
        if (browser != nullptr)
            browser->SetBrowseMode(1, true);
        restored = true;
    }
    if (const auto playlist = texts.find(ControllerState::kStatePlaylist); playlist != texts.end())
    {
        JuceKorvaneLib::IPlaylistController* playlists =
            browser != nullptr ? browser->GetPlaylistController() : nullptr;
        if (playlists != nullptr && playlists->PlaylistExists(playlist->second))
        {
            playlists->SetPlaylist(playlist->second);
            // The item of the state, or else the playlist's first preset.
            const auto uuid = texts.find(ControllerState::kStatePlaylistUuid);
            if (uuid != texts.end() && !playlists->SelectItemByUuid(uuid->second))
                playlists->SelectPresetInSong(0, 0, true);
        }
        restored = true;
        texts.erase(ControllerState::kStatePlaylist);
    }
    texts.erase(ControllerState::kStatePlaylistUuid);
    if (const auto stage = texts.find(ControllerState::kStateStageView); stage != texts.end())
    {
        if (browser != nullptr)
            browser->SetStageView(stage->second == "1");
        restored = true;
        texts.erase(stage);
    }
    if (browser != nullptr)
        browser->mRestoredFromState = restored;
}

void BaseController::Links::StateLink::SetMappingRestoring(bool restoring)
{
    mController.GetParamMappingMgr().SetRestoring(restoring);
}

void BaseController::Links::StateLink::UpdateMappingOfMainSlot()
{
    mController.GetParamMappingMgr().UpdateCurrentSlot(0, {});
}

int32_t BaseController::Links::StateLink::setStateFromPresetData(JuceKorvaneLib::PresetData& preset, bool applyModified)
{
    return mController.setStateFromPresetData(preset, applyModified);
}

void BaseController::Links::StateLink::SetRestoringState(bool restoring)
{
    mLifecycle.SetRestoringState(restoring);
}

void BaseController::Links::StateLink::RecordLockedValues()
{
    mController.GetActionPasses().RecordLockedValues();
}

void BaseController::Links::StateLink::ApplyWaitingHostValues()
{
    mController.GetHostParamEvents().ApplyWaitingHostValues();
}

void BaseController::Links::StateLink::TakeProcessorOutputs()
{
    if (ProcessDataManager* data = mController.GetProcessors().DataManager())
        data->SettleForStateRead();
}

const std::string& BaseController::Links::StateLink::GetHostKind() const
{
    return mHostKind;
}

bool BaseController::Links::StateLink::IsInitialized() const
{
    return mController.IsInitialized();
}

bool BaseController::Links::StateLink::IsPreviewMode() const
{
    return mController.IsPreviewMode();
}

bool BaseController::Links::StateLink::IsStateAvailable() const
{
    return mController.IsStateAvailable();
}

void BaseController::Links::StateLink::AfterSetState()
{
    mController.AfterSetState();
}

void BaseController::Links::StateLink::AfterValuesRestored()
{
    if (ProcessDataManager* data = mController.GetProcessors().DataManager())
        data->RequestMirrorsFromValues();
}

void BaseController::Links::StateLink::RestartControllerPickUp()
{
    mController.RestartControllerPickUp();
}

void BaseController::Links::StateLink::AddProductStateEntries(JuceKorvaneLib::PresetData& state)
{
    mController.AddProductStateEntries(state);
}

bool BaseController::Links::StateLink::SetCurrentMIDIConfigFromXml(const std::string& text)
{
    return mController.SetCurrentMIDIConfigFromXml(text);
}

std::string BaseController::Links::StateLink::GetCurrentMIDIConfigXml() const
{
    return mController.GetCurrentMIDIConfigXml();
}

std::string BaseController::Links::StateLink::GetCurrentMIDIConfigName() const
{
    return mController.GetCurrentMIDIConfigName();
}

const JuceKorvaneLib::MidiAssignmentConfig& BaseController::Links::StateLink::GetCurrentMIDIConfig(bool layout) const
{
    return mController.GetCurrentMIDIConfig(layout);
}

void BaseController::Links::StateLink::SelectMIDIConfig(const JuceKorvaneLib::MidiConfigKey& key)
{
    mController.SelectMIDIConfig(key);
}

void BaseController::Links::StateLink::SelectControllerConfig(const std::string& modelName)
{
    mController.SelectControllerConfig(modelName);
}

void BaseController::Links::StateLink::SelectKeyboardController(const std::string& model)
{
    mController.GetKeyboardOutput().Select(model);
}

std::optional<uint32_t> BaseController::Links::StateLink::GetReservedParamId(uint32_t slot, const std::string& name) const
{
    return mController.GetReservedParamId(slot, name);
}

BaseParameter* BaseController::Links::StateLink::FindParamInterface(uint32_t id) const
{
    return mController.FindParamInterface(id);
}

bool BaseController::Links::StateLink::SetParamValue(uint32_t origin, uint32_t id, float value)
{
    return mController.SetParamValue(origin, id, value);
}
} // namespace Korvane::WrapperLib
