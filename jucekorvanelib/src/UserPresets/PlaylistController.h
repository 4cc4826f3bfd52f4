#pragma once
// The playlists of one instrument: their list, the songs and presets of the open playlist, the
// flat item list the views show (song headers with their presets below), the current item (the
// preset loaded from the playlist) and the cued item (moved to, not loaded yet), the clipboard,
// editing, navigation, and the bundles playlists travel in.
//
// Playlists live in the preset library: one PlaylistFile (JSON file and own preset copies) per
// playlist, mirrored into the preset database, which the controller reads. The librarians of the
// synthesizer's memory and of projects derive from PlaylistController; a librarian that keeps its
// own file kind sets a playlists folder (SetPlaylistsFolder) and reads and writes flat files there
// instead of the library.

#include "Preset/records/PresetData.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class IPresetManager;
class PresetBrowserController;
class PlaylistFile;
struct SqlText;
struct LegacyPlaylist;

/// One playlist of the list. The not-found value has an empty name and idx -1.
struct SPlaylistInfo
{
    std::string name;
    int32_t idx = -1;
};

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
    bool placeholder = false;  ///< an "Init" entry of an empty slot of a fixed layout
};

/// One song (a page of a project). The empty value has idx and keyId -1.
struct SSongInfo
{
    int32_t idx = -1;
    int32_t keyId = -1;  ///< its row; -1 for a song the controller made itself
    std::string name;
    std::vector<SSongPresetInfo> presets;
};

/// One line of the item list: a song header (with a copy of the song) or one preset.
struct SPlaylistItem
{
    bool isSong = false;
    SSongInfo song;          ///< header lines
    SSongPresetInfo preset;  ///< preset lines
};

/// Appends the lines of `song` to `items`: its header, then its presets in their order.
void AppendPlaylistSongItems(const SSongInfo& song, std::vector<SPlaylistItem>& items);

/// What an attached controller keyboard shows of the playlist.
struct SPlaylistDisplayRecord
{
    std::string mText;
    std::string mSong;
};

/// The playlists menu of the views, as the controller drives it.
class IPlaylistsMenu
{
public:
    virtual ~IPlaylistsMenu() = default;
    /// true: rebuild the entries from the controller's list; false: refresh their state.
    virtual void UpdatePlaylists(bool rebuild) = 0;
    virtual void SetSelectedPlaylist(int32_t index) = 0;
    virtual void PlaylistOpened() = 0;
};

/// Message thread, except the import's worker (which only reads the instrument settings).
class IPlaylistController
{
public:
    /// A view of the item list.
    class IView
    {
    public:
        virtual ~IView() = default;
        virtual void ItemsReloaded() = 0;
        virtual void CurrentItemChanged(int32_t index) = 0;
        virtual void AutoScrollToIndex(int32_t index) = 0;
        virtual void CuedItemChanged(int32_t index) = 0;
    };

    /// What the controller asks of the plug-in; unset hooks do nothing.
    struct Hooks
    {
        /// Before a playlist preset is loaded (the plug-in's reference state).
        std::function<void(bool)> mStoreReferenceState;
        /// The current item after each selection.
        std::function<void(float)> mSetPlaylistItemIndex;
        /// The attached keyboard: whether it has a screen, and which model it is.
        std::function<bool()> mHasScreen;
        std::function<bool()> mIsCXE3Keyboard;
        std::function<bool()> mIsPellorn3;
        std::function<void(const SPlaylistDisplayRecord&)> mShowPlaylistItem;
        /// Runs a task on the message thread (default: at once).
        std::function<void(std::function<void()>)> mPost;
    };

    IPlaylistController(IPresetManager* presetManager, PresetBrowserController* browser, bool fileFlag);
    virtual ~IPlaylistController();
    IPlaylistController(const IPlaylistController&) = delete;
    IPlaylistController& operator=(const IPlaylistController&) = delete;

    // ----- overridable behaviour -----
    virtual std::string GetPlaylistWord(bool plural) const { return plural ? "Playlists" : "Playlist"; }
    virtual std::string GetSongWord(bool plural) const { return plural ? "Songs" : "Song"; }
    virtual std::string GetFileExtension() const { return ".tplst"; }
    /// Appends the songs (with their presets) of the named playlist; false for an empty name or a
    /// playlist that cannot be read.
    virtual bool GetSongsInPlaylist(const std::string& playlist, std::vector<SSongInfo>& songs);
    virtual bool HasFixedLayout() const { return false; }
    virtual std::optional<int32_t> GetFixedSongCount() const { return std::nullopt; }
    virtual std::optional<int32_t> GetFixedPresetCount() const { return std::nullopt; }
    /// "<n> Songs - Last updated on dd/mm/YYYY - HH:MM"; empty without a current playlist.
    virtual std::string GetCurrentPlaylistInfo() const;
    /// Reloads the playlist list and tells the menu.
    virtual void RefreshPlaylists();
    /// RefreshPlaylists, as the playlists menu asks for it when it attaches.
    void ReloadPlaylists() { RefreshPlaylists(); }
    /// An entry of the playlists menu was clicked (after the menu opened its playlist or its
    /// entry menu). Nothing here; a product's controller follows the menu through it.
    virtual void OnPlaylistsMenuClicked() {}
    /// Creates a playlist holding the presets (library files found by their ids). The name must be
    /// valid; a name in use fails with "This <kind> already exists.", or with `makeUnique` gets
    /// " (1)", " (2)"... (written back). False with the user's message in `error`.
    virtual bool SavePlaylist(std::string& name, std::string& error, bool makeUnique,
                              const std::vector<PresetData>& presets);
    virtual bool DuplicatePlaylist(const std::string& source, const std::string& newName, std::string& error);
    /// Opens the playlist (an empty name only clears the current item). False when its songs
    /// could not be read.
    virtual bool SetPlaylist(const std::string& name);
    virtual void MovePlaylist(int32_t idx, int32_t position);
    virtual void MovePresets(const std::string& playlist, std::vector<SPlaylistItem>& items,
                             const std::vector<SSongPresetInfo>& moved, int32_t position);
    virtual void MoveSongs(const std::string& playlist, std::vector<SSongInfo>& songs,
                           const std::vector<SSongInfo>& moved, int32_t position);
    virtual void UpdateControllerDisplay() {}
    virtual bool AddSong(const std::string& playlist, const std::string& song, std::string& error, bool makeUnique);
    virtual bool RenameSong(const std::string& playlist, const std::string& oldName, const std::string& newName,
                            std::string& error);
    virtual bool RenamePreset(const std::string& playlist, const std::string& oldName, const std::string& uuid,
                              const std::string& newName, std::string& error);
    virtual bool RenamePlaylist(const std::string& oldName, const std::string& newName, std::string& error);
    virtual bool DeletePlaylist(const std::string& name);
    virtual void RemoveSongs(const std::string& playlist, const std::vector<std::string>& songs);
    /// Adds the presets at the end (`itemIndex` -1) or, in a fixed layout, over the slots from the
    /// item on when they fit.
    virtual void InsertPresets(std::vector<PresetData> presets, const std::string& playlist, int32_t itemIndex);
    /// Pastes the clipboard after (in a fixed layout: over) the item; -2 the end. The base pastes
    /// nothing.
    virtual bool PasteCopiedElements(int32_t itemIndex, const std::string& playlist);
    /// Removes the preset occurrences of the items from the current playlist.
    virtual void DeleteItems(const std::set<int32_t>& itemIndices);
    /// Makes the item current (-1: none) and, unless `withoutLoading`, loads its preset; the cued
    /// item follows. False, nothing told, for an index below -1 or past the items, or while a
    /// selection runs.
    virtual bool SetCurrentItem(int32_t itemIndex, bool withoutLoading);
    /// Writes the playlist's bundle; the base writes none.
    virtual bool Export(const std::string& playlist, const std::string& destination, const std::string& entryName);
    virtual std::vector<SSongPresetInfo> GetPresetsInSong(const std::string& playlist, int32_t songKey);
    virtual std::vector<SSongPresetInfo> QueryPresets(const SqlText& sql);
    /// Whether the instrument has a playlist of that name.
    virtual bool PlaylistExists(const std::string& name) const;

    // ----- lookups -----
    void AddView(IView* view);
    void RemoveView(IView* view);
    void SetPlaylistsMenu(IPlaylistsMenu* menu);
    SPlaylistInfo GetPlaylist(int32_t index) const;
    SPlaylistInfo GetPlaylist(const std::string& name) const;
    SSongInfo GetSong(int32_t index) const;
    /// The song holding the item (the nearest header at or before it); empty when none.
    SSongInfo GetSongOfItem(int32_t index) const;
    int32_t GetSongIndexOfItem(int32_t index) const { return GetSongOfItem(index).idx; }
    /// The preset of item `index` when 0 < index < item count, else the empty record.
    SSongPresetInfo GetPresetOfItem(int32_t index) const;
    /// The records of the items, in increasing index order (unknown indices skipped).
    std::vector<SSongPresetInfo> GetItemsAt(const std::set<int32_t>& indices) const;
    std::vector<SSongInfo> GetSongsAt(const std::set<int32_t>& indices) const;

    // ----- state -----
    /// After an edit of a playlist: its edit time, and when it is the current one (and no
    /// selection runs) its items are rebuilt, the views told and the current uuid found again.
    void RecordPlaylistEdit(const std::string& name);
    /// Makes the item current without loading it or telling the views (a walk over song headers);
    /// an index outside -1 .. item count - 1 changes nothing.
    void PlaceCurrentItem(int32_t index)
    {
        if (index >= -1 && index < static_cast<int32_t>(mItems.size()))
            mCurrentItem = index;
    }
    /// Makes the first item of that uuid current without loading it; false when none has it.
    bool SelectItemByUuid(const std::string& uuid);
    /// Leaves the playlists (the current playlist stays open).
    void ExitPlaylists();
    /// Copies the preset items among the indices into the clipboard.
    void StoreSelectedItems(const std::set<int32_t>& itemIndices);
    /// Removes the songs of the items from the current playlist.
    void DeleteSongsAt(const std::set<int32_t>& itemIndices);
    /// Builds the songs and items of a playlist (fixed layout: completed with its missing songs and
    /// "Init" placeholders). False when the songs could not be read.
    bool BuildItems(const std::string& playlist, std::vector<SSongInfo>& songs, std::vector<SPlaylistItem>& items);
    /// Makes preset `presetIdx` of song `songIdx` current (loading it unless `withoutLoading`);
    /// false when either does not exist.
    bool SelectPresetInSong(int32_t songIdx, int32_t presetIdx, bool withoutLoading);

    const std::string& GetCurrentPlaylistName() const { return mCurrentPlaylist; }
    const std::vector<SPlaylistInfo>& GetPlaylists() const { return mPlaylists; }
    const std::vector<SSongInfo>& GetSongs() const { return mSongs; }
    const std::vector<SPlaylistItem>& GetItems() const { return mItems; }
    const std::vector<SPlaylistItem>& GetClipboard() const { return mClipboard; }
    const std::string& GetClipboardPlaylist() const { return mClipboardPlaylist; }
    int32_t GetCurrentItem() const { return mCurrentItem; }
    int32_t GetCuedItem() const { return mCuedItem; }
    const std::string& GetCurrentUuid() const { return mCurrentUuid; }
    bool IsMenuShowingPlaylist() const { return mMenuShowsPlaylist; }
    bool IsSelectionInProgress() const { return mSelectionInProgress; }
    /// Cleared when the preset whose load a selection asked for has arrived (the librarians).
    virtual void SetSelectionInProgress(bool inProgress) { mSelectionInProgress = inProgress; }
    PresetBrowserController* GetPresetBrowserController() const { return mPresetBrowser; }
    IPresetManager* GetPresetManager() const { return mPresetManager; }
    Hooks& GetHooks() { return mHooks; }

    const std::string& GetInstrumentKey() const { return mInstrumentKey; }
    const std::string& GetInstrumentName() const { return mInstrumentName; }
    void SetInstrument(const std::string& key, const std::string& name);
    bool GetFileFlag() const { return mFileFlag; }

    // ----- flat playlist files of a librarian's own kind -----
    /// The folder of the flat playlist files ("" for the library's playlists).
    void SetPlaylistsFolder(const std::string& folder);
    const std::string& GetPlaylistsFolder() const { return mPlaylistsFolder; }
    /// folder + name + extension; "" without a folder.
    std::string GetPlaylistFilePath(const std::string& name) const;
    bool PlaylistFileExists(const std::string& name) const;
    /// Writes the songs into the flat file through a temporary file; false, the old file kept.
    bool WritePlaylistFile(const std::string& name, const std::vector<SSongInfo>& songs) const;
    /// Appends the songs of the flat file; false (logged) when it is missing or damaged.
    bool ReadPlaylistFile(const std::string& name, std::vector<SSongInfo>& songs) const;
    /// SavePlaylist for flat files: creates (or rewrites) the file with the songs.
    bool SavePlaylistFile(std::string& name, std::string& error, bool makeUnique, const std::vector<SSongInfo>& songs);

protected:
    /// Reloads the playlist list from the database.
    void LoadPlaylists();
    /// Rebuilds the current playlist's songs and items and tells the views; false when the songs
    /// could not be read.
    bool ReloadItems();
    /// Whether the current playlist may be read again now (RecordPlaylistEdit); a controller whose
    /// list is being transferred says no and reads it again once the transfer has ended.
    virtual bool MayReloadItems() { return true; }
    /// Tells the views of the current item (scroll, cue = current, current) as SetCurrentItem does.
    void NotifyCurrentItem();
    /// Cues an item: the views are told (and scroll to it when it is one).
    void CueItem(int32_t index);
    /// The PlaylistFile of a playlist of this instrument.
    PlaylistFile OpenPlaylistFile(const std::string& name) const;
    /// The unique form of a name: " (1)", " (2)"... until `taken` says no.
    static std::string MakeUniqueName(const std::string& name, const std::function<bool(const std::string&)>& taken);
    void Post(std::function<void()> task);
    bool HasLibrary() const;
    int32_t InstrumentId() const;

    IPresetManager* mPresetManager;
    PresetBrowserController* mPresetBrowser;
    IPlaylistsMenu* mMenu = nullptr;
    std::vector<IView*> mViews;
    std::vector<SPlaylistInfo> mPlaylists;
    std::vector<SSongInfo> mSongs;
    std::vector<SPlaylistItem> mItems;
    std::vector<SPlaylistItem> mClipboard;
    std::string mClipboardPlaylist;
    int32_t mCurrentItem = -1;
    int32_t mCuedItem = -1;
    std::string mCurrentUuid;
    std::string mInstrumentKey = "48";
    std::string mInstrumentName = "Quartonyx Connect";
    bool mMenuShowsPlaylist = false;
    std::string mCurrentPlaylist;
    bool mFileFlag;
    bool mBusy = false;
    bool mSelectionInProgress = false;
    std::string mPlaylistsFolder;
    Hooks mHooks;
};

/// The playlist controller a preset browser creates; the librarians derive from it.
class PlaylistController : public IPlaylistController
{
public:
    /// Throws std::runtime_error without a preset browser controller; loads the playlist list.
    PlaylistController(IPresetManager* presetManager, PresetBrowserController* browser, bool fileFlag);
    ~PlaylistController() override;

    void RefreshPlaylists() override;
    /// Tells the preset manager {"Playlist", "Set", name}, then opens the playlist.
    bool SetPlaylist(const std::string& name) override;
    void UpdateControllerDisplay() override;
    bool PasteCopiedElements(int32_t itemIndex, const std::string& playlist) override;
    bool Export(const std::string& playlist, const std::string& destination, const std::string& entryName) override;

    void AddPresetsToPlaylist(const std::vector<std::string>& presetFiles, const std::string& playlist);
    void AddPresetToSong(const std::string& presetFile, const std::string& playlist, const std::string& song);
    /// The presets at their positions become the named song of the playlist.
    void AddPresetsToSongAt(const std::vector<std::pair<std::string, int32_t>>& presetFiles,
                            const std::string& playlist, const std::string& song);
    virtual void RemovePresets(const std::string& playlist, const std::vector<SSongPresetInfo>& presets);
    /// Removes the database playlists whose folders are gone (any instrument).
    void PurgeMissingPlaylists();

    // ----- navigation and display -----
    std::string GetCurrentPresetDisplayInfo(bool withNumber) const;
    std::string GetCurrentSong() const;
    /// (song name, preset name) of the current item.
    std::pair<std::string, std::string> GetCurrentPresetInfo() const;
    void EnsureCuedItem();
    void CueNextSong(bool toFirstPreset);
    void CuePreviousSong(bool toFirstPreset);
    void LoadNextSong();
    void LoadPreviousSong();
    bool SelectPresetByNumber(int32_t number);
    void SetSongCursor(int32_t song) { mSongCursor = song; }
    int32_t GetSongCursor() const { return mSongCursor; }

    // ----- bundles -----
    /// Imports a bundle on a worker thread without turning the message loop: `done` runs on the
    /// message thread with the worker's result (after the list was refreshed on success), never
    /// once the controller has gone. A second import while one runs is refused (`done(false)`),
    /// and so is every import once StopImport ran.
    ///
    /// The worker runs this object's most derived overrides (GetFileExtension) and uses the
    /// browser's database: its owner is whoever destroys the first of them, and calls StopImport
    /// before they go (the most derived class in its destructor, the browser that holds the
    /// controller in its own).
    void ImportAsync(const std::string& bundlePath, std::function<void(bool)> done);
    /// Asks a running import to stop at its next step and waits for its worker; what the import
    /// had placed in the library is removed, its result (false) is posted as usual. Later imports
    /// are refused. Idempotent; message thread, never on the worker.
    void StopImport();
    /// The worker's body: unpacks into a fresh temporary folder, recognises the bundle, names the
    /// playlist uniquely, moves it into the library, checks its instrument, registers it.
    bool ImportInNewThread(std::string bundlePath);
    /// Registers the instrument's new preset files (the imported ones among them) in the database.
    bool ProcessPresetsFromImport();
    /// Makes the name unique among the playlist folders of all instruments.
    void MakeUniquePlaylistName(std::string& name) const;
    /// Imports an extracted bundle of the preset player as one playlist.
    bool ImportLegacy(const std::string& name, const std::string& folder);
    /// Writes one playlist file per entry: each legacy playlist becomes a song.
    void SaveImportedPlaylists(const std::map<std::string, std::vector<LegacyPlaylist>>& playlists);
    bool IsImportRunning() const;

protected:
    /// True once StopImport asked the import to stop (the worker's steps look at it).
    bool IsImportStopping() const { return mImportStop.load(); }

    int32_t mSongCursor = -1;

private:
    /// On the worker: true, with a log line naming the step, when the import is to stop there.
    bool ImportStopsAt(const char* step) const;

    std::atomic<bool> mImportRunning {false};
    std::atomic<bool> mImportStop {false};
    /// The worker of ImportAsync, joined before the controller goes.
    std::thread mImportWorker;
    /// Expires with the controller: a result posted back after that is dropped.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

} // namespace Korvane::JuceKorvaneLib
