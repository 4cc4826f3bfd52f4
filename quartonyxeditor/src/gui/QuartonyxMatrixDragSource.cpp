#include "gui/QuartonyxMatrixDragSource.h"

#include <utility>

namespace Korvane::QuartonyxEditor
{
QuartonyxMatrixDragSource::QuartonyxMatrixDragSource(JuceKorvaneLib::IPresetDragSource& grid,
                                                     const juce::Component& owner)
    : juce::Component(owner.getName()), mGrid(grid), mOwner(owner)
{
    setInterceptsMouseClicks(false, false);
}

void QuartonyxMatrixDragSource::WithDraggedPresets(std::function<void(std::vector<JuceKorvaneLib::PresetData>)> take)
{
    mGrid.WithDraggedPresets(std::move(take));
}
} // namespace Korvane::QuartonyxEditor
