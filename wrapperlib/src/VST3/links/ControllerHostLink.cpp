#include "VST3/links/ControllerHostLink.h"

namespace Korvane::WrapperLib
{
bool ControllerHostLink::OpenGesture(uint32_t id)
{
    if (!mGesturesOpen.insert(id).second)
        return false;
    BeginEdit(id);
    return true;
}

bool ControllerHostLink::CloseGesture(uint32_t id)
{
    if (mGesturesOpen.erase(id) == 0)
        return false;
    EndEdit(id);
    return true;
}

void ControllerHostLink::CloseAllGestures()
{
    const std::set<uint32_t> open = std::move(mGesturesOpen);
    mGesturesOpen.clear();
    for (const uint32_t id : open)
        EndEdit(id);
}

Steinberg::tresult ControllerHostLink::BeginEdit(uint32_t id)
{
    if (IsRefreshing())
    {
        mGesturesKept.insert(id);
        return Steinberg::kResultOk;
    }
    Steinberg::Vst::IComponentHandler* handler = mHandler();
    return handler != nullptr ? handler->beginEdit(id) : Steinberg::kResultFalse;
}

Steinberg::tresult ControllerHostLink::EndEdit(uint32_t id)
{
    const auto kept = mGesturesKept.find(id);
    if (kept != mGesturesKept.end())
    {
        mGesturesKept.erase(kept);
        return Steinberg::kResultOk;
    }
    Steinberg::Vst::IComponentHandler* handler = mHandler();
    return handler != nullptr ? handler->endEdit(id) : Steinberg::kResultFalse;
}

Steinberg::tresult ControllerHostLink::PerformEdit(uint32_t id, double value, const std::function<void()>& afterPerform)
{
    Steinberg::Vst::IComponentHandler* handler = mHandler();
    if (handler == nullptr)
        return Steinberg::kResultFalse;
    const bool own = !IsGestureOpen(id);
    if (own)
        handler->beginEdit(id);
    // Noted before the host has it: a host may tell it back from within its perform edit.
    mEchoes.NotePerformed(id, static_cast<float>(value));
    mOutputs.NotePerformed(id, static_cast<float>(value));
    const Steinberg::tresult result = handler->performEdit(id, value);
    if (result != Steinberg::kResultOk)
        mOutputs.NotePerformed(id, static_cast<float>(value), false);
    if (afterPerform && result == Steinberg::kResultOk)
        afterPerform();
    if (own)
        handler->endEdit(id);
    return result;
}

bool ControllerHostLink::LeaveRefreshScope()
{
    --mRefreshScopes;
    return TakeRefreshDueOutsideScopes();
}

bool ControllerHostLink::TakeRefreshDueNow()
{
    // Outside the scopes, which ask for the restart at their close, only an overdue set-up keeps
    // edits from the host.
    return mSetUp == SetUp::Overdue && TakeRefreshDueOutsideScopes();
}

bool ControllerHostLink::TakeRefreshDueOutsideScopes()
{
    if (mRefreshScopes > 0 || !mRefreshDue)
        return false;
    mRefreshDue = false;
    return true;
}

void ControllerHostLink::AwaitHostSetUp()
{
    if (mSetUp != SetUp::None)
        return;
    mSetUp = SetUp::Awaited;
    EnterRefreshScope();
}

void ControllerHostLink::MarkHostSetUpOverdue()
{
    if (mSetUp != SetUp::Awaited)
        return;
    // A restart due as its scope closes is the caller's to take (TakeRefreshDueNow).
    mSetUp = SetUp::Overdue;
    --mRefreshScopes;
}

bool ControllerHostLink::EndHostSetUp()
{
    if (mSetUp == SetUp::None)
        return false;
    if (mSetUp == SetUp::Awaited)
        --mRefreshScopes;
    mSetUp = SetUp::None;
    return TakeRefreshDueOutsideScopes();
}

bool ControllerHostLink::Restart(Steinberg::int32 flags)
{
    Steinberg::Vst::IComponentHandler* handler = mHandler();
    if (handler == nullptr)
        return false;
    handler->restartComponent(flags);
    return true;
}

void ControllerHostLink::NoteHostThread(Steinberg::Vst::IComponentHandler* handler)
{
    Steinberg::IPtr<Steinberg::Vst::IComponentHandler> released;
    std::lock_guard<std::mutex> lock(mHostThreadMutex);
    released = std::move(mHostThreadHandler);
    mHostThreadHandler = handler;
    mHostThread = handler != nullptr ? std::this_thread::get_id() : std::thread::id();
}

bool ControllerHostLink::RestartOnHostThread(Steinberg::int32 flags)
{
    Steinberg::IPtr<Steinberg::Vst::IComponentHandler> handler;
    {
        std::lock_guard<std::mutex> lock(mHostThreadMutex);
        if (mHostThreadHandler == nullptr || mHostThread != std::this_thread::get_id())
            return false;
        handler = mHostThreadHandler;
    }
    // Outside the lock: the host reads the values back from within its restart.
    handler->restartComponent(flags);
    return true;
}
} // namespace Korvane::WrapperLib
