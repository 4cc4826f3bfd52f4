#include "UserPresets/PlaylistController.h"

#include "Json/PlaylistFile.h"
#include "Preset/manager/IPresetManager.h"
#include "Preset/vocabulary/InstrumentNames.h"
#include "Preset/vocabulary/InstrumentTable.h"
#include "PresetBrowser/controller/NameValidity.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "PresetBrowser/database/PresetDatabase.h"
#include "UserPresets/PlaylistLegacyImporter.h"

#include <AtomicFile.h>
#include <CLog.h>
#include <FileContents.h>
#include <PathFunctions.h>
#include <StringFunctions.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace Korvane::JuceKorvaneLib
{
namespace
{
int32_t PlaylistLeadingInt(const char* text)
{
    return text != nullptr ? static_cast<int32_t>(std::strtol(text, nullptr, 10)) : 0;
}

std::string PlaylistColumn(char** texts, int i) { return texts[i] != nullptr ? texts[i] : ""; }

int ReadPlaylistPresetRow(void* context, int columns, char** texts, char**)
{
    if (columns < 9)
        return 0;
    SSongPresetInfo preset;
    preset.idx = PlaylistLeadingInt(texts[0]);
    preset.name = PlaylistColumn(texts, 1);
    preset.filePath = PlaylistColumn(texts, 2);
    preset.type = PlaylistColumn(texts, 3);
    preset.subtype = PlaylistColumn(texts, 4);
    preset.instrument = PlaylistColumn(texts, 5);
    preset.songIdx = PlaylistLeadingInt(texts[6]);
    preset.songName = PlaylistColumn(texts, 7);
    preset.uuid = PlaylistColumn(texts, 8);
    static_cast<std::vector<SSongPresetInfo>*>(context)->push_back(std::move(preset));
    return 0;
}

int ReadPlaylistSongRow(void* context, int columns, char** texts, char**)
{
    if (columns < 3)
        return 0;
    SSongInfo song;
    song.idx = PlaylistLeadingInt(texts[0]);
    song.name = PlaylistColumn(texts, 1);
    song.keyId = PlaylistLeadingInt(texts[2]);
    static_cast<std::vector<SSongInfo>*>(context)->push_back(std::move(song));
    return 0;
}

int ReadPlaylistListRow(void* context, int columns, char** texts, char**)
{
    if (columns >= 2)
        static_cast<std::vector<SPlaylistInfo>*>(context)->push_back({PlaylistColumn(texts, 0), PlaylistLeadingInt(texts[1])});
    return 0;
}

} // namespace

void AppendPlaylistSongItems(const SSongInfo& song, std::vector<SPlaylistItem>& items)
{
    SPlaylistItem header;
    header.isSong = true;
    header.song = song;
    items.push_back(std::move(header));
    for (const SSongPresetInfo& preset : song.presets)
    {
        SPlaylistItem line;
        line.preset = preset;
        items.push_back(std::move(line));
    }
}

IPlaylistController::IPlaylistController(IPresetManager* presetManager, PresetBrowserController* browser,
                                         bool fileFlag)
    : mPresetManager(presetManager), mPresetBrowser(browser), mFileFlag(fileFlag)
{
}

IPlaylistController::~IPlaylistController() = default;

bool IPlaylistController::HasLibrary() const
{
    return mPlaylistsFolder.empty() && mPresetBrowser != nullptr && mPresetBrowser->HasDatabase();
}

int32_t IPlaylistController::InstrumentId() const
{
    return static_cast<int32_t>(std::strtol(mInstrumentKey.c_str(), nullptr, 10));
}

void IPlaylistController::SetInstrument(const std::string& key, const std::string& name)
{
    mInstrumentKey = key;
    mInstrumentName = name;
}

void IPlaylistController::Post(std::function<void()> task)
{
    if (mHooks.mPost)
        mHooks.mPost(std::move(task));
    else
        task();
}

PlaylistFile IPlaylistController::OpenPlaylistFile(const std::string& name) const
{
    return PlaylistFile(name, mInstrumentName, mPresetBrowser, mFileFlag, HasFixedLayout());
}

std::string IPlaylistController::MakeUniqueName(const std::string& name,
                                                const std::function<bool(const std::string&)>& taken)
{
    std::string unique = name;
    for (int number = 1; taken(unique); ++number)
        unique = name + " (" + std::to_string(number) + ")";
    return unique;
}

// ----- database reads -----

void IPlaylistController::LoadPlaylists()
{
    mPlaylists.clear();
    if (!HasLibrary())
        return;
    try
    {
        mPresetBrowser->GetDatabase().execute(
            "SELECT p.name, p.idx FROM Playlists_V2 p WHERE instrument_key = ? ORDER BY p.idx",
            {int64_t {InstrumentId()}}, ReadPlaylistListRow, &mPlaylists);
    }
    catch (const DatabaseError& e)
    {
        // Controllers are made during the plug-in's initialisation: no playlists rather than none
        // of the plug-in.
        mPlaylists.clear();
        KLOG("playlists", kLogError, "The playlists cannot be read: ", e.what());
    }
}

bool IPlaylistController::GetSongsInPlaylist(const std::string& playlist, std::vector<SSongInfo>& songs)
{
    if (playlist.empty())
        return false;
    if (!mPlaylistsFolder.empty())
        return ReadPlaylistFile(playlist, songs);
    if (!HasLibrary())
        return false;
    std::vector<SSongInfo> read;
    mPresetBrowser->GetDatabase().execute(
        "SELECT ps.idx, ps.name, ps.key_id FROM Playlist_Songs ps INNER JOIN Playlists_V2 p ON p.key_id = "
        "ps.playlist_key WHERE p.name = ? AND p.instrument_key = ? ORDER BY ps.idx ASC",
        {playlist, int64_t {InstrumentId()}}, ReadPlaylistSongRow, &read);
    for (SSongInfo& song : read)
    {
        song.presets = GetPresetsInSong(playlist, song.keyId);
        songs.push_back(std::move(song));
    }
    return true;
}

std::vector<SSongPresetInfo> IPlaylistController::GetPresetsInSong(const std::string& playlist, int32_t songKey)
{
    // Left joins: an entry whose preset has no type, subtype or instrument row is still listed
    // (a listing without it would drop it from the file at the next reorder).
    return QueryPresets(SqlText(
        "SELECT pp.idx, pi.name, pi.file_path, COALESCE(t.name, ''), COALESCE(st.name, ''), COALESCE(i.name, ''), "
        "ps.idx, ps.name, pp.uuid FROM Preset_Id pi INNER JOIN Playlist_Presets pp ON pp.preset_key = pi.key_id "
        "INNER JOIN Playlists_V2 p ON p.key_id = pp.playlist_key INNER JOIN Playlist_Songs ps ON ps.key_id = "
        "pp.song_key LEFT JOIN Types_V2 t ON t.key_id = pi.type_v2 LEFT JOIN Subtypes_V2 st ON st.key_id = "
        "pi.subtype_v2 LEFT JOIN Instruments i ON i.key_id = pi.instrument_key WHERE p.name = ? AND "
        "p.instrument_key = ? AND ps.key_id = ? ORDER BY pp.idx",
        {playlist, int64_t {InstrumentId()}, int64_t {songKey}}));
}

std::vector<SSongPresetInfo> IPlaylistController::QueryPresets(const SqlText& sql)
{
    std::vector<SSongPresetInfo> presets;
    if (mPresetBrowser != nullptr && mPresetBrowser->HasDatabase())
        mPresetBrowser->GetDatabase().execute(sql, ReadPlaylistPresetRow, &presets);
    return presets;
}

bool IPlaylistController::PlaylistExists(const std::string& name) const
{
    if (!mPlaylistsFolder.empty())
        return PlaylistFileExists(name);
    return HasLibrary() && mPresetBrowser->GetDatabase().GetPlaylistKey(name, InstrumentId()) != 0;
}

// ----- items -----

bool IPlaylistController::BuildItems(const std::string& playlist, std::vector<SSongInfo>& songs,
                                     std::vector<SPlaylistItem>& items)
{
    songs.clear();
    items.clear();
    const bool read = GetSongsInPlaylist(playlist, songs);
    if (!HasFixedLayout())
    {
        for (const SSongInfo& song : songs)
            AppendPlaylistSongItems(song, items);
        return read;
    }
    const int32_t slots = GetFixedPresetCount().value_or(0);
    const int32_t songCount = GetFixedSongCount().value_or(static_cast<int32_t>(songs.size()));
    std::unique_ptr<PlaylistFile> file;  // opened when a missing song must be added to it
    const auto fillPlaceholders = [&](SSongInfo& song, int32_t from, int32_t to, std::vector<SPlaylistItem>& out) {
        for (int32_t k = from; k < to; ++k)
        {
            SSongPresetInfo placeholder;
            placeholder.idx = k;
            placeholder.songIdx = song.idx;
            placeholder.songName = song.name;
            placeholder.name = "Init";
            placeholder.placeholder = true;
            placeholder.uuid = PlaylistFile::MakeUuid();
            SPlaylistItem line;
            line.preset = placeholder;
            out.push_back(std::move(line));
            song.presets.push_back(std::move(placeholder));
        }
    };
    std::vector<SSongInfo> built;
    const auto createMissing = [&](int32_t from, int32_t to) {
        for (int32_t k = from; k < to; ++k)
        {
            SSongInfo song;
            song.idx = k;
            song.name = GetSongWord(false) + " " + std::to_string(k + 1);
            SPlaylistItem header;
            header.isSong = true;
            header.song = song;
            items.push_back(header);
            // Only a playlist of the library has a file to complete (not a librarian's memory view).
            if (HasLibrary() && PlaylistExists(playlist))
            {
                if (file == nullptr)
                    file = std::make_unique<PlaylistFile>(OpenPlaylistFile(playlist));
                if (file->GetSong(song.name) == nullptr)
                    file->AddSong(song.name, -1);
            }
            fillPlaceholders(song, 0, slots, items);
            built.push_back(std::move(song));
        }
    };
    std::stable_sort(songs.begin(), songs.end(), [](const SSongInfo& a, const SSongInfo& b) { return a.idx < b.idx; });
    int32_t expected = 0;
    for (SSongInfo song : songs)
    {
        if (song.idx >= songCount)
            break;
        if (song.idx > expected)
        {
            createMissing(expected, song.idx);
            expected = song.idx;
        }
        std::vector<SSongPresetInfo> presets = std::move(song.presets);
        std::stable_sort(presets.begin(), presets.end(),
                         [](const SSongPresetInfo& a, const SSongPresetInfo& b) { return a.idx < b.idx; });
        song.presets.clear();
        const std::size_t headerAt = items.size();
        items.push_back({});
        items[headerAt].isSong = true;
        items[headerAt].song = song;
        std::vector<SPlaylistItem> lines;
        int32_t slot = 0;
        for (SSongPresetInfo& preset : presets)
        {
            if (preset.idx >= slots)
                continue;
            if (preset.idx > slot)
                fillPlaceholders(song, slot, preset.idx, lines);
            if (preset.idx < slot)
                continue;  // a second preset on a slot: the first one keeps it
            slot = preset.idx;
            SPlaylistItem line;
            line.preset = preset;
            lines.push_back(std::move(line));
            // The header keeps the song as read, without placeholders.
            items[headerAt].song.presets.push_back(preset);
            song.presets.push_back(std::move(preset));
            ++slot;
        }
        fillPlaceholders(song, slot, slots, lines);
        items.insert(items.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
        built.push_back(std::move(song));
        expected = built.back().idx + 1;
    }
    createMissing(expected, songCount);
    if (file != nullptr)
        file->Save(false);
    std::sort(built.begin(), built.end(), [](const SSongInfo& a, const SSongInfo& b) { return a.idx < b.idx; });
    songs = std::move(built);
    return read;
}

bool IPlaylistController::ReloadItems()
{
    const bool read = BuildItems(mCurrentPlaylist, mSongs, mItems);
    for (IView* view : mViews)
        view->ItemsReloaded();
    if (!mCurrentUuid.empty())
        SelectItemByUuid(mCurrentUuid);
    return read;
}

bool IPlaylistController::SetPlaylist(const std::string& name)
{
    if (mMenuShowsPlaylist && name == mCurrentPlaylist)
        return true;
    bool read = true;
    if (name != mCurrentPlaylist)
    {
        mCurrentPlaylist = name;
        mCurrentItem = -1;
        mCurrentUuid.clear();
    }
    if (!mCurrentPlaylist.empty())
    {
        if (!mBusy)
            read = ReloadItems();
        if (mMenu != nullptr)
        {
            mMenu->PlaylistOpened();
            mMenuShowsPlaylist = true;
        }
    }
    else if (!mItems.empty() || !mSongs.empty())
    {
        // No playlist is current (the one shown was closed or deleted): the views show none,
        // nor its name.
        mSongs.clear();
        mItems.clear();
        for (IView* view : mViews)
            view->ItemsReloaded();
    }
    if (mMenu != nullptr)
        Post([this] {
            if (mMenu != nullptr)
                mMenu->UpdatePlaylists(false);
        });
    return read;
}

void IPlaylistController::RecordPlaylistEdit(const std::string& name)
{
    if (HasLibrary())
        if (const int64_t key = mPresetBrowser->GetDatabase().GetPlaylistKey(name, InstrumentId()); key != 0)
            mPresetBrowser->GetDatabase().TouchPlaylist(key);
    if (name != mCurrentPlaylist || mBusy || mSelectionInProgress || !MayReloadItems())
        return;
    ReloadItems();
}

bool IPlaylistController::SelectItemByUuid(const std::string& uuid)
{
    for (std::size_t i = 0; i < mItems.size(); ++i)
        if (!mItems[i].isSong && mItems[i].preset.uuid == uuid)
            return SetCurrentItem(static_cast<int32_t>(i), true);
    return false;
}

void IPlaylistController::ExitPlaylists()
{
    mMenuShowsPlaylist = false;
    if (mMenu != nullptr)
        Post([this] {
            if (mMenu != nullptr)
                mMenu->UpdatePlaylists(false);
        });
}

void IPlaylistController::RefreshPlaylists()
{
    LoadPlaylists();
    if (mMenu != nullptr)
        mMenu->UpdatePlaylists(true);
}

bool IPlaylistController::SetCurrentItem(int32_t itemIndex, bool withoutLoading)
{
    const int32_t count = static_cast<int32_t>(mItems.size());
    if (itemIndex < -1 || itemIndex >= count || mBusy || mSelectionInProgress)
        return false;
    mBusy = true;
    if (itemIndex == -1)
    {
        mCurrentItem = -1;
        mCurrentUuid.clear();
    }
    else if (!mItems[static_cast<std::size_t>(itemIndex)].isSong)
    {
        const SSongPresetInfo preset = mItems[static_cast<std::size_t>(itemIndex)].preset;
        if (!withoutLoading && mHooks.mStoreReferenceState)
            mHooks.mStoreReferenceState(false);
        mCurrentItem = itemIndex;
        mCurrentUuid = preset.uuid;
        if (!withoutLoading && mPresetBrowser != nullptr && !preset.filePath.empty())
            if (!mPresetBrowser->LoadPresetFile(preset.filePath, 0))
                mPresetBrowser->LoadPresetFromPath(0, true, preset.filePath, 2);
    }
    NotifyCurrentItem();
    if (itemIndex != -1 && mHooks.mSetPlaylistItemIndex)
        mHooks.mSetPlaylistItemIndex(static_cast<float>(mCurrentItem));
    mBusy = false;
    return true;
}

void IPlaylistController::NotifyCurrentItem()
{
    const int32_t count = static_cast<int32_t>(mItems.size());
    if (mCurrentItem >= 0 && mCurrentItem < count)
        for (IView* view : mViews)
            view->AutoScrollToIndex(mCurrentItem);
    if (mCurrentItem < count)
    {
        mCuedItem = mCurrentItem;
        for (IView* view : mViews)
            view->CuedItemChanged(mCuedItem);
        if (mCuedItem >= 0)
            for (IView* view : mViews)
                view->AutoScrollToIndex(mCuedItem);
    }
    if (mCuedItem != -1 && mHooks.mShowPlaylistItem && (!mHooks.mHasScreen || mHooks.mHasScreen()))
        if (auto* self = dynamic_cast<PlaylistController*>(this))
            mHooks.mShowPlaylistItem({self->GetCurrentPresetDisplayInfo(true), self->GetCurrentSong()});
    for (IView* view : mViews)
        view->CurrentItemChanged(mCurrentItem);
}

void IPlaylistController::CueItem(int32_t index)
{
    mCuedItem = index;
    for (IView* view : mViews)
        view->CuedItemChanged(index);
    if (index >= 0)
        for (IView* view : mViews)
            view->AutoScrollToIndex(index);
}

// ----- lookups -----

void IPlaylistController::AddView(IView* view)
{
    if (view != nullptr && std::find(mViews.begin(), mViews.end(), view) == mViews.end())
        mViews.push_back(view);
}

void IPlaylistController::RemoveView(IView* view)
{
    mViews.erase(std::remove(mViews.begin(), mViews.end(), view), mViews.end());
}

void IPlaylistController::SetPlaylistsMenu(IPlaylistsMenu* menu)
{
    mMenu = menu;
    if (mMenu != nullptr && !mCurrentPlaylist.empty())
    {
        mMenu->PlaylistOpened();
        mMenuShowsPlaylist = true;
    }
}

SPlaylistInfo IPlaylistController::GetPlaylist(int32_t index) const
{
    if (index < 0 || index >= static_cast<int32_t>(mPlaylists.size()))
    {
        KLOG("playlists", kLogError, "[PlaylistController] Error : GetPlaylist() called with argument ", index,
             " when there is only ", mPlaylists.size(), " playlists.");
        return {};
    }
    return mPlaylists[static_cast<std::size_t>(index)];
}

SPlaylistInfo IPlaylistController::GetPlaylist(const std::string& name) const
{
    for (const SPlaylistInfo& playlist : mPlaylists)
        if (playlist.name == name)
            return playlist;
    KLOG("playlists", kLogError, "[PlaylistController] Error : GetPlaylist() called with argument ", name,
         " which does not exist.");
    return {};
}

SSongInfo IPlaylistController::GetSong(int32_t index) const
{
    if (index < 0 || index >= static_cast<int32_t>(mSongs.size()))
    {
        KLOG("playlists", kLogError, "[PlaylistController] Error : GetSong() called with argument ", index,
             " when there is only ", mSongs.size(), " songs.");
        return {};
    }
    return mSongs[static_cast<std::size_t>(index)];
}

SSongInfo IPlaylistController::GetSongOfItem(int32_t index) const
{
    if (index < 0 || index >= static_cast<int32_t>(mItems.size()))
        return {};
    for (int32_t i = index; i >= 0; --i)
        if (mItems[static_cast<std::size_t>(i)].isSong)
            return mItems[static_cast<std::size_t>(i)].song;
    return {};
}

SSongPresetInfo IPlaylistController::GetPresetOfItem(int32_t index) const
{
    if (index > 0 && index < static_cast<int32_t>(mItems.size()))
        return mItems[static_cast<std::size_t>(index)].preset;
    return {};
}

std::vector<SSongPresetInfo> IPlaylistController::GetItemsAt(const std::set<int32_t>& indices) const
{
    std::vector<SSongPresetInfo> presets;
    for (const int32_t index : indices)
        if (index >= 0 && index < static_cast<int32_t>(mItems.size()))
            presets.push_back(mItems[static_cast<std::size_t>(index)].preset);
    return presets;
}

std::vector<SSongInfo> IPlaylistController::GetSongsAt(const std::set<int32_t>& indices) const
{
    std::vector<SSongInfo> songs;
    for (const int32_t index : indices)
        if (index >= 0 && index < static_cast<int32_t>(mItems.size()))
            songs.push_back(mItems[static_cast<std::size_t>(index)].song);
    return songs;
}

std::string IPlaylistController::GetCurrentPlaylistInfo() const
{
    if (mCurrentPlaylist.empty() || !HasLibrary())
        return {};
    const PlaylistFile file = OpenPlaylistFile(mCurrentPlaylist);
    const std::size_t count = file.GetData().songs.size();
    std::string text = std::to_string(count) + " " + GetSongWord(count != 1);
    try
    {
        const std::string change =
            mPresetBrowser->GetDatabase().GetPlaylistLastChange(std::stoll(file.GetPlaylistKey()));
        const std::time_t seconds = static_cast<std::time_t>(std::stoull(change));
        std::tm local {};
        if (localtime_r(&seconds, &local) == nullptr)
            throw std::runtime_error("the time cannot be converted");
        char date[32] {};
        if (std::strftime(date, sizeof(date), "%d/%m/%Y - %H:%M", &local) == 0)
            throw std::runtime_error("the time cannot be formatted");
        text += std::string(" - Last updated on ") + date;
    }
    catch (const std::exception& e)
    {
        KLOG("playlists", kLogError,
             "[PlaylistController] Error : GetCurrentPlaylistInfo() could not get the right time ", e.what());
    }
    return text;
}

// ----- flat playlist files -----

void IPlaylistController::SetPlaylistsFolder(const std::string& folder)
{
    mPlaylistsFolder = folder;
    if (!mPlaylistsFolder.empty() && mPlaylistsFolder.back() != '/')
        mPlaylistsFolder += '/';
}

std::string IPlaylistController::GetPlaylistFilePath(const std::string& name) const
{
    return mPlaylistsFolder.empty() ? std::string() : mPlaylistsFolder + name + GetFileExtension();
}

bool IPlaylistController::PlaylistFileExists(const std::string& name) const
{
    const std::string path = GetPlaylistFilePath(name);
    std::error_code error;
    return !path.empty() && CheckNameValidity(name) == 0 && fs::is_regular_file(path, error);
}

bool IPlaylistController::WritePlaylistFile(const std::string& name, const std::vector<SSongInfo>& songs) const
{
    const std::string path = GetPlaylistFilePath(name);
    if (path.empty() || !IsPlainEntryName(name))
        return false;
    nlohmann::json list = nlohmann::json::array();
    for (const SSongInfo& song : songs)
    {
        nlohmann::json presets = nlohmann::json::array();
        for (const SSongPresetInfo& preset : song.presets)
            presets.push_back({{"idx", preset.idx},           {"name", preset.name},
                               {"file", preset.filePath},     {"uuid", preset.uuid},
                               {"type", preset.type},         {"subtype", preset.subtype},
                               {"instrument", preset.instrument}, {"empty", preset.placeholder}});
        list.push_back({{"idx", song.idx}, {"key", song.keyId}, {"name", song.name}, {"presets", presets}});
    }
    const nlohmann::json document = {{"kind", GetPlaylistWord(false)}, {"version", 1}, {"songs", list}};
    KLOG("playlists", kLogInfo, "Saving playlist ", name);
    std::error_code error;
    fs::create_directories(mPlaylistsFolder, error);
    if (!WriteFileAtomically(path, document.dump(1)))
    {
        KLOG("playlists", kLogError, "[PlaylistController] Could not write the playlist file ", path);
        return false;
    }
    return true;
}

bool IPlaylistController::ReadPlaylistFile(const std::string& name, std::vector<SSongInfo>& songs) const
{
    if (!PlaylistFileExists(name))
        return false;
    const std::string path = GetPlaylistFilePath(name);
    try
    {
        const FileContents contents = ReadFileContents(path);
        if (!contents.Ok())
            throw std::runtime_error(contents.error);
        const nlohmann::json document = nlohmann::json::parse(contents.bytes);
        std::vector<SSongInfo> read;
        for (const nlohmann::json& entry : document.at("songs"))
        {
            SSongInfo song;
            song.idx = entry.at("idx").get<int32_t>();
            song.keyId = entry.value("key", song.idx);
            song.name = entry.value("name", std::string());
            for (const nlohmann::json& item : entry.at("presets"))
            {
                SSongPresetInfo preset;
                preset.idx = item.at("idx").get<int32_t>();
                preset.songIdx = song.idx;
                preset.songName = song.name;
                preset.name = item.value("name", std::string());
                preset.filePath = item.value("file", std::string());
                preset.uuid = item.value("uuid", std::string());
                preset.type = item.value("type", std::string());
                preset.subtype = item.value("subtype", std::string());
                preset.instrument = item.value("instrument", std::string());
                preset.placeholder = item.value("empty", false);
                song.presets.push_back(std::move(preset));
            }
            read.push_back(std::move(song));
        }
        songs.insert(songs.end(), read.begin(), read.end());
        return true;
    }
    catch (const std::exception& e)
    {
        KLOG("playlists", kLogError, "[PlaylistController] The playlist file ", path, " cannot be read: ", e.what());
        return false;
    }
}

bool IPlaylistController::SavePlaylistFile(std::string& name, std::string& error, bool makeUnique,
                                           const std::vector<SSongInfo>& songs)
{
    const std::string kind = GetPlaylistWord(false);
    if (const int code = CheckNameValidity(name); code != 0)
    {
        error = GetNameValidityMessage(kind, code);
        return false;
    }
    if (PlaylistFileExists(name))
    {
        if (!makeUnique)
        {
            error = "This " + kind + " already exists.";
            return false;
        }
        name = MakeUniqueName(name, [&](const std::string& candidate) { return PlaylistFileExists(candidate); });
    }
    if (mPresetManager != nullptr)
        mPresetManager->SendBrowserMessage({"Playlist", "Add", name});
    if (!WritePlaylistFile(name, songs))
    {
        error = "The " + kind + " \"" + name + "\" could not be written.";
        return false;
    }
    error.clear();
    return true;
}

// ----- PlaylistController -----

PlaylistController::PlaylistController(IPresetManager* presetManager, PresetBrowserController* browser, bool fileFlag)
    : IPlaylistController(presetManager, browser, fileFlag)
{
    if (browser == nullptr)
        throw std::runtime_error("Creating a PlaylistController without a PresetBrowserController is not allowed !");
    LoadPlaylists();
}

PlaylistController::~PlaylistController()
{
    StopImport();
    mAlive.reset();
}

void PlaylistController::RefreshPlaylists()
{
    IPlaylistController::RefreshPlaylists();
    if (HasLibrary())
        mPresetBrowser->RebuildMyPlaylistsFilter();
}

bool PlaylistController::SetPlaylist(const std::string& name)
{
    if (mPresetManager != nullptr)
        mPresetManager->SendBrowserMessage({"Playlist", "Set", name});
    return IPlaylistController::SetPlaylist(name);
}

void PlaylistController::UpdateControllerDisplay()
{
    if (mPresetBrowser != nullptr)
        mPresetBrowser->ForwardBrowseDisplayToHardware(mPresetBrowser->GetBrowseDisplay());
}

void PlaylistController::PurgeMissingPlaylists()
{
    if (!HasLibrary())
        return;
    PresetDatabase& database = mPresetBrowser->GetDatabase();
    struct Row
    {
        std::string key, name, instrument;
    };
    std::vector<Row> rows;
    database.execute("SELECT key_id, name, instrument_key FROM Playlists_V2", [](void* context, int columns, char** texts, char**) {
        if (columns >= 3)
            static_cast<std::vector<Row>*>(context)->push_back(
                {PlaylistColumn(texts, 0), PlaylistColumn(texts, 1),
                 JuceKorvaneLib::GetInstrumentName(static_cast<uint32_t>(std::max(PlaylistLeadingInt(texts[2]), 0)), true)});
        return 0;
    }, &rows);
    const std::string root = GetLibraryRoot(*mPresetBrowser);
    for (const Row& row : rows)
    {
        std::error_code error;
        const std::string folder = NormalizePath(root + "/" + row.instrument + "/Playlists/" + row.name, true);
        const fs::file_status status = fs::status(folder, error);
        if (error || !fs::exists(status))
            database.DeletePlaylistRows(std::stoll(row.key));
    }
}

// ----- navigation and display -----

std::string PlaylistController::GetCurrentPresetDisplayInfo(bool withNumber) const
{
    if (mCuedItem < 0 || mCuedItem >= static_cast<int32_t>(mItems.size())
        || mItems[static_cast<std::size_t>(mCuedItem)].isSong)
        return {};
    const bool cxe3 = mHooks.mIsCXE3Keyboard && mHooks.mIsCXE3Keyboard();
    const bool pellorn3 = mHooks.mIsPellorn3 && mHooks.mIsPellorn3();
    const SSongPresetInfo& preset = mItems[static_cast<std::size_t>(mCuedItem)].preset;
    const bool current = mCuedItem == mCurrentItem;
    std::string text = current && pellorn3 ? "*" : "";
    if (withNumber)
        text += std::to_string(preset.idx + 1) + " " + (current && !pellorn3 && !cxe3 ? "*" : "");
    return text + preset.name;
}

std::string PlaylistController::GetCurrentSong() const
{
    if (mCuedItem == -1)
        return {};
    const int32_t song = GetSongIndexOfItem(mCuedItem);
    return song >= 0 && song < static_cast<int32_t>(mSongs.size()) ? mSongs[static_cast<std::size_t>(song)].name
                                                                   : std::string();
}

std::pair<std::string, std::string> PlaylistController::GetCurrentPresetInfo() const
{
    if (mCurrentItem == -1)
        return {};
    const int32_t s = GetSongIndexOfItem(mCurrentItem);
    if (s < 0 || s >= static_cast<int32_t>(mSongs.size()))
        return {};
    const SSongInfo& song = mSongs[static_cast<std::size_t>(s)];
    if (mCurrentItem < 0 || mCurrentItem >= static_cast<int32_t>(mItems.size())
        || mItems[static_cast<std::size_t>(mCurrentItem)].isSong
        || mItems[static_cast<std::size_t>(mCurrentItem)].preset.idx < 0)
        return {song.name, "No preset"};
    const int32_t idx = mItems[static_cast<std::size_t>(mCurrentItem)].preset.idx;
    return {song.name, idx < static_cast<int32_t>(song.presets.size()) ? song.presets[static_cast<std::size_t>(idx)].name
                                                                       : std::string()};
}

void PlaylistController::EnsureCuedItem()
{
    if (mCurrentItem >= 0 && mCurrentItem < static_cast<int32_t>(mItems.size())
        && !mItems[static_cast<std::size_t>(mCurrentItem)].isSong
        && mItems[static_cast<std::size_t>(mCurrentItem)].preset.idx != -1)
        return;
    if (mItems.empty())
        return;
    CueItem(mItems.size() > 1 && mItems[0].isSong ? 1 : 0);
}

void PlaylistController::CueNextSong(bool toFirstPreset)
{
    if (mItems.empty())
        return;
    int32_t lastHeader = -1;
    for (std::size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i].isSong && mItems[i].song.idx + 1 == static_cast<int32_t>(mSongs.size()))
            lastHeader = static_cast<int32_t>(i);
    if (lastHeader != -1 && mCuedItem >= lastHeader)
        return;
    const std::string name = GetCurrentSong();
    for (std::size_t i = static_cast<std::size_t>(std::max(mCuedItem + 1, 0)); i < mItems.size(); ++i)
    {
        const SPlaylistItem& item = mItems[i];
        if (!item.isSong || item.song.name == name)
            continue;
        if (!toFirstPreset)
        {
            CueItem(static_cast<int32_t>(i));
            return;
        }
        if (item.song.presets.empty())
            continue;
        if (i + 1 < mItems.size() && !mItems[i + 1].isSong)
            CueItem(static_cast<int32_t>(i + 1));
        return;
    }
    if (!toFirstPreset)
        CueItem(-1);
}

void PlaylistController::CuePreviousSong(bool toFirstPreset)
{
    if (mCuedItem <= 1)
        return;
    const std::string name = GetCurrentSong();
    for (int32_t i = std::min(mCuedItem - 1, static_cast<int32_t>(mItems.size()) - 1); i >= 0; --i)
    {
        const SPlaylistItem& item = mItems[static_cast<std::size_t>(i)];
        if (!item.isSong || item.song.name == name)
            continue;
        if (!toFirstPreset)
        {
            CueItem(i);
            return;
        }
        if (item.song.presets.empty())
            continue;
        const bool presetAfter = i + 1 < static_cast<int32_t>(mItems.size()) && !mItems[static_cast<std::size_t>(i + 1)].isSong;
        CueItem(presetAfter ? i + 1 : i);
        return;
    }
    CueItem(-1);
}

void PlaylistController::LoadNextSong()
{
    if (mSongs.empty())
        return;
    const int32_t count = static_cast<int32_t>(mSongs.size());
    const int32_t s = GetSongIndexOfItem(mCurrentItem);
    const int32_t start = s + 1 < count ? s + 1 : 0;
    for (int32_t k = start; k < count; ++k)
    {
        if (mSongs[static_cast<std::size_t>(k)].presets.empty())
            continue;
        for (std::size_t i = 0; i < mItems.size(); ++i)
            if (mItems[i].isSong && mItems[i].song.idx == mSongs[static_cast<std::size_t>(k)].idx)
            {
                SetCurrentItem(static_cast<int32_t>(i + 1), false);
                return;
            }
        return;
    }
}

void PlaylistController::LoadPreviousSong()
{
    if (mSongs.empty())
        return;
    const int32_t count = static_cast<int32_t>(mSongs.size());
    const int32_t s = GetSongIndexOfItem(mCurrentItem);
    const int32_t start = s <= 0 ? count - 1 : s - 1;
    for (int32_t k = start; k >= 0; --k)
    {
        if (mSongs[static_cast<std::size_t>(k)].presets.empty())
            continue;
        for (std::size_t i = 0; i < mItems.size(); ++i)
            if (mItems[i].isSong && mItems[i].song.idx == mSongs[static_cast<std::size_t>(k)].idx)
            {
                SetCurrentItem(static_cast<int32_t>(i + 1), false);
                return;
            }
        return;
    }
}

bool PlaylistController::SelectPresetByNumber(int32_t number)
{
    if (number < 0 || mSongCursor >= static_cast<int32_t>(mSongs.size()))
        return false;
    if (mSongCursor == -1)
        mSongCursor = 0;
    int32_t c = -1;
    if (mSongCursor >= 0)
        for (std::size_t i = 0; i < mItems.size(); ++i)
            if (mItems[i].isSong && mItems[i].song.idx == mSongCursor)
            {
                c = static_cast<int32_t>(i);
                break;
            }
    // The target counts presets only: every header between the cursor's header and it is skipped.
    int32_t d = number + c;
    int32_t k = 0;
    for (bool grown = true; grown;)
    {
        grown = false;
        int32_t headers = 0;
        for (std::size_t i = 0; i < mItems.size(); ++i)
            if (mItems[i].isSong && static_cast<int32_t>(i) >= c && static_cast<int32_t>(i) <= d)
                ++headers;
        if (headers != k)
        {
            d += headers - k;
            k = headers;
            grown = true;
        }
    }
    if (d >= static_cast<int32_t>(mItems.size()))
        return false;
    if (c == -1)
        return true;
    SetCurrentItem(d, false);
    return true;
}

bool IPlaylistController::SelectPresetInSong(int32_t songIdx, int32_t presetIdx, bool withoutLoading)
{
    if (songIdx < 0 || presetIdx < 0 || songIdx >= static_cast<int32_t>(mSongs.size())
        || presetIdx >= static_cast<int32_t>(mSongs[static_cast<std::size_t>(songIdx)].presets.size()))
        return false;
    for (std::size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i].isSong && mItems[i].song.idx == songIdx)
            return SetCurrentItem(static_cast<int32_t>(i) + 1 + presetIdx, withoutLoading);
    return false;
}
} // namespace Korvane::JuceKorvaneLib
