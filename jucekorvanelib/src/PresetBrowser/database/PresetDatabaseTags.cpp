// PresetDatabase: the rows of tags and playlists.

#include "PresetBrowser/database/PresetDatabase.h"

#include <chrono>

namespace Korvane::JuceKorvaneLib
{
namespace
{
std::string NowText()
{
    return std::to_string(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

int ReadTagRow(void* context, int columns, char** texts, char**)
{
    if (columns >= 3 && texts[0] != nullptr)
        static_cast<std::vector<TagRow>*>(context)->push_back(
            {texts[0], texts[1] != nullptr ? texts[1] : "", texts[2] != nullptr ? texts[2] : ""});
    return 0;
}
} // namespace

std::vector<TagRow> PresetDatabase::GetTags(bool onlyMenu)
{
    std::vector<TagRow> tags;
    execute(std::string("SELECT name, display_name, color FROM Tags_V2") + (onlyMenu ? " WHERE show_in_menu = 1" : "") +
                " ORDER BY idx, key_id",
            ReadTagRow, &tags);
    return tags;
}

int64_t PresetDatabase::GetTagKey(const std::string& name)
{
    return QueryInteger({"SELECT key_id FROM Tags_V2 WHERE name = ?", {name}});
}

int64_t PresetDatabase::AddTag(const std::string& name, const std::string& displayName, const std::string& color)
{
    int64_t key = 0;
    RunInTransaction([&] {
        execute("INSERT OR IGNORE INTO Tags_V2 (idx, name, display_name, color) "
                "VALUES ((SELECT COALESCE(MAX(idx) + 1, 0) FROM Tags_V2), ?, ?, ?)",
                {name, displayName, color});
        key = GetTagKey(name);
    });
    return key;
}

void PresetDatabase::UpdateTag(const std::string& name, const std::string& displayName, const std::string& color,
                               int32_t idx)
{
    execute("UPDATE Tags_V2 SET display_name = ?, color = ?, idx = ? WHERE name = ?",
            {displayName, color, int64_t {idx}, name});
}

void PresetDatabase::SetTagShowInMenu(const std::string& name, bool shown)
{
    execute("UPDATE Tags_V2 SET show_in_menu = ? WHERE name = ?", {int64_t {shown ? 1 : 0}, name});
}

void PresetDatabase::SetTagDisplayName(const std::string& name, const std::string& displayName)
{
    execute("UPDATE Tags_V2 SET display_name = ? WHERE name = ?", {displayName, name});
}

std::string PresetDatabase::GetTagNameByDisplayName(const std::string& displayName)
{
    return QueryText({"SELECT name FROM Tags_V2 WHERE display_name = ?", {displayName}});
}

std::vector<std::string> PresetDatabase::GetPresetTags(int64_t presetKey)
{
    return QueryTexts({"SELECT t.name FROM Tags_V2 t JOIN Preset_Tags_V2 pt ON pt.tag_key = t.key_id "
                       "WHERE pt.preset_key = ? ORDER BY t.idx, t.key_id",
                       {presetKey}});
}

void PresetDatabase::TagPreset(int64_t presetKey, const std::string& tagName, bool tagged)
{
    if (tagged)
        execute("INSERT OR IGNORE INTO Preset_Tags_V2 (preset_key, tag_key, date_added) "
                "SELECT ?, key_id, ? FROM Tags_V2 WHERE name = ?",
                {presetKey, NowText(), tagName});
    else
        execute("DELETE FROM Preset_Tags_V2 WHERE preset_key = ? AND tag_key IN (SELECT key_id FROM Tags_V2 WHERE name = ?)",
                {presetKey, tagName});
}

void PresetDatabase::DeleteTagsOtherThan(const std::vector<std::string>& names)
{
    const SqlText kept = SqlInList(names);
    RunInTransaction([&] {
        execute(SqlText("DELETE FROM Preset_Tags_V2 WHERE tag_key IN (SELECT key_id FROM Tags_V2 WHERE name NOT IN ") +
                kept + SqlText(")"));
        execute(SqlText("DELETE FROM Tags_V2 WHERE name NOT IN ") + kept);
    });
}

std::vector<std::string> PresetDatabase::GetPlaylistNames(int32_t instrumentId)
{
    return QueryTexts({"SELECT name FROM Playlists_V2 WHERE instrument_key = ? ORDER BY idx, key_id",
                       {int64_t {instrumentId}}});
}

int64_t PresetDatabase::GetPlaylistKey(const std::string& name, int32_t instrumentId)
{
    return QueryInteger(
        {"SELECT key_id FROM Playlists_V2 WHERE name = ? AND instrument_key = ?", {name, int64_t {instrumentId}}});
}

int64_t PresetDatabase::AddPlaylist(const std::string& name, int32_t instrumentId)
{
    int64_t key = 0;
    RunInTransaction([&] {
        execute("INSERT OR IGNORE INTO Playlists_V2 (name, instrument_key, idx, last_change) VALUES "
                "(?, ?, (SELECT COUNT(*) FROM Playlists_V2 WHERE instrument_key = ?), ?)",
                {name, int64_t {instrumentId}, int64_t {instrumentId}, NowText()});
        key = GetPlaylistKey(name, instrumentId);
    });
    return key;
}

void PresetDatabase::RenamePlaylist(int64_t playlistKey, const std::string& name)
{
    execute("UPDATE Playlists_V2 SET name = ?, last_change = ? WHERE key_id = ?", {name, NowText(), playlistKey});
}

void PresetDatabase::DeletePlaylistRows(int64_t playlistKey)
{
    RunInTransaction([&] {
        execute("DELETE FROM Playlist_Presets WHERE playlist_key = ?", {playlistKey});
        execute("DELETE FROM Playlist_Songs WHERE playlist_key = ?", {playlistKey});
        execute("DELETE FROM Playlists_V2 WHERE key_id = ?", {playlistKey});
    });
}

int64_t PresetDatabase::AddPlaylistSong(int64_t playlistKey, const std::string& name)
{
    int64_t key = 0;
    RunInTransaction([&] {
        execute("INSERT OR IGNORE INTO Playlist_Songs (playlist_key, name, idx) VALUES "
                "(?, ?, (SELECT COUNT(*) FROM Playlist_Songs WHERE playlist_key = ?))",
                {playlistKey, name, playlistKey});
        key = GetPlaylistSongKey(playlistKey, name);
    });
    return key;
}

int64_t PresetDatabase::GetPlaylistSongKey(int64_t playlistKey, const std::string& name)
{
    return QueryInteger({"SELECT key_id FROM Playlist_Songs WHERE playlist_key = ? AND name = ?", {playlistKey, name}});
}

void PresetDatabase::RenamePlaylistSong(int64_t songKey, const std::string& name)
{
    execute("UPDATE Playlist_Songs SET name = ? WHERE key_id = ?", {name, songKey});
}

void PresetDatabase::DeletePlaylistSong(int64_t songKey)
{
    RunInTransaction([&] {
        execute("DELETE FROM Playlist_Presets WHERE song_key = ?", {songKey});
        execute("DELETE FROM Playlist_Songs WHERE key_id = ?", {songKey});
    });
}

std::string PresetDatabase::GetPlaylistLastChange(int64_t playlistKey)
{
    return QueryText({"SELECT last_change FROM Playlists_V2 WHERE key_id = ?", {playlistKey}});
}

void PresetDatabase::TouchPlaylist(int64_t playlistKey)
{
    execute("UPDATE Playlists_V2 SET last_change = ? WHERE key_id = ?", {NowText(), playlistKey});
}

void PresetDatabase::SetPlaylistIndex(int64_t playlistKey, int32_t idx)
{
    execute("UPDATE Playlists_V2 SET idx = ? WHERE key_id = ?", {int64_t {idx}, playlistKey});
}

void PresetDatabase::SetSongIndex(int64_t songKey, int32_t idx)
{
    execute("UPDATE Playlist_Songs SET idx = ? WHERE key_id = ?", {int64_t {idx}, songKey});
}

} // namespace Korvane::JuceKorvaneLib
