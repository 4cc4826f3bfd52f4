// The default (init) preset of the product or one of its variants.

#include "VST3/controller/BaseController.h"

#include "Preset/vocabulary/InstrumentNames.h"
#include "Preset/files/PresetArchive.h"
#include "Preset/files/PresetFolders.h"
#include "VST3/presets/DefaultPresetPath.h"

#include "CLog.h"

#include <fstream>

namespace Korvane::WrapperLib
{
// The user's saved default preset of a variant (beside the resources folder); used when it
// exists.
std::string BaseController::GetDefaultPresetPrefPath(const std::string& variant) const
{
    return JuceKorvaneLib::GetDefaultPresetPrefPath(variant);
}

// Reads the init preset of `variant` into the default preset record; false (logged) when
// none is found, it does not open, or it does not read.
bool BaseController::LoadDefaultPreset(const std::string& variant)
{
    DefaultPresetSearch search;
    search.mProductName = "Quartonyx Connect";
    search.mVariant = variant;
    search.mUserDefaultPath = GetDefaultPresetPrefPath(variant);
    search.mPresetsRoot = GetPresetsRootFolder();
    search.mInstrument60Name = JuceKorvaneLib::GetInstrumentName(60, true);
    std::string initPath;
    try
    {
        initPath = FindInitPresetPath(search);
    }
    catch (const std::exception& e)
    {
        KLOG("init", kLogError, "Load default preset failed - ", e.what());
        return false;
    }
    if (initPath.empty())
    {
        KLOG("init", kLogError, "Load default preset failed - init preset path empty");
        return false;
    }
    std::string tried;
    const std::string file = ResolveInitPresetFile(initPath, search.mPresetsRoot, tried);
    if (file.empty())
    {
        KLOG("init", kLogError, "Load preset failed [File not found] ", "\n[LOG] ## initPresetPath = ", initPath,
             "\n[LOG] ## path = ", tried, "\n[LOG] ## presetDBFolder = ", search.mPresetsRoot);
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    try
    {
        // A file that does not read leaves the previous default preset as it was.
        JuceKorvaneLib::PresetData preset;
        ReadPresetDataFromStream(preset, in);
        // Saved by an older release: the current taxonomy and values.
        preset.UpgradeWithChildren();
        mDefaultPreset = std::move(preset);
    }
    catch (const std::exception& e)
    {
        KLOG("init", kLogError, "Load default preset failed - ", file, " : ", e.what());
        return false;
    }
    return true;
}
} // namespace Korvane::WrapperLib
