#pragma once
// The process-wide worker that drains every performance manager's queues.

#include <AudioBlockCode.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

namespace Korvane::JuceKorvaneLib::Performance
{
class PerformanceManagerImpl;

/// One thread for the whole process ("PerformanceManagers"). Every kDrainPeriodMs it empties the
/// queues of every registered manager into their histories and recordings and updates their
/// statistics; once kIdleAfterEmptyVisits passes in a row found nothing queued (no audio blocks,
/// no frames), it looks every kIdleDrainPeriodMs only, until a pass finds points again. It runs
/// from the first registration to the last unregistration.
class PerformanceManagersThread : public juce::Thread
{
public:
    static PerformanceManagersThread& GetInstance();
    ~PerformanceManagersThread() override;

    /// Appends the manager; the first registration starts the thread.
    void Register(PerformanceManagerImpl* manager);
    /// Removes the manager; the last one stops the thread and waits for it.
    void Unregister(PerformanceManagerImpl* manager);
    /// True while the worker loop runs.
    bool IsRunning() const { return mRunning.load(std::memory_order_acquire); }
    /// The flag IsRunning reads (it lives as long as the module; every audio block reads it, so
    /// it lies beside the other variables of static storage a block reads).
    const std::atomic<bool>& GetRunningFlag() const { return mRunning; }

    void run() override;

    /// Long enough that the thread rarely takes a processor from the host's audio thread, short
    /// enough that a queue holds all the blocks of one period (see the check beside run()).
    static constexpr int kDrainPeriodMs = 10;
    /// While nothing comes: the first blocks after a pause wait this long at most, and a queue
    /// holds that long of blocks of kSmallestIdleBlock frames (see the check beside run()).
    static constexpr int kIdleDrainPeriodMs = 100;
    static constexpr int kIdleAfterEmptyVisits = 10;
    static constexpr int kSmallestIdleBlock = 16;
    /// The wait after a pass, when the passes before it found nothing queued `emptyVisits` times
    /// in a row (0: the last pass drained points).
    static constexpr int WaitAfter(int emptyVisits)
    {
        return emptyVisits >= kIdleAfterEmptyVisits ? kIdleDrainPeriodMs : kDrainPeriodMs;
    }
    /// The passes of the worker loop so far.
    uint64_t PassCount() const { return mPasses.load(std::memory_order_relaxed); }

private:
    PerformanceManagersThread();
    /// True when some manager had points queued.
    bool VisitManagers();

    std::atomic<bool>& mRunning = Korvane::gAudioBlockStatics.mStatisticsRunning;
    std::atomic<uint64_t> mPasses {0};
    std::mutex mListMutex;
    std::vector<PerformanceManagerImpl*> mManagers;
    int64_t mStatisticsPeriodMs = 0;
    std::chrono::steady_clock::time_point mNextStatistics {};
};

} // namespace Korvane::JuceKorvaneLib::Performance
