#pragma once
// How a controller's calls reach the module's message thread: synchronous calls, posted
// parameter changes and the listener that carries deferred calls, host changes and timers.

#include "Params/ParamValue.h"
#include "VST3/controller/BaseControllerMessageListener.h"

#include <functional>
#include <memory>

namespace Korvane::Platform
{
class MessageThread;
}

namespace Korvane::WrapperLib
{
/// The controller's way onto the message thread.
///
/// Invariant: a call made through it runs on the message thread: at once when the caller is
/// there, else posted (in the order of posting, never after Release) or waited for (CallSync,
/// which brings the call's exception back to the caller). A parameter value posted from another
/// thread is taken from the caller, who keeps a float 0 of four bytes. The message thread itself
/// outlives the listener: CallSync still works after Release.
class ControllerMessagePlumbing
{
public:
    ControllerMessagePlumbing();
    ~ControllerMessagePlumbing();
    ControllerMessagePlumbing(const ControllerMessagePlumbing&) = delete;
    ControllerMessagePlumbing& operator=(const ControllerMessagePlumbing&) = delete;

    /// The listener that carries posted calls, host changes and timers; null after Release.
    BaseControllerMessageListener* Listener() const { return mListener.get(); }
    Platform::MessageThread& Thread() const { return *mThread; }
    /// Whether a call must be posted to reach the message thread (the caller is elsewhere and
    /// the listener is there to carry it).
    bool MustPost() const { return !BaseControllerMessageListener::IsMessageThread() && mListener != nullptr; }
    /// Runs `call` on the message thread and waits for it; an exception of the call is thrown
    /// here again. False when the message thread could not run it.
    [[nodiscard]] bool CallSync(const std::function<void()>& call);
    /// Takes `value` from the caller (who keeps a float 0 of four bytes) and posts `apply` of it
    /// to the message thread as a parameter change; false when it could not be posted.
    bool PostValue(ParamValue& value, std::function<void(ParamValue&)> apply);
    /// The listener's timers (nothing without a listener): 1 the hold of the validate buttons,
    /// 3 the long press of the part-tab button, and the listener's own.
    void StartTimer(int32_t timer, int32_t milliseconds)
    {
        if (mListener != nullptr)
            mListener->StartTimer(timer, milliseconds);
    }
    void StopTimer(int32_t timer)
    {
        if (mListener != nullptr)
            mListener->StopTimer(timer);
    }
    bool IsTimerRunning(int32_t timer) const { return mListener != nullptr && mListener->IsTimerRunning(timer); }
    /// Drops the listener: nothing posted runs afterwards (the controller goes).
    void Release() { mListener.reset(); }

private:
    std::shared_ptr<Platform::MessageThread> mThread;
    std::unique_ptr<BaseControllerMessageListener> mListener;
};
} // namespace Korvane::WrapperLib
