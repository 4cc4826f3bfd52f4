#pragma once
// The controller's link to the host's component handler: the gestures it opens there, its
// perform edits, its restart requests, the refresh scopes that keep edits from the host, and the
// host's category, which changes what reaches the host.

#include "Params/HostOutputChanges.h"
#include "Params/PerformedEchoes.h"

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

namespace Korvane::WrapperLib
{
/// What the controller tells the host through its component handler (none: nothing is told).
///
/// Invariant: each gesture the controller opens for a parameter begins at the host once and ends
/// there once, however often it is opened and closed; a perform edit outside an open gesture gets
/// a begin and an end of its own. While a refresh scope is open no gesture begins at the host: one
/// begun then is kept here with its end (one begun before the scope still ends at the host), and a
/// host value that changed inside the scopes is told by one restart (values changed) when the
/// outermost closes. A host's set-up that the link awaits keeps gestures and edits from the host
/// until it ends, and is one of the refresh scopes until it ends or runs past its bound, which
/// closes its scope: past the bound it no longer defers the restart. Message thread.
class ControllerHostLink
{
public:
    /// The host's component handler of the moment (null when the host gave none).
    using HandlerSource = std::function<Steinberg::Vst::IComponentHandler*()>;
    explicit ControllerHostLink(HandlerSource handler) : mHandler(std::move(handler)) {}
    ControllerHostLink(const ControllerHostLink&) = delete;
    ControllerHostLink& operator=(const ControllerHostLink&) = delete;

    //--- Gestures
    /// Opens the controller's gesture of `id` at the host unless it is open; true when this
    /// opened it.
    bool OpenGesture(uint32_t id);
    /// Closes the controller's gesture of `id` when it is open; true when this closed it.
    bool CloseGesture(uint32_t id);
    bool IsGestureOpen(uint32_t id) const { return mGesturesOpen.count(id) != 0; }
    /// Ends every open gesture at the host (its handler is about to change): a later close of
    /// one of them finds it closed and tells nobody.
    void CloseAllGestures();
    /// Forgets every open gesture without telling the host (the controller terminates).
    void ForgetGestures() { mGesturesOpen.clear(); }
    /// The host's begin and end of a gesture: inside a refresh scope the begin and its end stay
    /// here (answered ok).
    Steinberg::tresult BeginEdit(uint32_t id);
    Steinberg::tresult EndEdit(uint32_t id);

    /// Performs `value` of `id` at the host, inside the open gesture or one of its own;
    /// `afterPerform` runs inside the gesture just after the perform edit, when the host took the
    /// value (a refused edit is only answered). kResultFalse, and nothing run, without a handler.
    /// The host's telling back of the edit is owed from then on (Echoes).
    Steinberg::tresult PerformEdit(uint32_t id, double value, const std::function<void()>& afterPerform);

    //--- Refresh scopes (see BaseController::HostRefreshScope)
    void EnterRefreshScope() { ++mRefreshScopes; }
    /// Closes a scope; true when it was the outermost and a host value changed inside.
    bool LeaveRefreshScope();
    /// Gestures and edits are kept from the host: a scope is open or the host's set-up awaited.
    bool IsRefreshing() const { return mRefreshScopes > 0 || mSetUp != SetUp::None; }
    /// A host value changed inside the open scopes: the host reads the values again at the end.
    void NoteRefreshDue() { mRefreshDue = true; }
    /// Whether the restart that a change noted due asks for is to be made now: an awaited set-up
    /// past its bound keeps the edits and no scope is open to ask for it at its close. Clears
    /// the note when it answers true.
    bool TakeRefreshDueNow();

    //--- The host's set-up
    /// The host gave its handler from a thread of its own: it builds its view of the parameters
    /// on that thread after the handler is set, and its handler may look parameters up in that
    /// view. Until EndHostSetUp nothing but restarts reaches the handler (a refresh scope of its
    /// own until then or its bound).
    void AwaitHostSetUp();
    bool IsAwaitingHostSetUp() const { return mSetUp != SetUp::None; }
    /// The awaited set-up has run past its bound: its refresh scope closes, its gestures and
    /// edits stay kept from the host until it ends.
    void MarkHostSetUpOverdue();
    bool IsHostSetUpOverdue() const { return mSetUp == SetUp::Overdue; }
    /// The host's set-up has ended (or its handler went): true when a host value changed while
    /// it was awaited and no other scope is open, so that the host is to read the values again.
    bool EndHostSetUp();

    //--- The host's category (from the host type at initialise): 1, 3 and 7 change what the
    //    controller tells the host
    int32_t GetHostCategory() const { return mHostCategory; }
    void SetHostCategory(int32_t category) { mHostCategory = category; }

    //--- Restarts
    /// Asks the host to restart with `flags`; false without a handler.
    bool Restart(Steinberg::int32 flags);
    /// The host gives `handler` (null: none) on the calling thread, its own (setComponentHandler,
    /// before the message thread takes it). Any thread.
    void NoteHostThread(Steinberg::Vst::IComponentHandler* handler);
    /// On the thread the host gave its handler on, inside a call of the host's: asks the host to
    /// restart with `flags` there and then, where a host that runs no loop for the plug-in takes
    /// it (a JUCE host reads the values again at once on its own thread, and later only from its
    /// loop when asked from another). False, and nothing asked, on any other thread or without a
    /// handler. Any thread; the handler is held (a reference of its own) until the host gives
    /// another or none.
    bool RestartOnHostThread(Steinberg::int32 flags);
    /// The processors changed host values: the next TakeValuesChanged answers true.
    void NoteValuesChanged() { mValuesChanged = true; }
    /// The plug-in gave host parameter `id` the normalised `value` on its own: the host is told
    /// by the restart that follows and, as an output parameter change, by the next block.
    void NoteValueChanged(uint32_t id, float value)
    {
        mValuesChanged = true;
        mOutputs.Note(id, value);
    }
    /// The same, judged when the host had told `told` words of its own (see HostOutputChanges).
    void NoteValueChanged(uint32_t id, float value, uint32_t told)
    {
        mValuesChanged = true;
        mOutputs.Note(id, value, told);
    }
    /// The same, the value replacing `replaced`, which the host may hold still (see
    /// HostOutputChanges::NoteReplacing).
    void NoteValueChanged(uint32_t id, float value, uint32_t told, float replaced)
    {
        mValuesChanged = true;
        mOutputs.NoteReplacing(id, value, told, replaced);
    }
    /// The values waiting for the next block (its audio side is the audio thread's).
    HostOutputChanges& Outputs() { return mOutputs; }
    /// The host's tellings back of the edits performed, which it may tell after its own later
    /// edits (its NoteTell and TakeHandedOver on controller threads, NoteHandOvers on the audio
    /// thread).
    PerformedEchoes& Echoes() { return mEchoes; }
    /// Whether host values changed since the last call; clears it.
    bool TakeValuesChanged()
    {
        const bool changed = mValuesChanged;
        mValuesChanged = false;
        return changed;
    }

private:
    /// Clears the note and answers true when a change is noted due and no scope is open.
    bool TakeRefreshDueOutsideScopes();

    HandlerSource mHandler;
    std::set<uint32_t> mGesturesOpen;
    /// Gestures begun inside a refresh scope, kept from the host until their end.
    std::multiset<uint32_t> mGesturesKept;
    /// The open refresh scopes, the awaited set-up's among them until it ends or runs past its
    /// bound.
    int32_t mRefreshScopes = 0;
    bool mRefreshDue = false;
    /// The host's set-up: not awaited, awaited (its scope open), awaited past its bound.
    enum class SetUp
    {
        None,
        Awaited,
        Overdue
    };
    SetUp mSetUp = SetUp::None;
    bool mValuesChanged = false;
    int32_t mHostCategory = 0;
    HostOutputChanges mOutputs;
    PerformedEchoes mEchoes;
    /// The handler as the host gave it, and the thread it gave it on (RestartOnHostThread).
    std::mutex mHostThreadMutex;
    Steinberg::IPtr<Steinberg::Vst::IComponentHandler> mHostThreadHandler;
    std::thread::id mHostThread;
};
} // namespace Korvane::WrapperLib
