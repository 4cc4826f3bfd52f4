#pragma once
// The playlist framework as the librarians use it: the records of a playlist (songs, their
// presets, the flat item list the views show), the current item, the clipboard, and the reload
// of a playlist with a fixed layout (a number of songs of a number of presets each, gaps filled
// with "Init" placeholders).

#include "Preset/PresetData.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class IPresetManager;
class PresetBrowserController;

/// One preset of a song. The empty value has idx and songIdx -1.
struct SSongPresetInfo
{
    int32_t idx = -1;
    int32_t songIdx = -1;
    std::string songName;
    std::string name;
    std::string filePath;
    std::string uuid;
    std::string type;
    std::string subtype;
    std::string instrument;
    bool placeholder = false;  ///< an "Init" entry of an empty slot (or, unnamed, a slot not read)
};

/// One song (a page of a project). The empty value has idx and keyId -1.
struct SSongInfo
{
    int32_t idx = -1;
    int32_t keyId = -1;
    std::string name;
    std::vector<SSongPresetInfo> presets;
};

/// One line of the item list: a song header or one preset.
struct SPlaylistItem
{
    bool isSong = false;
    int32_t songIdx = -1;  ///< the song's index on header lines, -1 on preset lines
    std::string songName;
    std::vector<SSongPresetInfo> songPresets;  ///< header lines
    SSongPresetInfo preset;                    ///< preset lines (idx -1 on header lines)
};

/// A playlist with its songs and items. Message thread, except where an operation says so.
class IPlaylistController
{
public:
    /// A view of the item list.
    class IView
    {
    public:
        virtual ~IView() = default;
        /// The item list was rebuilt.
        virtual void ItemsReloaded() = 0;
        /// The current item and the item shown changed (-1: none).
        virtual void CurrentItemChanged(int32_t current, int32_t shown) = 0;
    };

    IPlaylistController(IPresetManager* presetManager, PresetBrowserController* browser, bool fileFlag);
    virtual ~IPlaylistController() = default;
    IPlaylistController(const IPlaylistController&) = delete;
    IPlaylistController& operator=(const IPlaylistController&) = delete;

    // ----- overridable behaviour -----
    virtual std::string GetPlaylistKindName(bool plural) const { return plural ? "Playlists" : "Playlist"; }
    virtual std::string GetSongKindName(bool plural) const { return plural ? "Songs" : "Song"; }
    virtual std::string GetFileExtension() const { return ".tplst"; }
    /// Fills the songs of the named playlist; false when they could not be read.
    virtual bool GetSongsInPlaylist(const std::string& name, std::vector<SSongInfo>& songs);
    virtual bool HasFixedLayout() const { return false; }
    virtual std::optional<int32_t> GetFixedSongCount() const { return std::nullopt; }
    virtual std::optional<int32_t> GetFixedPresetCountPerSong() const { return std::nullopt; }
    virtual std::string GetCurrentPlaylistInfo() const { return {}; }
    virtual bool RenamePreset(const std::string& playlist, const std::string& oldName, const std::string& uuid,
                              const std::string& newName, std::string& error);
    virtual void AddDraggedPresets(std::vector<PresetData> presets, const std::string& playlist, int32_t target);
    virtual bool PasteCopiedElements(int32_t target, const std::string& playlist);
    virtual void DeletePresets(const std::set<int32_t>& items);
    /// Makes the item current (-1: none) and, unless withoutLoading, loads its preset. False
    /// when refused (index out of range, or a selection still in progress).
    virtual bool SelectItem(int32_t index, bool withoutLoading);
    virtual std::vector<SSongPresetInfo> GetPresetsInSong(const std::string& playlist, int32_t song);
    virtual void RemovePresets(const std::string& playlist, const std::vector<SSongPresetInfo>& presets);
    /// Creates (or rewrites) the named playlist's file with the songs, none giving an empty
    /// playlist. The name must be valid; a name in use fails with a message, or with `makeUnique`
    /// gets " (1)", " (2)"... until it is free, and the name used is written back. The preset
    /// manager is told {"Playlist", "Add", name}. False, with the error text, when refused or
    /// not written.
    virtual bool SavePlaylist(std::string& name, std::string& error, bool makeUnique,
                              const std::vector<SSongInfo>* songs);
    /// The named playlist becomes the current one: its lists are loaded and the views told.
    virtual void NotifyPlaylistSet(const std::string& name);

    // ----- playlist files -----
    /// The folder of the playlist files (with or without a trailing '/'; "" for none).
    void SetPlaylistsFolder(const std::string& folder);
    const std::string& GetPlaylistsFolder() const { return mPlaylistsFolder; }
    /// folder + name + extension; "" without a folder.
    std::string GetPlaylistFilePath(const std::string& name) const;
    bool PlaylistExists(const std::string& name) const;
    /// Writes the songs into the playlist's file through a temporary file ("Saving playlist "
    /// logged); false, the old file kept, when it cannot.
    bool WritePlaylistFile(const std::string& name, const std::vector<SSongInfo>& songs) const;
    /// The songs of the playlist's file; false (logged) when it is missing or damaged.
    bool ReadPlaylistFile(const std::string& name, std::vector<SSongInfo>& songs) const;

    // ----- lookups -----
    /// The preset of item `index` when 1 <= index < item count, else the empty record.
    SSongPresetInfo GetItemPreset(int32_t index) const;
    /// The preset records of the items, in increasing index order (unknown indices skipped).
    std::vector<SSongPresetInfo> GetItemsAt(const std::set<int32_t>& indices) const;
    /// The song at `index` of the song list; logged and empty when there is none.
    SSongInfo GetSong(int32_t index) const;
    /// The song holding the item (the nearest header at or before it); empty when none.
    SSongInfo GetSongOfItem(int32_t index) const;
    int32_t GetSongIndexOfItem(int32_t index) const { return GetSongOfItem(index).idx; }

    /// Reloads the songs and items when `name` is the current playlist and no selection is in
    /// progress, tells the views, and selects again (without loading) the item of the current uuid.
    void IsCurrentPlaylist(const std::string& name);
    /// Makes the first item whose preset carries the identifier current, without loading it;
    /// false, nothing changed, when no item carries it (or a selection is in progress).
    bool SelectItemByUuid(const std::string& uuid);
    /// Makes preset `item` of song `song` (indices in the song list and in the song) current,
    /// without loading it; the views are told when `notify`. False when either does not exist.
    bool SelectSongItem(int32_t song, int32_t item, bool notify);
    /// Builds the song and item lists of a fixed-layout playlist, placeholders in every gap.
    bool LoadFixedLayout(const std::string& name, std::vector<SSongInfo>& songs, std::vector<SPlaylistItem>& items);
    /// Opens the playlist: its name becomes current and its song and item lists are loaded.
    bool SetPlaylist(const std::string& name);
    /// Copies the items into the clipboard.
    void CopyItems(const std::set<int32_t>& indices);

    void AddView(IView* view);
    void RemoveView(IView* view);

    const std::string& GetCurrentPlaylistName() const { return mCurrentPlaylist; }
    const std::vector<SSongInfo>& GetSongs() const { return mSongs; }
    const std::vector<SPlaylistItem>& GetItems() const { return mItems; }
    const std::vector<SPlaylistItem>& GetClipboard() const { return mClipboard; }
    int32_t GetCurrentItem() const { return mCurrentItem; }
    const std::string& GetCurrentUuid() const { return mCurrentUuid; }
    bool IsSelectionInProgress() const { return mSelectionInProgress; }
    /// Cleared when the preset whose load a selection asked for has arrived.
    void SetSelectionInProgress(bool inProgress) { mSelectionInProgress = inProgress; }
    PresetBrowserController* GetPresetBrowserController() const { return mPresetBrowser; }

protected:
    /// Tells the views of the current and the shown item.
    void NotifyCurrentItem();
    /// Reloads the song and item lists of the playlist (the fixed layout when there is one).
    bool LoadItems(const std::string& name);
    /// One header item for the song, then one item per preset.
    static void AppendSongItems(const SSongInfo& song, std::vector<SPlaylistItem>& items);

    IPresetManager* mPresetManager;
    PresetBrowserController* mPresetBrowser;
    bool mFileFlag;
    std::vector<IView*> mViews;
    std::vector<SSongInfo> mSongs;
    std::vector<SPlaylistItem> mItems;
    std::vector<SPlaylistItem> mClipboard;
    int32_t mCurrentItem = -1;
    int32_t mShownItem = -1;
    std::string mCurrentUuid;
    std::string mCurrentPlaylist;
    bool mSelectionInProgress = false;
    std::string mPlaylistsFolder;
};

/// The playlist controller that a preset browser creates; the librarians derive from it.
class PlaylistController : public IPlaylistController
{
public:
    /// Throws std::runtime_error without a preset browser controller.
    PlaylistController(IPresetManager* presetManager, PresetBrowserController* browser, bool fileFlag);
    /// Tells the preset manager {"Playlist", "Set", name}, then opens the playlist.
    void NotifyPlaylistSet(const std::string& name) override;
};

} // namespace Korvane::JuceKorvaneLib
