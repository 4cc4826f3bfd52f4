#pragma once
// What the plug-in side needs of the preset browser's controller: its preset database (file and
// the instruments it lists), loading a preset file, the state flag that chooses the direction
// of part-control swaps, and browsing from a controller keyboard. The browser views build on it.

#include "Preset/records/PresetData.h"
#include "PresetBrowser/controller/BrowseTree.h"
#include "PresetBrowser/controller/BrowserKeyboardState.h"
#include "PresetBrowser/filters/FilterControllers.h"
#include "PresetBrowser/database/LibraryDatabaseFile.h"
#include "PresetBrowser/controller/IPresetToolbarView.h"
#include "PresetBrowser/controller/KeyboardPresetBrowser.h"
#include "PresetBrowser/controller/PlaylistStepper.h"
#include "PresetBrowser/database/PopulationPass.h"
#include "PresetBrowser/controller/PresetBrowserModel.h"
#include "PresetBrowser/controller/PresetBrowserView.h"
#include "PresetBrowser/database/PresetSql.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <random>
#include <unordered_map>
#include <string>
#include <utility>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class IPlaylistController;
class IPresetManager;
class PresetDatabase;
class SearchFilters;
class BrowserToolbarPreset;
struct PresetInfoRecord;
struct ScanVocabulary;
struct LookupKeys;
struct PresetScanContext;
class LibraryScan;
class PresetTextReader;

/// How a scan's reading thread reads one file (PresetBrowserController::ReadPresetIdForScan). A
/// file that its folder's listing gave as regular (`mListedLastWrite` set) is opened by `mName`
/// from the folder's descriptor `mFolder` (AT_FDCWD: `mName` is the whole path) without a status
/// query first, and its time of last write is stored where it was opened; any other file is read
/// by its path. `mReader` (when set) parses it, the thread's one reader for all its files.
struct ScanFileAccess
{
    int mFolder = -100; ///< AT_FDCWD
    const char* mName = nullptr;
    int64_t* mListedLastWrite = nullptr;
    PresetTextReader* mReader = nullptr;
};
class PlaylistFile;
struct TagRow;

/// The controller of the preset browser, owned by the preset manager. Message thread, except the
/// population pass, which runs on a task of its own with its own database connection and hands its
/// results back to the message thread.
///
/// The browsing operations have neutral defaults (nothing selected, nothing loaded) so that a
/// plug-in without a preset library answers hardware browsing quietly.
class PresetBrowserController : public BrowserKeyboardState, public BrowseTreeNodes, public KeyboardPresetBrowser
{
public:
    /// Mode of LoadPresetFile for a load from the undo history.
    static constexpr int32_t kLoadFromHistory = 3;

    PresetBrowserController();
    /// A browser over the preset database file `databasePath` (empty: no database) that lists
    /// the presets of the instruments named in `instrumentNames` (full display names). Opens an
    /// existing database and checks it (PresetDatabase::CheckSchema): an older or incomplete one
    /// is completed; one written by a newer release or damaged is set aside beside it (renamed,
    /// nothing deleted) and a new one is built from the library's files by Initialize, which the
    /// log says once and GetDatabaseNotice tells the user. A database that cannot be opened now
    /// (busy, unreadable) is logged and the browser stays empty.
    PresetBrowserController(std::string databasePath, std::vector<std::string> instrumentNames);
    /// Stops the watch timer and a running population pass (which checks the stop request per
    /// file) and waits for it.
    virtual ~PresetBrowserController();
    PresetBrowserController(const PresetBrowserController&) = delete;
    PresetBrowserController& operator=(const PresetBrowserController&) = delete;

    /// The database file, its state and its notices (see LibraryDatabaseFile).
    const LibraryDatabaseFile& GetLibraryFile() const { return mLibraryFile; }
    const std::string& GetDatabasePath() const { return mLibraryFile.Path(); }
    const std::vector<std::string>& GetInstrumentNames() const { return mLibraryFile.InstrumentNames(); }
    /// The library's own folder of samples (empty until set): samples managers created
    /// afterwards look below it, in a folder per instrument, for the samples of their presets.
    const std::string& GetSampleRootFolder() const { return mSampleRootFolder; }
    void SetSampleRootFolder(std::string folder) { mSampleRootFolder = std::move(folder); }
    /// Whether the database file already existed when the browser was created (otherwise the
    /// first population builds it from scratch).
    bool DatabaseExisted() const { return mLibraryFile.Existed(); }
    void SetDatabaseExisted(bool existed) { mLibraryFile.SetExisted(existed); }
    /// What the user is told once about the database found at start-up (set aside and rebuilt);
    /// empty when there is nothing to tell. The first editor that shows it takes it away.
    std::string TakeDatabaseNotice() { return mLibraryFile.TakeNotice(); }
    const std::string& GetDatabaseNotice() const { return mLibraryFile.Notice(); }
    static constexpr const char* kDatabaseNoticeTitle = LibraryDatabaseFile::kNoticeTitle;
    /// What the user is told while the library cannot be used: kNoLibraryMessage, the reason
    /// and the library's folder.
    std::string DescribeUnavailableLibrary() const { return mLibraryFile.DescribeUnavailable(); }
    /// A browser without a database path because its folder could not be made: keeps the folder
    /// and the reason for DescribeUnavailableLibrary and tells the user once.
    void SetUnavailableLibrary(std::string folder, std::string reason)
    {
        mLibraryFile.SetUnavailable(std::move(folder), std::move(reason));
    }
    static constexpr const char* kNoLibraryMessage = LibraryDatabaseFile::kNoLibraryMessage;

    /// Start-up: with `updateDatabase`, decides through the "DBUpdate" Status row whether this
    /// instance brings the database in line with the library (another instance may be doing it)
    /// and runs the population pass, on a task of its own with `runAsynchronously`, else before
    /// returning; builds the filter categories in every case.
    virtual void Initialize(bool updateDatabase, bool runAsynchronously, bool exportFavorites);
    /// The Status row that a population pass sets to "1" when it ends without having reached its
    /// end (stopped by its instance's removal, or failed), "0" when it got through: a pass that
    /// left the library unfinished is no recent pass that spares the next instance its own.
    static constexpr const char* kUnfinishedPassStatus = "DBUpdateUnfinished";
    /// Makes the database file usable (LibraryDatabaseFile::Create): rows already there stay, a
    /// file that is not a database is left as it is. True when the database is ready.
    bool CreateDatabaseFile() const { return mLibraryFile.Create(); }

    /// Loads the preset file into the plug-in; false when it could not be loaded.
    virtual bool LoadPresetFile(const std::string& path, int32_t mode)
    {
        (void)path, (void)mode;
        return false;
    }
    /// A preset was loaded into the plug-in (the product's browser sends it on); nothing here.
    virtual void OnPresetLoaded(const PresetData& preset) { (void)preset; }
    /// A preset is about to be saved (the product's browser may fill it from the synthesizer);
    /// nothing here.
    virtual void UpdatePresetBeforeSave(PresetData& preset) { (void)preset; }
    /// The file of the visible preset with the id's name, instrument, pack and factory flag;
    /// empty when there is none (the plain controller knows no files).
    virtual std::string FindPresetFilePath(const PresetDataId& id, bool flag) const
    {
        (void)id, (void)flag;
        return {};
    }
    /// The file by which the rows know the loaded preset `id` (the row it selects once loaded):
    /// the preset's own file here.
    virtual std::string GetLoadedPresetFilePath(const PresetDataId& id) const { return GetPresetFilePath(id); }

    /// Selections by MIDI (program change, bank select MSB and LSB); false when nothing was
    /// selected.
    virtual bool SelectProgram(int32_t index) { (void)index; return false; }
    virtual bool SelectPlaylist(int32_t index) { (void)index; return false; }
    virtual bool SelectSong(int32_t index) { (void)index; return false; }

    // ----- Browsing from a controller keyboard -----

    /// Whether one of the browser view's popup elements shows (hardware browsing waits then).
    virtual bool IsModalShowing() const { return false; }
    /// Moves the highlight by `offset` rows (playlist entries in playlist mode; 0 keeps it) and
    /// answers the highlighted preset (no name when there is none).
    virtual PresetData GetPresetAtOffset(int32_t offset);
    /// The highlighted preset's id, or the playlist's current preset while a playlist is browsed.
    virtual PresetDataId GetHighlightedPresetId() const { return GetCurrentPresetId(); }
    /// Loads the highlighted preset, or the playlist's current item while a playlist is browsed.
    virtual void LoadHighlightedPreset() { LoadSteppedPreset(); }
    /// Loads the preset at the path into a part of the current preset; an empty path removes the
    /// part (1 or 2) from the current preset.
    virtual void LoadPresetIntoSlot(const PresetData* preset, int32_t slot, const std::string& path, int32_t mode,
                                    int32_t flag);
    /// The part a keyboard's preset choice goes to: this system has one part and keeps none.
    virtual int32_t GetTargetSlot() const { return 0; }
    virtual bool SetTargetSlot(int32_t slot) { (void)slot; return true; }
    /// Whether a playlist is browsed (its items are stepped instead of the result rows).
    bool IsBrowsingPlaylist() const { return IsPlaylistBrowsing(); }
    /// Opens the bank filter list (category 3).
    void SelectBankFilter() { SetCurrentFilterCategory(3); }
    /// Highlights the first result when none is highlighted (the first preset item of a browsed
    /// playlist when it has no current item); loads nothing. `shownInstead`: the keyboard shows
    /// another preset in that place (the current one): the first step forward lands on the first
    /// result rather than past it (BrowserSelection::StandBeforeFirstRow).
    void SelectFirstResultIfNone(bool shownInstead = false);
    /// A keyboard steps while no listed row is selected or highlighted: its screen shows the
    /// current preset (Init, the synthesizer's sound), which no row holds, and its first step
    /// forward lands on the first result, as the header's first Next does.
    void StandBeforeFirstResultIfNone();
    /// Applies the highlighted filter entry and shows the new filter information on the keyboard.
    virtual void ValidateFilterEntry();
    /// Ends hardware filter browsing: the shift is released, the open filter list closed and the
    /// preset highlighted again; with `refresh` the editor's browser leaves filter browsing too.
    virtual void EndFilterBrowsing(bool refresh);
    virtual bool IsPlaylistMode() const { return false; }
    /// Whether the browser shows a playlist (its items are stepped instead of the result rows).
    virtual bool IsPlaylistBrowsing() const { return GetPlaylistController() != nullptr && IsPlaylistMode(); }
    /// Leaves playlist display (the playlist views are told).
    virtual void ExitPlaylists();
    /// Shows the highlighted preset as highlighted in the editor's result list.
    virtual void SelectPreset(const PresetData& preset);
    /// Moves through the browse tree (the keyboard's filter encoder): StepBrowse.
    virtual BrowserDisplayRecord BrowseFilter(int32_t step);
    /// Enters the highlighted entry of the browse tree (the filter encoder's push): EnterBrowse.
    virtual BrowserDisplayRecord ValidateFilter(int32_t index, bool toggle);
    /// The display record of the browser's current item.
    virtual BrowserDisplayRecord GetDisplayRecord() const { return {}; }
    /// Moves the selection by `step` and loads the selected preset.
    virtual void StepAndLoad(int32_t step) { (void)step; }
    /// Multi filtering; this system has none and answers false.
    virtual bool SetMultiFilter(bool on) { (void)on; return false; }
    /// Recalls filter snapshot `number` of category `category`.
    virtual void SelectSnapshot(int32_t category, int32_t number) { (void)category, (void)number; }
    /// Previous or next: with `force`, or while the keyboard is not browsing the tree, the
    /// previous or next preset (or playlist entry) is loaded; while it browses, the previous or
    /// next entry of the category above is entered. Answers the step made (0: none).
    virtual int32_t SelectPrevious(bool force) { return SelectStep(-1, force); }
    virtual int32_t SelectNext(bool force) { return SelectStep(1, force); }
    /// Clears every filter, the search text too when asked, and runs the query.
    virtual void ClearFilters(bool withSearchText);
    /// The two filter chips.
    virtual BrowserPresetRecord ActivateFilterPreset(bool on) { (void)on; return {}; }
    virtual void ActivateFilterCategory() {}
    /// Goes back one browsing level (LeaveCategory).
    virtual void GoBack() { LeaveCategory(); }
    /// Saves the current preset through the browser's preset toolbar (nothing without one).
    virtual void SaveCurrentPresetFromToolbar() {}
    /// The browser view: whether it exists, its refresh when it is not showing, its
    /// shift-dependent display and its list position of the current preset (-1 without a view).
    virtual bool HasView() const { return false; }
    virtual void RefreshViewIfHidden() {}
    virtual void RefreshShiftState() {}
    virtual int32_t GetViewListPosition() const { return -1; }
    /// The id of the current filter category (the hold of the validate buttons acts on
    /// category 4 also while shift is held).
    virtual int32_t GetCurrentFilterCategoryId() const { return 0; }
    /// Editor key commands. The browser's views do the clicking and editing; the plain
    /// controller has no views, so these do nothing.
    /// The browse button of the main view is clicked (the browse view shows).
    virtual void ClickBrowseButton() {}
    /// The search view's button is clicked and its search field shows and takes the typing.
    virtual void FocusSearchField() {}
    /// The search text and the search results are cleared.
    virtual void ResetSearch() {}
    /// The browse mode (0 all presets, 1 the liked ones, 2 the current tag's); `keepFilters` in
    /// mode 0 clears the filters. Setting the current mode does nothing; it leaves the user filter.
    virtual void SetBrowseMode(int32_t mode, bool keepFilters);
    /// The browse mode last set; 0 until one is.
    virtual int32_t GetBrowseMode() const { return mModel.GetBrowseMode(); }
    /// Only the user's own presets (the "User" button), with whatever browse mode is set.
    void SetUserOnly(bool on);
    bool IsUserOnly() const { return mModel.IsUserOnly(); }
    /// The stage view; this system has none: never shown, and setting it changes nothing.
    virtual bool IsStageView() const { return false; }
    virtual void SetStageView(bool shown) { (void)shown; }
    /// The controller of the browser's user playlists; null for a browser without them.
    virtual IPlaylistController* GetPlaylistController() const { return nullptr; }
    /// The search view's filter list selects its entry `index` (0 to 8).
    virtual void SelectFilterListItem(int32_t index) { (void)index; }
    /// Runs the filter query of the browse state and replaces the result rows (`rebuild` non-zero;
    /// otherwise only the view is refreshed); `resetScroll` has the view show the current
    /// preset's row. A call while a query runs does nothing.
    virtual void RunFilterQuery(int32_t rebuild, bool resetScroll);
    /// Saves the current preset by its shortcut (`shift`: under a new name).
    virtual void SaveShortcut(bool shift) { (void)shift; }
    /// The browser's views let go of the GUI they sit in (it is about to be rebuilt); the plain
    /// controller has no views.
    virtual void DetachViews() {}
    /// Starts the browser's timer `timerId` with a period of `intervalMs` milliseconds. The
    /// editor starts timer 2 at 50 ms each time its main GUI is loaded. The plain controller has
    /// no timers.
    virtual void StartTimer(int32_t timerId, int32_t intervalMs) { (void)timerId, (void)intervalMs; }
    /// Whether the browser agrees to move the controlled slot from `from` to `to`; this system
    /// always refuses.
    virtual bool AcceptSlotSwitch(int32_t from, int32_t to) { (void)from, (void)to; return false; }

    /// Set when the browse mode, playlist or stage view came from a state the host restored.
    bool mRestoredFromState = false;
    /// The keyboard's state and session: see BrowserKeyboardState.
    void SetAnnounceIfUnset(const std::function<void(const std::string&)>& announce) override
    {
        BrowserKeyboardState::SetAnnounceIfUnset(announce);
    }
    void SetHardwareCapabilities(uint64_t capabilities) override { BrowserKeyboardState::SetHardwareCapabilities(capabilities); }
    bool IsShiftHeld() const override { return mStateFlag; }
    void SetShiftHeld(bool held) override { mStateFlag = held; }
    void SetValidateHeld(bool held) override { BrowserKeyboardState::SetValidateHeld(held); }
    void SetStepHeld(bool previous, bool held) override { BrowserKeyboardState::SetStepHeld(previous, held); }
    void SetPartButtonHeld(std::size_t button, bool held) override { BrowserKeyboardState::SetPartButtonHeld(button, held); }
    bool TakeAnnouncementPrefix(const std::string& prefix) override { return BrowserKeyboardState::TakeAnnouncementPrefix(prefix); }
    void AnnounceBrowsing(const BrowserDisplayRecord& record) override { BrowserKeyboardState::AnnounceBrowsing(record); }

    // ----- Database and model -----

    /// The database of the library (message thread: its connection; a task: its own).
    PresetDatabase& GetDatabase() const { return *mModel.GetDatabase(); }
    /// Whether the database file is there and holds the library's tables.
    bool HasDatabase() const { return mModel.GetDatabase() != nullptr && mLibraryFile.IsReady(); }
    PresetBrowserModel& GetModel() { return mModel; }
    const std::vector<PresetResultRow>& GetResultRows() const { return mModel.GetResultRows(); }
    PresetBrowserHooks& GetHooks() { return mHooks; }
    /// The owning preset manager (null for a controller of its own): its loading, usage
    /// statistics, sound-design mode and current preset become the hooks not set yet.
    void SetPresetManager(IPresetManager* presetManager);
    IPresetManager* GetPresetManager() const { return mPresetManager; }
    /// The resources folder of the product ("descriptions.xml"); empty: none.
    void SetResourcesFolder(std::string folder) { mResourcesFolder = std::move(folder); }

    PacksController& GetPacksController() { return mPacksController; }
    FilterTypesController& GetTypesController() { return mTypesController; }
    FilterSubtypesController& GetSubtypesController() { return mSubtypesController; }
    FilterCharacteristicsController& GetCharacteristicsController() { return mCharacteristicsController; }
    FilterVariationsController& GetVariationsController() { return mVariationsController; }
    SmartFilledController& GetArtistsController() { return mArtistsController; }
    FilterDesignersController& GetDesignersController() { return mDesignersController; }
    PacksController& GetPacksController2() { return mPacksController2; }

    /// A filter controller's selection changed: runs the query.
    void OnFilterSelectionChanged(SmartFilledController* controller);
    /// Records a usage event through the preset manager.
    void RecordUsageEvent(const std::string& category, const std::string& event, const std::string& content);
    /// The search bar's active filters follow the filter lists.
    void UpdateActiveFilters();
    /// The browser's active filters (created on first use, kept for the controller's life).
    SearchFilters& GetSearchFilters();
    /// Whether the instrument filter is in use (the product has instrument variations).
    bool IsVariationFilterInUse() const { return mVariationFilterActive; }
    /// While the subtype level of the browse tree is current, its parent becomes current.
    void LeaveSubtypeCategory();
    /// The statement listing the distinct names of `table` used by visible presets of the
    /// library's instrument (and of the current variation while one is filtered) whose name,
    /// lower-cased without blanks, contains the typed text (bound, never spliced).
    SqlText BuildCategorySearchQuery(const std::string& typedText, const std::string& table,
                                     const std::string& column) const;
    /// The preset toolbar of the browser (null until one registers; a null toolbar throws
    /// std::runtime_error "Failed to load toolbar browser").
    void SetToolbarBrowser(BrowserToolbarPreset* toolbar);
    BrowserToolbarPreset* GetToolbarBrowser() const { return mToolbarBrowser; }
    void ForgetToolbarBrowser() { mToolbarBrowser = nullptr; }
    /// The identity a save of the current preset writes: records the usage event ("Save As", or
    /// "Save As Part" for a part), keeps the part only for the preset player's multis (a single
    /// of it saves as part 1) and turns a plain save of a factory preset into a save as.
    virtual PresetDataId PrepareIdToSave(bool& saveAs, int32_t& part);
    /// The toolbar's previous and next: selects the result row `direction` rows away, wrapping
    /// around (the first row when none is selected); answers the row, -1 without rows.
    int32_t SelectAdjacentResult(int32_t direction);
    /// The preset the last selection chose, and whether it may be shown (it has a file).
    const std::string& GetSelectedPath() const { return mModel.GetSelectedPath(); }
    bool CanShowSelectedPath() const { return !mModel.GetSelectedPath().empty(); }
    const PresetDataId& GetSelectedPresetId() const { return mModel.GetSelectedPresetId(); }
    /// The selected-preset record becomes (id, path, row).
    void SetSelectedPreset(const PresetDataId& id, const std::string& path, int32_t row);
    /// The identity of a preset file: its result row's when listed, else read from the file.
    PresetDataId GetPresetIdFromPath(const std::string& path) const;
    /// The file of a library preset (the visible one with the id's name, instrument and pack);
    /// empty when the database lists none.
    std::string FindLibraryPresetFile(const PresetDataId& id) const;
    /// Which file a plain save ("Save Preset") of the user preset `id` may write.
    enum class OwnPresetFile
    {
        kAtItsName, ///< the file its name and bank give: it holds the preset (or neither has an identity)
        kMoved,     ///< another file holds the preset now: `id` took that file's name, bank and info
        kUnknown    ///< no file can be told to be the preset's: the user chooses where it goes
    };
    /// Tells which file of the library's user banks is the preset's own: the one its name and
    /// bank give when that file holds its identity (GetPresetUid); otherwise the one file that
    /// holds that identity, wherever the library renamed or moved it to. Factory and playlist
    /// presets, and saves without a library folder, keep the file their name and bank give.
    OwnPresetFile FindOwnPresetFile(PresetDataId& id) const;
    /// Whether the file that `id`'s name and bank give holds `id`'s identity (none: false).
    bool HoldsIdentityAtItsName(const PresetDataId& id) const;
    /// Likes or unlikes the preset manager's current preset (its row, when listed).
    void SetCurrentPresetFavorite(bool liked);
    /// The selected rows of the browser's result list (set by the list; empty without one).
    std::vector<int32_t> GetSelectedResultRows() const { return mSelectedResultRows; }
    void SetSelectedResultRows(std::vector<int32_t> rows) { mSelectedResultRows = std::move(rows); }
    /// The user's opening preset file (empty: none).
    virtual std::string GetDefaultPresetPath() const { return mDefaultPresetPath; }
    std::string mDefaultPresetPath;
    /// A web address of the product ("ResourcesUrl", "FAQUrl"); empty when it has none.
    virtual std::string GetProductUrl(const std::string& key) const
    {
        const auto found = mProductUrls.find(key);
        return found != mProductUrls.end() ? found->second : std::string();
    }
    std::map<std::string, std::string> mProductUrls;
    /// The tags of a preset file (their names), read from the database (none when it fails).
    std::vector<std::string> GetPresetTagsOfPath(const std::string& path);
    /// The tags of the library in their order (only those shown in menus when asked); none
    /// without a database or when it fails (logged).
    std::vector<TagRow> GetTagRows(bool onlyMenu);
    /// Adds the preset files to the tag (or removes them): through `mTagPresets` when the tags'
    /// controller set it, else on the database's rows alone.
    void TagPresets(const std::string& tagName, const std::vector<std::string>& paths, bool add);
    std::function<void(const std::string& tagName, const std::vector<std::string>& paths, bool add)> mTagPresets;
    /// Adds the preset files to the last song of a playlist (the playlists' controller sets it).
    std::function<void(const std::vector<std::string>& paths, const std::string& playlist)> mAddPresetsToPlaylist;
    /// Message thread: imports a playlist bundle into the library on the playlist controller's
    /// worker; `done` runs on the message thread with whether the playlist is there (false at
    /// once without a playlist controller that imports bundles), never once the playlist
    /// controller has gone.
    virtual void ImportPlaylist(const std::string& path, std::function<void(bool imported)> done);
    /// The file extension (with its dot) of the playlist controller's bundles; ".tplst" without
    /// a playlist controller.
    std::string GetPlaylistFileExtension() const;
    /// Replaces the playlist controller's import (a test's importer, whose answer is `done`'s);
    /// unset: not replaced.
    std::function<bool(const std::string& path)> mImportPlaylist;
    /// Copies preset files into a user bank (empty: a new bank); the browser's views set it.
    std::function<void(const std::vector<std::string>& paths, const std::string& bank)> mCopyPresetsToBank;
    /// Selects the first result row (nothing without rows) and refreshes the view.
    void SelectFirstResult();
    /// The browser's result list takes the keyboard focus with its first row selected (set by
    /// the list when the GUI is loaded).
    std::function<void()> mFocusResultList;
    /// Whether the results offer "Delete Preset": not without a preset manager nor in its
    /// preview mode.
    bool CanDeletePresets() const;
    /// Whether the library's critical files are intact (the plain controller checks none).
    virtual bool AreCriticalFilesIntact() const { return true; }
    /// Stores the search text (the caller runs the query); a non-empty text is a usage event.
    void SetSearchText(const std::string& text);
    /// Empties the search text and every filter; with `rerun` also the second bank list, then
    /// runs the query.
    virtual void ClearAllFilters(bool rerun);
    /// Reloads the names of every filter category under the current browse state.
    virtual void UpdateSmartFilledControllers(bool force);
    /// Tells the other instances of the library (in any process) that this one changed its rows:
    /// the library's update counter is advanced, and each other instance's watch reloads its lists
    /// and rows. This instance takes the new count as seen (it refreshes itself). Once Initialize
    /// ran, the database runs it after each change of the library this instance commits. Message
    /// thread.
    void TellLibraryChangedToOthers();
    /// Narrows the categories that track matches to the names that still give results under the
    /// other filters of the last query.
    virtual void UpdateSmartFilledMatchingNames(const SqlText& where);
    /// Re-applies the open or closed state of every filter category to its lists.
    virtual void ReapplyFilterListsExpansion();
    /// Selects the first row with that file path (or resets the selection).
    void SelectRowOfPath(const std::string& path);
    /// One term of the filter query's order that RunFilterQuery gives the rows itself: the SQL
    /// value it orders by, whether that value is compared as LOWER() of its text would be (A-Z
    /// read as a-z, every other byte as it is), its direction, and the statement's column that
    /// gives it (BuildFilterQuery sets it).
    struct ResultOrderTerm
    {
        std::string mValue;
        bool mFoldsCase = false;
        bool mDescending = false;
        int mColumn = -1;
    };
    /// One row's value of one such term, as RunFilterQuery compares it.
    struct ResultOrderValue
    {
        int32_t mRank = 0; ///< 0 NULL, 1 number, 2 text, 3 blob: the order of SQLite's classes
        bool mIsReal = false;
        int64_t mInteger = 0;
        double mReal = 0.0;
        uint32_t mOffset = 0; ///< of a text or blob in mResultOrderTexts
        uint32_t mLength = 0;
    };
    /// The statement for the current browse state, ordered by its ORDER BY. With `orderedHere`,
    /// the statement RunFilterQuery runs: where the rows can be ordered in memory (the plain
    /// query: no search, not the first row alone, no DISTINCT) it selects the values of its
    /// order's terms that are not among the row's columns after them and orders nothing itself,
    /// and the terms are put in `orderedHere` (emptied otherwise), for the same rows in the same
    /// order.
    SqlText BuildFilterQuery(std::vector<ResultOrderTerm>* orderedHere = nullptr);
    /// The condition that hides presets from the browser.
    virtual std::string GetHiddenCondition() const { return "(pi.hide_in_browser = 0)"; }
    /// (WITH prefix, condition) limiting presets to the instrument ids; with `byIndex` false the
    /// condition keeps the instruments' indexes out of the query's plan (the same rows).
    virtual std::pair<std::string, std::string> BuildInstrumentListFilter(const std::vector<std::string>& ids,
                                                                          bool withParts, bool byIndex) const;
    /// The ORDER BY of a preset query.
    static std::string BuildOrderByClause(bool favoritesFirst, bool featuredFirst, int32_t primary,
                                          bool primaryDescending, int32_t secondary, bool secondaryDescending,
                                          bool searching);
    /// The current tag of browse mode 2 (kept by the tag controller).
    std::string mCurrentTagName;
    /// An additional condition on presets (may refer to "metadata"); the program's own SQL.
    std::string mExtraCondition;
    bool mShuffleResults = false;
    /// The alternate product (the effects' browser): packs and characteristics of the effect
    /// instruments, and the effects' vocabulary. Set by the plug-in from its product mode.
    bool mAlternateMode = false;
    /// The instrument keys of the effect instruments, joined by ","; "0" when there is none.
    static std::string EffectInstrumentIds();

    // ----- The panel and the toolbar -----

    /// The browser panel registers itself: its filter lists are attached to the filter
    /// controllers and its buttons to the browse tree. Throws std::runtime_error for none, and
    /// CException when the panel has neither form of the packs or of the types filter.
    virtual void setBrowserComponent(IPresetBrowserView* view);
    IPresetBrowserView* GetBrowserView() const { return mBrowserView; }
    virtual void RegisterToolbarView(IPresetToolbarView* view) { mToolbarView = view; }
    IPresetToolbarView* GetToolbarView() const { return mToolbarView; }
    /// True: the view is active and the end of start-up is handled (once). False: the panel and
    /// its lists are forgotten (the panel is going).
    virtual void SetViewActive(bool active);
    bool IsViewActive() const { return mViewActive; }
    /// The result list's header takes its stored column type and its liked and featured toggles.
    void RestoreResultListHeader();
    /// Whether the toolbar's preset information shows.
    virtual bool IsInfoViewShowing() const { return mToolbarView != nullptr && mToolbarView->IsInfoViewShowing(); }

    // ----- Start-up and population -----

    /// Handles the end of start-up once (a finished pass is applied, or the lists show what the
    /// database holds).
    virtual void CompleteInitialization();
    /// The watch timer's callback (timer 0): applies a finished pass, refreshes after changes and
    /// watches the Status rows of other instances. A product handles timers of its own here too.
    virtual void timerCallback(int32_t timerId);
    /// The period the watch timer was last armed with (0: not armed).
    int32_t GetWatchTimerInterval() const { return mWatchTimerInterval; }
    bool IsUpdateRunning() const { return mUpdateRunning; }
    /// Whether the start's library pass has ended and the rows show what it found (the
    /// library-ready hook has run); true at once for a start that runs no pass and for a browser
    /// without a database. Message thread.
    bool IsLibraryReady() const { return mLibraryReady || !HasDatabase(); }
    bool IsWatchingUpdateStatus() const { return mWatchUpdateStatus; }
    /// Forwards to LibraryScan::Populate (see LibraryScan.h), on the calling thread.
    PopulationResult populateDatabase();
    /// Forwards to LibraryScan::ScanFolder: see LibraryScan.h.
    bool processPresetsFiles(const std::string& root, std::unordered_map<std::string, std::pair<std::string, std::string>>& fileTimes,
                             const std::string& packFilter, bool hideAll);
    /// Writes the row of a new scanned preset and its characteristics; answers its key. (`flag`
    /// is reserved for a product's own rows.)
    virtual int64_t addPresetFromFile(const PresetDataId& id, const std::string& path, const LookupKeys& keys,
                                      int64_t lastWrite, bool flag, bool hidden);
    /// Rewrites the row of a changed scanned preset; a failure other than a busy database is
    /// logged and the scan goes on.
    virtual void updatePresetFromFile(const PresetDataId& id, int64_t key, const std::string& path,
                                      const LookupKeys& keys, int64_t lastWrite, bool hidden);
    /// Applies the results of a pass on the message thread.
    void ApplyPopulationResult(const PopulationResult& result);
    /// Called after the library's own presets were scanned (message thread).
    virtual void OnPresetsScanned() {}
    /// The factory library installed with the product (<resources>/library).
    std::string GetFactoryLibraryFolder() const;
    /// What InstallFactoryLibrary did: the files copied, and why the library took no more (empty
    /// when it holds every file now).
    struct FactoryInstall
    {
        std::size_t copied = 0;
        std::string failure;
    };
    /// Copies the files of the factory library that the library folder does not hold yet; a file
    /// already there is never replaced. Stops at the first file the library does not take.
    FactoryInstall InstallFactoryLibrary();
    /// Carries the liked flag of an instrument's liked factory presets into their side files.
    void ExportFavoritesToFactoryEdit(int32_t instrumentId);
    /// Once per library (a marker file in FactoryEdit records it): the liked factory presets of
    /// the library's instruments get side files.
    void MigrateFavorites();
    /// Marks the factory presets still filed under an instrument's old name (old -> new name).
    void MarkRenamedInstrumentPresets(const std::map<std::string, std::string>& renames);
    /// Presets of the instrument whose variation is gone go back to the plain instrument.
    void FixVariationKeys(int32_t instrumentId);
    /// Instruments renamed since older libraries were filed (old -> new name).
    std::map<std::string, std::string> mInstrumentRenames;
    /// Reads the preset player's legacy playlists and writes them as playlist files; false when
    /// they could not be parsed. Runs on the population pass's thread: it may touch files only.
    std::function<bool()> mImportLegacyPlaylists;
    /// Forwards to the scan's PopulationPass::RequestStop (the destructor sets it too).
    void RequestStop();

    // ----- Library queries -----

    /// Pack names: selector 0 factory, 1 user, 2 both.
    std::vector<std::string> GetPacks(int32_t factorySelector);
    /// The names of the packs holding presets (selector as GetPacks; mode 2: any), in bank order
    /// (BankNameLess).
    virtual std::vector<std::string> GetPackNames(int32_t factorySelector, int32_t mode, int32_t instrumentKey);
    std::vector<std::string> GetTypeNames(int32_t mode, const std::string& packName, int32_t factorySelector,
                                          int32_t instrumentKey);
    bool IsUserPack(const std::string& name);
    std::vector<PresetDataId> GetPresets(int32_t mode, int32_t instrumentKey);
    std::vector<PresetDataId> GetPresetsByTypesAndPacks(int32_t mode, const std::string& packName,
                                                        int32_t factorySelector, const std::string& typeName,
                                                        int32_t instrumentKey, const std::string& subtypeName,
                                                        const std::vector<std::string>& characteristics,
                                                        bool useInstrumentList);
    /// The characteristics the browser knows, by type ("Styles", "Genres", "Characteristics"):
    /// those of the library's presets, then the vocabulary's.
    virtual void GetCharacteristicsByType(std::map<std::string, std::vector<std::string>>& byType);
    virtual void GetAllCharacteristics(std::vector<std::string>& all);
    /// The statement completing a typed name in a lookup table (the pattern is bound).
    SqlText BuildNameCompletionQuery(const std::string& table, const std::string& column, const std::string& typed);

    // ----- Selection, loading and stepping -----

    /// The display name of an instrument (an alias of the vocabulary first); empty when unknown.
    virtual std::string GetInstrumentDisplayName(const PresetDataId& id) const;
    virtual std::string GetInstrumentDisplayName(int32_t instrumentId) const;
    /// The id the browser stands on: the playlist item's song in playlist mode, else the pending
    /// or selected row's preset.
    PresetDataId GetCurrentPresetId() const;
    /// Steps by `step` rows and loads the row reached.
    void NavigateAndLoad(int32_t step);
    /// Without a selection the first row becomes pending (the playlist's next item in playlist
    /// mode).
    void LoadFirstRowIfNoSelection();
    /// The file path of a preset of the library by its identity (instrument, group, pack, name).
    std::string GetPresetFilePath(const PresetDataId& id) const;
    bool LoadResultRow(int32_t row);
    /// The id of a new load request, which becomes the latest one (ids are unique in the process).
    uint64_t NewLoadRequest();
    /// Loads the preset of a row of the current result list, which becomes the current row and
    /// preset; false for an index outside the list and a row without file or instrument.
    virtual bool LoadPresetAtIndex(int32_t index);
    virtual bool LoadPresetFromPath(int32_t slot, bool fromPlaylist, const std::string& path, int32_t flags);
    /// Message thread: the user asked for a load of the main slot that a short delay requests
    /// (LoadPresetFromPath) unless WithdrawLoad comes first. What they do from now on is the
    /// later action.
    void AnnounceLoad();
    void WithdrawLoad();
    /// Message thread: a load reported (`loadRequest` the id of the browser's request that
    /// started it, 0 for a load the browser did not ask for); the current row follows the current
    /// preset unless the report is of a request older than the latest.
    void NotifyPresetLoaded(bool toolbarOnly, uint64_t loadRequest = 0);
    /// The id of the row `step` (plus a fraction) rows from the pending or selected row, wrapping
    /// around and skipping rows without an instrument; it becomes the pending row.
    PresetDataId GetPresetIdAtStep(int32_t step, float fraction);
    void LoadPendingRow();
    void LoadFirstResultRow();
    /// Whether the file lies in the preset library (the database's folder).
    virtual bool IsLibraryPath(const std::string& path) const;
    virtual bool GetScrollToSelectedRow() const { return true; }

    // ----- The browse tree of the controller keyboard -----

    /// Rebuilds the top level: Instruments, Types, My Favorites, My Playlists, Sound Banks (the
    /// categories that are enabled).
    void BuildBrowseTree();
    /// Rebuilds "My Favorites" (Liked Sounds and the menu tags). A navigation standing inside the
    /// branch moves up to the branch's node, never onto a destroyed one.
    void RebuildMyFavoritesFilter();
    /// Rebuilds "My Playlists" from the playlist names (none: an existing node is kept).
    void RebuildMyPlaylistsFilter(const std::vector<std::string>& playlists);
    /// The same with the database's playlists of the library's instrument.
    void RebuildMyPlaylistsFilter();
    /// Starts browsing the top-level category of that kind; false (logged) when there is none.
    bool SetCurrentFilterCategory(int32_t kind);
    /// Goes up one level of the tree: every filter is cleared, a list level's parent selects its
    /// highlighted item again, and a level that offers no choice of its own is left too. From the
    /// top, the first category is entered again.
    void LeaveVisitable();
    /// The current node's filter selects its highlighted item ("All" selects nothing).
    void ApplyHighlightedItem();
    /// What the keyboard's screen shows of the tree (or of the playlist in playlist mode).
    virtual BrowseDisplay GetBrowseDisplay();
    /// The keyboard's encoder: moves the highlight by whole steps (fractions add up), or through
    /// the playlist in playlist mode. Answers what the screen shows now (also announced).
    virtual BrowseDisplay StepBrowse(int32_t step, float fraction);
    /// The encoder's push: enters the highlighted entry (`select`: a list item is selected as a
    /// filter), or loads the current playlist item.
    virtual BrowseDisplay EnterBrowse(bool select);
    /// Ends the keyboard's browsing; answers the current preset's id. `showBrowser`: the panel
    /// leaves filter browsing and shows its explore page.
    virtual PresetDataId ExitBrowse(bool showBrowser);
    /// The keyboard starts browsing: back to the top of the tree, announced and shown.
    virtual void AnnounceBrowsing();
    /// Moves the highlight of the current node by `step` (from nowhere: the types category).
    void StepVisitable(int32_t step, bool flag);
    /// Enters the highlighted entry of the current node. `mode` 3 stops once the entry is current.
    void EnterHighlightedVisitable(int32_t mode, bool select);
    /// Shows the current node's highlight on its buttons, its list and the tag menu.
    void UpdateVisitableHighlight();
    /// Clicks the node's button when it is off (its list opens as if the user had clicked).
    void ClickVisitableButton(Visitable& node);
    /// Goes up one level and shows it on the keyboard.
    virtual void LeaveCategory();
    /// The playlist's arrow keys (0xF700 up, 0xF701 down) select the preset item before or after
    /// the current one. False outside playlist mode and for other keys.
    virtual bool HandlePlaylistKey(int32_t keyCode);
    /// Loads the preset of the pending row (the playlist item in playlist mode).
    void LoadSteppedPreset();
    /// Forwards to the attached keyboard's output (nothing without one).
    virtual void ForwardCurrentPresetToHardware(bool flag);
    virtual void ForwardPartsScreenToHardware();
    virtual void ForwardPartsChangeToHardware();
    virtual void ForwardPartSelectionToHardware();
    virtual void ForwardPresetIdToHardware(const PresetDataId& id);
    virtual void ForwardBrowseDisplayToHardware(const BrowseDisplay& display);
    bool IsHardwareBrowsing() const { return mHardwareBrowsing; }
    /// The keyboard's type buttons: 1-8 select one preset type, 9 the two-part presets; the button
    /// already selected clears the selection. Loads the first matching preset.
    bool SelectHardwareType(int32_t previousType, int32_t newType);
    /// Previous (-1) or next (+1), see SelectPrevious.
    int32_t SelectStep(int32_t direction, bool force);

    // ----- Library operations -----

    /// Likes or unlikes the preset of a row: the database row, the result row and the preset's
    /// record of liked presets (the preset file itself is never rewritten from a partial read).
    /// With `write` the result list shows the change; the loaded preset's like (the toolbar's
    /// heart) follows whatever the caller.
    void SetFavorite(int64_t key, bool liked, int32_t rowIndex, bool write);
    /// Whether the library file at `path` is the loaded preset's.
    bool IsCurrentPresetFile(const std::string& path) const;
    void SetFavoriteOfKeys(const std::vector<int64_t>& keys, bool liked);
    /// The type column's text of a result row: its type, then " > " and its subtype when it has
    /// one; the same in every sort.
    std::string GetRowTypeText(const PresetResultRow& row) const;
    /// Deletes a user pack: its folder under <library>/<instrument>/User and its rows. Refuses
    /// factory packs and any name that is not one plain folder name. True when done.
    bool DeletePack(const std::string& packName);
    /// Renames a user pack's folder, its rows and its bank image; the same checks as DeletePack.
    bool RenamePack(const std::string& oldName, const std::string& newName, const std::string& imageFolder = {});
    /// The page follows a bank renamed (`newName`) or deleted (empty `newName`): the bank filters,
    /// the filter lists, the active filters and the rows.
    void FollowBankChange(const std::string& oldName, const std::string& newName);
    /// The page follows presets written or deleted (`presetsGone`): the filter lists and the
    /// filters on names that went, the rows, the active filters and, when presets went, the
    /// panel showing the selection.
    void FollowLibraryChange(bool presetsGone, bool resetScroll);
    /// The user folder of a pack, verified to lie directly in <library>/<instrument>/User;
    /// empty for a name that is not one plain folder name.
    std::string GetUserPackFolder(const std::string& packName) const;
    /// The library folder (the database's folder).
    std::string GetLibraryFolder() const;
    /// The folder name of the library's own instrument.
    std::string GetOwnInstrumentFolderName() const;
    /// The instrument whose presets this browser lists, and the folder of its resources (the
    /// featured presets' descriptions), as the library scan reads them.
    int32_t GetInstrumentId() const { return mInstrumentId; }
    const std::string& GetResourcesFolder() const { return mResourcesFolder; }
    /// Reads one scanned preset file's identity (corrected in memory by its folders outside the
    /// playlists) and adds its names to the vocabulary. False for a file that is no preset.
    /// Without `access` the file is read by its path and parsed on its own; with it, as it says.
    /// The library scan calls it from its reading thread.
    virtual bool ReadPresetIdForScan(ScanVocabulary& vocabulary, const std::string& path, PresetDataId& id,
                                     const std::string& fileName, bool newFile, bool inPlaylist,
                                     const ScanFileAccess* access = nullptr);

    // ----- Preset information (the info panel) -----

    /// Whether the current preset's information may be edited: in sound-design mode, for a user
    /// preset, or for a factory preset the browser hides.
    virtual bool IsCurrentPresetEditable();
    virtual bool IsInfoViewEnabled() const { return true; }
    virtual bool IsInfoReadOnly() const { return false; }
    /// Checks an edit of the presets of `source` (or, without preset keys, the move of every user
    /// preset of `source`'s bank) into `target`: the names, the factory banks, and that no moved
    /// preset lands on an existing one. False with the user's message when refused; writes nothing.
    bool UpdatePresetsInfo(const PresetInfoRecord& target, const PresetInfoRecord& source, std::string& message);
    /// Rewrites one preset from the record: its file (where it lies; moved when its user name or
    /// bank changed), its row and, with `withCharacteristics`, the characteristics the database
    /// holds for it. Fields marked mixed keep the preset's own values. A factory preset is
    /// rewritten only in sound-design mode or when hidden. False, with the reason for the user in
    /// `whyNot`, when the preset was not rewritten. Database failures throw DatabaseError (the
    /// new file is then removed again).
    virtual bool ApplyInfoToPreset(const PresetInfoRecord& record, const std::string& presetKey,
                                   bool withCharacteristics, std::string* whyNot = nullptr);
    /// Resets the selected preset (no id, no path, row -1).
    void ResetSelectedPreset();
    /// Whether any filter or the search text narrows the results (one selected type alone does not).
    bool HasActiveFilters() const;
    /// The file paths of result rows (unknown rows skipped).
    std::vector<std::string> GetFilePathsOfRows(const std::vector<int32_t>& rows) const;
    std::string GetInstrumentNameByKey(int32_t instrumentKey);
    /// The user banks a preset can be copied to.
    virtual std::vector<std::string> GetCopyToBankSubMenu();
    /// The key (decimal text) of the row of a preset file; empty when none.
    std::string GetPresetKeyByFilePath(const std::string& path);
    /// Removes a preset's rows and its file (a file outside the library is refused); false, logged
    /// "DeletePreset", on failure.
    bool DeletePreset(const std::string& presetKey, const std::string& path);
    /// Deletes the presets of the result rows as listed now (factory ones only in sound-design
    /// mode) and refreshes.
    void DeleteSelectedPresets(const std::vector<int32_t>& rows);
    /// The result rows listed now at `rows` (unknown rows skipped): what a question about them
    /// keeps until its answer, since the list may be read again meanwhile.
    std::vector<PresetResultRow> GetResultRowsAt(const std::vector<int32_t>& rows) const;
    /// Deletes the presets `targets` name that the library still holds, each by its key and file
    /// together (factory ones only in sound-design mode), and refreshes. A key whose row holds no
    /// longer that file (the preset deleted elsewhere, its key reused for one added since) is
    /// passed over and logged.
    void DeletePresets(const std::vector<PresetResultRow>& targets);
    /// Stores now as the time the preset file was last opened.
    void UpdateTimeLastOpen(const std::string& path);
    /// The preset manager's current preset id.
    PresetDataId GetCurrentPresetIdOfManager() const;
    /// Names completing a typed prefix (LIKE wildcards in it are plain characters), among the
    /// browser's instruments, in name order: instruments with a preset of that name and bank
    /// (when given); banks holding a preset of that name; presets of that bank. An instrument id
    /// other than 0 limits to that instrument, and gives nothing when the browser does not list it.
    std::vector<std::string> FindInstrumentNames(const std::string& prefix, const std::string& presetName,
                                                 const std::string& packName);
    std::vector<std::string> FindPackNames(const std::string& prefix, const std::string& presetName,
                                           int32_t instrumentId);
    std::vector<std::string> FindPresetNames(const std::string& prefix, const std::string& packName,
                                             int32_t instrumentId);
    /// (file path, instrument key) of the presets of exactly that name (and bank, when given).
    std::vector<std::pair<std::string, int32_t>> FindPresetFiles(const std::string& presetName,
                                                                 const std::string& packName, int32_t instrumentId);
    /// The next or previous preset is loaded: the playlist's next preset item in playlist mode,
    /// else the next result row. No wrapping: false at the ends.
    virtual bool SelectNextPreset();
    virtual bool SelectPreviousPreset();
    /// The instrument variation the browser lists; a new one refreshes the lists and the query.
    void SetVariation(const std::string& name);
    /// Reads a whole preset file of the library (values included); false when it does not read.
    bool ReadLibraryPreset(const std::string& path, PresetData& preset) const;
    /// The file's canonical path with the canonical library folder cut from its front; with
    /// `keepSeparator` the result starts with "/". A path outside the library is answered whole.
    std::string GetPathRelativeToPresetsRoot(const std::string& path, bool keepSeparator) const;

    // ----- What a product's browser decides (the plain answers) -----

    /// Whether the toolbar's menu offers "Save": the preset manager may overwrite its preset.
    virtual bool CanSaveCurrentPreset() const;
    /// Whether the toolbar's menu offers the playlists: not while a preset loads.
    virtual bool CanAddCurrentPresetToPlaylist() const;
    /// A preset file was saved: its row is added or brought in line with the file.
    virtual void OnPresetSaved(const PresetDataId& request, const std::string& path, bool isNew);
    /// The product's own browser settings, read once when the database is ready.
    virtual void LoadBrowserSettings() {}
    virtual bool IsBrowserSelectionActive() const { return true; }
    /// The name of the init preset of the factory bank.
    virtual std::string GetInitPresetName() const { return "Default"; }
    /// The synthesizer's edit buffer: the current preset sent to it, or received from it; false
    /// when nothing was sent or received (the plain browser has no synthesizer).
    virtual bool SendCurrentPresetToHardware(const PresetData& preset) { (void)preset; return false; }
    virtual bool ReceiveCurrentPresetFromHardware(PresetData& preset) { (void)preset; return false; }

protected:
    /// Stops the watch timer and a running population pass and waits for it (see the
    /// destructor). The pass calls this object's virtual functions: a derived browser calls this
    /// first in its destructor, before its own members go and while its overrides still answer.
    /// Message thread.
    void StopBackgroundWork();
    PresetBrowserModel mModel;
    PresetBrowserHooks mHooks;
    IPresetManager* mPresetManager = nullptr;
    bool mQueryRunning = false;
    SqlText mLastWhereClause;
    /// The values RunFilterQuery orders the rows by (each row's terms in turn; texts in one
    /// buffer) and the order found; their room stays from query to query, as the rows' does.
    std::vector<ResultOrderValue> mResultOrderValues;
    std::string mResultOrderTexts;
    std::vector<uint32_t> mResultOrder;
    PacksController mPacksController;
    FilterTypesController mTypesController;
    FilterSubtypesController mSubtypesController;
    FilterCharacteristicsController mCharacteristicsController;
    FilterVariationsController mVariationsController;
    SmartFilledController mArtistsController;
    FilterDesignersController mDesignersController;
    PacksController mPacksController2;
    float mStepRemainder = 0.0f;
    bool mViewActive = false;
    bool mInitializationCompleted = false;
    int32_t mVariationKey = 1;
    bool mVariationFilterActive = false;
    std::atomic<bool> mUpdateRunning {false};
    /// The library scan and the start-up population pass it runs on.
    std::unique_ptr<LibraryScan> mScan;
    std::atomic<bool> mLibraryChanged {false};
    std::string mLastUpdateCounter = "0";
    bool mWatchUpdateStatus = false;
    /// A pass's result was applied: the library is told ready once the rows were refreshed.
    bool mLibraryReadyPending = false;
    bool mLibraryReady = false;
    bool mLoadingFirstRow = false;
    int32_t mInstrumentId = kOwnBrowserInstrumentId;
    int32_t mWatchTimerInterval = 0;
    std::string mResourcesFolder;
    bool mHardwareBrowsing = false;
    IPresetBrowserView* mBrowserView = nullptr;
    /// The moves through the playlist the playlist controller shows.
    PlaylistStepper mPlaylistStepper;
    IPresetToolbarView* mToolbarView = nullptr;
    /// Points the browse tree's nodes at the panel's buttons (null without a panel).
    void BindTreeButtons();
    /// The instrument keys a look-up covers (see FindPackNames).
    std::vector<std::string> InstrumentKeysOfQuery(int32_t instrumentId) const;
    bool SelectAdjacentPreset(int32_t direction);
    std::string mVariationName;

    void StartWatchTimer(int32_t intervalMs);
    void StopWatchTimer();
    void SelectRow(int32_t row);
    void ResetSelection();
    void DecideStartUp(bool runAsynchronously, bool exportFavorites);
    void InitFilterCategories();
    /// Takes a finished pass's future (a task exception is logged) and applies its result.
    void TakeFinishedPass();
    /// Tells the library ready (the log line, then the owner's hook) once a pass's result was
    /// applied and the rows were refreshed after it; nothing otherwise.
    void TellPendingLibraryReady();
    /// The conditions of the filter query (" WHERE ..."), without the clause of `excluded`; adds
    /// the joins the clauses need and sets the instrument prefix.
    SqlText BuildPresetConditions(const SmartFilledController* excluded, std::string& joins, std::string& prefix,
                                  bool withGrouping);
    /// The search column of the filter query (empty without a search text).
    SqlText SearchColumn() const;

private:
    std::string mSampleRootFolder;
    std::unique_ptr<SearchFilters> mSearchFilters;
    std::vector<int32_t> mSelectedResultRows;
    BrowserToolbarPreset* mToolbarBrowser = nullptr;
    LibraryDatabaseFile mLibraryFile;
    struct WatchTimer;
    std::unique_ptr<WatchTimer> mWatchTimer;
};
} // namespace Korvane::JuceKorvaneLib
