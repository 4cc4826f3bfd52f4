#pragma once
// The steps of the keyboard's browse encoders as the audio side takes them from the host's
// blocks. A host hands the edit controller only a helper parameter's latest value, when its
// message thread comes to it: two "+1"s of two blocks may reach it as one value, or a "+1" as
// the value it already had. Every point of a block is a step here: each encoder's counts of
// steps up and down only grow (audio thread), and the message thread takes the steps as the
// difference from the counts it took last.

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>

namespace Korvane::WrapperLib
{
class EncoderStepCount
{
public:
    /// The encoders: "Browse Preset" and "Browse Filter".
    static constexpr std::size_t kEncoders = 2;

    /// Message thread: the parameter id that encoder `encoder` drives (-1: none).
    void SetEncoderParam(std::size_t encoder, int64_t id)
    {
        if (encoder < kEncoders)
            mParams[encoder].store(id, std::memory_order_release);
    }

    /// Audio thread: the encoder whose parameter is `paramId`, or -1.
    int32_t EncoderOf(int64_t paramId) const
    {
        if (paramId < 0)
            return -1;
        for (std::size_t e = 0; e < kEncoders; ++e)
            if (mParams[e].load(std::memory_order_acquire) == paramId)
                return static_cast<int32_t>(e);
        return -1;
    }

    /// Audio thread: one message of the encoder at `value` (0..1, its centre 64/127: above it a
    /// step up, below it a step down; the centre and 0 are no step).
    void Count(int32_t encoder, float value)
    {
        if (encoder < 0 || static_cast<std::size_t>(encoder) >= kEncoders || value == 0.0f)
            return;
        const auto ticks = static_cast<int32_t>(std::lround(value * 127.0f)) - 64;
        if (ticks > 0)
            mUp[static_cast<std::size_t>(encoder)].fetch_add(1, std::memory_order_acq_rel);
        else if (ticks < 0)
            mDown[static_cast<std::size_t>(encoder)].fetch_add(1, std::memory_order_acq_rel);
    }

    /// Message thread: the steps counted since the last call (up positive); `encoder` valid.
    int64_t TakeSteps(std::size_t encoder)
    {
        const uint64_t up = mUp[encoder].load(std::memory_order_acquire);
        const uint64_t down = mDown[encoder].load(std::memory_order_acquire);
        const auto steps = static_cast<int64_t>(up - mTakenUp[encoder]) - static_cast<int64_t>(down - mTakenDown[encoder]);
        mTakenUp[encoder] = up;
        mTakenDown[encoder] = down;
        return steps;
    }

private:
    std::array<std::atomic<int64_t>, kEncoders> mParams {{{-1}, {-1}}};
    std::array<std::atomic<uint64_t>, kEncoders> mUp {};
    std::array<std::atomic<uint64_t>, kEncoders> mDown {};
    std::array<uint64_t, kEncoders> mTakenUp {}; ///< message thread
    std::array<uint64_t, kEncoders> mTakenDown {};
};
} // namespace Korvane::WrapperLib
