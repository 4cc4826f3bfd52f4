// The controller's side of the slot switch-over: requests from the preset manager, the
// completion timer on the message thread, and the block-start and ramp steps of `process`.

#include "VST3/BaseController.h"

#include "KorvaneProcessor/PlugInsManager.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/SlotSwitchOver.h"

#include "CLog.h"

#include <juce_events/juce_events.h>

namespace Korvane::WrapperLib
{
using namespace InternalParamIds;

/// Completes pending slot switches every 10 ms on the message thread while one is under way.
class BaseController::SlotSwitchTimer : public juce::Timer
{
public:
    explicit SlotSwitchTimer(BaseController& owner) : mOwner(owner) {}
    ~SlotSwitchTimer() override { stopTimer(); }
    void timerCallback() override
    {
        // No exception leaves a timer callback.
        try
        {
            mOwner.OnSlotSwitchTimer();
        }
        catch (const std::exception& e)
        {
            KLOG("process", kLogError, "Completing the slot switches failed: ", e.what());
        }
        catch (...)
        {
            KLOG("process", kLogError, "Completing the slot switches failed");
        }
    }

private:
    BaseController& mOwner;
};

void BaseController::SetUpSlotSwitchOver()
{
    if (mSlotSwitchTimer == nullptr)
        mSlotSwitchTimer = std::make_shared<SlotSwitchTimer>(*this);
    mSlotSwitch->SetTimerControl([this](bool run) {
        if (mSlotSwitchTimer == nullptr)
            return;
        if (run)
            mSlotSwitchTimer->startTimer(10);
        else
            mSlotSwitchTimer->stopTimer();
    });
    const uint32_t slots = mPlugInsManager != nullptr ? mPlugInsManager->GetSlotCount() : 0;
    for (uint32_t s = 0; s < SlotSwitchOver::kSlots; ++s)
        mSlotSwitch->GetRecord(s).mInUse.store(s < slots ? 1 : 0);
}

void BaseController::TearDownSlotSwitchOver()
{
    mSlotSwitch->SetTimerControl({});
    mSlotSwitchTimer.reset();
}

void BaseController::OnSlotSwitchTimer()
{
    if (mPlugInsManager == nullptr)
    {
        if (mSlotSwitchTimer != nullptr)
            mSlotSwitchTimer->stopTimer();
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
