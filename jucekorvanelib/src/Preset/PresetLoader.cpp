#include "Preset/PresetLoader.h"

#include "Preset/IPresetManager.h"
#include "Preset/IPresetParamWrapper.h"
#include "Preset/PresetFiles.h"
#include "PresetBrowser/PresetBrowserController.h"

#include <CLog.h>

#include <filesystem>
#include <optional>

namespace Korvane::JuceKorvaneLib
{
int PresetLoader::RequestLoad(const PresetToLoadInfo& info)
{
    PresetData preset;
    const int prepared = InitPresetToLoad(info, preset, false);
    if (prepared != kPrepared)
    {
        ClearInProgress();
        return prepared;
    }
    return LoadPresetAndNotify(info, preset) ? kPrepared : kReadFailed;
}

int PresetLoader::ApplyPreset(PresetData& preset, const PresetToLoadInfo& info, IPresetParamWrapper*)
{
    return mManager != nullptr && mManager->Load(preset, info) ? 0 : 1;
}

void PresetLoader::KeepRequest(const PresetToLoadInfo& info)
{
    std::lock_guard<std::mutex> lock(mKeptLock);
    mKept = info;
    mExecutingLoadMode = info.mLoadMode;
    ++mRequestNumber;
}

void PresetLoader::ResetKeptRequest()
{
    KeepRequest(PresetToLoadInfo());
}

std::string PresetLoader::GetExecutingPath() const
{
    std::lock_guard<std::mutex> lock(mKeptLock);
    return mKept.mPresetPath;
}

int PresetLoader::InitPresetToLoad(const PresetToLoadInfo& info, PresetData& preset, bool beginUndo)
{
    mInProgress = false;
    KeepRequest(info);
    mInProgress = true;
    if (beginUndo && mManager != nullptr)
        mManager->BeginPresetChange(info.mSlot);
    if (info.mPresetPath.empty())
        return kPrepared;
    std::error_code error;
    if (!std::filesystem::is_regular_file(info.mPresetPath, error))
        return kFileMissing;
    // Migrated here once, whatever the read option asks: a second migration would rescale the
    // values again.
    if (!ReadPresetFile(info.mPresetPath, preset, info.mReadOption & ~kUpgradeOnRead))
        return kReadFailed;
    preset.UpgradeWithChildren();
    return kPrepared;
}

bool PresetLoader::LoadPresetAndNotify(const PresetToLoadInfo& info, PresetData& preset)
{
    struct EndOfRequest
    {
        PresetLoader& loader;
        ~EndOfRequest() { loader.ClearInProgress(); }
    } end {*this};
    if (mManager == nullptr)
        return false;
    const bool loaded = mManager->Load(preset, info);
    if (loaded && info.mLoadMode == 0)
    {
        if (info.mNotify)
        {
            mManager->SetModified(true);
            mManager->NotifyCurrentPresetChanged();
        }
    }
    return loaded;
}

bool PresetLoader::LoadPreset(PresetData& preset, int32_t part, IPresetParamWrapper& wrapper, bool stateLoading,
                              int32_t loadMode)
{
    if (stateLoading)
        wrapper.SetStateLoadMode();
    else
        wrapper.SetPresetLoadMode();
    std::optional<Korvane::CTiming> timing;
    if (!preset.mId.mName.empty() && !preset.mId.mPackName.empty())
        timing.emplace("PresetLoader::LoadPreset " + preset.mId.mName, kLogNotice, true, "timing", 6);
    return wrapper.LoadPreset(preset, static_cast<uint32_t>(part), loadMode == 1 ? 1u : 0u);
}
} // namespace Korvane::JuceKorvaneLib
