#include "UserPresets/PlaylistController.h"

#include "Preset/IPresetManager.h"
#include "PresetBrowser/NameValidity.h"
#include "PresetBrowser/PresetBrowserController.h"

#include <AtomicFile.h>

#include <CLog.h>
#include <StringFunctions.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace Korvane::JuceKorvaneLib
{

IPlaylistController::IPlaylistController(IPresetManager* presetManager, PresetBrowserController* browser,
                                         bool fileFlag)
    : mPresetManager(presetManager), mPresetBrowser(browser), mFileFlag(fileFlag)
{
}

bool IPlaylistController::GetSongsInPlaylist(const std::string& name, std::vector<SSongInfo>& songs)
{
    return ReadPlaylistFile(name, songs);
}

// ----- playlist files -----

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

bool IPlaylistController::PlaylistExists(const std::string& name) const
{
    const std::string path = GetPlaylistFilePath(name);
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

bool IPlaylistController::WritePlaylistFile(const std::string& name, const std::vector<SSongInfo>& songs) const
{
    const std::string path = GetPlaylistFilePath(name);
    if (path.empty() || CheckNameValidity(name) != 0)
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
    const nlohmann::json document = {{"kind", GetPlaylistKindName(false)}, {"version", 1}, {"songs", list}};
    KLOG("playlists", kLogInfo, "Saving playlist ", path);
    std::error_code error;
    std::filesystem::create_directories(mPlaylistsFolder, error);
    if (!WriteFileAtomically(path, document.dump(1)))
    {
        KLOG("playlists", kLogError, "[PlaylistController] Could not write the playlist file ", path);
        return false;
    }
    return true;
}

bool IPlaylistController::ReadPlaylistFile(const std::string& name, std::vector<SSongInfo>& songs) const
{
    if (CheckNameValidity(name) != 0 || !PlaylistExists(name))
        return false;
    const std::string path = GetPlaylistFilePath(name);
    try
    {
        std::ifstream file(path, std::ios::binary);
        const nlohmann::json document = nlohmann::json::parse(file);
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

bool IPlaylistController::SavePlaylist(std::string& name, std::string& error, bool makeUnique,
                                       const std::vector<SSongInfo>* songs)
{
    const std::string kind = GetPlaylistKindName(false);
    if (const int code = CheckNameValidity(name); code != 0)
    {
        error = GetNameValidityMessage(kind, code);
        return false;
    }
    if (PlaylistExists(name))
    {
        if (!makeUnique)
        {
            error = GetNameValidityMessage(kind, 5);
            return false;
        }
        std::string unique;
        for (int number = 1; unique.empty() || PlaylistExists(unique); ++number)
            unique = name + " (" + std::to_string(number) + ")";
        name = unique;
    }
    if (mPresetManager != nullptr)
        mPresetManager->SendBrowserMessage({"Playlist", "Add", name});
    if (!WritePlaylistFile(name, songs != nullptr ? *songs : std::vector<SSongInfo> {}))
    {
        error = "The " + kind + " \"" + name + "\" could not be written.";
        return false;
    }
    error.clear();
    return true;
}

void IPlaylistController::NotifyPlaylistSet(const std::string& name) { SetPlaylist(name); }

bool IPlaylistController::RenamePreset(const std::string&, const std::string&, const std::string&, const std::string&,
                                       std::string&)
{
    return false;
}

void IPlaylistController::AddDraggedPresets(std::vector<PresetData>, const std::string&, int32_t) {}

bool IPlaylistController::PasteCopiedElements(int32_t, const std::string&) { return false; }

void IPlaylistController::DeletePresets(const std::set<int32_t>&) {}

std::vector<SSongPresetInfo> IPlaylistController::GetPresetsInSong(const std::string&, int32_t) { return {}; }

void IPlaylistController::RemovePresets(const std::string&, const std::vector<SSongPresetInfo>&) {}

bool IPlaylistController::SelectItem(int32_t index, bool withoutLoading)
{
    if (index < -1 || index >= static_cast<int32_t>(mItems.size()) || mSelectionInProgress)
        return false;
    if (index == -1)
    {
        mCurrentItem = -1;
        mCurrentUuid.clear();
    }
    else if (!mItems[static_cast<size_t>(index)].isSong)
    {
        const SSongPresetInfo& preset = mItems[static_cast<size_t>(index)].preset;
        mCurrentItem = index;
        mCurrentUuid = preset.uuid;
        if (!withoutLoading && mPresetBrowser != nullptr && !preset.filePath.empty())
            mPresetBrowser->LoadPresetFile(preset.filePath, 0);
    }
    mShownItem = mCurrentItem;
    NotifyCurrentItem();
    return true;
}

void IPlaylistController::NotifyCurrentItem()
{
    for (IView* view : mViews)
        view->CurrentItemChanged(mCurrentItem, mShownItem);
}

SSongPresetInfo IPlaylistController::GetItemPreset(int32_t index) const
{
    if (index >= 1 && index < static_cast<int32_t>(mItems.size()))
        return mItems[static_cast<size_t>(index)].preset;
    return {};
}

std::vector<SSongPresetInfo> IPlaylistController::GetItemsAt(const std::set<int32_t>& indices) const
{
    std::vector<SSongPresetInfo> presets;
    for (const int32_t index : indices)
        if (index >= 0 && index < static_cast<int32_t>(mItems.size()))
            presets.push_back(mItems[static_cast<size_t>(index)].preset);
    return presets;
}

SSongInfo IPlaylistController::GetSong(int32_t index) const
{
    if (index < 0 || index >= static_cast<int32_t>(mSongs.size()))
    {
        KLOG("playlists", kLogError, "[PlaylistController] Error : GetSong() called with argument ", index,
             " when there is only ", mSongs.size(), " songs.");
        return {};
    }
    return mSongs[static_cast<size_t>(index)];
}

SSongInfo IPlaylistController::GetSongOfItem(int32_t index) const
{
    if (index < 0 || index >= static_cast<int32_t>(mItems.size()))
        return {};
    for (int32_t i = index; i >= 0; --i)
    {
        const SPlaylistItem& item = mItems[static_cast<size_t>(i)];
        if (!item.isSong)
            continue;
        for (const SSongInfo& song : mSongs)
            if (song.idx == item.songIdx)
                return song;
        SSongInfo song;
        song.idx = item.songIdx;
        song.name = item.songName;
        song.presets = item.songPresets;
        return song;
    }
    return {};
}

void IPlaylistController::IsCurrentPlaylist(const std::string& name)
{
    if (name != mCurrentPlaylist || mSelectionInProgress)
        return;
    LoadItems(name);
    for (IView* view : mViews)
        view->ItemsReloaded();
    if (!mCurrentUuid.empty())
        SelectItemByUuid(mCurrentUuid);
}

bool IPlaylistController::SelectItemByUuid(const std::string& uuid)
{
    for (size_t i = 0; i < mItems.size(); ++i)
        if (!mItems[i].isSong && mItems[i].preset.uuid == uuid)
            return SelectItem(static_cast<int32_t>(i), true);
    return false;
}

bool IPlaylistController::SelectSongItem(int32_t song, int32_t item, bool notify)
{
    if (song < 0 || item < 0 || mSelectionInProgress)
        return false;
    int32_t header = -1;
    for (size_t i = 0; i < mItems.size(); ++i)
    {
        if (!mItems[i].isSong || ++header != song)
            continue;
        const size_t index = i + 1 + static_cast<size_t>(item);
        if (index >= mItems.size() || mItems[index].isSong)
            return false;
        if (notify)
            return SelectItem(static_cast<int32_t>(index), true);
        mCurrentItem = static_cast<int32_t>(index);
        mShownItem = mCurrentItem;
        mCurrentUuid = mItems[index].preset.uuid;
        return true;
    }
    return false;
}

bool IPlaylistController::LoadFixedLayout(const std::string& name, std::vector<SSongInfo>& songs,
                                          std::vector<SPlaylistItem>& items)
{
    songs.clear();
    items.clear();
    const bool read = GetSongsInPlaylist(name, songs);
    const int32_t perSong = GetFixedPresetCountPerSong().value_or(0);
    const int32_t songCount = GetFixedSongCount().value_or(static_cast<int32_t>(songs.size()));
    auto placeholder = [](int32_t song, const std::string& songName, int32_t program) {
        SSongPresetInfo preset;
        preset.idx = program;
        preset.songIdx = song;
        preset.songName = songName;
        preset.name = "Init";
        preset.uuid = RandomHexFromPattern("%%%%-%%%%-%%%%-%%%%");
        preset.placeholder = true;
        return preset;
    };
    for (int32_t s = static_cast<int32_t>(songs.size()); s < songCount; ++s)
    {
        SSongInfo song;
        song.idx = s;
        song.keyId = s;
        songs.push_back(song);
    }
    for (SSongInfo& song : songs)
    {
        std::vector<SSongPresetInfo> filled;
        for (int32_t program = 0; program < perSong; ++program)
        {
            const auto found = std::find_if(song.presets.begin(), song.presets.end(),
                                            [&](const SSongPresetInfo& p) { return p.idx == program; });
            filled.push_back(found != song.presets.end() ? *found : placeholder(song.idx, song.name, program));
        }
        if (perSong > 0)
            song.presets = std::move(filled);
        AppendSongItems(song, items);
    }
    return read;
}

void IPlaylistController::AppendSongItems(const SSongInfo& song, std::vector<SPlaylistItem>& items)
{
    SPlaylistItem header;
    header.isSong = true;
    header.songIdx = song.idx;
    header.songName = song.name;
    header.songPresets = song.presets;
    items.push_back(header);
    for (const SSongPresetInfo& preset : song.presets)
    {
        SPlaylistItem line;
        line.songName = song.name;
        line.preset = preset;
        items.push_back(line);
    }
}

bool IPlaylistController::LoadItems(const std::string& name)
{
    if (HasFixedLayout())
        return LoadFixedLayout(name, mSongs, mItems);
    mSongs.clear();
    mItems.clear();
    const bool read = GetSongsInPlaylist(name, mSongs);
    for (const SSongInfo& song : mSongs)
        AppendSongItems(song, mItems);
    return read;
}

bool IPlaylistController::SetPlaylist(const std::string& name)
{
    mCurrentPlaylist = name;
    mCurrentItem = -1;
    mCurrentUuid.clear();
    const bool read = LoadItems(name);
    for (IView* view : mViews)
        view->ItemsReloaded();
    return read;
}

void IPlaylistController::CopyItems(const std::set<int32_t>& indices)
{
    mClipboard.clear();
    for (const int32_t index : indices)
        if (index >= 0 && index < static_cast<int32_t>(mItems.size()) && !mItems[static_cast<size_t>(index)].isSong)
            mClipboard.push_back(mItems[static_cast<size_t>(index)]);
}

void IPlaylistController::AddView(IView* view)
{
    if (view != nullptr && std::find(mViews.begin(), mViews.end(), view) == mViews.end())
        mViews.push_back(view);
}

void IPlaylistController::RemoveView(IView* view) { mViews.erase(std::remove(mViews.begin(), mViews.end(), view), mViews.end()); }

PlaylistController::PlaylistController(IPresetManager* presetManager, PresetBrowserController* browser, bool fileFlag)
    : IPlaylistController(presetManager, browser, fileFlag)
{
    if (browser == nullptr)
        throw std::runtime_error("Creating a PlaylistController without a PresetBrowserController is not allowed !");
}

void PlaylistController::NotifyPlaylistSet(const std::string& name)
{
    if (mPresetManager != nullptr)
        mPresetManager->SendBrowserMessage({"Playlist", "Set", name});
    IPlaylistController::NotifyPlaylistSet(name);
}

} // namespace Korvane::JuceKorvaneLib
