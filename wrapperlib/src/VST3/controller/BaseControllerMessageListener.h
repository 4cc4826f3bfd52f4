#pragma once
// Deferred controller calls and the host's parameter changes on the message thread.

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
/// Carries controller calls and the host's parameter changes to the message thread. A call
/// posted before the listener is destroyed never runs afterwards, and an exception of a call is
/// logged, never passed on.
///
/// Everything posted waits in one mailbox that a single posted message empties: a burst of
/// posts from any number of threads costs one message of the toolkit's queue, and posting takes
/// no lock. What one thread posts runs in its order. Host changes keep their place among what
/// their thread posted: the changes of a parameter that a thread posts in a row wait as one (its
/// latest value); a change posted after another parameter's change of the same thread, or after
/// any thread's call, waits behind them, so each of them sees the values told before it and none
/// told after.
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

    /// Host changes of ids below this are coalesced; others wait as calls of their own.
    static constexpr uint32_t kCoalescedIdCount = 8192;

    explicit BaseControllerMessageListener(std::shared_ptr<Platform::MessageThread> messageThread);
    ~BaseControllerMessageListener();
    BaseControllerMessageListener(const BaseControllerMessageListener&) = delete;
    BaseControllerMessageListener& operator=(const BaseControllerMessageListener&) = delete;

    /// Queues the call; false when there is no message queue.
    bool PostMessageToMessageQueue(Kind kind, std::function<void()> call);
    /// Runs the call at once when on the message thread, else posts it.
    bool RunOrPost(Kind kind, std::function<void()> call);
    /// True on the message thread; false on every thread while no message thread exists.
    static bool IsMessageThread();

    /// A host's change of one of its parameters, from any thread, in constant time and without a
    /// lock (a change that waits behind others takes one allocation). On the message thread the
    /// host-change handler then gets it in its place; `changed` says that the host's value
    /// differed from the parameter's (the merged changes of a parameter count as changed when
    /// one of them was). False when there is no message queue.
    bool PostHostChange(uint32_t id, float value, bool changed);
    /// The message thread's handler of host changes; set before the first one. `later` says that
    /// a later change of the same parameter still waits (never said of ids from
    /// kCoalescedIdCount on).
    void SetHostChangeHandler(std::function<void(uint32_t id, float value, bool changed, bool later)> handler);
    /// Message thread: runs now, in the order posted, everything that waits up to and including
    /// the latest waiting host change of `id`, which then runs no more; what was posted after it
    /// keeps its place. For what needs the host's latest word on a parameter at once (a state
    /// read, a value the processors derived from it): the changes and calls posted before that
    /// word (a Morph move) run before it, as they would have in their turn. False when no change
    /// of `id` waited (or the caller is not the message thread).
    bool RunPostedUpTo(uint32_t id);
    /// Messages posted to the toolkit's queue and not yet begun: at most one at a time.
    int32_t GetPendingCount() const;
    /// Calls and parameters whose changes wait for the message thread.
    int32_t GetWaitingCount() const;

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
        kTimerHostSetUp = 7,
        kTimerLast = kTimerHostSetUp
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
    class Mailbox;
    void TimerTick(int timerId);

    std::shared_ptr<Platform::MessageThread> mMessageThread;
    /// Shared with the posted message, which may outlive the listener.
    std::shared_ptr<Mailbox> mMailbox;
    std::function<void(int)> mTimerHandler;
    std::unique_ptr<Timers> mTimers;
};
} // namespace Korvane::WrapperLib
