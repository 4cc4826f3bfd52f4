#pragma once
// One feedback stream from the audio side to its GUI readers: 0.2 s of floats at the sample rate.

#include "DeclarativeUI/IValueStream.h"
#include "VST3/host/TimedLock.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Korvane::WrapperLib
{
/// A single-producer single-consumer float ring behind the readers' lock. The ring is replaced
/// whole when the rate changes; the lock keeps readers off a ring that is being replaced, and a
/// reader waiting for it is woken by its release. The pusher (audio thread) has a one-byte flag of
/// its own that only the replacement takes, so a reader in the middle of a pop never costs it a
/// block; it never waits: while the ring is being replaced it drops the block. The GUI reads it as
/// a value stream, through Pop only. Every wait ends at the stream's bound, with a log line.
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

    /// How long a reader or the replacement waits for the ring unless told otherwise: a pop or a
    /// push holds it for microseconds, so only a holder that never lets go meets it.
    static constexpr std::chrono::milliseconds kWaitBound {500};

    /// Sizes the ring for 0.2 s at `rate`; waits while a reader or the pusher is at the ring, at
    /// most the bound each. A wait that ends unmet is logged and keeps the ring and its rate (the
    /// next call for a new rate tries again).
    /// Message thread or the host's set-up thread.
    void SetSampleRate(float rate);
    float GetSampleRate() const override { return mSampleRate.load(std::memory_order_acquire); }
    std::size_t GetCapacity() const;
    /// Audio side: pushes a block unless the ring is being replaced; answers the count pushed.
    std::size_t Push(const float* values, std::size_t count);
    /// Reader side: pops up to `count` values under the lock (null `values`: discards them); 0,
    /// logged, when the lock stays held to the bound's end.
    std::size_t Pop(float* values, std::size_t count) override;
    /// Reader side: the values waiting, under the lock (0, logged, as Pop).
    std::size_t GetAvailable() override;
    /// The longest each wait lasts (kWaitBound unless set). Any thread.
    void SetWaitBound(std::chrono::milliseconds bound) { mWaitBound.store(bound.count(), std::memory_order_relaxed); }

private:
    friend class StreamFifoHolder;

    std::chrono::milliseconds GetWaitBound() const
    {
        return std::chrono::milliseconds(mWaitBound.load(std::memory_order_relaxed));
    }
    /// Reader side: takes the readers' lock within the bound; false, logged, when it stays held.
    bool LockForReading(std::unique_lock<TimedLock>& lock, const char* what);
    void ReleasePusher() { mPushBusy.store(0, std::memory_order_release); }

    /// Held by a reader or the replacement.
    TimedLock mBusy;
    /// Held by the pusher or the replacement.
    std::atomic<uint8_t> mPushBusy {0};
    std::unique_ptr<Ring> mRing;
    std::atomic<float> mSampleRate {0.0f};
    std::atomic<std::chrono::milliseconds::rep> mWaitBound {kWaitBound.count()};
};
} // namespace Korvane::WrapperLib
