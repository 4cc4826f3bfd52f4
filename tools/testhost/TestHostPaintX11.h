#pragma once
// How the test host sees a window paint: through the X server's Damage extension, kept out of
// JUCE's translation units (Xlib's names clash with JUCE's).

#include <memory>
#include <string>

namespace Korvane::Tools
{
/// Returns once the X server has handed its clients what it made of the requests sent to it
/// before (input sent through XTest included): two round trips on a connection of its own, so
/// that the server has written out every client's events between them. False without a display.
bool SyncX11Server();

/// A paint asked of a window and then waited for: the deepest window under a point of the given
/// one is told that an area of it is exposed (as when something that covered it goes), and the
/// server's reports of drawing into it are read until the area has been drawn again. A toolkit
/// draws what it has pending together with an exposed area: once the area is drawn, so is
/// what was pending when the exposure was taken in.
class X11PaintProbe
{
public:
    X11PaintProbe();
    ~X11PaintProbe();
    X11PaintProbe(const X11PaintProbe&) = delete;
    X11PaintProbe& operator=(const X11PaintProbe&) = delete;

    /// Connects to the display; false without one.
    bool Connect();
    /// Whether the window is still there (after Connect).
    bool Listed(unsigned long window) const;
    /// Exposes the pixel at (x, y) of `window` or, with `whole`, all of the deepest window there.
    /// False (with the reason in `why`) without a connection or the Damage extension, or when the
    /// window is gone, the one there is not viewable or nobody takes its exposures.
    bool Start(unsigned long window, int x, int y, bool whole, std::string& why);
    /// Reads the server's reports; true once drawing since Start covered the exposed area.
    bool Painted();

private:
    struct State;
    std::unique_ptr<State> mState;
};
} // namespace Korvane::Tools
