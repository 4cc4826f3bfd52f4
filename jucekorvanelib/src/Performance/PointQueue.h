#pragma once
// The performance manager's queue of points: one producer (the audio thread, the editor's
// render probe), one consumer (the worker), fixed capacity, no lock and no allocation.

#include <array>
#include <atomic>
#include <cstddef>
#include <type_traits>

namespace Korvane::JuceKorvaneLib::Performance
{
/// A ring that holds up to `Capacity` points. Each side keeps its own index and its last look at
/// the other's in one line of its own: a push reads and writes that line and the point's slot
/// only, and reads the consumer's index again only when the ring looked full (likewise a pop).
/// A slot never spans two lines, so a point is one line written.
template <typename Point, std::size_t Capacity>
class PointQueue
{
    static_assert(std::is_trivially_copyable<Point>::value, "points are copied as bytes");

public:
    PointQueue() = default;
    PointQueue(const PointQueue&) = delete;
    PointQueue& operator=(const PointQueue&) = delete;

    /// Producer: appends a copy; false when the ring holds `Capacity` points.
    bool push(const Point& point)
    {
        const std::size_t write = mWrite.load(std::memory_order_relaxed);
        const std::size_t next = Next(write);
        if (next == mReadSeen)
        {
            mReadSeen = mRead.load(std::memory_order_acquire);
            if (next == mReadSeen)
                return false;
        }
        mSlots[write].mPoint = point;
        mWrite.store(next, std::memory_order_release);
        return true;
    }

    /// Producer: whether the ring holds half its capacity or more. It reads the consumer's index
    /// again only when its last look says so (once per half a ring of pushes, or while the
    /// consumer stays away): a push and this touch the producer's line and the point's slot.
    bool ProducerSeesHalfFull()
    {
        const std::size_t write = mWrite.load(std::memory_order_relaxed);
        if (Held(write, mReadSeen) < Capacity / 2)
            return false;
        mReadSeen = mRead.load(std::memory_order_acquire);
        return Held(write, mReadSeen) >= Capacity / 2;
    }
    /// Consumer: takes the oldest point; false when empty.
    bool pop(Point& point)
    {
        const std::size_t read = mRead.load(std::memory_order_relaxed);
        if (read == mWriteSeen)
        {
            mWriteSeen = mWrite.load(std::memory_order_acquire);
            if (read == mWriteSeen)
                return false;
        }
        point = mSlots[read].mPoint;
        mRead.store(Next(read), std::memory_order_release);
        return true;
    }

    /// The points held (exact on the consumer's thread, approximate elsewhere).
    std::size_t read_available() const
    {
        const std::size_t write = mWrite.load(std::memory_order_acquire);
        const std::size_t read = mRead.load(std::memory_order_acquire);
        return Held(write, read);
    }

private:
    static std::size_t Next(std::size_t index) { return index == Capacity ? 0 : index + 1; }
    static std::size_t Held(std::size_t write, std::size_t read)
    {
        return write >= read ? write - read : write + Capacity + 1 - read;
    }

    struct alignas(sizeof(Point) <= 32 ? 32 : 64) Slot
    {
        Point mPoint;
    };

    alignas(64) std::atomic<std::size_t> mWrite {0};
    std::size_t mReadSeen = 0; ///< the producer's last look at mRead
    alignas(64) std::atomic<std::size_t> mRead {0};
    std::size_t mWriteSeen = 0; ///< the consumer's last look at mWrite
    alignas(64) std::array<Slot, Capacity + 1> mSlots {};
};
} // namespace Korvane::JuceKorvaneLib::Performance
