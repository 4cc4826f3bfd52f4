#include "VST3/host/StreamFifo.h"

#include "KorvaneProcessor/datamanager/AudioSideWait.h"

#include "CLog.h"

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

bool StreamFifo::LockForReading(std::unique_lock<TimedLock>& lock, const char* what)
{
    const std::chrono::milliseconds bound = GetWaitBound();
    if (lock.try_lock_for(bound))
        return true;
    KLOG("process", kLogWarning, "A feedback stream's ring is still held by another reader or its replacement after ",
         bound.count(), " ms: this ", what, " is skipped");
    return false;
}

void StreamFifo::SetSampleRate(float rate)
{
    if (rate == mSampleRate.load(std::memory_order_acquire))
        return;
    const float samples = rate * 0.2f;
    auto ring = std::make_unique<Ring>(samples > 0.0f ? static_cast<std::size_t>(samples) : 0u);
    // Readers first (their release wakes this wait), then the pusher, who holds its flag only for
    // the length of one push and wakes no one: its flag is looked at again every millisecond.
    const std::chrono::milliseconds bound = GetWaitBound();
    std::unique_lock<TimedLock> readers(mBusy, std::defer_lock);
    if (!readers.try_lock_for(bound))
    {
        KLOG("process", kLogError, "A feedback stream's ring is still held by a reader after ", bound.count(),
             " ms: it keeps its rate of ", mSampleRate.load(std::memory_order_acquire), " Hz, not ", rate);
        return;
    }
    const bool pusherOut =
        WaitForAudioSide([this] { return mPushBusy.exchange(1, std::memory_order_acquire) == 0; }, bound);
    if (!pusherOut)
    {
        KLOG("process", kLogError, "A feedback stream's ring is still held by the audio thread after ", bound.count(),
             " ms: it keeps its rate of ", mSampleRate.load(std::memory_order_acquire), " Hz, not ", rate);
        return;
    }
    std::unique_ptr<Ring> old = std::move(mRing);
    mRing = std::move(ring);
    mSampleRate.store(rate, std::memory_order_release);
    ReleasePusher();
    readers.unlock();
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
    ReleasePusher();
    return pushed;
}

std::size_t StreamFifo::Pop(float* values, std::size_t count)
{
    std::unique_lock<TimedLock> readers(mBusy, std::defer_lock);
    if (!LockForReading(readers, "read"))
        return 0;
    return mRing != nullptr ? mRing->Pop(values, count) : 0;
}

std::size_t StreamFifo::GetAvailable()
{
    std::unique_lock<TimedLock> readers(mBusy, std::defer_lock);
    if (!LockForReading(readers, "count"))
        return 0;
    return mRing != nullptr ? mRing->GetSize() : 0;
}
} // namespace Korvane::WrapperLib
