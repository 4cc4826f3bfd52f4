#pragma once
// Deferred controller calls on the message thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace Korvane::Platform
{
class MessageThread;
}

namespace Korvane::WrapperLib
{
/// Carries controller calls to the message thread. A call posted before the listener is
/// destroyed never runs afterwards, and an exception of a call is logged, never passed on.
class BaseControllerMessageListener
{
public:
    /// Message kinds: a parameter change, the restored state, a deferred action.
    enum Kind : int32_t
    {
        kParamChange = 0,
        kStateRestored = 2,
        kDeferredAction = 3
    };

    explicit BaseControllerMessageListener(std::shared_ptr<Platform::MessageThread> messageThread);
    ~BaseControllerMessageListener();
    BaseControllerMessageListener(const BaseControllerMessageListener&) = delete;
    BaseControllerMessageListener& operator=(const BaseControllerMessageListener&) = delete;

    /// Queues the call; false when there is no message queue.
    bool PostMessageToMessageQueue(Kind kind, std::function<void()> call);
    /// Runs the call at once when on the message thread, else posts it.
    bool RunOrPost(Kind kind, std::function<void()> call);
    /// True on the message thread (or when no message thread exists yet).
    static bool IsMessageThread();
    /// Calls posted and not yet run.
    int32_t GetPendingCount() const { return mState->pending.load(); }

    /// Ids of the controller's periodic jobs. Ids 1 and 3 belong to the keyboard's buttons (the
    /// hold of the validate buttons, the long press of the part-tab button); the filter results
    /// and the keyboard's start-up check have ids of their own, so neither stops a button's job.
    enum TimerId : int
    {
        kTimerProcessorSwaps = 0,
        kTimerHardwareFilter = 1,
        kTimerEditorFocus = 2,
        kTimerKeyboardCheck = 3,
        kTimerPreview = 4,
        kTimerFilterResults = 5,
        kTimerKeyboardStartUp = 6,
        kTimerLast = kTimerKeyboardStartUp
    };
    /// The controller's job for a timer tick (message thread). Its exceptions are logged.
    void SetTimerHandler(std::function<void(int)> handler) { mTimerHandler = std::move(handler); }
    /// Starts (or restarts) a timer; its ticks run on the message thread. Message thread.
    void StartTimer(int timerId, int periodMs);
    void StopTimer(int timerId);
    bool IsTimerRunning(int timerId) const;
    /// Stops every timer. Message thread.
    void StopAllTimers();

private:
    struct Timers;
    void TimerTick(int timerId);

    struct State
    {
        std::atomic<bool> alive {true};
        std::atomic<int32_t> pending {0};
    };
    static void Run(State& state, Kind kind, const std::function<void()>& call);

    std::shared_ptr<Platform::MessageThread> mMessageThread;
    std::shared_ptr<State> mState = std::make_shared<State>();
    std::function<void(int)> mTimerHandler;
    std::unique_ptr<Timers> mTimers;
};
} // namespace Korvane::WrapperLib
