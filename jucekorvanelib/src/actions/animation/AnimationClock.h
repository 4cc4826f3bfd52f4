#pragma once
// The clock of the animation actions: steady-clock time, which tests may replace to step time
// by hand.

#include <chrono>
#include <cstdint>
#include <functional>

namespace Korvane::JuceKorvaneLib
{

/// Where the animations read the time from; empty: the steady clock. Message thread only.
inline std::function<int64_t()>& AnimationClockSource()
{
    static std::function<int64_t()> source;
    return source;
}

/// Nanoseconds of the animations' clock.
inline int64_t AnimationClockNanoseconds()
{
    if (const auto& source = AnimationClockSource())
        return source();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace Korvane::JuceKorvaneLib
