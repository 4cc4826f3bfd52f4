#pragma once
// The thread that pings the synthesizer once a period while the instance is connected.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace Korvane::QuartonyxEditor
{

/// Runs `ping` every period while `keepRunning` answers true. Start may be called again after
/// the loop ended by itself: the finished thread is joined before a new one starts, never
/// overwritten. Start and Join are called from one thread (the message thread); Join wakes the
/// loop so it does not wait out its sleep.
class KeepAliveThread
{
public:
    KeepAliveThread() = default;
    KeepAliveThread(const KeepAliveThread&) = delete;
    KeepAliveThread& operator=(const KeepAliveThread&) = delete;
    /// Joins the loop (it must already have been told to stop through keepRunning).
    ~KeepAliveThread();

    /// Starts the loop unless it runs; answers true when a new thread was started. Exceptions of
    /// `ping` are logged and the loop goes on.
    bool Start(std::function<bool()> keepRunning, std::function<void()> ping,
               std::chrono::milliseconds period = std::chrono::seconds(1));
    /// Asks the loop to end and waits for it; nothing when no thread was started. Called from the
    /// loop itself (a ping), it only asks: the thread is joined by its next Start or Join.
    void Join();
    bool IsRunning() const { return mRunning.load(std::memory_order_acquire); }
    /// How long Join waits for the loop to end before it logs (and goes on waiting).
    static constexpr std::chrono::milliseconds kJoinBound {5000};

private:
    void PingPongLoop(std::function<bool()> keepRunning, std::function<void()> ping,
                      std::chrono::milliseconds period);

    std::thread mThread;
    std::atomic<bool> mRunning {false};
    std::mutex mMutex;
    std::condition_variable mWake;
    bool mStopRequested = false;
};

} // namespace Korvane::QuartonyxEditor
