// PresetBrowserController: upkeep of the library around the population pass: the factory library
// installed into a new library, liked factory presets carried into their side files, presets of
// renamed instruments marked, and variation keys that point nowhere repaired.

#include "PresetBrowser/controller/PresetBrowserController.h"

#include "Preset/vocabulary/InstrumentNames.h"
#include "Preset/vocabulary/InstrumentTable.h"
#include "Preset/files/PresetFiles.h"
#include "PresetBrowser/database/PresetDatabase.h"
#include "PresetBrowser/database/ProductResources.h"

#include <CLog.h>
#include <Resources.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace Korvane::JuceKorvaneLib
{
namespace
{
namespace fs = std::filesystem;

constexpr const char* kFactoryEditFolder = "FactoryEdit";
constexpr const char* kMigrationMarker = "info.txt";
constexpr int32_t kLastInstrumentId = 101;

/// The factory packs of an instrument, to tell its factory presets apart in queries.
std::vector<std::string> FactoryPackListOf(int32_t instrumentId)
{
    if (instrumentId == kOwnBrowserInstrumentId)
        return GetFactoryBankNames();
    if (instrumentId > 0 && instrumentId < 102 && GetInstrumentInfo(static_cast<uint32_t>(instrumentId)).mCategory == 5)
        return {"Factory", "Mono", "Stereo", "MonoToStereo"};
    return {"Factory", "Vintage Factory"};
}
} // namespace

std::string FindProductResourcesFolder()
{
    std::string path;
    if (!Resources::GetInstance()->FindFile("descriptions.xml", path, false, true))
        return {};
    return fs::path(path).parent_path().string();
}

std::string PresetBrowserController::GetFactoryLibraryFolder() const
{
    if (mResourcesFolder.empty())
        return {};
    return (fs::path(mResourcesFolder) / "library").string();
}

PresetBrowserController::FactoryInstall PresetBrowserController::InstallFactoryLibrary()
{
    FactoryInstall result;
    const std::string source = GetFactoryLibraryFolder();
    const std::string library = GetLibraryFolder();
    std::error_code error;
    if (source.empty() || library.empty() || !fs::is_directory(source, error))
        return result;
    for (fs::recursive_directory_iterator it(source, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error))
    {
        std::error_code typeError;
        if (!it->is_regular_file(typeError))
            continue;
        const fs::path target = fs::path(library) / fs::relative(it->path(), source, typeError);
        // What the user's library holds already is the user's: never replaced.
        if (typeError || fs::exists(target, typeError))
            continue;
        const fs::path partial = target.string() + ".part";
        fs::create_directories(target.parent_path(), typeError);
        if (!typeError)
            fs::copy_file(it->path(), partial, fs::copy_options::overwrite_existing, typeError);
        if (!typeError)
            fs::rename(partial, target, typeError);
        if (typeError)
        {
            KLOG("init", kLogError, "Cannot install the factory preset file ", target.string(), " : ", typeError.message());
            std::error_code ignored;
            fs::remove(partial, ignored);
            // A file the product's resources cannot give is theirs to mend; a library that takes
            // no file (full, read only) is left unfilled, the rest for the next start.
            if (::access(it->path().c_str(), R_OK) != 0)
                continue;
            result.failure = typeError.message();
            break;
        }
        ++result.copied;
    }
    if (error)
        KLOG("init", kLogError, "Cannot read the factory library ", source, " : ", error.message());
    return result;
}

void PresetBrowserController::ExportFavoritesToFactoryEdit(int32_t instrumentId)
{
    if (!HasDatabase())
        return;
    PresetDatabase& database = GetDatabase();
    const std::vector<std::string> keys = database.QueryTexts(
        {"SELECT key_id FROM Preset_Id WHERE favorite = 1 and instrument_key = ?", {int64_t {instrumentId}}});
    for (const std::string& key : keys)
    {
        const std::string path = database.GetPresetFilePath(std::strtoll(key.c_str(), nullptr, 10));
        PresetDataId id;
        if (path.empty() || !ReadPresetId(path, id, 3))
            continue;
        // A user preset keeps its liked flag in its own file; only factory presets have side files.
        if (!id.mIsFactory)
            continue;
        id.mIsLiked = true;
        try
        {
            WriteFactoryModified(path, id);
        }
        catch (const std::exception& e)
        {
            KLOG("preset", kLogError, "Cannot keep the liked flag of ", path, " : ", e.what());
        }
    }
}

void PresetBrowserController::MigrateFavorites()
{
    const fs::path library = GetLibraryFolder();
    if (library.empty())
        return;
    const fs::path factoryEdit = library / kFactoryEditFolder;
    const std::string ownName = GetOwnInstrumentFolderName();
    const fs::path marker = factoryEdit / ownName / kMigrationMarker;
    std::error_code error;
    if (GetInstrumentName(kPresetPlayerInstrumentId, true) == ownName)
    {
        const std::string programData = Resources::GetInstance()->GetProgramDataFolder();
        for (int32_t id = 0; id <= kLastInstrumentId; ++id)
        {
            const std::string name = GetInstrumentName(static_cast<uint32_t>(id), true);
            if (name.empty() || !fs::is_directory(library / name, error))
                continue;
            if (!fs::exists(marker, error) ||
                (!fs::exists(factoryEdit / name / kMigrationMarker, error) && !programData.empty() &&
                 fs::is_directory(fs::path(programData) / "Korvane" / name, error)))
                ExportFavoritesToFactoryEdit(id);
        }
    }
    if (fs::exists(marker, error))
        return;
    ExportFavoritesToFactoryEdit(static_cast<int32_t>(GetInstrumentIdByName(ownName)));
    fs::create_directories(marker.parent_path(), error);
    std::ofstream(marker).flush();
}

void PresetBrowserController::MarkRenamedInstrumentPresets(const std::map<std::string, std::string>& renames)
{
    if (renames.empty() || !HasDatabase())
        return;
    SqlText conditions;
    for (const auto& [oldName, newName] : renames)
    {
        const uint32_t id = GetInstrumentIdByName(newName);
        if (id == 0)
            continue;
        if (!conditions.empty())
            conditions += SqlText(" OR ");
        conditions += SqlText("(instrument_key = ").Bind(int64_t {id});
        conditions += SqlText(" AND pack IN (SELECT key_id FROM Packs p WHERE p.name IN ");
        conditions += SqlInList(FactoryPackListOf(static_cast<int32_t>(id)));
        conditions += SqlText(") AND file_path LIKE ").Bind("%preset/" + EscapeLikePattern(oldName) + "/Factory/%");
        conditions += SqlText(std::string(kLikeEscape) + ")");
    }
    if (!conditions.empty())
        GetDatabase().execute(SqlText("UPDATE Preset_Id SET instrument_renamed = 1 WHERE ") + conditions);
}

void PresetBrowserController::FixVariationKeys(int32_t instrumentId)
{
    if (!HasDatabase())
        return;
    // A variation that is gone (or belongs to another instrument) leaves the preset on the plain
    // instrument.
    GetDatabase().execute("UPDATE Preset_Id SET instrument_variation_key_id = 1 WHERE instrument_key = ? AND "
                          "instrument_variation_key_id != 1 AND instrument_variation_key_id NOT IN (SELECT key_id FROM "
                          "Variations WHERE instrument_id = ?)",
                          {int64_t {instrumentId}, int64_t {instrumentId}});
}

} // namespace Korvane::JuceKorvaneLib
