#pragma once
// The clock and the one-shot timers of the controller-keyboard side (the output manager's eight
// timers, the display throttle of the keyboard's screen components). The system clock runs them
// on the GUI toolkit's message thread; a manual clock lets tests and benchmarks move time by hand.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Korvane::WrapperLib
{
/// A one-shot timer: once it fires it is stopped, then its callback runs. An exception thrown by
/// the callback is logged and goes no further.
class KeyboardTimer
{
public:
    virtual ~KeyboardTimer() = default;
    /// (Re)starts the timer: it fires once, `milliseconds` from now.
    virtual void Start(int32_t milliseconds) = 0;
    virtual void Stop() = 0;
    virtual bool IsRunning() const = 0;
};

class KeyboardClock
{
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~KeyboardClock() = default;
    virtual TimePoint Now() const = 0;
    /// A new stopped timer calling `callback`; it must not outlive the clock.
    virtual std::unique_ptr<KeyboardTimer> CreateTimer(std::function<void()> callback) = 0;
    /// The steady clock with the GUI toolkit's timers (message thread).
    static KeyboardClock& System();
};

/// Time moves only when Advance is called; the due timers then fire in the order of their
/// deadlines, each seeing Now() at its own deadline. Single thread.
class ManualKeyboardClock : public KeyboardClock
{
public:
    ManualKeyboardClock();
    ~ManualKeyboardClock() override;
    TimePoint Now() const override { return mNow; }
    std::unique_ptr<KeyboardTimer> CreateTimer(std::function<void()> callback) override;
    /// Moves time on by `milliseconds`, firing what falls due on the way.
    void Advance(int64_t milliseconds);
    /// How many timers are running.
    std::size_t CountRunning() const;

private:
    class Timer;
    TimePoint mNow;
    std::vector<Timer*> mTimers;
};

/// Runs a callback of a timer, signal or event: any exception is logged under `where` and stops
/// there.
void RunGuarded(const char* where, const std::function<void()>& call);
} // namespace Korvane::WrapperLib
