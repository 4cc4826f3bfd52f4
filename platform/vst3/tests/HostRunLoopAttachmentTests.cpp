// An editor's host run loop taking over JUCE's event dispatch, through the VST3 interface.

#include "vst3/HostRunLoopAttachment.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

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
        const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(milliseconds);
        while (juce::Time::getMillisecondCounter() < end)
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
