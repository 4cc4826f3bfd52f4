#pragma once
// A worker thread that sleeps until it is signalled and then lets its owner execute the work.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Korvane
{
/// The worker of `T`, which provides `void Execute()` (run on the worker after each signal) and
/// `void OnWorkerStart()` (run first on the worker). Started explicitly, stopped by `StopWorker`
/// or the destructor.
template <typename T>
class WorkerThread
{
public:
    WorkerThread() = default;
    virtual ~WorkerThread() { StopWorker(); }
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

protected:
    /// Throws std::system_error when the thread cannot be made.
    void StartWorker() { mThread = std::thread([this] { Run(); }); }
    /// Wakes the worker for one more pass of Execute.
    void Signal()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mWorkSignalled = true;
        }
        mWakeUp.notify_one();
    }
    /// Asks the worker to stop, wakes it and joins it. Further calls do nothing.
    void StopWorker()
    {
        if (!mThread.joinable())
            return;
        mStopRequested = true;
        Signal();
        mThread.join();
    }

    std::atomic<bool> mStopRequested {false};
    std::atomic<bool> mBusy {false};
    std::atomic<bool> mFlushRequested {false};

private:
    void Run()
    {
        static_cast<T*>(this)->OnWorkerStart();
        std::unique_lock<std::mutex> lock(mMutex);
        while (!mStopRequested)
        {
            mWakeUp.wait(lock, [this] { return mWorkSignalled.load(); });
            mWorkSignalled = false;
            if (mStopRequested)
                break;
            lock.unlock();
            static_cast<T*>(this)->Execute();
            lock.lock();
        }
    }

    std::thread mThread;
    std::mutex mMutex;
    std::condition_variable mWakeUp;
    std::atomic<bool> mWorkSignalled {false};
};
} // namespace Korvane
