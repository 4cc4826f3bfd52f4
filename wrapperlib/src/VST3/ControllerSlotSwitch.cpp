// The controller's side of the slot switch-over: requests from the preset manager, the
// completion timer on the message thread, and the block-start and ramp steps of `process`.

#include "VST3/ControllerSlotSwitch.h"
#include "AudioBlockCode.h"

#include "VST3/BaseController.h"

#include "KorvaneProcessor/AudioSideWait.h"
#include "KorvaneProcessor/PlugInsManager.h"
#include "KorvaneProcessor/ProcessorDescriptors.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/SlotSwitchOver.h"

#include "CLog.h"

#include <chrono>

namespace Korvane::WrapperLib
{
using namespace InternalParamIds;

void ControllerSlotSwitch::SetUp()
{
    BaseController& c = mController;
    // Timer 0 of the message listener finishes the switches (every 10 ms while one is pending).
    mSlotSwitch.SetTimerControl([&messages = c.mMessages](bool run) {
        if (messages.Listener() == nullptr)
            return;
        if (run)
            messages.Listener()->StartTimer(BaseControllerMessageListener::kTimerProcessorSwaps, 10);
        else
            messages.Listener()->StopTimer(BaseControllerMessageListener::kTimerProcessorSwaps);
    });
    const uint32_t slots = c.mPlugInsManager != nullptr ? c.mPlugInsManager->GetSlotCount() : 0;
    mSlotProcessorInstruments.fill(0);
    if (c.mPlugInsManager != nullptr && c.mPlugInsManager->GetHandler(0) != nullptr)
        mSlotProcessorInstruments[0] = static_cast<int32_t>(c.mSlots[0].mInstrumentId);
    for (uint32_t s = 0; s < SlotSwitchOver::kSlots; ++s)
    {
        mSlotSwitch.GetRecord(s).mInUse.store(s < slots ? 1 : 0);
        mSlotSwitch.GetRecord(s).mAlternateInUse.store(s < slots ? 1 : 0);
    }
}

void ControllerSlotSwitch::TearDown()
{
    BaseController& c = mController;
    mSlotSwitch.SetTimerControl({});
    if (c.mMessages.Listener() != nullptr)
        c.mMessages.Listener()->StopTimer(BaseControllerMessageListener::kTimerProcessorSwaps);
}

void ControllerSlotSwitch::OnTimer()
{
    BaseController& c = mController;
    if (c.mPlugInsManager == nullptr)
    {
        if (c.mMessages.Listener() != nullptr)
            c.mMessages.Listener()->StopTimer(BaseControllerMessageListener::kTimerProcessorSwaps);
        return;
    }
    mSlotSwitch.CompleteSwitches(*c.mPlugInsManager, c.mIsProcessing.load());
}

bool ControllerSlotSwitch::RequestSlotInstruments(const std::array<int32_t, kSlotCount>& instruments, bool alternate)
{
    BaseController& c = mController;
    if (c.mPlugInsManager == nullptr)
        return false;
    return mSlotSwitch.Request(*c.mPlugInsManager, instruments, std::nullopt, c.mIsProcessing.load(),
                                SlotSwitchOver::kRequestWait, alternate);
}

bool ControllerSlotSwitch::RequestSlotInstrument(uint32_t slot, int32_t instrument, bool alternate)
{
    BaseController& c = mController;
    if (c.mPlugInsManager == nullptr || slot >= kSlotCount)
        return false;
    std::array<int32_t, kSlotCount> instruments {};
    instruments[slot] = instrument;
    return mSlotSwitch.Request(*c.mPlugInsManager, instruments, slot, c.mIsProcessing.load(),
                                SlotSwitchOver::kRequestWait, alternate);
}

void ControllerSlotSwitch::ReleaseRetiredHandlers()
{
    BaseController& c = mController;
    if (c.mPlugInsManager != nullptr)
        mSlotSwitch.ReleaseRetiredHandlers(*c.mPlugInsManager);
}

void ControllerSlotSwitch::LockSlotProcessing(bool lock, uint32_t slot)
{
    BaseController& c = mController;
    if (slot == 0 && !lock)
    {
        bool above = false;
        if (const BaseParameter* p = c.FindParamInterface(MakeSlotId(18u | kInternalFlag, 0)))
        {
            const ParamValue& value = p->GetValue();
            above = value.GetFloat() > 0.5f; // a data value reads as 0 (and says so in the log)
        }
        SetSlotActiveFlag(3, above);
    }
    if (c.mMixer == nullptr || c.mPlugInsManager == nullptr)
        return;
    mSlotSwitch.LockSlotProcessing(*c.mPlugInsManager, lock, slot);
}

void ControllerSlotSwitch::RequestSlotMute(uint32_t slot, bool mute)
{
    mSlotSwitch.RequestMute(slot, mute);
}

bool ControllerSlotSwitch::SwitchOneSlot(uint32_t slot, int32_t instrument, bool alternate)
{
    BaseController& c = mController;
    if (slot >= c.mPlugInsManager->GetSlotCount() || instrument == mSlotProcessorInstruments[slot])
        return false;
    int32_t processor = -1;
    if (instrument != 0)
    {
        const ProcessorDescriptors& descriptors = *ProcessorDescriptors::GetInstance();
        processor = static_cast<uint32_t>(instrument) == PlugInsManager::kMainInstrumentId
            ? descriptors.GetMainDescriptor().mProcessorId
            : descriptors.GetDescriptorByName(c.GetInstrumentName(static_cast<uint32_t>(instrument))).mProcessorId;
        if (processor == -1)
        {
            KLOG("process", kLogError, "No processor for instrument ", instrument, " of slot ", slot);
            return false;
        }
    }
    const bool placed = mSlotSwitch.PlaceStandby(*c.mPlugInsManager, slot, [&](ProcessorSlot& standby) {
        return c.mPlugInsManager->PutProcessorInstanceInSlot(standby, processor, static_cast<uint32_t>(instrument));
    });
    if (!placed)
    {
        KLOG("process", kLogError, "The processor of instrument ", instrument, " could not be readied for slot ", slot);
        return false;
    }
    if (!RequestSlotInstrument(slot, instrument, alternate))
        return false;
    mSlotProcessorInstruments[slot] = instrument;
    return true;
}

bool ControllerSlotSwitch::SwitchInstruments(const std::array<int32_t, kSlotCount>& instruments, int32_t loadMode)
{
    BaseController& c = mController;
    if (c.mPlugInsManager == nullptr)
        return false;
    bool switched = false;
    for (uint32_t s = 0; s < kSlotCount; ++s)
        switched = SwitchOneSlot(s, instruments[s], loadMode == 1) || switched;
    ReleaseRetiredHandlers();
    return switched;
}

bool ControllerSlotSwitch::SwitchSlotInstrument(uint32_t slot, int32_t instrument, int32_t loadMode)
{
    BaseController& c = mController;
    if (c.mPlugInsManager == nullptr || slot >= kSlotCount)
        return false;
    const bool switched = SwitchOneSlot(slot, instrument, loadMode == 1);
    ReleaseRetiredHandlers();
    return switched;
}

bool ControllerSlotSwitch::BeginLoadMute()
{
    BaseController& c = mController;
    if (!c.mIsProcessing.load() || c.mRestoringState || c.mPresetStateLoading.load())
        return false;
    SlotSwitchOver::SlotRecord& record = mSlotSwitch.GetRecord(0);
    if (record.mMuteState.load() != SlotSwitchOver::kPlaying)
        return false;
    mSlotSwitch.RequestMute(0, true);
    const bool silent = WaitForAudioSide(
        [&] {
            const int32_t state = record.mMuteState.load();
            return state != SlotSwitchOver::kMuteRequested && state != SlotSwitchOver::kRampingDown;
        },
        kLoadMuteWait);
    if (!silent)
        KLOG("process", kLogWarning, "Slot 0 is not silent ", kLoadMuteWait.count(),
             " ms after its mute was asked for: the load goes on while it ramps down");
    return true;
}

void ControllerSlotSwitch::EndLoadMute()
{
    mSlotSwitch.RequestMute(0, false);
}

QNX_AUDIO_BLOCK_CODE
void ControllerSlotSwitch::ServeSlotSwitches()
{
    BaseController& c = mController;
    c.mRunState.mSlotActive3 = mSlotActiveFlags[3].load();
    c.mRunState.mLayeringFlag = c.mPlugInsManager->mLayeringFlag.load();
    if (mSlotSwitch.ServeBlockStart(*c.mPlugInsManager, c.mRunState))
        mSlotSwitching = true;
}

QNX_AUDIO_BLOCK_CODE
void ControllerSlotSwitch::AdvanceSlotRamps(int32_t frames)
{
    BaseController& c = mController;
    mSlotSwitch.AdvanceRamps(*c.mPlugInsManager, c.mRunState, frames);
    mSlotSwitching = (c.mRunState.mBusy[0] | c.mRunState.mBusy[1] | c.mRunState.mBusy[2]) != 0;
}

// ----- The controller's members, forwarded -----

bool BaseController::RequestSlotInstruments(const std::array<int32_t, kSlotCount>& instruments, bool alternate)
{
    return mSlotSwitches->RequestSlotInstruments(instruments, alternate);
}

bool BaseController::RequestSlotInstrument(uint32_t slot, int32_t instrument, bool alternate)
{
    return mSlotSwitches->RequestSlotInstrument(slot, instrument, alternate);
}

void BaseController::ReleaseRetiredHandlers()
{
    mSlotSwitches->ReleaseRetiredHandlers();
}

void BaseController::LockSlotProcessing(bool lock, uint32_t slot)
{
    mSlotSwitches->LockSlotProcessing(lock, slot);
}

void BaseController::RequestSlotMute(uint32_t slot, bool mute)
{
    mSlotSwitches->RequestSlotMute(slot, mute);
}

bool BaseController::SwitchInstruments(const std::array<int32_t, kSlotCount>& instruments, int32_t loadMode)
{
    return mSlotSwitches->SwitchInstruments(instruments, loadMode);
}

bool BaseController::SwitchSlotInstrument(uint32_t slot, int32_t instrument, int32_t loadMode)
{
    return mSlotSwitches->SwitchSlotInstrument(slot, instrument, loadMode);
}

int32_t BaseController::GetSlotProcessorInstrument(uint32_t slot) const
{
    return mSlotSwitches->GetSlotProcessorInstrument(slot);
}

bool BaseController::BeginLoadMute()
{
    return mSlotSwitches->BeginLoadMute();
}

void BaseController::EndLoadMute()
{
    mSlotSwitches->EndLoadMute();
}

SlotSwitchOver& BaseController::GetSlotSwitchOver()
{
    return mSlotSwitches->Records();
}

bool BaseController::IsEngineLoading() const
{
    return mSlotSwitches->IsSlotSwitching();
}

bool BaseController::IsSlotActive(uint32_t slot) const
{
    return mSlotSwitches->IsSlotActive(slot);
}

void BaseController::SetSlotActiveFlag(uint32_t position, bool active)
{
    mSlotSwitches->SetSlotActiveFlag(position, active);
}
} // namespace Korvane::WrapperLib
