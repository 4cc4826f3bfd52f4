#include "Preset/PresetFolders.h"

#include <CLog.h>
#include <PathFunctions.h>

#include <filesystem>
#include <system_error>

namespace Korvane::JuceKorvaneLib
{
std::string GetPresetsRootFolder()
{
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
        return {};
    }
    KLOG("description", kLogInfo, "[CONF] Presets located on ", root);
    return root;
}

} // namespace Korvane::JuceKorvaneLib
