#pragma once
// What the controller keeps of its audio processing between the host's calls. Private to the
// controller's sources and its header.

#include "VST3/host/MixerBlockCount.h"

#include <atomic>
#include <cstdint>

namespace Korvane::WrapperLib
{
/// The processing flags of a controller, read on the audio thread and set by the host's
/// processing calls and the preset loads.
struct ControllerProcessingState
{
    // First what every block reads, together.
    /// Set by each `process` call, taken by TestAndClearProcessFlag.
    std::atomic<bool> mProcessFlag {false};
    /// Set while a preset state is applied to the parameters: blocks then skip the engine.
    std::atomic<bool> mPresetStateLoading {false};
    std::atomic<bool> mMixerOpen {false};
    std::atomic<bool> mIsProcessing {false};
    /// The time-stamp counter when the last block started (audio thread only): whether the next
    /// one follows it closely enough to find its code in the caches still.
    uint64_t mLastBlockStartCount = 0;
    /// Audio blocks inside the mixer right now; the processors are torn down only at 0.
    MixerBlockCount mBlocksInMixer;
    double mWorkingSampleRate = 0.0;
    bool mProcessorsRunning = false;
    std::atomic<bool> mSupportedSampleRate {true};
};
} // namespace Korvane::WrapperLib
