#include "Preset/PresetManager.h"

#include "Preset/PresetParamWrapper.h"
#include "Preset/records/PresetSlotConversions.h"
#include "Preset/manager/PresetLoaderThread.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "GUI/JucedUIBuilder.h"
#include "Macros/ParamMappingMgr.h"
#include "Preset/manager/IPresetParamWrapper.h"
#include "Params/ParamDescriptor.h"
#include "VST3/controller/BaseController.h"
#include "VST3/undo/ControllerPresetUndo.h"
#include "VST3/presets/ControllerLoadScopes.h"
#include "VST3/slots/SlotActionPasses.h"
#include "VST3/slots/ControllerSlotSwitch.h"
#include "VST3/collaborators/ParameterGroups.h"
#include "VST3/collaborators/PresetSamples.h"

#include "Preset/manager/UserNotices.h"
#include "VST3/presets/PresetLoadSets.h"

#include <CLog.h>
#include <Resources.h>
#include <StringFunctions.h>

#include <array>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

namespace Korvane::WrapperLib
{
using JuceKorvaneLib::PresetData;
using JuceKorvaneLib::PresetToLoadInfo;

namespace
{
std::string ModeFlagFolder()
{
    return Resources::GetInstance()->GetProgramDataFolder() + "/Korvane/";
}

/// A version text as two numbers: the leading integer and the one after the first ".".
std::pair<int, int> MajorMinor(const std::string& text)
{
    const std::size_t dot = text.find('.');
    return {std::atoi(text.c_str()), dot == std::string::npos ? 0 : std::atoi(text.c_str() + dot + 1)};
}

bool IsNewer(const std::string& a, const std::string& b)
{
    return MajorMinor(a) > MajorMinor(b);
}
} // namespace

PresetManager::PresetManager(BaseController* controller)
    : IPresetManager(std::make_unique<AsyncPresetLoader>(controller)), mController(controller)
{
    mPresetState.preset.mId.mInstrumentId = PresetParamWrapper::kOwnInstrumentId;
    auto wrapper = std::make_unique<PresetParamWrapper>(this, controller);
    wrapper->ClearAccessMode();
    SetPresetParamWrapper(std::move(wrapper));
    GetLoader().SetInterruptHandler([this] { WakeStepTwoWait(); });
    const ModeFlags flags = ReadModeFlagFiles();
    mSoundDesignFilePresent = flags.mSoundDesignFilePresent;
    mSoundDesignMode = flags.mSoundDesignMode;
    mValidatorMode = flags.mValidatorMode;
    mSessionStart = std::chrono::system_clock::now();
}

PresetManager::~PresetManager()
{
    mPresetLoader->Stop();
    // The worker is gone: nothing waits on this manager any more.
    GetLoader().SetInterruptHandler(nullptr);
}

void PresetManager::SetLoadPending(bool pending)
{
    {
        std::lock_guard<std::mutex> lock(mPendingLock);
        mLoadPending = pending;
    }
    mPendingChanged.notify_all();
}

void PresetManager::EndPendingStepTwo(uint64_t generation)
{
    uint64_t mine = generation;
    if (mPendingGeneration.compare_exchange_strong(mine, 0))
        SetLoadPending(false);
}

void PresetManager::SetClock(Clock clock)
{
    std::lock_guard<std::mutex> lock(mPendingLock);
    mClock = std::move(clock);
}

void PresetManager::WakeStepTwoWait()
{
    // Taken and let go: a waiter that tested the loader's state is waiting by now.
    {
        std::lock_guard<std::mutex> lock(mPendingLock);
    }
    mPendingChanged.notify_all();
}

PresetManager::ModeFlags PresetManager::ReadModeFlagFiles()
{
    ModeFlags flags;
    const std::string folder = ModeFlagFolder();
    std::error_code error;
    if (std::filesystem::exists(folder + "sounddesignmode.txt", error))
    {
        flags.mSoundDesignFilePresent = true;
        std::ifstream in(folder + "sounddesignmode.txt", std::ios::binary);
        char first = '\0';
        flags.mSoundDesignMode = !(in.get(first) && first == '0');
        return flags;
    }
    flags.mValidatorMode = std::filesystem::exists(folder + "validatormode.txt", error);
    return flags;
}

void PresetManager::SetSoundDesignMode(bool on)
{
    mSoundDesignMode = on;
    std::ofstream out(ModeFlagFolder() + "sounddesignmode.txt", std::ios::binary | std::ios::trunc);
    out << (on ? '1' : '0');
}

bool PresetManager::GetStringPreference(uint32_t slot, const std::string& key, std::string& value) const
{
    if (mController == nullptr)
        return IPresetManager::GetStringPreference(slot, key, value);
    try
    {
        return mController->GetSlotPreferences(slot).GetString(key, value);
    }
    catch (const std::out_of_range&)
    {
        return false;
    }
}

void PresetManager::SetStringPreference(uint32_t slot, const std::string& key, const std::string& value)
{
    if (mController == nullptr)
    {
        IPresetManager::SetStringPreference(slot, key, value);
        return;
    }
    try
    {
        auto& preferences = mController->GetSlotPreferences(slot);
        preferences.SetString(key, value);
        preferences.Save();
    }
    catch (const std::out_of_range&)
    {
        IPresetManager::SetStringPreference(slot, key, value);
    }
}

// ----- Loading -----

bool PresetManager::IsPresetVersionSupported(const PresetData& preset, int instrumentId)
{
    if (instrumentId == 0 || mPresetParamWrapper == nullptr)
        return true;
    if (instrumentId == 60)
    {
        for (const JuceKorvaneLib::PresetDataId& child : preset.mChildren)
        {
            if (child.mInstrumentId == 0)
                continue;
            const std::string current = mPresetParamWrapper->GetVersionText(child.mInstrumentId);
            if (current.empty())
                return true;
            if (IsNewer(child.mInstrumentVersion, current))
                return false;
        }
        return true;
    }
    const std::string current = mPresetParamWrapper->GetVersionText(preset.mId.mInstrumentId);
    return current.empty() || !IsNewer(preset.mId.mInstrumentVersion, current);
}

bool PresetManager::Load(PresetData& preset, const PresetToLoadInfo& asked)
{
    // Only the loader's worker hands step 2 over; every other caller (the message thread, and a
    // host that restores a state on another thread) runs the whole load itself.
    const bool synchronous = !JuceKorvaneLib::IsPresetLoaderThread();
    // A load carried out by its caller is a synchronous one throughout, whatever it was asked
    // as: its values go live here, not into a loading set nobody prepared for it.
    PresetToLoadInfo carried = asked;
    if (synchronous)
        carried.mAsync = 0;
    const PresetToLoadInfo& info = carried;
    if (synchronous && mStep2Running)
    {
        // Called from inside a step 2: this load cannot run now, and says so.
        KLOG("preset", kLogError, "Cannot load \"", preset.mId.mName, "\" while another preset load ends");
        return false;
    }
    auto& loader = GetLoader();
    if (!synchronous)
    {
        // The previous step 2 waits for the message thread; a stop or a synchronous load ends the
        // wait (the synchronous load supersedes this one).
        const uint64_t flushCount = loader.GetFlushCount();
        std::unique_lock<std::mutex> pending(mPendingLock);
        const auto ready = [&] { return !mLoadPending || loader.IsStopping() || loader.GetFlushCount() != flushCount; };
        const auto now = [this] { return mClock ? mClock() : std::chrono::steady_clock::now(); };
        const auto deadline = now() + kStepTwoWait;
        mWaitingForStepTwo = true;
        bool ended = ready();
        for (auto at = now(); !ended && at < deadline; at = now())
        {
            // Woken by the step 2's end, a stop, or a step of a clock handed in.
            mPendingChanged.wait_for(pending, deadline - at);
            ended = ready();
        }
        mWaitingForStepTwo = false;
        if (!ended)
        {
            KLOG("preset", kLogError, "\"", preset.mId.mName, "\" is not loaded: the load before it did not end within ",
                 kStepTwoWait.count(), " ms");
            return false;
        }
    }
    std::unique_lock<std::mutex> lock(mLoadMutex);
    if (synchronous)
    {
        // A step 2 still posted belongs to a load that this one supersedes.
        ++mLoadGeneration;
        SetLoadPending(false);
    }
    CheckPresetParamWrapper();
    // Checked before any value is written: a refused preset changes nothing.
    if (!IsPresetVersionSupported(preset, PresetParamWrapper::kOwnInstrumentId))
    {
        KLOG("preset", kLogError, "The preset \"", preset.mId.mName, "\" was saved by a newer version");
        if (!info.mPath.empty())
            JuceKorvaneLib::UserNotices::Get().PostNewerPresetFile(info.mPath);
        return false;
    }
    // A synchronous load changes the live values in step 1: the undo step's "before" is taken
    // first (nothing when one is open already, during undo or while a state is restored).
    if (synchronous)
        BeginPresetChange(info.mSlot);
    // It is one change of the processors' values, from the live values step 1 writes to what
    // step 2 sends: they acknowledge it once they have it all, so what they derive from a part
    // of it never comes back as a value of the preset's (the processors' loading flag is set in
    // step 2 only).
    std::optional<BaseController::ProcessorLoadScope> processorLoad;
    if (synchronous && mController != nullptr)
        processorLoad.emplace(*mController);
    if (auto* wrapper = dynamic_cast<PresetParamWrapper*>(mPresetParamWrapper.get()))
        wrapper->SetKeepMissingValues(info.mPath.empty());
    const int applied = loader.ApplyPresetData(preset, info, mPresetParamWrapper.get());
    if (applied != AsyncPresetLoader::kApplied)
    {
        if (synchronous)
            CancelPresetChange();
        return applied == AsyncPresetLoader::kSkipped;
    }
    StepTwoRecord record {preset, info, ++mLoadGeneration, loader.GetRequestNumber(info.mSlot)};
    if (synchronous)
    {
        lock.unlock();
        return RunStepTwo(record, false);
    }
    mPendingGeneration = record.generation;
    SetLoadPending(true);
    lock.unlock();
    CallOnMessageThread([this, record = std::move(record)]() mutable {
        // A posted step 2 runs in the message loop's callback: what it throws ends here.
        try
        {
            RunStepTwo(record, true);
        }
        catch (const std::exception& e)
        {
            KLOG("preset", kLogError, "Step 2 of loading \"", record.preset.mId.mName, "\" failed: ", e.what());
        }
        catch (...)
        {
            KLOG("preset", kLogError, "Step 2 of loading \"", record.preset.mId.mName, "\" failed");
        }
        // However it ended (refused while another step 2 ran, failed, done), the next load goes.
        EndPendingStepTwo(record.generation);
    });
    return true;
}

bool PresetManager::RunStepTwo(StepTwoRecord& record, bool posted)
{
    const PresetToLoadInfo& info = record.info;
    const bool async = info.mAsync != 0;
    if (mStep2Running)
        return false;
    // Only the newest load completes: a newer load was admitted, or the loader began, or was
    // asked for, a request that takes this one's place since this one was handed over. The ask
    // counts whether or not the worker has begun it yet: a step 2 that ran ahead of a slow worker
    // made live, and reported, a preset the user had already moved on from. A request for a part
    // takes the place of a load of the whole preset or of the other part neither at its ask nor
    // once begun: it goes on top of this one, whose step 2 it waits for (dropped, the part went
    // out on top of the sound before it and this load was never sent nor reported).
    if (posted
        && (record.generation != mLoadGeneration.load()
            || record.requestNumber != GetLoader().GetRequestNumber(info.mSlot) || GetLoader().IsNewerRequestAsked(info)))
    {
        EndPendingStepTwo(record.generation);
        return false;
    }
    mStep2Running = true;
    Korvane::CTiming timing("Load \"" + record.preset.mId.mName + "\" Step 2", kLogNotice, true, "timing", 6);
    bool ok = false;
    // What step 2 makes live and sends, and what the locks write back, is one change of the
    // processors' values (within the synchronous load's own, when it is one).
    std::optional<BaseController::ProcessorLoadScope> processorLoad;
    if (mController != nullptr)
        processorLoad.emplace(*mController);
    try
    {
        std::lock_guard<std::mutex> lock(mLoadMutex);
        mPendingGeneration = 0;
        SetLoadPending(false);
        const int32_t mode = info.mAsync;
        const auto slot = static_cast<uint32_t>(std::max(0, info.mSlot));
        PresetData& p = record.preset;
        if (mController != nullptr)
        {
            bool switched = false;
            if (mController->GetProcessors().IsProcessingActive())
            {
                if (slot != 0)
                    mController->GetSlotSwitches().SwitchSlotInstrument(slot, p.mId.mInstrumentId, mode);
                else
                {
                    // Slot 0 keeps the plug-in's own instrument: only the parts follow the preset.
                    const bool twoPart = JuceKorvaneLib::IsTwoPartInstrument(p.mId.mInstrumentId);
                    ControllerSlotSwitch& switches = mController->GetSlotSwitches();
                    switches.SwitchInstruments({switches.GetSlotProcessorInstrument(0),
                                                twoPart ? JuceKorvaneLib::GetSlotInstrumentId(p, 1) : 0,
                                                twoPart ? JuceKorvaneLib::GetSlotInstrumentId(p, 2) : 0},
                                               mode);
                }
                switched = true;
            }
            (void)switched;
            // The undo step keeps the sound before the load: taken while the live values are
            // still that sound (the worker wrote into the loading set), before they take the
            // loaded ones. The bracket opened by SetPresetLoading is this one.
            if (mode == 1)
                BeginPresetChange(static_cast<int>(slot));
            // The loaded values are committed as a load's, never as edits of the preset before
            // it: committed before the load was flagged, they marked that preset modified (the
            // header showed it with "*" until the load's announcement) and counted as edits made
            // while the load was on its way.
            SetPresetLoading(true, static_cast<int>(slot));
            if (mode == 1)
            {
                mController->GetLoadSets().CommitLoadedSlotValues(slot);
                // The loading set becomes live while the slot's processing waits.
                mController->LockSlotProcessing(true, slot);
                mController->GetLoadSets().ActivateLoadedSlot(slot, mode);
                mController->LockSlotProcessing(false, slot);
            }
            // Sending takes each slot's lock itself.
            ok = mController->GetLoadSets().SendSlotParamsToProcessors(slot);
        }
        if (ok)
        {
            SetCurrentPreset(p, slot);
            if (slot == 0)
                SetCurrentPresetFilePath(record.info.mPath);
            AnnouncePresetLoaded(p, slot, record.info.mRequestId);
        }
        else
        {
            // The values are live already: they no longer are the preset that is current.
            MarkCurrentPresetModified(static_cast<int>(slot));
            KLOG("preset", kLogError, "The processors did not take the values of \"", p.mId.mName, "\"");
        }
        if (mController != nullptr)
        {
            // The voice limiters bind to the instruments the slots play now; the refresh writes
            // the locked parameters' values back once the loaded ones are announced.
            mController->GetActionPasses().SetVoiceLimiterInstruments(false);
            mController->GetLoadSets().RefreshLoadedSlots(slot, 4);
            RefreshBrowserAfterLoad();
            if (!mController->IsRestoringState())
                mController->RequestHostParamRefresh();
        }
        if (async && ok && info.mNotifyListeners)
        {
            mPresetState.modified = true;
            NotifyCurrentPresetChanged();
        }
    }
    catch (...)
    {
        mStep2Running = false;
        // A step 2 that failed half-way is no undo step; later loads open brackets of their own.
        CancelPresetChange();
        if (async)
            GetLoader().DeliverLoadResult(info, AsyncPresetLoader::kReadFailed);
        throw;
    }
    mStep2Running = false;
    if (async)
        GetLoader().DeliverLoadResult(info, ok ? JuceKorvaneLib::PresetLoader::kPrepared
                                               : JuceKorvaneLib::PresetLoader::kReadFailed);
    return ok;
}

void PresetManager::RefreshBrowserAfterLoad()
{
    JuceKorvaneLib::PresetBrowserController* browser = mPresetBrowserController.get();
    if (browser == nullptr)
    {
        KLOG("preset", kLogError, "The preset Browser Controller hasn't been created yet");
        return;
    }
    if (!browser->IsHardwareBrowsing())
    {
        browser->ForwardCurrentPresetToHardware(true);
        return;
    }
    const JuceKorvaneLib::BrowserDisplayRecord record = browser->GetDisplayRecord();
    if (!record.mCategory.empty() && !record.mItem.empty())
        SendToHardwareDisplay(record.mCategory, record.mItem);
}

void PresetManager::SetPresetLoading(bool loading, int part)
{
    if (mController == nullptr)
        return;
    mController->GetProcessors().SetPresetLoadingFlag(loading);
    if (part == 0 && !mController->IsRestoringState())
    {
        const auto id = mController->GetReservedParamId(0, "PresetLoading");
        if (id && mController->FindParamInterface(*id) != nullptr)
        {
            KLOG("audio_engine", kLogNotice, "[Controller] set param PresetLoading to ", loading ? 1 : 0);
            mController->SetParamValue(2, *id, loading ? 1.0f : 0.0f);
        }
    }
    if (loading)
        BeginPresetChange(0);
    else
    {
        EndPresetChange();
        NotifyLoadEnded();
    }
}

bool PresetManager::IsStateLoading() const
{
    return mController != nullptr && mController->IsRestoringState();
}

bool PresetManager::IsPresetLoading() const
{
    return mController != nullptr && mController->GetProcessors().IsPresetLoadingFlag();
}

bool PresetManager::IsEngineLoading() const
{
    return mController != nullptr && mController->GetSlotSwitches().IsSlotSwitching();
}

bool PresetManager::IsLoaderFillingBackground() const
{
    return mFillingBackground.load() && JuceKorvaneLib::IsPresetLoaderThread();
}

int32_t PresetManager::GetLoaderMode() const
{
    const int32_t mode = mLoaderMode.load();
    return mode >= 0 ? mode : mPresetLoader->GetExecutingLoadMode();
}

// ----- The edited preset -----

void PresetManager::SelectEditedPart(int part)
{
    if (part < 0 || part > 2 || mController == nullptr)
        return;
    const PresetData& current = mPresetState.preset;
    int multi = current.mId.mMode;
    if (part >= 1 && static_cast<std::size_t>(part) <= current.mChildren.size())
        multi = current.mChildren[static_cast<std::size_t>(part - 1)].mMode;
    const auto id = mController->GetReservedParamId(static_cast<uint32_t>(part), "PresetMode");
    if (id && mController->FindParamInterface(*id) != nullptr)
        mController->SetParamValue(2, *id, multi == 1 ? 1.0f : 0.0f);
}

void PresetManager::SetCurrentPreset(const PresetData& preset, unsigned part)
{
    IPresetManager::SetCurrentPreset(preset, part);
    const PresetData& current = mPresetState.preset;
    if (JuceKorvaneLib::IsTwoPartInstrument(current.mId.mInstrumentId) && part == 0 && current.mId.mMode == 0)
        part = 1;
    SelectEditedPart(static_cast<int>(part));
}

bool PresetManager::SaveCurrentPreset(const PresetData& preset, unsigned part, bool makeCurrent)
{
    PresetData copy = preset;
    const auto clear = [](JuceKorvaneLib::PresetDataId& id) {
        id.mProductIds.clear();
        id.mExtraText.clear();
    };
    clear(copy.mId);
    for (auto& child : copy.mChildren)
        clear(child);
    return IPresetManager::SaveCurrentPreset(copy, part, makeCurrent);
}

bool PresetManager::ConvertCurrentPresetToMulti()
{
    if (mPresetLoader->IsInProgress())
    {
        KLOG("preset", kLogWarning, "Cannot convert to multi during a preset load");
        return false;
    }
    IPresetManager::ConvertCurrentPresetToMulti();
    mPresetLoader->ClearInProgress();
    return true;
}

bool PresetManager::ConvertCurrentPresetToSingle(int removedPart)
{
    if (mPresetLoader->IsInProgress())
    {
        KLOG("preset", kLogWarning, "Cannot come back to single during a preset load");
        return false;
    }
    IPresetManager::ConvertCurrentPresetToSingle(removedPart);
    mPresetLoader->ClearInProgress();
    return true;
}

void PresetManager::ConvertCurrentEditedPresetFromSingleToMulti(bool copyParameters)
{
    IPresetManager::ConvertCurrentEditedPresetFromSingleToMulti(copyParameters);
    SelectEditedPart(mCurrentPart);
}

void PresetManager::SetCurrentPart(int part)
{
    mCurrentPart = part;
    if (mController == nullptr)
        return;
    ParamMappingMgr& mapping = mController->GetParamMappingMgr();
    if (part == 0 && mapping.IsMappingInProgress())
        mapping.SetMappingInProgress(false);
}

bool PresetManager::GenerateMacros(int32_t index, bool onlyThisIndex)
{
    return mController != nullptr
        && mController->GetParamMappingMgr().GenerateMacros(mCurrentPart, static_cast<uint64_t>(std::max(index, 0)),
                                                            onlyThisIndex);
}

bool PresetManager::LoadCurrentSlotMappings()
{
    if (mController == nullptr)
        return false;
    mController->LoadMappingForCurrentSlot(true, true, false);
    return true;
}

void PresetManager::GenerateSlotMacros(int slot, int macroIndex, bool onlyOne)
{
    if (mController == nullptr)
        return;
    mController->GetParamMappingMgr().GenerateMacros(slot, static_cast<uint64_t>(std::max(macroIndex, 0)), onlyOne);
}

bool PresetManager::ReloadSlotMacros(int slot, int macroIndex, bool onlyOne)
{
    if (mController == nullptr || slot < 0 || slot > 2)
        return false;
    // The filter makes the load process `slot` (not the slot on show) and gives the family of
    // `macroIndex` its default macros; without `onlyOne` every family takes them.
    mController->GetParamMappingMgr().LoadCurrentSlot(kOriginController, false, !onlyOne,
                                                      static_cast<uint32_t>(slot),
                                                      static_cast<uint64_t>(std::max(macroIndex, 0)));
    return true;
}

PresetData PresetManager::GetEditedPresetData()
{
    return mController != nullptr && mPresetParamWrapper != nullptr ? GetCurrentPresetData() : PresetData();
}

std::string PresetManager::TranslateName(const std::string& name) const
{
    if (mController == nullptr || mPresetParamWrapper == nullptr)
        return {};
    mPresetParamWrapper->SetParamListMode();
    for (uint32_t id : JuceKorvaneLib::GetParamIdsOfSlot(*mPresetParamWrapper, 0, 0, 0))
        if (mPresetParamWrapper->GetParamName(id) == name)
            return mPresetParamWrapper->GetParamKey(id);
    return {};
}

void PresetManager::StopAudioStreamer(int slot)
{
    (void)slot;
    SetReservedValue("UrlAudioStreamerPlay", 0.0f);
}

bool PresetManager::RemoveSlotFromCurrentPreset(int slot)
{
    PresetData& current = mPresetState.preset;
    if (current.mId.mName.empty() || current.mId.mPackName.empty() || slot < 0)
        return false;
    return JuceKorvaneLib::RemoveSlot(current, static_cast<uint32_t>(slot));
}

bool PresetManager::ApplyPresetToController(const PresetData& preset)
{
    if (mController == nullptr)
        return false;
    PresetData copy = preset;
    return mController->setStateFromPresetData(copy, true) != 0;
}

PresetData PresetManager::CreateInitPresetData()
{
    return mController != nullptr ? GetCurrentPresetData() : PresetData();
}

// ----- The controller's side -----

void PresetManager::SetReservedValue(const std::string& name, float value)
{
    if (mController == nullptr)
        return;
    const auto id = mController->GetReservedParamId(0, name);
    if (id && mController->FindParamInterface(*id) != nullptr)
        mController->SetParamValue(2, *id, value);
}

void PresetManager::SetHardwareFilterMode(float value)
{
    SetReservedValue("Hardware ClavixMk2 Filter Mode", value);
}

void PresetManager::SetHardwareFilterDisplay(int index)
{
    if (mController == nullptr)
        return;
    const auto id = mController->GetReservedParamId(0, "Hardware ClavixMk2 Filter Display");
    if (!id || mController->FindParamInterface(*id) == nullptr)
        return;
    const std::size_t names = mController->GetParamDescriptor(*id).GetItems().size();
    SetReservedValue("Hardware ClavixMk2 Filter Display",
                     names > 1 ? static_cast<float>(index) / static_cast<float>(names - 1) : 0.0f);
}

double PresetManager::GetMapControllerTab() const
{
    if (mController == nullptr)
        return 0.0;
    const auto id = mController->GetReservedParamId(0, "MapControllerTab");
    float value = 0.0f;
    return id && mController->FindParamFloatValue(*id, value) ? value : 0.0;
}

bool PresetManager::GetSlotStateText(const std::string& name, std::string& text, int slot) const
{
    return mController != nullptr && slot >= 0 && slot < 3
        && mController->GetSlotPreferences(static_cast<uint32_t>(slot)).GetString(name, text);
}

void PresetManager::SetSlotStateText(const std::string& name, const std::string& text, bool refresh, int slot)
{
    if (mController == nullptr || slot < 0 || slot >= 3)
        return;
    mController->GetSlotPreferences(static_cast<uint32_t>(slot)).SetString(name, text);
    if (refresh)
        mController->StoreParamValuesInSlotState(static_cast<uint32_t>(slot));
}

bool PresetManager::GetSlotStateValue(const std::string& name, float& value, int slot) const
{
    return mController != nullptr && slot >= 0 && slot < 3
        && mController->GetSlotPreferences(static_cast<uint32_t>(slot)).GetGuiValue(name, value);
}

void PresetManager::SetSlotStateValue(const std::string& name, float value, int slot)
{
    if (mController != nullptr && slot >= 0 && slot < 3)
        mController->GetSlotPreferences(static_cast<uint32_t>(slot)).SetGuiValue(name, value);
}

void PresetManager::StoreSlotStateNow(int slot)
{
    if (mController != nullptr && slot >= 0 && slot < 3)
        mController->GetSlotPreferences(static_cast<uint32_t>(slot)).Save();
}

void PresetManager::MoveSlotStateText(const std::string& name, int fromSlot, int toSlot)
{
    if (mController == nullptr || fromSlot < 0 || fromSlot >= 3 || toSlot < 0 || toSlot >= 3 || fromSlot == toSlot)
        return;
    Preferences& from = mController->GetSlotPreferences(static_cast<uint32_t>(fromSlot));
    std::string text;
    if (!from.GetString(name, text))
        return;
    mController->GetSlotPreferences(static_cast<uint32_t>(toSlot)).SetString(name, text);
    from.RemoveString(name);
}

JuceKorvaneLib::DeclarativeUI::UIBuilder* PresetManager::GetUIBuilder() const
{
    return mController != nullptr ? mController->GetMainUIBuilder() : nullptr;
}

OutputHWManager* PresetManager::GetOutputHWManager() const
{
    return mController != nullptr ? mController->GetOutputHWManager() : nullptr;
}

void PresetManager::SendToHardwareDisplay(const std::string& top, const std::string& bottom)
{
    if (OutputHWManager* output = GetOutputHWManager())
        output->ShowFilter({top, bottom, {}});
}

bool PresetManager::IsParamValuePositive(uint32_t id) const
{
    return mController != nullptr && mController->GetParamFloatValue(id) > 0.0f;
}

void PresetManager::ExportParamNamesAsNKS2()
{
    if (mController != nullptr)
        ExportNKS2(*mController, {}, false);
}

void PresetManager::CollectFilesToExport(PresetData& preset, std::vector<JuceKorvaneLib::FileToExport>& files,
                                         bool inApp) const
{
    if (mController != nullptr)
        ExportPresetSamples(*mController, preset, files, inApp);
}

void PresetManager::ImportAdditionalFiles(PresetData& preset, std::vector<JuceKorvaneLib::FileToImport>& files,
                                          bool) const
{
    // An import places the samples the same way for the in-app import.
    if (mController != nullptr)
        ImportPresetSamples(*mController, preset, files);
}

JuceKorvaneLib::IUndoSystem* PresetManager::GetUndoSystem() const
{
    return mController != nullptr ? mController->GetUndoSystem() : nullptr;
}

JuceKorvaneLib::IUndoSystemGetter* PresetManager::GetUndoSystemGetter() const
{
    return mController;
}

void PresetManager::BeginPresetChange(int part)
{
    if (mController != nullptr)
        mController->GetPresetUndo().Begin(part);
}

void PresetManager::EndPresetChange()
{
    if (mController != nullptr)
        mController->GetPresetUndo().End();
}

void PresetManager::CancelPresetChange()
{
    if (mController != nullptr)
        mController->GetPresetUndo().Cancel();
}

// ----- Usage statistics -----

void PresetManager::AddStatEvent(const std::string& category, const std::string& event, const nlohmann::json& content,
                                 int revision)
{
    std::lock_guard<std::mutex> lock(mStatsLock);
    try
    {
        nlohmann::json entry = content.is_object() ? content : nlohmann::json::object();
        if (!content.is_object() && !content.is_null())
            entry["content"] = content;
        entry["ts"] = static_cast<int64_t>(std::time(nullptr));
        entry["rev"] = revision;
        entry["Event"] = event;
        entry["Category"] = category;
        nlohmann::json& events = mStats["Events"];
        if (events.is_null())
            events = nlohmann::json::array();
        if (!events.is_array())
            throw std::runtime_error("\"Events\" is not an array");
        events.push_back(std::move(entry));
    }
    catch (const std::exception& e)
    {
        KLOG("stats", kLogError, "Error while adding stats ",
             content.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), " : ", e.what());
    }
}

void PresetManager::MergeStats(const nlohmann::json& patch)
{
    std::lock_guard<std::mutex> lock(mStatsLock);
    mStats.merge_patch(patch);
}

nlohmann::json PresetManager::GetStats() const
{
    std::lock_guard<std::mutex> lock(mStatsLock);
    return mStats;
}

void PresetManager::WriteSessionStatistics()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t time = std::chrono::system_clock::to_time_t(now);
    char buffer[64] = {};
    std::string date = ctime_r(&time, buffer) != nullptr ? buffer : "";
    ReplaceAll(date, "\n", "");
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - mSessionStart).count();
    MergeStats({{"session_data", {{"Date", date}, {"duration_s", static_cast<int32_t>(seconds)}, {"rev", 1}}}});
}

void PresetManager::RecordUsage(const std::string& category, const std::string& action,
                                const std::vector<std::string>& values)
{
    AddStatEvent(category, action, values.empty() ? nlohmann::json() : nlohmann::json(values), 1);
}
} // namespace Korvane::WrapperLib
