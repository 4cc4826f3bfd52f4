#pragma once
// The end of every audio block of a controller: the preset audio preview mixed into the first
// output bus, then the soft limiter on every output; and the preview player itself.

#include "VST3/presets/PreviewBlockWords.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Steinberg::Vst
{
struct ProcessData;
}

namespace Korvane::WrapperLib
{
class PresetPreviewPlayer;

/// The controller's output stage.
///
/// Threads: `Finish` and the static helpers run on the audio thread and neither allocate nor
/// block; `SetUp` runs in the host's processing set-up; the preview's address, playing and the
/// release of its sources run on the message thread.
class ControllerAudioOutput
{
public:
    /// `runReleaseTimer(true)` starts the message thread's periodic release of the preview's
    /// sources (every kPreviewReleasePeriodMs), `runReleaseTimer(false)` stops it.
    explicit ControllerAudioOutput(std::function<void(bool run)> runReleaseTimer);
    ~ControllerAudioOutput();
    ControllerAudioOutput(const ControllerAudioOutput&) = delete;
    ControllerAudioOutput& operator=(const ControllerAudioOutput&) = delete;

    static constexpr int kPreviewReleasePeriodMs = 50;

    /// Soft limiter: samples up to +8 dBFS pass unchanged, louder ones bend smoothly towards
    /// +12 dBFS, which they never exceed. In place; audio thread.
    static void SoftLimit(float* samples, int32_t count);
    /// SoftLimit with the pass over the samples chosen: `wide` (256-bit instructions) only where
    /// the processor has them (tests run both on one block).
    static void SoftLimit(float* samples, int32_t count, bool wide);
    /// Whether this processor runs SoftLimit's wide pass.
    static bool HasWideLimiter();
    /// SoftLimit's bending of the samples above the threshold, in a block that has some.
    static void LimitPeaks(float* samples, int32_t count);
    /// The wide pass's two factors: the magnitude mask (its bits as a float) and the threshold.
    struct LimiterFactors
    {
        float mMagnitude;
        float mThreshold;
    };
    static LimiterFactors MakeLimiterFactors();
    /// SoftLimit's wide pass: whether a sample's magnitude lies above the threshold.
    static bool AnyAboveThresholdWide(const float* samples, int32_t count);
    /// The same with the factors read from `factors` (in a line the block reads anyway) rather
    /// than from the library's constant pool.
    static bool AnyAboveThresholdWide(const float* samples, int32_t count, const LimiterFactors& factors);
    /// Silences every output channel of the block.
    static void ClearOutputs(Steinberg::Vst::ProcessData& data);

    /// End of every block: the preview joins the first output bus, then every output is limited.
    void Finish(Steinberg::Vst::ProcessData& data);
    /// Processing set-up of the preview; the player is made at the first set-up when
    /// `wantsPreview` (the product offers audio previews).
    void SetUp(int32_t maxBlockSize, double sampleRate, bool wantsPreview);
    /// Makes the preview player when `wanted` and there is none yet.
    void MakePreviewPlayer(bool wanted);

    /// The preset audio preview: the demo's address, play or fade out (nothing without a
    /// player). Message thread.
    void SetPresetPreviewUrl(const std::string& url);
    void PlayPresetPreview(bool play);
    /// Frees the preview's sources the audio thread no longer uses; stops the release timer once
    /// the preview is idle. Message thread.
    void ReleasePreviewSources();
    PresetPreviewPlayer* GetPreviewPlayer() const { return mPreviewPlayer.get(); }

private:
    /// Finish's part while a preview plays: the preview joins the first output bus.
    void MixPreviewIntoFirstBus(Steinberg::Vst::ProcessData& data);

    /// SoftLimit's pass for this processor and its factors, beside the preview player every
    /// block looks at.
    const bool mWideLimiter = HasWideLimiter();
    const LimiterFactors mLimiterFactors = MakeLimiterFactors();
    /// The player's block words (PresetPreviewPlayer::PlaceBlockWords), beside its address: a
    /// block with no preview reads no line of the player. Made before the player, gone after it.
    PreviewBlockWords mPreviewWords;
    std::unique_ptr<PresetPreviewPlayer> mPreviewPlayer;
    std::function<void(bool run)> mRunReleaseTimer;
};
} // namespace Korvane::WrapperLib
