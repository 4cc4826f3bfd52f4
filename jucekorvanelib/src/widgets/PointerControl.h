#pragma once
// Where widgets hide, free and place the mouse pointer: the drags with unbounded movement
// (sliders, bend handles, shape screens) and the pointer put back on a handle when they end.

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korvane::JuceKorvaneLib
{

/// The pointer as widgets drive it. The toolkit's by default; tests install a recording one.
/// Message thread only.
class PointerControl
{
public:
    virtual ~PointerControl() = default;
    /// Unbounded movement (hidden pointer, no screen edges) on or off for the event's source.
    virtual void SetUnboundedMovement(const juce::MouseEvent& e, bool on) = 0;
    /// Moves the pointer to a screen position in the toolkit's (logical) pixels.
    virtual void SetScreenPosition(juce::Point<int> position) = 0;

    /// The control in use: the installed one, else the toolkit's.
    static PointerControl& Current();
    /// Installs a control (null restores the toolkit's). The caller keeps it alive meanwhile.
    static void Install(PointerControl* control);
};

/// The window system's pixel of a logical screen position: the position times the desktop's
/// global scale when that is not 1 (what the toolkit's warp does on X11).
juce::Point<int> RawScreenPosition(juce::Point<int> logical, float globalScale);

/// Ends the unbounded movement of a drag and puts the pointer back on the centre of `handle`
/// (the pointer shows again where the handle is, not where the hidden drag ended).
void ReturnPointerToCentre(const juce::MouseEvent& e, const juce::Component& handle);

} // namespace Korvane::JuceKorvaneLib
