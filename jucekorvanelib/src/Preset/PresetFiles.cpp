#include "Preset/PresetFiles.h"

#include "Preset/InstrumentNames.h"
#include "Preset/PresetArchive.h"

#include <AtomicFile.h>
#include <CLog.h>

#include <fstream>
#include <iterator>

namespace Korvane::JuceKorvaneLib
{
namespace fs = std::filesystem;

bool WritePresetFile(const fs::path& path, PresetData& preset)
{
    if (path.has_parent_path())
        fs::create_directories(path.parent_path()); // folder errors reach the caller
    const std::string written = WritePresetDataToString(preset);
    if (!WriteFileAtomically(path.string(), written))
    {
        KLOG("preset", kLogError, "could not write preset file ", path.string());
        return false;
    }
    try
    {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        PresetData read;
        ReadPresetDataFromString(read, bytes);
        if (WritePresetDataToString(read) != written)
        {
            KLOG("preset", kLogError, "error while writing preset ", PresetData::ToDebugString(preset.mId));
            return false;
        }
        return true;
    }
    catch (const std::exception& e)
    {
        KLOG("preset", kLogError, "Failed to check for errors in file ", path.string(), " with error : ", e.what());
        return false;
    }
}

bool SaveToFile(PresetData& preset, const std::string& root)
{
    if (preset.mId.mName.empty() || preset.mId.mPackName.empty())
    {
        KLOG("preset", kLogError, "can not save a preset that has no pack nor preset name : ",
             PresetData::ToDebugString(preset.mId));
        return false;
    }
    return WritePresetFile(GetPresetPackPath(preset.mId, root, preset.mId.mIsFactory), preset);
}
} // namespace Korvane::JuceKorvaneLib
