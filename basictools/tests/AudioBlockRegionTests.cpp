#include "AudioBlockRegion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

using namespace Korvane;

namespace
{
constexpr std::uintptr_t kPage = 4096;

/// An object of 2 KiB and one of three units, as the block's objects are.
struct alignas(kAudioBlockObjectAlignment) SmallObject : AudioBlockObject
{
    char bytes[kAudioBlockObjectAlignment];
};
struct alignas(2 * kAudioBlockObjectAlignment) LargeObject : AudioBlockObject
{
    char bytes[5 * 1024];
};

std::uintptr_t At(const void* object)
{
    return reinterpret_cast<std::uintptr_t>(object);
}
} // namespace

// Objects made one after the other lie side by side in the region, whatever the heap did
// between them: two of 2 KiB share a page. One larger than a page is made at the region's end,
// so that it never parts the small ones.
TEST(AudioBlockRegion, ObjectsMadeInARowLieSideBySideInOneLargePage)
{
    std::vector<std::unique_ptr<char[]>> others;
    const auto a = std::make_unique<SmallObject>();
    others.push_back(std::make_unique<char[]>(344));
    const auto c = std::make_unique<LargeObject>();
    others.push_back(std::make_unique<char[]>(9000));
    const auto b = std::make_unique<SmallObject>();
    for (const void* object : {static_cast<const void*>(a.get()), static_cast<const void*>(b.get()), static_cast<const void*>(c.get())})
        EXPECT_TRUE(AudioBlockRegion::Holds(object));
    EXPECT_EQ(At(b.get()), At(a.get()) + sizeof(SmallObject)) << "the next free unit";
    if (At(a.get()) % kPage == 0)
    {
        EXPECT_EQ(At(a.get()) / kPage, At(b.get()) / kPage);
    }
    const std::uintptr_t end = At(a.get()) / AudioBlockRegion::kBytes * AudioBlockRegion::kBytes + AudioBlockRegion::kBytes;
    EXPECT_EQ(At(c.get()) % alignof(LargeObject), 0u);
    EXPECT_LE(At(c.get()) + sizeof(LargeObject), end);
    EXPECT_GT(At(c.get()) + sizeof(LargeObject) + alignof(LargeObject), end) << "at the region's end";
}

/// An object of 2 KiB that only some blocks read.
struct alignas(kAudioBlockObjectAlignment) SideObject : AudioBlockSideObject
{
    char bytes[kAudioBlockObjectAlignment];
};

// Objects that only some blocks read lie apart from those every block reads, from the region's
// middle, whatever order the two kinds are made in: the ones every block reads still lie side by
// side, two to a page, and share no page with the others.
TEST(AudioBlockRegion, ObjectsOnlySomeBlocksReadLieApartFromTheOthers)
{
    const auto a = std::make_unique<SmallObject>();
    const auto s = std::make_unique<SideObject>();
    const auto b = std::make_unique<SmallObject>();
    const auto t = std::make_unique<SideObject>();
    const std::uintptr_t start = At(a.get()) / AudioBlockRegion::kBytes * AudioBlockRegion::kBytes;
    for (const void* object : {static_cast<const void*>(s.get()), static_cast<const void*>(t.get())})
    {
        ASSERT_TRUE(AudioBlockRegion::Holds(object));
        EXPECT_GE(At(object) - start, AudioBlockRegion::kSideUnit * AudioBlockRegion::kUnit) << "from the middle";
        EXPECT_NE(At(object) / kPage, At(a.get()) / kPage);
        EXPECT_NE(At(object) / kPage, At(b.get()) / kPage);
    }
    EXPECT_LT(At(a.get()) - start, AudioBlockRegion::kSideUnit * AudioBlockRegion::kUnit) << "from the start";
    EXPECT_EQ(At(b.get()), At(a.get()) + sizeof(SmallObject)) << "the next free unit of its kind";
    EXPECT_EQ(At(t.get()), At(s.get()) + sizeof(SideObject)) << "the next free unit of its kind";
}

// Instances made and dropped many times give their units back: the region is neither leaked
// nor exhausted, and the next object still lies in it.
TEST(AudioBlockRegion, ObjectsMadeAndDroppedManyTimesGiveTheirUnitsBack)
{
    const std::size_t before = AudioBlockRegion::UnitsTaken();
    for (int round = 0; round < 5000; ++round)
    {
        auto a = std::make_unique<SmallObject>();
        auto c = std::make_unique<LargeObject>();
        auto b = std::make_unique<SmallObject>();
        ASSERT_TRUE(AudioBlockRegion::Holds(b.get())) << round;
        c.reset(); // out of the order they were made in
    }
    EXPECT_EQ(AudioBlockRegion::UnitsTaken(), before);
    const auto next = std::make_unique<SmallObject>();
    EXPECT_TRUE(AudioBlockRegion::Holds(next.get()));
}

// A full region hands objects to the heap and takes its own back; deleting either kind frees it
// where it came from, and the region serves again once it has room.
TEST(AudioBlockRegion, AFullRegionHandsObjectsToTheHeap)
{
    const std::size_t before = AudioBlockRegion::UnitsTaken();
    std::vector<void*> taken;
    while (void* block = AudioBlockRegion::Allocate(AudioBlockRegion::kUnit, AudioBlockRegion::kUnit))
        taken.push_back(block);
    ASSERT_EQ(AudioBlockRegion::UnitsTaken(), AudioBlockRegion::kUnits);
    auto fromHeap = std::make_unique<LargeObject>();
    EXPECT_FALSE(AudioBlockRegion::Holds(fromHeap.get()));
    EXPECT_EQ(At(fromHeap.get()) % alignof(LargeObject), 0u);
    fromHeap.reset();
    EXPECT_EQ(AudioBlockRegion::UnitsTaken(), AudioBlockRegion::kUnits);
    int bytes = 0;
    EXPECT_FALSE(AudioBlockRegion::Release(&bytes, sizeof(bytes))) << "an address outside the region";
    for (void* block : taken)
        EXPECT_TRUE(AudioBlockRegion::Release(block, AudioBlockRegion::kUnit));
    EXPECT_EQ(AudioBlockRegion::UnitsTaken(), before);
    const auto again = std::make_unique<LargeObject>();
    EXPECT_TRUE(AudioBlockRegion::Holds(again.get()));
}

// Threads that make and drop objects at once each get units of their own (the region's lock).
TEST(AudioBlockRegion, ThreadsMakeAndDropObjectsAtOnce)
{
    const std::size_t before = AudioBlockRegion::UnitsTaken();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int round = 0; round < 2000; ++round)
            {
                auto a = std::make_unique<SmallObject>();
                auto b = std::make_unique<LargeObject>();
                a->bytes[0] = 1;
                b->bytes[0] = 2;
                EXPECT_EQ(a->bytes[0] + b->bytes[0], 3);
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(AudioBlockRegion::UnitsTaken(), before);
}

// The one large block beside the region starts where the region ends; a second one while it is
// taken, or one larger than the room, is mapped elsewhere; the room serves again once given back.
TEST(AudioBlockRegion, OneLargeBlockAtATimeIsMappedRightAfterTheRegion)
{
    constexpr std::size_t kStore = 7u << 20;
    void* first = AudioBlockRegion::MapBeside(kStore);
    ASSERT_TRUE(AudioBlockRegion::HoldsBeside(first));
    const auto region = std::make_unique<SmallObject>();
    ASSERT_TRUE(AudioBlockRegion::Holds(region.get()));
    EXPECT_EQ(At(first), At(region.get()) / AudioBlockRegion::kBytes * AudioBlockRegion::kBytes + AudioBlockRegion::kBytes);
    static_cast<char*>(first)[kStore - 1] = 1; // written through
    void* second = AudioBlockRegion::MapBeside(kStore);
    EXPECT_FALSE(AudioBlockRegion::HoldsBeside(second));
    AudioBlockRegion::UnmapBeside(second, kStore);
    AudioBlockRegion::UnmapBeside(first, kStore);
    void* large = AudioBlockRegion::MapBeside(AudioBlockRegion::kBesideBytes + 1);
    EXPECT_FALSE(AudioBlockRegion::HoldsBeside(large));
    AudioBlockRegion::UnmapBeside(large, AudioBlockRegion::kBesideBytes + 1);
    void* again = AudioBlockRegion::MapBeside(kStore);
    EXPECT_EQ(again, first);
    EXPECT_EQ(static_cast<char*>(again)[kStore - 1], 0) << "the pages given back, zeroed again";
    AudioBlockRegion::UnmapBeside(again, kStore);
}
