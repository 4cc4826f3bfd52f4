// The controller's side of the slot switch-over: requests from the preset manager, the
// completion timer on the message thread, and the block-start and ramp steps of `process`.

#include "VST3/BaseController.h"

#include "KorvaneProcessor/PlugInsManager.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/SlotSwitchOver.h"

#include "CLog.h"


namespace Korvane::WrapperLib
{
using namespace InternalParamIds;

void BaseController::SetUpSlotSwitchOver()
{
    // Timer 0 of the message listener finishes the switches (every 10 ms while one is pending).
    mSlotSwitch->SetTimerControl([this](bool run) {
        if (mMessageListener == nullptr)
            return;
        if (run)
            mMessageListener->StartTimer(BaseControllerMessageListener::kTimerProcessorSwaps, 10);
        else
            mMessageListener->StopTimer(BaseControllerMessageListener::kTimerProcessorSwaps);
    });
    const uint32_t slots = mPlugInsManager != nullptr ? mPlugInsManager->GetSlotCount() : 0;
    for (uint32_t s = 0; s < SlotSwitchOver::kSlots; ++s)
        mSlotSwitch->GetRecord(s).mInUse.store(s < slots ? 1 : 0);
}

void BaseController::TearDownSlotSwitchOver()
{
    mSlotSwitch->SetTimerControl({});
    if (mMessageListener != nullptr)
        mMessageListener->StopTimer(BaseControllerMessageListener::kTimerProcessorSwaps);
}

void BaseController::OnSlotSwitchTimer()
{
    if (mPlugInsManager == nullptr)
    {
        if (mMessageListener != nullptr)
            mMessageListener->StopTimer(BaseControllerMessageListener::kTimerProcessorSwaps);
        return;
    }
    mSlotSwitch->CompleteSwitches(*mPlugInsManager, mIsProcessing.load());
}

bool BaseController::RequestSlotInstruments(const std::array<int32_t, kSlotCount>& instruments, bool alternate)
{
    (void)alternate; // the switch records live in one set whatever the loader's mode
    if (mPlugInsManager == nullptr)
        return false;
    return mSlotSwitch->Request(*mPlugInsManager, instruments, std::nullopt, mIsProcessing.load());
}

bool BaseController::RequestSlotInstrument(uint32_t slot, int32_t instrument, bool alternate)
{
    (void)alternate;
    if (mPlugInsManager == nullptr || slot >= kSlotCount)
        return false;
    std::array<int32_t, kSlotCount> instruments {};
    instruments[slot] = instrument;
    return mSlotSwitch->Request(*mPlugInsManager, instruments, slot, mIsProcessing.load());
}

void BaseController::ReleaseRetiredHandlers()
{
    if (mPlugInsManager != nullptr)
        mSlotSwitch->ReleaseRetiredHandlers(*mPlugInsManager);
}

void BaseController::LockSlotProcessing(bool lock, uint32_t slot)
{
    if (slot == 0 && !lock)
    {
        bool above = false;
        if (const BaseParameter* p = FindParamInterface(MakeSlotId(18u | kInternalFlag, 0)))
        {
            const ParamValue& value = p->GetValue();
            above = value.GetFloat() > 0.5f; // a data value reads as 0 (and says so in the log)
        }
        SetSlotActiveFlag(3, above);
    }
    if (mMixer == nullptr || mPlugInsManager == nullptr)
        return;
    mSlotSwitch->LockSlotProcessing(*mPlugInsManager, lock, slot);
}

void BaseController::RequestSlotMute(uint32_t slot, bool mute)
{
    mSlotSwitch->RequestMute(slot, mute);
}

void BaseController::ServeSlotSwitches()
{
    mRunState.mSlotActive3 = mSlotActiveFlags[3].load();
    mRunState.mLayeringFlag = mPlugInsManager->mLayeringFlag.load();
    if (mSlotSwitch->ServeBlockStart(*mPlugInsManager, mRunState))
        mSlotSwitching = true;
}

void BaseController::AdvanceSlotRamps(int32_t frames)
{
    mSlotSwitch->AdvanceRamps(*mPlugInsManager, mRunState, frames);
    mSlotSwitching = (mRunState.mBusy[0] | mRunState.mBusy[1] | mRunState.mBusy[2]) != 0;
}
} // namespace Korvane::WrapperLib
