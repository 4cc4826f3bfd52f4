// PlaylistController: creating, renaming, deleting and reordering playlists, songs and presets,
// and the clipboard. Every change goes through the playlist's PlaylistFile, whose file is written
// even when its rows could not be (the file is the truth; the rows follow at the next sync).

#include "UserPresets/PlaylistController.h"

#include "Json/PlaylistFile.h"
#include "Preset/manager/IPresetManager.h"
#include "Preset/files/PresetFiles.h"
#include "PresetBrowser/controller/NameValidity.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "PresetBrowser/database/PresetDatabase.h"

#include <CLog.h>
#include <PathFunctions.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace Korvane::JuceKorvaneLib
{
namespace
{
/// Rows first, then the file in every case: a refused sync leaves the rows for the next one.
void SyncAndSavePlaylist(PlaylistFile& file)
{
    if (!file.SyncDatabase())
        KLOG("playlists", kLogError, "[PlaylistController] The rows of playlist ", file.GetData().name,
             " could not be written; the file is saved");
    file.Save(false);
}

template <class T, class Moved>
void GatherAfterPlaylistPosition(std::vector<T>& list, int32_t position, Moved isMoved)
{
    const std::size_t boundary = std::min(list.size(), static_cast<std::size_t>(std::max(position + 1, 0)));
    std::stable_partition(list.begin() + static_cast<std::ptrdiff_t>(boundary), list.end(), isMoved);
    if (position >= 0)
        std::stable_partition(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(boundary),
                              [&](const T& item) { return !isMoved(item); });
}
} // namespace

bool IPlaylistController::SavePlaylist(std::string& name, std::string& error, bool makeUnique,
                                       const std::vector<PresetData>& presets)
{
    if (!mPlaylistsFolder.empty())
        return SavePlaylistFile(name, error, makeUnique, {});
    const std::string kind = GetPlaylistWord(false);
    if (const int code = CheckNameValidity(name); code != 0)
    {
        error = GetNameValidityMessage(kind, code);
        return false;
    }
    if (!IsPlainEntryName(name))
    {
        error = GetNameValidityMessage(kind, 6);
        return false;
    }
    if (PlaylistExists(name))
    {
        if (!makeUnique)
        {
            error = "This " + kind + " already exists.";
            return false;
        }
        name = MakeUniqueName(name, [&](const std::string& candidate) { return PlaylistExists(candidate); });
    }
    if (mPresetManager != nullptr)
        mPresetManager->SendBrowserMessage({"Playlist", "Add", name});
    if (!HasLibrary())
    {
        error = "The " + kind + " \"" + name + "\" could not be written.";
        return false;
    }
    PlaylistFile file = OpenPlaylistFile(name);
    file.AddPresets(presets);
    SyncAndSavePlaylist(file);
    RefreshPlaylists();
    return true;
}

bool IPlaylistController::DuplicatePlaylist(const std::string& source, const std::string& newName, std::string& error)
{
    if (source == newName)
    {
        error = "You must select a different name";
        return false;
    }
    if (!PlaylistExists(source))
    {
        error = "This playlist you try to duplicate does not exist";
        return false;
    }
    if (PlaylistExists(newName))
    {
        error = "This playlist already exists";
        return false;
    }
    if (const int code = CheckNameValidity(newName); code != 0 || !IsPlainEntryName(newName))
    {
        error = GetNameValidityMessage(GetPlaylistWord(false), code != 0 ? code : 6);
        return false;
    }
    PlaylistFile copy = OpenPlaylistFile(source).Duplicate(newName);
    SyncAndSavePlaylist(copy);
    RefreshPlaylists();
    SetPlaylist(newName);
    return true;
}

bool IPlaylistController::RenamePlaylist(const std::string& oldName, const std::string& newName, std::string& error)
{
    if (oldName != newName)
    {
        if (!PlaylistExists(oldName))
        {
            error = "This playlist does not exist";
            return false;
        }
        if (PlaylistExists(newName))
        {
            error = "This playlist already exists";
            return false;
        }
        if (const int code = CheckNameValidity(newName); code != 0 || !IsPlainEntryName(newName))
        {
            error = GetNameValidityMessage(GetPlaylistWord(false), code != 0 ? code : 6);
            return false;
        }
    }
    if (!HasLibrary())
        return false;
    PlaylistFile file = OpenPlaylistFile(oldName);
    if (oldName != newName && !file.Rename(newName))
    {
        error = "The " + GetPlaylistWord(false) + " \"" + oldName + "\" could not be renamed.";
        return false;
    }
    file.Save(false);
    if (const int64_t key = mPresetBrowser->GetDatabase().GetPlaylistKey(newName, InstrumentId()); key != 0)
        mPresetBrowser->GetDatabase().TouchPlaylist(key);
    RefreshPlaylists();
    if (oldName == mCurrentPlaylist)
        SetPlaylist(newName);
    return true;
}

bool IPlaylistController::DeletePlaylist(const std::string& name)
{
    const SPlaylistInfo info = GetPlaylist(name);
    if (info.idx == -1 && info.name.empty())
    {
        KLOG("playlists", kLogError, "[PlaylistController::DeletePlaylist] Error: The playlist ", name,
             " does not exist");
        return false;
    }
    if (!HasLibrary())
        return false;
    OpenPlaylistFile(name).Delete();
    LoadPlaylists();
    PresetDatabase& database = mPresetBrowser->GetDatabase();
    for (SPlaylistInfo& playlist : mPlaylists)
    {
        if (playlist.idx <= info.idx)
            continue;
        --playlist.idx;
        PlaylistFile file = OpenPlaylistFile(playlist.name);
        file.GetData().idx = playlist.idx;
        database.SetPlaylistIndex(std::stoll(file.GetPlaylistKey()), playlist.idx);
        file.Save(false);
    }
    RefreshPlaylists();
    return true;
}

void IPlaylistController::MovePlaylist(int32_t idx, int32_t position)
{
    GatherAfterPlaylistPosition(mPlaylists, position, [&](const SPlaylistInfo& playlist) { return playlist.idx == idx; });
    if (HasLibrary())
        for (std::size_t i = 0; i < mPlaylists.size(); ++i)
        {
            PlaylistFile file = OpenPlaylistFile(mPlaylists[i].name);
            file.GetData().idx = static_cast<int32_t>(i);
            mPresetBrowser->GetDatabase().SetPlaylistIndex(std::stoll(file.GetPlaylistKey()), static_cast<int32_t>(i));
            file.Save(false);
            mPlaylists[i].idx = static_cast<int32_t>(i);
        }
    if (mMenu != nullptr)
        mMenu->UpdatePlaylists(true);
}

bool IPlaylistController::AddSong(const std::string& playlist, const std::string& song, std::string& error,
                                  bool makeUnique)
{
    const std::string kind = GetSongWord(false);
    if (const int code = CheckNameValidity(song); code != 0 || !IsPlainEntryName(song))
    {
        error = GetNameValidityMessage(kind, code != 0 ? code : 6);
        return false;
    }
    if (!HasLibrary())
        return false;
    PlaylistFile file = OpenPlaylistFile(playlist);
    std::string name = song;
    if (file.GetSong(name) != nullptr)
    {
        if (!makeUnique)
        {
            error = "This " + kind + " already exists.";
            return false;
        }
        name = MakeUniqueName(song, [&](const std::string& candidate) { return file.GetSong(candidate) != nullptr; });
    }
    file.AddSong(name, -1);
    file.Save(false);
    RecordPlaylistEdit(mCurrentPlaylist);
    return true;
}

bool IPlaylistController::RenameSong(const std::string& playlist, const std::string& oldName,
                                     const std::string& newName, std::string& error)
{
    if (oldName == newName)
        return true;
    if (!HasLibrary())
        return false;
    PlaylistFile file = OpenPlaylistFile(playlist);
    if (file.GetSong(oldName) == nullptr)
    {
        error = "This song does not exist";
        return false;
    }
    if (file.GetSong(newName) != nullptr)
    {
        error = "This song already exists";
        return false;
    }
    if (const int code = CheckNameValidity(newName); code != 0 || !IsPlainEntryName(newName))
    {
        error = GetNameValidityMessage(GetSongWord(false), code != 0 ? code : 6);
        return false;
    }
    if (!file.RenameSong(oldName, newName))
    {
        error = "This song could not be renamed";
        return false;
    }
    file.Save(false);
    RecordPlaylistEdit(mCurrentPlaylist);
    return true;
}

void IPlaylistController::RemoveSongs(const std::string& playlist, const std::vector<std::string>& songs)
{
    if (!HasLibrary())
        return;
    PlaylistFile file = OpenPlaylistFile(playlist);
    for (const std::string& song : songs)
        file.RemoveSong(song);
    SyncAndSavePlaylist(file);
}

void IPlaylistController::DeleteSongsAt(const std::set<int32_t>& itemIndices)
{
    std::vector<std::string> names;
    for (const SSongInfo& song : GetSongsAt(itemIndices))
        if (!song.name.empty())
            names.push_back(song.name);
    RemoveSongs(mCurrentPlaylist, names);
    if (HasLibrary())
        mPresetBrowser->GetDatabase().DeleteUnusedLookupRows(true);
}

void IPlaylistController::MoveSongs(const std::string& playlist, std::vector<SSongInfo>& songs,
                                    const std::vector<SSongInfo>& moved, int32_t position)
{
    GatherAfterPlaylistPosition(songs, position, [&](const SSongInfo& song) {
        return std::any_of(moved.begin(), moved.end(),
                           [&](const SSongInfo& m) { return m.idx == song.idx && m.keyId == song.keyId; });
    });
    if (!HasLibrary())
        return;
    PlaylistFile file = OpenPlaylistFile(playlist);
    PresetDatabase& database = mPresetBrowser->GetDatabase();
    for (std::size_t i = 0; i < songs.size(); ++i)
    {
        songs[i].idx = static_cast<int32_t>(i);
        if (JsonData::Song* song = file.GetSong(songs[i].name))
        {
            song->idx = static_cast<int32_t>(i);
            if (const int64_t key = database.GetPlaylistSongKey(std::stoll(file.GetPlaylistKey()), song->name); key != 0)
                database.SetSongIndex(key, static_cast<int32_t>(i));
        }
    }
    std::stable_sort(file.GetData().songs.begin(), file.GetData().songs.end(),
                     [](const JsonData::Song& a, const JsonData::Song& b) { return a.idx < b.idx; });
    file.Save(false);
}

bool IPlaylistController::RenamePreset(const std::string& playlist, const std::string& oldName,
                                       const std::string& uuid, const std::string& newName, std::string& error)
{
    if (oldName == newName)
        return true;
    if (const int code = CheckNameValidity(newName); code != 0 || !IsPlainEntryName(newName))
    {
        error = GetNameValidityMessage("Preset", code != 0 ? code : 6);
        return false;
    }
    if (!HasLibrary())
        return false;
    PlaylistFile file = OpenPlaylistFile(playlist);
    if (!file.RenamePreset(uuid, newName))
    {
        error = "This preset does not exist.";
        return false;
    }
    file.Save(false);
    RecordPlaylistEdit(mCurrentPlaylist);
    return true;
}

void IPlaylistController::MovePresets(const std::string& playlist, std::vector<SPlaylistItem>& items,
                                      const std::vector<SSongPresetInfo>& moved, int32_t position)
{
    KLOG("playlists", kLogInfo, "Order Presets in playlist ", playlist, " moving to index ", position);
    GatherAfterPlaylistPosition(items, position, [&](const SPlaylistItem& item) {
        return !item.isSong && std::any_of(moved.begin(), moved.end(),
                                           [&](const SSongPresetInfo& m) { return m.uuid == item.preset.uuid; });
    });
    if (HasFixedLayout())
    {
        int32_t counter = 0;
        for (SPlaylistItem& item : items)
            if (item.isSong)
                counter = 0;
            else
                item.preset.idx = counter++;
    }
    if (!HasLibrary())
        return;
    PlaylistFile file = OpenPlaylistFile(playlist);
    file.ApplyItems(items);
    SyncAndSavePlaylist(file);
}

void IPlaylistController::DeleteItems(const std::set<int32_t>& itemIndices)
{
    const std::vector<SSongPresetInfo> presets = GetItemsAt(itemIndices);
    for (const SSongPresetInfo& preset : presets)
    {
        if (preset.uuid.empty())
            continue;
        mItems.erase(std::remove_if(mItems.begin(), mItems.end(),
                                    [&](const SPlaylistItem& item) {
                                        return !item.isSong && !item.preset.placeholder
                                            && item.preset.uuid == preset.uuid;
                                    }),
                     mItems.end());
    }
    if (!HasLibrary() || mCurrentPlaylist.empty())
        return;
    PlaylistFile file = OpenPlaylistFile(mCurrentPlaylist);
    file.RemovePresets(presets);
    SyncAndSavePlaylist(file);
}

void IPlaylistController::InsertPresets(std::vector<PresetData> presets, const std::string& playlist,
                                        int32_t itemIndex)
{
    if (!HasLibrary())
        return;
    PlaylistFile file = OpenPlaylistFile(playlist);
    if (itemIndex == -1)
        file.AddPresets(presets);
    else if (const std::optional<int32_t> n = GetFixedPresetCount(); n.has_value())
    {
        const int32_t s = GetSongIndexOfItem(itemIndex);
        int32_t slot = itemIndex - 1 - s * (*n + 1);
        const int32_t count = static_cast<int32_t>(presets.size());
        if (s >= 0 && slot >= 0 && slot + count <= *n)
        {
            for (int32_t i = itemIndex; i < itemIndex + count; ++i)
                if (i > 0 && i < static_cast<int32_t>(mItems.size()) && !mItems[static_cast<std::size_t>(i)].isSong
                    && !mItems[static_cast<std::size_t>(i)].preset.placeholder)
                    file.RemovePresetFile(mItems[static_cast<std::size_t>(i)].preset.filePath);
            const std::string song = GetSongOfItem(itemIndex).name;
            for (const PresetData& preset : presets)
            {
                const std::string path = PlaylistFile::FindLibraryFile(*mPresetBrowser, preset.mId);
                if (!path.empty())
                    file.AddPresetFileToSong(path, song, slot);
                ++slot;
            }
        }
    }
    SyncAndSavePlaylist(file);
    RecordPlaylistEdit(mCurrentPlaylist);
}

void IPlaylistController::StoreSelectedItems(const std::set<int32_t>& itemIndices)
{
    mClipboardPlaylist = mCurrentPlaylist;
    mClipboard.clear();
    for (const int32_t index : itemIndices)
        if (index >= 0 && index < static_cast<int32_t>(mItems.size()) && !mItems[static_cast<std::size_t>(index)].isSong)
            mClipboard.push_back(mItems[static_cast<std::size_t>(index)]);
}

bool IPlaylistController::PasteCopiedElements(int32_t, const std::string&) { return false; }

bool IPlaylistController::Export(const std::string&, const std::string&, const std::string&) { return false; }

// ----- PlaylistController -----

bool PlaylistController::PasteCopiedElements(int32_t itemIndex, const std::string& playlist)
{
    if (mClipboard.empty() || !HasLibrary())
        return false;
    std::vector<SSongInfo> songs;
    std::vector<SPlaylistItem> items;
    std::string target = playlist;
    if (!target.empty())
        BuildItems(target, songs, items);
    else
    {
        if (mCurrentPlaylist.empty())
            return false;
        songs = mSongs;
        items = mItems;
        target = mCurrentPlaylist;
    }
    const bool fixed = HasFixedLayout();
    const int32_t anchor = std::max(itemIndex, 0);
    const int32_t count = static_cast<int32_t>(items.size());
    const int32_t pastedCount = static_cast<int32_t>(mClipboard.size());
    // Room first: a refused paste copies nothing.
    if (fixed)
    {
        if (itemIndex == -2 || anchor >= count)
            return false;
        const SPlaylistItem& at = items[static_cast<std::size_t>(anchor)];
        const int32_t first = at.isSong ? 0 : at.preset.idx;
        if (first + pastedCount > GetFixedPresetCount().value_or(0))
            return false;
    }
    const int32_t insertAt = itemIndex == -2 ? count : anchor + 1;
    if (!fixed && insertAt > count)
        return false;

    PlaylistFile file = OpenPlaylistFile(target);
    const std::string playlistFolder = file.GetPlaylistFolder();
    std::vector<SPlaylistItem> pasted = mClipboard;
    PresetDatabase& database = mPresetBrowser->GetDatabase();
    for (int32_t k = 0; k < pastedCount; ++k)
    {
        SSongPresetInfo& preset = pasted[static_cast<std::size_t>(k)].preset;
        if (preset.placeholder)
            continue;
        // The copy keeps the source file's own name (its extension too) inside its uuid folder.
        const std::string uuid = PlaylistFile::MakeUuid();
        const std::string fileName = GetFileName(preset.filePath);
        if (!IsPlainEntryName(preset.songName) || !IsPlainEntryName(fileName))
        {
            KLOG("playlists", kLogError, "[PlaylistController::PasteCopiedElements] Entry refused : ", preset.filePath);
            return false;
        }
        const std::string destination = NormalizePath(playlistFolder + "/" + preset.songName + "/" + uuid + "/" + fileName, false);
        std::error_code error;
        fs::create_directories(fs::path(destination).parent_path(), error);
        if (!error)
            fs::copy_file(preset.filePath, destination, fs::copy_options::none, error);
        if (error)
        {
            KLOG("playlists", kLogError, "[PlaylistController::PasteCopiedElements] Failed to copy file : ",
                 preset.filePath, " to ", destination, " : ", error.message());
            RemoveTreeInside(playlistFolder, fs::path(destination).parent_path().string());
            return false;
        }
        preset.uuid = uuid;
        preset.filePath = destination;
        if (fixed && !items[static_cast<std::size_t>(anchor)].isSong)
            preset.idx = items[static_cast<std::size_t>(anchor)].preset.idx + k;
        else if (fixed)
            preset.idx = k;
        PresetDataId id;
        if (ReadPresetId(destination, id, 3))
        {
            database.RegisterPresetFile(id, destination);
            database.execute("UPDATE Preset_Id SET hide_in_browser = 1 WHERE file_path = ?", {destination});
        }
    }
    if (fixed)
    {
        const int32_t from = std::min(insertAt - 1 + (items[static_cast<std::size_t>(anchor)].isSong ? 1 : 0), count);
        const int32_t to = std::min(from + pastedCount, count);
        items.erase(items.begin() + from, items.begin() + to);
        items.insert(items.begin() + from, pasted.begin(), pasted.end());
    }
    else
        items.insert(items.begin() + insertAt, pasted.begin(), pasted.end());
    file.SetHeader(mInstrumentName);
    file.ApplyItems(items);
    SyncAndSavePlaylist(file);
    return true;
}

void PlaylistController::AddPresetsToPlaylist(const std::vector<std::string>& presetFiles, const std::string& playlist)
{
    if (!HasLibrary())
        return;
    PlaylistFile file = OpenPlaylistFile(playlist);
    file.SetHeader(mInstrumentName);
    for (const std::string& path : presetFiles)
    {
        JsonData::Song* song = file.GetData().songs.empty() ? file.AddSong("New Song", -1) : &file.GetData().songs.back();
        if (song != nullptr)
            file.AddPresetFile(path, *song, -1);
    }
    SyncAndSavePlaylist(file);
    RecordPlaylistEdit(playlist);
}

void PlaylistController::AddPresetToSong(const std::string& presetFile, const std::string& playlist,
                                         const std::string& song)
{
    if (!HasLibrary())
        return;
    PlaylistFile file = OpenPlaylistFile(playlist);
    file.SetHeader(mInstrumentName);
    file.AddPresetFileToSong(presetFile, song, -1);
    SyncAndSavePlaylist(file);
    RecordPlaylistEdit(playlist);
}

void PlaylistController::AddPresetsToSongAt(const std::vector<std::pair<std::string, int32_t>>& presetFiles,
                                            const std::string& playlist, const std::string& song)
{
    if (!HasLibrary())
        return;
    PlaylistFile file = OpenPlaylistFile(playlist);
    file.SetHeader(mInstrumentName);
    for (const auto& [path, position] : presetFiles)
        file.AddPresetFileToSong(path, song, position);
    SyncAndSavePlaylist(file);
    RecordPlaylistEdit(mCurrentPlaylist);
}

void PlaylistController::RemovePresets(const std::string& playlist, const std::vector<SSongPresetInfo>& presets)
{
    if (!HasLibrary())
        return;
    PlaylistFile file = OpenPlaylistFile(playlist);
    file.SetHeader(mInstrumentName);
    file.RemovePresets(presets);
    SyncAndSavePlaylist(file);
}
} // namespace Korvane::JuceKorvaneLib
