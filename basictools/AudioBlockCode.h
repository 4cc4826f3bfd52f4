#pragma once
// The code every audio block runs, gathered in one section of the module: between two blocks the
// machine's other work takes the processor's caches, and a block that then met its functions one
// after the other would wait for each of their lines in turn. The block asks for the whole
// section at its start instead (PrefetchAudioBlockCode), and the lines arrive together.
// Mark only the functions an idle block enters (the error paths and the set-up stay in the usual
// code): every line of the section is asked for in every block, and each page of it costs a walk
// of the page tables. The block's functions an idle block never enters (a block with events or
// changes, a second slot, a ramp, a refused call) and the large branches of its functions that
// an idle block passes by, moved out into functions of their own, lie in a second section right
// after it (QNX_AUDIO_BLOCK_REST; the linker orders sections of their own by name), which the
// block does not ask for. product.block_code checks the section's pages and its functions.

#define QNX_AUDIO_BLOCK_CODE __attribute__((section("qnx_audio_block_code")))
#define QNX_AUDIO_BLOCK_REST __attribute__((section("qnx_audio_block_rest"), noinline))

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <xmmintrin.h>

namespace Korvane
{
/// The alignment of an object whose members a block reads (one of at most this many bytes, or
/// one whose members a block reads lie in its first this many bytes): the object then lies in
/// one page, and a block meets one page of it where, across a page's end, it met two. Between
/// two paced blocks the machine's other work takes the processor's table of pages as it takes
/// its caches, and each page a block meets costs a walk of the page tables (two levels of them
/// on a virtual machine) before its first line arrives.
inline constexpr std::size_t kAudioBlockObjectAlignment = 2048;

/// The variables of static storage every block reads, together in two lines of one page (each
/// lay in a page of its library's data, and a block met both pages): the block code of the
/// processor libraries, which the block asks for first, and the flag of the statistics' worker
/// thread, which says whether a block's statistics are taken.
struct alignas(128) AudioBlockStatics
{
    static constexpr std::size_t kBlockCodeRanges = 4;
    /// Written on the controller's thread, read by the audio thread only to ask for lines.
    std::array<std::atomic<std::uintptr_t>, kBlockCodeRanges> mCodeBegin {};
    std::array<std::atomic<std::uintptr_t>, kBlockCodeRanges> mCodeEnd {};
    /// Whether the statistics' worker thread runs.
    std::atomic<bool> mStatisticsRunning {false};
};

/// The module's one record (PerfLogger.cpp; constant-initialised: no order of start-up matters).
extern AudioBlockStatics gAudioBlockStatics;

/// Asks for every cache line from `first` to `end` at once, four a turn, so that the loop's own
/// steps stay fewer than the requests (a warm block finds the lines there and pays for the loop).
inline void PrefetchCodeLines(std::uintptr_t first, std::uintptr_t end)
{
    std::uintptr_t line = first & ~std::uintptr_t {63};
    for (; line + 3 * 64 < end; line += 4 * 64)
    {
        _mm_prefetch(reinterpret_cast<const char*>(line), _MM_HINT_T1);
        _mm_prefetch(reinterpret_cast<const char*>(line + 64), _MM_HINT_T1);
        _mm_prefetch(reinterpret_cast<const char*>(line + 2 * 64), _MM_HINT_T1);
        _mm_prefetch(reinterpret_cast<const char*>(line + 3 * 64), _MM_HINT_T1);
    }
    for (; line < end; line += 64)
        _mm_prefetch(reinterpret_cast<const char*>(line), _MM_HINT_T1);
}
} // namespace Korvane
