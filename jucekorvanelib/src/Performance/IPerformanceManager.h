#pragma once
// The performance manager: timing measurements of one plug-in instance and their JSON report.

#include "Performance/PerformanceStatistics.h"

#include <atomic>
#include <cstddef>

namespace Korvane::JuceKorvaneLib::Performance
{
/// Collects audio data points (audio thread), render data points (OpenGL render thread) and
/// named values (any thread), and writes them on request into a JSON report. The two push
/// operations are lock-free and allocate nothing; every other operation takes the manager's lock.
class IPerformanceManager
{
public:
    virtual ~IPerformanceManager() = default;

    /// Switches the summary statistics (minimum, maximum, mean) on or off; off initially.
    virtual void SetStatisticsEnabled(bool enabled) = 0;
    /// Whether audio points are wanted: monitoring is on and the worker thread runs. Audio thread.
    virtual bool IsAudioMonitoringActive() const = 0;
    /// A flag that holds IsAudioMonitoringActive's answer at every moment, for an audio thread
    /// that asks in every block: one load where the call goes through the manager and the worker
    /// thread's object. Null when the manager keeps none (then ask IsAudioMonitoringActive). It
    /// lives as long as the process.
    virtual const std::atomic<bool>* GetAudioMonitoringFlag() const { return nullptr; }
    /// Queues one audio block; false when the queue is full (the point is dropped). Audio thread,
    /// real-time safe.
    virtual bool PushAudioStatistics(const AudioStatistics& point) = 0;
    /// The same push as a plain function and its context, for an audio thread that pushes in
    /// every block (no call through the manager's table); null when the manager offers none.
    using AudioPushFunction = bool (*)(void* context, const AudioStatistics& point);
    virtual AudioPushFunction GetAudioPush(void** context) { *context = nullptr; return nullptr; }
    /// The summary of the audio history.
    virtual AudioStatisticsSummary GetAudioStatistics() const = 0;
    /// The audio history's capacity: the number of blocks in one second of the newest block size.
    virtual std::size_t GetAudioHistoryCapacity() const = 0;
    /// Copies the newest min(size, maxCount) points of the audio history, oldest first; answers
    /// the history's size.
    virtual std::size_t CopyAudioHistory(AudioStatistics* out, std::size_t maxCount) const = 0;
    /// Whether the process-wide worker thread runs.
    virtual bool IsThreadRunning() const = 0;
    /// Records "First onscreen paint" at the first frame with a known GPU time, then queues the
    /// frame; false when the queue is full. OpenGL render thread, lock-free after the first paint.
    virtual bool PushRenderStatistics(const RenderStatistics& point) = 0;
    /// The summary of the render history.
    virtual RenderStatisticsSummary GetRenderStatistics() const = 0;
    /// Copies every point of the render history, oldest first (room for kRenderHistoryCapacity);
    /// answers the history's size.
    virtual std::size_t CopyRenderHistory(RenderStatistics* out) const = 0;
    /// Sets a named value: the unit is cut to two characters; the count saturates at 65535.
    virtual void SetNamedValue(const char* name, const char* unit, float value) = 0;
    /// When the name is known: points unit at its two (unterminated) unit characters, sets value
    /// and answers whether it was ever set. False, outputs untouched, for an unknown name.
    virtual bool GetNamedValue(const char* name, const char*& unit, float& value) const = 0;
    /// Forgets every named value.
    virtual void ClearNamedValues() = 0;
    /// Clears the record and answers false; it measures nothing.
    virtual bool ReservedQuery(ReservedRecord& out) const = 0;
    /// Starts a named recording; a running one is discarded (with a warning).
    virtual void StartRecording(const char* name) = 0;
    /// Ends the running recording and keeps its name for the next report.
    virtual void StopRecording() = 0;
    /// Writes the JSON report to the file (replaced through a temporary file), or logs it when
    /// the path is null or empty.
    virtual void WriteReport(const char* path, ReportOptions options) = 0;

    /// Render frames kept in the render history.
    static constexpr std::size_t kRenderHistoryCapacity = 100;
};

} // namespace Korvane::JuceKorvaneLib::Performance
