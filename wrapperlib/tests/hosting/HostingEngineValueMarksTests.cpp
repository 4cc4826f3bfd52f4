// Which engine values a read-back reads: those the processor marked as changed, those asked for
// again, every one of an instance not seen before and of a processor that marks nothing; a list
// left unread keeps its marks for the read-back that reads it.

#include "hosting/HostingFakeProcessor.h"

#include <KorvaneProcessor/hosting/EngineValueMarks.h>
#include <KorvaneProcessor/hosting/PlugInHandler.h>
#include <Params/InternalParamIds.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>

using namespace Korvane::WrapperLib;
using namespace Korvane::Processor;
using HostingTest::FakeFactory;
using HostingTest::FakeProcessor;

namespace
{
/// The fake processor, marking the parameters it was given since the last take. With `mPlain`
/// it also gives its take as a plain function; the takes of either road are counted.
class MarkingProcessor : public IProcessor_V12
{
public:
    explicit MarkingProcessor(uint32_t count) : mCount(count)
    {
        mInfoV5 = std::make_unique<Info_V5>();
        mInfoV5->mInterfaceVersion = 7;
        mInfoV5->mBlockSize = 64;
        mInfoV5->mOutputNumber = 1;
        mBaseInfo.mBlockSize = 64;
    }
    bool SetUpProcessing(const ProcessSetup*) override { return true; }
    bool GetParameterValue(uint32_t index, float* value) override
    {
        *value = 0.0f;
        return index < mCount;
    }
    bool SetParameterValue(uint32_t index, float) override
    {
        mMarked.insert(index);
        return index < mCount;
    }
    bool GetParameterName(uint32_t index, char* name) override
    {
        std::snprintf(name, 256, "P%u", index);
        return index < mCount;
    }
    uint32_t GetNumParameters() override { return mCount; }
    uint32_t Process(ProcessBlock*) override { return 1; }
    bool ReservedQueryC() override { return false; }
    void ReservedHookC() override {}
    bool TakeChangedParameters(uint64_t* words, uint32_t wordCount) override
    {
        ++mVirtualTakes;
        return Take(words, wordCount);
    }
    const uint32_t* GetBlockStateWord() const override { return &mBlockState; }
    uint32_t ProcessIdleBlocks(ProcessBlock*, uint32_t) override { return 1; }
    void GetBlockCode(const void** begin, const void** end) const override { *begin = *end = nullptr; }
    IdleBlocksFunction GetIdleBlocksFunction(void**) override { return nullptr; }
    void SetClock(ClockFunction, void*) override {}
    TakeChangesFunction GetTakeChangesFunction(void** context) override
    {
        *context = this;
        if (!mPlain)
            return nullptr;
        return [](void* processor, uint64_t* words, uint32_t wordCount) {
            auto& self = *static_cast<MarkingProcessor*>(processor);
            ++self.mPlainTakes;
            return self.Take(words, wordCount);
        };
    }
    bool Take(uint64_t* words, uint32_t wordCount)
    {
        for (uint32_t index : mMarked)
            if (index / 64 < wordCount)
                words[index / 64] |= uint64_t {1} << (index % 64);
        mMarked.clear();
        return true;
    }
    const uint32_t mCount;
    std::set<uint32_t> mMarked;
    uint32_t mBlockState = 0;
    bool mPlain = false;
    int mVirtualTakes = 0;
    int mPlainTakes = 0;
};

class MarkingFactory : public FakeFactory
{
public:
    explicit MarkingFactory(IProcessor* processor) : mProcessor(processor) {}
    IProcessor* CreateProcessor() override { return mProcessor; }
    IProcessor* mProcessor;
};

std::unique_ptr<PlugInHandler> MakeHandler(IProcessor* processor)
{
    MarkingFactory factory(processor);
    auto handler = std::make_unique<PlugInHandler>("marking", &factory);
    EXPECT_TRUE(handler->Initialize(false));
    return handler;
}

constexpr uint32_t kCount = 100;
/// Entries of parameters (and processor ids) 0 to 49 are in the first list, 50 to 99 in the second.
constexpr uint32_t kFirstOfSecond = 50;

struct DueLists
{
    std::set<uint32_t> first, second;
};

/// What one read-back of slot 0 reads, the second list only when it is read.
DueLists Due(EngineValueMarks& marks, PlugInHandler& handler, bool readSecond)
{
    EngineValueMarks::Pass pass(marks, 0, handler, readSecond);
    DueLists due;
    for (const bool second : {false, true})
    {
        if ((second && !readSecond) || !pass.AnyDue(second))
            continue;
        for (uint32_t id = second ? kFirstOfSecond : 0; id < (second ? kCount : kFirstOfSecond); ++id)
            if (pass.IsDue(second, id, id))
                (second ? due.second : due.first).insert(id);
    }
    return due;
}

std::size_t Count(const DueLists& due)
{
    return due.first.size() + due.second.size();
}
} // namespace

TEST(HostingEngineValueMarksTest, ReadsWhatTheProcessorMarkedAndWhatWasAskedForAgain)
{
    auto* processor = new MarkingProcessor(kCount);
    auto handler = MakeHandler(processor);
    EngineValueMarks marks;
    marks.Reset(0, kCount, kCount);
    processor->mMarked.clear();
    EXPECT_EQ(Count(Due(marks, *handler, true)), kCount) << "the first read-back reads every value";
    EXPECT_EQ(Count(Due(marks, *handler, true)), 0u) << "nothing changed since";

    processor->SetParameterValue(3, 0.5f);
    processor->SetParameterValue(70, 0.5f);
    marks.Request(42);                                       // slot 0, host parameter 42
    marks.Request(1 * kSlotIdStride + 43); // another slot's: not this one's
    const DueLists changed = Due(marks, *handler, true);
    EXPECT_EQ(changed.first, (std::set<uint32_t> {3, 42}));
    EXPECT_EQ(changed.second, (std::set<uint32_t> {70}));
    EXPECT_EQ(Count(Due(marks, *handler, true)), 0u);

    // A list left unread keeps its marks and requests for the read-back that reads it.
    processor->SetParameterValue(5, 0.5f);
    processor->SetParameterValue(55, 0.5f);
    marks.Request(56);
    const DueLists firstOnly = Due(marks, *handler, false);
    EXPECT_EQ(firstOnly.first, (std::set<uint32_t> {5}));
    EXPECT_TRUE(firstOnly.second.empty());
    const DueLists both = Due(marks, *handler, true);
    EXPECT_TRUE(both.first.empty());
    EXPECT_EQ(both.second, (std::set<uint32_t> {55, 56}));
    EXPECT_EQ(Count(Due(marks, *handler, true)), 0u);
}

TEST(HostingEngineValueMarksTest, AnotherInstanceOrAProcessorWithoutMarksIsReadWhole)
{
    auto firstHandler = MakeHandler(new MarkingProcessor(kCount));
    auto secondHandler = MakeHandler(new MarkingProcessor(kCount));
    EngineValueMarks marks;
    marks.Reset(0, kCount, kCount);
    Due(marks, *firstHandler, true);
    EXPECT_EQ(Count(Due(marks, *firstHandler, true)), 0u);
    // The slot's instance was exchanged (a switch swaps the lists' instances): none of the new
    // one's values were read, marked or not; nor those of the first when it comes back.
    EXPECT_EQ(Count(Due(marks, *secondHandler, true)), kCount);
    EXPECT_EQ(Count(Due(marks, *firstHandler, true)), kCount);
    EXPECT_EQ(Count(Due(marks, *firstHandler, true)), 0u);

    // A processor that marks nothing: every value at every read-back.
    std::vector<std::string> names;
    for (uint32_t i = 0; i < kCount; ++i)
        names.push_back("P" + std::to_string(i));
    FakeFactory plain(new FakeProcessor(64, 1, 1, names));
    PlugInHandler plainHandler("plain", &plain);
    ASSERT_TRUE(plainHandler.Initialize(false));
    EXPECT_EQ(plainHandler.GetMarkedParameterCount(), 0u);
    EXPECT_EQ(Count(Due(marks, plainHandler, true)), kCount);
    EXPECT_EQ(Count(Due(marks, plainHandler, true)), kCount);
}

// A processor that gives its take of the changes as a plain function is asked through it, not
// through its table of functions (a page a block's read-back would meet for that call alone);
// one that gives none through the table, with the same marks either way.
TEST(HostingEngineValueMarksTest, TakesThroughThePlainFunctionWhereTheProcessorGivesOne)
{
    for (const bool plain : {false, true})
    {
        SCOPED_TRACE(plain ? "a plain function" : "none");
        auto* processor = new MarkingProcessor(kCount);
        processor->mPlain = plain;
        auto handler = MakeHandler(processor);
        EngineValueMarks marks;
        marks.Reset(0, kCount, kCount);
        processor->mMarked.clear();
        EXPECT_EQ(Count(Due(marks, *handler, true)), kCount);
        processor->SetParameterValue(3, 0.5f);
        EXPECT_EQ(Due(marks, *handler, true).first, (std::set<uint32_t> {3}));
        EXPECT_EQ(processor->mPlainTakes > 0, plain);
        EXPECT_EQ(processor->mVirtualTakes > 0, !plain);
    }
}

// A slot's two lists of marks, which a read-back writes both, lie in one page of the heap: after
// the thread slept, each page a block writes more is a walk of the page tables.
TEST(HostingEngineValueMarksTest, BothListsOfASlotsMarksLieInOnePage)
{
    constexpr std::uintptr_t kPage = 4096;
    for (const uint32_t ids : {100u, 640u, 3000u, EngineValueMarks::kIndexCapacity})
    {
        EngineValueMarks marks;
        marks.Reset(1, ids, ids);
        const uint32_t words = marks.GetMarkWordCount(1);
        ASSERT_EQ(words, (ids + 63) / 64);
        const auto first = reinterpret_cast<std::uintptr_t>(marks.GetMarkWords(1, false));
        const auto second = reinterpret_cast<std::uintptr_t>(marks.GetMarkWords(1, true));
        EXPECT_EQ(second, first + words * sizeof(uint64_t)) << ids;
        EXPECT_EQ(first / kPage, (second + words * sizeof(uint64_t) - 1) / kPage) << ids;
    }
}
