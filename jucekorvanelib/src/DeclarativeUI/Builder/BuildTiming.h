#pragma once
// The clock the layout builder times its phases and components with.

#include <chrono>
#include <cstdint>

namespace Korvane::JuceKorvaneLib::DeclarativeUI::BuildTiming
{
/// Microseconds of the steady clock.
inline int64_t NowMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace Korvane::JuceKorvaneLib::DeclarativeUI::BuildTiming
