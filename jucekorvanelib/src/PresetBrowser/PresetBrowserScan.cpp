// PresetBrowserController: the population pass that brings the preset database in line with the
// library folders and the resource files, and the scan of one instrument folder. Runs on the
// start-up task's thread with its own connection; touches no state of the message thread (its
// results travel in a PopulationResult).

#include "PresetBrowser/PresetBrowserController.h"

#include "Json/PlaylistFile.h"
#include "Preset/InstrumentNames.h"
#include "Preset/InstrumentTable.h"
#include "Preset/PresetArchive.h"
#include "Preset/PresetData.h"
#include "Preset/PresetVocabulary.h"
#include "Preset/UserNotices.h"
#include "Json/PlaylistFile.h"
#include "Json/TagFile.h"
#include "PresetBrowser/PresetDatabase.h"

#include <CException.h>
#include <CLog.h>
#include <FileContents.h>
#include <xml_tools.h>

#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace Korvane::JuceKorvaneLib
{
namespace
{
namespace fs = std::filesystem;

/// Folders of the library that are no instrument's presets.
constexpr const char* kNotInstrumentFolders[] = {"FactoryEdit", "tmp", "Shared"};
constexpr const char* kPlaylistsFolder = "Playlists";
/// Records written between two commits of a scan.
constexpr int kRecordsPerCommit = 33;

bool EqualsIgnoringCase(const std::string& left, const std::string& right)
{
    return left.size() == right.size() &&
           std::equal(left.begin(), left.end(), right.begin(), [](char a, char b) {
               return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
           });
}

/// The folders directly in `folder` (links followed), in the file system's order.
std::vector<fs::path> SubFolders(const fs::path& folder)
{
    std::vector<fs::path> folders;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        std::error_code typeError;
        if (it->is_directory(typeError))
            folders.push_back(it->path());
    }
    return folders;
}

void AdvanceUpdateCounter(PresetDatabase& database)
{
    database.RunInTransaction([&] {
        std::string value;
        int64_t time = 0;
        database.GetStatus("UpdateCounter", value, time);
        database.SetStatus("UpdateCounter", std::to_string(std::strtoll(value.c_str(), nullptr, 10) + 1));
    });
}

/// The featured presets listed by an instrument's "presets.featured.xml": (path, ignore if
/// missing) in file order. Throws for a malformed file (before anything was changed).
std::vector<std::pair<std::string, bool>> ReadFeaturedList(const std::string& file, const std::string& library)
{
    std::vector<std::pair<std::string, bool>> entries;
    std::unique_ptr<XmlTools::Document> document;
    std::string buffer;
    const XmlTools::Node* root = XmlTools::LoadRootNode(file, document, buffer, false);
    if (root == nullptr)
        return entries;
    for (const XmlTools::Node* item = root->first_node("item"); item != nullptr; item = item->next_sibling("item"))
    {
        const XmlTools::Attribute* ignore = item->first_attribute("ignore-not-existing");
        entries.emplace_back(library + XmlTools::GetRequiredStringAttribute(item, "path"),
                             ignore != nullptr && XmlTools::ParseBool(ignore->value(), "item", "ignore-not-existing"));
    }
    return entries;
}

struct DescriptionItem
{
    std::string mTable;
    std::string mName;
    std::string mDescription;
};

std::vector<DescriptionItem> ReadDescriptions(const std::string& file)
{
    std::vector<DescriptionItem> items;
    std::unique_ptr<XmlTools::Document> document;
    std::string buffer;
    const XmlTools::Node* root = XmlTools::LoadRootNode(file, document, buffer, false);
    if (root == nullptr)
        return items;
    for (const XmlTools::Node* item = root->first_node("item"); item != nullptr; item = item->next_sibling("item"))
        items.push_back({XmlTools::GetRequiredStringAttribute(item, "table_display_name"),
                         XmlTools::GetRequiredStringAttribute(item, "name"),
                         XmlTools::GetRequiredStringAttribute(item, "description")});
    return items;
}
} // namespace

/// One file of a scan to write: its identity, its path, its key (0 for a new file), its time.
struct ScannedPresetFile
{
    PresetDataId mId;
    std::string mPath;
    int64_t mKey = 0;
    int64_t mLastWrite = 0;
    bool mInPlaylist = false;
};

/// What one scan collects: the stored save times (the entries of changed files that cannot be
/// read are removed), the names the files use, the changed and the new files in visit order, and
/// whether the files visited now lie in a playlist.
struct PresetScanContext
{
    PresetFileTimes& mFileTimes;
    ScanVocabulary mVocabulary;
    std::deque<ScannedPresetFile> mChanged;
    bool mInPlaylist = false;
    std::deque<ScannedPresetFile> mAdded;
};

std::string PresetBrowserController::GetOwnInstrumentFolderName() const
{
    return GetInstrumentName(static_cast<uint32_t>(mInstrumentId), true);
}

void PresetBrowserController::CheckVariationsOnDB(int32_t& variationKey, bool& active)
{
    variationKey = 1;
    active = false;
    std::vector<std::string> names;
    if (!InstrumentVariations::Get().Find(static_cast<uint32_t>(mInstrumentId), names) || names.empty())
        return;
    variationKey = static_cast<int32_t>(GetDatabase().GetVariationKey(0, mInstrumentId));
    active = variationKey > 1;
}

bool PresetBrowserController::ReadPresetIdForScan(ScanVocabulary& vocabulary, const std::string& path,
                                                  PresetDataId& id, const std::string& fileName, bool newFile,
                                                  bool inPlaylist)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    try
    {
        // The whole preset must read, not only its identity at the beginning, or the list would
        // show a preset (under the name its first bytes hold) that does not load. One read of the
        // file gives both.
        const std::streamoff size = in.tellg();
        std::string bytes(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
        in.seekg(0);
        if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
            throw std::runtime_error("the file could not be read");
        PresetData whole;
        ReadPresetDataFromString(whole, bytes);
        id = std::move(whole.mId);
    }
    catch (const std::exception& e)
    {
        KLOG("preset", kLogWarning, "Cannot read the preset ", path, " : ", e.what());
        UserNotices::Get().PostUnreadablePresetFile(path, true);
        return false;
    }
    if (id.mType.empty() || id.mSubtype.empty())
        id.FillTypeAndSubtypeV2();
    if (!inPlaylist)
    {
        // The folders say where the preset belongs (<instrument>/<group>/<pack>/<file>): the
        // record is corrected in memory only; the file is never rewritten by a scan.
        const fs::path file(path);
        id.mPackName = file.parent_path().filename().string();
        id.mIsFactory = file.parent_path().parent_path().filename().string() == "Factory";
        if (id.mInstrumentId == 0)
            id.mInstrumentId = static_cast<int32_t>(
                GetInstrumentIdByName(file.parent_path().parent_path().parent_path().filename().string()));
    }
    if (newFile && id.mSoundDesigner.empty())
        id.mSoundDesigner = fileName;
    vocabulary.Add(id);
    return true;
}

bool PresetBrowserController::ScanPresetFile(PresetScanContext& context, const std::filesystem::directory_entry& entry)
{
    const fs::path& path = entry.path();
    const std::string name = path.filename().string();
    if (name.size() >= 2 && name.front() == '.')
        return false;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    const int64_t lastWrite = static_cast<int64_t>(status.st_mtime);
    const std::string key = path.string();
    const auto known = context.mFileTimes.find(key);
    PresetDataId id;
    if (known == context.mFileTimes.end())
    {
        if (!ReadPresetIdForScan(context.mVocabulary, key, id, name, true, context.mInPlaylist))
            return false;
        context.mAdded.push_back({std::move(id), key, 0, lastWrite, context.mInPlaylist});
        return true;
    }
    const std::string& stored = known->second.first;
    char* end = nullptr;
    const unsigned long long storedTime = std::strtoull(stored.c_str(), &end, 10);
    if (stored.empty() || end == nullptr || *end != '\0')
        return false;
    if (static_cast<int64_t>(storedTime) == lastWrite)
        return true;
    if (!ReadPresetIdForScan(context.mVocabulary, key, id, name, false, context.mInPlaylist))
    {
        context.mFileTimes.erase(known);
        return false;
    }
    context.mChanged.push_back(
        {std::move(id), key, std::strtoll(known->second.second.c_str(), nullptr, 10), lastWrite, context.mInPlaylist});
    return true;
}

bool PresetBrowserController::processPresetsFiles(const std::string& root, PresetFileTimes& fileTimes,
                                                  const std::string& packFilter, bool hideAll)
{
    std::error_code error;
    if (!fs::is_directory(root, error))
    {
        KLOG("preset", kLogError, "[DIR NOT FOUND] Cannot process presets \"", root, "\"");
        return false;
    }
    if (mStopRequested)
        return false;

    PresetScanContext context {fileTimes, {}, {}, false, {}};
    const std::string instrument = fs::path(root).filename().string();
    std::vector<std::unique_ptr<PlaylistFile>> playlists;

    const auto scanFolderFiles = [&](const fs::path& folder) {
        std::error_code listError;
        for (fs::directory_iterator it(folder, listError), end; !listError && it != end; it.increment(listError))
        {
            if (mStopRequested)
                return;
            ScanPresetFile(context, *it);
        }
    };

    for (const fs::path& group : SubFolders(root))
    {
        if (mStopRequested)
            break;
        context.mInPlaylist = group.filename() == kPlaylistsFolder;
        if (context.mInPlaylist)
        {
            // <Playlists>/<playlist>/<song>/<item>/<preset file>: each playlist takes the presets
            // lying in its item folders (the first preset of each). Stray files are left alone.
            for (const fs::path& folder : SubFolders(group))
            {
                std::unique_ptr<PlaylistFile> playlist = OpenScannedPlaylist(folder.filename().string(), instrument);
                for (const fs::path& song : SubFolders(folder))
                {
                    std::vector<std::pair<std::string, std::string>> presets;
                    for (const fs::path& item : SubFolders(song))
                    {
                        std::error_code listError;
                        for (fs::directory_iterator it(item, listError), end; !listError && it != end;
                             it.increment(listError))
                            if (!mStopRequested && ScanPresetFile(context, *it))
                            {
                                presets.emplace_back(item.filename().string(), it->path().string());
                                break;
                            }
                    }
                    if (playlist != nullptr)
                        playlist->AddSongPresetsFromDisk(song.filename().string(), presets);
                }
                if (playlist != nullptr)
                    playlists.push_back(std::move(playlist));
            }
            continue;
        }
        for (const fs::path& pack : SubFolders(group))
            if (packFilter.empty() || EqualsIgnoringCase(pack.filename().string(), packFilter))
                scanFolderFiles(pack);
    }

    const ScanVocabulary& vocabulary = context.mVocabulary;
    const std::deque<ScannedPresetFile>& changed = context.mChanged;
    const std::deque<ScannedPresetFile>& added = context.mAdded;
    if (added.empty() && changed.empty())
        return false;

    PresetDatabase& database = GetDatabase();
    {
        ScopedTransaction lookups(database);
        database.InsertVocabulary(vocabulary);
        if (!lookups.Commit())
            throw DatabaseError(5, "The library's names could not be written");
    }
    LookupKeys keys;
    database.LoadLookupKeys(keys);

    ScopedTransaction presets(database);
    int counter = 0;
    const auto afterRecord = [&] {
        if (counter == kRecordsPerCommit - 1)
        {
            counter = 0;
            if (presets.Began())
                database.CommitAndBegin();
        }
        else
            ++counter;
    };
    for (const ScannedPresetFile& record : changed)
    {
        if (mStopRequested)
            break;
        updatePresetFromFile(record.mId, record.mKey, record.mPath, keys, record.mLastWrite,
                             record.mInPlaylist || hideAll);
        afterRecord();
    }
    for (const ScannedPresetFile& record : added)
    {
        if (mStopRequested)
            break;
        addPresetFromFile(record.mId, record.mPath, keys, record.mLastWrite, false, record.mInPlaylist || hideAll);
        afterRecord();
    }
    if (!presets.Commit())
        throw DatabaseError(5, "The scanned presets could not be written");
    // The presets of the playlists have their rows now: the playlists' entries are linked to
    // them (the playlist files stay as they are).
    for (const std::unique_ptr<PlaylistFile>& playlist : playlists)
        playlist->UpdateDatabase();
    return true;
}

std::unique_ptr<PlaylistFile> PresetBrowserController::OpenScannedPlaylist(const std::string& name,
                                                                         const std::string& instrument)
{
    try
    {
        auto playlist = std::make_unique<PlaylistFile>(name, instrument, this, true, false);
        playlist->BindToFolder(instrument);
        return playlist;
    }
    catch (const std::exception& e)
    {
        KLOG("playlists", kLogError, "[PresetBrowserController::processPresetsFiles] The playlist folder ", name,
             " is not registered: ", e.what());
        return nullptr;
    }
}

int64_t PresetBrowserController::addPresetFromFile(const PresetDataId& id, const std::string& path,
                                                   const LookupKeys& keys, int64_t lastWrite, bool flag, bool hidden)
{
    (void)flag;
    return GetDatabase().InsertPresetRow(id, path, keys, lastWrite, hidden);
}

void PresetBrowserController::updatePresetFromFile(const PresetDataId& id, int64_t key, const std::string& path,
                                                   const LookupKeys& keys, int64_t lastWrite, bool hidden)
{
    try
    {
        GetDatabase().UpdatePresetRow(key, id, path, keys, lastWrite, hidden);
    }
    catch (const DatabaseError& e)
    {
        // A busy database fails the whole batch (it is retried); any other failure skips the file.
        if (e.IsBusy())
            throw;
        KLOG("database", kLogError, "Error on updatePresetFromFile ", PresetData::ToDebugString(id));
    }
}

PopulationResult PresetBrowserController::populateDatabase()
{
    PopulationResult result;
    PresetDatabase& database = GetDatabase();
    // Whatever happens below, other instances must learn that the pass ended, and whether it got
    // through (told before the end, which the waiting instances look for).
    struct EndOfPass
    {
        PresetDatabase& database;
        bool finished = false;
        ~EndOfPass()
        {
            if (database.SetStatus(kUnfinishedPassStatus, finished ? "0" : "1") != 0
                || database.SetStatus("DBUpdate", "0") != 0 || database.SetStatus("UpdateCounter", "0") != 0)
                KLOG("database", kLogError, "Cannot mark the end of the library update");
            database.Checkpoint(0);
        }
    } end {database};

    if (mStopRequested)
    {
        result.mStopped = true;
        return result;
    }
    if (mImportLegacyPlaylists)
    {
        try
        {
            if (!mImportLegacyPlaylists())
                KLOG("init", kLogError, "[PresetBrowserController::populateDatabase] Couldn't parse legacy playlists");
            else
                result.mPlaylistsChanged = true;
        }
        catch (const std::exception& e)
        {
            KLOG("init", kLogError, "[PresetBrowserController::populateDatabase] Couldn't parse legacy playlists: ",
                 e.what());
        }
    }
    database.RemoveRowsOfMissingFiles();
    const std::string library = GetLibraryFolder();
    if (library.empty())
        return result;
    CheckVariationsOnDB(result.mVariationKey, result.mVariationFilterActive);
    PresetFileTimes fileTimes = database.GetPresetFileTimes(102);

    const std::string ownName = GetOwnInstrumentFolderName();
    std::error_code error;
    const auto scanInstrument = [&](const fs::path& folder) {
        const fs::path canonical = fs::canonical(folder, error);
        if (!error && processPresetsFiles(canonical.string(), fileTimes, "", false))
        {
            AdvanceUpdateCounter(database);
            result.mLibraryChanged = true;
        }
    };
    if (!ownName.empty() && fs::is_directory(fs::path(library) / ownName, error))
    {
        scanInstrument(fs::path(library) / ownName);
        FixVariationKeys(mInstrumentId);
    }
    for (fs::directory_iterator it(library, error), endIt; !error && it != endIt && !mStopRequested;
         it.increment(error))
    {
        const std::string name = it->path().filename().string();
        if (name == ownName || std::find(std::begin(kNotInstrumentFolders), std::end(kNotInstrumentFolders), name) !=
                                   std::end(kNotInstrumentFolders))
            continue;
        std::error_code typeError;
        if (it->is_directory(typeError))
            scanInstrument(it->path());
    }
    if (mStopRequested)
    {
        result.mStopped = true;
        return result;
    }

    const auto step = [&](const char* name, const std::function<void()>& work) {
        try
        {
            work();
        }
        catch (const std::exception& e)
        {
            KLOG("database", kLogError, "[PresetBrowserController::populateDatabase] ", name, " failed: ", e.what());
        }
    };
    step("presets of renamed instruments", [&] { MarkRenamedInstrumentPresets(mInstrumentRenames); });
    step("types of old presets", [&] {
        std::vector<std::string> rows;
        database.execute("SELECT pi.key_id, pi.file_path, pi.hide_in_browser FROM Preset_Id pi "
                         "WHERE (pi.type_v2 = 0 OR pi.subtype_v2 = 0)",
                         CollectColumnTexts, &rows);
        ScanVocabulary vocabulary;
        std::vector<std::pair<int64_t, std::pair<std::string, PresetDataId>>> presets;
        std::vector<bool> hidden;
        for (std::size_t i = 0; i + 2 < rows.size() && !mStopRequested; i += 3)
        {
            PresetDataId id;
            const fs::path path(rows[i + 1]);
            hidden.push_back(rows[i + 2] == "1");
            const bool inPlaylist = path.string().find(std::string("/") + kPlaylistsFolder + "/") != std::string::npos;
            if (ReadPresetIdForScan(vocabulary, path.string(), id, path.filename().string(), false, inPlaylist))
                presets.push_back({std::strtoll(rows[i].c_str(), nullptr, 10), {path.string(), std::move(id)}});
            else
                hidden.pop_back();
        }
        if (presets.empty())
            return;
        database.RunInTransaction([&] {
            database.InsertVocabulary(vocabulary);
            LookupKeys keys;
            database.LoadLookupKeys(keys);
            for (std::size_t i = 0; i < presets.size(); ++i)
            {
                const auto& [key, entry] = presets[i];
                struct stat status {};
                if (::stat(entry.first.c_str(), &status) == 0)
                    database.UpdatePresetRow(key, entry.second, entry.first, keys,
                                             static_cast<int64_t>(status.st_mtime), hidden[i]);
            }
        });
    });
    step("featured presets", [&] {
        const fs::path canonicalLibrary = fs::canonical(library, error);
        const std::string file = (canonicalLibrary / ownName / "presets.featured.xml").string();
        if (error || !fs::exists(file, error))
            return;
        // Read the whole list first: a malformed file leaves the rows of the last start-up.
        const std::vector<std::pair<std::string, bool>> entries = ReadFeaturedList(file, canonicalLibrary.string());
        database.RunInTransaction([&] {
            database.execute("DELETE FROM Featured WHERE instrument_key = ?", {int64_t {mInstrumentId}});
            int64_t index = 1;
            for (const auto& [path, ignoreMissing] : entries)
            {
                if (const int64_t key = database.GetPresetKeyByFilePath(path); key != 0)
                    database.execute("INSERT OR IGNORE INTO Featured (instrument_key, preset_key, featured_idx) "
                                     "VALUES (?, ?, ?)",
                                     {int64_t {mInstrumentId}, key, index});
                else if (!ignoreMissing)
                    KLOG("database", kLogError, "Preset ", path, " from presets.featured.xml not found in db.");
                ++index;
            }
        });
    });
    step("descriptions", [&] {
        const std::string file = (fs::path(mResourcesFolder) / "descriptions.xml").string();
        if (mResourcesFolder.empty() || !fs::exists(file, error))
            return;
        const std::vector<DescriptionItem> items = ReadDescriptions(file);
        database.RunInTransaction([&] {
            for (const DescriptionItem& item : items)
                database.execute("INSERT INTO Descriptions (table_display_name, name, description) VALUES (?, ?, ?) "
                                 "ON CONFLICT (table_display_name, name) DO UPDATE SET description = excluded.description",
                                 {item.mTable, item.mName, item.mDescription});
        });
    });
    step("tags", [&] {
        const fs::path folder = fs::path(library) / "Shared" / "Tags";
        std::vector<std::string> names;
        for (fs::directory_iterator it(folder, error), endIt; !error && it != endIt; it.increment(error))
        {
            if (it->path().extension() != ".json")
                continue;
            try
            {
                const FileContents contents = ReadFileContents(it->path().string());
                if (!contents.Ok())
                    throw std::runtime_error(contents.error);
                const nlohmann::json tag = nlohmann::json::parse(contents.bytes);
                const std::string name = tag.value("name", it->path().stem().string());
                const std::string displayName = tag.value("display_name", name);
                const std::string color = tag.value("color", std::string("FFFFFF"));
                if (database.GetTagKey(name) == 0)
                    database.AddTag(name, displayName, color);
                else
                    database.UpdateTag(name, displayName, color, tag.value("idx", 0));
                database.SetTagShowInMenu(name, tag.value("show_in_menu", true));
                names.push_back(name);
            }
            catch (const std::exception& e)
            {
                KLOG("database", kLogError, "[INVALID JSON] The json file is not valid ", it->path().string(), " : ",
                     e.what());
            }
        }
        database.DeleteTagsOtherThan(names);
        database.execute("UPDATE OR IGNORE Types_V2 SET name = 'Lead' WHERE name = 'Synth Lead'");
    });
    if (mDatabaseSetAside)
        step("tags and playlists of the new database", [&] {
            // The files are the truth: a database built anew lists what they hold, the presets
            // of each tag and every playlist with its songs and entries.
            for (const JsonData::Tag& tag : TagFile::DefaultTags())
                if (!TagFile(tag.name, this).SyncDatabase())
                    KLOG("database", kLogError, "The presets of the tag ", tag.name, " could not be listed");
            for (const fs::path& instrument : SubFolders(library))
                for (const fs::path& playlist : SubFolders(instrument / kPlaylistsFolder))
                {
                    const std::string name = playlist.filename().string();
                    if (!fs::is_regular_file(playlist / (name + ".json"), error))
                        continue;
                    PlaylistFile file(name, instrument.filename().string(), this, true, true);
                    if (!file.SyncDatabase())
                        KLOG("database", kLogError, "The playlist ", name, " could not be listed");
                    result.mPlaylistsChanged = true;
                }
        });
    result.mStopped = mStopRequested;
    end.finished = !result.mStopped;
    return result;
}

} // namespace Korvane::JuceKorvaneLib
