// An editor's host run loop taking over JUCE's event dispatch, through the VST3 interface.

#include "vst3/HostRunLoopAttachment.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <poll.h>

#include <map>

using namespace Steinberg;
using Korvane::Platform::HostRunLoopAttachment;
using Korvane::Platform::MessageThread;

namespace
{
/// A host run loop: descriptors and their handlers, polled on the host's UI thread.
class FakeRunLoop : public Linux::IRunLoop
{
public:
    std::multimap<Linux::IEventHandler*, int> handlers;

    tresult PLUGIN_API registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        handlers.emplace(handler, fd);
        return kResultOk;
    }
    tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler* handler) override
    {
        handlers.erase(handler);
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
