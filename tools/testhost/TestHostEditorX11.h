#pragma once
// Pointer input of the test host's editor commands through the X server's test extension, kept
// out of JUCE's translation units (Xlib's names clash with JUCE's).

namespace Korvane::Tools
{
/// Presses the left button at (x, y) of the window, moves by (dx, dy) in steps and releases;
/// (0, 0) is a click. False without a display or the test extension.
bool DragInX11Window(unsigned long window, int x, int y, int dx, int dy);
} // namespace Korvane::Tools
