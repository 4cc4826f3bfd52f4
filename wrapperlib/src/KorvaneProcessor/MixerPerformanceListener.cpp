#include "KorvaneProcessor/MixerPerformanceListener.h"
#include "AudioBlockCode.h"

#include "Performance/IPerformanceManager.h"

namespace Korvane::WrapperLib
{
QNX_AUDIO_BLOCK_CODE
bool MixerPerformanceListener::IsListening() const { return mManager.IsAudioMonitoringActive(); }

const std::atomic<bool>* MixerPerformanceListener::GetListeningFlag() const { return mManager.GetAudioMonitoringFlag(); }

QNX_AUDIO_BLOCK_CODE
bool MixerPerformanceListener::PushStatistics(const MixerStatistics& record)
{
    JuceKorvaneLib::Performance::AudioStatistics point;
    point.totalTime = record.mTotalMs;
    point.slotTime = record.mTimePerSampleUs;
    point.numSamples = record.mFrameCount;
    point.numInputs = record.mInputBusCount;
    point.sampleRate = record.mSampleRate;
    return mManager.PushAudioStatistics(point);
}

} // namespace Korvane::WrapperLib
