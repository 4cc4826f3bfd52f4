#pragma once
// Output data messages of one slot with their payloads in a byte arena, so that payloads up to
// 8192 bytes travel from the audio side to the message thread without a heap allocation.

#include "KorvaneProcessor/datamanager/SpscQueue.h"

#include <Processor/IProcessor.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace Korvane::WrapperLib
{
/// A ring of 512 DataMessage records plus a 40961-byte arena. The producer (audio side)
/// allocates payloads strictly in order; the consumer (message thread) frees them in the same
/// order. A position of 32769 or more marks a wrap: the next payload starts at offset 0.
class ArenaMessageQueue
{
public:
    static constexpr std::size_t kMessageCapacity = 512;
    static constexpr std::size_t kArenaSize = 40961;
    static constexpr uint64_t kWrapPosition = 32769;
    static constexpr uint64_t kMaxArenaPayload = 8192;

    /// `pending`, when given, is raised after every push (see FlaggedSpscQueue).
    explicit ArenaMessageQueue(std::atomic<bool>* pending = nullptr);
    ~ArenaMessageQueue();
    ArenaMessageQueue(const ArenaMessageQueue&) = delete;
    ArenaMessageQueue& operator=(const ArenaMessageQueue&) = delete;

    /// Producer: room for a payload of `size` bytes in the arena, or null (no room, or larger
    /// than 8192 bytes).
    uint8_t* Allocate(uint64_t size);

    /// Producer / consumer ends of the message ring. A message travels with the edit stamp of
    /// the block that produced it (see ParamEditStamps).
    bool Push(const Processor::DataMessage& message, uint64_t stamp = 0)
    {
        if (!mMessages.Push(StampedMessage {message, stamp}))
            return false;
        if (mPending != nullptr)
            mPending->store(true, std::memory_order_release);
        return true;
    }
    bool Pop(Processor::DataMessage& message, uint64_t* stamp = nullptr)
    {
        StampedMessage stamped;
        if (!mMessages.Pop(stamped))
            return false;
        message = stamped.mMessage;
        if (stamp != nullptr)
            *stamp = stamped.mStamp;
        return true;
    }
    std::size_t Size() const { return mMessages.Size(); }
    std::size_t FreeSpace() const { return mMessages.FreeSpace(); }

    /// Consumer: where the next arena payload must start (base + read, or base after a wrap).
    const uint8_t* ExpectedNext() const;

    /// Consumer: releases a popped message's payload (arena: moves the read position; heap:
    /// free) and clears the record. Throws std::logic_error "invalid free" for a null payload and
    /// "double free" for an arena payload out of order.
    void Free(Processor::DataMessage& message);

    /// Consumer: after a discipline error, treats everything up to and including the message's
    /// arena payload as freed, so the arena keeps working. Answers false when the payload does
    /// not lie in the arena (nothing to resynchronise).
    bool ResyncAfter(const Processor::DataMessage& message);

    /// True when the pointer lies in this queue's arena.
    bool IsInArena(const void* data) const;

    uint64_t GetReadPosition() const { return mRead.load(std::memory_order_acquire); }
    uint64_t GetWritePosition() const { return mWrite.load(std::memory_order_acquire); }
    const uint8_t* GetArenaBase() const { return mArena.get(); }

private:
    struct StampedMessage
    {
        Processor::DataMessage mMessage;
        uint64_t mStamp;
    };
    SpscQueue<StampedMessage, kMessageCapacity> mMessages;
    std::unique_ptr<uint8_t[]> mArena;
    std::atomic<uint64_t> mRead {0};
    std::atomic<uint64_t> mWrite {0};
    std::atomic<bool>* mPending = nullptr;
};
} // namespace Korvane::WrapperLib
