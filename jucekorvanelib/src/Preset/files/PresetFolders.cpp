#include "Preset/files/PresetFolders.h"

#include "Preset/vocabulary/InstrumentTable.h"
#include "Preset/records/PresetDataId.h"
#include "Preset/vocabulary/PresetVocabulary.h"

#include <CLog.h>
#include <Resources.h>
#include <PathFunctions.h>

#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace
{
/// The folder that holds the resources folder; empty when none is known yet.
std::string ResourcesParent()
{
    const std::string resources = Resources::GetInstance()->GetResourcesFolder();
    return resources.empty() ? std::string() : GetParentFolder(resources);
}

std::mutex& RootFailureLock()
{
    static std::mutex lock;
    return lock;
}

PresetsRootFailure& RootFailure()
{
    static PresetsRootFailure failure;
    return failure;
}
} // namespace

std::string GetPresetsRootFolder()
{
    if (const std::string parent = ResourcesParent(); !parent.empty())
    {
        std::error_code error;
        const std::string portable = parent + "/preset";
        if (std::filesystem::exists(portable, error))
        {
            KLOG("description", kLogInfo, "[CONF] Presets located on ", portable);
            return portable;
        }
    }
    const std::string data = GetUserDataHome();
    if (data.empty())
    {
        KLOG("description", kLogError, "[CONF] No user data folder for the presets");
        return {};
    }
    const std::string root = data + "/Korvane/Presets";
    std::error_code error;
    std::filesystem::create_directories(root, error);
    if (error || !std::filesystem::is_directory(root, error))
    {
        KLOG("description", kLogError, "[CONF] Cannot create the presets folder ", root, " : ", error.message());
        std::lock_guard<std::mutex> lock(RootFailureLock());
        RootFailure() = {root, error ? error.message() : std::string("not a folder")};
        return {};
    }
    {
        std::lock_guard<std::mutex> lock(RootFailureLock());
        RootFailure() = {};
    }
    KLOG("description", kLogInfo, "[CONF] Presets located on ", root);
    return root;
}

PresetsRootFailure GetPresetsRootFailure()
{
    std::lock_guard<std::mutex> lock(RootFailureLock());
    return RootFailure();
}

std::string GetDefaultPresetPrefPath(const std::string& suffix)
{
    std::vector<std::string> variations;
    const bool variants = GetInstrumentInfo(48).mCategory == 5 && InstrumentVariations::Get().Find(48, variations);
    return ResourcesParent() + "/tmp/defaultpreset" + (variants ? suffix : std::string()) + ".pref";
}

void StampPresetPlayerVersion(int32_t instrumentId, PresetDataId& id, bool setLast)
{
    if (instrumentId != 60)
        return;
    if (id.mIsFactory && id.mTSVersionFirst.empty())
        id.mTSVersionFirst = kPresetPlayerVersionText;
    if (setLast)
        id.mTSVersionLast = kPresetPlayerVersionText;
}

} // namespace Korvane::JuceKorvaneLib
