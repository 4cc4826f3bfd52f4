// The process's transfer lock: recursive for its owner, and every wait for it ends, at its bound
// or when the waiting exchange's stop is requested, with nothing held then.

#include <sysex/HWHandler.h>
#include <sysex/TransferLock.h>
#include <sysex/TransferStop.h>
#include <testing/LogCapture.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <ostream>
#include <thread>

using namespace Korvane;

namespace
{
/// Another thread (another plug-in instance's exchange) holds the transfer lock until released.
class OtherHolder
{
public:
    OtherHolder()
    {
        std::promise<bool> taken;
        auto held = taken.get_future();
        mThread = std::thread([this, taken = std::move(taken)]() mutable {
            const TransferLockHold hold(std::chrono::seconds(10), nullptr, "the other holder");
            taken.set_value(hold.IsHeld());
            mRelease.get_future().wait_for(std::chrono::seconds(30));
        });
        mHeld = held.get();
    }
    ~OtherHolder() { Release(); }
    bool Held() const { return mHeld; }
    void Release()
    {
        if (!mThread.joinable())
            return;
        mRelease.set_value();
        mThread.join();
    }

private:
    std::promise<void> mRelease;
    std::thread mThread;
    bool mHeld = false;
};

/// What another thread does while the wait runs.
enum class Meanwhile
{
    Nothing,          ///< the lock stays held past the bound
    RequestsTheStop,  ///< the waiter's stop is requested
    LetsTheLockGo,    ///< the holder lets it go
};

struct LockWaitCase
{
    const char* name;
    bool heldByAnother;
    bool stoppedBefore;
    Meanwhile meanwhile;
    bool held;            ///< what the wait answers
    const char* logged;   ///< a line that contains this is logged (empty: none)
};

std::ostream& operator<<(std::ostream& out, const LockWaitCase& c) { return out << c.name; }

const LockWaitCase kLockWaitCases[] = {
    {"FreeIsHeldAtOnce", false, false, Meanwhile::Nothing, true, ""},
    {"HeldPastTheBoundIsNotHad", true, false, Meanwhile::Nothing, false,
     "the test's wait: the transfer lock was not free within 200 ms"},
    {"AStopEndsTheWait", true, false, Meanwhile::RequestsTheStop, false,
     "the test's wait: stopped while waiting for the transfer lock"},
    {"AStopRequestedBeforeTakesNothingThoughFree", false, true, Meanwhile::Nothing, false,
     "stopped while waiting for the transfer lock"},
    {"LetGoDuringTheWaitIsHeld", true, false, Meanwhile::LetsTheLockGo, true, ""},
};

class TransferLockWaitTest : public ::testing::TestWithParam<LockWaitCase>
{
};
} // namespace

TEST_P(TransferLockWaitTest, TheWaitEndsWithTheLockOrLoggedWithNothingHeld)
{
    const LockWaitCase& c = GetParam();
    QnxTest::LogCapture log({"midi"});
    std::unique_ptr<OtherHolder> other;
    if (c.heldByAnother)
    {
        other = std::make_unique<OtherHolder>();
        ASSERT_TRUE(other->Held());
    }
    TransferStop stop;
    if (c.stoppedBefore)
        stop.Request();
    // The bound of the stopped and let-go cases lies far away: only the other thread ends them.
    const auto bound = c.meanwhile == Meanwhile::Nothing ? std::chrono::milliseconds(200) : std::chrono::milliseconds(60000);
    auto wait = std::async(std::launch::async, [&] {
        TransferLockHold hold(bound, &stop, "the test's wait");
        const bool held = hold.IsHeld();
        // Held means held: no other thread takes it meanwhile.
        const bool mine = SysexLayer::GetTransferLock().IsHeldByThisThread();
        return std::make_pair(held, mine);
    });
    if (c.meanwhile == Meanwhile::RequestsTheStop)
        stop.Request();
    if (c.meanwhile == Meanwhile::LetsTheLockGo)
        other->Release();
    ASSERT_EQ(wait.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "the wait did not end";
    const auto [held, mine] = wait.get();
    EXPECT_EQ(held, c.held);
    EXPECT_EQ(mine, c.held) << "the lock was not the waiter's exactly when it was told held";
    if (*c.logged != '\0')
        EXPECT_EQ(log.Count(c.logged), 1) << log.All();
    else
        EXPECT_EQ(log.Count("[TransferLock]"), 0) << log.All();
    if (other != nullptr)
        other->Release();
    // Whatever the wait answered, the lock is free afterwards.
    TransferLockHold after(std::chrono::milliseconds(1000), nullptr, "after");
    EXPECT_TRUE(after.IsHeld());
}

INSTANTIATE_TEST_SUITE_P(EveryWait, TransferLockWaitTest, ::testing::ValuesIn(kLockWaitCases),
                         [](const ::testing::TestParamInfo<LockWaitCase>& info) { return std::string(info.param.name); });

// A hold whose holder never asks whether it holds the lock is said as it ends: its scope went on
// not knowing whether it had the synthesizer. One that asked is not.
TEST(TransferLockTest, AHoldNeverAskedWhetherItHeldIsLogged)
{
    QnxTest::LogCapture log({"midi"});
    {
        const TransferLockHold unasked(std::chrono::milliseconds(1000), nullptr, "the unasked hold");
    }
    EXPECT_TRUE(log.Contains("the unasked hold never asked whether it held the transfer lock (it did)")) << log.All();
    {
        const TransferLockHold asked(std::chrono::milliseconds(1000), nullptr, "the asked hold");
        EXPECT_TRUE(asked.IsHeld());
    }
    EXPECT_FALSE(log.Contains("the asked hold never asked")) << log.All();
}

// The owner takes the lock again at once (a preset's exchange around its block exchanges); it
// is free for others only once every hold has gone.
TEST(TransferLockTest, TheOwnerTakesItAgainAndOthersOnlyAfterItsLastHold)
{
    TransferStop never;
    TransferLockHold outer(std::chrono::milliseconds(1000), &never, "outer");
    ASSERT_TRUE(outer.IsHeld());
    const auto othersTry = [] {
        return std::async(std::launch::async, [] { return SysexLayer::GetTransferLock().TryLock(); }).get();
    };
    {
        TransferLockHold inner(std::chrono::milliseconds(0), &never, "inner");
        EXPECT_TRUE(inner.IsHeld()) << "the owner waited for itself";
        EXPECT_FALSE(othersTry());
    }
    EXPECT_FALSE(othersTry()) << "free for others while the outer hold lasts";
    outer.Release();
    auto other = std::async(std::launch::async, [] {
        TransferLockHold hold(std::chrono::milliseconds(1000), nullptr, "other");
        return hold.IsHeld();
    });
    EXPECT_TRUE(other.get());
}
