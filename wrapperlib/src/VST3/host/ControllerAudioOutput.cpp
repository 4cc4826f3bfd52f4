// The output stage of a controller's blocks: the preset audio preview joins the first output bus,
// then the soft limiter bends every output's peaks.

#include "VST3/host/ControllerAudioOutput.h"
#include "AudioBlockCode.h"

#include "VST3/presets/PresetPreviewPlayer.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <emmintrin.h>
#include <immintrin.h>

namespace Korvane::WrapperLib
{
namespace
{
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

ControllerAudioOutput::ControllerAudioOutput(std::function<void(bool run)> runReleaseTimer)
    : mRunReleaseTimer(std::move(runReleaseTimer))
{
}

ControllerAudioOutput::~ControllerAudioOutput() = default;

QNX_AUDIO_BLOCK_REST
void ControllerAudioOutput::SoftLimit(float* samples, int32_t count)
{
    SoftLimit(samples, count, gWideVectors);
}

// The wide pass of SoftLimit: as the narrow one below, 32 samples a turn in four lanes of
// eight. The largest magnitudes never hold a NaN (the maximum answers the peak so far when the
// sample is one), so they combine in any order.
ControllerAudioOutput::LimiterFactors ControllerAudioOutput::MakeLimiterFactors()
{
    LimiterFactors factors {};
    const uint32_t magnitude = 0x7fffffff;
    std::memcpy(&factors.mMagnitude, &magnitude, sizeof(magnitude));
    factors.mThreshold = kLimiterThreshold;
    return factors;
}

namespace
{
// Made when the module is loaded, as the wide pass's choice is: a first call on the audio thread
// then meets no guarded initialisation.
const ControllerAudioOutput::LimiterFactors gLimiterFactors = ControllerAudioOutput::MakeLimiterFactors();
} // namespace

bool ControllerAudioOutput::AnyAboveThresholdWide(const float* samples, int32_t count)
{
    return AnyAboveThresholdWide(samples, count, gLimiterFactors);
}

QNX_AUDIO_BLOCK_CODE __attribute__((target("avx")))
bool ControllerAudioOutput::AnyAboveThresholdWide(const float* samples, int32_t count, const LimiterFactors& factors)
{
    const __m256 magnitude = _mm256_broadcast_ss(&factors.mMagnitude);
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
    bool any = _mm256_movemask_ps(_mm256_cmp_ps(peak, _mm256_broadcast_ss(&factors.mThreshold), _CMP_GT_OQ)) != 0;
    for (; k < count && !any; ++k)
        any = std::fabs(samples[k]) > factors.mThreshold;
    return any;
}

bool ControllerAudioOutput::HasWideLimiter()
{
    return gWideVectors;
}

QNX_AUDIO_BLOCK_REST
void ControllerAudioOutput::SoftLimit(float* samples, int32_t count, bool wide)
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

void ControllerAudioOutput::LimitPeaks(float* samples, int32_t count)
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

void ControllerAudioOutput::ClearOutputs(Steinberg::Vst::ProcessData& data)
{
    using Steinberg::int32;
    if (data.outputs == nullptr || data.numSamples <= 0)
        return;
    for (int32 bus = 0; bus < data.numOutputs; ++bus)
        if (data.outputs[bus].channelBuffers32 != nullptr)
            for (int32 ch = 0; ch < data.outputs[bus].numChannels; ++ch)
                if (float* channel = data.outputs[bus].channelBuffers32[ch])
                    std::memset(channel, 0, sizeof(float) * static_cast<size_t>(data.numSamples));
}

// End of every block: the preview joins the first output bus, then every output is limited.
QNX_AUDIO_BLOCK_CODE
void ControllerAudioOutput::Finish(Steinberg::Vst::ProcessData& data)
{
    using Steinberg::int32;
    // The player's words lie here: a block with no preview reads none of its lines.
    if (mPreviewPlayer != nullptr && !mPreviewWords.Idle())
        MixPreviewIntoFirstBus(data);
    if (data.outputs == nullptr)
        return;
    for (int32 b = 0; b < data.numOutputs; ++b)
        if (data.outputs[b].channelBuffers32 != nullptr)
            for (int32 ch = 0; ch < data.outputs[b].numChannels; ++ch)
            {
                float* samples = data.outputs[b].channelBuffers32[ch];
                if (!mWideLimiter)
                    SoftLimit(samples, data.numSamples, false);
                else if (samples != nullptr && AnyAboveThresholdWide(samples, data.numSamples, mLimiterFactors))
                    LimitPeaks(samples, data.numSamples);
            }
}

QNX_AUDIO_BLOCK_REST
void ControllerAudioOutput::MixPreviewIntoFirstBus(Steinberg::Vst::ProcessData& data)
{
    using Steinberg::int32;
    if (data.numOutputs <= 0 || data.outputs == nullptr || data.numSamples <= 0 || data.outputs[0].channelBuffers32 == nullptr)
        return;
    Steinberg::Vst::AudioBusBuffers& bus = data.outputs[0];
    bool complete = true;
    for (int32 ch = 0; ch < bus.numChannels; ++ch)
        complete = complete && bus.channelBuffers32[ch] != nullptr;
    if (complete)
        mPreviewPlayer->MixPreview(bus.channelBuffers32, std::min<int32>(bus.numChannels, 2), data.numSamples);
}

void ControllerAudioOutput::MakePreviewPlayer(bool wanted)
{
    if (mPreviewPlayer == nullptr && wanted)
    {
        mPreviewPlayer = std::make_unique<PresetPreviewPlayer>(); // its sources are released by the release timer
        mPreviewPlayer->PlaceBlockWords(mPreviewWords);
    }
}

void ControllerAudioOutput::SetUp(int32_t maxBlockSize, double sampleRate, bool wantsPreview)
{
    MakePreviewPlayer(wantsPreview);
    if (mPreviewPlayer != nullptr)
        mPreviewPlayer->SetUp(maxBlockSize, sampleRate);
}

void ControllerAudioOutput::SetPresetPreviewUrl(const std::string& url)
{
    if (mPreviewPlayer != nullptr)
        mPreviewPlayer->SetPreviewUrl(url);
}

void ControllerAudioOutput::PlayPresetPreview(bool play)
{
    if (mPreviewPlayer == nullptr)
        return;
    // While a demo plays, the release timer frees the sources the audio thread let go.
    if (play)
        mRunReleaseTimer(true);
    mPreviewPlayer->StartPreview(play);
}

void ControllerAudioOutput::ReleasePreviewSources()
{
    if (mPreviewPlayer == nullptr || mPreviewPlayer->ReleaseUnusedSources())
        mRunReleaseTimer(false);
}
} // namespace Korvane::WrapperLib
