#pragma once
// What a component that drags presets offers the drop targets, and the callback it runs once a
// drag has ended.

#include "Preset/records/PresetData.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
/// Mixed into the result lists, the playlist view and the memory views. Message thread.
class IPresetDragSource
{
public:
    virtual ~IPresetDragSource() = default;

    /// The file of the one dragged preset; empty when none or several are dragged.
    virtual std::string GetDraggedPresetPath() { return {}; }
    /// The dragged presets read from their files.
    virtual std::vector<PresetData> GetDraggedPresets() = 0;
    virtual int GetDraggedPresetCount() = 0;

    /// The number of dragged presets, from the cache while it is valid.
    int CountDraggedPresets()
    {
        return mCachedPresetsValid ? static_cast<int>(mCachedPresets.size()) : GetDraggedPresetCount();
    }

    /// The dragged presets for a drop: the cache taken over while it is valid (it is invalid
    /// afterwards), else read from their files.
    std::vector<PresetData> TakeDraggedPresets()
    {
        if (!mCachedPresetsValid)
            return GetDraggedPresets();
        mCachedPresetsValid = false;
        return std::move(mCachedPresets);
    }

    /// The dragged presets for a drop, handed to `take` on the message thread: at once when they
    /// are at hand (TakeDraggedPresets), or once they have been received (a memory view's, from
    /// the synthesizer on its controller's transfer worker). `take` guards what it refers to:
    /// the drop target may go meanwhile.
    virtual void WithDraggedPresets(std::function<void(std::vector<PresetData>)> take) { take(TakeDraggedPresets()); }
    /// The presets are about to change under the drag (its view turns a page): they are taken
    /// now into the cache, which TakeDraggedPresets then hands over.
    virtual void CacheDraggedPresets()
    {
        if (mCachedPresetsValid)
            return;
        mCachedPresets = GetDraggedPresets();
        mCachedPresetsValid = true;
    }

    /// The drag ended: the callback (when set) runs once, on a later turn of the message loop.
    /// The posted task owns the callback, so a source destroyed meanwhile is never touched.
    void DragEnded();

    std::function<void()> mDragEndedCallback;
    std::vector<PresetData> mCachedPresets;
    bool mCachedPresetsValid = false;
};
} // namespace Korvane::JuceKorvaneLib
