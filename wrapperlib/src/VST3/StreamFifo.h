#pragma once
// One feedback stream from the audio side to its GUI readers: 0.2 s of floats at the sample rate.

#include "DeclarativeUI/IValueStream.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Korvane::WrapperLib
{
/// A single-producer single-consumer float ring behind a one-byte busy flag. The ring is
/// replaced whole when the rate changes; the flag keeps readers off a ring that is being
/// replaced. The pusher (audio thread) has a flag of its own that only the replacement takes, so
/// a reader in the middle of a pop never costs it a block; it never waits: while the ring is
/// being replaced it drops the block. The GUI reads it as a value stream, through Pop only.
class StreamFifo : public JuceKorvaneLib::DeclarativeUI::IValueStream
{
public:
    /// A bounded float ring (capacity c uses c + 1 slots).
    class Ring
    {
    public:
        explicit Ring(std::size_t capacity) : mSlots(capacity + 1) {}
        /// Pushes as many values as fit; answers how many.
        std::size_t Push(const float* values, std::size_t count);
        /// Pops up to `count` values; answers how many.
        std::size_t Pop(float* values, std::size_t count);
        std::size_t GetCapacity() const { return mSlots.size() - 1; }
        std::size_t GetSize() const;

    private:
        alignas(64) std::atomic<std::size_t> mWrite {0};
        alignas(64) std::atomic<std::size_t> mRead {0};
        std::vector<float> mSlots;
    };

    StreamFifo() = default;
    StreamFifo(const StreamFifo&) = delete;
    StreamFifo& operator=(const StreamFifo&) = delete;

    /// Sizes the ring for 0.2 s at `rate`; waits (1 ms steps) while a reader or the pusher is at
    /// the ring.
    /// Message thread or the host's set-up thread.
    void SetSampleRate(float rate);
    float GetSampleRate() const override { return mSampleRate.load(std::memory_order_acquire); }
    std::size_t GetCapacity() const;
    /// Audio side: pushes a block unless the ring is being replaced; answers the count pushed.
    std::size_t Push(const float* values, std::size_t count);
    /// Reader side: pops up to `count` values under the flag (null `values`: discards them).
    std::size_t Pop(float* values, std::size_t count) override;
    /// Reader side: the values waiting, under the flag.
    std::size_t GetAvailable() override;

private:
    static void Acquire(std::atomic<uint8_t>& flag);
    static void Release(std::atomic<uint8_t>& flag) { flag.store(0, std::memory_order_release); }

    /// Held by a reader or the replacement.
    std::atomic<uint8_t> mBusy {0};
    /// Held by the pusher or the replacement.
    std::atomic<uint8_t> mPushBusy {0};
    std::unique_ptr<Ring> mRing;
    std::atomic<float> mSampleRate {0.0f};
};
} // namespace Korvane::WrapperLib
