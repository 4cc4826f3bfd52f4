#pragma once
// Lets a host's Linux run loop dispatch JUCE's events while an editor is attached (see
// MessageThread.h for when the module's own message thread runs instead).

#include "vst3/MessageThread.h"

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"

#include <memory>

namespace Korvane::Platform
{
/// Created by an editor on the host's UI thread when the host frame offers Linux::IRunLoop:
/// makes that thread JUCE's message thread and registers JUCE's file descriptors with the run
/// loop (again whenever JUCE adds or removes one). Its destruction unregisters them and, when no
/// other attachment is left, gives the message thread back to the module's own thread.
class HostRunLoopAttachment final : public Steinberg::Linux::IEventHandler
{
public:
    HostRunLoopAttachment(Steinberg::Linux::IRunLoop* runLoop, std::shared_ptr<MessageThread> messageThread);
    ~HostRunLoopAttachment();
    HostRunLoopAttachment(const HostRunLoopAttachment&) = delete;
    HostRunLoopAttachment& operator=(const HostRunLoopAttachment&) = delete;

    /// The host's run loop: a registered descriptor is readable.
    void PLUGIN_API onFDIsSet(Steinberg::Linux::FileDescriptor fd) SMTG_OVERRIDE;

    // Owned by its editor: reference counting does not delete it.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) SMTG_OVERRIDE;
    Steinberg::uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1; }
    Steinberg::uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1; }

private:
    class FdListener;
    void RegisterDescriptors();

    Steinberg::IPtr<Steinberg::Linux::IRunLoop> mRunLoop;
    std::shared_ptr<MessageThread> mMessageThread;
    std::unique_ptr<FdListener> mListener;
};
} // namespace Korvane::Platform
