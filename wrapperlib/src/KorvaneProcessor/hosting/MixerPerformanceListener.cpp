#include "KorvaneProcessor/hosting/MixerPerformanceListener.h"
#include "AudioBlockCode.h"

#include "Performance/IPerformanceManager.h"

namespace Korvane::WrapperLib
{
QNX_AUDIO_BLOCK_REST
bool MixerPerformanceListener::IsListening() const { return mManager.IsAudioMonitoringActive(); }

const std::atomic<bool>* MixerPerformanceListener::GetListeningFlag() const { return mManager.GetAudioMonitoringFlag(); }

namespace
{
QNX_AUDIO_BLOCK_CODE
inline JuceKorvaneLib::Performance::AudioStatistics AsPoint(const MixerStatistics& record)
{
    JuceKorvaneLib::Performance::AudioStatistics point;
    point.totalTime = record.mTotalMs;
    point.slotTime = record.mTimePerSampleUs;
    point.numSamples = record.mFrameCount;
    point.numInputs = record.mInputBusCount;
    point.sampleRate = record.mSampleRate;
    return point;
}
} // namespace

MixerPerformanceListener::MixerPerformanceListener(JuceKorvaneLib::Performance::IPerformanceManager& manager)
    : mManager(manager)
{
    mDirect = mManager.GetAudioPush(&mDirectContext);
}

QNX_AUDIO_BLOCK_REST
bool MixerPerformanceListener::PushStatistics(const MixerStatistics& record)
{
    return mManager.PushAudioStatistics(AsPoint(record));
}

IMixerStatisticsListener::PushFunction MixerPerformanceListener::GetPushFunction(void** context) const
{
    if (mDirect == nullptr)
    {
        *context = nullptr;
        return nullptr;
    }
    *context = const_cast<MixerPerformanceListener*>(this);
    return &MixerPerformanceListener::PushDirect;
}

QNX_AUDIO_BLOCK_CODE
bool MixerPerformanceListener::PushDirect(void* context, const MixerStatistics& record)
{
    const auto& self = *static_cast<const MixerPerformanceListener*>(context);
    return self.mDirect(self.mDirectContext, AsPoint(record));
}

} // namespace Korvane::WrapperLib
