#pragma once
// A timing probe that logs its duration and reports it to a performance manager.

#include <CLog.h>

#include <chrono>
#include <string>

namespace Korvane::JuceKorvaneLib::Performance
{
class IPerformanceManager;

/// Seconds since the module was loaded (its static data initialised), on the steady clock.
float SecondsSinceModuleLoad();

/// Measures the time from its construction to its destruction: logs it in "ms" under "timing"
/// at the given level (as `CTiming` does) and sets it, in milliseconds, as the named value of its
/// name on the manager (none: it only logs). Never throws from its destructor.
class ScopedTimer : public CTiming
{
public:
    /// The clock the duration set on the manager is measured on.
    using Clock = std::chrono::steady_clock::time_point (*)();
    ScopedTimer(std::string name, IPerformanceManager* manager, int32_t level = kLogInfo,
                Clock clock = &std::chrono::steady_clock::now);
    ~ScopedTimer() override;

    ScopedTimer(const ScopedTimer&) = delete;
    ScopedTimer& operator=(const ScopedTimer&) = delete;

private:
    std::string mTimerName;
    IPerformanceManager* mManager;
    Clock mClock;
    std::chrono::steady_clock::time_point mTimerStart;
};

} // namespace Korvane::JuceKorvaneLib::Performance
