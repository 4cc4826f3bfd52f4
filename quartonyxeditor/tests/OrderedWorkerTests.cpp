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
        std::promise<void> running;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        worker.Post([&] {
            running.set_value();
            released.wait_for(kBound);
            journal.Add("first");
        }, "load");
        ASSERT_EQ(running.get_future().wait_for(kBound), std::future_status::ready);
        for (const auto& [name, key] : cases[index].posted)
            worker.Post([&journal, name = name] { journal.Add(name); }, key);
        release.set_value();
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
    std::promise<void> running;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    worker.Post([&] {
        running.set_value();
        released.wait_for(kBound);
        journal.Add("running");
    });
    ASSERT_EQ(running.get_future().wait_for(kBound), std::future_status::ready);
    worker.Post([&] { journal.Add("waiting"); });
    EXPECT_FALSE(worker.WaitUntilIdle(std::chrono::milliseconds(50))) << "busy: the wait ends unmet";
    QnxTest::LogCapture log({"Preset Transfer"});
    std::thread stopper([&] { worker.Stop(); });
    // The running job is let go once Stop has dropped the waiting one.
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    while (!log.Contains("[test] stops with 1 job(s) not run") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    release.set_value();
    stopper.join();
    EXPECT_EQ(journal.Entries(), (std::vector<std::string> {"running"}));
    worker.Post([&] { journal.Add("after"); });
    ASSERT_TRUE(worker.WaitUntilIdle(kBound));
    EXPECT_EQ(journal.Entries(), (std::vector<std::string> {"running", "after"}));
}
