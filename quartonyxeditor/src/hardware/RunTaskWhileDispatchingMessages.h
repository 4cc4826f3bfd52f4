#pragma once
// Runs a long task on a thread of its own while the message thread goes on dispatching as usual.

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace Korvane::QuartonyxEditor
{
/// A task started by RunTaskWhileDispatchingMessages. Destroying it waits for the task to end
/// and drops an answer not yet delivered.
class DispatchingTask
{
public:
    DispatchingTask(std::function<bool()> task, std::function<void(bool)> done);
    ~DispatchingTask();
    DispatchingTask(const DispatchingTask&) = delete;
    DispatchingTask& operator=(const DispatchingTask&) = delete;

    /// True until the task has ended (its answer may still be on its way to the message thread).
    bool IsRunning() const { return mState->mRunning; }

private:
    void StartThread(std::function<bool()> task, const std::function<void(bool)>& done);

    struct State
    {
        std::atomic<bool> mRunning {true};
        /// Cleared when the handle goes: an answer posted before then is dropped.
        std::atomic<bool> mWanted {true};
    };
    std::shared_ptr<State> mState;
    std::thread mThread;
};

/// Starts `task` on a thread of its own and returns at once: the caller goes back to the message
/// loop, which keeps dispatching timers, posted calls (the task's progress among them) and user
/// input; no loop is nested inside the caller. When the task has ended, `done` receives its
/// answer on the message thread (false when the task threw: the exception is logged, never
/// thrown on). Without a message manager (a tool without GUI) the task runs at once on the
/// calling thread and `done` follows there. Call on the message thread; keep the handle as long
/// as the objects the task and `done` use.
std::unique_ptr<DispatchingTask> RunTaskWhileDispatchingMessages(std::function<bool()> task,
                                                                 std::function<void(bool)> done);
} // namespace Korvane::QuartonyxEditor
