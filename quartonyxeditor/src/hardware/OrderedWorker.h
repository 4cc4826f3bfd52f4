#pragma once
// A worker of its own for the transfers with the synthesizer that the message thread hands off:
// a transfer waits for the synthesizer's answers (seconds when it is slow or gone) and for the
// process-wide transfer lock (a memory transfer holds it for a whole program), which the message
// thread must not wait for.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace Korvane::QuartonyxEditor
{
/// One worker that runs the jobs handed to it one at a time, in the order they came. A job
/// handed over with a key replaces a job of the same key that still waits, in its place (a later
/// preset load supersedes an earlier one); a job that runs is run to its end first. Its owner
/// stops it (Stop, or the destructor) before what the jobs use goes.
class OrderedWorker
{
public:
    /// `name` says whose worker it is in the log.
    explicit OrderedWorker(std::string name);
    /// Stops the worker (see Stop).
    ~OrderedWorker();
    OrderedWorker(const OrderedWorker&) = delete;
    OrderedWorker& operator=(const OrderedWorker&) = delete;

    /// Hands `job` over and returns at once; starts the worker on first use. What the job throws
    /// is logged. Any thread but the worker's.
    void Post(std::function<void()> job, std::string key = {});
    /// Drops the jobs that still wait, waits for the one that runs (it ends by the timeouts of
    /// its own transfer) and joins the worker. A later Post starts it again. Any thread but the
    /// worker's.
    void Stop();
    /// Waits until no job waits or runs, up to `bound`; false (logged) when the bound passed
    /// first. Any thread but the worker's.
    bool WaitUntilIdle(std::chrono::milliseconds bound);

private:
    struct Job
    {
        std::function<void()> run;
        std::string key;
    };
    void Run();

    std::string mName;
    std::mutex mLock;
    std::condition_variable mChanged; ///< a job came or ended, or the worker is to stop
    std::deque<Job> mJobs;
    bool mRunning = false;
    bool mStop = false;
    std::thread mWorker; ///< started by Post, joined by Stop (both under mLock for the handle)
};
} // namespace Korvane::QuartonyxEditor
