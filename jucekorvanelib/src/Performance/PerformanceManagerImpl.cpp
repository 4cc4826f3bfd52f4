#include "Performance/PerformanceManagerImpl.h"
#include "AudioBlockCode.h"

#include "Performance/PerformanceManagersThread.h"
#include "Performance/ScopedTimer.h"

#include <AtomicFile.h>
#include <CLog.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>

namespace Korvane::JuceKorvaneLib::Performance
{
// ----- PerformanceManagerImpl -----

namespace
{
using Guard = std::lock_guard<PriorityInheritanceMutex>;

constexpr const char* kReserveReached =
    "Reserve size was reached for recording. Recording is too long and will cause a reallocation.";

/// The aggregated fields of each stream.
std::array<float*, 5> AggregatedFields(AudioStatistics& point)
{
    return {&point.totalTime, &point.slotTime[0], &point.slotTime[1], &point.slotTime[2], &point.slotTime[3]};
}

std::array<float*, 7> AggregatedFields(RenderStatistics& point)
{
    return {&point.frameInterval,    &point.frameTime,       &point.messageManagerLockTime, &point.repaintTime,
            &point.renderOpenGLTime, &point.swapBuffersTime, &point.gpuTime};
}

template <typename Point>
StatisticsSummary<Point> Summarise(const boost::circular_buffer<Point>& history)
{
    StatisticsSummary<Point> summary {};
    auto minimum = AggregatedFields(summary.minimum);
    auto maximum = AggregatedFields(summary.maximum);
    auto mean = AggregatedFields(summary.mean);
    for (std::size_t f = 0; f < minimum.size(); ++f)
    {
        *minimum[f] = std::numeric_limits<float>::max();
        *maximum[f] = -std::numeric_limits<float>::max();
        *mean[f] = 0.0f;
    }
    std::size_t n = 0;
    for (Point point : history)
    {
        ++n;
        const auto values = AggregatedFields(point);
        for (std::size_t f = 0; f < values.size(); ++f)
        {
            *minimum[f] = std::min(*minimum[f], *values[f]);
            *maximum[f] = std::max(*maximum[f], *values[f]);
            *mean[f] = (*mean[f] * static_cast<float>(n - 1) + *values[f]) / static_cast<float>(n);
        }
    }
    return summary;
}

/// Pops every queued point into the history and, while recording, the recording; answers the
/// number popped.
template <typename Queue, typename Point>
std::size_t DrainQueue(Queue& queue, boost::circular_buffer<Point>& history, std::vector<Point>& recording,
                  bool recordingRuns, Point& newest)
{
    std::size_t popped = 0;
    Point point;
    while (queue.pop(point))
    {
        if (recordingRuns)
            recording.push_back(point);
        history.push_back(point);
        newest = point;
        ++popped;
    }
    if (recordingRuns && popped > 0 && recording.size() >= PerformanceManagerImpl::kRecordingReserve)
        KLOG("performance", kLogWarning, kReserveReached);
    return popped;
}

std::string Quoted(const std::string& text)
{
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

/// A float as a default-formatted stream writes it (six significant digits); JSON has no NaN or
/// infinity, so those are written as null.
std::string FormatFloat(float value)
{
    if (!std::isfinite(value))
        return "null";
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}

template <typename Point, typename Field>
std::string JoinValues(const std::vector<Point>& points, Field field)
{
    std::string text;
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        if (i != 0)
            text += ',';
        text += FormatFloat(field(points[i]));
    }
    return text;
}

std::string LocalDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof(text), "%Y%m%d-%H%M%S", &local);
    return text;
}

std::string UnitText(const NamedValue& entry)
{
    const auto end = std::find(entry.unit.begin(), entry.unit.end(), '\0');
    return std::string(entry.unit.begin(), end);
}
} // namespace

PerformanceManagerImpl::PerformanceManagerImpl(Drain drain)
    : mDrain(drain), mAudioHistory(kInitialAudioHistoryCapacity), mRenderHistory(kRenderHistoryCapacity)
{
    mNamedValues.max_load_factor(1.0f);
    if (mDrain == Drain::kWorkerThread)
        PerformanceManagersThread::GetInstance().Register(this);
}

PerformanceManagerImpl::~PerformanceManagerImpl()
{
    if (mDrain == Drain::kWorkerThread)
        PerformanceManagersThread::GetInstance().Unregister(this);
}

void PerformanceManagerImpl::SetStatisticsEnabled(bool enabled)
{
    {
        Guard guard(mLock);
        mStatisticsEnabled = enabled;
    }
    if (enabled)
        WakeWorkerIfResting(); // the summaries are made on the worker's next pass
}

QNX_AUDIO_BLOCK_CODE
void PerformanceManagerImpl::WakeWorkerIfResting(std::atomic<bool>& resting)
{
    // The point is stored before the mark is read (see PerformanceManagersThread::EnterRest).
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (resting.load(std::memory_order_relaxed) && resting.exchange(false))
        PerformanceManagersThread::GetInstance().Wake();
}

QNX_AUDIO_BLOCK_REST
bool PerformanceManagerImpl::IsAudioMonitoringActive() const
{
    return PerformanceManagersThread::GetInstance().IsRunning();
}

const std::atomic<bool>* PerformanceManagerImpl::GetAudioMonitoringFlag() const
{
    return &PerformanceManagersThread::GetInstance().GetRunningFlag();
}

void PerformanceManagerImpl::WakeWorkerForHalfQueue(bool& told)
{
    // Once per filling: the flag is cleared when the producer sees the queue below half again.
    if (told)
        return;
    told = true;
    PerformanceManagersThread::GetInstance().Wake();
}

QNX_AUDIO_BLOCK_REST
bool PerformanceManagerImpl::PushAudioStatistics(const AudioStatistics& point)
{
    return PushAudio(mAudioQueue.get(), point);
}

QNX_AUDIO_BLOCK_CODE
bool PerformanceManagerImpl::PushAudio(void* context, const AudioStatistics& point)
{
    auto& queue = *static_cast<Queue<AudioStatistics>*>(context);
    const bool queued = queue.push(point);
    WakeWorkerIfResting(queue.ProducersMark());
    // The worker may be waiting for as long as blocks of the newest rate take to fill half the
    // queue: blocks that come faster tell it themselves.
    if (queue.ProducerSeesHalfFull())
        WakeWorkerForHalfQueue(queue.ProducersFlag());
    else if (queue.ProducersFlag())
        queue.ProducersFlag() = false;
    return queued;
}

IPerformanceManager::AudioPushFunction PerformanceManagerImpl::GetAudioPush(void** context)
{
    *context = mAudioQueue.get();
    return &PerformanceManagerImpl::PushAudio;
}

AudioStatisticsSummary PerformanceManagerImpl::GetAudioStatistics() const
{
    Guard guard(mLock);
    return mAudioSummary;
}

std::size_t PerformanceManagerImpl::GetAudioHistoryCapacity() const
{
    Guard guard(mLock);
    DrainBeforeReading();
    return mAudioHistory.capacity();
}

std::size_t PerformanceManagerImpl::CopyAudioHistory(AudioStatistics* out, std::size_t maxCount) const
{
    Guard guard(mLock);
    DrainBeforeReading();
    const std::size_t size = mAudioHistory.size();
    const std::size_t count = std::min(size, maxCount);
    if (out != nullptr)
        std::copy(mAudioHistory.end() - static_cast<std::ptrdiff_t>(count), mAudioHistory.end(), out);
    return size;
}

bool PerformanceManagerImpl::IsThreadRunning() const { return PerformanceManagersThread::GetInstance().IsRunning(); }

bool PerformanceManagerImpl::PushRenderStatistics(const RenderStatistics& point)
{
    if (mFirstPaintPending.load(std::memory_order_relaxed) && point.gpuTime != 0.0f && !std::isnan(point.gpuTime))
    {
        try
        {
            SetNamedValue("First onscreen paint", "s", SecondsSinceModuleLoad());
        }
        catch (...)
        {
            // The frame still goes into the queue; only the value is lost.
        }
        mFirstPaintPending.store(false, std::memory_order_relaxed);
    }
    const bool queued = mRenderQueue->push(point);
    WakeWorkerIfResting();
    if (mRenderQueue->ProducerSeesHalfFull())
        WakeWorkerForHalfQueue(mRenderQueue->ProducersFlag());
    else if (mRenderQueue->ProducersFlag())
        mRenderQueue->ProducersFlag() = false;
    return queued;
}

RenderStatisticsSummary PerformanceManagerImpl::GetRenderStatistics() const
{
    Guard guard(mLock);
    return mRenderSummary;
}

std::size_t PerformanceManagerImpl::CopyRenderHistory(RenderStatistics* out) const
{
    Guard guard(mLock);
    DrainBeforeReading();
    if (out != nullptr)
        std::copy(mRenderHistory.begin(), mRenderHistory.end(), out);
    return mRenderHistory.size();
}

void PerformanceManagerImpl::SetNamedValue(const char* name, const char* unit, float value)
{
    if (name == nullptr)
        return;
    Guard guard(mLock);
    NamedValue& entry = mNamedValues[name];
    entry.unit = {};
    if (unit != nullptr)
        for (std::size_t i = 0; i < entry.unit.size() && unit[i] != '\0'; ++i)
            entry.unit[i] = unit[i];
    entry.value = value;
    if (entry.count != std::numeric_limits<uint16_t>::max())
        ++entry.count;
}

bool PerformanceManagerImpl::GetNamedValue(const char* name, const char*& unit, float& value) const
{
    if (name == nullptr)
        return false;
    Guard guard(mLock);
    const auto found = mNamedValues.find(name);
    if (found == mNamedValues.end())
        return false;
    unit = found->second.unit.data();
    value = found->second.value;
    return found->second.count != 0;
}

void PerformanceManagerImpl::ClearNamedValues()
{
    Guard guard(mLock);
    mNamedValues.clear();
}

bool PerformanceManagerImpl::ReservedQuery(ReservedRecord& out) const
{
    out = ReservedRecord {};
    return false;
}

void PerformanceManagerImpl::StartRecording(const char* name)
{
    Guard guard(mLock);
    DrainBeforeReading(); // the points queued before the start are no part of the recording
    if (!mCurrentRecordingName.empty())
        KLOG("performance", kLogWarning,
             "Starting a new recording while another was active. Discarding previous with name:", mCurrentRecordingName);
    mAudioRecording.clear();
    mRenderRecording.clear();
    mLastRecordingName.clear();
    mCurrentRecordingName = name != nullptr ? name : "";
}

void PerformanceManagerImpl::StopRecording()
{
    Guard guard(mLock);
    DrainBeforeReading(); // the points queued before the stop are
    if (mCurrentRecordingName.empty())
        KLOG("performance", kLogWarning, "Stopped recording, but no recording was started.");
    mLastRecordingName = mCurrentRecordingName;
    mCurrentRecordingName.clear();
}

void PerformanceManagerImpl::DrainBeforeReading() const
{
    // The queues' consumer side is whoever holds the lock: the worker drains under it too.
    const_cast<PerformanceManagerImpl*>(this)->ProcessQueues();
}

int PerformanceManagerImpl::DrainWaitMs() const
{
    Guard guard(mLock);
    if (mStatisticsEnabled)
        return kDrainPeriodMs;
    // A queue that never held a point bounds nothing: a pass that drains its first points
    // learns their interval before the worker waits again.
    int wait = kLongestDrainWaitMs;
    if (mAudioSeen)
        wait = std::min(wait, DrainWaitFor(mAudioIntervalMs));
    if (mRenderSeen)
        wait = std::min(wait, DrainWaitFor(mRenderIntervalMs));
    return wait;
}

void PerformanceManagerImpl::ProcessQueues()
{
    Guard guard(mLock);
    const bool recording = !mCurrentRecordingName.empty();
    if (recording && mAudioRecording.capacity() == 0)
        mAudioRecording.reserve(kRecordingReserve);
    if (recording && mRenderRecording.capacity() == 0)
        mRenderRecording.reserve(kRecordingReserve);

    AudioStatistics newestAudio;
    if (DrainQueue(*mAudioQueue, mAudioHistory, mAudioRecording, recording, newestAudio) > 0)
    {
        // One second of blocks of the newest length; a block without samples keeps the capacity.
        const auto rate = static_cast<uint32_t>(newestAudio.sampleRate > 0.0f ? newestAudio.sampleRate : 0.0f);
        const std::size_t capacity = newestAudio.numSamples != 0 ? rate / newestAudio.numSamples : 0;
        if (capacity != 0 && capacity != mAudioHistory.capacity())
            mAudioHistory.rset_capacity(capacity);
        mAudioSeen = true;
        mAudioIntervalMs = newestAudio.numSamples != 0 && newestAudio.sampleRate > 0.0f
            ? 1000.0 * newestAudio.numSamples / static_cast<double>(newestAudio.sampleRate)
            : 0.0;
    }
    RenderStatistics newestRender;
    if (DrainQueue(*mRenderQueue, mRenderHistory, mRenderRecording, recording, newestRender) > 0)
    {
        mRenderSeen = true;
        mRenderIntervalMs = newestRender.frameInterval > 0.0f ? newestRender.frameInterval : 0.0;
    }
}

void PerformanceManagerImpl::UpdateStatistics()
{
    Guard guard(mLock);
    if (!mStatisticsEnabled)
        return;
    if (!mAudioHistory.empty())
    {
        mAudioSummary = Summarise(mAudioHistory);
        for (AudioStatistics* point : {&mAudioSummary.minimum, &mAudioSummary.maximum, &mAudioSummary.mean})
        {
            point->numSamples = 0;
            point->numInputs = 0;
            point->sampleRate = 0.0f;
        }
    }
    if (!mRenderHistory.empty())
        mRenderSummary = Summarise(mRenderHistory);
}

std::string PerformanceManagerImpl::BuildReport(const std::string& testName, const std::string& date,
                                                ReportOptions options) const
{
    Guard guard(mLock);
    DrainBeforeReading();
    const bool fromRecordings = !options.historyOnly && (!mAudioRecording.empty() || !mRenderRecording.empty());
    const std::vector<AudioStatistics> audio =
        fromRecordings ? mAudioRecording : std::vector<AudioStatistics>(mAudioHistory.begin(), mAudioHistory.end());
    const std::vector<RenderStatistics> render =
        fromRecordings ? mRenderRecording : std::vector<RenderStatistics>(mRenderHistory.begin(), mRenderHistory.end());

    std::string points;
    bool first = true;
    const auto addPoint = [&](const std::string& name, const std::string& unit, const std::string& values) {
        points += first ? "            {\n" : ",            {\n";
        first = false;
        points += "              \"name\": " + Quoted(name) + ",\n";
        points += "              \"unit\": " + Quoted(unit) + ",\n";
        points += "              \"values\":[" + values + "]\n";
        points += "            }\n";
    };

    if (options.namedValues)
        for (const auto& entry : mNamedValues)
            addPoint(entry.first, UnitText(entry.second), FormatFloat(entry.second.value));
    if (options.audio && !audio.empty())
    {
        addPoint("AudioProcessing:total time", "ms", JoinValues(audio, [](const auto& p) { return p.totalTime; }));
        const bool oneLength = std::all_of(audio.begin(), audio.end(),
                                           [&](const AudioStatistics& p) { return p.numSamples == audio.front().numSamples; });
        std::string lengths;
        for (std::size_t i = 0; i < (oneLength ? 1 : audio.size()); ++i)
            lengths += (i != 0 ? "," : "") + std::to_string(audio[i].numSamples);
        addPoint("AudioProcessing:NumSamples", "count", lengths);
        addPoint("AudioProcessing:MainSlot", "us/sample", JoinValues(audio, [](const auto& p) { return p.slotTime[0]; }));
        addPoint("AudioProcessing:SlotA", "us/sample", JoinValues(audio, [](const auto& p) { return p.slotTime[1]; }));
        addPoint("AudioProcessing:SlotB", "us/sample", JoinValues(audio, [](const auto& p) { return p.slotTime[2]; }));
    }
    if (options.render)
    {
        addPoint("RenderFrame", "ms", JoinValues(render, [](const auto& p) { return p.frameTime; }));
        addPoint("RenderFrame::MessageManagerLock", "ms",
                 JoinValues(render, [](const auto& p) { return p.messageManagerLockTime; }));
        addPoint("RenderFrame::Repaint", "ms", JoinValues(render, [](const auto& p) { return p.repaintTime; }));
        addPoint("RenderFrame::RenderOpenGL", "ms", JoinValues(render, [](const auto& p) { return p.renderOpenGLTime; }));
        addPoint("RenderFrame::SwapBuffers", "ms", JoinValues(render, [](const auto& p) { return p.swapBuffersTime; }));
        addPoint("GPU", "ms", JoinValues(render, [](const auto& p) { return p.gpuTime; }));
    }

    std::string text = "{\n"
                       "  \"testSuites\": [\n"
                       "    {\n"
                       "      \"name\": \"Quartonyx Connect\",\n";
    text += "      \"date\": " + Quoted(date) + ",\n";
    text += "      \"tests\": [\n"
            "        {\n";
    text += "          \"name\": " + Quoted(testName) + ",\n";
    text += "          \"dataPoints\": [\n";
    text += points;
    text += "          ]\n"
            "        }\n"
            "      ]\n"
            "    }\n"
            "  ]\n"
            "}\n";
    return text;
}

void PerformanceManagerImpl::WriteReport(const char* path, ReportOptions options)
{
    Guard guard(mLock);
    const std::string text =
        BuildReport(mLastRecordingName.empty() ? std::string("Unnamed") : mLastRecordingName, LocalDate(), options);
    if (path == nullptr || *path == '\0')
        KLOG("performance", kLogNotice, "Stats dump:\n", text);
    else
    {
        // The report replaces the file whole: written beside it, then renamed over it.
        if (!WriteFileAtomically(path, text))
            KLOG("performance", kLogError, "Failed to open file for write:", path);
    }
    if (options.resetAfterWrite)
    {
        mAudioRecording.clear();
        mRenderRecording.clear();
        mLastRecordingName.clear();
    }
}

} // namespace Korvane::JuceKorvaneLib::Performance
