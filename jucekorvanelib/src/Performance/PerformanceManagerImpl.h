#pragma once
// The performance manager of one plug-in instance.

#include "Performance/IPerformanceManager.h"
#include "Performance/PointQueue.h"

#include <boost/circular_buffer.hpp>

#include <PriorityInheritanceMutex.h>

#include <atomic>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Korvane::JuceKorvaneLib::Performance
{
using Korvane::PriorityInheritanceMutex;

/// The only performance manager. The producers hand their points over through two lock-free
/// single-producer queues; the process-wide worker (`PerformanceManagersThread`) moves them into
/// bounded histories (one second of audio blocks, the last 100 frames) and, while a recording
/// runs, into pre-reserved recording arrays. The worker comes as seldom as the queues' room and
/// the summaries allow (DrainWaitMs); whatever reads the histories or changes the recording
/// first moves what is queued, so that it meets every point pushed before it.
class PerformanceManagerImpl : public IPerformanceManager
{
public:
    /// Who drains the queues.
    enum class Drain
    {
        kWorkerThread, ///< registered with the process-wide worker (the normal case)
        kByOwner,      ///< the owner calls ProcessQueues and UpdateStatistics itself
    };

    explicit PerformanceManagerImpl(Drain drain = Drain::kWorkerThread);
    ~PerformanceManagerImpl() override;

    void SetStatisticsEnabled(bool enabled) override;
    bool IsAudioMonitoringActive() const override;
    const std::atomic<bool>* GetAudioMonitoringFlag() const override;
    bool PushAudioStatistics(const AudioStatistics& point) override;
    AudioPushFunction GetAudioPush(void** context) override;
    AudioStatisticsSummary GetAudioStatistics() const override;
    std::size_t GetAudioHistoryCapacity() const override;
    std::size_t CopyAudioHistory(AudioStatistics* out, std::size_t maxCount) const override;
    bool IsThreadRunning() const override;
    bool PushRenderStatistics(const RenderStatistics& point) override;
    RenderStatisticsSummary GetRenderStatistics() const override;
    std::size_t CopyRenderHistory(RenderStatistics* out) const override;
    void SetNamedValue(const char* name, const char* unit, float value) override;
    bool GetNamedValue(const char* name, const char*& unit, float& value) const override;
    void ClearNamedValues() override;
    bool ReservedQuery(ReservedRecord& out) const override;
    void StartRecording(const char* name) override;
    void StopRecording() override;
    void WriteReport(const char* path, ReportOptions options) override;

    /// Empties both queues into the histories and, while recording, the recordings. The draining
    /// thread, under the manager's lock (a reader of the histories drains first, in the lock).
    virtual void ProcessQueues();
    /// How long the worker may wait after a pass that found points before it looks again: half
    /// the time in which the newest blocks (and frames) would fill a queue, within
    /// kDrainPeriodMs and kLongestDrainWaitMs (a queue that never held a point bounds nothing);
    /// kDrainPeriodMs while the summaries are on (they follow every pass) or when the newest
    /// point told no interval. The draining thread.
    int DrainWaitMs() const;
    /// The wait DrainWaitMs gives for points arriving every `intervalMs` (0 or less: unknown).
    static constexpr int DrainWaitFor(double intervalMs)
    {
        if (!(intervalMs > 0.0))
            return kDrainPeriodMs;
        const double half = intervalMs * static_cast<double>(kQueueCapacity / 2);
        return half >= kLongestDrainWaitMs ? kLongestDrainWaitMs
                                           : (half <= kDrainPeriodMs ? kDrainPeriodMs : static_cast<int>(half));
    }
    /// Whether either queue holds points. The draining thread only.
    bool HasQueuedPoints() const { return mAudioQueue->read_available() != 0 || mRenderQueue->read_available() != 0; }
    /// Recomputes the summaries of non-empty histories when statistics are enabled. Worker thread.
    virtual void UpdateStatistics();
    /// The worker marks its managers as it rests (and may clear the marks as it wakes); a
    /// manager that finds the mark after handing over work clears it and wakes the worker.
    void SetWorkerResting(bool resting) { WorkerRestingMark().store(resting, std::memory_order_seq_cst); }

    /// The report text as `WriteReport` writes it (the test name and date given).
    std::string BuildReport(const std::string& testName, const std::string& date, ReportOptions options) const;

    static constexpr std::size_t kQueueCapacity = 4096;
    static constexpr std::size_t kRecordingReserve = 1048576;
    static constexpr std::size_t kInitialAudioHistoryCapacity = 100;
    /// The shortest and the longest wait between two passes that find points.
    static constexpr int kDrainPeriodMs = 10;
    static constexpr int kLongestDrainWaitMs = 1000;

private:
    static bool PushAudio(void* context, const AudioStatistics& point);
    /// After work was handed over (a point queued, the statistics switched on): wakes a resting
    /// worker. Takes no lock (audio thread).
    void WakeWorkerIfResting() { WakeWorkerIfResting(WorkerRestingMark()); }
    /// Wakes the worker when the mark (in a queue's producer line) says it rests.
    static void WakeWorkerIfResting(std::atomic<bool>& resting);
    /// Under the lock: what is queued moves into the histories (and the recording) before they are
    /// read or the recording changes, whenever the worker last came.
    void DrainBeforeReading() const;
    /// A producer that sees its queue half full wakes the worker, however long it meant to wait
    /// (once, until the producer sees the queue below half again: `told`, the producer's own).
    static void WakeWorkerForHalfQueue(bool& told);
    template <typename Point>
    using Queue = PointQueue<Point, kQueueCapacity>;

    const Drain mDrain;
    mutable PriorityInheritanceMutex mLock;
    bool mStatisticsEnabled = false;
    std::string mCurrentRecordingName;
    std::string mLastRecordingName;
    /// The mark that the worker rests lies in the audio queue's producer line, which every audio
    /// block's push touches (and so does the audio producer's mark that it woke the worker for
    /// this filling of half the queue); the render producer reads the same mark.
    std::atomic<bool>& WorkerRestingMark() { return mAudioQueue->ProducersMark(); }
    /// The queues, each a block of its own (see PointQueue); the audio block's push is handed the
    /// audio queue itself, so it reads nothing of the manager.
    const std::unique_ptr<Queue<AudioStatistics>> mAudioQueue = std::make_unique<Queue<AudioStatistics>>();
    boost::circular_buffer<AudioStatistics> mAudioHistory;
    AudioStatisticsSummary mAudioSummary {};
    std::vector<AudioStatistics> mAudioRecording;
    const std::unique_ptr<Queue<RenderStatistics>> mRenderQueue = std::make_unique<Queue<RenderStatistics>>();
    boost::circular_buffer<RenderStatistics> mRenderHistory;
    RenderStatisticsSummary mRenderSummary {};
    std::vector<RenderStatistics> mRenderRecording;
    /// The newest points' intervals (from the audio block's length and rate, the frame's own
    /// interval), in ms, 0 when the newest point told none; and whether each queue ever held a
    /// point. The draining thread, under the lock.
    double mAudioIntervalMs = 0.0;
    double mRenderIntervalMs = 0.0;
    bool mAudioSeen = false;
    bool mRenderSeen = false;
    std::atomic<bool> mFirstPaintPending {true};
    std::unordered_map<std::string, NamedValue> mNamedValues;
};

} // namespace Korvane::JuceKorvaneLib::Performance
