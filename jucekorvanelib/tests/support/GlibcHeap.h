#pragma once
// Test helpers over glibc's heap, for the checks that what the editor frees leaves the heap as it
// was: the bytes in use and the size from which glibc maps blocks for itself.

#include <malloc.h>

#include <cstddef>
#include <cstdlib>

namespace GlibcHeap
{
/// Whether malloc is glibc's. In the sanitizer builds (Thread, Sanitize) the sanitizer's own
/// allocator serves malloc, and mallinfo2 tells of a glibc heap that nothing uses: every figure
/// stays zero, whatever is allocated.
inline bool ServesMalloc()
{
    void* volatile block = std::malloc(64);
    static_cast<volatile char*>(block)[0] = 1;
    const struct mallinfo2 info = ::mallinfo2();
    std::free(block);
    return info.arena != 0 || info.hblkhd != 0;
}

/// The bytes the heap has handed out, its own mapped blocks included.
inline std::size_t InUse()
{
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

/// Whether glibc maps a block of `bytes` for itself (it does above its threshold, which starts at
/// 128 KiB and rises to the size of each mapped block the process frees, up to 32 MiB).
inline bool MapsABlockOf(std::size_t bytes)
{
    const std::size_t before = ::mallinfo2().hblkhd;
    void* volatile block = std::malloc(bytes);
    static_cast<volatile char*>(block)[0] = 1;
    const bool mapped = ::mallinfo2().hblkhd > before;
    std::free(block);
    return mapped;
}
} // namespace GlibcHeap
