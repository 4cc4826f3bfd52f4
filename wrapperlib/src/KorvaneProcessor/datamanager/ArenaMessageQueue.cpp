#include "KorvaneProcessor/datamanager/ArenaMessageQueue.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace Korvane::WrapperLib
{
ArenaMessageQueue::ArenaMessageQueue(std::atomic<bool>* pending) : mArena(new uint8_t[kArenaSize]()), mPending(pending)
{
}

ArenaMessageQueue::~ArenaMessageQueue() = default;

uint8_t* ArenaMessageQueue::Allocate(uint64_t size)
{
    if (size > kMaxArenaPayload)
        return nullptr;
    const uint64_t read = mRead.load(std::memory_order_acquire);
    const uint64_t write = mWrite.load(std::memory_order_relaxed);
    if (write >= read)
    {
        if (write < kWrapPosition)
        {
            mWrite.store(write + size, std::memory_order_release);
            return mArena.get() + write;
        }
        if (size < read)
        {
            mWrite.store(size, std::memory_order_release);
            return mArena.get();
        }
        return nullptr;
    }
    if (write <= kWrapPosition - 1 && write + size < read)
    {
        mWrite.store(write + size, std::memory_order_release);
        return mArena.get() + write;
    }
    return nullptr;
}

const uint8_t* ArenaMessageQueue::ExpectedNext() const
{
    const uint64_t read = mRead.load(std::memory_order_relaxed);
    return read < kWrapPosition ? mArena.get() + read : mArena.get();
}

bool ArenaMessageQueue::IsInArena(const void* data) const
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    return p >= mArena.get() && p < mArena.get() + kArenaSize;
}

void ArenaMessageQueue::Free(Processor::DataMessage& message)
{
    if (message.mData == nullptr)
        throw std::logic_error("invalid free");
    if (message.mArena != 0)
    {
        const uint64_t read = mRead.load(std::memory_order_relaxed);
        uint64_t next;
        if (read < kWrapPosition)
        {
            if (message.mData != mArena.get() + read)
                throw std::logic_error("double free");
            next = read + message.mSize;
        }
        else
        {
            if (message.mData != mArena.get())
                throw std::logic_error("double free");
            next = message.mSize;
        }
        mRead.exchange(next, std::memory_order_acq_rel);
    }
    else
    {
        std::free(message.mData);
    }
    message = Processor::DataMessage {};
    message.mId = 0;
}

bool ArenaMessageQueue::ResyncAfter(const Processor::DataMessage& message)
{
    if (message.mArena == 0 || !IsInArena(message.mData))
        return false;
    const uint64_t offset = static_cast<uint64_t>(static_cast<const uint8_t*>(message.mData) - mArena.get());
    mRead.exchange(offset + message.mSize, std::memory_order_acq_rel);
    return true;
}
} // namespace Korvane::WrapperLib
