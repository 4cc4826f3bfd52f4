// The worker that takes the synthesizer's transfers off the message thread: its jobs run in the
// order they came, a later job of the same key replaces one that waits, and Stop drops what
// waits but runs what runs to its end.

#include "hardware/OrderedWorker.h"

#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Korvane::QuartonyxEditor;

namespace
{
constexpr std::chrono::seconds kBound {10};

/// What the jobs did, in order, from the worker.
struct Journal
{
    void Add(const std::string& entry)
    {
        std::lock_guard<std::mutex> lock(mLock);
        mEntries.push_back(entry);
    }
    std::vector<std::string> Entries()
    {
        std::lock_guard<std::mutex> lock(mLock);
        return mEntries;
    }
    std::mutex mLock;
    std::vector<std::string> mEntries;
};
/// A job that holds the worker from the moment it runs until Release, then records its name.
class HeldJob
{
public:
    /// Returns once the job runs (Running() false when it did not within the bound).
    HeldJob(OrderedWorker& worker, Journal& journal, const std::string& name, const std::string& key = {})
    {
        auto running = std::make_shared<std::promise<void>>();
        auto started = running->get_future();
        std::shared_future<void> released = mRelease.get_future().share();
        worker.Post(
            [&journal, name, running, released] {
                running->set_value();
                released.wait_for(kBound);
                journal.Add(name);
            },
            key);
        mRunning = started.wait_for(kBound) == std::future_status::ready;
    }
    ~HeldJob() { Release(); }
    bool Running() const { return mRunning; }
    void Release()
    {
        if (!mReleased)
            mRelease.set_value();
        mReleased = true;
    }

private:
    std::promise<void> mRelease;
    bool mRunning = false;
    bool mReleased = false;
};
} // namespace

// Each case: the jobs posted (name and key) while a first job holds the worker; what then runs.
TEST(OrderedWorker, JobsRunInOrderAndALaterJobOfAKeyReplacesTheOneThatWaits)
{
    struct Case
    {
        std::vector<std::pair<std::string, std::string>> posted;
        std::vector<std::string> ran;
    };
    const std::vector<Case> cases {
        {{{"a", ""}, {"b", ""}, {"c", ""}}, {"a", "b", "c"}},
        {{{"load 1", "load"}, {"load 2", "load"}, {"load 3", "load"}}, {"load 3"}},
        {{{"load 1", "load"}, {"set", ""}, {"load 2", "load"}}, {"load 2", "set"}},
        {{{"x", ""}, {"load 1", "load"}, {"y", "other"}, {"load 2", "load"}}, {"x", "load 2", "y"}},
    };
    for (std::size_t index = 0; index < cases.size(); ++index)
    {
        Journal journal;
        OrderedWorker worker("test");
        HeldJob first(worker, journal, "first", "load");
        ASSERT_TRUE(first.Running());
        for (const auto& [name, key] : cases[index].posted)
            worker.Post([&journal, name = name] { journal.Add(name); }, key);
        first.Release();
        ASSERT_TRUE(worker.WaitUntilIdle(kBound)) << "case " << index;
        std::vector<std::string> expected {"first"};
        expected.insert(expected.end(), cases[index].ran.begin(), cases[index].ran.end());
        EXPECT_EQ(journal.Entries(), expected) << "case " << index << ": a running job is never replaced";
    }
}

// Stop lets the running job end, drops the waiting ones; a later Post starts the worker again.
// A wait for a worker that stays busy ends unmet within its bound.
TEST(OrderedWorker, StopRunsTheRunningJobToItsEndAndDropsTheRest)
{
    Journal journal;
    OrderedWorker worker("test");
    HeldJob running(worker, journal, "running");
    ASSERT_TRUE(running.Running());
    worker.Post([&] { journal.Add("waiting"); });
    EXPECT_FALSE(worker.WaitUntilIdle(std::chrono::milliseconds(50))) << "busy: the wait ends unmet";
    QnxTest::LogCapture log({"Preset Transfer"});
    std::thread stopper([&] { worker.Stop(); });
    // The running job is let go once Stop has dropped the waiting one.
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    while (!log.Contains("[test] stops with 1 job(s) not run") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    running.Release();
    stopper.join();
    EXPECT_EQ(journal.Entries(), (std::vector<std::string> {"running"}));
    worker.Post([&] { journal.Add("after"); });
    ASSERT_TRUE(worker.WaitUntilIdle(kBound));
    EXPECT_EQ(journal.Entries(), (std::vector<std::string> {"running", "after"}));
}
