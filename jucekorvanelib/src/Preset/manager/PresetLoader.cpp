#include "Preset/manager/PresetLoader.h"

#include "Preset/manager/IPresetManager.h"
#include "Preset/manager/IPresetParamWrapper.h"
#include "Preset/vocabulary/InstrumentNames.h"
#include "Preset/vocabulary/InstrumentTable.h"
#include "Preset/files/PresetFiles.h"
#include "Preset/records/PresetSlotConversions.h"
#include "Preset/manager/UserNotices.h"
#include "PresetBrowser/controller/PresetBrowserController.h"

#include <CLog.h>

#include <exception>
#include <filesystem>
#include <optional>

namespace Korvane::JuceKorvaneLib
{
int PresetLoader::LoadFromInfo(const PresetToLoadInfo& info)
{
    PresetData preset;
    const int prepared = InitPresetToLoad(info, preset, false);
    if (prepared != kPrepared)
    {
        ClearInProgress();
        return prepared;
    }
    return LoadInitializedPreset(info, preset) ? kPrepared : kReadFailed;
}

int PresetLoader::ApplyPresetData(PresetData& preset, const PresetToLoadInfo& info, IPresetParamWrapper*)
{
    return mManager != nullptr && mManager->Load(preset, info) ? 0 : 1;
}

void PresetLoader::KeepRequest(const PresetToLoadInfo& info)
{
    std::lock_guard<std::mutex> lock(mPresetToLoadLock);
    mPresetToLoad = info;
    mExecutingAsync = info.mAsync;
    if (info.mSlot == 1 || info.mSlot == 2)
        ++mPartRequests[info.mSlot - 1];
    else
        ++mWholeRequests;
}

uint64_t PresetLoader::GetRequestNumber(int32_t slot) const
{
    std::lock_guard<std::mutex> lock(mPresetToLoadLock);
    return mWholeRequests + (slot == 1 || slot == 2 ? mPartRequests[slot - 1] : 0);
}

void PresetLoader::ResetKeptRequest()
{
    KeepRequest(PresetToLoadInfo());
}

std::string PresetLoader::GetExecutingPath() const
{
    std::lock_guard<std::mutex> lock(mPresetToLoadLock);
    return mPresetToLoad.mPath;
}

std::string PresetLoader::GetLastLoadedPath() const
{
    std::lock_guard<std::mutex> lock(mPresetToLoadLock);
    return mLastLoadedPath;
}

void PresetLoader::SetExcludedInstruments(std::set<uint32_t> instruments)
{
    std::lock_guard<std::mutex> lock(mPresetToLoadLock);
    mExcludedInstruments = std::move(instruments);
}

std::set<uint32_t> PresetLoader::GetExcludedInstruments() const
{
    std::lock_guard<std::mutex> lock(mPresetToLoadLock);
    return mExcludedInstruments;
}

bool PresetLoader::IsExcluded(const PresetData& preset) const
{
    std::lock_guard<std::mutex> lock(mPresetToLoadLock);
    if (mExcludedInstruments.empty())
        return false;
    const auto excluded = [&](int32_t instrument) {
        return mExcludedInstruments.count(static_cast<uint32_t>(instrument)) != 0;
    };
    if (excluded(preset.mId.mInstrumentId))
        return true;
    for (const PresetDataId& child : preset.mChildren)
        if (excluded(child.mInstrumentId))
            return true;
    return false;
}

bool PresetLoader::IsVersionCompatible(const PresetDataId& id)
{
    const std::string& version = id.mInstrumentVersion;
    const std::size_t point = version.find('.');
    if (point == std::string::npos)
        return true;
    const int32_t maximum = id.mInstrumentId >= 0 && id.mInstrumentId < static_cast<int32_t>(kInstrumentCount)
        ? GetInstrumentInfo(static_cast<uint32_t>(id.mInstrumentId)).mVersion
        : 0;
    try
    {
        return std::stoi(version.substr(0, point)) <= maximum;
    }
    catch (const std::exception& e)
    {
        KLOG("preset", kLogError,
             "Error while checking if the current plugin's version is compatible with the preset's version", e.what());
        return false;
    }
}

int PresetLoader::Refuse(int code)
{
    mIsLoading = false;
    return code;
}

void PresetLoader::NotifyPartModified(int32_t slot)
{
    // The worker prepares parts too: the manager hears of it on the message thread.
    if (IPresetManager* manager = mManager)
        manager->CallOnMessageThread([manager, slot] { manager->NotifyPresetModified(slot); });
}

int PresetLoader::PrepareEmptiedPart(const PresetToLoadInfo& info, PresetData& preset)
{
    if (mManager == nullptr)
        return Refuse(kReadFailed);
    if (&preset != &mManager->GetCurrentPreset())
        preset = mManager->GetCurrentPreset();
    if (preset.mId.mName.empty())
        preset.mId.mName = "Tmp";
    preset.mId.mMode = 1;
    // Only a multi has parts to empty.
    if (!RemoveSlot(preset, static_cast<uint32_t>(info.mSlot)))
        return Refuse(kReadFailed);
    NotifyPartModified(info.mSlot);
    return kPrepared;
}

int PresetLoader::InitPresetToLoad(const PresetToLoadInfo& info, PresetData& preset, bool beginUndo)
{
    mIsLoading = false;
    KeepRequest(info);
    mIsLoading = true;
    if (beginUndo && mManager != nullptr)
        mManager->BeginPresetChange(info.mSlot);
    std::error_code error;
    const bool exists = !info.mPath.empty() && std::filesystem::exists(info.mPath, error);
    if (!exists && info.mSlot == 0)
    {
        if (!info.mPath.empty())
            UserNotices::Get().PostMissingPresetFile(info.mPath);
        return Refuse(kFileMissing);
    }
    if (!exists)
        return PrepareEmptiedPart(info, preset);
    // Migrated here once, whatever the read option asks: a second migration would rescale the
    // values again.
    try
    {
        if (!ReadPresetFile(info.mPath, preset, info.mReadOptions & ~kUpgradeOnRead))
        {
            UserNotices::Get().PostUnreadablePresetFile(info.mPath, false);
            return Refuse(kReadFailed);
        }
    }
    catch (const std::exception& e)
    {
        // A folder or a damaged file: the request fails, the caller's callback goes on.
        KLOG("preset", kLogError, "The preset ", info.mPath, " could not be read: ", e.what());
        UserNotices::Get().PostUnreadablePresetFile(info.mPath, false);
        return Refuse(kReadFailed);
    }
    if (IsExcluded(preset))
        return Refuse(kReadFailed);
    if (!IsVersionCompatible(preset.mId))
    {
        UserNotices::Get().PostNewerPresetFile(info.mPath);
        return Refuse(kReadFailed);
    }
    if (preset.mId.mPlaylistPreset != 0 && !IsTwoPartInstrument(info.mInstrument)
        && IsTwoPartInstrument(preset.mId.mInstrumentId))
    {
        KLOG("preset", kLogWarning, "Loading a playlist Tesserine preset into a single product: automatic conversion done");
        if (!ConvertTesserineSlotToPluginSingle(preset, 1, false))
            return Refuse(kReadFailed);
        if (preset.mId.mInstrumentId != info.mInstrument)
        {
            KLOG("preset", kLogError, "Preset converted coming from instrument ",
                 GetInstrumentName(static_cast<uint32_t>(preset.mId.mInstrumentId), true));
            return Refuse(kReadFailed);
        }
    }
    preset.UpgradeWithChildren();
    if (info.mSlot != 0)
    {
        if (!ConvertPresetToTesserineSlot(preset, static_cast<uint32_t>(info.mSlot), 1))
            return Refuse(kReadFailed);
        NotifyPartModified(info.mSlot);
        return kPrepared;
    }
    if (IsTwoPartInstrument(info.mInstrument) && !IsTwoPartInstrument(preset.mId.mInstrumentId))
    {
        if (!ConvertPresetToTesserineSlot(preset, 1, 0))
            return Refuse(kReadFailed);
        SetFxSelectorsFromChildren(preset);
    }
    {
        std::lock_guard<std::mutex> lock(mPresetToLoadLock);
        mLastLoadedPath.clear();
    }
    if (mManager != nullptr)
        if (PresetBrowserController* browser = mManager->FindPresetBrowserController())
        {
            // The time stamp is a convenience of the browser: its failure does not stop the load.
            try
            {
                browser->UpdateTimeLastOpen(info.mPath);
            }
            catch (const std::exception& e)
            {
                KLOG("preset", kLogError, "Could not note the opening of ", info.mPath, ": ", e.what());
            }
        }
    return kPrepared;
}

bool PresetLoader::LoadInitializedPreset(const PresetToLoadInfo& info, PresetData& preset)
{
    struct EndOfRequest
    {
        PresetLoader& loader;
        ~EndOfRequest() { loader.ClearInProgress(); }
    } end {*this};
    if (mManager == nullptr || preset.mId.mName.empty() || preset.mId.mPackName.empty())
        return false;
    if (info.mSlot == 0)
    {
        if (info.mPath.empty())
            return false;
        std::lock_guard<std::mutex> lock(mPresetToLoadLock);
        mLastLoadedPath = info.mPath;
    }
    const bool loaded = mManager->Load(preset, info);
    if (loaded && info.mAsync == 0)
    {
        if (info.mNotifyListeners)
        {
            mManager->SetModified(true);
            mManager->NotifyCurrentPresetChanged();
        }
    }
    return loaded;
}

bool PresetLoader::LoadPreset(PresetData& preset, int32_t part, IPresetParamWrapper& wrapper, bool restoringState,
                              int32_t async)
{
    if (restoringState)
        wrapper.SetStateRestoreMode();
    else
        wrapper.SetPresetLoadMode();
    std::optional<Korvane::CTiming> timing;
    if (!preset.mId.mName.empty() && !preset.mId.mPackName.empty())
        timing.emplace("PresetLoader::LoadPreset " + preset.mId.mName, kLogNotice, true, "timing", 6);
    return wrapper.SetPresetParameters(preset, static_cast<uint32_t>(part), async);
}
} // namespace Korvane::JuceKorvaneLib
