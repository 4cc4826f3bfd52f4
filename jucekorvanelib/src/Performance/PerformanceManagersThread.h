#pragma once
// The process-wide worker that drains every performance manager's queues.

#include <AudioBlockCode.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

#include <semaphore.h>

namespace Korvane::JuceKorvaneLib::Performance
{
class PerformanceManagerImpl;

/// One thread for the whole process ("PerformanceManagers"). It empties the queues of every
/// registered manager into their histories and recordings and updates their statistics, as
/// often as their queues' room and statistics ask (PerformanceManagerImpl::DrainWaitMs: about a
/// second for a host's blocks, kDrainPeriodMs for the smallest blocks or while the statistics
/// are on), and every kDrainPeriodMs after a pass that found nothing; once
/// kIdleAfterEmptyVisits passes in a row found nothing queued (no audio blocks, no frames), it rests with no period until a manager wakes it (`Wake`: a point pushed, the
/// statistics switched on, a manager registered) or it is asked to exit. It runs from the first
/// registration to the last unregistration.
class PerformanceManagersThread : public juce::Thread
{
public:
    static PerformanceManagersThread& GetInstance();
    ~PerformanceManagersThread() override;

    /// Appends the manager; the first registration starts the thread.
    void Register(PerformanceManagerImpl* manager);
    /// Removes the manager; the last one stops the thread and waits for it.
    void Unregister(PerformanceManagerImpl* manager);
    /// Ends the worker's rest (it makes passes again until enough in a row found nothing) or its
    /// wait between two passes. Any thread; takes no lock (a post of a semaphore), so a manager
    /// may call it on the audio thread (once per rest, or once per filling of half a queue).
    void Wake();
    /// True while the worker rests (between the passes that found nothing and a wake).
    bool IsResting() const { return mResting.load(std::memory_order_acquire); }
    /// True while the worker loop runs.
    bool IsRunning() const { return mRunning.load(std::memory_order_acquire); }
    /// The flag IsRunning reads (it lives as long as the module; every audio block reads it, so
    /// it lies beside the other variables of static storage a block reads).
    const std::atomic<bool>& GetRunningFlag() const { return mRunning; }

    void run() override;

    /// Long enough that the thread rarely takes a processor from the host's audio thread, short
    /// enough that a queue holds all the blocks of one period (see the check beside run()).
    static constexpr int kDrainPeriodMs = 10;
    static constexpr int kIdleAfterEmptyVisits = 10;
    /// What WaitAfter gives when the worker rests until it is woken.
    static constexpr int kRest = -1;
    /// The wait after a pass, when the passes before it found nothing queued `emptyVisits` times
    /// in a row (0: the last pass drained points, and its managers allow `busyWait`).
    static constexpr int WaitAfter(int emptyVisits, int busyWait)
    {
        return emptyVisits == 0 ? busyWait : (emptyVisits >= kIdleAfterEmptyVisits ? kRest : kDrainPeriodMs);
    }
    /// The passes of the worker loop so far.
    uint64_t PassCount() const { return mPasses.load(std::memory_order_relaxed); }

private:
    PerformanceManagersThread();
    /// True when some manager had points queued; `busyWait` the wait its managers allow before
    /// the next pass (PerformanceManagerImpl::DrainWaitMs, the shortest of them).
    bool VisitManagers(int& busyWait);
    /// Marks every manager as seeing the worker rest, then looks at their queues once more: false
    /// (nothing marked) when a queue holds points or the list is busy. Worker thread.
    bool EnterRest();
    /// Worker thread: waits for a wake or the exit request.
    void Rest();
    /// Worker thread: waits the given time, or less when woken (a producer's half-full queue, a
    /// registration) or asked to exit.
    void WaitForWake(int milliseconds);
    /// Asks the worker to exit and ends its rest (the caller then stops the thread).
    void AskToExit();

    std::atomic<bool>& mRunning = Korvane::gAudioBlockStatics.mStatisticsRunning;
    std::atomic<uint64_t> mPasses {0};
    std::atomic<bool> mResting {false};
    /// Posted by Wake and the exit request; the resting worker waits on it.
    sem_t mWake {};
    std::mutex mListMutex;
    std::vector<PerformanceManagerImpl*> mManagers;
    int64_t mStatisticsPeriodMs = 0;
    std::chrono::steady_clock::time_point mNextStatistics {};
};

} // namespace Korvane::JuceKorvaneLib::Performance
