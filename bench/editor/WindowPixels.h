#pragma once
// Pixels of a native window as the X server holds them, read through the toolkit's own display
// connection (so that what the toolkit sent before is drawn first).

#include <cstdint>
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

} // namespace QnxBench
