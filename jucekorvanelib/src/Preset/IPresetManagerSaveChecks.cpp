// The checks the save form asks of the preset manager before a preset is written.

#include "Preset/IPresetManager.h"

#include "PresetBrowser/PresetTextHelpers.h"
#include "Preset/InstrumentNames.h"
#include "PresetBrowser/NameValidity.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace Korvane::JuceKorvaneLib
{
namespace
{
} // namespace

IPresetManager::SaveCheck IPresetManager::CanSavePreset(const PresetDataId& id) const
{
    const auto missing = [](const char* message) { return SaveCheck {false, "Missing information", message}; };
    if (id.mName.empty())
        return missing("Preset's name is mandatory");
    if (id.mSoundDesigner.empty())
        return missing("Author's name is mandatory");
    if (id.mPackName.empty())
        return missing("Bank's name is mandatory");
    if (id.mType.empty())
        return missing("Type's name is mandatory");
    if (!IsSoundDesignMode() && PresetText::Lower(id.mPackName) == "factory")
        return {false, "Reserved bank name", id.mPackName + " is a reserved bank name"};
    if (const int code = CheckNameValidity(id.mPackName); code != 0)
        return {false, "Action canceled", GetNameValidityMessage("bank", code)};
    if (const int code = CheckNameValidity(id.mName); code != 0)
        return {false, "Action canceled", GetNameValidityMessage("preset", code)};
    return {};
}

std::string IPresetManager::GetPresetFilePathOf(const PresetDataId& id) const
{
    return GetPresetPackPath(id, GetLibraryFolder(id), id.mIsFactory);
}

bool IPresetManager::PresetFileExists(const PresetDataId& id) const
{
    std::error_code error;
    return std::filesystem::exists(GetPresetFilePathOf(id), error);
}
} // namespace Korvane::JuceKorvaneLib

namespace Korvane::JuceKorvaneLib
{
bool IPresetManager::SavePresetData(PresetData preset, int part, bool makeCurrent)
{
    if (mPresetParamWrapper != nullptr)
    {
        const PresetData live = GetCurrentPresetDataOfPart(part);
        preset.mValues = live.mValues;
        preset.mTextValues = live.mTextValues;
    }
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
