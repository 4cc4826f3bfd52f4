#pragma once
// Which press of the mouse button a drag-and-drop source has already started its drag in.

#include <juce_gui_basics/juce_gui_basics.h>


namespace Korvane::JuceKorvaneLib
{
/// A source starts its drag at most once per press: the first mouse-drag event past its
/// threshold claims the press, the later ones of that press are refused. A press is known by
/// its input source and the time of its mouse-down. JUCE's container goes on counting a drag
/// as active after its drop, until the drag image's own timer next finds the button up, so a
/// source that asked the container refused a drag begun soon after a drop; the press tells
/// whether this drag has begun, whatever the container's timer has seen. Message thread.
class DragOncePerPress
{
public:
    /// True for the first event of a press (the caller starts its drag now), false for the
    /// others of the same press.
    bool Claim(const juce::MouseEvent& event)
    {
        const int source = event.source.getIndex();
        const juce::int64 down = event.mouseDownTime.toMilliseconds();
        if (mClaimed && mSource == source && mDownMs == down)
            return false;
        mClaimed = true;
        mSource = source;
        mDownMs = down;
        return true;
    }

private:
    bool mClaimed = false;
    int mSource = -1;
    juce::int64 mDownMs = 0;
};

} // namespace Korvane::JuceKorvaneLib
