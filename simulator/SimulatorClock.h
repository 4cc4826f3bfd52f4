#pragma once
// The simulator's sense of time: the steady clock, or a clock the tests move by hand.

#include <atomic>
#include <chrono>
#include <cstdint>

namespace Korvane::Simulator
{
class IClock
{
public:
    virtual ~IClock() = default;
    /// Milliseconds on a monotonic scale.
    virtual int64_t NowMs() const = 0;
};

class SteadyClock : public IClock
{
public:
    int64_t NowMs() const override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
};

class ManualClock : public IClock
{
public:
    int64_t NowMs() const override { return mNow.load(); }
    void Advance(int64_t ms) { mNow += ms; }
    void Set(int64_t ms) { mNow = ms; }

private:
    std::atomic<int64_t> mNow {0};
};
} // namespace Korvane::Simulator
