#pragma once
// The ring through which MIDI from the synthesizer's input thread reaches the message thread.

#include <MappedBlock.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Korvane::QuartonyxEditor
{

/// One incoming MIDI message: up to 8 bytes inline, longer ones (SysEx) in a heap block.
struct MidiInputQueueEntry
{
    std::array<uint8_t, 8> inlineData {};
    std::unique_ptr<uint8_t[]> heapData;
    double timeStamp = 0.0;
    int32_t size = 0;

    const uint8_t* Data() const { return size > 8 ? heapData.get() : inlineData.data(); }
};

/// Single-producer single-consumer lock-free ring of 65,536 messages: two whole screens of the
/// synthesizer (32,768 control changes each) fit, so a screen arriving at full speed while the
/// message thread is held up is kept whole. The producer (the MIDI input thread) never blocks
/// nor takes a lock; it allocates only for messages longer than 8 bytes. When the ring is full
/// the message is dropped, the overflow is logged once and every message is dropped until the
/// consumer's next drain; every dropped message is counted. Its 2 MiB of slots are a mapped block
/// (MappedBlock.h), not one of the host's heap.
class MidiInputRing
{
public:
    static constexpr std::size_t kCapacity = 65536;

    MidiInputRing();
    MidiInputRing(const MidiInputRing&) = delete;
    MidiInputRing& operator=(const MidiInputRing&) = delete;

    /// Producer side. False when the message was dropped.
    bool Push(const uint8_t* data, int32_t size, double timeStamp);

    /// Consumer side: hands every queued message to `sink` in arrival order, then clears the
    /// overflow condition. Answers the number of messages handed on. With `holds`, asked before
    /// each message: once it answers true the drain ends there, and that message and those after
    /// it stay queued, in their order, for a later drain; the overflow condition is then kept.
    std::size_t Drain(const std::function<void(const uint8_t* data, int32_t size, double timeStamp)>& sink,
                      const std::function<bool()>& holds = {});

    bool HasOverflowed() const { return mOverflow.load(std::memory_order_acquire); }
    /// Consumer side: whether no message waits for a drain.
    bool IsEmpty() const { return mRead.load(std::memory_order_acquire) == mWrite.load(std::memory_order_acquire); }
    /// The messages dropped so far (any thread).
    uint64_t GetDroppedCount() const { return mDropped.load(std::memory_order_acquire); }

private:
    static constexpr std::size_t kSlots = kCapacity + 1;

    std::vector<MidiInputQueueEntry, MappedAllocator<MidiInputQueueEntry>> mEntries;
    alignas(64) std::atomic<std::size_t> mWrite {0};
    alignas(64) std::atomic<std::size_t> mRead {0};
    alignas(64) std::atomic<bool> mOverflow {false};
    std::atomic<uint64_t> mDropped {0};
};

} // namespace Korvane::QuartonyxEditor
