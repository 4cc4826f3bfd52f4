#include "vst3/HostRunLoopAttachment.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

using namespace Steinberg;

namespace Korvane::Platform
{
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
    mMessageThread->HandOverToCurrentThread();
    RegisterDescriptors();
    juce::LinuxEventLoopInternal::registerLinuxEventLoopListener(*mListener);
}

HostRunLoopAttachment::~HostRunLoopAttachment()
{
    juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener(*mListener);
    if (mRunLoop)
        mRunLoop->unregisterEventHandler(this);
    mMessageThread->TakeBack();
}

void HostRunLoopAttachment::RegisterDescriptors()
{
    if (!mRunLoop)
        return;
    mRunLoop->unregisterEventHandler(this);
    for (int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
        mRunLoop->registerEventHandler(this, fd);
}

void PLUGIN_API HostRunLoopAttachment::onFDIsSet(Linux::FileDescriptor fd)
{
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(fd);
}

tresult PLUGIN_API HostRunLoopAttachment::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, FUnknown::iid, Linux::IEventHandler)
    QUERY_INTERFACE(iid, obj, Linux::IEventHandler::iid, Linux::IEventHandler)
    *obj = nullptr;
    return kNoInterface;
}
} // namespace Korvane::Platform
