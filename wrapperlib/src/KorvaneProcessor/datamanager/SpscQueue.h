#pragma once
// Fixed-capacity single-producer single-consumer ring: never blocks, never allocates after
// construction. Used for every queue between the controller, the audio side and the processors.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace Korvane::WrapperLib
{
/// A ring of `Capacity` elements of a trivially copyable type, storage inline. The producer
/// writes the element, then publishes the write index (release); the consumer reads the write
/// index (acquire), copies the element, then publishes the read index (release). A push onto a
/// full ring and a pop from an empty ring fail at once.
template <typename T, std::size_t Capacity>
class SpscQueue
{
    static_assert(std::is_trivially_copyable<T>::value, "queue elements are copied as bytes");

public:
    static constexpr std::size_t kCapacity = Capacity;

    SpscQueue() = default;
    SpscQueue(const SpscQueue&) = delete;
    SpscQueue& operator=(const SpscQueue&) = delete;

    /// Producer: appends a copy; false when full.
    bool Push(const T& item)
    {
        const std::size_t write = mWrite.load(std::memory_order_relaxed);
        const std::size_t next = Next(write);
        if (next == mRead.load(std::memory_order_acquire))
            return false;
        mStorage[write] = item;
        mWrite.store(next, std::memory_order_release);
        return true;
    }

    /// Consumer: takes the oldest element; false when empty.
    bool Pop(T& item)
    {
        const std::size_t read = mRead.load(std::memory_order_relaxed);
        if (read == mWrite.load(std::memory_order_acquire))
            return false;
        item = mStorage[read];
        mRead.store(Next(read), std::memory_order_release);
        return true;
    }

    /// Consumer: the oldest element without taking it; null when empty.
    const T* Front() const
    {
        const std::size_t read = mRead.load(std::memory_order_relaxed);
        if (read == mWrite.load(std::memory_order_acquire))
            return nullptr;
        return &mStorage[read];
    }

    /// Elements held (exact from either end's own thread, approximate elsewhere).
    std::size_t Size() const
    {
        const std::size_t write = mWrite.load(std::memory_order_acquire);
        const std::size_t read = mRead.load(std::memory_order_acquire);
        return write >= read ? write - read : write + Capacity + 1 - read;
    }
    std::size_t FreeSpace() const { return Capacity - Size(); }
    bool IsEmpty() const { return Size() == 0; }

private:
    static std::size_t Next(std::size_t index) { return index == Capacity ? 0 : index + 1; }

    alignas(64) std::atomic<std::size_t> mWrite {0};
    alignas(64) std::atomic<std::size_t> mRead {0};
    alignas(64) std::array<T, Capacity + 1> mStorage {};
};

/// An SpscQueue whose every push also raises a flag that its consumer may share between several
/// queues: a consumer that finds the flag clear knows them all empty without reading their
/// indices (a block that has nothing to take touches one cache line instead of two per queue).
/// The consumer clears the flag before it pops and raises it again when it leaves elements behind.
template <typename T, std::size_t Capacity>
class FlaggedSpscQueue : public SpscQueue<T, Capacity>
{
public:
    explicit FlaggedSpscQueue(std::atomic<bool>& pending) : mPending(pending) {}

    /// Producer: appends a copy, then raises the flag; false (flag untouched) when full.
    bool Push(const T& item)
    {
        if (!SpscQueue<T, Capacity>::Push(item))
            return false;
        mPending.store(true, std::memory_order_release);
        return true;
    }
    /// Producer: appends a copy and leaves the flag as it is, for an entry nothing waits on (the
    /// consumer takes it at its own pace); false when full.
    bool PushUnflagged(const T& item) { return SpscQueue<T, Capacity>::Push(item); }

private:
    std::atomic<bool>& mPending;
};
} // namespace Korvane::WrapperLib
