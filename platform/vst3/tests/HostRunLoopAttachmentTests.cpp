// An editor's host run loop taking over JUCE's event dispatch, through the VST3 interface.

#include "vst3/HostRunLoopAttachment.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <functional>
#include <future>
#include <map>
#include <set>

using namespace Steinberg;
using Korvane::Platform::HostRunLoopAttachment;
using Korvane::Platform::MessageThread;

namespace
{
/// How a host's run loop counts registrations: an unregister call drops all of a handler's
/// registrations, or only one (as Steinberg's editorhost does).
enum class Unregister
{
    kAllOfTheHandler,
    kOneRegistration,
};

/// A host run loop: descriptors and their handlers, polled on the host's UI thread.
class FakeRunLoop : public Linux::IRunLoop
{
public:
    explicit FakeRunLoop(Unregister counting = Unregister::kAllOfTheHandler) : mCounting(counting) {}

    std::multimap<Linux::IEventHandler*, int> handlers;

    tresult PLUGIN_API registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        handlers.emplace(handler, fd);
        return kResultOk;
    }
    tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler* handler) override
    {
        if (mCounting == Unregister::kAllOfTheHandler)
            handlers.erase(handler);
        else if (const auto found = handlers.find(handler); found != handlers.end())
            handlers.erase(found);
        return kResultOk;
    }
    tresult PLUGIN_API registerTimer(Linux::ITimerHandler*, Linux::TimerInterval) override { return kResultOk; }
    tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler*) override { return kResultOk; }
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    std::set<int> Descriptors() const
    {
        std::set<int> fds;
        for (const auto& entry : handlers)
            fds.insert(entry.second);
        return fds;
    }

    void RunFor(int milliseconds)
    {
        RunUntil([] { return false; }, milliseconds);
    }

    /// Runs the loop until `done` answers true (checked between its rounds) or `milliseconds`
    /// have passed; answers `done`.
    bool RunUntil(const std::function<bool()>& done, int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(milliseconds);
        while (!done() && juce::Time::getMillisecondCounter() < end)
        {
            std::vector<std::pair<Linux::IEventHandler*, pollfd>> entries;
            for (const auto& [handler, fd] : handlers)
                entries.push_back({handler, {fd, POLLIN, 0}});
            std::vector<pollfd> fds;
            for (const auto& entry : entries)
                fds.push_back(entry.second);
            if (::poll(fds.data(), fds.size(), 5) > 0)
                for (std::size_t i = 0; i < fds.size(); ++i)
                    if (fds[i].revents & POLLIN)
                        entries[i].first->onFDIsSet(fds[i].fd);
        }
        return done();
    }

private:
    Unregister mCounting;
};
} // namespace

TEST(HostRunLoopAttachment, TheHostLoopDispatchesWhileAttachedAndTheOwnThreadAfter)
{
    auto messageThread = MessageThread::Acquire();
    FakeRunLoop runLoop;
    std::atomic<bool> deliveredOnHostThread {false};
    std::atomic<bool> timerOnHostThread {false};
    std::thread hostUi([&] {
        {
            HostRunLoopAttachment attachment(&runLoop, messageThread);
            EXPECT_FALSE(messageThread->IsRunning());
            EXPECT_FALSE(runLoop.handlers.empty()) << "JUCE's descriptors are registered";
            const auto hostThread = std::this_thread::get_id();
            messageThread->Post([&, hostThread] { deliveredOnHostThread = std::this_thread::get_id() == hostThread; });
            struct OneShot : juce::Timer
            {
                std::atomic<bool>* flag;
                std::thread::id thread;
                void timerCallback() override
                {
                    stopTimer();
                    *flag = std::this_thread::get_id() == thread;
                }
            } timer;
            timer.flag = &timerOnHostThread;
            timer.thread = hostThread;
            timer.startTimer(10);
            runLoop.RunFor(300);
        }
        EXPECT_TRUE(runLoop.handlers.empty()) << "unregistered when the editor goes";
    });
    hostUi.join();
    EXPECT_TRUE(deliveredOnHostThread.load());
    EXPECT_TRUE(timerOnHostThread.load());
    EXPECT_TRUE(messageThread->IsRunning());
    bool onOwn = false;
    EXPECT_TRUE(messageThread->CallSync([&] { onOwn = std::this_thread::get_id() == messageThread->GetThreadId(); }));
    EXPECT_TRUE(onOwn);
}

class HostRunLoopCounting : public ::testing::TestWithParam<Unregister>
{
};

// JUCE has several descriptors (its message queue, the X display, ...): whichever way the host
// counts registrations, none is left pointing into the module once the editor's attachment goes,
// and each descriptor was registered once while it was attached.
TEST_P(HostRunLoopCounting, EveryRegistrationIsUndoneWhenTheAttachmentGoes)
{
    auto messageThread = MessageThread::Acquire();
    FakeRunLoop runLoop(GetParam());
    // Two more descriptors of JUCE's beside its message queue (as an open display adds its own),
    // one of them added while the host's loop dispatches: the set of registrations changes.
    int first[2] = {-1, -1};
    int second[2] = {-1, -1};
    ASSERT_EQ(::pipe(first), 0);
    ASSERT_EQ(::pipe(second), 0);
    ASSERT_TRUE(messageThread->CallSync([&] { juce::LinuxEventLoop::registerFdCallback(first[0], [](int) {}); }));
    std::thread hostUi([&] {
        {
            HostRunLoopAttachment attachment(&runLoop, messageThread);
            juce::LinuxEventLoop::registerFdCallback(second[0], [](int) {});
            const std::set<int> fds = runLoop.Descriptors();
            ASSERT_GE(fds.size(), 3u) << "the message queue's and the two pipes'";
            EXPECT_EQ(fds.count(first[0]), 1u);
            EXPECT_EQ(fds.count(second[0]), 1u) << "a descriptor JUCE added meanwhile is registered";
            EXPECT_EQ(runLoop.handlers.size(), fds.size()) << "one registration a descriptor";
            runLoop.RunFor(50);
            juce::LinuxEventLoop::unregisterFdCallback(second[0]);
            EXPECT_EQ(runLoop.Descriptors().count(second[0]), 0u) << "a descriptor JUCE dropped is unregistered";
        }
        EXPECT_TRUE(runLoop.handlers.empty()) << runLoop.handlers.size() << " registrations left";
    });
    hostUi.join();
    EXPECT_TRUE(messageThread->IsRunning());
    EXPECT_TRUE(messageThread->CallSync([&] { juce::LinuxEventLoop::unregisterFdCallback(first[0]); }));
    for (int fd : {first[0], first[1], second[0], second[1]})
        ::close(fd);
}

INSTANTIATE_TEST_SUITE_P(HostCounts, HostRunLoopCounting,
                         ::testing::Values(Unregister::kAllOfTheHandler, Unregister::kOneRegistration));

/// When the entry of a host that drives its editor from a GUI thread of its own (the VST2 entry)
/// comes: before the VST3 editor's view attaches to the run loop, or while that loop dispatches.
enum class KeptWhen
{
    kBeforeTheAttachment,
    kWhileTheLoopDispatches,
};

class OtherHostThread : public ::testing::TestWithParam<KeptWhen>
{
};

// Ardour holds its GUI thread (the VST3 run loop's) until its VST2 thread has opened the VST2
// editor, which calls the message thread: that thread is never the held one. With the own
// thread kept, the VST2 thread's call is taken by the own thread while the run loop's thread is
// held, and the run loop's registrations are undone when its attachment goes.
TEST_P(OtherHostThread, ItsCallIsTakenWhileTheRunLoopThreadIsHeld)
{
    auto messageThread = MessageThread::Acquire();
    FakeRunLoop runLoop;
    std::shared_ptr<void> keep;
    if (GetParam() == KeptWhen::kBeforeTheAttachment)
        keep = MessageThread::KeepOwnThread(messageThread);
    std::promise<bool> opened;
    std::thread hostUi([&] {
        {
            HostRunLoopAttachment attachment(&runLoop, messageThread);
            if (GetParam() == KeptWhen::kBeforeTheAttachment)
            {
                EXPECT_FALSE(attachment.Dispatches());
                EXPECT_TRUE(runLoop.handlers.empty()) << "nothing registered while the own thread is kept";
            }
            else
            {
                EXPECT_TRUE(attachment.Dispatches());
                EXPECT_FALSE(messageThread->IsRunning());
                std::thread([&] { keep = MessageThread::KeepOwnThread(messageThread); }).join();
                EXPECT_TRUE(runLoop.RunUntil([&] { return messageThread->IsRunning(); }, 5000))
                    << "the loop gave the dispatch back at its next event";
                EXPECT_FALSE(attachment.Dispatches());
            }
            EXPECT_TRUE(messageThread->IsRunning());
            // Held until the other host thread's call has run (or failed), as Ardour holds its GUI
            // thread while a VST2 editor opens.
            std::future<bool> held = opened.get_future();
            std::thread vst2Thread([&] {
                std::thread::id ranOn;
                const bool taken = messageThread->CallSync([&] { ranOn = std::this_thread::get_id(); },
                                                           std::chrono::milliseconds(3000));
                opened.set_value(taken && ranOn == messageThread->GetThreadId());
            });
            const bool ended = held.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
            vst2Thread.join();
            EXPECT_TRUE(ended && held.get()) << "the call waited for the held run loop thread";
        }
        EXPECT_TRUE(runLoop.handlers.empty()) << runLoop.handlers.size() << " registrations left";
    });
    hostUi.join();
    keep.reset();
    EXPECT_TRUE(messageThread->IsRunning());
}

INSTANTIATE_TEST_SUITE_P(KeepTaken, OtherHostThread,
                         ::testing::Values(KeptWhen::kBeforeTheAttachment, KeptWhen::kWhileTheLoopDispatches));
