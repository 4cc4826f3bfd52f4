#include "controller/KeepAliveThread.h"

#include "CLog.h"

#include <exception>

namespace Korvane::QuartonyxEditor
{
namespace
{
/// The loop the calling thread runs (null on any other thread).
thread_local const KeepAliveThread* tRunningLoop = nullptr;
} // namespace

KeepAliveThread::~KeepAliveThread()
{
    Join();
}

bool KeepAliveThread::Start(std::function<bool()> keepRunning, std::function<void()> ping,
                            std::chrono::milliseconds period)
{
    if (mRunning.load(std::memory_order_acquire))
        return false;
    // A loop that ended on its own (or was stopped from inside) leaves a joinable thread behind:
    // join it first.
    if (mThread.joinable())
    {
        if (tRunningLoop == this)
            return false;
        mThread.join();
    }
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStopRequested = false;
    }
    mRunning.store(true, std::memory_order_release);
    mThread = std::thread(&KeepAliveThread::PingPongLoop, this, std::move(keepRunning), std::move(ping), period);
    return true;
}

void KeepAliveThread::Join()
{
    // The loop itself never reads the handle its owner may be joining meanwhile.
    const bool fromLoop = tRunningLoop == this;
    if (!fromLoop && !mThread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStopRequested = true;
    }
    mWake.notify_all();
    // Asked from its own loop (a ping that ends the connection): the loop ends after this ping,
    // and the thread stays owned here, joined by the next Start, Join or the destructor.
    if (fromLoop)
        return;
    std::unique_lock<std::mutex> lock(mMutex);
    if (!mWake.wait_for(lock, kJoinBound, [this] { return !mRunning.load(std::memory_order_acquire); }))
        KLOG("message", kLogWarning, "The keep-alive loop has not ended within ",
             static_cast<long long>(kJoinBound.count()), " ms of its stop; still waiting for it");
    lock.unlock();
    mThread.join();
}

void KeepAliveThread::PingPongLoop(std::function<bool()> keepRunning, std::function<void()> ping,
                                   std::chrono::milliseconds period)
{
    tRunningLoop = this;
    while (keepRunning())
    {
        try
        {
            ping();
        }
        catch (const std::exception& error)
        {
            KLOG("message", kLogError, "QuartonixEditorController::PingPongLoop working quit unexpectedly: ",
                 error.what());
        }
        catch (...)
        {
            KLOG("message", kLogError, "QuartonixEditorController::PingPongLoop working quit unexpectedly");
        }
        std::unique_lock<std::mutex> lock(mMutex);
        if (mWake.wait_for(lock, period, [this] { return mStopRequested; }))
            break;
    }
    std::lock_guard<std::mutex> lock(mMutex);
    mRunning.store(false, std::memory_order_release);
    mWake.notify_all();
}

} // namespace Korvane::QuartonyxEditor
