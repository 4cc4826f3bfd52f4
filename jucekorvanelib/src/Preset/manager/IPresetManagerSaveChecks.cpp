// What the save form and the bundle import ask of the preset manager around a save.

#include "Preset/manager/IPresetManager.h"

#include "PresetBrowser/toolbar/PresetTextHelpers.h"
#include "Preset/vocabulary/InstrumentNames.h"
#include "PresetBrowser/controller/NameValidity.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace Korvane::JuceKorvaneLib
{
std::string IPresetManager::GetPresetFilePathOf(const PresetDataId& id) const
{
    return GetPresetPackPath(id, GetLibraryFolder(id), id.mIsFactory);
}

} // namespace Korvane::JuceKorvaneLib

namespace Korvane::JuceKorvaneLib
{
bool IPresetManager::SavePresetData(PresetData preset, int part, bool makeCurrent)
{
    return SaveCurrentPreset(preset, static_cast<unsigned>(std::max(0, part)), makeCurrent);
}
} // namespace Korvane::JuceKorvaneLib

namespace Korvane::JuceKorvaneLib
{
bool IPresetManager::ImportBundle(const std::string& bundle, std::vector<PresetData>& presets,
                                  std::vector<PresetDataId>& rejected, std::vector<std::string>& written)
{
    written.clear();
    const bool read = Import(bundle, presets, rejected);
    std::error_code error;
    for (const PresetData& preset : presets)
    {
        const std::string path = GetPresetFilePathOf(preset.mId);
        written.push_back(std::filesystem::exists(path, error) ? path : std::string());
    }
    return read;
}
} // namespace Korvane::JuceKorvaneLib
