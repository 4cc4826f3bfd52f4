// The audio blocks' steady clock: the time-stamp counter scaled to CLOCK_MONOTONIC where cpuid says
// the counter is invariant, the system's clock where it says not.

#include <AudioBlockClock.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

using Korvane::AudioBlockClock;

namespace
{
int64_t Monotonic()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

/// Each reading lies between CLOCK_MONOTONIC's just before and just after it, within `slack`
/// nanoseconds, at the start and after each of `pauses`.
void ExpectTracksMonotonic(const AudioBlockClock& clock, int64_t slack, const std::vector<int>& pauses)
{
    const auto check = [&](int pauseMs) {
        const int64_t before = Monotonic();
        const int64_t reading = clock.Now();
        const int64_t after = Monotonic();
        EXPECT_GE(reading, before - slack) << "after " << pauseMs << " ms, " << before - reading << " ns early";
        EXPECT_LE(reading, after + slack) << "after " << pauseMs << " ms, " << reading - after << " ns late";
    };
    check(0);
    for (const int pauseMs : pauses)
    {
        // Until CLOCK_MONOTONIC itself has moved on by the pause: the span the scale is checked over.
        const int64_t mark = Monotonic() + int64_t {pauseMs} * 1'000'000;
        const timespec until {static_cast<time_t>(mark / 1'000'000'000), static_cast<long>(mark % 1'000'000'000)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR)
        {
        }
        check(pauseMs);
    }
}
/// Over a pause of `pauseMs`, the reading advances as CLOCK_MONOTONIC does, within `slack`
/// nanoseconds: the clock's scale, whatever its offset (a clock calibrated long before drifts
/// from CLOCK_MONOTONIC by its scale's small error times the time since; blocks only subtract
/// its own readings).
void ExpectAdvancesAsMonotonic(const AudioBlockClock& clock, int64_t slack, int pauseMs)
{
    const int64_t before0 = Monotonic();
    const int64_t reading0 = clock.Now();
    const int64_t after0 = Monotonic();
    const int64_t mark = after0 + int64_t {pauseMs} * 1'000'000;
    const timespec until {static_cast<time_t>(mark / 1'000'000'000), static_cast<long>(mark % 1'000'000'000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR)
    {
    }
    const int64_t before1 = Monotonic();
    const int64_t reading1 = clock.Now();
    const int64_t after1 = Monotonic();
    const int64_t advance = reading1 - reading0;
    EXPECT_GE(advance, before1 - after0 - slack) << "over " << pauseMs << " ms";
    EXPECT_LE(advance, after1 - before0 + slack) << "over " << pauseMs << " ms";
}
} // namespace

// Both answers of cpuid, as a table: the counter's scale, once calibrated over 2 ms, keeps the
// reading within 20 us of CLOCK_MONOTONIC over the next 60 ms (a scale 1e-4 off would be 6 us
// apart by then; an offset or a scale mistaken by the counter's rate, milliseconds); without an
// invariant counter the clock is CLOCK_MONOTONIC itself.
TEST(AudioBlockClock, TracksTheMonotonicClockWithTheCounterOrFallsBackToIt)
{
    struct Case
    {
        bool invariantTsc;
        bool fromTsc;
        int64_t slack;
    };
#if defined(__x86_64__)
    const std::vector<Case> cases = {{true, true, 20'000}, {false, false, 0}};
#else
    const std::vector<Case> cases = {{true, false, 0}, {false, false, 0}};
#endif
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.invariantTsc ? "cpuid: invariant counter" : "cpuid: no invariant counter");
        const AudioBlockClock clock = AudioBlockClock::Calibrate(c.invariantTsc, std::chrono::milliseconds(2));
        EXPECT_EQ(clock.mFromTsc, c.fromTsc);
        ExpectTracksMonotonic(clock, c.slack, {5, 15, 40});
        const AudioBlockClock copy = clock; // what a mixer keeps among its block members
        ExpectTracksMonotonic(copy, c.slack, {});
    }
}

// The module's calibration follows what cpuid says of this processor.
TEST(AudioBlockClock, TheModulesClockReadsTheCounterExactlyWhereCpuidSaysItIsInvariant)
{
    const AudioBlockClock& clock = AudioBlockClock::OfModule();
    EXPECT_EQ(&clock, &AudioBlockClock::OfModule()); // calibrated once
#if defined(__x86_64__)
    EXPECT_EQ(clock.mFromTsc, Korvane::HasInvariantTsc());
#else
    EXPECT_FALSE(clock.mFromTsc);
#endif
    ExpectAdvancesAsMonotonic(clock, 20'000, 10);
}

// Readings never go back, on one thread or from one thread to the next (the slot worker times its
// record with the audio thread's clock).
TEST(AudioBlockClock, ReadingsNeverGoBackOnAThreadOrAcrossThreads)
{
    const AudioBlockClock& clock = AudioBlockClock::OfModule();
    int64_t last = clock.Now();
    for (int i = 0; i < 100'000; ++i)
    {
        const int64_t now = clock.Now();
        ASSERT_GE(now, last) << i;
        last = now;
    }
    for (int t = 0; t < 8; ++t)
    {
        int64_t there = 0;
        std::thread([&] { there = clock.Now(); }).join();
        EXPECT_GE(there, last) << t;
        last = clock.Now();
        EXPECT_GE(last, there) << t;
    }
}
