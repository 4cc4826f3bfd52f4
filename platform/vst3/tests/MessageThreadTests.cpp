// The module's own message thread and the hand-over to a host run loop.

#include "ProcessThreads.h"

#include "vst3/MessageThread.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <numeric>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>

using Korvane::Platform::MessageThread;

namespace
{
/// The toolkit's log lines, kept while it is the current logger; WaitFor waits for a line.
struct LogCapture : juce::Logger
{
    void logMessage(const juce::String& message) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            lines.push_back(message.toStdString());
        }
        logged.notify_all();
    }
    bool WaitFor(const std::string& text)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return logged.wait_for(lock, std::chrono::seconds(10), [&] {
            return std::any_of(lines.begin(), lines.end(),
                               [&](const std::string& line) { return line.find(text) != std::string::npos; });
        });
    }
    std::mutex mutex;
    std::condition_variable logged;
    std::vector<std::string> lines;
};

bool OnMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}

bool HasThreadNamed(const std::string& name)
{
    for (const auto& thread : QnxTest::ProcessThreads())
        if (thread.second == name)
            return true;
    return false;
}

/// Whether a thread of that name is listed (`listed`) or not within 10 s: a thread names itself
/// once it runs, and leaves the kernel's list as it ends.
bool ThreadListedWithin(const std::string& name, bool listed)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (HasThreadNamed(name) != listed)
    {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

/// What a host's run loop does for the file descriptors registered with it.
void PumpLikeAHostRunLoop(int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(milliseconds);
    while (juce::Time::getMillisecondCounter() < end)
    {
        std::vector<pollfd> fds;
        for (int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
            fds.push_back({fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), 5) > 0)
            for (const pollfd& p : fds)
                if (p.revents & POLLIN)
                    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(p.fd);
    }
}
/// A timer that tells, once, the thread it fired on.
struct OneShotTimer : juce::Timer
{
    std::promise<std::thread::id>* result = nullptr;
    void timerCallback() override
    {
        stopTimer();
        result->set_value(std::this_thread::get_id());
    }
};
} // namespace

TEST(MessageThread, CallsFromHostThreadsRunOnTheOwnThread)
{
    auto thread = MessageThread::Acquire();
    ASSERT_TRUE(thread->IsRunning());
    EXPECT_FALSE(OnMessageThread());

    std::thread::id ranOn;
    bool wasMessageThread = false;
    EXPECT_TRUE(thread->CallSync([&] {
        ranOn = std::this_thread::get_id();
        wasMessageThread = OnMessageThread();
    }));
    EXPECT_EQ(ranOn, thread->GetThreadId());
    EXPECT_TRUE(wasMessageThread);
    EXPECT_FALSE(thread->CallSync([] { throw std::runtime_error("x"); }));
    EXPECT_EQ(MessageThread::Acquire(), thread) << "one per process";
}

// Released last on its own thread (a posted call held the last reference), the own thread cannot
// join itself: it is not detached either, the module keeps it and the next Acquire joins it.
TEST(MessageThread, ReleasedOnItsOwnThreadItIsJoinedByTheNextAcquire)
{
    auto thread = MessageThread::Acquire();
    MessageThread* raw = thread.get();
    std::promise<void> releasedPromise;
    auto released = releasedPromise.get_future();
    std::promise<void> release;
    auto go = release.get_future().share();
    std::atomic<bool> finished {false};
    ASSERT_TRUE(raw->Post([holder = std::move(thread), &releasedPromise, go, &finished]() mutable {
        holder.reset();
        releasedPromise.set_value();
        // The call goes on after the release (for a second when the next Acquire waits for it).
        go.wait_for(std::chrono::seconds(1));
        finished = true;
    }));
    ASSERT_EQ(released.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    auto next = MessageThread::Acquire();
    EXPECT_TRUE(finished) << "the old thread still ran when the new one was handed out";
    release.set_value();
    ASSERT_TRUE(next->IsRunning());
    EXPECT_TRUE(next->CallSync([] {}));
}

// Released last on its own thread, the thread and the toolkit it ran stay with the module until
// its exit, which joins the one and shuts the other down: JUCE's timer thread, left running, would
// go on in unmapped code once the host unloads the module.
TEST(MessageThread, ReleasedOnItsOwnThreadItsToolkitIsShutDownAtTheModulesExit)
{
    auto thread = MessageThread::Acquire();
    MessageThread* raw = thread.get();
    struct Ticking : juce::Timer
    {
        void timerCallback() override {}
    };
    auto timer = std::make_shared<Ticking>();
    ASSERT_TRUE(thread->CallSync([&] { timer->startTimer(1); }));
    ASSERT_TRUE(ThreadListedWithin("JUCE Timer", true));
    std::promise<void> releasedPromise;
    auto released = releasedPromise.get_future();
    ASSERT_TRUE(raw->Post([holder = std::move(thread), timer = std::move(timer), &releasedPromise]() mutable {
        timer->stopTimer();
        timer.reset();
        holder.reset();
        releasedPromise.set_value();
    }));
    ASSERT_EQ(released.wait_for(std::chrono::seconds(10)), std::future_status::ready);

    EXPECT_TRUE(MessageThread::EndOfModule());
    EXPECT_EQ(juce::MessageManager::getInstanceWithoutCreating(), nullptr) << "the toolkit is shut down";
    EXPECT_TRUE(ThreadListedWithin("JUCE Timer", false));
    EXPECT_TRUE(ThreadListedWithin("Message thread", false));

    auto next = MessageThread::Acquire();
    ASSERT_TRUE(next->IsRunning());
    EXPECT_TRUE(next->CallSync([] {})) << "the next holder starts a toolkit and a thread of its own";
    EXPECT_FALSE(MessageThread::EndOfModule()) << "not while the message thread is held";
}

// A call the message thread does not take in time (it is busy elsewhere) is answered false
// within the bound and never runs afterwards: what it refers to is gone by then.
TEST(MessageThread, ACallTheMessageThreadDoesNotTakeInTimeEndsUnmetAndNeverRuns)
{
    auto thread = MessageThread::Acquire();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    ASSERT_TRUE(thread->Post([released] { released.wait(); }));
    auto ran = std::make_shared<std::atomic<bool>>(false);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(thread->CallSync([ran] { *ran = true; }, std::chrono::milliseconds(100)));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    release.set_value();
    EXPECT_TRUE(thread->CallSync([] {})) << "the message thread goes on";
    EXPECT_FALSE(ran->load()) << "the abandoned call never ran";
}

// A call the message thread has taken is waited for to its end (it works on the caller's
// frame), but not in silence: each bound it runs past is logged, and its answer comes back.
TEST(MessageThread, ACallThatRunsPastTheBoundIsLoggedAndStillAnswered)
{
    LogCapture capture;
    juce::Logger* previous = juce::Logger::getCurrentLogger();
    juce::Logger::setCurrentLogger(&capture);
    auto thread = MessageThread::Acquire();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> ran {false};
    std::atomic<bool> answer {false};
    std::thread caller([&] {
        answer = thread->CallSync(
            [&] {
                released.wait_for(std::chrono::seconds(10));
                ran = true;
            },
            std::chrono::milliseconds(100));
    });
    EXPECT_TRUE(capture.WaitFor("the call has run for more than 100 ms")) << "the long call went unsaid";
    release.set_value();
    caller.join();
    juce::Logger::setCurrentLogger(previous);
    EXPECT_TRUE(ran.load());
    EXPECT_TRUE(answer.load()) << "the call ended well: its answer is true";
}

TEST(MessageThread, PostedCallsKeepTheirOrderAndTimersRun)
{
    auto thread = MessageThread::Acquire();
    std::vector<int> order;
    for (int i = 0; i < 20; ++i)
        thread->Post([&order, i] { order.push_back(i); });
    std::promise<std::thread::id> timerThread;
    OneShotTimer timer;
    timer.result = &timerThread;
    EXPECT_TRUE(thread->CallSync([&] { timer.startTimer(5); }));
    auto future = timerThread.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(future.get(), thread->GetThreadId());
    EXPECT_TRUE(thread->CallSync([] {}));
    std::vector<int> expected(20);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(order, expected);
}

// JUCE's timer thread is made by the first timer started and started through the message queue:
// a timer started while no toolkit runs makes it with a start that is lost. The own thread starts
// it when it becomes the message thread, so that the timers of the toolkit it runs fire.
TEST(MessageThread, ATimerStartedWhileNoToolkitRanFiresOnceTheOwnThreadRuns)
{
    ASSERT_EQ(juce::MessageManager::getInstanceWithoutCreating(), nullptr) << "no toolkit runs before the test";
    std::promise<std::thread::id> fired;
    OneShotTimer timer;
    timer.result = &fired;
    timer.startTimer(5);
    auto thread = MessageThread::Acquire();
    auto future = fired.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "the timer never fired";
    EXPECT_EQ(future.get(), thread->GetThreadId());
    EXPECT_TRUE(thread->CallSync([&] { timer.stopTimer(); }));
}

/// A host run loop for the hand-over calls (these tests pump JUCE's queue themselves).
struct PlainHostLoop : Korvane::Platform::IHostLoop
{
    void StopDispatching() override { stopped = true; }
    bool stopped = false;
};

TEST(MessageThread, AHostRunLoopTakesOverAndGivesBack)
{
    auto thread = MessageThread::Acquire();
    PlainHostLoop loop;
    std::atomic<bool> delivered {false};
    std::thread hostUi([&] {
        EXPECT_TRUE(thread->HandOverToCurrentThread(loop));
        EXPECT_FALSE(thread->IsRunning());
        EXPECT_TRUE(OnMessageThread());
        thread->Post([&] { delivered = OnMessageThread(); });
        PumpLikeAHostRunLoop(200);
        thread->TakeBack(loop);
    });
    hostUi.join();
    EXPECT_TRUE(delivered.load()) << "the host run loop dispatched JUCE's queue";
    ASSERT_TRUE(thread->IsRunning());
    bool onOwn = false;
    EXPECT_TRUE(thread->CallSync([&] { onOwn = std::this_thread::get_id() == thread->GetThreadId(); }));
    EXPECT_TRUE(onOwn);
}

// The own thread may not become the message thread in time (a starved process): the start ends
// at its bound and says so, the thread given up never dispatches (the host's thread stays the
// message thread: no second dispatcher), and the next take-back starts a thread that does.
TEST(MessageThread, AnOwnThreadThatDoesNotStartInTimeIsGivenUpAndTheNextStartWorks)
{
    LogCapture capture;
    juce::Logger* previous = juce::Logger::getCurrentLogger();
    juce::Logger::setCurrentLogger(&capture);

    auto thread = MessageThread::Acquire();
    PlainHostLoop loop;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::once_flag once;
    auto releaseOnce = [&] { std::call_once(once, [&] { release.set_value(); }); };
    std::atomic<bool> releasedByTest {false};
    // Without a bound the take-back would wait for the thread for good: released after a while
    // all the same, so that such a fault fails the test instead of hanging it.
    std::thread watchdog([&] {
        if (released.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
            releaseOnce();
    });
    std::thread hostUi([&] {
        EXPECT_TRUE(thread->HandOverToCurrentThread(loop));
        thread->SetStartHook([released] { released.wait(); }, std::chrono::milliseconds(100));
        const auto start = std::chrono::steady_clock::now();
        thread->TakeBack(loop);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_FALSE(thread->IsRunning()) << "the thread given up is not the message thread";
        EXPECT_TRUE(OnMessageThread()) << "the host's thread stays the message thread until a thread takes over";
        releasedByTest = !released.valid() || released.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
        releaseOnce();
    });
    hostUi.join();
    watchdog.join();
    EXPECT_TRUE(releasedByTest.load());
    {
        std::lock_guard<std::mutex> lock(capture.mutex);
        EXPECT_EQ(std::count_if(capture.lines.begin(), capture.lines.end(),
                                [](const std::string& line) {
                                    return line.find("did not start within 100 ms") != std::string::npos;
                                }),
                  1);
    }
    juce::Logger::setCurrentLogger(previous);

    std::thread hostAgain([&] {
        EXPECT_TRUE(thread->HandOverToCurrentThread(loop)); // joins the thread given up
        thread->TakeBack(loop);
    });
    hostAgain.join();
    ASSERT_TRUE(thread->IsRunning());
    bool onOwn = false;
    EXPECT_TRUE(thread->CallSync([&] { onOwn = std::this_thread::get_id() == thread->GetThreadId(); }));
    EXPECT_TRUE(onOwn);
}

namespace
{
/// A short bound for the stops of a test, the default again at its end.
struct ShortStopBound
{
    ShortStopBound() { MessageThread::SetStopBound(std::chrono::milliseconds(100)); }
    ~ShortStopBound() { MessageThread::SetStopBound(MessageThread::kJoinBound); }
};

/// A posted call that goes on until the test lets it end (or 10 s have gone).
struct HeldCall
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::once_flag once;
    void Release()
    {
        std::call_once(once, [this] { release.set_value(); });
    }
    ~HeldCall() { Release(); }
};
} // namespace

// The own thread, stopped while it is held in a call, may not end within the stop's bound. Whoever
// released it (its own call, a host's thread) goes on, and the next Acquire neither waits for it
// without end nor starts a second thread beside it: that thread goes on as the message thread.
class MessageThreadUnendedStop : public ::testing::TestWithParam<bool>
{
};

TEST_P(MessageThreadUnendedStop, TheThreadGoesOnAsTheMessageThreadOfTheNextHolder)
{
    const bool releasedOnItsOwnThread = GetParam();
    LogCapture capture;
    juce::Logger* previous = juce::Logger::getCurrentLogger();
    juce::Logger::setCurrentLogger(&capture);
    ShortStopBound shortBound;
    HeldCall held;
    auto thread = MessageThread::Acquire();
    MessageThread* raw = thread.get();
    const std::thread::id ownThread = thread->GetThreadId();
    std::promise<void> enteredPromise;
    auto entered = enteredPromise.get_future();
    std::shared_ptr<MessageThread> holder = releasedOnItsOwnThread ? std::move(thread) : nullptr;
    ASSERT_TRUE(raw->Post([holder = std::move(holder), &enteredPromise, released = held.released]() mutable {
        holder.reset();
        enteredPromise.set_value();
        released.wait_for(std::chrono::seconds(10));
    }));
    ASSERT_EQ(entered.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const auto start = std::chrono::steady_clock::now();
    thread.reset();
    auto next = MessageThread::Acquire();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << "waited for the held call";
    EXPECT_EQ(next->GetThreadId(), ownThread) << "a second thread was started beside the one still running";
    EXPECT_TRUE(capture.WaitFor("has not ended within 100 ms of its stop"));
    held.Release();
    std::thread::id ranOn;
    EXPECT_TRUE(next->CallSync([&] { ranOn = OnMessageThread() ? std::this_thread::get_id() : std::thread::id(); }));
    EXPECT_EQ(ranOn, ownThread);
    juce::Logger::setCurrentLogger(previous);
}

INSTANTIATE_TEST_SUITE_P(ReleasedOnItsOwnThreadOrAHostThread, MessageThreadUnendedStop, ::testing::Bool());

// A release on a host's thread stops the own thread while that thread, in a posted call, acquires
// the message thread again: neither waits for the other without end, and the thread that asked
// goes on as the message thread.
TEST(MessageThread, AnAcquireOnTheThreadBeingStoppedResumesIt)
{
    ShortStopBound shortBound;
    auto thread = MessageThread::Acquire();
    const std::thread::id ownThread = thread->GetThreadId();
    std::weak_ptr<MessageThread> watched = thread;
    std::promise<std::shared_ptr<MessageThread>> acquiredPromise;
    auto acquired = acquiredPromise.get_future();
    std::promise<void> enteredPromise;
    auto entered = enteredPromise.get_future();
    ASSERT_TRUE(thread->Post([watched, &acquiredPromise, &enteredPromise] {
        enteredPromise.set_value();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!watched.expired() && std::chrono::steady_clock::now() < end)
            std::this_thread::yield();
        acquiredPromise.set_value(MessageThread::Acquire());
    }));
    ASSERT_EQ(entered.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const auto start = std::chrono::steady_clock::now();
    thread.reset();
    ASSERT_EQ(acquired.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    auto next = acquired.get();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(next->GetThreadId(), ownThread);
    std::thread::id ranOn;
    EXPECT_TRUE(next->CallSync([&] { ranOn = OnMessageThread() ? std::this_thread::get_id() : std::thread::id(); }));
    EXPECT_EQ(ranOn, ownThread);
}
