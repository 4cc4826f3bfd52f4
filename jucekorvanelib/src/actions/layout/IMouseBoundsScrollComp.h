#pragma once
// The interface through which an envelope editor tells the mouse-bounds scroll which of its
// points is being dragged.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>

namespace Korvane::JuceKorvaneLib
{
class DraggablePoint;

/// A base of the zoomable envelope editors. The editor records every drag of one of its points
/// (`RecordPointDrag`) before it tells its own listeners of the drag. Message thread only.
class IMouseBoundsScrollComp
{
public:
    IMouseBoundsScrollComp() = default;
    IMouseBoundsScrollComp(const IMouseBoundsScrollComp&) = delete;
    IMouseBoundsScrollComp& operator=(const IMouseBoundsScrollComp&) = delete;
    virtual ~IMouseBoundsScrollComp() = default;

    /// The editor's point of that index, or null.
    virtual DraggablePoint* GetPoint(int index) = 0;

    /// Keeps the dragged point's index, its x in the editor's pixels and a copy of the event.
    void RecordPointDrag(int index, int x, const juce::MouseEvent& event)
    {
        mDraggedPointIndex = index;
        mDraggedPointX = x;
        mLastDragEvent = std::make_unique<juce::MouseEvent>(event);
    }

    int32_t mDraggedPointX = 0;
    /// -1: no point dragged yet.
    int32_t mDraggedPointIndex = -1;
    std::unique_ptr<juce::MouseEvent> mLastDragEvent;
};

} // namespace Korvane::JuceKorvaneLib
