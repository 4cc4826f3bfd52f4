#include "controller/KeepAliveThread.h"

#include "CLog.h"

#include <exception>

namespace Korvane::QuartonyxEditor
{

KeepAliveThread::~KeepAliveThread()
{
    Join();
}

bool KeepAliveThread::Start(std::function<bool()> keepRunning, std::function<void()> ping,
                            std::chrono::milliseconds period)
{
    if (mRunning.load(std::memory_order_acquire))
        return false;
    // A loop that ended on its own leaves a joinable thread behind: join it first.
    if (mThread.joinable())
        mThread.join();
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
    if (!mThread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStopRequested = true;
    }
    mWake.notify_all();
    if (mThread.get_id() != std::this_thread::get_id())
        mThread.join();
    else
        mThread.detach();
}

void KeepAliveThread::PingPongLoop(std::function<bool()> keepRunning, std::function<void()> ping,
                                   std::chrono::milliseconds period)
{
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
    mRunning.store(false, std::memory_order_release);
}

} // namespace Korvane::QuartonyxEditor
