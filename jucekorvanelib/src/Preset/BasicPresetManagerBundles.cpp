// The preset manager's import and export of preset bundles and its writing into the library.
#include "Preset/BasicPresetManager.h"


#include "Preset/InstrumentNames.h"
#include "Preset/PresetFiles.h"
#include "Preset/PresetFolders.h"

#include <CLog.h>
#include <GuiSharedConstants.h>
#include <Resources.h>

#include <algorithm>
#include <stdexcept>

namespace Korvane::JuceKorvaneLib
{
namespace fs = std::filesystem;

namespace
{
constexpr std::size_t kMaxPackNameLength = 24;

#define PM_ERROR(operation, ...) KLOG("preset", kLogError, "IPresetManager:", __LINE__, " [", operation, "] ", __VA_ARGS__)
} // namespace

bool BasicPresetManager::Import(const fs::path& bundle, std::vector<PresetData>& presets, std::vector<PresetDataId>& ids)
{
    RecordUsage("Preset", "Import Files", {"1"});
    const bool read = PresetData::Import(bundle, presets, ids, [this](PresetData& preset, std::vector<FileToImport>& files) {
        ImportAdditionalFiles(preset, files, false);
    });
    if (read)
        AddPresetsToDataBase(presets, true);
    return read;
}

std::string BasicPresetManager::GetNameBase(const std::string& name)
{
    const auto underscore = name.rfind('_');
    try
    {
        (void)std::stoi(underscore == std::string::npos ? name : name.substr(underscore + 1));
        return underscore == std::string::npos ? name : name.substr(0, underscore);
    }
    catch (const std::logic_error& e)
    {
        PM_ERROR("GetNameBase", e.what());
        return name;
    }
}

std::string BasicPresetManager::GetLibraryFolder(const PresetDataId& id) const
{
    return GetLibraryRoot() + "/" + GetInstrumentName(static_cast<uint32_t>(id.mInstrumentId), true);
}

bool BasicPresetManager::PresetExistsInLibrary(const PresetDataId& id, bool factoryToo) const
{
    std::error_code ec;
    const std::string folder = GetLibraryFolder(id);
    if (fs::exists(GetPresetPackPath(id, folder, false), ec))
        return true;
    return factoryToo && fs::exists(GetPresetPackPath(id, folder, true), ec);
}

bool BasicPresetManager::PackExistsInLibrary(const PresetDataId& id) const
{
    std::error_code ec;
    const std::string folder = GetLibraryFolder(id);
    return fs::exists(fs::path(folder) / "User" / id.mPackName, ec) || fs::exists(fs::path(folder) / "Factory" / id.mPackName, ec);
}

void BasicPresetManager::AddPresetsToDataBase(std::vector<PresetData>& presets, bool keepVersionTexts)
{
    if (presets.empty())
        return;
    const std::string imported = presets.front().mId.mPackName;
    std::string pack = imported;
    const bool clash = std::any_of(presets.begin(), presets.end(),
                                   [this](const PresetData& p) { return PresetExistsInLibrary(p.mId, true); });
    if (clash)
    {
        PresetDataId probe = presets.front().mId;
        probe.mPackName = GetNameBase(imported);
        for (int d = 1; PackExistsInLibrary(probe); ++d)
        {
            const std::string suffix = "_" + std::to_string(d);
            const std::size_t keep = std::min(imported.size(), kMaxPackNameLength - std::min(kMaxPackNameLength, suffix.size()));
            probe.mPackName = imported.substr(0, keep) + suffix;
        }
        pack = probe.mPackName;
    }
    try
    {
        const fs::path folder = Resources::GetInstance()->GetPackImageFolder();
        const fs::path oldImage = folder / BankImageName;
        const fs::path newImage = folder / (pack + ".png");
        if (fs::exists(newImage))
            KLOG("preset", kLogWarning, "new pack image already existing ", newImage);
        else if (!fs::exists(oldImage))
            KLOG("preset", kLogWarning, "could not find old pack image ", oldImage);
        else
            fs::rename(oldImage, newImage);
    }
    catch (const std::exception& e)
    {
        PM_ERROR("AddPresetsToDataBase", "could not rename bank png file to ", pack, ".png ", e.what());
    }
    for (PresetData& preset : presets)
    {
        preset.mId.mPackName = pack;
        if (PresetExistsInLibrary(preset.mId, false))
        {
            const std::string name = preset.mId.mName;
            preset.mId.mName = GetNameBase(name);
            for (int f = 1; PresetExistsInLibrary(preset.mId, false); ++f)
                preset.mId.mName = name + "_" + std::to_string(f);
        }
        preset.mId.mIsFactory = false;
        mSuppressBrowserRefresh = true;
        if (!SavePresetFileAndUpdatePresetList(preset, 0, keepVersionTexts, false))
            PM_ERROR("AddPresetsToDataBase", "Import : could not save to file ", PresetData::ToDebugString(preset.mId));
    }
    mSuppressBrowserRefresh = false;
}

PresetData::ExportResult BasicPresetManager::Export(const fs::path& bundle, std::vector<PresetData> presets) const
{
    if (IPresetParamWrapper* wrapper = GetPresetParamWrapper())
    {
        const PresetDataId& current = mCurrentPreset.mId;
        const auto edited = std::find_if(presets.begin(), presets.end(), [&](const PresetData& p) {
            return p.mId.mPackName == current.mPackName && p.mId.mName == current.mName;
        });
        if (edited != presets.end())
            *edited = wrapper->GetCurrentPresetData(0, 0);
    }
    return PresetData::Export(bundle, std::move(presets), [this](PresetData& preset, std::vector<FileToExport>& files) {
        CollectFilesToExport(preset, files, false);
    });
}

bool BasicPresetManager::SavePresetFileAndUpdatePresetList(const PresetData& preset, int part, bool keepVersionTexts,
                                                       bool refreshFlag)
{
    (void)part;
    (void)keepVersionTexts;
    (void)refreshFlag;
    PresetData copy = preset;
    bool saved = false;
    try
    {
        saved = SaveToFile(copy, GetLibraryFolder(copy.mId));
    }
    catch (const std::exception& e)
    {
        PM_ERROR("SavePresetFileAndUpdatePresetList", e.what());
    }
    if (!saved)
    {
        PM_ERROR("SavePresetFileAndUpdatePresetList", "could not save to file ", PresetData::ToDebugString(copy.mId));
        return false;
    }
    mSuppressBrowserRefresh = false;
    return true;
}

std::string BasicPresetManager::GetLibraryRoot() const
{
    return GetPresetsRootFolder();
}
} // namespace Korvane::JuceKorvaneLib
