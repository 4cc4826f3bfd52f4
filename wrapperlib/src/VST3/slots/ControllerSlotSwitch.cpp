// The controller's side of the slot switch-over: requests from the preset manager, the
// completion timer on the message thread, and the block-start and ramp steps of `process`.

#include "VST3/slots/ControllerSlotSwitch.h"
#include "AudioBlockCode.h"

#include "VST3/controller/BaseController.h"
#include "VST3/links/ControllerSlotSwitchLink.h"

#include "KorvaneProcessor/datamanager/AudioSideWait.h"
#include "KorvaneProcessor/hosting/PlugInsManager.h"
#include "KorvaneProcessor/content/ProcessorDescriptors.h"
#include "VST3/controller/BaseControllerMessageListener.h"
#include "VST3/slots/SlotSwitchOver.h"

#include "CLog.h"

#include <chrono>

namespace Korvane::WrapperLib
{
using namespace InternalParamIds;

void ControllerSlotSwitch::SetUp()
{
    SlotSwitchHost& c = mHost;
    // Timer 0 of the message listener finishes the switches (every 10 ms while one is pending).
    mSlotSwitch.SetTimerControl([&c](bool run) { c.RunSwitchTimer(run); });
    ISlotBank* bank = c.GetSlotBank();
    const uint32_t slots = bank != nullptr ? bank->GetSlotCount() : 0;
    mSlotProcessorInstruments.fill(0);
    if (slots > 0 && bank->GetSlot(ISlotBank::SlotList::kMain, 0).mHandler != nullptr)
        mSlotProcessorInstruments[0] = static_cast<int32_t>(c.GetSlotInstrument(0));
    for (uint32_t s = 0; s < SlotSwitchOver::kSlots; ++s)
    {
        mSlotSwitch.GetRecord(s).mInUse.store(s < slots ? 1 : 0);
        mSlotSwitch.GetRecord(s).mAlternateInUse.store(s < slots ? 1 : 0);
    }
    mSlotSwitch.SetWorkNote(&c.GetRunState().mSwitchNote);
}

void ControllerSlotSwitch::TearDown()
{
    SlotSwitchHost& c = mHost;
    mSlotSwitch.SetWorkNote(nullptr);
    mSlotSwitch.SetTimerControl({});
    c.RunSwitchTimer(false);
}

void ControllerSlotSwitch::OnTimer()
{
    SlotSwitchHost& c = mHost;
    if (c.GetSlotBank() == nullptr)
    {
        c.RunSwitchTimer(false);
        return;
    }
    mSlotSwitch.CompleteSwitches(*c.GetSlotBank(), c.IsProcessing());
}

bool ControllerSlotSwitch::RequestSlotInstruments(const std::array<int32_t, kSlotCount>& instruments, bool alternate)
{
    SlotSwitchHost& c = mHost;
    if (c.GetSlotBank() == nullptr)
        return false;
    return mSlotSwitch.Request(*c.GetSlotBank(), instruments, std::nullopt, c.IsProcessing(),
                                SlotSwitchOver::kRequestWait, alternate);
}

bool ControllerSlotSwitch::RequestSlotInstrument(uint32_t slot, int32_t instrument, bool alternate)
{
    SlotSwitchHost& c = mHost;
    if (c.GetSlotBank() == nullptr || slot >= kSlotCount)
        return false;
    std::array<int32_t, kSlotCount> instruments {};
    instruments[slot] = instrument;
    return mSlotSwitch.Request(*c.GetSlotBank(), instruments, slot, c.IsProcessing(),
                                SlotSwitchOver::kRequestWait, alternate);
}

void ControllerSlotSwitch::ReleaseRetiredHandlers()
{
    SlotSwitchHost& c = mHost;
    if (c.GetSlotBank() != nullptr)
        mSlotSwitch.ReleaseRetiredHandlers(*c.GetSlotBank());
}

void ControllerSlotSwitch::LockSlotProcessing(bool lock, uint32_t slot)
{
    SlotSwitchHost& c = mHost;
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
    if (!c.HasMixer() || c.GetSlotBank() == nullptr)
        return;
    mSlotSwitch.LockSlotProcessing(*c.GetSlotBank(), lock, slot);
}

void ControllerSlotSwitch::RequestSlotMute(uint32_t slot, bool mute)
{
    mSlotSwitch.RequestMute(slot, mute);
}

bool ControllerSlotSwitch::SwitchOneSlot(uint32_t slot, int32_t instrument, bool alternate)
{
    SlotSwitchHost& c = mHost;
    if (slot >= c.GetSlotBank()->GetSlotCount() || instrument == mSlotProcessorInstruments[slot])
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
    const bool placed = mSlotSwitch.PlaceStandby(*c.GetSlotBank(), slot, [&](ProcessorSlot& standby) {
        return c.GetSlotBank()->PutProcessorInstanceInSlot(standby, processor, static_cast<uint32_t>(instrument));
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
    SlotSwitchHost& c = mHost;
    if (c.GetSlotBank() == nullptr)
        return false;
    bool switched = false;
    for (uint32_t s = 0; s < kSlotCount; ++s)
        switched = SwitchOneSlot(s, instruments[s], loadMode == 1) || switched;
    ReleaseRetiredHandlers();
    return switched;
}

bool ControllerSlotSwitch::SwitchSlotInstrument(uint32_t slot, int32_t instrument, int32_t loadMode)
{
    SlotSwitchHost& c = mHost;
    if (c.GetSlotBank() == nullptr || slot >= kSlotCount)
        return false;
    const bool switched = SwitchOneSlot(slot, instrument, loadMode == 1);
    ReleaseRetiredHandlers();
    return switched;
}

ControllerSlotSwitch::LoadMute ControllerSlotSwitch::BeginLoadMute()
{
    SlotSwitchHost& c = mHost;
    if (!c.IsProcessing() || c.IsRestoringState() || c.IsPresetLoadingFlag())
        return LoadMute::kNotMuted;
    SlotSwitchOver::SlotRecord& record = mSlotSwitch.GetRecord(0);
    if (record.mMuteState.load() != SlotSwitchOver::kPlaying)
        return LoadMute::kNotMuted;
    mSlotSwitch.RequestMute(0, true);
    const bool silent = WaitForAudioSide(
        [&] {
            const int32_t state = record.mMuteState.load();
            return state != SlotSwitchOver::kMuteRequested && state != SlotSwitchOver::kRampingDown;
        },
        kLoadMuteWait);
    if (silent)
        return LoadMute::kSilent;
    KLOG("process", kLogWarning, "Slot 0 is not silent ", kLoadMuteWait.count(),
         " ms after its mute was asked for: the load goes on while it ramps down");
    return LoadMute::kStillSounding;
}

void ControllerSlotSwitch::EndLoadMute()
{
    mSlotSwitch.RequestMute(0, false);
}

void ControllerSlotSwitch::ServeSlotSwitches()
{
    ServeSlotSwitches(*mHost.GetSlotBank(), mHost.GetRunState());
}

void ControllerSlotSwitch::AdvanceSlotRamps(int32_t frames)
{
    AdvanceSlotRamps(*mHost.GetSlotBank(), mHost.GetRunState(), frames);
}

namespace
{
QNX_AUDIO_BLOCK_CODE
inline bool NoFade(const SlotRunState& run)
{
    return (run.mFadeState[0] | run.mFadeState[1] | run.mFadeState[2]) == 0;
}
} // namespace

QNX_AUDIO_BLOCK_CODE
void ControllerSlotSwitch::ServeSlotSwitches(ISlotBank& bank, SlotRunState& run)
{
    const uint8_t layering = bank.GetLayeringFlag();
    // A switch mode left from a finished switch is set back to 0 by a block start while the
    // manager holds switches back: that block start has that much to do.
    const bool undo = run.mSwitchMode != 0 && bank.GetTransitionKind() == 0;
    const bool noted = run.mSwitchNote.load(std::memory_order_acquire) &&
                       run.mSwitchNote.exchange(false, std::memory_order_acq_rel);
    if (!noted && run.mSwitchesAtRest && NoFade(run) && run.mLayeringFlag == layering && !undo)
    {
        // Nothing changed on the message side and nothing runs: this object stays unread.
        run.mServedThisBlock = false;
        return;
    }
    const uint8_t active3 = mSlotActiveFlags[3].load();
    const bool work = mSlotSwitch.TakeMessageSideWork();
    run.mServedThisBlock = work || !mSlotSwitch.IsAtRest() || !NoFade(run) || run.mSlotActive3 != active3 ||
                           run.mLayeringFlag != layering || undo;
    if (!run.mServedThisBlock)
        return;
    ++mServedBlockStarts;
    run.mSlotActive3 = active3;
    run.mLayeringFlag = layering;
    if (mSlotSwitch.ServeBlockStart(bank, run))
    {
        run.mSwitchingShown = true;
        mSlotSwitching = true;
    }
}

QNX_AUDIO_BLOCK_CODE
void ControllerSlotSwitch::AdvanceSlotRamps(ISlotBank& bank, SlotRunState& run, int32_t frames)
{
    // The mixer may have started a fade in this block; a served block start may have started a
    // ramp or left a request the ramps answer.
    if (run.mServedThisBlock || !run.mSwitchesAtRest || !NoFade(run))
    {
        ++mServedRampSteps;
        mSlotSwitch.AdvanceRamps(bank, run, frames);
        run.mSwitchesAtRest = mSlotSwitch.IsAtRest();
    }
    run.mServedThisBlock = false;
    const bool switching = (run.mBusy[0] | run.mBusy[1] | run.mBusy[2]) != 0;
    if (run.mSwitchingShown != switching)
    {
        run.mSwitchingShown = switching;
        mSlotSwitching = switching;
    }
}

// ----- What the slot switches reach of the controller -----

QNX_AUDIO_BLOCK_REST
ISlotBank* BaseController::Links::SlotSwitchLink::GetSlotBank() const
{
    return mController.GetProcessors().Manager();
}

bool BaseController::Links::SlotSwitchLink::HasMixer() const
{
    return mController.GetProcessors().Mixer() != nullptr;
}

bool BaseController::Links::SlotSwitchLink::IsProcessing() const
{
    return mController.GetProcessors().State().mIsProcessing.load();
}

bool BaseController::Links::SlotSwitchLink::IsRestoringState() const
{
    return mController.IsRestoringState();
}

bool BaseController::Links::SlotSwitchLink::IsPresetLoadingFlag() const
{
    return mController.GetProcessors().State().mPresetStateLoading.load();
}

void BaseController::Links::SlotSwitchLink::RunSwitchTimer(bool run)
{
    BaseControllerMessageListener* listener = mController.GetMessageListener();
    if (listener == nullptr)
        return;
    if (run)
        listener->StartTimer(BaseControllerMessageListener::kTimerProcessorSwaps, 10);
    else
        listener->StopTimer(BaseControllerMessageListener::kTimerProcessorSwaps);
}

uint32_t BaseController::Links::SlotSwitchLink::GetSlotInstrument(uint32_t slot) const
{
    return mController.GetLiveSlot(slot).mInstrumentId;
}

std::string BaseController::Links::SlotSwitchLink::GetInstrumentName(uint32_t instrumentId) const
{
    return mController.GetInstrumentName(instrumentId);
}

BaseParameter* BaseController::Links::SlotSwitchLink::FindParamInterface(uint32_t id) const
{
    return mController.FindParamInterface(id);
}

QNX_AUDIO_BLOCK_REST
SlotRunState& BaseController::Links::SlotSwitchLink::GetRunState()
{
    return mController.GetProcessors().RunState();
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

QNX_AUDIO_BLOCK_CODE
bool BaseController::ReadsSecondEngineValueList(uint32_t slot) const
{
    return IsSlotActive(slot);
}

IProcessingHost::SecondListQuestion BaseController::GetSecondListQuestion() const
{
    return {&ControllerSlotSwitch::AnswerSecondList, mSlotSwitches.get()};
}

QNX_AUDIO_BLOCK_CODE
bool ControllerSlotSwitch::AnswerSecondList(const void* switches, uint32_t slot)
{
    return static_cast<const ControllerSlotSwitch*>(switches)->IsSlotActive(slot);
}

QNX_AUDIO_BLOCK_CODE
bool BaseController::IsSlotActive(uint32_t slot) const
{
    return mSlotSwitches->IsSlotActive(slot);
}

} // namespace Korvane::WrapperLib
