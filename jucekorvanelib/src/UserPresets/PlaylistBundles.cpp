// PlaylistController: playlist bundles (a deflated ZIP of the playlist's folder) out and in, and
// the preset player's concert bundles in.

#include "UserPresets/PlaylistController.h"

#include "Json/PlaylistFile.h"
#include "Preset/vocabulary/InstrumentNames.h"
#include "Preset/vocabulary/InstrumentTable.h"
#include "Preset/files/PresetFiles.h"
#include "PresetBrowser/database/DatabaseGuard.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "PresetBrowser/database/PresetDatabase.h"
#include "UserPresets/PlaylistLegacyImporter.h"

#include <CException.h>
#include <CLog.h>
#include <FileContents.h>
#include <PathFunctions.h>
#include <ZipFile.h>
#include <xml/xml_tools.h>

#include <juce_events/juce_events.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace Korvane::JuceKorvaneLib
{
namespace
{
constexpr const char* kLegacyConcertFolder = "Playlist";
constexpr const char* kLegacyConcertFile = "plugin.concert.xml";

/// The last component without the part from its last "."; "." and ".." stay whole, a name whose
/// only "." is its first character gives "".
std::string BundleStem(const std::string& path)
{
    const std::string name = GetFileName(path);
    if (name == "." || name == "..")
        return name;
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

bool IsSafeLegacyPath(const std::string& path)
{
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos)
        return false;
    for (const auto& part : fs::path(path))
        if (part == "..")
            return false;
    return true;
}

/// The folders (`folders`) or the regular files directly inside `folder`, in no given order; a
/// folder that cannot be listed gives none.
std::vector<fs::path> ListPlaylistEntries(const fs::path& folder, bool folders)
{
    std::vector<fs::path> entries;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        std::error_code kind;
        if (folders ? it->is_directory(kind) : it->is_regular_file(kind))
            entries.push_back(it->path());
    }
    return entries;
}

bool IsPlainLegacyName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
        && name.find('\\') == std::string::npos;
}
} // namespace

// ----- export -----

bool PlaylistController::Export(const std::string& playlist, const std::string& destination,
                                const std::string& entryName)
{
    if (!HasLibrary() || !IsPlainEntryName(playlist))
        return false;
    const PlaylistFile file = OpenPlaylistFile(playlist);
    const fs::path folder = GetParentFolder(file.GetPath());
    try
    {
        ZipFile zip;
        std::set<std::string> names;
        for (fs::recursive_directory_iterator it(folder), end; it != end; ++it)
            names.insert(it->path().lexically_relative(folder).generic_string() + (it->is_directory() ? "/" : ""));
        for (const std::string& name : names)
        {
            std::string content;
            if (name.back() != '/')
            {
                FileContents contents = ReadFileContents((folder / name).string());
                if (!contents.Ok())
                    throw std::runtime_error(contents.error);
                content = std::move(contents.bytes);
            }
            if (!zip.AddFileContent(entryName + "/" + name, std::move(content), true))
                throw std::runtime_error("cannot add " + name);
        }
        if (!zip.WriteToFile(destination))
            throw std::runtime_error("cannot write the file");
    }
    catch (const std::exception& e)
    {
        KLOG("playlists", kLogError, "[PlaylistFile::Export] Couldn't zip : ", destination, " : ", e.what());
        return false;
    }
    std::error_code error;
    if (fs::exists(destination, error))
        return true;
    KLOG("playlists", kLogError, "[PlaylistFile::Export] Couldn't zip : ", destination);
    return false;
}

// ----- import -----

bool PlaylistController::IsImportRunning() const { return mImportRunning; }

void PlaylistController::StopImport()
{
    mImportStop.store(true);
    if (mImportWorker.joinable())
        mImportWorker.join();
}

bool PlaylistController::ImportStopsAt(const char* step) const
{
    if (!mImportStop.load())
        return false;
    KLOG("playlists", kLogWarning, "[PlaylistController::Import] stopped ", step, ": the controller closes");
    return true;
}

void PlaylistController::ImportAsync(const std::string& bundlePath, std::function<void(bool)> done)
{
    if (mImportStop.load())
    {
        KLOG("playlists", kLogError, "[PlaylistController::Import] The controller closes, no import : ", bundlePath);
        done(false);
        return;
    }
    if (mImportRunning.exchange(true))
    {
        KLOG("playlists", kLogError, "[PlaylistController::Import] An import is running already : ", bundlePath);
        done(false);
        return;
    }
    // The previous worker has posted its result and ends on its own.
    if (mImportWorker.joinable())
        mImportWorker.join();
    std::weak_ptr<bool> alive = mAlive;
    mImportWorker = std::thread([this, alive, path = bundlePath, done = std::move(done)] {
        bool imported = false;
        try
        {
            RunGuardingDatabase("PlaylistController::Import", DatabaseCaller::kBackground,
                                [&] { imported = ImportInNewThread(path); });
        }
        catch (const std::exception& e)
        {
            KLOG("playlists", kLogError, "[PlaylistController::Import] ", path, " : ", e.what());
        }
        catch (...)
        {
            KLOG("playlists", kLogError, "[PlaylistController::Import] ", path, " : unknown failure");
        }
        const bool posted = juce::MessageManager::callAsync([this, alive, imported, done] {
            if (alive.expired())
                return;
            mImportRunning = false;
            if (imported)
                RefreshPlaylists();
            done(imported);
        });
        if (!posted)
            mImportRunning = false; // the message loop has ended: nobody waits for the answer
    });
}

bool PlaylistController::ImportInNewThread(std::string bundlePath)
{
    struct ConnectionCloser
    {
        PresetBrowserController* mBrowser;
        ~ConnectionCloser()
        {
            if (mBrowser != nullptr && mBrowser->HasDatabase())
                mBrowser->GetDatabase().CloseConnection();
        }
    } closer {mPresetBrowser};
    if (mPresetBrowser == nullptr)
        return false;
    const std::string root = GetLibraryRoot(*mPresetBrowser);
    const std::string playlists = NormalizePath(root + "/" + mInstrumentName + "/Playlists", true);
    fs::create_directories(playlists);
    std::string stem = BundleStem(bundlePath);
    // A fresh folder of its own: nothing of another import or of an interrupted one mixes in.
    const std::string temporary =
        NormalizePath(root + "/tmp/import-" + PlaylistFile::MakeUuid(), true);
    std::string firstEntry;
    try
    {
        ZipFile zip;
        ZipFile::ReadFromFile(zip, bundlePath);
        if (!zip.GetData().empty())
            firstEntry = zip.GetData().begin()->first;
        while (!firstEntry.empty() && (firstEntry.back() == '/' || firstEntry.back() == '\\'))
            firstEntry.pop_back();
        if (!zip.ExtractTo(temporary))
            throw std::runtime_error("the archive could not be extracted (unsafe or unwritable entries)");
    }
    catch (const std::exception& e)
    {
        KLOG("playlists", kLogError, "[PlaylistController::Import] Couldn't unzip : ", bundlePath, " to ", temporary,
             " : ", e.what());
        ImportLegacyTSV::ClearPath(temporary);
        return false;
    }
    if (ImportStopsAt("after unpacking"))
    {
        ImportLegacyTSV::ClearPath(temporary);
        return false;
    }
    std::error_code error;
    std::string source = temporary + "/" + stem;
    if (!IsPlainEntryName(stem) || !fs::is_directory(source, error))
    {
        const std::string legacy = temporary + "/" + stem + GetFileExtension();
        if (IsPlainEntryName(stem) && fs::is_directory(legacy, error))
        {
            const bool result = ImportLegacy(stem, legacy);
            ImportLegacyTSV::ClearPath(temporary);
            return result;
        }
        source = temporary + "/" + firstEntry;
        if (firstEntry.empty() || firstEntry.find('/') != std::string::npos || !fs::is_directory(source, error))
        {
            KLOG("playlists", kLogError, "[PlaylistController::Import] Couldn't unzip to : ", source);
            ImportLegacyTSV::ClearPath(temporary);
            return false;
        }
        KLOG("playlists", kLogWarning, "[PlaylistController::Import] Playlist filename has been changed from ",
             firstEntry, " to ", stem);
        stem = firstEntry;
        if (GetExtension(firstEntry) == GetExtension(GetFileExtension()))
        {
            const bool result = ImportLegacy(RemoveExtension(stem), source);
            ImportLegacyTSV::ClearPath(temporary);
            return result;
        }
    }
    const std::string json = source + "/" + stem + ".json";
    if (!IsPlainEntryName(stem) || !fs::is_regular_file(json, error))
    {
        KLOG("playlists", kLogError, "[PlaylistController::Import] The playlist doesn't contain any JSON file : ",
             json);
        ImportLegacyTSV::ClearPath(temporary);
        return false;
    }
    if (ImportStopsAt("before the playlist is placed"))
    {
        ImportLegacyTSV::ClearPath(temporary);
        return false;
    }
    std::string newName = stem;
    MakeUniquePlaylistName(newName);
    const bool renamed = newName != stem;
    std::map<std::string, std::map<std::string, std::string>> uuids;
    if (renamed)
        for (const auto& song : fs::directory_iterator(source))
            if (song.is_directory())
                for (const auto& entry : fs::directory_iterator(song.path()))
                    if (entry.is_directory())
                        uuids[song.path().filename().string()][entry.path().filename().string()] =
                            PlaylistFile::MakeUuid();
    const std::string destination = playlists + "/" + newName;
    fs::rename(source, destination, error);
    if (error || !fs::is_directory(destination))
    {
        KLOG("playlists", kLogError, "[PlaylistController::Import] Failed to rename  : ", source, " to ", destination,
             error ? " : " + error.message() : std::string());
        ImportLegacyTSV::ClearPath(temporary);
        return false;
    }
    ImportLegacyTSV::ClearPath(temporary);
    const auto fail = [&] {
        ImportLegacyTSV::ClearPath(destination);
        return false;
    };
    const std::string oldJson = destination + "/" + stem + ".json";
    const std::string newJson = destination + "/" + newName + ".json";
    fs::rename(oldJson, newJson, error);
    if (error || !fs::is_regular_file(newJson))
    {
        KLOG("playlists", kLogError, "[PlaylistController::Import] Failed to rename  : ", oldJson, " to ", newJson,
             error ? " : " + error.message() : std::string());
        return fail();
    }
    nlohmann::json document;
    try
    {
        const FileContents contents = ReadFileContents(newJson);
        if (!contents.Ok())
            throw std::runtime_error(contents.error);
        document = nlohmann::json::parse(contents.bytes, nullptr, true, false);
    }
    catch (const std::exception& e)
    {
        KLOG("playlists", kLogError, "[PlaylistController::Import] Failed to load : ", newJson, " : ", e.what());
        return fail();
    }
    if (!document.is_object() || !document.contains("instrument"))
    {
        KLOG("playlists", kLogError, "[PlaylistController::Import] Invalid Json file : ", newJson);
        return fail();
    }
    const nlohmann::json& instrument = document["instrument"];
    if (!instrument.is_string() || instrument.get<std::string>() != mInstrumentName)
    {
        KLOG("playlists", kLogError, "[PlaylistController::Import] Wrong instrument : ",
             instrument.is_string() ? instrument.get<std::string>() : instrument.dump(), " | ", mInstrumentName);
        return fail();
    }
    if (renamed)
    {
        PlaylistFile file = OpenPlaylistFile(newName);
        for (const auto& [song, pairs] : uuids)
            for (const auto& [oldUuid, newUuid] : pairs)
                if (!file.UpdateUUID(song, oldUuid, newUuid))
                    return fail();
        file.Save(false);
    }
    if (ImportStopsAt("before the presets are registered") || !ProcessPresetsFromImport())
        return fail();
    // The playlist's rows: its file read once more (what it holds that would leave its folder
    // dropped), its copies known to the database now.
    PlaylistFile file = OpenPlaylistFile(newName);
    if (!file.Save(true))
        KLOG("playlists", kLogError, "[PlaylistController::Import] The rows of ", newName, " could not be written");
    return true;
}

bool PlaylistController::ProcessPresetsFromImport()
{
    if (mPresetBrowser == nullptr || !mPresetBrowser->HasDatabase())
        return false;
    int32_t instrument = static_cast<int32_t>(std::strtol(mInstrumentKey.c_str(), nullptr, 10));
    if (instrument == static_cast<int32_t>(kPresetPlayerInstrumentId))
        instrument = 102;
    try
    {
        // Only the playlists can hold new files of an import: the rest of the library is not
        // walked again.
        PresetFileTimes known = mPresetBrowser->GetDatabase().GetPresetFileTimes(instrument);
        const std::string root = GetLibraryRoot(*mPresetBrowser);
        const std::string playlists = NormalizePath(root + "/" + mInstrumentName + "/Playlists", true);
        // <playlist>/<song>/<uuid>/<preset file>: whatever else lies there (a stray file of the
        // file manager, ".DS_Store") is passed over.
        for (const fs::path& playlist : ListPlaylistEntries(playlists, true))
            for (const fs::path& song : ListPlaylistEntries(playlist, true))
                for (const fs::path& entry : ListPlaylistEntries(song, true))
                    for (const fs::path& file : ListPlaylistEntries(entry, false))
                    {
                        if (ImportStopsAt("while the presets are registered"))
                            return false;
                        const std::string path = file.string();
                        if (known.count(path) != 0)
                            continue;
                        PresetDataId id;
                        if (!ReadPresetId(path, id, 3))
                            continue;
                        mPresetBrowser->GetDatabase().RegisterPresetFile(id, path);
                        mPresetBrowser->GetDatabase().execute(
                            "UPDATE Preset_Id SET hide_in_browser = 1 WHERE file_path = ?", {path});
                    }
    }
    catch (const std::exception& e)
    {
        KLOG("playlists", kLogError, "[PlaylistController::Import] Failed to processPresetsFiles : ", e.what());
        return false;
    }
    return true;
}

void PlaylistController::MakeUniquePlaylistName(std::string& name) const
{
    const std::string root = mPresetBrowser != nullptr ? GetLibraryRoot(*mPresetBrowser) : std::string();
    int counter = 0;
    for (bool changed = true; changed;)
    {
        changed = false;
        for (uint32_t id = 0; id < kInstrumentCount; ++id)
        {
            const std::string folder = root + "/" + JuceKorvaneLib::GetInstrumentName(id, true) + "/Playlists/";
            const auto taken = [&](const std::string& candidate) {
                std::error_code error;
                return fs::exists(fs::symlink_status(folder + candidate, error));
            };
            if (!taken(name))
                continue;
            const std::string base = name;
            std::string candidate;
            do
                candidate = base + " (" + std::to_string(++counter) + ")";
            while (taken(candidate));
            name = candidate;
            changed = true;
        }
    }
}

// ----- the preset player's bundles -----

bool PlaylistController::ImportLegacy(const std::string& name, const std::string& folder)
{
    const std::string concertFolder = folder + "/" + kLegacyConcertFolder;
    const std::string concertFile = concertFolder + "/" + kLegacyConcertFile;
    const auto fail = [&] {
        ImportLegacyTSV::ClearPath(folder);
        return false;
    };
    std::vector<LegacyPlaylist> playlists;
    if (!ImportLegacyTSV::ParseFromFile(concertFile, playlists))
    {
        KLOG("playlists", kLogError, "[PlaylistController::ImportLegacy] Couldn't parse : ", concertFile);
        return fail();
    }
    if (playlists.empty())
    {
        KLOG("init", kLogError, "[ImportLegacyTSV::ParseFromFile] Failed to parse playlist file, outInfo is empty",
             concertFile);
        KLOG("playlists", kLogError, "[PlaylistController::ImportLegacy] Couldn't parse : ", concertFile);
        return fail();
    }
    std::string newName = name;
    if (!IsPlainEntryName(newName))
        newName = "Imported Playlist";
    MakeUniquePlaylistName(newName);
    const std::string playlistFolder =
        GetLibraryRoot(*mPresetBrowser) + "/" + mInstrumentName + "/Playlists/" + newName;
    std::vector<PresetToMove> moves;
    if (ImportStopsAt("before the concert is placed"))
        return fail();
    if (!ImportLegacyTSV::UpdatePathPresetToMove(concertFolder, playlistFolder, playlists, moves))
    {
        KLOG("playlists", kLogError, "[PlaylistController::ImportLegacy] Couldn't UpdatePathPresetToMove : ",
             concertFile);
        return fail();
    }
    if (!ImportLegacyTSV::CopyPlaylists(moves))
    {
        KLOG("playlists", kLogError, "[PlaylistController::ImportLegacy] Couldn't CopyPlaylists : ", concertFile);
        return fail();
    }
    SaveImportedPlaylists({{newName, playlists}});
    const bool result = ProcessPresetsFromImport();
    if (result)
    {
        PlaylistFile file = OpenPlaylistFile(newName);
        file.Save(true);
    }
    else
    {
        ImportLegacyTSV::ClearPath(folder);
        // A stopped import leaves nothing half-registered behind.
        if (IsImportStopping())
            ImportLegacyTSV::ClearPath(playlistFolder);
    }
    return result;
}

void PlaylistController::SaveImportedPlaylists(const std::map<std::string, std::vector<LegacyPlaylist>>& playlists)
{
    for (const auto& [name, legacy] : playlists)
    {
        if (!IsPlainEntryName(name))
            continue;
        PlaylistFile file = OpenPlaylistFile(name);
        for (const LegacyPlaylist& playlist : legacy)
            for (const LegacyPlaylistPreset& preset : playlist.presets)
                file.AddPresetsToSong(playlist.name, {{preset.uuid, preset.path}});
        file.Save(false);
    }
}

namespace ImportLegacyTSV
{
bool ParseFromFile(const std::string& file, std::vector<LegacyPlaylist>& playlists)
{
    KLOG("init", kLogInfo, " [ImportLegacyTSV::ParseFromFile] Opening playlist XML file : ", file);
    std::error_code error;
    if (!fs::exists(file, error))
    {
        KLOG("init", kLogInfo, " [ImportLegacyTSV::ParseFromFile] File not found : ", file);
        return false;
    }
    try
    {
        std::unique_ptr<XmlTools::Document> document;
        std::string buffer;
        XmlTools::Node* root = XmlTools::LoadRootNode(file, document, buffer, false);
        if (root == nullptr)
        {
            KLOG("init", kLogError, " [ImportLegacyTSV::ParseFromFile] Error on opening playlist XML file : ", file);
            return false;
        }
        std::vector<LegacyPlaylist> read;
        for (XmlTools::Node* node = root->first_node("Playlist"); node != nullptr; node = node->next_sibling("Playlist"))
        {
            LegacyPlaylist playlist;
            playlist.index = static_cast<int32_t>(read.size());
            const XmlTools::Attribute* name = node->first_attribute("name");
            RequireAttribute(name, KORVANE_FILE, __LINE__, "name");
            playlist.name = name->value();
            if (const XmlTools::Attribute* notes = node->first_attribute("notes"))
                playlist.notes = notes->value();
            for (XmlTools::Node* item = node->first_node("preset"); item != nullptr; item = item->next_sibling("preset"))
            {
                LegacyPlaylistPreset preset;
                preset.index = static_cast<int32_t>(playlist.presets.size());
                const XmlTools::Attribute* path = item->first_attribute("path");
                RequireAttribute(path, KORVANE_FILE, __LINE__, "path");
                preset.path = path->value();
                preset.uuid = PlaylistFile::MakeUuid();
                const XmlTools::Attribute* presetName = item->first_attribute("name");
                preset.name = presetName != nullptr ? presetName->value() : GetFileName(preset.path);
                playlist.presets.push_back(std::move(preset));
            }
            read.push_back(std::move(playlist));
        }
        playlists = std::move(read);
        return true;
    }
    catch (const std::exception& e)
    {
        KLOG("init", kLogError, "[ImportLegacyTSV::ParseFromFile][XML] Error on parse playlist file ", file, " : ",
             e.what());
        return false;
    }
}

bool UpdatePathPresetToMove(const std::string& concertFolder, const std::string& playlistFolder,
                            std::vector<LegacyPlaylist>& playlists, std::vector<PresetToMove>& moves)
{
    for (LegacyPlaylist& playlist : playlists)
        for (LegacyPlaylistPreset& preset : playlist.presets)
        {
            const std::string source = concertFolder + "/" + playlist.name + "/" + preset.path;
            PresetData data;
            // Names and paths from the concert stay inside their folders.
            if (!IsPlainLegacyName(playlist.name) || !IsPlainLegacyName(preset.name)
                || !IsSafeLegacyPath(preset.path) || !ReadPresetFile(source, data, 3))
            {
                KLOG("init", kLogWarning, "[ImportLegacyTSV::UpdatePathPresetToMove] Preset ", source,
                     " could not be read");
                continue;
            }
            const std::string folder = playlistFolder + "/" + playlist.name + "/" + preset.uuid;
            moves.push_back({source, folder, folder + "/" + preset.name});
            preset.path = moves.back().destinationFile;
        }
    if (moves.empty())
    {
        KLOG("init", kLogWarning, "[ImportLegacyTSV::UpdatePathPresetToMove] No preset to move from playlists ");
        return false;
    }
    return true;
}

bool CopyPlaylists(const std::vector<PresetToMove>& moves)
{
    for (const PresetToMove& move : moves)
    {
        std::error_code error;
        if (!fs::exists(move.destinationFolder, error))
        {
            fs::create_directories(move.destinationFolder, error);
            if (error)
            {
                KLOG("init", kLogError, "[ImportLegacyTSV::CopyPlaylists] Couldn't create directory : ",
                     move.destinationFolder, " ", error.category().name(), " ", error.value());
                return false;
            }
        }
        fs::copy_file(move.source, move.destinationFile, fs::copy_options::overwrite_existing, error);
        if (error)
        {
            KLOG("init", kLogError, "[ImportLegacyTSV::CopyPlaylists] Couldn't copy file : \n", move.source, " to \n",
                 move.destinationFile, " ", error.category().name(), " ", error.value());
            return false;
        }
    }
    for (const PresetToMove& move : moves)
    {
        std::error_code error;
        if (!fs::exists(move.destinationFile, error))
        {
            KLOG("init", kLogError, "[ImportLegacyTSV::CopyPlaylists] File doesn't exist : \n", move.destinationFile);
            return false;
        }
    }
    return true;
}

bool CheckPathExists(const std::string& folder)
{
    std::error_code error;
    if (!folder.empty() && fs::exists(folder, error))
        return true;
    KLOG("init", kLogNotice, "[ImportLegacyTSV::CheckPathExists] The directory doesn't exist : ", folder);
    return false;
}

void ClearPath(const std::string& folder)
{
    if (!CheckPathExists(folder))
        return;
    try
    {
        std::error_code error;
        fs::remove_all(folder, error);
        if (error)
        {
            KLOG("init", kLogError, "[ImportLegacyTSV::ClearPath] Failed to delete old playlist directory : ", folder,
                 ": ", error.message());
            return;
        }
    }
    catch (...)
    {
        KLOG("init", kLogError, "[ImportLegacyTSV::ClearPath] Failed to delete old playlist directory (Unknown Error) : ",
             folder);
        return;
    }
    std::error_code error;
    if (fs::exists(folder, error))
        KLOG("init", kLogError, "[ImportLegacyTSV::ClearPath] Failed to delete old playlist directory : ", folder);
}
} // namespace ImportLegacyTSV
} // namespace Korvane::JuceKorvaneLib
