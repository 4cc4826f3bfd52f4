#include "VST3/StreamFifo.h"

#include <chrono>
#include <thread>

namespace Korvane::WrapperLib
{
std::size_t StreamFifo::Ring::Push(const float* values, std::size_t count)
{
    const std::size_t slots = mSlots.size();
    std::size_t write = mWrite.load(std::memory_order_relaxed);
    const std::size_t read = mRead.load(std::memory_order_acquire);
    std::size_t pushed = 0;
    while (pushed < count)
    {
        const std::size_t next = (write + 1) % slots;
        if (next == read)
            break;
        mSlots[write] = values[pushed++];
        write = next;
    }
    mWrite.store(write, std::memory_order_release);
    return pushed;
}

std::size_t StreamFifo::Ring::Pop(float* values, std::size_t count)
{
    const std::size_t slots = mSlots.size();
    std::size_t read = mRead.load(std::memory_order_relaxed);
    const std::size_t write = mWrite.load(std::memory_order_acquire);
    std::size_t popped = 0;
    while (popped < count && read != write)
    {
        if (values != nullptr)
            values[popped] = mSlots[read];
        ++popped;
        read = (read + 1) % slots;
    }
    mRead.store(read, std::memory_order_release);
    return popped;
}

std::size_t StreamFifo::Ring::GetSize() const
{
    const std::size_t slots = mSlots.size();
    return (mWrite.load() + slots - mRead.load()) % slots;
}

void StreamFifo::Acquire(std::atomic<uint8_t>& flag)
{
    while (flag.exchange(1, std::memory_order_acquire) == 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void StreamFifo::SetSampleRate(float rate)
{
    if (rate == mSampleRate.load(std::memory_order_acquire))
        return;
    const float samples = rate * 0.2f;
    auto ring = std::make_unique<Ring>(samples > 0.0f ? static_cast<std::size_t>(samples) : 0u);
    // Readers first, then the pusher (who holds its flag only for the length of one push).
    Acquire(mBusy);
    Acquire(mPushBusy);
    std::unique_ptr<Ring> old = std::move(mRing);
    mRing = std::move(ring);
    mSampleRate.store(rate, std::memory_order_release);
    Release(mPushBusy);
    Release(mBusy);
    if (old != nullptr)
        old->Pop(nullptr, old->GetSize());
}

std::size_t StreamFifo::GetCapacity() const
{
    return mRing != nullptr ? mRing->GetCapacity() : 0;
}

std::size_t StreamFifo::Push(const float* values, std::size_t count)
{
    // The audio side never waits: a ring being replaced just misses this block. Readers hold the
    // other flag: the ring itself keeps a pop and a push apart.
    if (mPushBusy.exchange(1, std::memory_order_acquire) == 1)
        return 0;
    const std::size_t pushed = mRing != nullptr ? mRing->Push(values, count) : 0;
    Release(mPushBusy);
    return pushed;
}

std::size_t StreamFifo::Pop(float* values, std::size_t count)
{
    Acquire(mBusy);
    const std::size_t popped = mRing != nullptr ? mRing->Pop(values, count) : 0;
    Release(mBusy);
    return popped;
}
std::size_t StreamFifo::GetAvailable()
{
    Acquire(mBusy);
    const std::size_t available = mRing != nullptr ? mRing->GetSize() : 0;
    Release(mBusy);
    return available;
}
} // namespace Korvane::WrapperLib
