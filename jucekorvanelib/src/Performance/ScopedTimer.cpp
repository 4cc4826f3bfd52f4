#include "Performance/ScopedTimer.h"

#include "Performance/IPerformanceManager.h"

namespace Korvane::JuceKorvaneLib::Performance
{
namespace
{
/// Taken when the module's static data are initialised.
const std::chrono::steady_clock::time_point gModuleLoadTime = std::chrono::steady_clock::now();
} // namespace

float SecondsSinceModuleLoad()
{
    const auto elapsed = std::chrono::steady_clock::now() - gModuleLoadTime;
    return static_cast<float>(static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count())
                              * 1e-9);
}

ScopedTimer::ScopedTimer(std::string name, IPerformanceManager* manager, int32_t level, Clock clock)
    : CTiming(name, level, true, "timing", 6), mTimerName(std::move(name)), mManager(manager),
      mClock(clock != nullptr ? clock : &std::chrono::steady_clock::now), mTimerStart(mClock())
{
}

ScopedTimer::~ScopedTimer()
{
    if (mManager == nullptr)
        return;
    const auto elapsed = mClock() - mTimerStart;
    const float ms = std::chrono::duration<float, std::milli>(elapsed).count();
    try
    {
        mManager->SetNamedValue(mTimerName.c_str(), "ms", ms);
    }
    catch (...)
    {
        // A timer never throws: the measurement is lost, the log line still follows.
    }
}

} // namespace Korvane::JuceKorvaneLib::Performance
