#pragma once
// The X server as a host test sees it: screen grabs and synthetic mouse input (XTest), kept
// apart from JUCE because Xlib's names clash with JUCE's.

#include <cstdint>
#include <functional>
#include <vector>

namespace Korvane::Tools::XScreen
{
/// Logs X errors instead of exiting (no window manager under Xvfb). False without a display.
bool Prepare();
/// ARGB pixels of a screen area, row by row; false when the area cannot be read.
bool Grab(int x, int y, int width, int height, std::vector<uint32_t>& pixels);
/// Presses the left button at (x1, y1), moves to (x2, y2) in steps and releases it there (screen
/// coordinates); `pump` runs the host's event loop for the given milliseconds between steps.
bool Drag(int x1, int y1, int x2, int y2, const std::function<void(int)>& pump);
} // namespace Korvane::Tools::XScreen
