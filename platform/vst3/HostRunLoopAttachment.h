#pragma once
// Lets a host's Linux run loop dispatch JUCE's events while an editor is attached (see
// MessageThread.h for when the module's own message thread runs instead).

#include "vst3/MessageThread.h"

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"

#include <map>
#include <memory>

namespace Korvane::Platform
{
/// Created by an editor on the host's UI thread when the host frame offers Linux::IRunLoop:
/// makes that thread JUCE's message thread and registers JUCE's file descriptors with the run
/// loop (again whenever JUCE adds or removes one). Its destruction unregisters them and, when no
/// other attachment is left, gives the message thread back to the module's own thread.
/// While the own thread is kept (MessageThread::KeepOwnThread) it takes nothing over and
/// registers nothing; kept while it dispatches, it gives the dispatch back at the loop's next
/// event (its registrations stay, doing nothing, until it goes).
///
/// Each descriptor has an event handler of its own, registered once: one unregister call per
/// handler then undoes its one registration, whether the host drops one registration of a
/// handler per call or all of them (hosts differ; Steinberg's editorhost drops one).
class HostRunLoopAttachment final : private IHostLoop
{
public:
    HostRunLoopAttachment(Steinberg::Linux::IRunLoop* runLoop, std::shared_ptr<MessageThread> messageThread);
    ~HostRunLoopAttachment();
    HostRunLoopAttachment(const HostRunLoopAttachment&) = delete;
    HostRunLoopAttachment& operator=(const HostRunLoopAttachment&) = delete;

    /// Whether the host's loop dispatches JUCE's events for this attachment.
    bool Dispatches() const { return mDispatching; }

private:
    /// The own thread took the dispatch over (on the host's UI thread): JUCE's set of descriptors
    /// is no longer followed, and the handlers do nothing from here on.
    void StopDispatching() override;
    /// A handler's event: JUCE's callback of `fd`, unless the dispatch goes back to the own thread.
    void OnEvent(int fd);
    class FdListener;
    class DescriptorHandler;
    /// Registers a handler for each descriptor JUCE has now and unregisters those of the
    /// descriptors it no longer has.
    void RegisterDescriptors();

    Steinberg::IPtr<Steinberg::Linux::IRunLoop> mRunLoop;
    std::shared_ptr<MessageThread> mMessageThread;
    std::unique_ptr<FdListener> mListener;
    bool mDispatching = false;     ///< the host's UI thread
    bool mListening = false;       ///< the listener is registered (the host's UI thread)
    /// The registered handlers by descriptor (the host's UI thread).
    std::map<int, std::unique_ptr<DescriptorHandler>> mHandlers;
};
} // namespace Korvane::Platform
