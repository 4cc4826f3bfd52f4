#pragma once
// The browse state, result rows and database of a preset browser, what it asks the preset
// manager to load, and the services of the plug-in it calls.

#include "Preset/PresetData.h"
#include "PresetBrowser/BrowserSelection.h"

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
/// preset keeps its row among them.
struct PresetBrowserModel : BrowserSelection
{
    std::string mSearchText;
    int32_t mBrowseMode = 0; ///< 0 all, 1 favourites, 2 current tag, 3 user presets
    bool mFavoritesFirst = false;
    bool mFeaturedFirst = false;
    int32_t mSortColumn = 1; ///< 1 name, 2 type, 3 designer, 4 instrument, 5 bank, 6 featured
    bool mSortDescending = false;
    int32_t mSecondarySortColumn = 3;
    bool mSecondarySortDescending = false;
    bool mFirstResultOnly = false;
    std::vector<std::string> mInstrumentKeys;
    std::unique_ptr<PresetDatabase> mDatabase;
    std::string mDatabasePath;
    std::mt19937 mShuffleGenerator;
    std::vector<std::pair<std::string, std::string>> mLoadedList;
    int32_t mLoadedListIndex = -1;

    /// The listed results.
    const std::vector<PresetResultRow>& GetResultRows() const { return mResultRows; }
    /// Lists `rows` as the results: the selected preset keeps its row there, or has none.
    void ShowResults(std::vector<PresetResultRow> rows)
    {
        mResultRows = std::move(rows);
        FollowResults(mResultRows);
    }
    /// The rows a full query makes room for once: a refill reallocates nothing in the common case.
    static constexpr std::size_t kReservedResultRows = 10000;
    /// Lists nothing and hands over the storage of the listed results, emptied, for a refill that
    /// ShowResults lists: the room made once (kReservedResultRows) stays with the results. Each
    /// query making and freeing a room of its own would hand the system a large block back at
    /// every query, after which glibc keeps every smaller large block of the process in its heap.
    std::vector<PresetResultRow> TakeResultsForRefill()
    {
        std::vector<PresetResultRow> rows;
        rows.swap(mResultRows);
        FollowResults(mResultRows);
        rows.clear();
        if (rows.capacity() < kReservedResultRows)
            rows.reserve(kReservedResultRows);
        return rows;
    }
    /// Marks the preset of result row `row` liked or not; false when no such row is listed.
    bool SetRowLiked(int32_t row, bool liked)
    {
        if (row < 0 || static_cast<std::size_t>(row) >= mResultRows.size())
            return false;
        mResultRows[static_cast<std::size_t>(row)].mId.mIsLiked = liked;
        return true;
    }

private:
    std::vector<PresetResultRow> mResultRows;
};

/// The services of the plug-in the browser calls (set by its owner; each may stay empty).
struct PresetBrowserHooks
{
    std::function<void(const BrowserLoadRequest&)> mRequestPresetLoad;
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
