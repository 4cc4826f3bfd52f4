#pragma once
// The steady clock the audio blocks read, in nanoseconds. Where the processor's time-stamp counter
// runs at one rate in every state of the processor (cpuid's invariant counter), the clock is that
// counter scaled once against CLOCK_MONOTONIC: a block that read CLOCK_MONOTONIC met the system's
// clock code and the page of data the kernel keeps for it, two pages out of the caches after the
// audio thread slept. Elsewhere (no invariant counter, or not x86-64) the block reads the system's
// clock as before.

#include <chrono>
#include <cstdint>
#include <ctime>

#if defined(__x86_64__)
#include <cpuid.h>
#include <x86intrin.h>
#endif

namespace Korvane
{
/// Whether the processor says its time-stamp counter is invariant (cpuid 0x80000007, EDX bit 8):
/// it then runs at one rate whatever the processor's speed or sleep state, alike on every core.
/// False off x86-64.
inline bool HasInvariantTsc()
{
#if defined(__x86_64__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(0x80000000u, &a, &b, &c, &d) == 0 || a < 0x80000007u)
        return false;
    if (__get_cpuid(0x80000007u, &a, &b, &c, &d) == 0)
        return false;
    return (d & (1u << 8)) != 0;
#else
    return false;
#endif
}

/// A reading of the steady clock in nanoseconds on any thread: the time-stamp counter scaled to
/// CLOCK_MONOTONIC's nanoseconds (Calibrate), or CLOCK_MONOTONIC itself (`mFallback`, the default
/// state). A copy reads the same time as its original; all the copies of one calibration read one
/// clock, monotonic on every thread.
struct AudioBlockClock
{
    /// The counter at the calibration's end and CLOCK_MONOTONIC's time then.
    uint64_t mTscBase = 0;
    int64_t mNanosBase = 0;
    /// Nanoseconds per tick of the counter, times 2^32.
    int64_t mNanosPerTickQ32 = 0;
    /// The system's clock read where the counter is not used.
    clockid_t mFallback = CLOCK_MONOTONIC;
    bool mFromTsc = false;

    /// Any thread; never blocks. Inlined into the block code that reads it.
    __attribute__((always_inline)) inline int64_t Now() const
    {
#if defined(__x86_64__)
        if (mFromTsc)
        {
            // Ordered after the loads before it, as the system's own reading of the counter is.
            _mm_lfence();
            const auto ticks = static_cast<int64_t>(__rdtsc() - mTscBase);
            return mNanosBase + static_cast<int64_t>((static_cast<__int128>(ticks) * mNanosPerTickQ32) >> 32);
        }
#endif
        return SystemNow(mFallback);
    }

    /// The system's clock `id` in nanoseconds: out of line, so that the blocks that read the
    /// counter carry no copy of it.
    __attribute__((noinline)) static int64_t SystemNow(clockid_t id)
    {
        timespec now {};
        clock_gettime(id, &now);
        return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    }

    /// The counter scaled against CLOCK_MONOTONIC over `span` (spent here, spinning), when
    /// `invariantTsc` (HasInvariantTsc's answer); otherwise the system's clock. Not for the audio
    /// thread.
    static AudioBlockClock Calibrate(bool invariantTsc, std::chrono::nanoseconds span)
    {
        AudioBlockClock clock;
#if defined(__x86_64__)
        if (!invariantTsc)
            return clock;
        // The counter's reading beside the system's, from the narrowest of a few brackets of two
        // counter readings around one of the system's: a bracket the thread was preempted in is
        // left out.
        const auto pair = [](uint64_t& ticks, int64_t& nanos) {
            uint64_t narrowest = UINT64_MAX;
            for (int i = 0; i < 8; ++i)
            {
                _mm_lfence();
                const uint64_t before = __rdtsc();
                timespec now {};
                clock_gettime(CLOCK_MONOTONIC, &now);
                _mm_lfence();
                const uint64_t after = __rdtsc();
                if (after >= before && after - before < narrowest)
                {
                    narrowest = after - before;
                    ticks = before + (after - before) / 2;
                    nanos = static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
                }
            }
        };
        uint64_t firstTicks = 0, lastTicks = 0;
        int64_t firstNanos = 0, lastNanos = 0;
        pair(firstTicks, firstNanos);
        do
            pair(lastTicks, lastNanos);
        while (lastNanos - firstNanos < span.count());
        if (lastTicks <= firstTicks)
            return clock; // a counter that does not run: the system's clock
        clock.mNanosPerTickQ32 = static_cast<int64_t>((static_cast<__int128>(lastNanos - firstNanos) << 32) /
                                                      static_cast<__int128>(lastTicks - firstTicks));
        clock.mTscBase = lastTicks;
        clock.mNanosBase = lastNanos;
        clock.mFromTsc = clock.mNanosPerTickQ32 > 0;
#else
        (void)invariantTsc;
        (void)span;
#endif
        return clock;
    }

    /// How long the module's calibration spends.
    static constexpr std::chrono::milliseconds kCalibrationSpan {2};

    /// The module's one calibration, made by its first caller (which spends kCalibrationSpan):
    /// every reader of the module that compares its times with another's copies this one. Not for
    /// the audio thread (the first call spins, and a static's guard may lock).
    static const AudioBlockClock& OfModule()
    {
        static const AudioBlockClock clock = Calibrate(HasInvariantTsc(), kCalibrationSpan);
        return clock;
    }
};
} // namespace Korvane
