// The writer of the synthesizer's edit buffer: the order of its writes, the newest replaceable
// one in place of one still waiting and of one running (stopped between two packets), the
// windows held for the transfers' real duration, and the stop that drops what waits, cuts the
// running transfer short and lets nothing run afterwards.

#include "hardware/EditBufferWriter.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

using namespace Korvane::QuartonyxEditor;
using Result = EditBufferWriter::Result;

namespace
{
/// Transfers that wait for the test to let each go, recording what ran and what was answered.
/// The answers' "message thread" is the test itself: posted tasks wait in `posted`.
class WriterFixture : public ::testing::Test
{
protected:
    /// The body of a transfer, run under the fixture's lock once it has recorded that it ran.
    using Body = std::function<bool(const Korvane::TransferStop& stop, std::unique_lock<std::mutex>& lock)>;
    /// A write named `name` whose transfer records that it ran, then runs `body`; with
    /// `wakeOnStop` a stop requested wakes the fixture's waits, as it wakes the SysEx transfer's.
    EditBufferWriter::Write MakeWrite(const std::string& name, bool replaceable, bool wakeOnStop, Body body)
    {
        EditBufferWriter::Write write;
        write.replaceable = replaceable;
        auto window = std::make_shared<int>(0);
        windows.push_back(window);
        write.window = window;
        write.transfer = [this, name, wakeOnStop, body = std::move(body)](const Korvane::TransferStop& stop) {
            const Korvane::TransferStop::Wake wake(wakeOnStop ? &stop : nullptr, [this] {
                std::lock_guard<std::mutex> lock(mLock);
                mChanged.notify_all();
            });
            std::unique_lock<std::mutex> lock(mLock);
            ran.push_back(name);
            mChanged.notify_all();
            return body(stop, lock);
        };
        write.done = [this, name](Result result) { answers.emplace_back(name, result); };
        return write;
    }
    EditBufferWriter::Write Make(const std::string& name, bool replaceable = true, bool succeeds = true)
    {
        return MakeWrite(name, replaceable, false, [this, name, succeeds](const Korvane::TransferStop& stop,
                                                                          std::unique_lock<std::mutex>& lock) {
            mChanged.wait_for(lock, std::chrono::seconds(10), [&] { return released > 0; });
            if (released > 0)
                --released;
            if (stop.EndsWaits())
                sawStop.push_back(name);
            return succeeds;
        });
    }
    /// A transfer that waits for an acknowledgement that does not come (a slow link: far longer
    /// than any bound of these tests) and ends, false, when the writer asks it to stop, as the
    /// SysEx transfer does.
    EditBufferWriter::Write MakeAwaitingAcknowledgement(const std::string& name)
    {
        return MakeWrite(name, true, true, [this, name](const Korvane::TransferStop& stop,
                                                        std::unique_lock<std::mutex>& lock) {
            mChanged.wait_for(lock, std::chrono::seconds(30), [&] { return stop.IsRequested(); });
            if (!stop.IsRequested())
                return true;
            sawStop.push_back(name);
            return false;
        });
    }
    /// A transfer of `packets` packets over a slow link, each acknowledged when the test lets
    /// one acknowledgement come (AcknowledgeOne), as the SysEx transfer sends them: a stop
    /// between packets is seen once the packet on its way is acknowledged, the writer's own stop
    /// at once, in the wait. Records where it stopped in `stoppedAt`.
    EditBufferWriter::Write MakePackets(const std::string& name, int packets, bool replaceable = true)
    {
        return MakeWrite(name, replaceable, true, [this, name, packets](const Korvane::TransferStop& stop,
                                                                        std::unique_lock<std::mutex>& lock) {
            for (int sent = 1; sent <= packets; ++sent)
            {
                // Packet `sent` is on its way: its acknowledgement is awaited.
                mChanged.wait_for(lock, std::chrono::seconds(10), [&] { return acks > 0 || stop.EndsWaits(); });
                if (stop.EndsWaits())
                {
                    stoppedAt.push_back(name + " waiting for " + std::to_string(sent));
                    return false;
                }
                if (acks == 0)
                    return false;
                --acks;
                mChanged.notify_all();
                if (sent < packets && stop.IsRequested())
                {
                    stoppedAt.push_back(name + " after " + std::to_string(sent));
                    return false;
                }
            }
            return true;
        });
    }
    void AcknowledgeOne()
    {
        std::lock_guard<std::mutex> lock(mLock);
        ++acks;
        mChanged.notify_all();
    }
    /// Waits until the transfers have taken every acknowledgement let come.
    bool WaitAcknowledgementsTaken()
    {
        std::unique_lock<std::mutex> lock(mLock);
        return mChanged.wait_for(lock, std::chrono::seconds(10), [&] { return acks == 0; });
    }
    std::vector<std::string> StoppedAt()
    {
        std::lock_guard<std::mutex> lock(mLock);
        return stoppedAt;
    }
    std::vector<std::string> SawStop()
    {
        std::lock_guard<std::mutex> lock(mLock);
        return sawStop;
    }
    /// Lets the next held transfer end.
    void ReleaseOne()
    {
        std::lock_guard<std::mutex> lock(mLock);
        ++released;
        mChanged.notify_all();
    }
    bool WaitRan(size_t count)
    {
        std::unique_lock<std::mutex> lock(mLock);
        return mChanged.wait_for(lock, std::chrono::seconds(10), [&] { return ran.size() >= count; });
    }
    std::vector<std::string> Ran()
    {
        std::lock_guard<std::mutex> lock(mLock);
        return ran;
    }
    /// Runs the answers posted so far, in order, as the message thread would.
    void RunPosted()
    {
        std::vector<std::function<void()>> tasks;
        {
            std::lock_guard<std::mutex> lock(mPostLock);
            tasks.swap(posted);
        }
        for (auto& task : tasks)
            task();
    }

    std::mutex mLock;
    std::condition_variable mChanged;
    std::vector<std::string> ran;
    std::vector<std::string> sawStop; ///< the transfers that ended with the writer's stop requested
    int released = 0;
    int acks = 0;                       ///< acknowledgements let come, not taken yet
    std::vector<std::string> stoppedAt; ///< where the packet transfers stopped
    std::vector<std::weak_ptr<int>> windows;
    std::vector<std::pair<std::string, Result>> answers;
    std::mutex mPostLock;
    std::vector<std::function<void()>> posted;
    EditBufferWriter writer {[this](std::function<void()> task) {
        std::lock_guard<std::mutex> lock(mPostLock);
        posted.push_back(std::move(task));
    }};
};
} // namespace

TEST_F(WriterFixture, ANewerWriteTakesThePlaceOfTheOneWaitingAndTheNewestIsSentLast)
{
    ASSERT_TRUE(writer.Queue(Make("A")));
    ASSERT_TRUE(WaitRan(1)) << "A runs";
    ASSERT_TRUE(writer.Queue(Make("B")));
    ASSERT_TRUE(writer.Queue(Make("C")));
    EXPECT_TRUE(windows[1].expired()) << "B's window closed when C took its place";
    ASSERT_TRUE(writer.Queue(Make("D")));
    EXPECT_EQ(writer.GetSupersededCount(), 2u);
    ReleaseOne();
    ASSERT_TRUE(WaitRan(2));
    ReleaseOne();
    ASSERT_TRUE(writer.WaitUntilIdle(std::chrono::seconds(10)));
    EXPECT_EQ(Ran(), (std::vector<std::string> {"A", "D"}));
    RunPosted();
    EXPECT_EQ(answers, (std::vector<std::pair<std::string, Result>> {
                           {"B", Result::Superseded}, {"C", Result::Superseded}, {"A", Result::Written}, {"D", Result::Written}}));
}

// Loads stepped through quickly over a slow link: the second load's write stops the first one's,
// which runs, between two packets (its packet on its way acknowledged first), the third takes the
// second's place, and only the third runs whole. The first one's window and what was handed to it
// wait for the third one's end, as the synthesizer holds nothing newer before; the first is
// answered Replaced, never Written.
TEST_F(WriterFixture, ANewerWriteStopsTheRunningOneBetweenTwoPacketsAndTheNewestRunsWhole)
{
    ASSERT_TRUE(writer.Queue(MakePackets("first", 5)));
    ASSERT_TRUE(WaitRan(1));
    AcknowledgeOne();
    ASSERT_TRUE(WaitAcknowledgementsTaken()) << "the first packet's acknowledgement was not taken";
    auto handed = std::make_shared<int>(0);
    std::weak_ptr<int> hold = handed;
    ASSERT_TRUE(writer.HoldUntilLastWriteEnds(std::move(handed)));
    ASSERT_TRUE(writer.Queue(MakePackets("second", 5)));
    ASSERT_TRUE(writer.Queue(MakePackets("third", 5)));
    EXPECT_EQ(writer.GetSupersededCount(), 1u);
    EXPECT_EQ(writer.GetReplacedCount(), 1u);
    EXPECT_TRUE(windows[1].expired()) << "the second's window outlived its place in the queue";
    // The first one's second packet is still on its way: it is acknowledged before it stops.
    EXPECT_TRUE(StoppedAt().empty()) << "the first write left its wait for an acknowledgement";
    AcknowledgeOne();
    ASSERT_TRUE(WaitRan(2)) << "the third write did not run";
    EXPECT_EQ(StoppedAt(), std::vector<std::string> {"first after 2"});
    EXPECT_FALSE(windows[0].expired()) << "the first one's window closed before the write that replaced it ended";
    EXPECT_FALSE(hold.expired()) << "what waited for the first write was let go before the third one ended";
    for (int k = 0; k < 5; ++k)
        AcknowledgeOne();
    ASSERT_TRUE(writer.WaitUntilIdle(std::chrono::seconds(10)));
    EXPECT_TRUE(windows[0].expired());
    EXPECT_TRUE(windows[2].expired());
    EXPECT_TRUE(hold.expired());
    EXPECT_EQ(Ran(), (std::vector<std::string> {"first", "third"}));
    RunPosted();
    EXPECT_EQ(answers, (std::vector<std::pair<std::string, Result>> {
                           {"second", Result::Superseded}, {"first", Result::Replaced}, {"third", Result::Written}}));
}

// What a newer write never stops: a running write that is not replaceable (a read, a save into a
// slot), and a running one with a write that is not replaceable waiting after it (the save reads
// what the running one writes). A running write that acknowledged its last packet before it saw
// the stop has been taken whole by the synthesizer: Written.
namespace
{
struct KeepsRunningCase
{
    const char* name;
    bool runningReplaceable;
    bool saveWaits;
    std::vector<std::string> ran;
};

void PrintTo(const KeepsRunningCase& c, std::ostream* out)
{
    *out << c.name;
}

class KeepsRunningFixture : public WriterFixture, public ::testing::WithParamInterface<KeepsRunningCase>
{
};
} // namespace

TEST_P(KeepsRunningFixture, TheRunningWriteRunsWhole)
{
    const KeepsRunningCase& c = GetParam();
    ASSERT_TRUE(writer.Queue(MakePackets("running", 3, c.runningReplaceable)));
    ASSERT_TRUE(WaitRan(1));
    if (c.saveWaits)
    {
        ASSERT_TRUE(writer.Queue(MakePackets("save", 1, false)));
    }
    ASSERT_TRUE(writer.Queue(MakePackets("newer", 1)));
    EXPECT_EQ(writer.GetReplacedCount(), 0u);
    for (int k = 0; k < 5; ++k)
        AcknowledgeOne();
    ASSERT_TRUE(writer.WaitUntilIdle(std::chrono::seconds(10)));
    EXPECT_TRUE(StoppedAt().empty());
    EXPECT_EQ(Ran(), c.ran);
    RunPosted();
    ASSERT_FALSE(answers.empty());
    EXPECT_EQ(answers.front(), (std::pair<std::string, Result> {"running", Result::Written}));
}

INSTANTIATE_TEST_SUITE_P(
    EditBufferWriter, KeepsRunningFixture,
    ::testing::Values(KeepsRunningCase {"a read or a save runs", false, false, {"running", "newer"}},
                      KeepsRunningCase {"a save waits after it", true, true, {"running", "save", "newer"}}),
    [](const ::testing::TestParamInfo<KeepsRunningCase>& info) {
        std::string name;
        for (const char* c = info.param.name; *c != 0; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
        return name;
    });

TEST_F(WriterFixture, ARunningWriteThatEndsWholeBeforeItSeesTheStopIsWritten)
{
    ASSERT_TRUE(writer.Queue(MakePackets("running", 1)));
    ASSERT_TRUE(WaitRan(1));
    ASSERT_TRUE(writer.Queue(MakePackets("newer", 1)));
    EXPECT_EQ(writer.GetReplacedCount(), 1u);
    AcknowledgeOne();
    AcknowledgeOne();
    ASSERT_TRUE(writer.WaitUntilIdle(std::chrono::seconds(10)));
    EXPECT_TRUE(StoppedAt().empty());
    RunPosted();
    EXPECT_EQ(answers, (std::vector<std::pair<std::string, Result>> {{"running", Result::Written}, {"newer", Result::Written}}));
}

// The writer stops while a running write it asked to stop between packets still waits for an
// acknowledgement: the stop cuts that wait short (the instance closes), and the write is Failed.
TEST_F(WriterFixture, TheWritersStopCutsShortARunningWriteANewerOneReplaces)
{
    ASSERT_TRUE(writer.Queue(MakePackets("running", 3)));
    ASSERT_TRUE(WaitRan(1));
    ASSERT_TRUE(writer.Queue(MakePackets("newer", 1)));
    auto stopped = std::async(std::launch::async, [&] { writer.Stop(); });
    ASSERT_EQ(stopped.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(StoppedAt(), std::vector<std::string> {"running waiting for 1"});
    EXPECT_EQ(Ran(), std::vector<std::string> {"running"});
    RunPosted();
    EXPECT_EQ(answers, (std::vector<std::pair<std::string, Result>> {{"running", Result::Failed}}));
}

TEST_F(WriterFixture, AWriteThatIsNotReplaceableIsNeverDroppedAndNothingPassesIt)
{
    ASSERT_TRUE(writer.Queue(Make("A")));
    ASSERT_TRUE(WaitRan(1));
    ASSERT_TRUE(writer.Queue(Make("load")));
    ASSERT_TRUE(writer.Queue(Make("save", false)));
    ASSERT_TRUE(writer.Queue(Make("newer")));
    ASSERT_TRUE(writer.Queue(Make("newest")));
    for (int i = 0; i < 4; ++i)
        ReleaseOne();
    ASSERT_TRUE(writer.WaitUntilIdle(std::chrono::seconds(10)));
    EXPECT_EQ(Ran(), (std::vector<std::string> {"A", "load", "save", "newest"}));
}

TEST_F(WriterFixture, TheWindowStaysOpenUntilTheTransferEndsAndAFailureIsNoSuccess)
{
    ASSERT_TRUE(writer.Queue(Make("fails", true, false)));
    ASSERT_TRUE(WaitRan(1));
    EXPECT_FALSE(windows[0].expired()) << "the window closed while the transfer still ran";
    ReleaseOne();
    ASSERT_TRUE(writer.WaitUntilIdle(std::chrono::seconds(10)));
    EXPECT_TRUE(windows[0].expired()) << "the window outlived the transfer";
    RunPosted();
    EXPECT_EQ(answers, (std::vector<std::pair<std::string, Result>> {{"fails", Result::Failed}}));

    // A transfer that throws is a failure too, and the writer goes on.
    EditBufferWriter::Write throwing = Make("throws");
    throwing.transfer = [](const Korvane::TransferStop&) -> bool { throw std::runtime_error("no port"); };
    ASSERT_TRUE(writer.Queue(std::move(throwing)));
    ASSERT_TRUE(writer.WaitUntilIdle(std::chrono::seconds(10)));
    RunPosted();
    EXPECT_EQ(answers.back(), (std::pair<std::string, Result> {"throws", Result::Failed}));
}

// What is handed over after a write was queued (a load's count of what went to the synthesizer
// before its write) is held until the last write queued has ended: the one waiting last, or the
// one whose transfer runs; the write that takes the waiting one's place keeps it; with no write
// waiting or running it is let go at once.
TEST_F(WriterFixture, AHoldLastsUntilTheLastWriteQueuedHasEnded)
{
    const auto hold = [&](std::weak_ptr<int>& seen) {
        auto token = std::make_shared<int>(0);
        seen = token;
        return writer.HoldUntilLastWriteEnds(std::move(token));
    };
    std::weak_ptr<int> idle, running, waiting;
    EXPECT_FALSE(hold(idle)) << "held with no write";
    EXPECT_TRUE(idle.expired()) << "a hold with no write was kept";

    ASSERT_TRUE(writer.Queue(Make("A")));
    ASSERT_TRUE(WaitRan(1));
    EXPECT_TRUE(hold(running));
    ASSERT_TRUE(writer.Queue(Make("B")));
    EXPECT_TRUE(hold(waiting));
    ASSERT_TRUE(writer.Queue(Make("C")));
    EXPECT_TRUE(windows[1].expired()) << "B's window closed when C took its place";
    EXPECT_FALSE(waiting.expired()) << "the hold of B went with it";
    ReleaseOne();
    ASSERT_TRUE(WaitRan(2)) << "C runs";
    EXPECT_TRUE(running.expired()) << "the hold of A outlived its transfer";
    EXPECT_FALSE(waiting.expired()) << "C let the hold go before its transfer ended";
    ReleaseOne();
    ASSERT_TRUE(writer.WaitUntilIdle(std::chrono::seconds(10)));
    EXPECT_TRUE(waiting.expired()) << "the hold outlived C's transfer";

    // The writer stops with a write running: what it holds goes with it.
    std::weak_ptr<int> stopped;
    ASSERT_TRUE(writer.Queue(Make("D")));
    ASSERT_TRUE(WaitRan(3));
    EXPECT_TRUE(hold(stopped));
    auto stopping = std::async(std::launch::async, [&] { writer.Stop(); });
    ReleaseOne();
    ASSERT_EQ(stopping.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(stopped.expired());
    EXPECT_FALSE(hold(stopped)) << "held after the writer stopped";
}

TEST_F(WriterFixture, StopLetsTheRunningWriteEndDropsTheWaitingOnesAndRefusesMore)
{
    ASSERT_TRUE(writer.Queue(Make("running")));
    ASSERT_TRUE(WaitRan(1));
    ASSERT_TRUE(writer.Queue(Make("waiting", false)));
    auto stopped = std::async(std::launch::async, [&] { writer.Stop(); });
    EXPECT_EQ(stopped.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout)
        << "Stop returned while its write still ran";
    ReleaseOne();
    ASSERT_EQ(stopped.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(Ran(), std::vector<std::string> {"running"}) << "a dropped write ran";
    EXPECT_TRUE(windows[1].expired()) << "the dropped write kept its window";
    EXPECT_FALSE(writer.Queue(Make("late")));
    EXPECT_FALSE(writer.IsBusy());
    RunPosted();
    EXPECT_EQ(answers, (std::vector<std::pair<std::string, Result>> {{"running", Result::Written}}));
}

// The instance closes: the running write and the one waiting (the preset the panel shows last)
// both reach the synthesizer before the writer stops, and nothing is taken afterwards.
TEST_F(WriterFixture, FinishSendsTheWriteWaitingBeforeItStops)
{
    ASSERT_TRUE(writer.Queue(Make("running")));
    ASSERT_TRUE(WaitRan(1));
    ASSERT_TRUE(writer.Queue(Make("newest")));
    auto finished = std::async(std::launch::async, [&] { return writer.Finish(std::chrono::seconds(10)); });
    ReleaseOne();
    ASSERT_TRUE(WaitRan(2)) << "the waiting write was dropped";
    ReleaseOne();
    ASSERT_EQ(finished.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(finished.get());
    EXPECT_EQ(Ran(), (std::vector<std::string> {"running", "newest"}));
    EXPECT_TRUE(SawStop().empty()) << "a write that ended within the bound was asked to stop";
    EXPECT_FALSE(writer.Queue(Make("late")));
    EXPECT_FALSE(writer.IsBusy());
    RunPosted();
    EXPECT_EQ(answers, (std::vector<std::pair<std::string, Result>> {{"running", Result::Written}, {"newest", Result::Written}}));
}

// A transfer waiting for an acknowledgement over a slow link: the writer's stop reaches it, so
// the stop (or a close's Finish once its bound passed) returns at once rather than after the
// transfer's own minute; the write is answered Failed, never Written; what waited never runs.
namespace
{
struct CutShortCase
{
    const char* name;
    std::function<bool(EditBufferWriter&)> stop; ///< what the owner calls; its answer
    bool answer;                                  ///< what it answers
};

void PrintTo(const CutShortCase& c, std::ostream* out)
{
    *out << c.name;
}

class CutShortFixture : public WriterFixture, public ::testing::WithParamInterface<CutShortCase>
{
};
} // namespace

TEST_P(CutShortFixture, TheRunningTransferSeesTheStopAndIsAnsweredFailed)
{
    ASSERT_TRUE(writer.Queue(MakeAwaitingAcknowledgement("running")));
    ASSERT_TRUE(WaitRan(1));
    ASSERT_TRUE(writer.Queue(Make("waiting")));
    auto stopped = std::async(std::launch::async, [&] { return GetParam().stop(writer); });
    ASSERT_EQ(stopped.wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << GetParam().name << " waited for the transfer's acknowledgement";
    EXPECT_EQ(stopped.get(), GetParam().answer);
    EXPECT_EQ(SawStop(), std::vector<std::string> {"running"}) << "the transfer did not see the stop";
    EXPECT_EQ(Ran(), std::vector<std::string> {"running"}) << "the write waiting ran";
    EXPECT_TRUE(windows[0].expired()) << "the cut write kept its window";
    EXPECT_TRUE(windows[1].expired()) << "the dropped write kept its window";
    EXPECT_FALSE(writer.Queue(Make("late")));
    EXPECT_FALSE(writer.IsBusy());
    RunPosted();
    EXPECT_EQ(answers, (std::vector<std::pair<std::string, Result>> {{"running", Result::Failed}}));
}

INSTANTIATE_TEST_SUITE_P(
    EditBufferWriter, CutShortFixture,
    ::testing::Values(CutShortCase {"Stop", [](EditBufferWriter& w) { w.Stop(); return true; }, true},
                      CutShortCase {"Finish past its bound",
                                    [](EditBufferWriter& w) { return w.Finish(std::chrono::milliseconds(50)); },
                                    false}),
    [](const ::testing::TestParamInfo<CutShortCase>& info) {
        std::string name;
        for (const char* c = info.param.name; *c != 0; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
        return name;
    });
