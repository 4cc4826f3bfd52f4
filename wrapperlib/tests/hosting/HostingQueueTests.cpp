#include "hosting/HostingLogCapture.h"
#include "hosting/HostingTestHost.h"
#include "testing/JoinedThread.h"
#include "testing/WaitUntil.h"
#include "vst3/MessageThread.h"

#include <KorvaneProcessor/datamanager/ArenaMessageQueue.h>
#include <KorvaneProcessor/datamanager/LatestParamEdits.h>
#include <KorvaneProcessor/hosting/PlugInsMixer.h>
#include <KorvaneProcessor/datamanager/ProcessDataManager.h>
#include <KorvaneProcessor/datamanager/SpscQueue.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace Korvane::WrapperLib;
using Korvane::Processor::DataMessage;
using Korvane::Processor::ParameterPacket;

TEST(HostingSpscQueue, HoldsExactlyItsCapacityAndKeepsOrderAcrossThreads)
{
    auto queue = std::make_unique<SpscQueue<uint32_t, 1000>>();
    for (uint32_t i = 0; i < 1000; ++i)
        ASSERT_TRUE(queue->Push(i));
    EXPECT_FALSE(queue->Push(1000));
    EXPECT_EQ(queue->Size(), 1000u);
    uint32_t v = 0;
    for (uint32_t i = 0; i < 1000; ++i)
    {
        ASSERT_TRUE(queue->Pop(v));
        ASSERT_EQ(v, i);
    }
    EXPECT_FALSE(queue->Pop(v));

    constexpr uint32_t kCount = 200000;
    std::atomic<bool> stop {false};
    QnxTest::JoinedThread producer([&] {
        for (uint32_t i = 0; i < kCount && !stop.load();)
            if (queue->Push(i))
                ++i;
    }, [&] { stop = true; });
    uint32_t expected = 0;
    while (expected < kCount)
        if (queue->Pop(v))
        {
            ASSERT_EQ(v, expected++);
        }
    producer.Join();
}

// Each parameter's latest edit, replaced by a newer one, handed on the earliest first and once
// only, never torn, while the producer keeps edits during the takes.
TEST(HostingLatestParamEdits, HandsOnEachParametersLatestEditOnceInTheOrderOfTheEdits)
{
    std::atomic<bool> pending {false};
    auto latest = std::make_unique<LatestParamEdits>(pending);
    auto edit = [](uint32_t paramId, uint32_t number) {
        return LatestParamEdits::Edit {ParameterPacket {static_cast<int32_t>(paramId), 0, static_cast<float>(number)},
                                       -1, paramId, number};
    };
    ASSERT_TRUE(latest->Keep(edit(7, 1)));
    ASSERT_TRUE(latest->Keep(edit(3 | 0x80000000u, 2)));
    ASSERT_TRUE(latest->Keep(edit(7, 3)));
    EXPECT_FALSE(latest->Keep(edit(LatestParamEdits::kIndexCapacity, 4))) << "no entry beyond the capacity";
    EXPECT_TRUE(pending.load());
    EXPECT_TRUE(latest->IsWaiting(7));
    ASSERT_EQ(latest->Gather(), 2u);
    LatestParamEdits::Edit taken;
    ASSERT_TRUE(latest->Take(0, taken));
    EXPECT_EQ(taken.mParamId, 3 | 0x80000000u);
    EXPECT_EQ(taken.mEdit, 2u);
    ASSERT_TRUE(latest->Take(1, taken));
    EXPECT_EQ(taken.mEdit, 3u);
    EXPECT_FLOAT_EQ(taken.mPacket.mValue, 3.0f);
    EXPECT_FALSE(latest->IsWaiting(7));
    EXPECT_EQ(latest->Gather(), 0u);
    // Left untaken, an entry waits for the next gather; replaced after its gather, it is not taken.
    ASSERT_TRUE(latest->Keep(edit(9, 5)));
    ASSERT_EQ(latest->Gather(), 1u);
    latest->Leave(0, 1);
    ASSERT_EQ(latest->Gather(), 1u);
    ASSERT_TRUE(latest->Keep(edit(9, 6)));
    EXPECT_FALSE(latest->Take(0, taken));
    ASSERT_EQ(latest->Gather(), 1u);
    ASSERT_TRUE(latest->Take(0, taken));
    EXPECT_EQ(taken.mEdit, 6u);

    constexpr uint32_t kParams = 64;
    constexpr uint32_t kEdits = 200000;
    std::atomic<bool> done {false};
    QnxTest::JoinedThread producer([&] {
        for (uint32_t number = 7; number < 7 + kEdits; ++number)
            latest->Keep(edit(number % kParams, number));
        done = true;
    }, [] {});
    std::array<uint32_t, kParams> last {};
    uint32_t behind = 0;
    for (bool finished = false; !finished;)
    {
        finished = done.load();
        const uint32_t count = latest->Gather();
        uint32_t i = 0;
        for (; i < count && latest->Take(i, taken); ++i)
        {
            ASSERT_FLOAT_EQ(taken.mPacket.mValue, static_cast<float>(taken.mEdit)) << "torn";
            ASSERT_EQ(taken.mParamId, taken.mEdit % kParams);
            behind += LatestParamEdits::IsEarlier(last[taken.mParamId], taken.mEdit) ? 0 : 1;
            last[taken.mParamId] = taken.mEdit;
        }
        latest->Leave(i, count);
        finished = finished && count == 0;
    }
    producer.Join();
    EXPECT_EQ(behind, 0u) << "an edit handed on twice or after a newer one";
    for (uint32_t p = 0; p < kParams; ++p)
    {
        const uint32_t lastNumber = 7 + kEdits - 1 - ((7 + kEdits - 1 - p) % kParams);
        EXPECT_EQ(last[p], lastNumber) << "parameter " << p;
    }
}

TEST(HostingArenaQueue, WrapsOnlyWhenThePayloadFitsBeforeTheReadPosition)
{
    ArenaMessageQueue arena;
    std::vector<DataMessage> pushed;
    auto push = [&](uint64_t size) {
        uint8_t* p = arena.Allocate(size);
        if (p == nullptr)
            return false;
        DataMessage m;
        m.mArena = 1;
        m.mSize = size;
        m.mData = p;
        EXPECT_TRUE(arena.Push(m));
        pushed.push_back(m);
        return true;
    };
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(push(8192)); // write 32768
    ASSERT_TRUE(push(8192));     // still below the wrap mark: runs to 40960
    EXPECT_EQ(arena.GetWritePosition(), 40960u);
    EXPECT_FALSE(push(100)); // wrap needed but read is 0: no room

    DataMessage m;
    ASSERT_TRUE(arena.Pop(m));
    arena.Free(m); // read 8192
    EXPECT_FALSE(push(8192)); // not smaller than the read position
    ASSERT_TRUE(push(8000));  // placed at offset 0
    EXPECT_EQ(pushed.back().mData, arena.GetArenaBase());
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_TRUE(arena.Pop(m));
        arena.Free(m);
    }
    EXPECT_EQ(arena.GetReadPosition(), 40960u); // the wrap mark
    ASSERT_TRUE(arena.Pop(m));
    arena.Free(m);
    EXPECT_EQ(arena.GetReadPosition(), 8000u); // freeing the wrapped payload sets read to its size
    EXPECT_EQ(arena.Allocate(9000), nullptr);  // larger than the arena takes
}

TEST(HostingArenaQueue, DisciplineErrorsThrowAndCanBeResynchronised)
{
    ArenaMessageQueue arena;
    DataMessage first, second;
    first.mArena = second.mArena = 1;
    first.mSize = second.mSize = 64;
    first.mData = arena.Allocate(64);
    second.mData = arena.Allocate(64);
    DataMessage empty;
    EXPECT_THROW(arena.Free(empty), std::logic_error);
    try
    {
        arena.Free(second);
        FAIL() << "out of order free accepted";
    }
    catch (const std::logic_error& e)
    {
        EXPECT_STREQ(e.what(), "double free");
    }
    EXPECT_TRUE(arena.ResyncAfter(second));
    EXPECT_EQ(arena.GetReadPosition(), 128u);
    EXPECT_EQ(arena.ExpectedNext(), arena.GetArenaBase() + 128);
}

namespace
{
class HostingProcessDataTest : public ::testing::Test
{
protected:
    void SetUp() override { mData.SetUp(&mHost, nullptr); }
    /// Pushes an arena message whose payload is not where the arena expects it.
    void PushMisplacedArenaMessage(uint32_t slot)
    {
        ArenaMessageQueue& arena = mData.GetSlotData(slot).mMessageOutputQueue;
        arena.Allocate(32);
        uint8_t* second = arena.Allocate(32);
        DataMessage wrong;
        wrong.mArena = 1;
        wrong.mSize = 32;
        wrong.mData = second;
        ASSERT_TRUE(arena.Push(wrong));
    }
    HostingTest::TestHost mHost;
    ProcessDataManager mData {ProcessDataManager::TimerMode::kManual};
    HostingTest::LogCapture mLog;
};
} // namespace

TEST_F(HostingProcessDataTest, MisplacedArenaMessagesNeitherThrowNorBlockTheSlot)
{
    PushMisplacedArenaMessage(1);
    EXPECT_NO_THROW(mData.ClearSlotQueues(1, true));
    EXPECT_TRUE(mLog.Contains("forgot to free"));

    PushMisplacedArenaMessage(2);
    mData.GetSlotData(2).mParamOutputQueue.Push(StampedPacket {ParameterPacket {2000005, 0, 0.25f}, 0});
    mData.OnTimer();
    EXPECT_TRUE(mLog.Contains("ProcessDataManager::timerCallback working quit unexpectedly"));
    EXPECT_FALSE(mData.IsOutputOverflowed(2));
    mData.OnTimer(); // the slot goes on at the next tick
    EXPECT_FLOAT_EQ(mHost.mValues[2000005], 0.25f);

    // A manager destroyed with a misplaced message in its queue does not throw either.
    auto other = std::make_unique<ProcessDataManager>(ProcessDataManager::TimerMode::kManual);
    ArenaMessageQueue& arena = other->GetSlotData(0).mMessageOutputQueue;
    arena.Allocate(16);
    DataMessage wrong;
    wrong.mArena = 1;
    wrong.mSize = 16;
    wrong.mData = arena.Allocate(16);
    arena.Push(wrong);
    EXPECT_NO_THROW(other.reset());
}

// A block reads a slot's output queues only while the slot's output flag is raised: the flag
// stays raised for as long as any of the three queues holds an entry, whether a tick's take
// was bounded, a fault ended it, or the queue was the message thread's own.
TEST_F(HostingProcessDataTest, OutputFlagStaysRaisedWhileAnOutputQueueHoldsEntries)
{
    struct Case
    {
        const char* mName;
        std::function<void(SlotProcessData&)> mQueue;
        bool mHeldAfterFirstTick;
    };
    const auto pushValues = [](SlotProcessData& slot, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i)
            ASSERT_TRUE(slot.mParamOutputQueue.Push(StampedPacket {ParameterPacket {5, 0, 0.5f}, 0}));
    };
    const Case cases[] = {
        {"one value", [&](SlotProcessData& slot) { pushValues(slot, 1); }, false},
        {"more values than a tick delivers",
         [&](SlotProcessData& slot) {
             pushValues(slot, ProcessDataManager::kMaxDeliveriesPerTick + 10);
         },
         true},
        {"a data message",
         [](SlotProcessData& slot) {
             DataMessage message;
             message.mId = 5;
             message.mSize = 4;
             message.mArena = 1;
             message.mData = slot.mMessageOutputQueue.Allocate(4);
             ASSERT_TRUE(slot.mMessageOutputQueue.Push(message));
         },
         false},
        {"a direct hand-over",
         [](SlotProcessData& slot) {
             ASSERT_TRUE(slot.mDirectOutputQueue.Push(StampedPacket {ParameterPacket {5, 0, 0.5f}, 0}));
         },
         false},
        {"a value behind a message the tick fails on",
         [&](SlotProcessData& slot) {
             PushMisplacedArenaMessage(0);
             pushValues(slot, 1);
         },
         true},
    };
    SlotProcessData& slot = mData.GetSlotData(0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        ASSERT_FALSE(slot.mOutputPending.load());
        c.mQueue(slot);
        EXPECT_TRUE(slot.mOutputPending.load()) << "raised by the push";
        mData.OnTimer();
        EXPECT_EQ(slot.HoldsOutput(), c.mHeldAfterFirstTick);
        EXPECT_EQ(slot.mOutputPending.load(), c.mHeldAfterFirstTick) << "raised again for what stays";
        mData.OnTimer();
        EXPECT_FALSE(slot.HoldsOutput());
        EXPECT_FALSE(slot.mOutputPending.load()) << "lowered once all is delivered";
    }
}

TEST_F(HostingProcessDataTest, BlocksTakeNoMoreMessagesThanTheFreeQueueCanTakeBack)
{
    SlotProcessData& slot = mData.GetSlotData(0);
    DataMessage placeholder;
    placeholder.mArena = 1; // nothing to free
    while (slot.mFreeQueue.FreeSpace() > 6)
        slot.mFreeQueue.Push(placeholder);
    for (int i = 0; i < 10; ++i)
    {
        QueuedDataEdit m {};
        m.mMessage.mId = static_cast<uint32_t>(i);
        m.mMessage.mSize = 8;
        m.mMessage.mData = std::malloc(8);
        ASSERT_TRUE(slot.mMessageInputQueue.Push(m));
    }
    Korvane::Processor::ProcessBlock block;
    mData.PrepareBlockLists(block, 0, 0);
    mData.SetUpParams(nullptr, block, 0);
    EXPECT_EQ(block.mDataCount, 6u);
    EXPECT_EQ(slot.mMessageInputQueue.Size(), 4u); // waiting, not lost
    mData.TearDownKorvaneProcessData(block, 0, false);
    EXPECT_EQ(slot.mFreeQueue.FreeSpace(), 0u);
    mData.OnTimer(); // frees the consumed payloads
    EXPECT_EQ(slot.mFreeQueue.Size(), 0u);
    mData.PrepareBlockLists(block, 0, 0);
    mData.SetUpParams(nullptr, block, 0);
    EXPECT_EQ(block.mDataCount, 4u);
    mData.TearDownKorvaneProcessData(block, 0, false);
}

TEST_F(HostingProcessDataTest, FeedbackChannelsFillTheirStreamsAndTheSurplusIsDropped)
{
    mData.SetUpFeedbackStreams(1, 2, 1000.0f); // 0.2 s: 200 samples per stream
    ASSERT_NE(mData.GetFeedbackStream(1, 1), nullptr);
    EXPECT_EQ(mData.GetFeedbackStream(1, 2), nullptr);
    EXPECT_EQ(mData.GetFeedbackStream(1, 0)->GetCapacity(), 200u);

    std::vector<float> first(150, 0.5f), second(150, -0.5f), third(150, 1.0f);
    std::array<float*, 3> channels {first.data(), second.data(), third.data()};
    Korvane::Processor::ProcessBlock block;
    auto tearDown = [&](uint32_t count, bool fromSecondList) {
        mData.PrepareBlockLists(block, 1, 0);
        block.mFrameCount = 150;
        block.mFeedback = channels.data();
        block.mFeedbackCount = count;
        mData.TearDownKorvaneProcessData(block, 1, fromSecondList);
    };
    tearDown(2, false);
    tearDown(2, false); // only 50 more fit
    std::vector<float> out(400, 0.0f);
    EXPECT_EQ(mData.GetFeedbackStream(1, 0)->Pop(out.data(), out.size()), 200u);
    EXPECT_FLOAT_EQ(out[199], 0.5f);
    EXPECT_EQ(mData.GetFeedbackStream(1, 1)->Pop(out.data(), out.size()), 200u);
    EXPECT_FLOAT_EQ(out[0], -0.5f);

    tearDown(2, true); // the second instance of a switching slot feeds nothing
    tearDown(3, false); // more channels than streams: none is fed
    EXPECT_EQ(mData.GetAudioSideCounts().Get(AudioSideCounts::kFeedbackMismatch), 1u);
    mData.OnTimer();
    EXPECT_TRUE(mLog.Contains("Audio side: 1 block(s) with more feedback streams than were set up")) << mLog.All();
    EXPECT_EQ(mData.GetFeedbackStream(1, 0)->Pop(out.data(), out.size()), 0u);

    // Shrinking drops the streams beyond the new count.
    mData.SetUpFeedbackStreams(1, 1, 1000.0f);
    EXPECT_EQ(mData.GetFeedbackStream(1, 1), nullptr);
}

TEST_F(HostingProcessDataTest, PushesBeforeSetUpAndOutOfRangeSlotsAreRefused)
{
    ProcessDataManager fresh(ProcessDataManager::TimerMode::kManual);
    const float v = 0.5f;
    EXPECT_FALSE(fresh.PushParamDataFromProcessorNotify(0, &v, sizeof(v)));
    EXPECT_TRUE(mLog.Contains("you need to call setup first to use the base processor ptr"));
    EXPECT_FALSE(mData.PushParamDataFromProcessorNotify(5000000, &v, sizeof(v)));
    EXPECT_TRUE(mLog.Contains("out of range param id 5000000"));
}

// What the processors report carries the number of the last edit of its parameter that the
// processor had applied when it produced it; the message thread drops a value whose parameter
// the controller edited later, whenever it is delivered, and takes it once the processor has
// acknowledged the edit, however many blocks that took.
TEST(HostingReadBackStamps, AnEditNotAcknowledgedHoldsItsReadBacksUntilItOrANewerEditIs)
{
    ParamEditStamps stamps;
    const uint32_t held = stamps.NoteEdit(7);
    EXPECT_TRUE(stamps.IsSuperseded(7, held - 1));
    // No time lets them through: only an acknowledgement, of this edit or of a newer one.
    EXPECT_TRUE(stamps.IsSuperseded(7, held - 1));
    const uint32_t newer = stamps.NoteEdit(7);
    EXPECT_TRUE(stamps.IsSuperseded(7, held));
    stamps.Acknowledge(7, newer);
    EXPECT_TRUE(stamps.IsSuperseded(7, held)) << "produced before the newer edit";
    EXPECT_FALSE(stamps.IsSuperseded(7, newer));
    EXPECT_FALSE(stamps.IsSuperseded(8, 0)) << "a parameter never edited";
}

// The host's own edits are paired with its hand-overs of the parameter in order, whatever the
// values: the read-backs wait until the hand-over of the latest edit told is in.
TEST(HostingReadBackStamps, TheHostsEditsArePairedWithItsHandOversInTheirOrder)
{
    enum Kind
    {
        kTold,    // the host tells the controller its edit
        kHeld,    // the host tells the controller a value it holds already (no edit)
        kHanded,  // the host hands the processor the parameter in a block
        kOwnEdit, // the controller's own edit, which the queue carries and acknowledges
    };
    const struct
    {
        const char* what;
        std::vector<std::pair<Kind, bool>> steps; // step, the latest edit acknowledged after it
    } cases[] = {
        // Before any edit told, nothing is held back.
        {"told, then handed", {{kTold, false}, {kHanded, true}}},
        {"handed, then told", {{kHanded, true}, {kTold, true}}},
        // Coalesced (two told, handed once), the edit is held until the host's next hand-over.
        {"two told, then handed one by one", {{kTold, false}, {kTold, false}, {kHanded, false}, {kHanded, true}}},
        {"handed more often than told", {{kHanded, true}, {kHanded, true}, {kTold, true}, {kTold, false}, {kHanded, true}}},
        {"a held value takes the hand-over before it", {{kHanded, true}, {kHeld, true}, {kTold, false}, {kHanded, true}}},
        {"a held value takes no later hand-over", {{kHeld, true}, {kHanded, true}, {kTold, true}}},
        {"two told, handed once, then the controller's own edit",
         {{kTold, false}, {kTold, false}, {kHanded, false}, {kOwnEdit, true}, {kTold, false}, {kHanded, true}}},
    };
    uint32_t id = 40;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ++id;
        ParamEditStamps stamps;
        uint32_t latest = 0;
        for (const auto& [kind, acknowledged] : c.steps)
        {
            switch (kind)
            {
            case kTold: latest = stamps.NoteHostEdit(id); break;
            case kHeld: stamps.ExpectHostHandOver(id, 0); break;
            case kHanded: stamps.NoteHostHandOver(id); break;
            case kOwnEdit:
                stamps.ForgetHostEdits(id);
                latest = stamps.NoteEdit(id);
                stamps.Acknowledge(id, latest);
                break;
            }
            EXPECT_EQ(!stamps.IsSuperseded(id, stamps.Applied(id)), acknowledged) << "after step " << kind;
        }
    }
}

// A host may hand the processor its edit in a block before it tells the controller (its tell
// lags on the controller's thread): what the processor produced since that hand-over (the
// block's output, a value derived from the edit in a later block) is the edit's own and taken
// once the tell comes; what it produced before the hand-over is still dropped, and so is all of
// it while an earlier edit of the controller's had not reached the processor.
TEST(HostingReadBackStamps, AValueProducedSinceTheHandOverOfAnEditToldLaterIsTaken)
{
    const struct
    {
        const char* what;
        bool ownEditWaiting; // the controller's own edit of the parameter, not acknowledged yet
        bool toldFirst;      // the host tells its edit before it hands it on
        bool handingTaken;   // the output of the block that took the host's value
        bool derivedTaken;   // the output of a later block
    } cases[] = {
        {"handed, derived from in a later block, then told", false, false, true, true},
        {"told, then handed: acknowledged after the block's output", false, true, false, true},
        {"an own edit of the controller's still on its way", true, false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ParamEditStamps stamps;
        const uint32_t id = 7;
        if (c.ownEditWaiting)
        {
            stamps.ForgetHostEdits(id);
            (void)stamps.NoteEdit(id);
        }
        const auto tell = [&] { (void)stamps.NoteHostEdit(id); };
        if (c.toldFirst)
            tell();
        // Each block's output carries the edit applied and the output count when it was produced.
        const auto block = [&] {
            const uint32_t produced = stamps.AdvanceOutputCount();
            return std::make_pair(stamps.Applied(id), produced);
        };
        const auto before = block();
        const auto handing = block();
        stamps.NoteHostHandOver(id); // after the output of the block that took the host's value
        const auto derived = block();
        if (!c.toldFirst)
            tell();
        EXPECT_TRUE(stamps.IsSuperseded(id, before.first, before.second)) << "produced before the hand-over";
        EXPECT_EQ(!stamps.IsSuperseded(id, handing.first, handing.second), c.handingTaken);
        EXPECT_EQ(!stamps.IsSuperseded(id, derived.first, derived.second), c.derivedTaken);
        const auto after = block();
        EXPECT_FALSE(stamps.IsSuperseded(id, after.first, after.second)) << "produced after the tell";
        // A newer edit of the controller's holds them all again until it is acknowledged.
        stamps.ForgetHostEdits(id);
        const uint32_t newer = stamps.NoteEdit(id);
        const auto pending = block();
        EXPECT_TRUE(stamps.IsSuperseded(id, derived.first, derived.second));
        EXPECT_TRUE(stamps.IsSuperseded(id, pending.first, pending.second));
        stamps.Acknowledge(id, newer);
        const auto acknowledged = block();
        EXPECT_FALSE(stamps.IsSuperseded(id, acknowledged.first, acknowledged.second));
    }
}

// The host tells its edit A while a block judges its hand-over of A as the host's word; the
// controller then sends A through its queue (its own edit of the parameter), and the block notes
// the hand-over after its output. That hand-over is no hand-over of the host's next edit B: B, told
// before the host hands it on, waits for its own, and a value the processor read back before B
// reached it never overrides B, whether it is judged before or after B is told or handed on.
TEST(HostingReadBackStamps, AHandOverJudgedBeforeTheControllersEditIsNoHandOverOfALaterEdit)
{
    const struct
    {
        const char* what;
        bool queuedMeanwhile; // the controller's own edit between the block's judgement and its note
    } cases[] = {
        {"the told edit queued while the block ran", true},
        {"no edit of the controller's while the block ran", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ParamEditStamps stamps;
        const uint32_t id = 7;
        const uint32_t told = stamps.NoteHostEdit(id); // A
        const uint32_t round = stamps.HostHandOverRound(id);
        uint32_t queued = told;
        if (c.queuedMeanwhile)
        {
            stamps.ForgetHostEdits(id);
            queued = stamps.NoteEdit(id);
            stamps.Acknowledge(id, queued); // the block took it from the queue
        }
        (void)stamps.AdvanceOutputCount();
        stamps.NoteHostHandOver(id, round);
        ASSERT_EQ(stamps.Applied(id), queued) << "A reached the processor";
        // Read back with A, then delivered.
        const uint32_t applied = stamps.Applied(id);
        const uint32_t produced = stamps.AdvanceOutputCount();
        EXPECT_FALSE(stamps.IsSuperseded(id, applied, produced)) << "judged before B is told: A's own";
        bool handedFirst = true;
        (void)stamps.NoteHostEdit(id, &handedFirst); // B, told before the host hands it on
        EXPECT_FALSE(handedFirst) << "no hand-over of B came yet";
        EXPECT_TRUE(stamps.IsSuperseded(id, applied, produced)) << "judged after B is told";
        (void)stamps.AdvanceOutputCount();
        stamps.NoteHostHandOver(id, stamps.HostHandOverRound(id)); // B reaches the processor
        EXPECT_TRUE(stamps.IsSuperseded(id, applied, produced)) << "judged after B is handed on";
        const uint32_t after = stamps.AdvanceOutputCount();
        EXPECT_FALSE(stamps.IsSuperseded(id, stamps.Applied(id), after)) << "produced with B: taken";
    }
}

// The host tells Morph 0 and hands it on in block 1, then tells Morph 1 before the controller
// heard the first: the mailbox merges the two tells into one edit (Morph 1), which stands for
// both. Block 1's hand-over is the first word's; what block 1 produced is no value of the edit,
// and would set Morph back over it. The edit is the processor's once block 2 hands on the second.
TEST(HostingReadBackStamps, AnEditMergedFromTwoTellsTakesTheSecondHandOverForItsOwn)
{
    ParamEditStamps stamps;
    const uint32_t id = 7;
    const uint32_t applied = stamps.Applied(id);
    stamps.NoteHostHandOver(id); // block 1 hands on Morph 0
    const uint32_t produced = stamps.AdvanceOutputCount(); // block 1's read-back
    bool handedFirst = true;
    (void)stamps.NoteHostEdit(id, &handedFirst, 2); // Morph 1, merged over Morph 0
    EXPECT_FALSE(handedFirst) << "the second word is not handed on yet";
    EXPECT_TRUE(stamps.IsSuperseded(id, applied, produced)) << "block 1's value is not the edit's";
    stamps.NoteHostHandOver(id); // block 2 hands on Morph 1
    const uint32_t after = stamps.AdvanceOutputCount();
    EXPECT_TRUE(stamps.IsSuperseded(id, applied, produced));
    EXPECT_FALSE(stamps.IsSuperseded(id, stamps.Applied(id), after)) << "block 2's value is the edit's";
}

TEST(HostingReadBackStamps, AReadBackOlderThanAnAcknowledgedEditIsDroppedHoweverLateItComes)
{
    // The processor has the edit: the value it produced before is older than what it holds, and
    // would undo the edit.
    ParamEditStamps late;
    const uint32_t edit = late.NoteEdit(7);
    late.Acknowledge(7, edit);
    EXPECT_TRUE(late.IsSuperseded(7, edit - 1));
    EXPECT_TRUE(late.IsSuperseded(7, 0));
    EXPECT_FALSE(late.IsSuperseded(7, edit)) << "produced with the edit: taken";
    // A newer edit not acknowledged yet holds the values produced with the older one.
    const uint32_t next = late.NoteEdit(7);
    EXPECT_TRUE(late.IsSuperseded(7, edit));
    late.Acknowledge(7, next);
    EXPECT_TRUE(late.IsSuperseded(7, edit));
}

// The value the processor took from the host's controller is recognised once, by its value: an
// older or another value of the parameter (the synthesizer's own change) is not the host's edit.
TEST(HostingReadBackStamps, OnlyTheLatestValueTakenFromTheHostsControllerIsRecognisedAndOnlyOnce)
{
    ParamEditStamps stamps;
    EXPECT_FALSE(stamps.TakeHostControllerValue(7, 0.25f)) << "nothing noted";
    stamps.NoteHostControllerValue(7, 0.25f);
    stamps.NoteHostControllerValue(7, 0.5f);
    EXPECT_FALSE(stamps.TakeHostControllerValue(7, 0.25f)) << "an older value of the controller";
    EXPECT_FALSE(stamps.TakeHostControllerValue(8, 0.5f)) << "another parameter";
    EXPECT_TRUE(stamps.TakeHostControllerValue(7, 0.5f));
    EXPECT_FALSE(stamps.TakeHostControllerValue(7, 0.5f)) << "used up: a later read of it is the processor's";
}

TEST(HostingReadBackStamps, ValuesProducedBeforeTheProcessorAppliedTheLatestEditAreDropped)
{
    HostingTest::TestHost host;
    PlugInsManager manager;
    ProcessDataManager data(ProcessDataManager::TimerMode::kManual);
    data.SetUp(&host, &manager);
    ParamEditStamps& stamps = manager.GetEditStamps();
    SlotProcessData& slot = data.GetSlotData(0);
    // The audio side stamps each value as it produces it.
    auto produceFloat = [&](uint32_t id, float value) {
        ASSERT_TRUE(slot.mParamOutputQueue.Push(
            StampedPacket {ParameterPacket {static_cast<int32_t>(id), 0, value}, data.AppliedEdit(id)}));
    };
    auto produceData = [&](uint32_t id) {
        DataMessage message;
        message.mId = id;
        message.mSize = 4;
        message.mData = slot.mMessageOutputQueue.Allocate(4);
        message.mArena = 1;
        ASSERT_NE(message.mData, nullptr);
        ASSERT_TRUE(slot.mMessageOutputQueue.Push(message, data.AppliedEdit(id)));
    };

    const uint32_t queued = stamps.NoteEdit(7); // an edit on its way through the slot's queue
    const uint32_t dataEdit = stamps.NoteEdit(8);
    host.mValues[7] = 0.5f;
    for (int block = 0; block < 3; ++block) // however many blocks before the processor takes it
    {
        produceFloat(7, 0.9f); // dropped
        produceFloat(9, 0.3f + 0.01f * block); // never edited: delivered
        produceData(8);        // dropped, its payload still released
        data.OnTimer();
        EXPECT_FLOAT_EQ(host.mValues[7], 0.5f);
        EXPECT_FLOAT_EQ(host.mValues[9], 0.3f + 0.01f * block);
    }
    EXPECT_EQ(host.mDeliveries, 3);
    EXPECT_EQ(slot.mMessageOutputQueue.GetReadPosition(), slot.mMessageOutputQueue.GetWritePosition());

    // A value produced before the acknowledgement is still dropped when delivered after it.
    produceFloat(7, 0.1f);
    stamps.Acknowledge(7, queued);
    stamps.Acknowledge(8, dataEdit);
    data.OnTimer();
    EXPECT_FLOAT_EQ(host.mValues[7], 0.5f);
    produceFloat(7, 0.6f);
    produceData(8);
    data.OnTimer();
    EXPECT_FLOAT_EQ(host.mValues[7], 0.6f);
    EXPECT_EQ(host.mDeliveries, 5);

    // A host parameter's edit is acknowledged with the host's hand-over of the parameter after
    // it: the values produced before are dropped, whatever they are.
    data.ExpectHostEdit(7, host.mValues[7]);
    produceFloat(7, 0.6f);
    data.OnTimer();
    EXPECT_FLOAT_EQ(host.mValues[7], 0.6f);
    EXPECT_EQ(host.mDeliveries, 5) << "the host has not yet handed the edit on";
    stamps.NoteHostHandOver(7);
    produceFloat(7, 0.3f);
    data.OnTimer();
    EXPECT_FLOAT_EQ(host.mValues[7], 0.3f);

    // The host may hand the processor its own change before the controller applies it: the
    // edit is acknowledged as it is announced.
    stamps.NoteHostHandOver(7);
    data.ExpectHostEdit(7, host.mValues[7]);
    produceFloat(7, 0.8f);
    data.OnTimer();
    EXPECT_FLOAT_EQ(host.mValues[7], 0.8f);

    // An edit of another parameter leaves the rest alone.
    produceFloat(9, 0.4f);
    stamps.NoteEdit(10);
    data.OnTimer();
    EXPECT_FLOAT_EQ(host.mValues[9], 0.4f);
}

namespace
{
class HostingMidiTest : public HostingProcessDataTest
{
protected:
    void SetUp() override
    {
        HostingProcessDataTest::SetUp();
        mData.PrepareBlockLists(mBlock, 0, 0);
    }
    void Queue(uint8_t status, uint8_t d1, uint8_t d2)
    {
        Korvane::Processor::EngineMidiEvent e;
        e.mMidiWord = Korvane::Processor::EngineMidiEvent::MakeWord(status, d1, d2);
        mData.GetSlotData(0).mMidiInputQueue.Push(e);
    }
    Korvane::Processor::ProcessBlock mBlock;
};
} // namespace

TEST_F(HostingMidiTest, DeferringStateHoldsTheFirstNoteOnAndWhatFollows)
{
    Queue(0x90, 60, 100);
    Queue(0x80, 60, 0);
    int state = 1;
    SlotRunState run;
    run.mSwitchMode = 2;
    mData.SetUpMidi(nullptr, mBlock, 0, state, &run);
    EXPECT_EQ(state, 2);
    EXPECT_EQ(mBlock.mMidiCount, 0u);
    EXPECT_EQ(mData.GetSlotData(0).mDeferredMidiQueue.Size(), 1u);
    EXPECT_EQ(mData.GetSlotData(0).mMidiInputQueue.Size(), 1u); // the note-off waits for the next block
    EXPECT_TRUE(run.mPromote);

    // A later normal block plays what was held back, in order.
    mData.PrepareBlockLists(mBlock, 0, 0);
    state = 0;
    mData.SetUpMidi(nullptr, mBlock, 0, state);
    ASSERT_EQ(mBlock.mMidiCount, 2u);
    EXPECT_EQ(mBlock.mMidiEvents[0].Status(), 0x80); // the queue first, then the deferred note-on
    EXPECT_EQ(mBlock.mMidiEvents[1].Status(), 0x90);
    EXPECT_EQ(mData.GetHeldNoteCount(0), 1u);
}

TEST_F(HostingMidiTest, OnlyNoteOffsPassWhileReleasing)
{
    Queue(0x90, 61, 100);
    Queue(0xB0, 7, 64);
    Queue(0x80, 62, 0);
    int state = 4;
    mData.SetUpMidi(nullptr, mBlock, 0, state);
    ASSERT_EQ(mBlock.mMidiCount, 1u);
    EXPECT_EQ(mBlock.mMidiEvents[0].Data1(), 62);
}

namespace
{
class CapturingEvents : public Steinberg::Vst::IEventList
{
public:
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void**) override { return Steinberg::kNoInterface; }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::int32 PLUGIN_API getEventCount() override { return static_cast<Steinberg::int32>(events.size()); }
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index, Steinberg::Vst::Event& e) override
    {
        e = events[static_cast<std::size_t>(index)];
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) override
    {
        events.push_back(e);
        return Steinberg::kResultOk;
    }
    std::vector<Steinberg::Vst::Event> events;
};
} // namespace

TEST_F(HostingMidiTest, ProcessorNotesBecomeNoteParametersAndHostEvents)
{
    mHost.mReserved["KeyboardNote1"] = 7000;
    ProcessDataManager data(ProcessDataManager::TimerMode::kManual);
    data.SetUp(&mHost, nullptr);
    data.ResetSlot(0);
    Korvane::Processor::ProcessBlock block;
    data.PrepareBlockLists(block, 0, 0);
    block.mOutputMidi[0].mMidiWord = Korvane::Processor::EngineMidiEvent::MakeWord(0x91, 60, 127);
    block.mOutputMidi[0].mSampleOffset = 12;
    block.mOutputMidi[1].mMidiWord = Korvane::Processor::EngineMidiEvent::MakeWord(0xB0, 74, 5);
    block.mOutputMidiCount = 2;
    CapturingEvents host;
    data.TearDownKorvaneProcessData(block, 0, false, &host);
    data.OnTimer();
    EXPECT_FLOAT_EQ(mHost.mValues[7060], 1.0f);
    ASSERT_EQ(host.events.size(), 2u);
    EXPECT_EQ(host.events[0].type, Steinberg::Vst::Event::kNoteOnEvent);
    EXPECT_EQ(host.events[0].noteOn.pitch, 60);
    EXPECT_EQ(host.events[0].noteOn.channel, 1);
    EXPECT_EQ(host.events[0].sampleOffset, 12);
    EXPECT_EQ(host.events[1].type, Steinberg::Vst::Event::kLegacyMIDICCOutEvent);
    EXPECT_EQ(host.events[1].midiCCOut.controlNumber, 74);
}

TEST_F(HostingMidiTest, HostEventsBeyondTheBlocksRoomAreCutWithAMessage)
{
    CapturingEvents host;
    Steinberg::Vst::Event note {};
    note.type = Steinberg::Vst::Event::kNoteOffEvent; // note-offs never change the MIDI state
    note.noteOff.pitch = 60;
    host.events.assign(1100, note);
    int state = 0;
    mData.SetUpMidi(&host, mBlock, 0, state);
    EXPECT_EQ(mBlock.mMidiCount, SlotProcessData::kMidiInputListSize);
    EXPECT_FALSE(mLog.Contains("MIDI event(s)")) << "nothing said on the audio thread";
    mData.OnTimer();
    EXPECT_TRUE(mLog.Contains("Audio side: " + std::to_string(1100 - SlotProcessData::kMidiInputListSize) +
                              " host value(s) or MIDI event(s) past a block's full input list"))
        << mLog.All();
}

// The blocks filter the host's MIDI by the input channel handed to them (taken at set-up, then
// each change the message thread hands over); they never read the controller's channel
// parameter, an object the message thread changes.
TEST_F(HostingMidiTest, HostMidiPassesByTheInputChannelHandedToTheBlocks)
{
    mHost.mReserved["MIDI Channel"] = 7100;
    mHost.mValues[7100] = 3.0f / 16.0f; // channel 3 (index 2)
    ProcessDataManager data(ProcessDataManager::TimerMode::kManual);
    data.SetUp(&mHost, nullptr);
    CapturingEvents host;
    for (const auto& [channel, pitch] : std::vector<std::pair<int16_t, int16_t>> {{0, 60}, {2, 61}, {5, 62}})
    {
        Steinberg::Vst::Event note {};
        note.type = Steinberg::Vst::Event::kNoteOffEvent;
        note.noteOff.channel = channel;
        note.noteOff.pitch = pitch;
        host.events.push_back(note);
    }
    const auto passed = [&] {
        Korvane::Processor::ProcessBlock block;
        data.PrepareBlockLists(block, 0, 0);
        int state = 0;
        data.SetUpMidi(&host, block, 0, state);
        std::vector<int> pitches;
        for (uint32_t i = 0; i < block.mMidiCount; ++i)
            pitches.push_back(block.mMidiEvents[i].Data1());
        return pitches;
    };
    const int readsBefore = mHost.mValueReads;
    EXPECT_EQ(passed(), std::vector<int> {61});
    mHost.mValues[7100] = 0.0f; // the controller's object changes: the blocks go by what they were handed
    EXPECT_EQ(passed(), std::vector<int> {61});
    data.SetMidiInputChannel(6);
    EXPECT_EQ(passed(), std::vector<int> {62});
    data.SetMidiInputChannel(0);
    EXPECT_EQ(passed(), (std::vector<int> {60, 61, 62}));
    EXPECT_EQ(mHost.mValueReads, readsBefore) << "a block read the controller's parameter";
}

// The message thread changes the channel (the controller's parameter and the setting handed over)
// while blocks run on another thread: each block filters by one whole setting, and the blocks
// touch nothing the message thread writes (the thread build reports any such read).
TEST_F(HostingMidiTest, TheChannelChangesWhileBlocksRun)
{
    mHost.mReserved["MIDI Channel"] = 7100;
    mHost.mValues[7100] = 0.0f;
    ProcessDataManager data(ProcessDataManager::TimerMode::kManual);
    data.SetUp(&mHost, nullptr);
    CapturingEvents host;
    for (int16_t channel = 0; channel < 16; ++channel)
    {
        Steinberg::Vst::Event note {};
        note.type = Steinberg::Vst::Event::kNoteOffEvent;
        note.noteOff.channel = channel;
        note.noteOff.pitch = static_cast<int16_t>(60 + channel);
        host.events.push_back(note);
    }
    std::atomic<bool> done {false};
    std::thread messageThread([&] {
        for (int32_t k = 0; !done.load(); k = (k + 1) % 17)
        {
            mHost.mValues[7100] = static_cast<float>(k) / 16.0f;
            data.SetMidiInputChannel(k);
        }
    });
    int wrong = 0;
    for (int blockNumber = 0; blockNumber < 2000; ++blockNumber)
    {
        Korvane::Processor::ProcessBlock block;
        data.PrepareBlockLists(block, 0, 0);
        int state = 0;
        data.SetUpMidi(&host, block, 0, state);
        if (block.mMidiCount != 16 && block.mMidiCount != 1)
            ++wrong;
    }
    done = true;
    messageThread.join();
    EXPECT_EQ(wrong, 0) << "a block filtered by no whole setting";
}

TEST_F(HostingProcessDataTest, SecondSetUpReplacesTheControllerAndNullChangesNothing)
{
    HostingTest::TestHost other;
    mData.SetUp(nullptr, nullptr);
    EXPECT_EQ(mData.GetHost(), &mHost);
    EXPECT_FALSE(mLog.Contains("second call to this function processDataManager::SetUp should not happen"));
    mData.SetUp(&other, nullptr);
    EXPECT_EQ(mData.GetHost(), &other);
    EXPECT_TRUE(mLog.Contains("second call to this function processDataManager::SetUp should not happen"));
}

// Output data of a block: what the message queue cannot take is dropped with a message, and a
// processor parameter that no plug-in parameter is bound to is reported and skipped.
TEST_F(HostingProcessDataTest, TearDownQueuesAtMostTheOutputQueuesRoom)
{
    ParameterDescriptors& table = HostingTest::MakeEditorDescriptors({"Wave"});
    ASSERT_TRUE(table.SetDescriptorPlugInsBinding(0, std::nullopt, 5));
    float payload = 0.25f;
    std::vector<DataMessage> output(600);
    for (DataMessage& m : output)
    {
        m.mId = 5;
        m.mSize = sizeof payload;
        m.mData = &payload;
    }
    output[3].mId = 77; // bound to nothing
    Korvane::Processor::ProcessBlock block;
    mData.PrepareBlockLists(block, 0, 0);
    block.mOutputData = output.data();
    block.mOutputDataCount = static_cast<uint32_t>(output.size());
    mData.TearDownKorvaneProcessData(block, 0, false);
    SlotProcessData& slot = mData.GetSlotData(0);
    EXPECT_EQ(mData.GetAudioSideCounts().Get(AudioSideCounts::kOutputQueueFull),
              600u - slot.mMessageOutputQueue.Size() - 1) << "all but those queued and the unbound one";
    EXPECT_EQ(mData.GetAudioSideCounts().Get(AudioSideCounts::kUnboundParam), 1u);
    EXPECT_EQ(slot.mMessageOutputQueue.Size(), ArenaMessageQueue::kMessageCapacity - 1);
    EXPECT_EQ(block.mOutputDataCount, 0u);
    mData.OnTimer();
    EXPECT_TRUE(mLog.Contains("message(s) for the controller past a full output queue: dropped")) << mLog.All();
    EXPECT_TRUE(mLog.Contains("Audio side: 1 value(s) for a parameter not bound to the slot's processor")) << mLog.All();
    EXPECT_EQ(mHost.mDeliveries, static_cast<int>(ArenaMessageQueue::kMessageCapacity - 1));
    EXPECT_EQ(slot.mMessageOutputQueue.Size(), 0u);
    InstrumentParamDescArray::DestroyInstance();
}

namespace
{
/// Whether `holds` (asked on the message thread) came true within a bound; logs when it did not.
bool BecomesTrue(Korvane::Platform::MessageThread& thread, const std::function<bool()>& holds, const char* what)
{
    const bool held = QnxTest::WaitUntil([&] {
        bool now = false;
        return thread.CallSync([&] { now = holds(); }) && now;
    }, std::chrono::seconds(20));
    if (!held)
        ADD_FAILURE() << "not within the bound: " << what;
    return held;
}

/// Counts the processor values the controller's side is handed.
struct CountingHost : HostingTest::TestHost
{
    void SetParamValueFromProcessor(uint32_t id, const ParamValue& value) override
    {
        TestHost::SetParamValueFromProcessor(id, value);
        mDelivered.fetch_add(1);
    }
    std::atomic<int> mDelivered {0};
};

/// A block of the host's that ends with a value the processor reports; `begun` runs as it begins.
void BlockWithOutput(ProcessDataManager& data, int block, const std::function<void()>& begun = {})
{
    data.NoteBlockStart();
    if (begun)
        begun();
    EXPECT_TRUE(data.GetSlotData(0).mParamOutputQueue.Push(
        StampedPacket {ParameterPacket {9, 0, 0.1f * static_cast<float>(block)}, data.AppliedEdit(9)}));
    data.NoteBlockEnd();
}
} // namespace

// A block's output (here a value the processor reports) reaches the controller's side before the
// block ends, and so before the host's next block begins, however soon after the last one the host
// runs it: a host that runs blocks faster than the tick's period (no loop, an offline render) is
// told what the processor derived by the next block, not after a number of blocks that depends on
// its pace; and a host that reads the values (or saves) as soon as its last block returns finds
// the controller answering what the processor derived from it.
TEST(HostingOutputTick, ABlocksOutputIsDeliveredBeforeTheBlockEnds)
{
    CountingHost host;
    std::shared_ptr<Korvane::Platform::MessageThread> thread = Korvane::Platform::MessageThread::Acquire();
    PlugInsManager manager;
    ProcessDataManager data(ProcessDataManager::TimerMode::kToolkit);
    data.SetUp(&host, &manager);
    std::vector<int> atStart;
    std::vector<int> atEnd;
    QnxTest::JoinedThread audio([&] {
        for (int block = 0; block < 5; ++block)
        {
            BlockWithOutput(data, block, [&] { atStart.push_back(host.mDelivered.load()); });
            atEnd.push_back(host.mDelivered.load());
        }
    }, [] {});
    audio.Join();
    EXPECT_EQ(atStart, (std::vector<int> {0, 1, 2, 3, 4})) << "each block finds the one before it delivered";
    EXPECT_EQ(atEnd, (std::vector<int> {1, 2, 3, 4, 5})) << "each block ends with its own output delivered";
    EXPECT_EQ(data.GetAudioSideCounts().Get(AudioSideCounts::kLateDelivery), 0u);
}

// A block waits for the delivery half its own length at most, and never more than the
// longest bound: a small block at a high rate keeps its deadline; a call without samples (a
// parameter flush) has none of its own and does not wait.
TEST(HostingOutputTick, ABlocksWaitIsAShareOfItsOwnLength)
{
    using std::chrono::nanoseconds;
    struct Case
    {
        uint32_t samples;
        double rate;
        nanoseconds bound;
    };
    const Case cases[] = {
        {256, 48000.0, nanoseconds {2666666}},
        {32, 48000.0, nanoseconds {333333}},
        {16, 192000.0, nanoseconds {41666}},
        {512, 48000.0, ProcessDataManager::kDeliveryBound},
        {8192, 44100.0, ProcessDataManager::kDeliveryBound},
        {0, 48000.0, nanoseconds {0}},
        {512, 0.0, nanoseconds {0}},
    };
    for (const Case& c : cases)
    {
        const nanoseconds bound = ProcessDataManager::DeliveryBoundOf(c.samples, c.rate);
        EXPECT_NEAR(static_cast<double>(bound.count()), static_cast<double>(c.bound.count()), 1.0)
            << c.samples << " samples at " << c.rate;
        EXPECT_LE(bound, ProcessDataManager::kDeliveryBound);
    }
}

// Under a host's run loop (the host's thread is the message thread and dispatches at its own
// pace, here not at all while the blocks run) a block never waits for the delivery of the one
// before it: none is counted late, and the output is delivered once the message thread runs.
TEST(HostingOutputTick, UnderAHostRunLoopNoBlockWaitsForTheDelivery)
{
    struct StillHostLoop : Korvane::Platform::IHostLoop
    {
        void StopDispatching() override {}
    } loop;
    CountingHost host;
    std::shared_ptr<Korvane::Platform::MessageThread> thread = Korvane::Platform::MessageThread::Acquire();
    PlugInsManager manager;
    ProcessDataManager data(ProcessDataManager::TimerMode::kToolkit);
    data.SetUp(&host, &manager);
    int seen = -1;
    QnxTest::JoinedThread hostUi([&] {
        const bool handed = thread->HandOverToCurrentThread(loop);
        EXPECT_TRUE(handed);
        if (!handed)
            return;
        data.OnTimer(); // the loop's tick: its thread delivers from now on
        QnxTest::JoinedThread audio([&] {
            for (int block = 0; block < 3; ++block)
                BlockWithOutput(data, block);
        }, [] {});
        audio.Join();
        seen = host.mDelivered.load();
        thread->TakeBack(loop);
    }, [] {});
    hostUi.Join();
    EXPECT_EQ(seen, 0) << "nothing dispatched while the blocks ran";
    EXPECT_EQ(data.GetAudioSideCounts().Get(AudioSideCounts::kLateDelivery), 0u) << "a block waited for the loop";
    BecomesTrue(*thread, [&] { return host.mDelivered.load() > 0; }, "the output delivered once the own thread runs");
}

// A thread that wakes the tick (MIDI input, a send thread) while the message thread delivers a
// block's output is not held by that delivery: here the delivery itself waits, bounded, for such
// a wake to return (held, both would wait for each other).
TEST(HostingOutputTick, AWakeFromAnotherThreadIsNotHeldByTheDelivery)
{
    struct WakingHost : CountingHost
    {
        void SetParamValueFromProcessor(uint32_t id, const ParamValue& value) override
        {
            CountingHost::SetParamValueFromProcessor(id, value);
            if (mWaker.joinable())
                return;
            auto returned = std::make_shared<std::promise<void>>();
            std::future<void> wake = returned->get_future();
            mWaker = std::thread([handle = mHandle, returned] {
                handle->Wake();
                returned->set_value();
            });
            mWoken.store(wake.wait_for(std::chrono::seconds(2)) == std::future_status::ready ? 1 : 2);
        }
        std::shared_ptr<ProcessDataManager::WakeHandle> mHandle;
        std::thread mWaker;     ///< message thread, joined by the test
        std::atomic<int> mWoken {0}; ///< 1: the wake returned during the delivery; 2: it was held
    } host;
    std::shared_ptr<Korvane::Platform::MessageThread> thread = Korvane::Platform::MessageThread::Acquire();
    PlugInsManager manager;
    ProcessDataManager data(ProcessDataManager::TimerMode::kToolkit);
    data.SetUp(&host, &manager);
    host.mHandle = data.GetWakeHandle();
    ASSERT_NE(host.mHandle, nullptr);
    QnxTest::JoinedThread audio([&] { BlockWithOutput(data, 0); }, [] {});
    audio.Join();
    BecomesTrue(*thread, [&] { return host.mWoken.load() != 0; }, "the block's output delivered");
    thread->CallSync([&] {
        if (host.mWaker.joinable())
            host.mWaker.join();
    });
    EXPECT_EQ(host.mWoken.load(), 1) << "the wake waited for the delivery to end";
}

// A value shown and used for nothing else (the processor load, every half second) owes its block
// no delivery: the tick, woken by the block's start, shows it well within that half second.
TEST(HostingOutputTick, ADisplayValueIsShownWithinHalfASecondWithoutADeliveryOwed)
{
    CountingHost host;
    std::shared_ptr<Korvane::Platform::MessageThread> thread = Korvane::Platform::MessageThread::Acquire();
    ProcessDataManager data(ProcessDataManager::TimerMode::kToolkit);
    data.SetUp(&host, nullptr);
    ASSERT_TRUE(BecomesTrue(*thread, [&] { return data.IsTickResting() && !data.isTimerRunning(); }, "rest while idle"));
    const uint32_t load = 0x80000000u | 7;
    QnxTest::JoinedThread audio([&] {
        data.NoteBlockStart();
        EXPECT_TRUE(data.PushDisplayOutput(0, ParameterPacket {static_cast<int32_t>(load), 0, 0.25f}));
        data.NoteBlockEnd();
    }, [] {});
    audio.Join();
    EXPECT_FALSE(data.GetSlotData(0).mOutputPending.load()) << "its block owed a delivery for it";
    const bool shown = QnxTest::WaitUntil([&] { return host.mDelivered.load() > 0; }, std::chrono::milliseconds(500));
    EXPECT_TRUE(shown) << "not shown within half a second of its block";
    float value = -1.0f;
    ASSERT_TRUE(thread->CallSync([&] { value = host.mValues[load]; }));
    EXPECT_FLOAT_EQ(value, 0.25f);
}

// With the host running no blocks and nothing for it to hand over or deliver, the output tick
// stops (an idle instance then wakes its message thread for nothing); the first block after it,
// on the audio side, and an edit of the message thread start it again.
TEST(HostingOutputTick, RestsWhileIdleAndRunsAgainForABlockOrAnEdit)
{
    HostingTest::TestHost host;
    std::shared_ptr<Korvane::Platform::MessageThread> thread = Korvane::Platform::MessageThread::Acquire();
    ProcessDataManager data(ProcessDataManager::TimerMode::kToolkit);
    data.SetUp(&host, nullptr);
    const auto resting = [&] { return data.IsTickResting() && !data.isTimerRunning(); };
    const auto running = [&] { return !data.IsTickResting() && data.isTimerRunning(); };
    ASSERT_TRUE(BecomesTrue(*thread, resting, "rest while idle"));

    QnxTest::JoinedThread audio([&] {
        data.NoteBlockStart();
        data.NoteBlockEnd();
    }, [] {});
    audio.Join();
    EXPECT_FALSE(data.IsTickResting()) << "the block's wake is taken at once";
    EXPECT_TRUE(BecomesTrue(*thread, running, "run again after a block"));
    ASSERT_TRUE(BecomesTrue(*thread, resting, "rest again once the blocks stop"));

    // A data edit while the host processes is queued for the next block.
    const uint8_t bytes[4] = {1, 2, 3, 4};
    HostingTest::MakeEditorDescriptors({"Wave"}).GetDescriptor(0).mDefaultValue = ParamValue(bytes, 4);
    host.mProcessing = true;
    bool queued = false;
    ASSERT_TRUE(thread->CallSync([&] { queued = data.PushParamDataFromProcessorNotify(0, bytes, sizeof(bytes)); }));
    EXPECT_TRUE(queued);
    EXPECT_TRUE(BecomesTrue(*thread, running, "run again for an edit"));
    ASSERT_TRUE(thread->CallSync([&] { data.ClearSlotQueues(0, true); }));
    InstrumentParamDescArray::DestroyInstance();
}
