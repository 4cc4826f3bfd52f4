#include "Performance/PerformanceManagersThread.h"

#include "Performance/PerformanceManagerImpl.h"

#include <CLog.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace Korvane::JuceKorvaneLib::Performance
{
PerformanceManagersThread& PerformanceManagersThread::GetInstance()
{
    static PerformanceManagersThread instance;
    return instance;
}

PerformanceManagersThread::PerformanceManagersThread() : juce::Thread("PerformanceManagers")
{
    sem_init(&mWake, 0, 0);
}

PerformanceManagersThread::~PerformanceManagersThread()
{
    AskToExit();
    stopThread(-1);
    sem_destroy(&mWake);
}

void PerformanceManagersThread::AskToExit()
{
    signalThreadShouldExit();
    sem_post(&mWake);
}

void PerformanceManagersThread::Wake() { sem_post(&mWake); }

void PerformanceManagersThread::Register(PerformanceManagerImpl* manager)
{
    std::lock_guard<std::mutex> lock(mListMutex);
    mManagers.push_back(manager);
    if (mManagers.size() == 1)
        startThread();
    else
        Wake(); // a resting worker marks the new manager too at its next rest
}

void PerformanceManagersThread::Unregister(PerformanceManagerImpl* manager)
{
    std::lock_guard<std::mutex> lock(mListMutex);
    mManagers.erase(std::remove(mManagers.begin(), mManagers.end(), manager), mManagers.end());
    // The worker only ever tries the list lock: it sees the exit request on its next pass.
    if (mManagers.empty())
    {
        AskToExit();
        stopThread(-1);
    }
}

// One-frame blocks at 384 kHz during one drain period fit a queue: no point is dropped.
static_assert(PerformanceManagerImpl::kQueueCapacity >= 384000 * PerformanceManagersThread::kDrainPeriodMs / 1000,
              "a queue holds a drain period of the smallest blocks");
static_assert(PerformanceManagerImpl::kDrainPeriodMs == PerformanceManagersThread::kDrainPeriodMs,
              "the managers' shortest wait is the worker's period");

void PerformanceManagersThread::run()
{
    mRunning.store(true, std::memory_order_release);
    int emptyVisits = 0;
    while (!threadShouldExit())
    {
        mPasses.fetch_add(1, std::memory_order_relaxed);
        int busyWait = kDrainPeriodMs;
        try
        {
            emptyVisits = VisitManagers(busyWait) ? 0 : std::min(emptyVisits + 1, kIdleAfterEmptyVisits);
        }
        catch (const std::exception& e)
        {
            KLOG("performance", kLogError, "PerformanceManagers: ", e.what());
        }
        catch (...)
        {
            KLOG("performance", kLogError, "PerformanceManagers: unknown exception");
        }
        // The exit request ends the wait at once, and so does a producer whose queue fills.
        const int period = WaitAfter(emptyVisits, busyWait);
        if (period != kRest)
            WaitForWake(period);
        else if (EnterRest())
            Rest();
        else
            wait(kDrainPeriodMs);
    }
    mRunning.store(false, std::memory_order_release);
}

bool PerformanceManagersThread::EnterRest()
{
    std::unique_lock<std::mutex> lock(mListMutex, std::try_to_lock);
    if (!lock.owns_lock())
        return false;
    // Wakes posted before this rest are spent here: a point pushed since is seen below.
    while (sem_trywait(&mWake) == 0)
    {
    }
    for (PerformanceManagerImpl* manager : mManagers)
        manager->SetWorkerResting(true);
    mResting.store(true, std::memory_order_seq_cst);
    // Against a push between the last pass and the marks: the producer stores its point, then
    // reads the mark; this stores the marks, then reads the queues. One of the two sees the other.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    bool queued = false;
    for (PerformanceManagerImpl* manager : mManagers)
        queued = manager->HasQueuedPoints() || queued;
    if (!queued && !threadShouldExit())
        return true;
    for (PerformanceManagerImpl* manager : mManagers)
        manager->SetWorkerResting(false);
    mResting.store(false, std::memory_order_release);
    return false;
}

void PerformanceManagersThread::WaitForWake(int milliseconds)
{
    timespec until {};
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += milliseconds / 1000;
    until.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    if (until.tv_nsec >= 1000000000L)
    {
        ++until.tv_sec;
        until.tv_nsec -= 1000000000L;
    }
    while (sem_clockwait(&mWake, CLOCK_MONOTONIC, &until) != 0 && errno == EINTR)
    {
    }
}

void PerformanceManagersThread::Rest()
{
    while (sem_wait(&mWake) != 0 && errno == EINTR)
    {
    }
    mResting.store(false, std::memory_order_release);
    // The managers that did not wake the worker still see it resting: their next push wakes it
    // once more (one pass more), unless the list is free now to clear their marks.
    std::unique_lock<std::mutex> lock(mListMutex, std::try_to_lock);
    if (lock.owns_lock())
        for (PerformanceManagerImpl* manager : mManagers)
            manager->SetWorkerResting(false);
}

bool PerformanceManagersThread::VisitManagers(int& busyWait)
{
    busyWait = kDrainPeriodMs;
    std::unique_lock<std::mutex> lock(mListMutex, std::try_to_lock);
    if (!lock.owns_lock())
        return true;
    bool queued = false;
    int wait = PerformanceManagerImpl::kLongestDrainWaitMs;
    for (PerformanceManagerImpl* manager : mManagers)
    {
        queued = manager->HasQueuedPoints() || queued;
        manager->ProcessQueues();
        wait = std::min(wait, manager->DrainWaitMs());
        const auto now = std::chrono::steady_clock::now();
        if (now >= mNextStatistics)
        {
            mNextStatistics = now + std::chrono::milliseconds(mStatisticsPeriodMs);
            manager->UpdateStatistics();
        }
    }
    busyWait = wait;
    return queued;
}

} // namespace Korvane::JuceKorvaneLib::Performance
