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
    return active != nullptr && active != controller;
}

bool MultiInstanceManagerImpl::AddInstance(IInstanceController* controller, bool activate)
{
    if (controller == nullptr)
        return false;
    if (GetId(controller) < 0)
        mInstances.emplace(mNextId++, controller);
    if (activate)
        return TryActivateInstance(controller);
    controller->SetInstanceState(InstanceState::Inactive);
    return false;
}

bool MultiInstanceManagerImpl::TryActivateInstance(IInstanceController* controller)
{
    if (mHasActive)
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
    if (mHasActive && mActiveId != id)
        if (IInstanceController* previous = GetActiveInstance())
            previous->SetInstanceState(InstanceState::Inactive);
    mActiveId = id;
    mHasActive = true;
    const SynthPresence presence = mPresence ? mPresence() : SynthPresence {};
    if (!presence.present)
    {
        controller->SetInstanceState(InstanceState::ActiveDisconnected);
        return;
    }
    if (presence.portsOpen)
    {
        controller->SetInstanceState(InstanceState::ActiveConnected);
        controller->SetHardwareType(presence.productId);
    }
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
    if (mInstances.empty())
    {
        mNextId = 0;
        mActiveId = -1;
        mHasActive = false;
    }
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

bool RestoredStateActivates(float savedValue, uint32_t valueCount, InstanceState current, bool heldByAnother)
{
    if (RestoredStateAsksForActivation(savedValue, valueCount))
        return true;
    return current == InstanceState::Inactive && !heldByAnother;
}

} // namespace Korvane::QuartonyxEditor
