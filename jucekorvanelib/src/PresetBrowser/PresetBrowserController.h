#pragma once
// What the plug-in side needs of the preset browser's controller: its preset database (file and
// the instruments it lists), loading a preset file, the state flag that chooses the direction
// of part-control swaps, and browsing from a controller keyboard. The browser views build on it.

#include "Preset/PresetData.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class IPlaylistController;

/// A preset as the browser hands it to the keyboard side: it designates no preset when its
/// numeric id is 0 or its name is empty.
struct BrowserPresetRecord
{
    int32_t mPresetId = 0;
    std::string mName;
    bool Designates() const { return mPresetId != 0 && !mName.empty(); }
};

/// The three lines the keyboard's browser screen shows for the browser's current item.
struct BrowserDisplayRecord
{
    std::string mCategory;
    std::string mItem;
    std::string mThird;
};

/// The controller of the preset browser, owned by the preset manager. Message thread.
///
/// The browsing operations have neutral defaults (nothing selected, nothing loaded) so that a
/// plug-in without a preset library answers hardware browsing quietly.
class PresetBrowserController
{
public:
    /// Mode of LoadPresetFile for a load from the undo history.
    static constexpr int32_t kLoadFromHistory = 3;

    PresetBrowserController() = default;
    /// A browser over the preset database file `databasePath` (empty: no database) that lists
    /// the presets of the instruments named in `instrumentNames` (full display names).
    PresetBrowserController(std::string databasePath, std::vector<std::string> instrumentNames)
        : mDatabasePath(std::move(databasePath)), mInstrumentNames(std::move(instrumentNames))
    {
    }
    virtual ~PresetBrowserController() = default;

    const std::string& GetDatabasePath() const { return mDatabasePath; }
    const std::vector<std::string>& GetInstrumentNames() const { return mInstrumentNames; }
    /// Whether the database file already existed when the browser was created (otherwise the
    /// first population builds it from scratch).
    bool DatabaseExisted() const { return mDatabaseExisted; }
    void SetDatabaseExisted(bool existed) { mDatabaseExisted = existed; }

    /// Builds the filter categories and, with `fill`, starts filling the preset database in the
    /// background. The plain controller has neither; its first set-up creates the database.
    virtual void Initialize(bool first, bool fill, bool third);
    /// Makes the database file usable: creates it with its missing folders when it does not
    /// exist, creates the library's tables when its schema is older (rows already there stay)
    /// and lists the browser's instruments. A file that is not a database is left as it is.
    /// True when the database is ready; no path or a failure (logged): false.
    bool CreateDatabaseFile() const;

    /// Loads the preset file into the plug-in; false when it could not be loaded.
    virtual bool LoadPresetFile(const std::string& path, int32_t mode)
    {
        (void)path, (void)mode;
        return false;
    }
    /// A preset was loaded into the plug-in (the product's browser sends it on); nothing here.
    virtual void OnPresetLoaded(const PresetData& preset) { (void)preset; }
    /// The file of the visible preset with the id's name, instrument, pack and factory flag;
    /// empty when there is none (the plain controller knows no files).
    virtual std::string FindPresetFilePath(const PresetDataId& id, bool flag) const
    {
        (void)id, (void)flag;
        return {};
    }

    /// Selections by MIDI (program change, bank select MSB and LSB); false when nothing was
    /// selected.
    virtual bool SelectProgram(int32_t index) { (void)index; return false; }
    virtual bool SelectPlaylist(int32_t index) { (void)index; return false; }
    virtual bool SelectSong(int32_t index) { (void)index; return false; }

    // ----- Browsing from a controller keyboard -----

    /// Finishes a pending initialisation once; afterwards refreshes the filter controllers.
    virtual void CompleteInitialization() {}
    /// Whether one of the browser view's popup elements shows (hardware browsing waits then).
    virtual bool IsModalShowing() const { return false; }
    /// The preset `offset` steps from the current selection (playlist entries in playlist mode).
    virtual BrowserPresetRecord GetPresetAtOffset(int32_t offset) const { (void)offset; return {}; }
    virtual bool IsPlaylistMode() const { return false; }
    virtual void SelectPreset(const BrowserPresetRecord& record) { (void)record; }
    /// Loads the selected preset; a failed load is logged.
    virtual void LoadSelectedPreset() {}
    /// Moves through the values of the current filter category.
    virtual BrowserDisplayRecord BrowseFilter(int32_t step) { (void)step; return {}; }
    /// Toggles the selected filter value.
    virtual BrowserDisplayRecord ValidateFilter(int32_t index, bool toggle)
    {
        (void)index, (void)toggle;
        return {};
    }
    /// The display record of the browser's current item.
    virtual BrowserDisplayRecord GetDisplayRecord() const { return {}; }
    /// Moves the selection by `step` and loads the selected preset.
    virtual void StepAndLoad(int32_t step) { (void)step; }
    /// Multi filtering; this system has none and answers false.
    virtual bool SetMultiFilter(bool on) { (void)on; return false; }
    /// Recalls filter snapshot `number` of category `category`.
    virtual void SelectSnapshot(int32_t category, int32_t number) { (void)category, (void)number; }
    /// Previous or next preset (or playlist entry); `force` steps also while shift is held.
    /// Answers the number of steps made.
    virtual int32_t SelectPrevious(bool force) { (void)force; return 0; }
    virtual int32_t SelectNext(bool force) { (void)force; return 0; }
    /// Clears every filter, the search text too when asked.
    virtual void ClearFilters(bool withSearchText) { (void)withSearchText; }
    /// The two filter chips.
    virtual BrowserPresetRecord ActivateFilterPreset(bool on) { (void)on; return {}; }
    virtual void ActivateFilterCategory() {}
    /// Goes back one browsing level.
    virtual void GoBack() {}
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
    /// The browse mode (1: the liked presets, 2: the filter lists), `notify` refreshing the views.
    virtual void SetBrowseMode(int32_t mode, bool notify)
    {
        mBrowseMode = mode;
        (void)notify;
    }
    /// The browse mode last set; 0 until one is.
    virtual int32_t GetBrowseMode() const { return mBrowseMode; }
    /// The stage view; this system has none: never shown, and setting it changes nothing.
    virtual bool IsStageView() const { return false; }
    virtual void SetStageView(bool shown) { (void)shown; }
    /// The controller of the browser's user playlists; null for a browser without them.
    virtual IPlaylistController* GetPlaylistController() const { return nullptr; }
    /// The search view's filter list selects its entry `index` (0 to 8).
    virtual void SelectFilterListItem(int32_t index) { (void)index; }
    /// Runs the filter query of the current filters (1: from the filter lists).
    virtual void RunFilterQuery(int32_t kind, bool notify) { (void)kind, (void)notify; }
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

    /// A controller keyboard's browsing session: the list position it selected (-1: none).
    struct KeyboardBrowsingState
    {
        int32_t mSelection = -1;
    };
    /// The open browsing session of the controller keyboard; null while none is open.
    KeyboardBrowsingState* GetKeyboardBrowsingState() const { return mKeyboardBrowsing.get(); }
    /// Opens a session (an open one is kept) and answers it.
    KeyboardBrowsingState& OpenKeyboardBrowsingState()
    {
        if (mKeyboardBrowsing == nullptr)
            mKeyboardBrowsing = std::make_unique<KeyboardBrowsingState>();
        return *mKeyboardBrowsing;
    }
    /// Closes and drops the session; nothing when none is open.
    virtual void CloseKeyboardBrowsingState() { mKeyboardBrowsing.reset(); }

    /// Announces "Browsing " + category + ", " + item through `mAnnounce` (which speaks only
    /// while accessibility announcements are on).
    void AnnounceBrowsing(const BrowserDisplayRecord& record)
    {
        if (mAnnounce)
            mAnnounce("Browsing " + record.mCategory + ", " + record.mItem);
    }

    /// Set when the browse mode, playlist or stage view came from a state the host restored.
    bool mRestoredFromState = false;
    /// The browser's state flag: the shift of the controller keyboard ("HW Controller Shift"),
    /// which also chooses which of two part controls a hardware control drives.
    bool mStateFlag = false;
    /// Held flags of the keyboard's validate, previous and next buttons and of its three part
    /// buttons (Live, Part 1, Part 2).
    bool mValidateHeld = false;
    bool mPreviousHeld = false;
    bool mNextHeld = false;
    std::array<bool, 3> mPartButtonHeld {};
    /// The context text of the last spoken browsing announcement.
    std::string mAnnouncementPrefix;
    /// Capabilities of the current controller keyboard and the filter list's hardware mode.
    std::array<bool, 6> mHardwareFlags {};
    bool mFilterListHardwareMode = false;
    /// Speaks a text to the screen reader (set by the plug-in controller).
    std::function<void(const std::string&)> mAnnounce;

private:
    int32_t mBrowseMode = 0;
    std::string mDatabasePath;
    std::vector<std::string> mInstrumentNames;
    bool mDatabaseExisted = false;
    std::unique_ptr<KeyboardBrowsingState> mKeyboardBrowsing;
};
} // namespace Korvane::JuceKorvaneLib
