#pragma once
// The preset browser's selection and the ids of the loads it asks for.

#include "Preset/PresetDataId.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace Korvane::JuceKorvaneLib
{
/// The selected and pending rows of the browser's results and its load requests.
///
/// Invariant: the selected preset id and path name one preset together, or none (no id, empty
/// path); the selected row is that preset's row in the listed results, -1 when none is selected
/// or the listed results do not hold it; a selection made ends the pending row. Each load the browser asks for
/// takes a new id, unique and increasing in the process, which becomes the latest; the report
/// of a load with an older id (a load still under way when a newer one was asked for, reporting
/// once or more, in any order) never moves the selection. Message thread.
struct BrowserSelection
{
    PresetDataId mSelectedPresetId;
    int32_t mSelectedRow = -1;
    int32_t mPendingRow = -1;
    /// The id of the load the browser asked for last (0 before any).
    uint64_t mLatestLoadRequest = 0;
    std::string mSelectedPath;

    /// Selects `row`, preset `id` of the file `path`; the pending row ends.
    void Select(int32_t row, const PresetDataId& id, const std::string& path)
    {
        mSelectedPresetId = id;
        mSelectedPath = path;
        mSelectedRow = row;
        mPendingRow = -1;
    }
    /// Nothing is selected (a pending row stays).
    void Clear()
    {
        mSelectedPresetId = PresetDataId();
        mSelectedPath.clear();
        mSelectedRow = -1;
    }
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
};
} // namespace Korvane::JuceKorvaneLib
