#include "hardware/OrderedWorker.h"

#include <CLog.h>

#include <algorithm>
#include <exception>

namespace Korvane::QuartonyxEditor
{
OrderedWorker::OrderedWorker(std::string name) : mName(std::move(name)) {}

OrderedWorker::~OrderedWorker() { Stop(); }

void OrderedWorker::Post(std::function<void()> job, std::string key)
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        const auto same = key.empty() ? mJobs.end()
                                      : std::find_if(mJobs.begin(), mJobs.end(),
                                                     [&key](const Job& waiting) { return waiting.key == key; });
        if (same != mJobs.end())
        {
            KLOG("Preset Transfer", kLogInfo, "[", mName, "] \"", key, "\" replaced by a later one before it ran");
            same->run = std::move(job);
        }
        else
            mJobs.push_back(Job {std::move(job), std::move(key)});
        if (!mWorker.joinable())
        {
            mStop = false;
            mWorker = std::thread([this] { Run(); });
        }
    }
    mChanged.notify_all();
}

void OrderedWorker::Stop()
{
    std::thread worker;
    {
        std::lock_guard<std::mutex> lock(mLock);
        mStop = true;
        if (!mJobs.empty())
            KLOG("Preset Transfer", kLogWarning, "[", mName, "] stops with ", mJobs.size(), " job(s) not run");
        mJobs.clear();
        worker = std::move(mWorker);
    }
    mChanged.notify_all();
    if (worker.joinable())
        worker.join();
}

bool OrderedWorker::WaitUntilIdle(std::chrono::milliseconds bound)
{
    std::unique_lock<std::mutex> lock(mLock);
    if (mChanged.wait_for(lock, bound, [this] { return mJobs.empty() && !mRunning; }))
        return true;
    KLOG("Preset Transfer", kLogWarning, "[", mName, "] still busy after ", bound.count(), " ms");
    return false;
}

void OrderedWorker::Run()
{
    std::unique_lock<std::mutex> lock(mLock);
    for (;;)
    {
        // Waiting for work ends with work or with Stop, both of which notify under the lock.
        mChanged.wait(lock, [this] { return mStop || !mJobs.empty(); });
        if (mStop)
            return;
        Job job = std::move(mJobs.front());
        mJobs.pop_front();
        mRunning = true;
        lock.unlock();
        try
        {
            job.run();
        }
        catch (const std::exception& e)
        {
            KLOG("Preset Transfer", kLogError, "[", mName, "] a job failed: ", e.what());
        }
        catch (...)
        {
            KLOG("Preset Transfer", kLogError, "[", mName, "] a job failed");
        }
        lock.lock();
        mRunning = false;
        mChanged.notify_all();
    }
}
} // namespace Korvane::QuartonyxEditor
