#pragma once
// Large, short-lived buffers in memory mapped for each of them alone: the editor's first frame and
// its read-back, window-sized pictures made at every opening. Once glibc frees a large block it
// had mapped, it maps only blocks larger than that one from then on, so the next window-sized
// pictures come from the process's heap and stay there, free, when the editor closes (up to
// 8 MiB of a host's heap). A block mapped here goes back to the system when it is freed, and the
// process's allocator is left as the host set it up.

#include <MappedBlock.h>

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

using Korvane::MapBlock;
using Korvane::MappedAllocator;
using Korvane::UnmapBlock;

/// Pixels (ARGB) in a mapped block.
using MappedPixels = std::vector<std::uint32_t, MappedAllocator<std::uint32_t>>;

/// A cleared ARGB image of `width` × `height` whose pixels are a mapped block (a software image
/// when the system maps none). Drawn into with the toolkit's software renderer.
juce::Image MakeMappedImage(int width, int height);

} // namespace Korvane::JuceKorvaneLib
