// Values the processors report back: applied to the controller's parameters on the message
// thread, each time the process data manager's timer drains the read-back lists.

#include "VST3/controller/BaseController.h"
#include "VST3/host/HostParamEvents.h"

#include "KorvaneProcessor/hosting/PlugInHandler.h"
#include "KorvaneProcessor/hosting/PlugInsManager.h"
#include "KorvaneProcessor/hosting/ProcessorParamViews.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/ParamDescriptor.h"
#include "Params/VstParam.h"
#include "Preset/manager/IPresetManager.h"

#include "CLog.h"

namespace Korvane::WrapperLib
{
using namespace InternalParamIds;

void BaseController::DeliverEngineValues()
{
    ApplyProcessorOutputs();
}

// One reported value of a slot's parameter `index` (bit 31: internal) with the processor's
// value count `kind`; true when a value was set.
bool BaseController::ApplyActiveSlotOutput(uint32_t slot, uint32_t index, const ParamValue& value, int32_t kind)
{
    if (slot >= kSlotCount)
        return false;
    const uint32_t id = MakeSlotId(index, slot);
    BeforeProcessorReport(id);
    ParamValue copy = value;
    if (copy.IsFloat())
    {
        // The processor speaks in its own units: a discrete value goes back through the item list.
        const ParameterDescriptors* owner = InstrumentParamDescArray::FindDescriptors(mSlots[slot].mInstrumentId);
        const ParamDescriptor& descriptor = GetParamDescriptor(id);
        const float converted = PlugInHandler::ScaleIProcessorValueToParam(
            MakeProcessorParamView(descriptor, owner), static_cast<uint32_t>(kind < 0 ? 0 : kind), copy.GetFloat());
        if (ReportPredatesSourceEdit(id, ParamValue(converted)))
            return false;
        // The host's word on the parameter told and not yet taken (it waits for the message
        // thread) is newer than any value read back: taken now, the value would be told to the
        // host over its edit. It is read again once the edit is the controller's.
        if (const VstParam* told = GetSlot(id) == 0 ? FindHostParam(id) : nullptr; told != nullptr && told->HasHostValue())
        {
            if (mProcessors.Manager() != nullptr)
                mProcessors.Manager()->RequestEngineValue(id);
            return false;
        }
        const uint32_t origin = ReadBackOrigin(id, converted);
        const ControllerProcessors::HostControllerAnswer answer {mProcessors, id, converted, origin == kOriginHostMidi};
        const float before = GetParamFloatValue(id);
        if (converted == before)
            return false;
        copy = ParamValue(converted);
        if (!SetParamValue(origin, id, copy))
            return false;
        if (origin == kOriginHostMidi)
        {
            // The host's controller's turn, come by the processor's road first: the host's change
            // of the helper that brings the same turn may still come, and is this turn, not another
            // step from the value read back (a relative controller steps from what it finds); or
            // the host hands only a later turn, and a caught controller has kept the parameter.
            // A read-back of a turn the helper's change took already waits for nothing.
            if (!mHostEvents->FollowControllerReadBack(id, before, GetParamFloatValue(id)))
                mReadBackTurns[id] = {before, GetParamFloatValue(id)};
        }
        return true;
    }
    return !ReportPredatesSourceEdit(id, copy) && SetParamValue(kOriginProcessor, id, copy);
}

// The origin a value read back from a processor is applied with: the host's MIDI edit for
// the value the processor took from a controller the host maps to the parameter.
uint32_t BaseController::ReadBackOrigin(uint32_t id, float value)
{
    // The value the processor took from a controller the host maps to the parameter is the host's
    // MIDI edit, come by the processor's road before (or after) the host's change of the helper.
    // The note is used up even when the controller has the value already, by the caller's answer
    // once the value is applied (ControllerProcessors::HostControllerAnswer).
    const bool hostController = mProcessors.Manager() != nullptr && GetSlot(id) == 0 && !IsInternalParam(id)
        && mProcessors.Manager()->GetEditStamps().HoldsHostControllerValue(id, value);
    return hostController ? kOriginHostMidi : kOriginProcessor;
}

// As the read-back lists are built (PlugInsManager): a parameter slot 0's processor takes, whose
// value comes back from the first list always, from the second while the slot is active, and
// whose last read the processor answered.
bool BaseController::ProcessorStepsRelativeTurns(uint32_t id) const
{
    // A host of category 3 hears a controller's MIDI edits through the edit path, which queues
    // them to the processor: the read-back taken as the edit would go back to the processor and
    // set it back. The controller steps there, as it always did.
    PlugInsManager* manager = mProcessors.Manager();
    if (mHostLink.GetHostCategory() == 3 || manager == nullptr || mProcessors.DataManager() == nullptr
        || !manager->IsLoaded()
        || !mProcessors.State().mIsProcessing.load() || GetSlot(id) != 0 || IsInternalParam(id)
        || IsParamHandledByController(id))
        return false;
    const ParamDescriptor& d = GetParamDescriptor(id);
    if (d.mProcessorParamName.empty() || static_cast<int32_t>(d.mProcessorParamId) < 0
        || d.mProcessorTarget == kNotSentToEngine
        || manager->GetSlot(PlugInsManager::SlotList::kMain, 0).mProcessorId != d.mProcessorInstance)
        return false;
    if ((d.mFlags & (kSavedInState | kSavedInPreset | kSavedInPrefFile)) == 0 && !IsSlotActive(0))
        return false;
    // The processor answered the parameter's last read (a processor may keep its values to
    // itself, as an instance that does not hold the synthesizer does).
    const auto answered = mReadBackAnswered.find(id);
    if (answered == mReadBackAnswered.end() || !answered->second)
        return false;
    // Nor are its read-backs held: while an edit of the parameter waits for the processor (a
    // host edit told whose hand-over the host coalesced away), every value read back is dropped,
    // the step's too, and a turn left to it would be lost. The controller steps then, and its
    // edit ends the wait.
    const ParamEditStamps& stamps = manager->GetEditStamps();
    return !stamps.IsSuperseded(id, stamps.Applied(id));
}

ControllerProcessors::HostControllerAnswer::~HostControllerAnswer()
{
    if (mHostMidi && mProcessors.Manager() != nullptr)
        mProcessors.Manager()->GetEditStamps().AnswerHostControllerValue(mId, mValue);
}

std::optional<std::pair<float, float>> BaseController::TakeReadBackTurn(uint32_t id)
{
    const auto found = mReadBackTurns.find(id);
    if (found == mReadBackTurns.end())
        return std::nullopt;
    const std::pair<float, float> turn = found->second;
    mReadBackTurns.erase(found);
    return turn;
}

// Applies the values the processors reported for slots 0 to 2 (message thread): every
// value of the first list, and those of the second list while the slot is active. A float
// is scaled from the processor's units and skipped when it equals the current value; data
// always goes through. Nothing while the processors are being set up.
void BaseController::ApplyProcessorOutputs()
{
    if (mLifecycle.IsInitializing() || mProcessors.Manager() == nullptr)
        return;
    // The host's tellings held until the processor had its hand-over: the host's own edits.
    if (mPresetManager == nullptr || !mPresetManager->IsLoadingPreset())
        mHostLink.Echoes().TakeHandedOver([this](uint32_t id, float value) {
            if (!mHostLink.Outputs().Forget(id, value, !mHostEvents->IsMidiHelperParam(id)))
                mHostEvents->ApplyHandedOverHostValue(id, value);
        });
    bool hostValuesChanged = false;
    std::vector<SlotEngineValues>& values = mProcessors.Manager()->GetEngineValues();
    for (uint32_t slot = 0; slot < values.size() && slot < kSlotCount; ++slot)
    {
        if (mSlots[slot].mInstrumentId == 0)
            continue;
        // Only the values read since the last delivery: the others were applied then.
        const auto apply = [&](std::size_t second) {
            const std::vector<EngineValueEntry>& list = values[slot].List(second);
            for (const uint32_t position : values[slot].mFresh[second])
            {
                const EngineValueEntry& entry = list[position];
                if (slot == 0)
                    mReadBackAnswered[entry.mParamIndex] = entry.mAnswered;
                // The hand-out dropped the values read before an edit of their parameter; an edit
                // made while these are applied (a morph link writes the layers for the current
                // value read back before them) supersedes those read before it too, or the
                // processor's older layer would replace the edit's.
                if (entry.mRead
                    && mProcessors.Manager()->GetEditStamps().IsSuperseded(MakeSlotId(entry.mParamIndex, slot),
                                                                           entry.mApplied, entry.mProduced))
                    continue;
                // Counted before the apply looks whether a word of the host's waits.
                const uint32_t told = slot == 0 ? mHostLink.Outputs().HostWordsTold(entry.mParamIndex) : 0;
                // The value the host may hold still: the one the processor's replaces.
                const float before = slot == 0 && entry.mRead ? GetParamFloatValue(entry.mParamIndex) : 0.0f;
                if (entry.mRead && ApplyActiveSlotOutput(slot, entry.mParamIndex, entry.mValue, entry.mDiscreteCount)
                    && slot == 0 && !IsInternalParam(entry.mParamIndex))
                {
                    hostValuesChanged = true;
                    mHostLink.Outputs().NoteReplacing(entry.mParamIndex, GetParamFloatValue(entry.mParamIndex), told,
                                                      before);
                }
            }
        };
        apply(0);
        // The second list only while the slot is active (the same flag decides whether it is read).
        if (IsSlotActive(slot))
            apply(1);
    }
    // The browse encoders' steps of blocks whose helper values the host told before them, or not.
    mHostEvents->TakeCountedBrowseSteps();
    // Host parameters that the processors changed: the host reads them again.
    const bool noted = mHostLink.TakeValuesChanged();
    if ((hostValuesChanged || noted) && mLifecycle.IsRunning())
    {
        // Not while the host handed the processor a word of its own the controller does not
        // answer yet: asked then, the host would read the value from before its edit and take it.
        // The request waits for the delivery that brings the processor's report, or for the
        // word's bound: a host that never tells what it handed would hold it back for good.
        const auto answer = [this](uint32_t id) { return mHostEvents->AnswerNormalized(id); };
        const auto dropped = [](uint32_t id) {
            KLOG("parameters", kLogWarning, "the host handed parameter ", id, " to the processor and never told it (",
                 HostOutputChanges::kHostWordDeliveries, " deliveries): the values are read again without it");
        };
        if (mHostLink.Outputs().HoldsHostWordsAtDelivery(answer, dropped))
            mHostLink.Restart(Steinberg::Vst::kParamValuesChanged);
        else
            mHostLink.NoteValuesChanged();
    }
}
} // namespace Korvane::WrapperLib
