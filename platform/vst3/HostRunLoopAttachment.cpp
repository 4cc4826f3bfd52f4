#include "vst3/HostRunLoopAttachment.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <set>

using namespace Steinberg;

namespace Korvane::Platform
{
/// The run loop's handler of one descriptor: it dispatches JUCE's callback of that descriptor.
class HostRunLoopAttachment::DescriptorHandler final : public Linux::IEventHandler
{
public:
    explicit DescriptorHandler(HostRunLoopAttachment& owner) : mOwner(owner) {}
    void PLUGIN_API onFDIsSet(Linux::FileDescriptor fd) SMTG_OVERRIDE { mOwner.OnEvent(fd); }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) SMTG_OVERRIDE
    {
        QUERY_INTERFACE(iid, obj, FUnknown::iid, Linux::IEventHandler)
        QUERY_INTERFACE(iid, obj, Linux::IEventHandler::iid, Linux::IEventHandler)
        *obj = nullptr;
        return kNoInterface;
    }
    // Owned by its attachment: reference counting does not delete it.
    uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1; }
    uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1; }

private:
    HostRunLoopAttachment& mOwner;
};

/// Re-registers the descriptors when JUCE's set of them changes.
class HostRunLoopAttachment::FdListener : public juce::LinuxEventLoopInternal::Listener
{
public:
    explicit FdListener(HostRunLoopAttachment& owner) : mOwner(owner) {}
    void fdCallbacksChanged() override { mOwner.RegisterDescriptors(); }

private:
    HostRunLoopAttachment& mOwner;
};

HostRunLoopAttachment::HostRunLoopAttachment(Linux::IRunLoop* runLoop, std::shared_ptr<MessageThread> messageThread)
    : mRunLoop(runLoop)
    , mMessageThread(std::move(messageThread))
    , mListener(std::make_unique<FdListener>(*this))
{
    mDispatching = mMessageThread->HandOverToCurrentThread(*this);
    if (!mDispatching)
        return; // the own thread is kept: it dispatches
    RegisterDescriptors();
    juce::LinuxEventLoopInternal::registerLinuxEventLoopListener(*mListener);
    mListening = true;
}

HostRunLoopAttachment::~HostRunLoopAttachment()
{
    if (mListening)
        juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener(*mListener);
    // Every registration is undone before the handlers (code of this module) go.
    if (mRunLoop)
        for (const auto& entry : mHandlers)
            mRunLoop->unregisterEventHandler(entry.second.get());
    mHandlers.clear();
    mMessageThread->TakeBack(*this);
}

void HostRunLoopAttachment::StopDispatching()
{
    mDispatching = false;
    if (mListening)
        juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener(*mListener);
    mListening = false;
}

void HostRunLoopAttachment::OnEvent(int fd)
{
    // Here the host's loop calls in from its own dispatch, outside any of JUCE's: the place
    // where the dispatch can go back to the own thread, which then takes this event too.
    if (!mDispatching || mMessageThread->GiveBackWhenKept())
        return;
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(fd);
}

void HostRunLoopAttachment::RegisterDescriptors()
{
    if (!mRunLoop)
        return;
    const std::vector<int> now = juce::LinuxEventLoopInternal::getRegisteredFds();
    const std::set<int> wanted(now.begin(), now.end());
    for (auto it = mHandlers.begin(); it != mHandlers.end();)
    {
        if (wanted.count(it->first) != 0)
        {
            ++it;
            continue;
        }
        mRunLoop->unregisterEventHandler(it->second.get());
        it = mHandlers.erase(it);
    }
    for (const int fd : wanted)
    {
        if (mHandlers.count(fd) != 0)
            continue;
        auto handler = std::make_unique<DescriptorHandler>(*this);
        if (mRunLoop->registerEventHandler(handler.get(), fd) == kResultTrue)
            mHandlers.emplace(fd, std::move(handler));
    }
}
} // namespace Korvane::Platform
