#pragma once
// Large, short-lived buffers in memory mapped for each of them alone: the editor's first frame and
// its read-back, window-sized pictures made at every opening. Once glibc frees a large block it
// had mapped, it maps only blocks larger than that one from then on, so the next window-sized
// pictures come from the process's heap and stay there, free, when the editor closes (up to
// 8 MiB of a host's heap). A block mapped here goes back to the system when it is freed, and the
// process's allocator is left as the host set it up.

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

/// `bytes` (at least 1) of zeroed memory mapped for the caller alone; std::bad_alloc when the
/// system gives none.
void* MapBlock(std::size_t bytes);
/// Gives back a block from MapBlock of that size.
void UnmapBlock(void* block, std::size_t bytes) noexcept;

/// An allocator whose every block is one of MapBlock's: for large, short-lived buffers only
/// (each block takes whole pages).
template <typename T>
struct MappedAllocator
{
    using value_type = T;
    MappedAllocator() = default;
    template <typename U>
    MappedAllocator(const MappedAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t count) { return static_cast<T*>(MapBlock(count * sizeof(T))); }
    void deallocate(T* block, std::size_t count) noexcept { UnmapBlock(block, count * sizeof(T)); }
    template <typename U>
    bool operator==(const MappedAllocator<U>&) const noexcept
    {
        return true;
    }
    template <typename U>
    bool operator!=(const MappedAllocator<U>&) const noexcept
    {
        return false;
    }
};

/// Pixels (ARGB) in a mapped block.
using MappedPixels = std::vector<std::uint32_t, MappedAllocator<std::uint32_t>>;

/// A cleared ARGB image of `width` × `height` whose pixels are a mapped block (a software image
/// when the system maps none). Drawn into with the toolkit's software renderer.
juce::Image MakeMappedImage(int width, int height);

} // namespace Korvane::JuceKorvaneLib
