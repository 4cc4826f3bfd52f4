#pragma once
// The performance manager of one plug-in instance.

#include "Performance/IPerformanceManager.h"
#include "Performance/PointQueue.h"

#include <boost/circular_buffer.hpp>

#include <PriorityInheritanceMutex.h>

#include <atomic>
#include <string>
#include <unordered_map>
#include <vector>

namespace Korvane::JuceKorvaneLib::Performance
{
using Korvane::PriorityInheritanceMutex;

/// The only performance manager. The producers hand their points over through two lock-free
/// single-producer queues; the process-wide worker (`PerformanceManagersThread`) moves them into
/// bounded histories (one second of audio blocks, the last 100 frames) and, while a recording
/// runs, into pre-reserved recording arrays. Whatever reads the histories or changes the
/// recording first moves what is queued, so that it meets every point pushed before it.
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
    /// Whether either queue holds points. The draining thread only.
    bool HasQueuedPoints() const { return mAudioQueue.read_available() != 0 || mRenderQueue.read_available() != 0; }
    /// Recomputes the summaries of non-empty histories when statistics are enabled. Worker thread.
    virtual void UpdateStatistics();
    /// The worker marks its managers as it rests (and may clear the marks as it wakes); a
    /// manager that finds the mark after handing over work clears it and wakes the worker.
    void SetWorkerResting(bool resting) { mWorkerResting.store(resting, std::memory_order_seq_cst); }

    /// The report text as `WriteReport` writes it (the test name and date given).
    std::string BuildReport(const std::string& testName, const std::string& date, ReportOptions options) const;

    static constexpr std::size_t kQueueCapacity = 4096;
    static constexpr std::size_t kRecordingReserve = 1048576;
    static constexpr std::size_t kInitialAudioHistoryCapacity = 100;

private:
    static bool PushAudio(void* context, const AudioStatistics& point);
    /// After work was handed over (a point queued, the statistics switched on): wakes a resting
    /// worker. Takes no lock (audio thread).
    void WakeWorkerIfResting();
    /// Under the lock: what is queued moves into the histories (and the recording) before they are
    /// read or the recording changes, whenever the worker last came.
    void DrainBeforeReading() const;
    template <typename Point>
    using Queue = PointQueue<Point, kQueueCapacity>;

    const Drain mDrain;
    mutable PriorityInheritanceMutex mLock;
    bool mStatisticsEnabled = false;
    std::string mCurrentRecordingName;
    std::string mLastRecordingName;
    /// Just before the audio queue's producer line, which every audio block's push touches.
    std::atomic<bool> mWorkerResting {false};
    Queue<AudioStatistics> mAudioQueue;
    boost::circular_buffer<AudioStatistics> mAudioHistory;
    AudioStatisticsSummary mAudioSummary {};
    std::vector<AudioStatistics> mAudioRecording;
    Queue<RenderStatistics> mRenderQueue;
    boost::circular_buffer<RenderStatistics> mRenderHistory;
    RenderStatisticsSummary mRenderSummary {};
    std::vector<RenderStatistics> mRenderRecording;
    std::atomic<bool> mFirstPaintPending {true};
    std::unordered_map<std::string, NamedValue> mNamedValues;
};

} // namespace Korvane::JuceKorvaneLib::Performance
