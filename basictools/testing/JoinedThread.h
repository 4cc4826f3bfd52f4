#pragma once
// A test's own thread, asked to stop and joined on every way out of its scope. A failed ASSERT
// returns from the test at once: a std::thread still joinable then ends the whole process
// (std::terminate, "Aborted"), and the failure that returned is never reported.

#include <functional>
#include <thread>
#include <utility>

namespace QnxTest
{
class JoinedThread
{
public:
    /// Runs `body` on a new thread; `stop` (may be empty) makes it end, before the join.
    explicit JoinedThread(std::function<void()> body, std::function<void()> stop = {})
        : mStop(std::move(stop)), mThread(std::move(body))
    {
    }
    ~JoinedThread() { Join(); }
    JoinedThread(const JoinedThread&) = delete;
    JoinedThread& operator=(const JoinedThread&) = delete;

    /// Stops the thread (when it has a stop) and waits for it to end.
    void Join()
    {
        if (!mThread.joinable())
            return;
        if (mStop)
            mStop();
        mThread.join();
    }

private:
    std::function<void()> mStop;
    std::thread mThread;
};
} // namespace QnxTest
