// The instance's large blocks, made at every instance (a host's scan makes and drops one before
// it keeps one), lie outside the process's heap, which is the host's: glibc, once it frees a large
// block it had mapped, raises its thresholds to that block's size, and every smaller block of the
// host and the editor afterwards comes from the heap and stays there when freed.

#include <KorvaneProcessor/datamanager/ProcessDataStore.h>
#include <KorvaneProcessor/editstamps/ParamStampTable.h>
#include <KorvaneProcessor/hosting/Rebufferizer.h>
#include <controller/MidiInputRing.h>

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

using namespace Korvane::WrapperLib;

namespace
{
/// The bytes the process's heap hands out, its own mapped blocks included (all arenas).
std::size_t HeapInUse()
{
    const struct mallinfo2 heap = ::mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

struct LargeBlockCase
{
    std::string name;
    std::size_t bytes; ///< the large block's size (its members' own small blocks may come from the heap)
    std::function<std::shared_ptr<void>()> make;
};

class HostingMappedBlocksTest : public ::testing::TestWithParam<LargeBlockCase>
{
};
} // namespace

TEST_P(HostingMappedBlocksTest, LiesOutsideTheHeapWhileItLivesAndAfter)
{
    const LargeBlockCase& c = GetParam();
    const std::size_t before = HeapInUse();
    {
        const std::shared_ptr<void> made = c.make();
        ASSERT_NE(made, nullptr);
        EXPECT_LT(HeapInUse(), before + c.bytes / 8) << c.name << "'s " << c.bytes << " bytes came from the heap";
    }
    EXPECT_LT(HeapInUse(), before + c.bytes / 8);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, HostingMappedBlocksTest,
    ::testing::Values(LargeBlockCase {"ProcessDataStore", sizeof(ProcessDataStore),
                                      [] {
                                          static ProcessDataStore::OutputFlags flags {};
                                          return std::shared_ptr<void>(std::make_unique<ProcessDataStore>(flags));
                                      }},
                      LargeBlockCase {"MidiInputRing", Korvane::QuartonyxEditor::MidiInputRing::kCapacity * sizeof(Korvane::QuartonyxEditor::MidiInputQueueEntry),
                                      [] { return std::shared_ptr<void>(std::make_unique<Korvane::QuartonyxEditor::MidiInputRing>()); }},
                      LargeBlockCase {"ParamStampTable", ParamStampTable<uint64_t>::kEntries * sizeof(uint64_t),
                                      [] { return std::shared_ptr<void>(std::make_unique<ParamStampTable<uint64_t>>()); }},
                      LargeBlockCase {"RebufferizerLists",
                                      Rebufferizer::kListCapacity
                                          * (sizeof(Korvane::Processor::ParameterPacket) + sizeof(Korvane::Processor::EngineMidiEvent)
                                             + sizeof(Korvane::Processor::DataMessage)),
                                      [] {
                                          auto made = std::make_shared<Rebufferizer>();
                                          Korvane::Processor::Info_V5 info;
                                          info.mBlockSize = 64;
                                          info.mInterfaceVersion = 7;
                                          made->Init(info, 0);
                                          return std::shared_ptr<void>(made);
                                      }}),
    [](const ::testing::TestParamInfo<LargeBlockCase>& info) { return info.param.name; });
