#pragma once
// A fixed ring of pointers with one producer and one consumer thread, without locks.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Korvane::UpdateManager
{

/// Holds at most Slots - 1 pointers. The indices lie on cache lines of their own; putting
/// publishes the write index with release, taking reads it with acquire (and the other way round
/// for the read index). Never allocates.
template <typename T, std::size_t Slots>
class SpscRing
{
public:
    /// False when the ring is full.
    bool Put(T* item)
    {
        const uint64_t write = writeIndex.load(std::memory_order_relaxed);
        const uint64_t next = (write + 1) % Slots;
        if (next == readIndex.load(std::memory_order_acquire))
            return false;
        slots[write] = item;
        writeIndex.store(next, std::memory_order_release);
        return true;
    }

    /// False when the ring is empty.
    bool Take(T*& item)
    {
        const uint64_t read = readIndex.load(std::memory_order_relaxed);
        if (read == writeIndex.load(std::memory_order_acquire))
            return false;
        item = slots[read];
        readIndex.store((read + 1) % Slots, std::memory_order_release);
        return true;
    }

    bool IsEmpty() const
    {
        return readIndex.load(std::memory_order_acquire) == writeIndex.load(std::memory_order_acquire);
    }

private:
    alignas(64) std::atomic<uint64_t> writeIndex {0};
    alignas(64) std::atomic<uint64_t> readIndex {0};
    alignas(64) std::array<T*, Slots> slots {};
};

} // namespace Korvane::UpdateManager
