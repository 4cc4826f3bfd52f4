// The controller's side of the slot switch-over: requests from the preset manager, the
// completion timer on the message thread, and the block-start and ramp steps of `process`.

#include "VST3/BaseController.h"

#include "KorvaneProcessor/PlugInsManager.h"
#include "KorvaneProcessor/ProcessorDescriptors.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/SlotSwitchOver.h"

#include "CLog.h"

#include <chrono>
#include <thread>

namespace Korvane::WrapperLib
{
using namespace InternalParamIds;

void BaseController::SetUpSlotSwitchOver()
{
    // Timer 0 of the message listener finishes the switches (every 10 ms while one is pending).
    mSlotSwitch->SetTimerControl([this](bool run) {
        if (mMessages.Listener() == nullptr)
            return;
        if (run)
            mMessages.Listener()->StartTimer(BaseControllerMessageListener::kTimerProcessorSwaps, 10);
        else
            mMessages.Listener()->StopTimer(BaseControllerMessageListener::kTimerProcessorSwaps);
    });
    const uint32_t slots = mPlugInsManager != nullptr ? mPlugInsManager->GetSlotCount() : 0;
    mSlotProcessorInstruments.fill(0);
    if (mPlugInsManager != nullptr && mPlugInsManager->GetHandler(0) != nullptr)
        mSlotProcessorInstruments[0] = static_cast<int32_t>(mSlots[0].mInstrumentId);
    for (uint32_t s = 0; s < SlotSwitchOver::kSlots; ++s)
    {
        mSlotSwitch->GetRecord(s).mInUse.store(s < slots ? 1 : 0);
        mSlotSwitch->GetRecord(s).mAlternateInUse.store(s < slots ? 1 : 0);
    }
}

void BaseController::TearDownSlotSwitchOver()
{
    mSlotSwitch->SetTimerControl({});
    if (mMessages.Listener() != nullptr)
        mMessages.Listener()->StopTimer(BaseControllerMessageListener::kTimerProcessorSwaps);
}

void BaseController::OnSlotSwitchTimer()
{
    if (mPlugInsManager == nullptr)
    {
        if (mMessages.Listener() != nullptr)
            mMessages.Listener()->StopTimer(BaseControllerMessageListener::kTimerProcessorSwaps);
        return;
    }
    mSlotSwitch->CompleteSwitches(*mPlugInsManager, mIsProcessing.load());
}

bool BaseController::RequestSlotInstruments(const std::array<int32_t, kSlotCount>& instruments, bool alternate)
{
    if (mPlugInsManager == nullptr)
        return false;
    return mSlotSwitch->Request(*mPlugInsManager, instruments, std::nullopt, mIsProcessing.load(),
                                SlotSwitchOver::kRequestWait, alternate);
}

bool BaseController::RequestSlotInstrument(uint32_t slot, int32_t instrument, bool alternate)
{
    if (mPlugInsManager == nullptr || slot >= kSlotCount)
        return false;
    std::array<int32_t, kSlotCount> instruments {};
    instruments[slot] = instrument;
    return mSlotSwitch->Request(*mPlugInsManager, instruments, slot, mIsProcessing.load(),
                                SlotSwitchOver::kRequestWait, alternate);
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

bool BaseController::SwitchOneSlot(uint32_t slot, int32_t instrument, bool alternate)
{
    if (slot >= mPlugInsManager->GetSlotCount() || instrument == mSlotProcessorInstruments[slot])
        return false;
    int32_t processor = -1;
    if (instrument != 0)
    {
        const ProcessorDescriptors& descriptors = *ProcessorDescriptors::GetInstance();
        processor = static_cast<uint32_t>(instrument) == PlugInsManager::kMainInstrumentId
            ? descriptors.GetMainDescriptor().mProcessorId
            : descriptors.GetDescriptorByName(GetInstrumentName(static_cast<uint32_t>(instrument))).mProcessorId;
        if (processor == -1)
        {
            KLOG("process", kLogError, "No processor for instrument ", instrument, " of slot ", slot);
            return false;
        }
    }
    const bool placed = mSlotSwitch->PlaceStandby(*mPlugInsManager, slot, [&](ProcessorSlot& standby) {
        return mPlugInsManager->PutProcessorInstanceInSlot(standby, processor, static_cast<uint32_t>(instrument));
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

bool BaseController::SwitchInstruments(const std::array<int32_t, kSlotCount>& instruments, int32_t loadMode)
{
    if (mPlugInsManager == nullptr)
        return false;
    bool switched = false;
    for (uint32_t s = 0; s < kSlotCount; ++s)
        switched = SwitchOneSlot(s, instruments[s], loadMode == 1) || switched;
    ReleaseRetiredHandlers();
    return switched;
}

bool BaseController::SwitchSlotInstrument(uint32_t slot, int32_t instrument, int32_t loadMode)
{
    if (mPlugInsManager == nullptr || slot >= kSlotCount)
        return false;
    const bool switched = SwitchOneSlot(slot, instrument, loadMode == 1);
    ReleaseRetiredHandlers();
    return switched;
}

bool BaseController::BeginLoadMute()
{
    if (!mIsProcessing.load() || mRestoringState || mPresetStateLoading.load())
        return false;
    SlotSwitchOver::SlotRecord& record = mSlotSwitch->GetRecord(0);
    if (record.mMuteState.load() != SlotSwitchOver::kPlaying)
        return false;
    mSlotSwitch->RequestMute(0, true);
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(100))
    {
        const int32_t state = record.mMuteState.load();
        if (state != SlotSwitchOver::kMuteRequested && state != SlotSwitchOver::kRampingDown)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void BaseController::EndLoadMute()
{
    mSlotSwitch->RequestMute(0, false);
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
