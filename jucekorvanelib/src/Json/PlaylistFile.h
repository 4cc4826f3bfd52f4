#pragma once
// One playlist of the preset library: its folder <library>/<instrument>/Playlists/<name>/ with the
// file <name>.json, one folder per song and in it one folder per entry (named by the entry's uuid)
// holding the entry's own copy of a preset; and its rows (Playlists_V2, Playlist_Songs,
// Playlist_Presets). The file is the truth; the rows are rebuilt from it.
//
// Names read from files and bundles never leave the playlist's folder: songs, uuids and entry
// names that are not plain folder names, and entry paths other than
// /<instrument>/Playlists/<playlist>/<song>/<uuid>/<file>, are refused when the file is read, and
// every removal checks that its target lies strictly inside the playlist's folder.

#include "Json/JsonFile.h"

#include "Preset/records/PresetData.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
struct SSongPresetInfo;
struct SPlaylistItem;

class PlaylistFile : public JsonFile<JsonData::Playlist>
{
public:
    /// <library root>/<instrument>/Playlists/<name>/<name>.json.
    static std::string GetPlaylistFilePath(const PresetBrowserController& browser, const std::string& instrument,
                                           const std::string& name);
    /// A new entry uuid: "%%%%-%%%%-%%%%-%%%%" of random lower-case hexadecimal digits.
    static std::string MakeUuid();

    /// Reads the playlist's file (a missing or invalid one gives an empty playlist), sets its
    /// version, name and instrument, and makes sure of its rows and its songs' rows (a new
    /// playlist goes after the instrument's others). `checkFiles`: an entry is kept by the
    /// database sync only when its copy exists. `keepIndices`: entry positions are fixed slots
    /// (never renumbered).
    PlaylistFile(const std::string& name, const std::string& instrument, PresetBrowserController* browser,
                 bool checkFiles, bool keepIndices);

    /// Logs "Saving playlist <name>" and writes the file; with `updateDatabase`, drops the entries
    /// whose copies are gone first and rewrites the rows only once the file reads back as written.
    /// Then removes the file under a former name (one that cannot be removed is logged and tried
    /// again at the next save). True when the file and (with `updateDatabase`) the rows are
    /// written.
    bool Save(bool updateDatabase) override;
    /// Drops the entries whose copies are gone (renumbering the rest unless indices are kept) and
    /// rewrites the playlist's Playlist_Presets rows in one transaction. An entry whose copy
    /// exists but that the database does not know (yet) stays in the file without a row.
    bool SyncDatabase() override;
    bool UpdateDatabase() { return SyncDatabase(); }

    /// Version 2, the folder's name and `instrument`, and the playlist's row.
    void SetHeader(const std::string& instrument);
    void BindToFolder(const std::string& instrument) { SetHeader(instrument); }
    /// The position of the song of that name (byte comparison), and whether there is one.
    std::pair<std::size_t, bool> FindSong(const std::string& name) const;
    JsonData::Song* GetSong(const std::string& name);
    /// Appends (position -1) or inserts a song with its folder and row; null for a name that is
    /// not a plain folder name.
    JsonData::Song* AddSong(const std::string& name, int32_t position = -1);

    /// Copies a preset file into the song as a new entry with a fresh uuid (converted into a
    /// playlist preset and registered in the database) at `position` (-1: the end). False when the
    /// source could not be read or the copy not written.
    bool AddPresetFile(const std::string& path, JsonData::Song& song, int32_t position = -1);
    bool AddPreset(const std::string& path, JsonData::Song& song, int32_t position = -1)
    {
        return AddPresetFile(path, song, position);
    }
    /// The same into the song of that name; a missing song goes to the last song, or to a new song
    /// "New Song" when there is none.
    bool AddPresetFileToSong(const std::string& path, const std::string& songName, int32_t position = -1);
    bool AddPresetToSong(const std::string& path, const std::string& songName, int32_t position = -1)
    {
        return AddPresetFileToSong(path, songName, position);
    }
    /// Adds the library files of the presets (found by their ids) to the last song ("New Song"
    /// when there is none). Answers how many were added.
    std::size_t AddPresets(const std::vector<PresetData>& presets);
    /// The library file of a preset identity: the browser's own answer, else the database's row
    /// of the id's name, instrument, pack and factory flag; empty when neither knows one.
    static std::string FindLibraryFile(const PresetBrowserController& browser, const PresetDataId& id);
    /// Appends entries whose copies already lie in the playlist's folder: (uuid, file) pairs, to
    /// the song of that name (created when missing). Nothing is copied; pairs whose file is not the
    /// entry's copy below this playlist are refused. Not saved.
    void AddPresetsToSong(const std::string& songName, const std::vector<std::pair<std::string, std::string>>& entries);
    /// The same for the presets a library scan found in a song's item folders: (item folder, file).
    void AddSongPresetsFromDisk(const std::string& songName,
                                const std::vector<std::pair<std::string, std::string>>& presets)
    {
        AddPresetsToSong(songName, presets);
    }

    /// Reads a preset file, makes it a playlist preset (user pack, factory origin recorded, marked
    /// as a playlist copy; converted between single and preset-player multi to suit the
    /// playlist's instrument) and writes it to `destination`. False (logged) when it fails.
    bool ConvertPresetToPlaylistPreset(PresetData& data, const std::string& source, const std::string& destination);

    /// Renames the playlist: its folder first, then its file, row and entry paths. False, nothing
    /// changed, when the new name is not a plain folder name or the folder cannot be renamed.
    bool Rename(const std::string& newName);
    /// A new playlist of that name holding copies of every entry under fresh uuids, registered in
    /// one transaction; not saved.
    PlaylistFile Duplicate(const std::string& newName);
    /// Removes every entry's copy, the playlist's rows and its folder.
    void Delete();
    /// Renames a song, its folder and its row; false when the new name is not a plain folder name.
    bool RenameSong(const std::string& oldName, const std::string& newName);
    /// Removes a song with its entries, folder and row; the later songs move up.
    void RemoveSong(const std::string& name);
    /// Renames the copy of the entry with that uuid (its file, record and row); false when none.
    bool RenamePreset(const std::string& uuid, const std::string& newName);
    /// Removes one entry's copy (the preset's rows, the file and its uuid folder), only when the
    /// file is an entry copy of this playlist.
    void RemovePresetFile(const std::string& path);
    /// Renames an entry's uuid folder in the song and updates its record and row; false (logged)
    /// when the uuid is unknown, the new one is not a plain name, or the rename fails.
    bool UpdateUUID(const std::string& songName, const std::string& oldUuid, const std::string& newUuid);
    /// Removes the listed entries (by uuid) and, for those that are not placeholders, their copies.
    void RemovePresets(const std::vector<SSongPresetInfo>& presets);
    /// Rewrites the songs in the order of the item list (placeholders skipped), moving copies to
    /// their new song's folder. Entries before the first song header are ignored.
    void ApplyItems(const std::vector<SPlaylistItem>& items);

    /// The check of one entry before the rows are rewritten: true drops it (its copy is gone, or
    /// with the check-files flag off, the database does not know it). A kept entry's key is
    /// stored under its path (empty when the database does not know the copy yet).
    bool CheckPresets(const JsonData::PlaylistPreset& preset, std::map<std::string, std::string>& keys) const;

    const std::string& GetPlaylistKey() const { return mPlaylistKey; }
    const std::string& GetLibraryRoot() const { return mLibraryFolder; }
    /// <library>/<instrument>/Playlists/<name>
    std::string GetPlaylistFolder() const;
    std::string GetSongFolder(const std::string& song) const { return GetPlaylistFolder() + "/" + song; }
    /// The full path of an entry (root + stored path).
    std::string GetEntryFile(const JsonData::PlaylistPreset& preset) const { return mPresetsFolder + preset.path; }
    /// Whether a stored entry path is /<instrument>/Playlists/<this playlist>/<song>/<uuid>/<name>
    /// with plain names throughout.
    bool IsEntryPath(const std::string& storedPath, const std::string& song, const std::string& uuid) const;

private:
    /// SyncDatabase's two halves: the entries whose copies are gone leave the playlist (`keys`
    /// gets the kept entries' keys), then the rows are rewritten from the playlist.
    void DropMissingEntries(std::map<std::string, std::string>& keys);
    bool WritePlaylistRows(std::map<std::string, std::string>& keys);
    /// Whether the file reads back as the playlist (logged when not).
    bool ReadsBackAsWritten() const;
    void RemoveStaleFile();
    /// Refuses songs and entries whose names or paths would leave the playlist's folder.
    void DropUnsafeEntries();
    void RegisterSongs();
    int32_t InstrumentId() const;
    std::string RelativePath(const std::string& file) const;

    std::string mPlaylistKey;
    std::string mStaleFile;  ///< the file under the former name, removed once the new one is written
    std::string mLibraryFolder;
    std::string mPresetsFolder;
    bool mCheckFiles;
    bool mKeepIndices;
};
} // namespace Korvane::JuceKorvaneLib
