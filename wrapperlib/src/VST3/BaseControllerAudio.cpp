// The audio side of BaseController that the editor bridge adds: the preset audio preview mixed
// into the first output bus, and the soft limiter of every output.

#include "VST3/BaseController.h"

#include "VST3/PresetPreviewPlayer.h"

#include <cmath>

using namespace Steinberg;

namespace Korvane::WrapperLib
{
namespace
{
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

void BaseController::SoftLimit(float* samples, int32_t count)
{
    if (samples == nullptr)
        return;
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
                SoftLimit(data.outputs[b].channelBuffers32[ch], data.numSamples);
}

void BaseController::SetUpPresetPreview(int32_t maxBlockSize, double sampleRate)
{
    if (mPreviewPlayer == nullptr && WantsPresetPreview())
        mPreviewPlayer = std::make_unique<PresetPreviewPlayer>(nullptr, PresetPreviewPlayer::StreamOpener {}, true);
    if (mPreviewPlayer != nullptr)
        mPreviewPlayer->SetUp(maxBlockSize, sampleRate);
}

void BaseController::SetPresetPreviewUrl(const std::string& url)
{
    if (mPreviewPlayer != nullptr)
        mPreviewPlayer->SetPreviewUrl(url);
}

void BaseController::PlayPresetPreview(bool play)
{
    if (mPreviewPlayer != nullptr)
        mPreviewPlayer->StartPreview(play);
}
} // namespace Korvane::WrapperLib
