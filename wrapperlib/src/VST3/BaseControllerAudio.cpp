// The audio side of BaseController: activation, set-up and the block, the preset audio preview
// mixed into the first output bus, and the soft limiter of every output.

#include "VST3/BaseController.h"
#include "AudioBlockCode.h"

#include "KorvaneProcessor/PlugInHandler.h"
#include "KorvaneProcessor/PlugInsManager.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/ControllerSlotSwitch.h"
#include "VST3/PresetPreviewPlayer.h"
#include "VST3/SlotSwitchOver.h"
#include "CException.h"
#include "CLog.h"

#include <cmath>
#include <emmintrin.h>
#include <immintrin.h>
#include <cstdint>
#include <cstring>
#include <string>

using namespace Steinberg;

// The bounds of the module's block code (AudioBlockCode.h), set by the linker.
extern "C" const char __start_qnx_audio_block_code[] __attribute__((weak, visibility("hidden")));
extern "C" const char __stop_qnx_audio_block_code[] __attribute__((weak, visibility("hidden")));

namespace Korvane::WrapperLib
{
namespace
{
/// Asks for every line of the block code at once: the loads of the lines overlap, where the
/// block met them one after the other as it ran.
inline void PrefetchAudioBlockCode()
{
    const auto first = reinterpret_cast<std::uintptr_t>(__start_qnx_audio_block_code) & ~std::uintptr_t {63};
    const auto end = reinterpret_cast<std::uintptr_t>(__stop_qnx_audio_block_code);
    // A few hundred lines: four a turn, so that the loop's own steps do not outnumber the
    // requests (a warm block finds every line already there and pays for the loop alone).
    std::uintptr_t line = first;
    for (; line + 3 * 64 < end; line += 4 * 64)
    {
        _mm_prefetch(reinterpret_cast<const char*>(line), _MM_HINT_T1);
        _mm_prefetch(reinterpret_cast<const char*>(line + 64), _MM_HINT_T1);
        _mm_prefetch(reinterpret_cast<const char*>(line + 2 * 64), _MM_HINT_T1);
        _mm_prefetch(reinterpret_cast<const char*>(line + 3 * 64), _MM_HINT_T1);
    }
    for (; line < end; line += 64)
        _mm_prefetch(reinterpret_cast<const char*>(line), _MM_HINT_T1);
}

/// Whether the processor and the system run the 256-bit instructions: the limiter's pass over
/// the samples then takes 32 of them a turn. Asked once, when the module is loaded.
bool WideVectorsAvailable()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
}

const bool gWideVectors = WideVectorsAvailable();

constexpr float kLimiterThreshold = 2.5118864f; // +8 dBFS
constexpr float kLimiterKnee = 5.4502573f;
constexpr float kLimiterCeiling = 3.9810717f; // +12 dBFS
constexpr float kKneeA = -0.17016234f;
constexpr float kKneeB = 1.854857f;
constexpr float kKneeC = -1.0736517f;

using namespace Steinberg::Vst;

std::string Located(int line, const char* operation)
{
    return std::string("BaseControllerAudio.cpp:") + std::to_string(line) + " [" + operation + "] ";
}

inline float LimitSample(float x)
{
    const float a = std::fabs(x);
    if (!(a > kLimiterThreshold)) // also leaves NaN alone rather than inventing a level
        return x;
    const float s = x < 0.0f ? -1.0f : 1.0f;
    if (a >= kLimiterKnee)
        return s * kLimiterCeiling;
    return s * (kKneeA * a * a + kKneeB * a + kKneeC);
}
} // namespace

QNX_AUDIO_BLOCK_CODE
void BaseController::SoftLimit(float* samples, int32_t count)
{
    SoftLimit(samples, count, gWideVectors);
}

// The wide pass of SoftLimit: as the narrow one below, 32 samples a turn in four lanes of
// eight. The largest magnitudes never hold a NaN (the maximum answers the peak so far when the
// sample is one), so they combine in any order.
QNX_AUDIO_BLOCK_CODE __attribute__((target("avx")))
bool BaseController::AnyAboveThresholdWide(const float* samples, int32_t count)
{
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    __m256 peak0 = _mm256_setzero_ps();
    __m256 peak1 = _mm256_setzero_ps();
    __m256 peak2 = _mm256_setzero_ps();
    __m256 peak3 = _mm256_setzero_ps();
    int32_t k = 0;
    for (; k + 32 <= count; k += 32)
    {
        peak0 = _mm256_max_ps(_mm256_and_ps(_mm256_loadu_ps(samples + k), magnitude), peak0);
        peak1 = _mm256_max_ps(_mm256_and_ps(_mm256_loadu_ps(samples + k + 8), magnitude), peak1);
        peak2 = _mm256_max_ps(_mm256_and_ps(_mm256_loadu_ps(samples + k + 16), magnitude), peak2);
        peak3 = _mm256_max_ps(_mm256_and_ps(_mm256_loadu_ps(samples + k + 24), magnitude), peak3);
    }
    for (; k + 8 <= count; k += 8)
        peak0 = _mm256_max_ps(_mm256_and_ps(_mm256_loadu_ps(samples + k), magnitude), peak0);
    const __m256 peak = _mm256_max_ps(_mm256_max_ps(peak0, peak1), _mm256_max_ps(peak2, peak3));
    bool any = _mm256_movemask_ps(_mm256_cmp_ps(peak, _mm256_set1_ps(kLimiterThreshold), _CMP_GT_OQ)) != 0;
    for (; k < count && !any; ++k)
        any = std::fabs(samples[k]) > kLimiterThreshold;
    return any;
}

QNX_AUDIO_BLOCK_CODE
void BaseController::SoftLimit(float* samples, int32_t count, bool wide)
{
    if (samples == nullptr)
        return;
    if (wide)
    {
        if (AnyAboveThresholdWide(samples, count))
            LimitPeaks(samples, count);
        return;
    }
    // Most blocks stay below the threshold everywhere: one pass keeping the largest magnitude of
    // each lane tells, with one comparison at its end, before any sample is looked at one by one.
    // A NaN is passed over as in LimitSample: the maximum answers its second operand, the peak so
    // far, when the other is a NaN.
    {
        const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
        __m128 peak = _mm_setzero_ps();
        __m128 peakHigh = _mm_setzero_ps();
        int32_t k = 0;
        for (; k + 8 <= count; k += 8)
        {
            peak = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(samples + k), magnitude), peak);
            peakHigh = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(samples + k + 4), magnitude), peakHigh);
        }
        for (; k + 4 <= count; k += 4)
            peak = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(samples + k), magnitude), peak);
        peak = _mm_max_ps(peak, peakHigh);
        bool any = _mm_movemask_ps(_mm_cmpgt_ps(peak, _mm_set1_ps(kLimiterThreshold))) != 0;
        for (; k < count && !any; ++k)
            any = std::fabs(samples[k]) > kLimiterThreshold;
        if (!any)
            return;
    }
    LimitPeaks(samples, count);
}

bool BaseController::HasWideLimiter()
{
    return gWideVectors;
}

void BaseController::LimitPeaks(float* samples, int32_t count)
{
    int32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        // Most blocks stay below the threshold: test four samples before touching any.
        const float peak = std::max(std::max(std::fabs(samples[i]), std::fabs(samples[i + 1])),
                                    std::max(std::fabs(samples[i + 2]), std::fabs(samples[i + 3])));
        if (peak <= kLimiterThreshold)
            continue;
        for (int32_t k = i; k < i + 4; ++k)
            samples[k] = LimitSample(samples[k]);
    }
    for (; i < count; ++i)
        samples[i] = LimitSample(samples[i]);
}

// End of every block: the preview joins the first output bus, then every output is limited.
QNX_AUDIO_BLOCK_CODE
void BaseController::FinishOutputs(Vst::ProcessData& data)
{
    if (mPreviewPlayer != nullptr && data.numOutputs > 0 && data.outputs != nullptr && data.numSamples > 0
        && data.outputs[0].channelBuffers32 != nullptr)
    {
        Vst::AudioBusBuffers& bus = data.outputs[0];
        bool complete = true;
        for (int32 ch = 0; ch < bus.numChannels; ++ch)
            complete = complete && bus.channelBuffers32[ch] != nullptr;
        if (complete)
            mPreviewPlayer->MixPreview(bus.channelBuffers32, std::min<int32>(bus.numChannels, 2), data.numSamples);
    }
    if (data.outputs == nullptr)
        return;
    for (int32 b = 0; b < data.numOutputs; ++b)
        if (data.outputs[b].channelBuffers32 != nullptr)
            for (int32 ch = 0; ch < data.outputs[b].numChannels; ++ch)
                SoftLimit(data.outputs[b].channelBuffers32[ch], data.numSamples, mWideLimiter);
}

// Processing set-up of the preview (creates the player when the product wants previews).
void BaseController::SetUpPresetPreview(int32_t maxBlockSize, double sampleRate)
{
    if (mPreviewPlayer == nullptr && UsesPresetPreviewPlayer())
        mPreviewPlayer = std::make_unique<PresetPreviewPlayer>(); // its sources are released by timer 4
    if (mPreviewPlayer != nullptr)
        mPreviewPlayer->SetUp(maxBlockSize, sampleRate);
}

// The preset audio preview: the address of a preset's demo, and playing it or fading it out
// (message thread; nothing happens when the product does not ask for previews).
void BaseController::SetPresetPreviewUrl(const std::string& url)
{
    if (mPreviewPlayer != nullptr)
        mPreviewPlayer->SetPreviewUrl(url);
}

void BaseController::PlayPresetPreview(bool play)
{
    if (mPreviewPlayer == nullptr)
        return;
    // While a demo plays, the message listener's timer 4 frees the sources the audio thread let go.
    if (play)
        StartControllerTimer(BaseControllerMessageListener::kTimerPreview, kPreviewReleasePeriodMs);
    mPreviewPlayer->StartPreview(play);
}

// Frees the preview's sources the audio thread no longer uses; stops timer 4 once the
// preview is idle (message thread).
void BaseController::ReleasePreviewSources()
{
    if (mPreviewPlayer == nullptr || mPreviewPlayer->ReleaseUnusedSources())
        StopControllerTimer(BaseControllerMessageListener::kTimerPreview);
}
// ----- Processing -----

bool BaseController::AcceptsBusArrangements(const SpeakerArrangement* inputs, int32 numIns,
                                            const SpeakerArrangement* outputs, int32 numOuts)
{
    // Only the first arrangement of each side counts; the counts only say whether there is one.
    const auto stereoOrAbsent = [](const SpeakerArrangement* list, int32 count) {
        return count <= 0 || list == nullptr || SpeakerArr::getChannelCount(list[0]) == 2;
    };
    return stereoOrAbsent(inputs, numIns) && stereoOrAbsent(outputs, numOuts);
}

tresult PLUGIN_API BaseController::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                      SpeakerArrangement* outputs, int32 numOuts)
{
    return AcceptsBusArrangements(inputs, numIns, outputs, numOuts) ? kResultOk : kResultFalse;
}

// The latency of slot 0's processor: its own report from interface version 4 on, else its
// rebuffer block size; 0 without one.
uint32 PLUGIN_API BaseController::getLatencySamples()
{
    PlugInHandler* handler = mPlugInsManager != nullptr ? mPlugInsManager->GetHandler(0) : nullptr;
    if (handler == nullptr)
        return 0;
    const Processor::Info_V5& info = handler->GetProcessorInfo();
    if (info.mInterfaceVersion >= 4)
        if (auto* v4 = dynamic_cast<Processor::IProcessor_V4*>(handler->GetProcessor()))
            return v4->GetLatencySamples();
    return info.mBlockSize;
}

tresult PLUGIN_API BaseController::setupProcessing(ProcessSetup& setup)
{
    KLOG("init", kLogNotice, Located(__LINE__, "setupProcessing"));
    tresult result = kResultOk;
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue)
    {
        KLOG("init", kLogError, Located(__LINE__, "setupProcessing"), "AudioEffect::setupProcessing failed ");
        result = kResultFalse; // the rest of the set-up still follows the offered rate
    }
    else
        processSetup = setup;

    // Rates above the engine's limit are run at the limit, and the user is told once.
    double rate = setup.sampleRate;
    if (!(rate <= kMaxSampleRate))
    {
        // Told once per change from a supported rate, not at every set-up at the same rate.
        if (mProcessing.mSupportedSampleRate.exchange(false) && mMessages.Listener() != nullptr)
            mMessages.Listener()->PostMessageToMessageQueue(BaseControllerMessageListener::kDeferredAction,
                                                        [this] { ShowSampleRateWarning(); });
        rate = kMaxSampleRate;
    }
    else
    {
        mProcessing.mSupportedSampleRate = true;
    }
    if (!(rate > 0.0))
        rate = 44100.0; // a host that offers no rate: keep the fades and streams finite
    mProcessing.mWorkingSampleRate = rate;

    if (mMixer != nullptr)
    {
        const bool fixedBlock = mHostKind == "Standalone Korvane" && setup.maxSamplesPerBlock >= 1
            && setup.maxSamplesPerBlock <= 4095;
        mMixer->SetSampleRate(fixedBlock ? static_cast<uint32_t>(setup.maxSamplesPerBlock) : 0, fixedBlock,
                              static_cast<float>(rate));
    }
    else
        KLOG("init", kLogError, Located(__LINE__, "setupProcessing"), "No plugin mixer at this stage ");

    BindAllEngineValueStreams();

    SetUpPresetPreview(setup.maxSamplesPerBlock, rate);
    mRunState.mFadeStep = {static_cast<float>(200.0 / rate), static_cast<float>(0.5 / rate)};
    return result;
}

tresult PLUGIN_API BaseController::setActive(TBool state)
{
    if (mMixer != nullptr)
        mMixer->SetSlotThreadRunning(state != 0);
    if (state == 0)
    {
        // An interrupted switch counts as done: the next request or timer tick releases what it
        // left; no fade survives. Without processing no audio thread serves switches any more.
        mSlotSwitches->Records().Deactivate(mRunState);
        mProcessing.mIsProcessing = false;
    }
    if (state != 0 && IsAAXWrapper())
        if (auto panic = FindParamId("Panic"))
        {
            SetParamValue(kOriginController, *panic, 1.0f);
            SetParamValue(kOriginController, *panic, 0.0f);
        }
    SingleComponentEffect::setActive(state);
    return kResultOk;
}

tresult PLUGIN_API BaseController::setProcessing(TBool state)
{
    mProcessing.mIsProcessing = state != 0;
    return kResultOk;
}

void BaseController::ClearOutputs(ProcessData& data)
{
    if (data.outputs == nullptr || data.numSamples <= 0)
        return;
    for (int32 bus = 0; bus < data.numOutputs; ++bus)
        if (data.outputs[bus].channelBuffers32 != nullptr)
            for (int32 ch = 0; ch < data.outputs[bus].numChannels; ++ch)
                if (float* channel = data.outputs[bus].channelBuffers32[ch])
                    std::memset(channel, 0, sizeof(float) * static_cast<size_t>(data.numSamples));
}

QNX_AUDIO_BLOCK_CODE
void BaseController::RunBlock(ProcessData& data)
{
    if (data.numSamples <= 0 || data.numOutputs <= 0 || data.outputs == nullptr)
    {
        // No audio to render, but the host's parameter changes still reach the processors.
        if (data.inputParameterChanges != nullptr && mProcessing.mMixerOpen.load() && mMixer != nullptr)
            mMixer->ProcessParametersOnly(data.inputParameterChanges);
        return;
    }
    bool processed = false;
    if (mProcessing.mMixerOpen.load() && mMixer != nullptr && mPlugInsManager != nullptr && !mProcessing.mPresetStateLoading.load())
    {
        mSlotSwitches->ServeSlotSwitches(*mPlugInsManager, mRunState);
        processed = mMixer->Process(data, mRunState);
        mSlotSwitches->AdvanceSlotRamps(*mPlugInsManager, mRunState, data.numSamples);
    }
    if (!processed || !mInitialized)
        ClearOutputs(data);
}

void BaseController::ReportProcessFailure(int line)
{
    CLog* log = CLog::GetInstance();
    log->LogFormat("internal", 8, kLogError, "assert fail  => ", "false", "\n", "at file : ",
                   Korvane::FileNameFromPath(__FILE__, "/", 1), ":", line, "\n",
                   "Unknown error in BaseController process");
    log->RaiseAssert("internal", 8, "false", 5);
}

QNX_AUDIO_BLOCK_CODE
tresult PLUGIN_API BaseController::process(ProcessData& data)
{
    PrefetchAudioBlockCode();
    PlugInHandler::PrefetchProcessorBlockCode();
    // Nothing the audio thread reads next depends on the message thread seeing these first.
    SetFromAudio(mProcessing.mProcessFlag);
    // Only a block with audio runs the switch-over's audio side; a parameter flush of a stopped
    // host (no samples) must not make the message thread wait for blocks that do not come.
    if (data.numSamples > 0 && data.numOutputs > 0 && data.outputs != nullptr)
        SetFromAudio(mProcessing.mIsProcessing);
    tresult answer = kResultOk;
    mProcessing.mBlocksInMixer.Enter();
    try
    {
        RunBlock(data);
    }
    catch (...)
    {
        answer = kResultFalse;
        ClearOutputs(data); // what a failed block left in the outputs is not sound
        try
        {
            ReportProcessFailure(__LINE__);
        }
        catch (...)
        {
        }
    }
    mProcessing.mBlocksInMixer.Leave();
    FinishOutputs(data);
    return answer;
}
} // namespace Korvane::WrapperLib
