#include "controller/MultiInstanceManagerImpl.h"

#include "CLog.h"

#include <cmath>

namespace Korvane::QuartonyxEditor
{
using Utils::InstanceState;

MultiInstanceManagerImpl& MultiInstanceManagerImpl::GetInstance()
{
    static MultiInstanceManagerImpl registry;
    return registry;
}

int32_t MultiInstanceManagerImpl::GetId(const IInstanceController* controller) const
{
    for (const auto& entry : mInstances)
        if (entry.second == controller)
            return entry.first;
    return -1;
}

IInstanceController* MultiInstanceManagerImpl::GetActiveInstance() const
{
    if (!mHasActive)
        return nullptr;
    const auto found = mInstances.find(mActiveId);
    return found == mInstances.end() ? nullptr : found->second;
}

bool MultiInstanceManagerImpl::IsHeldByAnother(const IInstanceController* controller) const
{
    const IInstanceController* active = GetActiveInstance();
    if (active != nullptr)
        return active != controller;
    if (mHold == nullptr)
        return false;
    if (mHold->IsHeld())
        return mLetGo;
    return mHold->IsHeldElsewhere();
}

void MultiInstanceManagerImpl::NotifyHolderChanged()
{
    // A copy: an instance told may go meanwhile (it is not told then).
    const auto instances = mInstances;
    for (const auto& entry : instances)
        if (mInstances.count(entry.first) != 0)
            entry.second->HolderChanged();
}

bool MultiInstanceManagerImpl::AddInstance(IInstanceController* controller, bool activate)
{
    if (controller == nullptr)
        return false;
    if (GetId(controller) < 0)
        mInstances.emplace(mNextId++, controller);
    if (mHold == nullptr && mHoldFactory)
    {
        mHold = mHoldFactory();
        if (mHold != nullptr)
        {
            mHold->SetLostHandler([this] { LostToAnotherProcess(); });
            // The program that took the synthesizer shows its preset on the keyboard once told:
            // from then on nothing of this one's reaches the keyboard until its instances looked.
            mHold->SetChangeArrivingHandler([gate = mKeyboardGate] { gate->HoldOff(); });
            // Another program's take or let-go reaches the instances here as a change of holder.
            mHold->SetChangedHandler([this] { NotifyHolderChanged(); });
        }
    }
    if (activate && TryActivateInstance(controller))
        return true;
    if (!activate)
        controller->SetInstanceState(InstanceState::Inactive);
    controller->HolderChanged();
    return false;
}

bool MultiInstanceManagerImpl::TryActivateInstance(IInstanceController* controller)
{
    if (mHasActive || (mHold != nullptr && GetId(controller) >= 0 && !mHold->TryTake()))
    {
        controller->SetInstanceState(InstanceState::Inactive);
        return false;
    }
    ActivateInstance(controller);
    return true;
}

void MultiInstanceManagerImpl::ActivateInstance(IInstanceController* controller)
{
    const int32_t id = GetId(controller);
    if (id < 0)
    {
        KLOG("internal", kLogWarning, "MultiInstanceManager: activation of an unregistered instance ignored");
        return;
    }
    if (mHold == nullptr || mHold->IsHeld() || mHold->TryTake())
    {
        mWaitingId = -1;
        ActivateHere(id);
        return;
    }
    // Another process holds the synthesizer: this instance becomes the active one once that one
    // has let it go, and stays Inactive meanwhile (and when it does not let go). A second Connect
    // while one waits, of the same instance or another, asks again in its place: the holder may
    // have let go for the first and taken the synthesizer back since by a Connect of its own,
    // which the first would then wait for in vain.
    mWaitingId = id;
    const uint64_t take = ++mTakeCount;
    KLOG("midi", kLogInfo, "The synthesizer is held by an instance of another program: asking it to let go");
    mHold->Take([this, id, take](bool taken) {
        if (take != mTakeCount || mWaitingId != id)
        {
            // Nobody here waits for this take any more: what it took is let go again.
            if (taken)
                ReleaseHoldWhenUnused();
            return;
        }
        mWaitingId = -1;
        if (!taken)
        {
            KLOG("midi", kLogWarning, "The synthesizer stays with the instance of another program, which did not let it go");
            ReleaseHoldWhenUnused();
            return;
        }
        if (mInstances.count(id) == 0)
        {
            ReleaseHoldWhenUnused();
            return;
        }
        ActivateHere(id);
    });
}

void MultiInstanceManagerImpl::ActivateHere(int32_t id)
{
    IInstanceController* controller = mInstances.at(id);
    if (mHasActive && mActiveId != id)
        if (IInstanceController* previous = GetActiveInstance())
            previous->SetInstanceState(InstanceState::Inactive);
    mActiveId = id;
    mHasActive = true;
    mLetGo = false;
    const SynthPresence presence = mPresence ? mPresence() : SynthPresence {};
    if (presence.present && presence.portsOpen)
    {
        controller->SetInstanceState(InstanceState::ActiveConnected);
        controller->SetHardwareType(presence.productId);
    }
    else if (presence.present && presence.searching)
    {
        // Attached while the search for its ports runs (an identity exchange waits for its
        // answer): the instance keeps its state until the search's end is told, found or not.
        // "No synthesizer found" now would be told before the search has said so, and taken
        // back by its late answer.
        KLOG("midi", kLogInfo, "Connect: the search for the synthesizer's ports is under way");
    }
    else
    {
        // Attached without its ports open (its search has not found them): the
        // instance is the active one without a synthesizer and says so. Left as it was, it kept
        // saying another instance or none used the synthesizer, and a search that never
        // succeeded never changed that. A search that finds the ports connects it then.
        controller->SetInstanceState(InstanceState::ActiveDisconnected);
    }
    NotifyHolderChanged();
}

void MultiInstanceManagerImpl::DeactivateInstance(IInstanceController* controller)
{
    if (mHasActive && GetId(controller) == mActiveId && controller != nullptr)
        controller->SetInstanceState(InstanceState::Inactive);
}

void MultiInstanceManagerImpl::RemoveInstance(IInstanceController* controller)
{
    const int32_t id = GetId(controller);
    if (mHasActive && id == mActiveId)
        mHasActive = false;
    if (id >= 0)
        mInstances.erase(id);
    if (id >= 0 && id == mWaitingId)
    {
        // Its Connect waits for another program to let go: the take ends here (the other program
        // keeps the synthesizer), unless another instance here is the active one.
        mWaitingId = -1;
        if (!mHasActive && mHold != nullptr && !mInstances.empty())
            mHold->Release();
    }
    if (mInstances.empty())
    {
        mNextId = 0;
        mActiveId = -1;
        mHasActive = false;
        mWaitingId = -1;
        if (mHold != nullptr)
            mHold->Release();
        mHold.reset();
        mLetGo = false;
        return;
    }
    ReleaseHoldWhenUnused();
    if (id >= 0)
        NotifyHolderChanged();
}

void MultiInstanceManagerImpl::ReleaseHoldWhenUnused()
{
    if (mHold != nullptr && !mHasActive && mWaitingId < 0 && mHold->IsHeld())
        mHold->Release();
}

void MultiInstanceManagerImpl::LostToAnotherProcess()
{
    // As when another instance here is activated: the active one becomes Inactive. It is no
    // longer this process's active one either: a connection change no longer reaches it.
    IInstanceController* previous = GetActiveInstance();
    mHasActive = false;
    mActiveId = -1;
    KLOG("midi", kLogInfo, "An instance of another program took the synthesizer");
    mLetGo = true;
    if (previous != nullptr)
        previous->SetInstanceState(InstanceState::Inactive);
    NotifyHolderChanged();
}

void MultiInstanceManagerImpl::ConnectionChanged(bool connected, uint16_t productId)
{
    IInstanceController* active = GetActiveInstance();
    if (active == nullptr)
        return;
    active->SetInstanceState(connected ? InstanceState::ActiveConnected : InstanceState::ActiveDisconnected);
    active->SetHardwareType(connected ? productId : 0);
}

bool RestoredStateAsksForActivation(float savedValue, uint32_t valueCount)
{
    if (valueCount < 2 || !std::isfinite(savedValue))
        return false;
    const long state = std::lround(static_cast<double>(savedValue) * static_cast<double>(valueCount - 1));
    return state == static_cast<long>(InstanceState::ActiveDisconnected) ||
           state == static_cast<long>(InstanceState::ActiveConnected);
}

bool RestoredStateActivates(float savedValue, uint32_t valueCount, InstanceState current, bool heldByAnother,
                            bool savedBesideHolder)
{
    if (RestoredStateAsksForActivation(savedValue, valueCount))
        return true;
    return current == InstanceState::Inactive && !heldByAnother && !savedBesideHolder;
}

} // namespace Korvane::QuartonyxEditor
