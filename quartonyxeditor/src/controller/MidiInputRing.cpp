#include "controller/MidiInputRing.h"

#include "CLog.h"

#include <algorithm>
#include <cstring>

namespace Korvane::QuartonyxEditor
{

MidiInputRing::MidiInputRing() : mEntries(kSlots) {}

bool MidiInputRing::Push(const uint8_t* data, int32_t size, double timeStamp)
{
    if (mOverflow.load(std::memory_order_acquire))
    {
        mDropped.fetch_add(1, std::memory_order_acq_rel);
        return false;
    }
    const std::size_t write = mWrite.load(std::memory_order_relaxed);
    const std::size_t next = (write + 1) % kSlots;
    if (next == mRead.load(std::memory_order_acquire))
    {
        KLOG("parameters", kLogError, "MidiInputRing.cpp:", __LINE__,
             " handleIncomingMidiMessage No more space available in the parameter input queue");
        mDropped.fetch_add(1, std::memory_order_acq_rel);
        mOverflow.store(true, std::memory_order_release);
        return false;
    }
    MidiInputQueueEntry& entry = mEntries[write];
    entry.timeStamp = timeStamp;
    entry.size = std::max<int32_t>(size, 0);
    if (entry.size > 8)
    {
        entry.heapData.reset(new uint8_t[static_cast<std::size_t>(entry.size)]);
        std::memcpy(entry.heapData.get(), data, static_cast<std::size_t>(entry.size));
    }
    else if (entry.size > 0)
        std::memcpy(entry.inlineData.data(), data, static_cast<std::size_t>(entry.size));
    mWrite.store(next, std::memory_order_release);
    return true;
}

std::size_t MidiInputRing::Drain(const std::function<void(const uint8_t*, int32_t, double)>& sink,
                                 const std::function<bool()>& holds)
{
    std::size_t count = 0;
    bool held = false;
    std::size_t read = mRead.load(std::memory_order_relaxed);
    while (read != mWrite.load(std::memory_order_acquire))
    {
        if (holds && holds())
        {
            held = true;
            break;
        }
        MidiInputQueueEntry& entry = mEntries[read];
        if (sink)
            sink(entry.Data(), entry.size, entry.timeStamp);
        entry.heapData.reset();
        entry.size = 0;
        read = (read + 1) % kSlots;
        mRead.store(read, std::memory_order_release);
        ++count;
    }
    // A held drain leaves the ring as full as it may still be: what overflowed stays dropped
    // until a drain that reaches the end (logged once, not at every held drain).
    if (!held)
        mOverflow.store(false, std::memory_order_release);
    return count;
}

} // namespace Korvane::QuartonyxEditor
