#pragma once
// The browse state, result rows and database of a preset browser, what it asks the preset
// manager to load, and the services of the plug-in it calls.

#include "Preset/records/PresetData.h"
#include "PresetBrowser/controller/BrowserSelection.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class IBrowserHardwareOutput;
class PresetDatabase;


/// What the browser asks the preset manager to load.
struct BrowserLoadRequest
{
    std::string mFilePath;
    bool mFromPlaylist = false;
    int32_t mKind = 1;
    int32_t mInstrumentId = 0;
    int32_t mFlags = 0;
    int32_t mSlot = 0;
    /// The request's id, which the load's reports carry back (BrowserSelection::GetLatestLoadRequest).
    uint64_t mRequestId = 0;
};

/// The browse state, selection (BrowserSelection), result rows and database of the browser.
///
/// The listed results change whole (ShowResults) or a row's like (SetRowLiked), and the selected
/// preset keeps its row among them. The order of the results has a primary and a secondary
/// column (codes: 1 name, 2 type, 3 designer, 4 instrument, 5 bank, 6 featured), each with its
/// direction; the name and featured orders share the primary place, and a column that takes it
/// from them (or they from it) leaves the former primary order as the secondary one. The fields
/// change only through the operations below. Message thread.
class PresetBrowserModel : public BrowserSelection
{
public:
    PresetBrowserModel();

    /// The sort code of the third result column's contents (designer, instrument or bank).
    static bool IsThirdColumnSort(int32_t code) { return code == 3 || code == 4 || code == 5; }

    // ----- Search and browse mode -----
    const std::string& GetSearchText() const { return mSearchText; }
    void SetSearchText(std::string text) { mSearchText = std::move(text); }
    void ClearSearchText() { mSearchText.clear(); }
    /// 0 all, 1 favourites, 2 current tag.
    int32_t GetBrowseMode() const { return mBrowseMode; }
    void SetBrowseMode(int32_t mode) { mBrowseMode = mode; }
    /// Only the user's own presets; it combines with every browse mode, which leaves it as it is.
    bool IsUserOnly() const { return mUserOnly; }
    void SetUserOnly(bool on) { mUserOnly = on; }

    // ----- Order of the results -----
    int32_t GetSortColumn() const { return mSortColumn; }
    bool IsSortDescending() const { return mSortDescending; }
    int32_t GetSecondarySortColumn() const { return mSecondarySortColumn; }
    bool IsSecondarySortDescending() const { return mSecondarySortDescending; }
    bool IsFavoritesFirst() const { return mFavoritesFirst; }
    bool IsFeaturedFirst() const { return mFeaturedFirst; }
    /// Orders the results by `column` in the direction given (a click on a column's header):
    /// the former primary order becomes the secondary one when `column` is the name and the
    /// results were ordered by another column, or `column` is another one and they were ordered
    /// by name or featured.
    void SortBy(int32_t column, bool descending);
    /// The third result column shows `code` now (3, 4 or 5): the primary order follows it when
    /// it was by that column, else the secondary one when that was.
    void ChangeThirdColumnSort(int32_t code);
    /// Liked presets first (then the order of the columns) or not.
    void SetFavoritesFirst(bool on) { mFavoritesFirst = on; }
    /// Featured presets first or not: on, an order by another column than the name becomes the
    /// secondary one and the names ascending the primary one.
    void SetFeaturedFirst(bool on);
    /// Whether the filter query gives only its first row.
    bool IsFirstResultOnly() const { return mFirstResultOnly; }
    void SetFirstResultOnly(bool on) { mFirstResultOnly = on; }

    // ----- Instruments and database -----
    /// The keys (decimal) of the instruments whose presets the browser lists.
    const std::vector<std::string>& GetInstrumentKeys() const { return mInstrumentKeys; }
    void SetInstrumentKeys(std::vector<std::string> keys) { mInstrumentKeys = std::move(keys); }
    /// Keeps the path of the library's database file and, unless it is empty, opens the database
    /// on it (no file is touched).
    void OpenDatabase(const std::string& path);
    /// The open database; null when the browser has no database file.
    PresetDatabase* GetDatabase() const { return mDatabase.get(); }
    const std::string& GetDatabasePath() const { return mDatabasePath; }

    // ----- Shuffled results and the loaded list -----
    /// Seeds the generator that shuffles the results.
    void SeedShuffle(uint32_t seed) { mShuffleGenerator.seed(seed); }
    /// Puts rows `begin` to `end` (not included) of `rows` in a random order of the browser's
    /// generator.
    void ShuffleRows(std::vector<PresetResultRow>& rows, std::size_t begin, std::size_t end);
    /// The entry of the loaded list that loaded `path` becomes the current one (none: -1).
    void FollowLoadedList(const std::string& path);
    /// The current entry of the loaded list; -1 when none.
    int32_t GetLoadedListIndex() const { return mLoadedListIndex; }

    // ----- Results -----
    /// The listed results.
    const std::vector<PresetResultRow>& GetResultRows() const { return mResultRows; }
    /// Lists `rows` as the results: the selected preset keeps its row there, or has none.
    void ShowResults(std::vector<PresetResultRow> rows)
    {
        mResultRows = std::move(rows);
        mRowsOfTheQuery = false;
        FollowResults(mResultRows);
    }
    /// The same for the rows of the filter query (RunFilterQuery): each one's members that the
    /// query does not write hold a new row's values, so that a refill may write over the rows.
    void ShowQueryResults(std::vector<PresetResultRow> rows)
    {
        ShowResults(std::move(rows));
        mRowsOfTheQuery = true;
    }
    /// The rows a full query makes room for once: a refill reallocates nothing in the common case.
    static constexpr std::size_t kReservedResultRows = 10000;
    /// Lists nothing and hands over the storage of the listed results for a refill that
    /// ShowQueryResults lists: the room made once (kReservedResultRows) stays with the results.
    /// Each query making and freeing a room of its own would hand the system a large block back
    /// at every query, after which glibc keeps every smaller large block of the process in its
    /// heap. Rows of the filter query are handed over as they are, for the refill to write its
    /// members over them (their texts keep their room: no long text freed and allocated again per
    /// row); any other rows are removed.
    std::vector<PresetResultRow> TakeResultsForRefill()
    {
        std::vector<PresetResultRow> rows;
        rows.swap(mResultRows);
        if (!mRowsOfTheQuery)
            rows.clear();
        mRowsOfTheQuery = false;
        FollowResults(mResultRows);
        if (rows.capacity() < kReservedResultRows)
            rows.reserve(kReservedResultRows);
        return rows;
    }
    /// Marks the preset of result row `row` liked or not (a member the filter query writes);
    /// false when no such row is listed.
    bool SetRowLiked(int32_t row, bool liked)
    {
        if (row < 0 || static_cast<std::size_t>(row) >= mResultRows.size())
            return false;
        mResultRows[static_cast<std::size_t>(row)].mId.mIsLiked = liked;
        return true;
    }

private:
    /// The primary order moves to the secondary place.
    void KeepPrimarySortAsSecondary();

    std::string mSearchText;
    int32_t mBrowseMode = 0;
    bool mUserOnly = false;
    bool mFavoritesFirst = false;
    bool mFeaturedFirst = false;
    int32_t mSortColumn = 1;
    bool mSortDescending = false;
    int32_t mSecondarySortColumn = 3;
    bool mSecondarySortDescending = false;
    bool mFirstResultOnly = false;
    std::vector<std::string> mInstrumentKeys;
    std::unique_ptr<PresetDatabase> mDatabase;
    std::string mDatabasePath;
    std::mt19937 mShuffleGenerator;
    std::vector<std::pair<std::string, std::string>> mLoadedList; ///< each entry second: the file it loaded
    int32_t mLoadedListIndex = -1;
    std::vector<PresetResultRow> mResultRows;
    /// The listed rows are the filter query's (ShowQueryResults), changed since only in members
    /// it writes.
    bool mRowsOfTheQuery = false;
};

/// The services of the plug-in the browser calls (set by its owner; each may stay empty).
struct PresetBrowserHooks
{
    std::function<void(const BrowserLoadRequest&)> mRequestPresetLoad;
    /// A load of the main slot is coming: the user asked for it (the header's Next or Previous)
    /// and its request follows after a short delay (mRequestPresetLoad), unless it is withdrawn
    /// (mLoadWithdrawn). Said again before the request, it is the same load.
    std::function<void()> mLoadAnnounced;
    /// The announced load will not be requested.
    std::function<void()> mLoadWithdrawn;
    std::function<void()> mStopPreview;
    std::function<void()> mOnLibraryReady;
    std::function<void(const std::string& category, const std::string& event, const std::string& content)>
        mAddUsageEvent;
    std::function<bool()> mIsSoundDesignMode;
    /// The preset manager's current preset id.
    std::function<PresetDataId()> mGetCurrentPresetId;
    /// Whether preset information was edited and not saved yet (loading waits then).
    std::function<bool()> mIsInfoEditPending;
    /// The active-filter chips of the search bar follow the filter lists.
    std::function<void()> mUpdateActiveFilters;
    /// The preset manager's current preset (what the keyboard's screen shows).
    std::function<PresetData()> mGetCurrentPreset;
    /// The attached keyboard's output; null (or unset) without one.
    std::function<IBrowserHardwareOutput*()> mGetHardwareOutput;
    /// The preset manager hears that the keyboard browses (1) or stopped browsing (0).
    std::function<void(float)> mSignalBrowsing;
    /// The keyboard's type-selection parameter follows the selected hardware type.
    std::function<void(float)> mSetTypeSelection;
    /// A stored preference of the browser (a float); false when there is none.
    std::function<bool(const std::string& name, float& value)> mGetBrowserPreference;
    /// The preset manager forgets a load that failed half-way.
    std::function<void()> mResetLoadingState;
    /// The tag controller's current tag changed (browse mode 2 follows it).
    std::function<void(const std::string& tagName)> mOnCurrentTagChanged;
    /// The playlists list highlights a playlist (-1: none).
    std::function<void(int32_t index)> mHighlightPlaylist;
    /// The playlist views leave playlist display.
    std::function<void()> mExitPlaylists;
};
} // namespace Korvane::JuceKorvaneLib
