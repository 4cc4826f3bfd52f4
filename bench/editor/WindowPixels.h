#pragma once
// Pixels of a native window as the X server holds them, read through the toolkit's own display
// connection (so that what the toolkit sent before is drawn first).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace QnxBench
{

/// The colours (0xRRGGBB) of `points` (x, y) of `window` (a native X window), each read on its
/// own: no picture of the whole window is made, so a poll leaves the process's heap as it found
/// it. False while the window is smaller than `minWidth` × `minHeight` or a point cannot be read.
/// Message thread.
bool ReadWindowPixels(void* window, int minWidth, int minHeight, const std::vector<std::pair<int, int>>& points,
                      std::vector<std::uint32_t>& colours);

/// What the X server shows of `window` when a wait for its picture ended unmet: its map state and
/// geometry, the colours of `points`, and every mapped top-level window of the screen (id,
/// geometry, name), so that a window lying over it is seen. Message thread.
std::string DescribeWindowOnScreen(void* window, const std::vector<std::pair<int, int>>& points);

} // namespace QnxBench
