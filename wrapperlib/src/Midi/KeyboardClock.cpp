#include "Midi/KeyboardClock.h"

#include <CLog.h>

#include <juce_events/juce_events.h>

#include <algorithm>
#include <exception>

namespace Korvane::WrapperLib
{
void RunGuarded(const char* where, const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const std::exception& e)
    {
        KLOG("controllers", kLogError, where, ": ", e.what());
    }
    catch (...)
    {
        KLOG("controllers", kLogError, where, ": unknown exception");
    }
}

namespace
{
class SystemKeyboardTimer final : public KeyboardTimer, private juce::Timer
{
public:
    explicit SystemKeyboardTimer(std::function<void()> callback) : mCallback(std::move(callback)) {}
    ~SystemKeyboardTimer() override { stopTimer(); }
    void Start(int32_t milliseconds) override { startTimer(std::max(1, milliseconds)); }
    void Stop() override { stopTimer(); }
    bool IsRunning() const override { return isTimerRunning(); }

private:
    void timerCallback() override
    {
        stopTimer();
        RunGuarded("keyboard timer", mCallback);
    }
    std::function<void()> mCallback;
};

class SystemKeyboardClock final : public KeyboardClock
{
public:
    TimePoint Now() const override { return std::chrono::steady_clock::now(); }
    std::unique_ptr<KeyboardTimer> CreateTimer(std::function<void()> callback) override
    {
        return std::make_unique<SystemKeyboardTimer>(std::move(callback));
    }
};
} // namespace

KeyboardClock& KeyboardClock::System()
{
    static SystemKeyboardClock clock;
    return clock;
}

class ManualKeyboardClock::Timer final : public KeyboardTimer
{
public:
    Timer(ManualKeyboardClock& clock, std::function<void()> callback) : mClock(&clock), mCallback(std::move(callback))
    {
        mClock->mTimers.push_back(this);
    }
    ~Timer() override
    {
        if (mClock != nullptr)
            mClock->mTimers.erase(std::remove(mClock->mTimers.begin(), mClock->mTimers.end(), this), mClock->mTimers.end());
    }
    void Start(int32_t milliseconds) override
    {
        mRunning = true;
        mDeadline = (mClock != nullptr ? mClock->mNow : TimePoint {}) + std::chrono::milliseconds(std::max(1, milliseconds));
    }
    void Stop() override { mRunning = false; }
    bool IsRunning() const override { return mRunning; }

    ManualKeyboardClock* mClock;
    std::function<void()> mCallback;
    TimePoint mDeadline {};
    bool mRunning = false;
};

ManualKeyboardClock::ManualKeyboardClock() : mNow(std::chrono::steady_clock::time_point {} + std::chrono::hours(1)) {}

ManualKeyboardClock::~ManualKeyboardClock()
{
    for (Timer* timer : mTimers)
        timer->mClock = nullptr;
}

std::unique_ptr<KeyboardTimer> ManualKeyboardClock::CreateTimer(std::function<void()> callback)
{
    return std::make_unique<Timer>(*this, std::move(callback));
}

void ManualKeyboardClock::Advance(int64_t milliseconds)
{
    const TimePoint target = mNow + std::chrono::milliseconds(milliseconds);
    for (;;)
    {
        Timer* due = nullptr;
        for (Timer* timer : mTimers)
            if (timer->mRunning && timer->mDeadline <= target && (due == nullptr || timer->mDeadline < due->mDeadline))
                due = timer;
        if (due == nullptr)
            break;
        mNow = std::max(mNow, due->mDeadline);
        due->mRunning = false;
        const std::function<void()> callback = due->mCallback; // the timer may go during the call
        RunGuarded("keyboard timer", callback);
    }
    mNow = target;
}

std::size_t ManualKeyboardClock::CountRunning() const
{
    return static_cast<std::size_t>(std::count_if(mTimers.begin(), mTimers.end(), [](const Timer* t) { return t->mRunning; }));
}
} // namespace Korvane::WrapperLib
