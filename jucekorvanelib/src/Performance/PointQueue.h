#pragma once
// The performance manager's queue of points: one producer (the audio thread, the editor's
// render probe), one consumer (the worker), fixed capacity, no lock and no allocation.

#include <MappedBlock.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Korvane::JuceKorvaneLib::Performance
{
/// A ring that holds up to `Capacity` points. The producer keeps everything it touches in one
/// line of its own: its count of points, its last look at the consumer's count, a mark the
/// consumer's side sets for it (`ProducersMark`), its own half-full flag and a staging slot. A
/// point that begins a pair of the ring's slots (the two of one line) waits in the staging slot;
/// the point after it writes both into the ring's line at once. So a push touches the
/// producer's line, and a ring line every second push; it reads the consumer's count again only
/// when the ring looked full or half full. The consumer takes a point that waits in the staging
/// slot from there (a reader that drains meets every point pushed before it), checking that the
/// producer did not move on while it copied; the points leave in the order they came. A queue made
/// with `new` lies in memory a forked child finds zeroed (an empty queue): the producer walks the
/// ring's pages one after the other, and each page shared with a child would cost the producer a
/// copy at its first write after the fork (JUCE forks to ask the desktop's theme when a window
/// opens; the audio thread then met a page copy every 128 blocks).
template <typename Point, std::size_t Capacity>
class PointQueue : public WipedOnForkObject
{
    static_assert(std::is_trivially_copyable<Point>::value, "points are copied as bytes");
    static_assert(sizeof(Point) <= 32, "two points to a line");
    static_assert(Capacity >= 2, "a ring holds at least a pair");

public:
    PointQueue() = default;
    PointQueue(const PointQueue&) = delete;
    PointQueue& operator=(const PointQueue&) = delete;

    /// Producer: appends a copy; false when the ring holds `Capacity` points.
    bool push(const Point& point)
    {
        Producer& p = mProducer;
        const std::size_t write = p.mWrite.load(std::memory_order_relaxed);
        if (write - p.mReadSeen >= Capacity)
        {
            p.mReadSeen = mRead.load(std::memory_order_acquire);
            if (write - p.mReadSeen >= Capacity)
                return false;
        }
        if ((write & 1) == 0)
        {
            // The count's store before this one (the pair's hand-over) stays ahead of these words
            // for a consumer that copies the slot: it sees the count moved and takes the ring's.
            std::atomic_thread_fence(std::memory_order_release);
            StoreStaged(point);
        }
        else
        {
            Slot* pair = &mSlots[(write - 1) % kSlots];
            pair[0].mPoint = LoadStaged();
            pair[1].mPoint = point;
        }
        p.mWrite.store(write + 1, std::memory_order_release);
        return true;
    }

    /// Producer: whether the ring holds half its capacity or more. It reads the consumer's count
    /// again only when its last look says so (once per half a ring of pushes, or while the
    /// consumer stays away).
    bool ProducerSeesHalfFull()
    {
        Producer& p = mProducer;
        const std::size_t write = p.mWrite.load(std::memory_order_relaxed);
        if (write - p.mReadSeen < Capacity / 2)
            return false;
        p.mReadSeen = mRead.load(std::memory_order_acquire);
        return write - p.mReadSeen >= Capacity / 2;
    }

    /// Consumer: takes the oldest point; false when empty.
    bool pop(Point& point)
    {
        const std::size_t read = mRead.load(std::memory_order_relaxed);
        if (read == mWriteSeen)
        {
            mWriteSeen = mProducer.mWrite.load(std::memory_order_acquire);
            if (read == mWriteSeen)
                return false;
        }
        // The newest point of an unfinished pair waits in the producer's line: taken from there
        // unless the producer moved on while it was copied (then the pair is in the ring).
        const bool staged = read + 1 == mWriteSeen && (read & 1) == 0;
        if (!staged || !CopyStaged(read, point))
        {
            if (staged)
                mWriteSeen = mProducer.mWrite.load(std::memory_order_acquire);
            point = mSlots[read % kSlots].mPoint;
        }
        mRead.store(read + 1, std::memory_order_release);
        return true;
    }

    /// The points held, the staged one with them (exact on the consumer's thread, approximate
    /// elsewhere).
    std::size_t read_available() const
    {
        const std::size_t read = mRead.load(std::memory_order_acquire);
        const std::size_t write = mProducer.mWrite.load(std::memory_order_acquire);
        return write - read;
    }

    /// A mark in the producer's line that another thread sets and the producer reads and clears
    /// (the manager's "the worker rests"): the producer meets no other line for it.
    std::atomic<bool>& ProducersMark() { return mProducer.mMark; }
    /// The producer's own flag, in its line (the manager's "woke the worker for this filling").
    bool& ProducersFlag() { return mProducer.mFlag; }
    /// The producer's line, for checks of what lies in it.
    const void* ProducerLine() const { return &mProducer; }
    static constexpr std::size_t kProducerLineSize = 64;

private:
    static constexpr std::size_t kWords = (sizeof(Point) + 7) / 8;
    /// Slots in pairs, one pair to a line: a ring of an odd capacity has one slot more.
    static constexpr std::size_t kSlots = Capacity + (Capacity & 1);

    void StoreStaged(const Point& point)
    {
        std::array<uint64_t, kWords> words {};
        std::memcpy(words.data(), &point, sizeof(Point));
        for (std::size_t i = 0; i < kWords; ++i)
            mProducer.mStaged[i].store(words[i], std::memory_order_relaxed);
    }
    Point LoadStaged() const
    {
        std::array<uint64_t, kWords> words {};
        for (std::size_t i = 0; i < kWords; ++i)
            words[i] = mProducer.mStaged[i].load(std::memory_order_relaxed);
        Point point;
        std::memcpy(static_cast<void*>(&point), words.data(), sizeof(Point));
        return point;
    }
    /// Consumer: copies the staged point `position`; false when the producer moved on meanwhile
    /// (the copy may then hold a later point's words).
    bool CopyStaged(std::size_t position, Point& point) const
    {
        const Point copy = LoadStaged();
        std::atomic_thread_fence(std::memory_order_acquire);
        if (mProducer.mWrite.load(std::memory_order_relaxed) != position + 1)
            return false;
        point = copy;
        return true;
    }

    struct alignas(64) Producer
    {
        std::atomic<std::size_t> mWrite {0}; ///< points pushed so far
        std::size_t mReadSeen = 0;           ///< the producer's last look at mRead
        std::array<std::atomic<uint64_t>, kWords> mStaged {};
        std::atomic<bool> mMark {false};
        bool mFlag = false;
    };
    static_assert(sizeof(Producer) == kProducerLineSize, "the producer's state is one line");

    struct alignas(32) Slot
    {
        Point mPoint;
    };

    Producer mProducer;
    alignas(64) std::atomic<std::size_t> mRead {0}; ///< points taken so far
    std::size_t mWriteSeen = 0;                      ///< the consumer's last look at mWrite
    alignas(64) std::array<Slot, kSlots> mSlots {};
};
} // namespace Korvane::JuceKorvaneLib::Performance
