#include "Json/PlaylistFile.h"

#include "Preset/vocabulary/InstrumentNames.h"
#include "Preset/vocabulary/InstrumentTable.h"
#include "Preset/files/PresetFiles.h"
#include "Preset/records/PresetSlotConversions.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "PresetBrowser/database/PresetDatabase.h"
#include "UserPresets/PlaylistController.h"

#include <CException.h>
#include <CLog.h>
#include <FileContents.h>
#include <PathFunctions.h>
#include <StringFunctions.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace fs = std::filesystem;

namespace Korvane::JuceKorvaneLib
{
namespace
{
constexpr std::size_t kPlaylistRowsPerInsert = 150;
constexpr const char* kPlaylistNewSongName = "New Song";
/// The version the preset player's playlist copies are marked with.
constexpr const char* kPlaylistPlayerVersion = "3.1.1.1188";

std::string PlaylistKeyText(int64_t key) { return key > 0 ? std::to_string(key) : std::string(); }

/// The preset player's version marks of a playlist copy (nothing for other instruments).
void SetPlaylistPlayerVersion(int32_t instrumentId, PresetDataId& id, bool last)
{
    if (instrumentId != static_cast<int32_t>(kPresetPlayerInstrumentId))
        return;
    if (id.mIsFactory && id.mTSVersionFirst.empty())
        id.mTSVersionFirst = kPlaylistPlayerVersion;
    if (last)
        id.mTSVersionLast = kPlaylistPlayerVersion;
}

void RenumberSong(JsonData::Song& song)
{
    for (std::size_t i = 0; i < song.presets.size(); ++i)
        song.presets[i].idx = static_cast<int32_t>(i);
}
} // namespace

std::string PlaylistFile::GetPlaylistFilePath(const PresetBrowserController& browser, const std::string& instrument,
                                              const std::string& name)
{
    return NormalizePath(GetParentFolder(browser.GetDatabasePath()) + "/" + instrument + "/Playlists/" + name + "/"
                             + name + ".json",
                         true);
}

std::string PlaylistFile::MakeUuid() { return RandomHexFromPattern("%%%%-%%%%-%%%%-%%%%"); }

PlaylistFile::PlaylistFile(const std::string& name, const std::string& instrument, PresetBrowserController* browser,
                           bool checkFiles, bool keepIndices)
    : JsonFile(browser, name, browser != nullptr ? GetPlaylistFilePath(*browser, instrument, name) : std::string()),
      mCheckFiles(checkFiles),
      mKeepIndices(keepIndices)
{
    if (browser == nullptr)
        KORVANE_THROW("Playlist " + name + " has no preset browser");
    // The name becomes a folder that is removed with the playlist: it must be one plain name.
    if (!IsPlainEntryName(name) || !IsPlainEntryName(instrument))
        KORVANE_THROW("Playlist name not allowed: " + name);
    mLibraryFolder = JuceKorvaneLib::GetLibraryRoot(*browser);
    mPresetsFolder = mLibraryFolder;
    mData = {};
    ParseJsonFile();
    mData.version = 2;
    mData.name = mName;
    mData.instrument = instrument;
    DropUnsafeEntries();
    SetHeader(instrument);
}

int32_t PlaylistFile::InstrumentId() const { return static_cast<int32_t>(GetInstrumentIdByName(mData.instrument)); }

std::string PlaylistFile::GetPlaylistFolder() const
{
    return mLibraryFolder + "/" + mData.instrument + "/Playlists/" + mData.name;
}

std::string PlaylistFile::RelativePath(const std::string& file) const
{
    return GetPathRelativeToRoot(mLibraryFolder, file, true);
}

bool PlaylistFile::IsEntryPath(const std::string& storedPath, const std::string& song, const std::string& uuid) const
{
    const std::string prefix = "/" + mData.instrument + "/Playlists/" + mData.name + "/" + song + "/" + uuid + "/";
    return storedPath.size() > prefix.size() && storedPath.compare(0, prefix.size(), prefix) == 0
        && IsPlainEntryName(storedPath.substr(prefix.size()));
}

void PlaylistFile::DropUnsafeEntries()
{
    auto& songs = mData.songs;
    songs.erase(std::remove_if(songs.begin(), songs.end(),
                               [&](const JsonData::Song& song) {
                                   if (IsPlainEntryName(song.name))
                                       return false;
                                   KLOG("playlists", kLogError, "[PlaylistFile] Song name refused in ", mPath, " : \"",
                                        song.name, "\"");
                                   return true;
                               }),
                songs.end());
    for (JsonData::Song& song : songs)
    {
        song.presets.erase(std::remove_if(song.presets.begin(), song.presets.end(),
                                          [&](const JsonData::PlaylistPreset& preset) {
                                              if (IsPlainEntryName(preset.uuid) && IsPlainEntryName(preset.name))
                                                  return false;
                                              KLOG("playlists", kLogError, "[PlaylistFile] Entry refused in ", mPath,
                                                   " : ", preset.path);
                                              return true;
                                          }),
                           song.presets.end());
        // An entry's copy is <playlist>/<song>/<uuid>/<name>, whatever path the file stored (a
        // playlist renamed by an import, a path pointing elsewhere).
        for (JsonData::PlaylistPreset& preset : song.presets)
        {
            const std::string path =
                "/" + mData.instrument + "/Playlists/" + mData.name + "/" + song.name + "/" + preset.uuid + "/" + preset.name;
            if (preset.path != path)
                KLOG("playlists", kLogWarning, "[PlaylistFile] Entry path ", preset.path, " read as ", path);
            preset.path = path;
        }
    }
}

void PlaylistFile::SetHeader(const std::string& instrument)
{
    mData.version = 2;
    mData.name = mName;
    mData.instrument = instrument;
    if (mDatabaseModel == nullptr)
        return;
    PresetDatabase& database = *mDatabaseModel;
    const int32_t instrumentId = InstrumentId();
    mPlaylistKey = PlaylistKeyText(database.GetPlaylistKey(mData.name, instrumentId));
    if (mPlaylistKey.empty())
    {
        const int64_t count = database.QueryInteger(
            {"SELECT count(*) FROM Playlists_V2 WHERE instrument_key = ?", {int64_t {instrumentId}}});
        database.execute("INSERT OR IGNORE INTO Playlists_V2 (name, instrument_key, idx, last_change) VALUES (?, ?, ?, ?)",
                         {mData.name, int64_t {instrumentId}, count, std::to_string(NowInSeconds())});
        mPlaylistKey = PlaylistKeyText(database.GetPlaylistKey(mData.name, instrumentId));
        mData.idx = static_cast<int32_t>(count);
    }
    RegisterSongs();
}

void PlaylistFile::RegisterSongs()
{
    if (mDatabaseModel == nullptr || mPlaylistKey.empty())
        return;
    for (const JsonData::Song& song : mData.songs)
        mDatabaseModel->execute("INSERT OR IGNORE INTO Playlist_Songs (playlist_key, name, idx) VALUES (?, ?, ?)",
                                {std::stoll(mPlaylistKey), song.name, int64_t {song.idx}});
}

std::pair<std::size_t, bool> PlaylistFile::FindSong(const std::string& name) const
{
    for (std::size_t i = 0; i < mData.songs.size(); ++i)
        if (mData.songs[i].name == name)
            return {i, true};
    return {0, false};
}

JsonData::Song* PlaylistFile::GetSong(const std::string& name)
{
    const auto [index, found] = FindSong(name);
    return found ? &mData.songs[index] : nullptr;
}

JsonData::Song* PlaylistFile::AddSong(const std::string& name, int32_t position)
{
    if (!IsPlainEntryName(name))
    {
        KLOG("playlists", kLogError, "[PlaylistFile::AddSong] Song name refused : \"", name, "\"");
        return nullptr;
    }
    JsonData::Song song;
    song.name = name;
    song.idx = position < 0 ? static_cast<int32_t>(mData.songs.size()) : position;
    fs::create_directories(GetSongFolder(name));
    if (mDatabaseModel != nullptr && !mPlaylistKey.empty())
        mDatabaseModel->execute("INSERT OR IGNORE INTO Playlist_Songs (playlist_key, name, idx) VALUES (?, ?, ?)",
                                {std::stoll(mPlaylistKey), name, int64_t {song.idx}});
    const std::size_t at = position < 0 ? mData.songs.size()
                                        : std::min(static_cast<std::size_t>(position), mData.songs.size());
    return &*mData.songs.insert(mData.songs.begin() + static_cast<std::ptrdiff_t>(at), std::move(song));
}

bool PlaylistFile::ConvertPresetToPlaylistPreset(PresetData& data, const std::string& source,
                                                 const std::string& destination)
{
    if (!ReadPresetFile(source, data, 3))
    {
        KLOG("internal", kLogError, "Preset ", source, " could not be read");
        return false;
    }
    PresetDataId& id = data.mId;
    const int32_t playlistInstrument = InstrumentId();
    const int32_t player = static_cast<int32_t>(kPresetPlayerInstrumentId);
    SetPlaylistPlayerVersion(playlistInstrument, id, true);
    if (id.mIsFactory)
    {
        id.mOriginalPackName = id.mPackName;
        id.mOriginalPresetName = id.mName;
        id.mOriginalFactory = true;
    }
    const bool fromUser = !id.mIsFactory;
    id.mPlaylistPreset = 1;
    id.mPlaylistMappingInitialized = fromUser;
    id.mIsFactory = false;
    id.mIsLiked = false;
    id.mPackName = "User";
    if (id.mInstrumentId == player)
    {
        for (PresetDataId& child : data.mChildren)
        {
            child.mIsFactory = false;
            child.mPackName = "User";
            child.mPlaylistPreset = 1;
            child.mPlaylistMappingInitialized = fromUser;
        }
        if (playlistInstrument != player)
        {
            KLOG("playlists", kLogWarning, "[Playlist] Convert preset ", id.mName,
                 " from a (by mistake) Tesserine preset to a ", mData.instrument, " preset.");
            ConvertTesserineSlotToPluginSingle(data, 1, false);
        }
    }
    else if (playlistInstrument == player)
    {
        ConvertPresetToTesserineSlot(data, 1, 1);
        SetFxSelectorsFromChildren(data);
    }
    std::error_code error;
    fs::create_directories(fs::path(destination).parent_path(), error);
    if (!WritePresetFile(destination, data))
    {
        KLOG("internal", kLogError, "Preset ", destination, " could not be written");
        return false;
    }
    return true;
}

bool PlaylistFile::AddPresetFile(const std::string& path, JsonData::Song& song, int32_t position)
{
    const std::string fileName = GetFileName(path);
    if (!IsPlainEntryName(fileName))
        return false;
    const std::string uuid = MakeUuid();
    const std::string destination = GetSongFolder(song.name) + "/" + uuid + "/" + fileName;
    PresetData data;
    if (!ConvertPresetToPlaylistPreset(data, path, destination))
    {
        RemoveTreeInside(GetPlaylistFolder(), GetSongFolder(song.name) + "/" + uuid);
        return false;
    }
    if (mPresetBrowserController != nullptr && mDatabaseModel != nullptr)
    {
        mDatabaseModel->RegisterPresetFile(data.mId, destination);
        mDatabaseModel->execute("UPDATE Preset_Id SET hide_in_browser = 1 WHERE file_path = ?", {destination});
    }
    const int32_t n = static_cast<int32_t>(song.presets.size());
    const int32_t slot = position < 0 ? n : (mKeepIndices || position <= n ? position : n);
    JsonData::PlaylistPreset entry {fileName, uuid, RelativePath(destination), slot};
    if (mKeepIndices)
    {
        if (slot < n)
            song.presets.insert(song.presets.begin() + slot, std::move(entry));
        else
            song.presets.push_back(std::move(entry));
    }
    else if (slot != n)
    {
        song.presets.insert(song.presets.begin() + slot, std::move(entry));
        RenumberSong(song);
    }
    else
        song.presets.push_back(std::move(entry));
    return true;
}

bool PlaylistFile::AddPresetFileToSong(const std::string& path, const std::string& songName, int32_t position)
{
    if (JsonData::Song* song = GetSong(songName))
        return AddPresetFile(path, *song, position);
    if (!mData.songs.empty())
        return AddPresetFile(path, mData.songs.back(), -1);
    JsonData::Song* song = AddSong(kPlaylistNewSongName, -1);
    return song != nullptr && AddPresetFile(path, *song, -1);
}

std::string PlaylistFile::FindLibraryFile(const PresetBrowserController& browser, const PresetDataId& id)
{
    const std::string file = browser.FindPresetFilePath(id, true);
    return file.empty() ? browser.FindLibraryPresetFile(id) : file;
}

std::size_t PlaylistFile::AddPresets(const std::vector<PresetData>& presets)
{
    std::size_t added = 0;
    for (const PresetData& preset : presets)
    {
        const std::string file =
            mPresetBrowserController != nullptr ? FindLibraryFile(*mPresetBrowserController, preset.mId) : "";
        if (file.empty())
        {
            KLOG("playlists", kLogError, "[PlaylistFile::AddPresets] No library file for ",
                 PresetData::ToDebugString(preset.mId));
            continue;
        }
        JsonData::Song* song = mData.songs.empty() ? AddSong(kPlaylistNewSongName, -1) : &mData.songs.back();
        if (song != nullptr && AddPresetFile(file, *song, -1))
            ++added;
    }
    return added;
}

void PlaylistFile::AddPresetsToSong(const std::string& songName,
                                    const std::vector<std::pair<std::string, std::string>>& entries)
{
    JsonData::Song* song = GetSong(songName);
    if (song == nullptr)
        song = AddSong(songName, -1);
    if (song == nullptr)
        return;
    for (const auto& [uuid, file] : entries)
    {
        const std::string relative = RelativePath(file);
        if (!IsPlainEntryName(uuid) || !IsEntryPath(relative, song->name, uuid))
        {
            KLOG("playlists", kLogError, "[PlaylistFile::AddPresetsToSong] Entry refused : ", file);
            continue;
        }
        const bool known = std::any_of(mData.songs.begin(), mData.songs.end(), [&](const JsonData::Song& s) {
            return std::any_of(s.presets.begin(), s.presets.end(),
                               [&](const JsonData::PlaylistPreset& p) { return p.path == relative; });
        });
        if (known)
            continue;
        song->presets.push_back({GetFileName(file), uuid, relative, static_cast<int32_t>(song->presets.size())});
    }
}

bool PlaylistFile::Rename(const std::string& newName)
{
    if (!IsPlainEntryName(newName))
        return false;
    const std::string oldFolder = GetPlaylistFolder();
    const std::string oldName = mData.name;
    const std::string newFolder = mLibraryFolder + "/" + mData.instrument + "/Playlists/" + newName;
    std::error_code error;
    if (fs::exists(newFolder, error))
    {
        KLOG("playlists", kLogError, "[PlaylistFile::Rename] The folder exists already : ", newFolder);
        return false;
    }
    if (fs::exists(oldFolder, error))
    {
        fs::rename(oldFolder, newFolder, error);
        if (error)
        {
            KLOG("playlists", kLogError, "[PlaylistFile::Rename] Failed to rename  : ", oldFolder, " to ", newFolder,
                 error.message());
            return false;
        }
        // The old file inside the moved folder gives way to the new one once that is written.
        mStaleFile = newFolder + "/" + oldName + ".json";
    }
    mName = newName;
    mData.name = newName;
    mPath = NormalizePath(newFolder + "/" + newName + ".json", true);
    if (mDatabaseModel != nullptr && !mPlaylistKey.empty())
        mDatabaseModel->RenamePlaylist(std::stoll(mPlaylistKey), newName);
    for (JsonData::Song& song : mData.songs)
        for (JsonData::PlaylistPreset& preset : song.presets)
        {
            const std::string oldFile = oldFolder + "/" + song.name + "/" + preset.uuid + "/" + preset.name;
            const std::string newFile = GetSongFolder(song.name) + "/" + preset.uuid + "/" + preset.name;
            if (mDatabaseModel != nullptr)
                if (const int64_t key = mDatabaseModel->GetPresetKeyByFilePath(oldFile); key != 0)
                    mDatabaseModel->UpdatePresetFilePath(key, newFile);
            preset.path = RelativePath(newFile);
            if (preset.path.empty())
                preset.path = newFile.substr(mLibraryFolder.size());
        }
    return true;
}

PlaylistFile PlaylistFile::Duplicate(const std::string& newName)
{
    // The copies lie with the duplicate, under this playlist's instrument.
    PlaylistFile result(newName, mData.instrument, mPresetBrowserController, mCheckFiles, mKeepIndices);
    std::unique_ptr<ScopedTransaction> transaction;
    if (mDatabaseModel != nullptr)
        transaction = std::make_unique<ScopedTransaction>(*mDatabaseModel);
    for (const JsonData::Song& source : mData.songs)
    {
        JsonData::Song* song = result.GetSong(source.name);
        if (song == nullptr)
            song = result.AddSong(source.name, source.idx);
        if (song == nullptr)
            continue;
        song->presets.reserve(source.presets.size());
        for (const JsonData::PlaylistPreset& preset : source.presets)
        {
            const std::string uuid = MakeUuid();
            const std::string destination = result.GetSongFolder(song->name) + "/" + uuid + "/" + preset.name;
            PresetData data;
            if (!result.ConvertPresetToPlaylistPreset(data, GetEntryFile(preset), destination))
                continue;
            if (mDatabaseModel != nullptr)
            {
                mDatabaseModel->RegisterPresetFile(data.mId, destination);
                mDatabaseModel->execute("UPDATE Preset_Id SET hide_in_browser = 1 WHERE file_path = ?", {destination});
            }
            song->presets.push_back({preset.name, uuid, result.RelativePath(destination), preset.idx});
        }
    }
    if (transaction != nullptr && transaction->Began())
        transaction->Commit();
    return result;
}

void PlaylistFile::RemovePresetFile(const std::string& path)
{
    const std::string folder = GetPlaylistFolder();
    const std::string relative = RelativePath(path);
    // Only an entry copy of this playlist: <playlist>/<song>/<uuid>/<file>.
    const fs::path inside = fs::path(relative).lexically_relative("/" + mData.instrument + "/Playlists/" + mData.name);
    if (relative.empty() || std::distance(inside.begin(), inside.end()) != 3 || *inside.begin() == "..")
    {
        KLOG("playlists", kLogError, "[PlaylistFile::RemovePresetFile] Not a copy of playlist ", mData.name, " : ",
             path);
        return;
    }
    if (mPresetBrowserController != nullptr)
        mPresetBrowserController->DeletePreset(mPresetBrowserController->GetPresetKeyByFilePath(path), path);
    RemoveTreeInside(folder, fs::path(path).parent_path().string());
}

void PlaylistFile::Delete()
{
    for (const JsonData::Song& song : mData.songs)
        for (const JsonData::PlaylistPreset& preset : song.presets)
            RemovePresetFile(GetEntryFile(preset));
    if (mDatabaseModel != nullptr && !mPlaylistKey.empty())
        mDatabaseModel->DeletePlaylistRows(std::stoll(mPlaylistKey));
    RemoveTreeInside(mLibraryFolder + "/" + mData.instrument + "/Playlists", GetPlaylistFolder());
}

bool PlaylistFile::RenameSong(const std::string& oldName, const std::string& newName)
{
    if (!IsPlainEntryName(newName) || !IsPlainEntryName(oldName))
        return false;
    std::error_code error;
    const std::string oldFolder = GetSongFolder(oldName);
    const std::string newFolder = GetSongFolder(newName);
    if (fs::exists(oldFolder, error))
    {
        fs::rename(oldFolder, newFolder, error);
        if (error)
        {
            KLOG("playlists", kLogError, "[PlaylistFile::RenameSong] Failed to rename  : ", oldFolder, " to ",
                 newFolder, error.message());
            return false;
        }
    }
    if (JsonData::Song* song = GetSong(oldName))
    {
        song->name = newName;
        for (JsonData::PlaylistPreset& preset : song->presets)
        {
            const std::string oldFile = oldFolder + "/" + preset.uuid + "/" + preset.name;
            const std::string newFile = newFolder + "/" + preset.uuid + "/" + preset.name;
            if (mDatabaseModel != nullptr)
                if (const int64_t key = mDatabaseModel->GetPresetKeyByFilePath(oldFile); key != 0)
                    mDatabaseModel->UpdatePresetFilePath(key, newFile);
            preset.path = RelativePath(newFile);
        }
    }
    if (mDatabaseModel != nullptr && !mPlaylistKey.empty())
        if (const int64_t key = mDatabaseModel->GetPlaylistSongKey(std::stoll(mPlaylistKey), oldName); key != 0)
            mDatabaseModel->RenamePlaylistSong(key, newName);
    return true;
}

void PlaylistFile::RemoveSong(const std::string& name)
{
    const auto [index, found] = FindSong(name);
    if (!found)
        return;
    const JsonData::Song song = mData.songs[index];
    for (const JsonData::PlaylistPreset& preset : song.presets)
        RemovePresetFile(GetEntryFile(preset));
    if (mDatabaseModel != nullptr && !mPlaylistKey.empty())
        if (const int64_t key = mDatabaseModel->GetPlaylistSongKey(std::stoll(mPlaylistKey), name); key != 0)
            mDatabaseModel->DeletePlaylistSong(key);
    std::error_code error;
    if (fs::exists(GetSongFolder(name), error))
        RemoveTreeInside(GetPlaylistFolder(), GetSongFolder(name));
    mData.songs.erase(mData.songs.begin() + static_cast<std::ptrdiff_t>(index));
    for (JsonData::Song& other : mData.songs)
        if (other.idx > song.idx)
            --other.idx;
}

bool PlaylistFile::RenamePreset(const std::string& uuid, const std::string& newName)
{
    if (!IsPlainEntryName(newName))
        return false;
    for (JsonData::Song& song : mData.songs)
        for (JsonData::PlaylistPreset& preset : song.presets)
        {
            if (preset.uuid != uuid)
                continue;
            const std::string folder = GetSongFolder(song.name) + "/" + preset.uuid;
            const std::string oldFile = folder + "/" + preset.name;
            const std::string newFile = folder + "/" + newName;
            std::error_code error;
            fs::rename(oldFile, newFile, error);
            if (error)
            {
                KLOG("playlists", kLogError, "[PlaylistFile::RenamePreset] Failed to rename  : ", oldFile, " to ",
                     newFile, error.message());
                return false;
            }
            preset.path = RelativePath(newFile);
            preset.name = newName;
            if (mDatabaseModel != nullptr)
                if (const int64_t key = mDatabaseModel->GetPresetKeyByFilePath(oldFile); key != 0)
                    mDatabaseModel->UpdatePresetNameAndFilePath(key, newName, newFile);
            return true;
        }
    return false;
}

bool PlaylistFile::UpdateUUID(const std::string& songName, const std::string& oldUuid, const std::string& newUuid)
{
    JsonData::PlaylistPreset* found = nullptr;
    for (JsonData::Song& song : mData.songs)
        for (JsonData::PlaylistPreset& preset : song.presets)
            if (found == nullptr && preset.uuid == oldUuid)
                found = &preset;
    if (found == nullptr)
    {
        KLOG("playlists", kLogError, "[PlaylistFile::UpdateUUID] Preset not found : ", oldUuid);
        return false;
    }
    const std::string from = GetSongFolder(songName) + "/" + found->uuid;
    const std::string to = GetSongFolder(songName) + "/" + newUuid;
    std::error_code error;
    if (!IsPlainEntryName(songName) || !IsPlainEntryName(newUuid))
        error = std::make_error_code(std::errc::invalid_argument);
    else
        fs::rename(from, to, error);
    if (error)
    {
        KLOG("playlists", kLogError, "[PlaylistFile::UpdateUUID] Failed to rename  : ", from, " to ", to,
             error.message());
        return false;
    }
    const std::string oldFile = from + "/" + found->name;
    const std::string newFile = to + "/" + found->name;
    found->path = RelativePath(newFile);
    found->uuid = newUuid;
    if (mDatabaseModel != nullptr)
        if (const int64_t key = mDatabaseModel->GetPresetKeyByFilePath(oldFile); key != 0)
            mDatabaseModel->UpdatePresetFilePath(key, newFile);
    return true;
}

void PlaylistFile::RemovePresets(const std::vector<SSongPresetInfo>& presets)
{
    for (JsonData::Song& song : mData.songs)
    {
        song.presets.erase(std::remove_if(song.presets.begin(), song.presets.end(),
                                          [&](const JsonData::PlaylistPreset& preset) {
                                              return std::any_of(presets.begin(), presets.end(),
                                                                 [&](const SSongPresetInfo& info) {
                                                                     return info.uuid == preset.uuid;
                                                                 });
                                          }),
                           song.presets.end());
        if (!mKeepIndices)
            RenumberSong(song);
    }
    for (const SSongPresetInfo& info : presets)
        if (!info.placeholder && !info.filePath.empty())
            RemovePresetFile(info.filePath);
}

void PlaylistFile::ApplyItems(const std::vector<SPlaylistItem>& items)
{
    std::vector<JsonData::Song> songs;
    int32_t songCounter = -1;
    int32_t presetCounter = -1;
    for (const SPlaylistItem& item : items)
    {
        if (item.isSong)
        {
            if (!IsPlainEntryName(item.song.name))
                continue;
            songs.push_back({item.song.name, ++songCounter, {}});
            presetCounter = -1;
            continue;
        }
        if (item.preset.placeholder || songs.empty())
            continue;
        const SSongPresetInfo& info = item.preset;
        if (!IsPlainEntryName(info.uuid))
            continue;
        JsonData::Song& song = songs.back();
        const std::string current = NormalizePath(info.filePath, true);
        const std::string fileName = GetFileName(current);
        JsonData::PlaylistPreset preset {fileName, info.uuid, RelativePath(current),
                                         mKeepIndices ? info.idx : ++presetCounter};
        const std::string expected = NormalizePath(GetSongFolder(song.name) + "/" + info.uuid + "/" + fileName, false);
        if (current != expected && IsPlainEntryName(fileName))
        {
            std::error_code error;
            fs::create_directories(fs::path(expected).parent_path(), error);
            fs::rename(current, expected, error);
            if (error)
            {
                KLOG("playlists", kLogError, "[PlaylistFile::ApplyItems] Failed to move ", current, " to ", expected,
                     " : ", error.message());
                song.presets.push_back(std::move(preset));
                continue;
            }
            RemoveTreeInside(GetPlaylistFolder(), fs::path(current).parent_path().string());
            preset.path = RelativePath(expected);
            if (mDatabaseModel != nullptr)
                if (const int64_t key = mDatabaseModel->GetPresetKeyByFilePath(current); key != 0)
                    mDatabaseModel->UpdatePresetFilePath(key, expected);
        }
        song.presets.push_back(std::move(preset));
    }
    mData.songs = std::move(songs);
    RegisterSongs();
}

bool PlaylistFile::CheckPresets(const JsonData::PlaylistPreset& preset, std::map<std::string, std::string>& keys) const
{
    const std::string full = GetEntryFile(preset);
    const std::string key =
        mPresetBrowserController != nullptr ? mPresetBrowserController->GetPresetKeyByFilePath(full) : "";
    std::error_code error;
    const bool exists = fs::exists(fs::symlink_status(full, error));
    // The file is the truth: a copy that exists stays, known to the database or not.
    if (exists || (!mCheckFiles && !key.empty()))
    {
        keys[preset.path] = key;
        return false;
    }
    KLOG("playlists", kLogError, "[PlaylistFile::CheckPresets] Couldn't find preset key or file : ", full);
    if (!key.empty())
        mPresetBrowserController->DeletePreset(key, full);
    return true;
}

bool PlaylistFile::SyncDatabase()
{
    std::map<std::string, std::string> keys;
    DropMissingEntries(keys);
    return WritePlaylistRows(keys);
}

void PlaylistFile::DropMissingEntries(std::map<std::string, std::string>& keys)
{
    for (JsonData::Song& song : mData.songs)
    {
        const std::size_t before = song.presets.size();
        song.presets.erase(std::remove_if(song.presets.begin(), song.presets.end(),
                                          [&](const JsonData::PlaylistPreset& preset) {
                                              return CheckPresets(preset, keys);
                                          }),
                           song.presets.end());
        if (song.presets.size() != before && !mKeepIndices)
            RenumberSong(song);
    }
}

bool PlaylistFile::WritePlaylistRows(std::map<std::string, std::string>& keys)
{
    if (mDatabaseModel == nullptr || mPlaylistKey.empty())
        return false;
    PresetDatabase& database = *mDatabaseModel;
    const int64_t playlistKey = std::stoll(mPlaylistKey);
    try
    {
        // A copy the database does not know (a rebuilt or still scanning database) is registered
        // again: the database is a cache of the files.
        for (auto& [path, key] : keys)
        {
            if (!key.empty())
                continue;
            const std::string full = mPresetsFolder + path;
            PresetDataId id;
            if (!ReadPresetId(full, id, 3) || !database.RegisterPresetFile(id, full))
                continue;
            database.execute("UPDATE Preset_Id SET hide_in_browser = 1 WHERE file_path = ?", {full});
            key = PlaylistKeyText(database.GetPresetKeyByFilePath(full));
        }
        ScopedTransaction transaction(database);
        database.execute("DELETE FROM Playlist_Presets WHERE playlist_key = ?", {playlistKey});
        std::string sql;
        std::vector<SqlValue> values;
        const auto flush = [&] {
            if (values.empty())
                return;
            sql.pop_back();
            database.execute("INSERT OR REPLACE INTO Playlist_Presets (preset_key, playlist_key, song_key, idx, uuid) "
                             "VALUES " + sql,
                             values);
            sql.clear();
            values.clear();
        };
        for (const JsonData::Song& song : mData.songs)
        {
            int64_t songKey = database.GetPlaylistSongKey(playlistKey, song.name);
            if (songKey == 0)
            {
                database.execute("INSERT OR IGNORE INTO Playlist_Songs (playlist_key, name, idx) VALUES (?, ?, ?)",
                                 {playlistKey, song.name, int64_t {song.idx}});
                songKey = database.GetPlaylistSongKey(playlistKey, song.name);
            }
            for (const JsonData::PlaylistPreset& preset : song.presets)
            {
                const std::string& key = keys[preset.path];
                if (key.empty())
                    continue;
                sql += "(?, ?, ?, ?, ?),";
                values.insert(values.end(), {std::stoll(key), playlistKey, songKey, int64_t {preset.idx}, preset.uuid});
                if (values.size() >= 5 * kPlaylistRowsPerInsert)
                    flush();
            }
        }
        flush();
        return !transaction.Began() || transaction.Commit();
    }
    catch (const std::exception& e)
    {
        KLOG("playlists", kLogError, "[PlaylistFile::UpdateDatabase] The rows of playlist ", mData.name,
             " could not be written: ", e.what());
        return false;
    }
}

bool PlaylistFile::Save(bool updateDatabase)
{
    KLOG("playlists", kLogInfo, "Saving playlist ", mData.name);
    std::map<std::string, std::string> keys;
    if (updateDatabase)
    {
        DropMissingEntries(keys);
        if (mDatabaseModel == nullptr || mPlaylistKey.empty())
            return false;
    }
    // The file is the truth: the rows follow what it holds only once it reads back as written (a
    // full disk or a refused write leaves file and rows as they were), and the file under the
    // former name goes last.
    if (!SerializeJsonFile(mPath, mData, true) || !ReadsBackAsWritten())
        return false;
    if (updateDatabase && !WritePlaylistRows(keys))
        return false;
    RemoveStaleFile();
    return true;
}

bool PlaylistFile::ReadsBackAsWritten() const
{
    std::string written;
    try
    {
        const FileContents contents = ReadFileContents(mPath);
        if (contents.Ok())
            written = ToText(FromText(contents.bytes));
    }
    catch (const std::exception&)
    {
        written.clear();
    }
    if (written == ToText(mData))
        return true;
    KLOG("playlists", kLogError, "[PlaylistFile::Save] ", mPath, " does not read back as written",
         mStaleFile.empty() ? "" : "; " + mStaleFile + " is kept");
    return false;
}

void PlaylistFile::RemoveStaleFile()
{
    if (mStaleFile.empty())
        return;
    if (NormalizePath(mStaleFile, true) != mPath)
    {
        std::error_code error;
        fs::remove(mStaleFile, error);
        if (error)
        {
            // Remembered: the next save tries again.
            KLOG("playlists", kLogError, "[PlaylistFile::Save] The file under the former name ", mStaleFile,
                 " could not be removed: ", error.message());
            return;
        }
    }
    mStaleFile.clear();
}
} // namespace Korvane::JuceKorvaneLib
