#include "Performance/PerformanceManagersThread.h"

#include "Performance/PerformanceManagerImpl.h"

#include <CLog.h>

#include <algorithm>

namespace Korvane::JuceKorvaneLib::Performance
{
PerformanceManagersThread& PerformanceManagersThread::GetInstance()
{
    static PerformanceManagersThread instance;
    return instance;
}

PerformanceManagersThread::PerformanceManagersThread() : juce::Thread("PerformanceManagers") {}

PerformanceManagersThread::~PerformanceManagersThread() { stopThread(-1); }

void PerformanceManagersThread::Register(PerformanceManagerImpl* manager)
{
    std::lock_guard<std::mutex> lock(mListMutex);
    mManagers.push_back(manager);
    if (mManagers.size() == 1)
        startThread();
}

void PerformanceManagersThread::Unregister(PerformanceManagerImpl* manager)
{
    std::lock_guard<std::mutex> lock(mListMutex);
    mManagers.erase(std::remove(mManagers.begin(), mManagers.end(), manager), mManagers.end());
    // The worker only ever tries the list lock: it sees the exit request on its next pass.
    if (mManagers.empty())
        stopThread(-1);
}

// One-frame blocks at 384 kHz during one drain period fit a queue: no point is dropped.
static_assert(PerformanceManagerImpl::kQueueCapacity >= 384000 * PerformanceManagersThread::kDrainPeriodMs / 1000,
              "a queue holds a drain period of the smallest blocks");
static_assert(PerformanceManagerImpl::kQueueCapacity >= 384000 / PerformanceManagersThread::kSmallestIdleBlock *
                                                            PerformanceManagersThread::kIdleDrainPeriodMs / 1000,
              "a queue holds an idle period of small blocks");

void PerformanceManagersThread::run()
{
    mRunning.store(true, std::memory_order_release);
    int emptyVisits = 0;
    while (!threadShouldExit())
    {
        mPasses.fetch_add(1, std::memory_order_relaxed);
        try
        {
            emptyVisits = VisitManagers() ? 0 : std::min(emptyVisits + 1, kIdleAfterEmptyVisits);
        }
        catch (const std::exception& e)
        {
            KLOG("performance", kLogError, "PerformanceManagers: ", e.what());
        }
        catch (...)
        {
            KLOG("performance", kLogError, "PerformanceManagers: unknown exception");
        }
        // The exit request ends the wait at once.
        wait(WaitAfter(emptyVisits));
    }
    mRunning.store(false, std::memory_order_release);
}

bool PerformanceManagersThread::VisitManagers()
{
    std::unique_lock<std::mutex> lock(mListMutex, std::try_to_lock);
    if (!lock.owns_lock())
        return true;
    bool queued = false;
    for (PerformanceManagerImpl* manager : mManagers)
    {
        queued = manager->HasQueuedPoints() || queued;
        manager->ProcessQueues();
        const auto now = std::chrono::steady_clock::now();
        if (now >= mNextStatistics)
        {
            mNextStatistics = now + std::chrono::milliseconds(mStatisticsPeriodMs);
            manager->UpdateStatistics();
        }
    }
    return queued;
}

} // namespace Korvane::JuceKorvaneLib::Performance
