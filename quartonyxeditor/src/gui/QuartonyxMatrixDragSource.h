#pragma once
// What a drag of a librarian grid's selection starts from.

#include "PresetBrowser/toolbar/IPresetDragSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>
#include <vector>

namespace Korvane::QuartonyxEditor
{
/// A transparent child over a grid, made for one drag, that hands the drop targets the grid's
/// dragged presets (its cache included). The toolkit holds a finished drag until its next timer
/// tick with no button down, and refuses a new drag from the component that drag started from
/// without a word: a drag begun from the grid itself soon after the last one ended never began.
/// Each drag starting from a component of its own, none is refused. Message thread.
class QuartonyxMatrixDragSource : public juce::Component, public JuceKorvaneLib::IPresetDragSource
{
public:
    /// `grid` is the grid (its presets) and `owner` the same object as the grid's component; both
    /// outlive this source (the grid owns it).
    QuartonyxMatrixDragSource(JuceKorvaneLib::IPresetDragSource& grid, const juce::Component& owner);

    /// Whether this source belongs to `grid`.
    bool IsOf(const juce::Component& grid) const { return &mOwner == &grid; }

    std::string GetDraggedPresetPath() override { return mGrid.GetDraggedPresetPath(); }
    std::vector<JuceKorvaneLib::PresetData> GetDraggedPresets() override { return mGrid.TakeDraggedPresets(); }
    int GetDraggedPresetCount() override { return mGrid.CountDraggedPresets(); }
    void WithDraggedPresets(std::function<void(std::vector<JuceKorvaneLib::PresetData>)> take) override;
    void CacheDraggedPresets() override { mGrid.CacheDraggedPresets(); }

private:
    JuceKorvaneLib::IPresetDragSource& mGrid;
    const juce::Component& mOwner;
};
} // namespace Korvane::QuartonyxEditor
