// The message listener's mailbox: host changes coalesced per parameter, one toolkit message per
// burst, and the order of what each thread posts kept across changes and calls.

#include <VST3/controller/BaseControllerMessageListener.h>

#include "vst3/MessageThread.h"
#include "testing/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using Korvane::WrapperLib::BaseControllerMessageListener;

namespace
{
class MailboxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mThread = Korvane::Platform::MessageThread::Acquire();
        mListener = std::make_unique<BaseControllerMessageListener>(mThread);
        mListener->SetHostChangeHandler([this](uint32_t id, float value, bool changed, bool later) {
            mEvents.push_back("change " + std::to_string(id) + "=" + std::to_string(value) + (changed ? "" : " same"));
            mTold.push_back(std::to_string(id) + "=" + std::to_string(value).substr(0, 3) + (later ? " later" : ""));
            mLast[id] = value;
            ++mHandled[id];
        });
    }
    void TearDown() override
    {
        mListener.reset();
        mThread.reset();
    }
    /// Keeps the message thread busy until the answer is released: everything posted meanwhile
    /// waits in the mailbox.
    std::promise<void> HoldMessageThread()
    {
        std::promise<void> release;
        std::shared_future<void> waiting = release.get_future().share();
        auto held = std::make_shared<std::promise<void>>();
        std::future<void> started = held->get_future();
        mListener->PostMessageToMessageQueue(BaseControllerMessageListener::kDeferredAction, [waiting, held] {
            held->set_value();
            waiting.wait();
        });
        started.wait();
        return release;
    }
    void WaitUntilEmpty()
    {
        QnxTest::WaitUntil([&] { return mListener->GetWaitingCount() == 0 && mListener->GetPendingCount() == 0; },
                           std::chrono::seconds(5), std::chrono::milliseconds(10));
        ASSERT_TRUE(mThread->CallSync([] {}));
        EXPECT_EQ(mListener->GetWaitingCount(), 0);
    }

    std::shared_ptr<Korvane::Platform::MessageThread> mThread;
    std::unique_ptr<BaseControllerMessageListener> mListener;
    // Message thread only.
    std::vector<std::string> mEvents;
    /// "id=value" of each change handled ("5=0.6"), with " later" when a later one of the id waited.
    std::vector<std::string> mTold;
    std::map<uint32_t, float> mLast;
    std::map<uint32_t, int> mHandled;
};
} // namespace

TEST_F(MailboxTest, ABurstFromFourThreadsPostsOneMessageAndEachParameterTakesItsLatestValue)
{
    // Each thread moves its parameters one after the other, each through many values (as the
    // automation of one parameter floods).
    constexpr uint32_t kIds = 500;
    constexpr int kRounds = 200;
    std::promise<void> release = HoldMessageThread();
    std::atomic<int> mostPending {0};
    std::vector<std::thread> hosts;
    for (uint32_t t = 0; t < 4; ++t)
        hosts.emplace_back([&, t] {
            for (uint32_t i = 0; i < kIds; ++i)
                for (int round = 0; round < kRounds; ++round)
                {
                    EXPECT_TRUE(mListener->PostHostChange(t * kIds + i, static_cast<float>(round), true));
                    const int pending = mListener->GetPendingCount();
                    for (int seen = mostPending.load(); pending > seen && !mostPending.compare_exchange_weak(seen, pending);)
                    {
                    }
                }
        });
    for (auto& host : hosts)
        host.join();
    EXPECT_EQ(mListener->GetWaitingCount(), static_cast<int>(4 * kIds)) << "one waiting change per parameter";
    release.set_value();
    WaitUntilEmpty();
    EXPECT_LE(mostPending.load(), 1) << "a burst costs one message";
    ASSERT_EQ(mHandled.size(), 4u * kIds);
    for (const auto& [id, count] : mHandled)
    {
        EXPECT_EQ(count, 1) << id;
        EXPECT_EQ(mLast[id], static_cast<float>(kRounds - 1)) << id;
    }
}

TEST_F(MailboxTest, ACallSeesTheChangesPostedBeforeItAndNoneAfter)
{
    std::promise<void> release = HoldMessageThread();
    const auto call = [this](const std::string& name) {
        mListener->PostMessageToMessageQueue(BaseControllerMessageListener::kDeferredAction, [this, name] {
            mEvents.push_back(name + " sees " + std::to_string(mLast.count(7) != 0 ? mLast[7] : -1.0f));
        });
    };
    mListener->PostHostChange(9, 0.5f, true);
    mListener->PostHostChange(9, 0.5f, false); // merged with the change before it: still a change
    mListener->PostHostChange(7, 1.0f, true);
    call("A");
    // Parameter 7 waits since before A: its later changes wait behind A, each of its own.
    mListener->PostHostChange(7, 2.0f, true);
    mListener->PostHostChange(7, 3.0f, false);
    call("B");
    mListener->PostHostChange(8, 0.5f, false);
    // An id above the coalesced ones waits as a call: each value counts.
    const uint32_t far = BaseControllerMessageListener::kCoalescedIdCount + 3;
    mListener->PostHostChange(far, 0.25f, true);
    mListener->PostHostChange(far, 0.75f, true);
    release.set_value();
    WaitUntilEmpty();
    const std::string farName = std::to_string(far);
    EXPECT_EQ(mEvents, (std::vector<std::string> {"change 9=0.500000", "change 7=1.000000", "A sees 1.000000",
                                                  "change 7=2.000000", "change 7=3.000000 same", "B sees 3.000000",
                                                  "change 8=0.500000 same",
                                                  "change " + farName + "=0.250000", "change " + farName + "=0.750000"}));
}

// The host's changes of one thread, posted while the message thread is busy: each runs in its place
// among the others (a Morph move, an edit, the move back: the edit meets the first move), and the
// changes of one parameter in a row run as one. Parameter 5 plays Morph, 6 and 7 edits.
struct TellOrderCase
{
    const char* name;
    std::vector<std::pair<uint32_t, float>> posts;
    std::vector<std::string> told;
};

void PrintTo(const TellOrderCase& order, std::ostream* out)
{
    *out << order.name;
}

class MailboxTellOrderTest : public MailboxTest, public ::testing::WithParamInterface<TellOrderCase>
{
};

TEST_P(MailboxTellOrderTest, EachChangeRunsInItsPlaceAndARunOfOneParameterRunsAsOne)
{
    const TellOrderCase& order = GetParam();
    std::promise<void> release = HoldMessageThread();
    for (const auto& [id, value] : order.posts)
        ASSERT_TRUE(mListener->PostHostChange(id, value, true));
    release.set_value();
    WaitUntilEmpty();
    EXPECT_EQ(mTold, order.told);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, MailboxTellOrderTest,
    ::testing::Values(
        TellOrderCase {"MoveEditMoveBack", {{5, 1.0f}, {6, 0.6f}, {5, 0.0f}}, {"5=1.0 later", "6=0.6", "5=0.0"}},
        TellOrderCase {"RunsOfOneParameter",
                       {{5, 0.1f}, {5, 0.2f}, {5, 0.3f}, {6, 0.4f}, {6, 0.5f}, {7, 0.6f}},
                       {"5=0.3", "6=0.5", "7=0.6"}},
        TellOrderCase {"RunAfterAnotherParameter",
                       {{5, 1.0f}, {6, 0.5f}, {5, 0.2f}, {5, 0.3f}, {6, 0.7f}},
                       {"5=1.0 later", "6=0.5 later", "5=0.2 later", "5=0.3", "6=0.7"}},
        TellOrderCase {"BackAndForthOverTwoEdits",
                       {{5, 1.0f}, {6, 0.6f}, {7, 0.2f}, {5, 0.0f}, {6, 0.9f}, {5, 1.0f}},
                       {"5=1.0 later", "6=0.6 later", "7=0.2", "5=0.0 later", "6=0.9", "5=1.0"}}),
    [](const ::testing::TestParamInfo<TellOrderCase>& info) { return std::string(info.param.name); });

// What needs the host's latest word on a parameter at once (a state read, a value the processors
// derived from it) runs first everything posted up to that word, in its order, wherever it waits
// (the words, the list, the round running): each runs once, and what was posted after the word
// keeps its place. Parameter 5 plays Morph, 6 the knob whose word is needed; the word is needed by
// a call that runs before the posts are taken, or by one of the same round.
TEST_F(MailboxTest, AWordNeededAtOnceRunsWhatWasPostedUpToItInOrderAndOnlyOnce)
{
    const auto needWord = [this] {
        EXPECT_TRUE(mListener->RunPostedUpTo(6));
        mTold.push_back("ran");
        EXPECT_FALSE(mListener->RunPostedUpTo(6)) << "none waits any more";
    };
    const auto post = [this](uint32_t id, float value) { ASSERT_TRUE(mListener->PostHostChange(id, value, true)); };
    for (const bool inTheRound : {false, true})
    {
        mTold.clear();
        std::promise<void> release;
        std::shared_future<void> posted = release.get_future().share();
        auto started = std::make_shared<std::promise<void>>();
        std::future<void> running = started->get_future();
        mListener->PostMessageToMessageQueue(BaseControllerMessageListener::kDeferredAction, [=] {
            started->set_value();
            posted.wait();
            if (!inTheRound)
                needWord();
        });
        running.wait();
        post(7, 0.1f);
        if (inTheRound)
            mListener->PostMessageToMessageQueue(BaseControllerMessageListener::kDeferredAction, needWord);
        post(6, 0.9f);
        mListener->PostMessageToMessageQueue(BaseControllerMessageListener::kDeferredAction,
                                             [this] { mTold.push_back("call"); });
        post(5, 1.0f);
        post(6, 0.4f);
        post(7, 0.3f);
        EXPECT_FALSE(mListener->RunPostedUpTo(6)) << "off the message thread";
        release.set_value();
        WaitUntilEmpty();
        EXPECT_EQ(mTold, (std::vector<std::string> {"7=0.1 later", "6=0.9 later", "call", "5=1.0", "6=0.4", "ran",
                                                    "7=0.3"}))
            << (inTheRound ? "in the round" : "before the round");
        EXPECT_EQ(mHandled[6], inTheRound ? 4 : 2);
    }
}

TEST_F(MailboxTest, WhatEachThreadPostsRunsInItsOrderWhileOthersPostToo)
{
    constexpr int kSteps = 20000;
    // Each thread changes its own parameter step by step and now and then posts a call that
    // must see exactly its latest change.
    std::vector<std::vector<int>> seen(4);
    std::atomic<int> wrong {0};
    std::vector<std::thread> hosts;
    for (uint32_t t = 0; t < 4; ++t)
        hosts.emplace_back([&, t] {
            for (int step = 0; step < kSteps; ++step)
            {
                mListener->PostHostChange(100 + t, static_cast<float>(step), true);
                if (step % 7 == 0)
                    mListener->PostMessageToMessageQueue(BaseControllerMessageListener::kDeferredAction,
                                                         [&, t, step] {
                                                             if (mLast[100 + t] != static_cast<float>(step))
                                                                 ++wrong;
                                                             seen[t].push_back(step);
                                                         });
            }
        });
    for (auto& host : hosts)
        host.join();
    WaitUntilEmpty();
    EXPECT_EQ(wrong.load(), 0) << "a call saw a change of its thread that was posted after it, or missed one before";
    for (uint32_t t = 0; t < 4; ++t)
    {
        EXPECT_EQ(mLast[100 + t], static_cast<float>(kSteps - 1));
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>((kSteps + 6) / 7));
        EXPECT_TRUE(std::is_sorted(seen[t].begin(), seen[t].end())) << "calls of one thread keep their order";
    }
}

TEST_F(MailboxTest, NothingRunsOnceTheListenerIsGone)
{
    std::promise<void> release = HoldMessageThread();
    std::atomic<int> runs {0};
    mListener->PostMessageToMessageQueue(BaseControllerMessageListener::kDeferredAction, [&runs] { ++runs; });
    mListener->PostHostChange(3, 1.0f, true);
    mListener.reset();
    release.set_value();
    ASSERT_TRUE(mThread->CallSync([] {}));
    ASSERT_TRUE(mThread->CallSync([] {}));
    EXPECT_EQ(runs.load(), 0);
    EXPECT_TRUE(mHandled.empty());
}
