#pragma once
// The preset browser's selection and the ids of the loads it asks for.

#include "Preset/records/PresetDataId.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
/// One row of the browser's result list: the preset's identity as the filter query gives it,
/// its key, its file and whether it is featured. Usable only with a file path.
struct PresetResultRow
{
    PresetDataId mId;
    int64_t mKey = 0;
    std::string mFilePath;
    bool mFeatured = false;
    bool mHidden = false;
};

/// The selected and pending rows of the browser's results and its load requests.
///
/// Invariant: the selected preset id and path name one preset together, or none (no id, empty
/// path); the selected row is that preset's row in the listed results, -1 when none is selected
/// or the listed results do not hold it; a selection made ends the pending row. Each load the browser asks for
/// takes a new id, unique and increasing in the process, which becomes the latest; the report
/// of a load with an older id (a load still under way when a newer one was asked for, reporting
/// once or more, in any order) never moves the selection. Message thread.
///
/// The fields change only through the operations below, each of which keeps the invariant: a
/// selection and a change of the listed results are told together with the results.
class BrowserSelection
{
public:
    const PresetDataId& GetSelectedPresetId() const { return mSelectedPresetId; }
    const std::string& GetSelectedPath() const { return mSelectedPath; }
    /// The selected preset's row in the listed results; -1 when none is selected or not listed.
    int32_t GetSelectedRow() const { return mSelectedRow; }
    /// The row a step went to and not loaded yet; -1 when none.
    int32_t GetPendingRow() const { return mPendingRow; }
    /// The id of the load the browser asked for last (0 before any).
    uint64_t GetLatestLoadRequest() const { return mLatestLoadRequest; }

    /// Selects preset `id` of the file `path` among the `listed` results; the pending row ends.
    /// Its row is `row` when that row holds `path`, else the first row that does, else -1.
    void Select(int32_t row, const PresetDataId& id, const std::string& path, const std::vector<PresetResultRow>& listed)
    {
        mSelectedPresetId = id;
        mSelectedPath = path;
        mSelectedRow = HoldsPath(listed, row) ? row : RowOfPath(listed);
        mPendingRow = -1;
        mBeforeFirstRow = false;
    }
    /// Nothing is selected (a pending row stays).
    void Clear()
    {
        mSelectedPresetId = PresetDataId();
        mSelectedPath.clear();
        mSelectedRow = -1;
    }
    /// The listed results changed to `listed`: the selected preset keeps its row there, or none
    /// (a pending row stays).
    void FollowResults(const std::vector<PresetResultRow>& listed) { mSelectedRow = RowOfPath(listed); }
    /// A step went to `row` (-1: none), which loads later.
    void SetPendingRow(int32_t row) { mPendingRow = row < 0 ? -1 : row; }
    /// The pending row is loaded or given up.
    void EndPendingRow() { mPendingRow = -1; }
    /// Another preset is shown where the highlight would be (the current one, which no row holds
    /// there): the highlight stands before the first row, and a step forward lands on the first
    /// row, as the first Next does, a step back on the last. It stands there while no listed row
    /// is selected and no step went past the first row; a step or a selection ends it.
    void StandBeforeFirstRow() { mBeforeFirstRow = true; }
    bool StandsBeforeFirstRow() const { return mBeforeFirstRow && mSelectedRow < 0 && mPendingRow <= 0; }
    void LeaveBeforeFirstRow() { mBeforeFirstRow = false; }

    /// The id of a new load request, which becomes the latest.
    uint64_t NewLoadRequest()
    {
        static std::atomic<uint64_t> lastRequest {0};
        mLatestLoadRequest = ++lastRequest;
        return mLatestLoadRequest;
    }
    /// Whether the report of load `request` (0: a load the browser did not ask for) may move
    /// the selection: false when a newer request was made since.
    bool MayFollow(uint64_t request) const { return request == 0 || request >= mLatestLoadRequest; }

private:
    bool HoldsPath(const std::vector<PresetResultRow>& listed, int32_t row) const
    {
        return !mSelectedPath.empty() && row >= 0 && static_cast<std::size_t>(row) < listed.size()
               && listed[static_cast<std::size_t>(row)].mFilePath == mSelectedPath;
    }
    int32_t RowOfPath(const std::vector<PresetResultRow>& listed) const
    {
        for (std::size_t i = 0; i < listed.size(); ++i)
            if (HoldsPath(listed, static_cast<int32_t>(i)))
                return static_cast<int32_t>(i);
        return -1;
    }

    PresetDataId mSelectedPresetId;
    int32_t mSelectedRow = -1;
    int32_t mPendingRow = -1;
    uint64_t mLatestLoadRequest = 0;
    bool mBeforeFirstRow = false;
    std::string mSelectedPath;
};
} // namespace Korvane::JuceKorvaneLib
