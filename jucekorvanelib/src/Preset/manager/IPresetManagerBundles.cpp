// The preset manager's import and export of preset bundles and its writing into the library.
#include "Preset/manager/IPresetManager.h"

#include "Preset/vocabulary/InstrumentNames.h"
#include "Preset/files/PresetFiles.h"
#include "Preset/files/PresetFolders.h"
#include "Preset/records/PresetSlotConversions.h"
#include "Preset/files/PresetPackValidation.h"
#include "Preset/vocabulary/PresetVocabulary.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "PresetBrowser/database/PresetDatabase.h"

#include <CLog.h>
#include <FileContents.h>
#include <GuiSharedConstants.h>
#include <Resources.h>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace Korvane::JuceKorvaneLib
{
namespace fs = std::filesystem;

namespace
{
constexpr std::size_t kMaxPackNameLength = 24;

#define PM_ERROR(operation, ...) KLOG("preset", kLogError, "IPresetManager:", __LINE__, " [", operation, "] ", __VA_ARGS__)

/// Asks the browser's preset database: on the browser's own thread through the browser's
/// database, elsewhere through a connection of the calling thread, closed afterwards. Either way a
/// change of the library it commits is told to the other instances on the library. False without
/// a browser or a database, or when the database failed (logged).
template <typename Question>
bool AskLibraryDatabase(PresetBrowserController* browser, Question question)
{
    if (browser == nullptr || browser->GetDatabasePath().empty())
        return false;
    try
    {
        if (browser->HasDatabase() && browser->GetDatabase().IsChangeListenerThread())
            return question(browser->GetDatabase());
        PresetDatabase database(browser->GetDatabasePath());
        database.SetChangeListener([&database] { database.AdvanceUpdateCounter(); });
        return question(database);
    }
    catch (const DatabaseError& e)
    {
        KLOG("database", kLogError, "The preset database could not answer: ", e.what());
        return false;
    }
}

/// The variation index from the instrument's selector parameter (its value times the number of
/// variations); instrument 7 is multi on any variation but the first.
void SetVariationFromSelector(PresetData& preset)
{
    PresetDataId& id = preset.mId;
    id.mVariationIdx = 0;
    const auto instrument = static_cast<uint32_t>(id.mInstrumentId);
    std::string selector;
    std::vector<std::string> names;
    InstrumentVariations& variations = InstrumentVariations::Get();
    if (!variations.FindSelector(instrument, selector) || !variations.Find(instrument, names))
    {
        if (id.mInstrumentId == 7)
            id.mMode = 0;
        return;
    }
    const auto value = preset.mValues.find(selector);
    if (value == preset.mValues.end())
        return;
    id.mVariationIdx = VariationIndexFromValue(value->second, static_cast<int32_t>(names.size()));
    if (id.mInstrumentId == 7)
        id.mMode = id.mVariationIdx != 0 ? 1 : 0;
}
} // namespace

bool IPresetManager::Import(const fs::path& bundle, std::vector<PresetData>& presets, std::vector<PresetDataId>& ids)
{
    RecordUsage("Preset", "Import Files", {"1"});
    bool read = false;
    std::exception_ptr notABundle;
    try
    {
        read = PresetData::Import(bundle, presets, ids, [this](PresetData& preset, std::vector<FileToImport>& files) {
            ImportAdditionalFiles(preset, files, false);
        });
    }
    catch (const std::exception&)
    {
        notABundle = std::current_exception();
    }
    // A single preset file (an exported preset is a bundle; a preset copied out of a library is
    // not) joins the user's library as a bundle of one preset does. One that a newer release
    // wrote is refused: this version can neither load it nor copy it into the library without
    // rewriting it, which would drop what it does not know.
    PresetData single;
    if (!read && ids.empty())
    {
        const FileContents contents = ReadFileContents(bundle.string());
        if (contents.Ok() && IsPresetFromNewerRelease(contents.bytes))
            throw std::runtime_error("It is a preset of a newer version of the plug-in, which this version cannot open");
    }
    if (!read && ids.empty() && ReadPresetFile(bundle.string(), single, kUpgradeOnRead))
    {
        presets = {single};
        read = true;
    }
    else if (notABundle)
        std::rethrow_exception(notABundle);
    if (read)
        AddPresetsToDataBase(presets, true);
    return read;
}

std::string IPresetManager::GetNameBase(const std::string& name)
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

std::string IPresetManager::GetLibraryFolder(const PresetDataId& id) const
{
    return GetLibraryRoot() + "/" + GetInstrumentName(static_cast<uint32_t>(id.mInstrumentId), true);
}

bool IPresetManager::PresetExistsInLibrary(const PresetDataId& id, bool factoryToo) const
{
    // What the browser's database lists, and the files on disk it may not list yet: an import
    // never writes over a preset.
    if (AskLibraryDatabase(FindPresetBrowserController(),
                           [&](PresetDatabase& database) { return database.PresetExists(id, !factoryToo); }))
        return true;
    std::error_code ec;
    const std::string folder = GetLibraryFolder(id);
    if (fs::exists(GetPresetPackPath(id, folder, false), ec))
        return true;
    return factoryToo && fs::exists(GetPresetPackPath(id, folder, true), ec);
}

bool IPresetManager::PackExistsInLibrary(const PresetDataId& id) const
{
    if (AskLibraryDatabase(FindPresetBrowserController(),
                           [&](PresetDatabase& database) { return database.PackNameExists(id.mPackName); }))
        return true;
    std::error_code ec;
    const std::string folder = GetLibraryFolder(id);
    return fs::exists(fs::path(folder) / "User" / id.mPackName, ec) || fs::exists(fs::path(folder) / "Factory" / id.mPackName, ec);
}

void IPresetManager::AddPresetsToDataBase(std::vector<PresetData>& presets, bool keepVersionTexts)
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
        const fs::path folder = Resources::GetUserPackImageFolder();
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
            const auto nameTaken = [this](const PresetDataId& id) {
                return AskLibraryDatabase(FindPresetBrowserController(),
                                          [&](PresetDatabase& database) { return database.PresetNameExists(id.mName); }) ||
                       PresetExistsInLibrary(id, false);
            };
            for (int f = 1; nameTaken(preset.mId); ++f)
                preset.mId.mName = name + "_" + std::to_string(f);
        }
        preset.mId.mIsFactory = false;
        mSuppressBrowserRefresh = true;
        if (!SavePresetFileAndUpdatePresetList(preset, 0, keepVersionTexts, false))
            PM_ERROR("AddPresetsToDataBase", "Import : could not save to file ", PresetData::ToDebugString(preset.mId));
    }
    mSuppressBrowserRefresh = false;
    // The rows went into the database the other instances share, which told them at each commit.
    if (PresetBrowserController* browser = FindPresetBrowserController())
        browser->UpdateSmartFilledControllers(true);
}

PresetData::ExportResult IPresetManager::Export(const fs::path& bundle, std::vector<PresetData> presets)
{
    if (GetPresetParamWrapper() != nullptr)
    {
        const PresetDataId& current = mPresetState.preset.mId;
        const auto edited = std::find_if(presets.begin(), presets.end(), [&](const PresetData& p) {
            return p.mId.mPackName == current.mPackName && p.mId.mName == current.mName;
        });
        if (edited != presets.end())
            *edited = GetCurrentPresetDataOfPart(0);
    }
    return PresetData::Export(bundle, std::move(presets), [this](PresetData& preset, std::vector<FileToExport>& files) {
        CollectFilesToExport(preset, files, false);
    });
}

bool IPresetManager::SavePresetFileAndUpdatePresetList(const PresetData& preset, int part, bool keepVersionTexts,
                                                       bool refreshFlag)
{
    PresetData copy = preset;
    // A part of the preset player's multi is saved as the single it holds.
    if (part > 0)
        ConvertTesserineSlotToPluginSingle(copy, static_cast<uint32_t>(part), false);
    SetVariationFromSelector(copy);
    UpdateInstrumentPartsFromChildren(copy);
    // The version texts come from the instrument's parameters; without a wrapper the record keeps its own.
    if (!keepVersionTexts && mPresetParamWrapper != nullptr)
        StampPresetVersions(*mPresetParamWrapper, copy);
    PresetBrowserController* browser = FindPresetBrowserController();
    std::string registered;
    bool saved = false;
    try
    {
        if (copy.mId.mPlaylistPreset != 0)
        {
            // A playlist preset goes back to the file it was loaded from, and only when that
            // file lies in the library: never to whatever entry the playlist shows meanwhile.
            copy.mId.mPlaylistMappingInitialized = true;
            registered = mCurrentPresetFilePath;
            // That file is the edited preset's: another preset never goes there.
            const PresetDataId& edited = mPresetState.preset.mId;
            if (!registered.empty()
                && (copy.mId.mName != edited.mName || copy.mId.mInstrumentId != edited.mInstrumentId
                    || edited.mPlaylistPreset == 0))
            {
                PM_ERROR("SavePresetFileAndUpdatePresetList", "the playlist preset is not the one loaded from ", registered);
                registered.clear();
            }
            if (!registered.empty() && !IsPathBelow(registered, GetLibraryRoot()))
            {
                PM_ERROR("SavePresetFileAndUpdatePresetList", "the playlist preset's file is outside the library ", registered);
                registered.clear();
            }
            saved = SaveToFileFromFullPath(copy, registered);
        }
        else
        {
            const std::string folder = GetLibraryFolder(copy.mId);
            // The path of the file SaveToFile writes (below "Factory" for a factory preset).
            registered = GetPresetPackPath(copy.mId, folder, copy.mId.mIsFactory);
            saved = SaveToFile(copy, folder);
        }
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
    // The database lists the file that was written (a sound designer's factory preset lies below
    // "Factory"); it is made ready first when it is new.
    if (browser != nullptr && browser->CreateDatabaseFile())
        AskLibraryDatabase(browser, [&](PresetDatabase& database) { return database.RegisterPresetFile(copy.mId, registered); });
    if (!mSuppressBrowserRefresh && browser != nullptr)
    {
        browser->UpdateSmartFilledControllers(false);
        browser->RunFilterQuery(1, refreshFlag);
    }
    mSuppressBrowserRefresh = false;
    return true;
}

std::string IPresetManager::GetLibraryRoot() const
{
    return GetPresetsRootFolder();
}
} // namespace Korvane::JuceKorvaneLib
