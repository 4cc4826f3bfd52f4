// The controller's services to the parameter actions: presentation of a parameter, loading
// state, the preset-parameter locks around preset loads and state restores, and the voice
// limiters' hooks.

#include "VST3/BaseController.h"

#include "actions/PolyLimiter.h"
#include "actions/PresetParametersLock.h"

#include "CException.h"
#include "CLog.h"

#include "Params/BaseParameter.h"
#include "Params/VstParam.h"
#include "Preset/IPresetManager.h"

#include <algorithm>

namespace Korvane::WrapperLib
{

using InternalParamIds::GetSlot;
using InternalParamIds::IsInternalParam;
namespace
{
/// The slots that a load into `slot` touches: slot 0 stands for every slot.
std::vector<uint32_t> SlotsOfLoad(uint32_t slot)
{
    if (slot == 0)
        return {0, 1, 2};
    if (slot < kSlotCount)
        return {slot};
    return {};
}
/// The actions of a slot that settle a load's values: its actions, then its samples manager,
/// which applies every sample again once all the values are in.
std::vector<IParamAction*> SettlingActions(const SlotParamActions& actions)
{
    std::vector<IParamAction*> settling;
    for (const auto& action : actions.mActions)
        settling.push_back(action.get());
    if (actions.mSamplesManager)
        settling.push_back(actions.mSamplesManager.get());
    return settling;
}
} // namespace

// The normalised default of the parameter (what the host and a reset take); the host is
// told when it is one of its parameters.
void BaseController::SetParamDefaultValue(uint32_t id, float value)
{
    BaseParameter* parameter = FindParamInterface(id);
    if (parameter == nullptr)
        return;
    parameter->SetDefaultValue(value);
    if (auto* vst = dynamic_cast<VstParam*>(parameter))
    {
        vst->getInfo().defaultNormalizedValue = value;
        if (mInitialized && GetSlot(id) == 0)
            mHostLink.Restart(Steinberg::Vst::kParamTitlesChanged);
    }
}

bool BaseController::IsLoading() const
{
    if (mPresetManager != nullptr && mPresetManager->IsLoadingPreset())
        return true;
    // A synchronous load writes its values through the path of an edit before the loading
    // bracket opens.
    if (mRestoringState || mApplyingPresetData)
        return true;
    return std::any_of(mSlots.begin(), mSlots.end(), [](const SlotRecord& record) { return record.mViewRebuilding; });
}

void BaseController::SetPresetEdited(uint32_t id)
{
    if (mPresetManager == nullptr)
        return;
    uint32_t slot = GetSlot(id);
    if (slot >= kSlotCount)
    {
        KLOG("internal", kLogError, "out of range slot id ", slot);
        slot = 0;
    }
    mPresetManager->SetPresetEdited(id, static_cast<int>(slot), -1);
}

// After a preset was applied to `slot` (slot 0: every slot): every preset-parameter lock of
// the slots puts its recorded values back. True when a lock wrote anything.
bool BaseController::RestoreLockedValues(uint32_t slot)
{
    bool wrote = false;
    std::vector<uint32_t> written;
    for (const uint32_t s : SlotsOfLoad(slot))
        for (const auto& action : mSlots[s].mActions.mLocks)
            if (auto* lock = dynamic_cast<PresetParametersLock*>(action.get()))
                wrote = lock->RestoreLockedValues(&written) || wrote;
    // The restoring writes carry the code of a re-notification after a load, which sends
    // nothing on: the processors (and the host, for its own parameters) received the preset's
    // values and must now receive the locked ones, as the load sent its own. The host's edits
    // go last: a processor may derive a host parameter from the others (a morphed value from
    // its layers), and the host's locked value must be the one it ends with.
    if (!mInitialized || mTerminating)
        return wrote;
    for (const bool hostEdits : {false, true})
        for (const uint32_t id : written)
        {
            const BaseParameter* parameter = FindParamInterface(id);
            if (parameter == nullptr || hostEdits != (GetSlot(id) == 0 && !IsInternalParam(id)))
                continue;
            if (hostEdits)
                PerformHostEdit(id, parameter->GetValue());
            else
                SendParamDataToProcessor(id, GetValueForProcessor(id, parameter->GetValue()));
        }
    return wrote;
}

// After a preset was applied to `slot` or a state restored (slot 0: every slot): each action
// of the slots settles the loaded values together (IParamAction::OnValuesLoaded). An action
// that fails is logged; the others still run.
void BaseController::SettleLoadedValues(uint32_t slot)
{
    for (const uint32_t s : SlotsOfLoad(slot))
        for (IParamAction* action : SettlingActions(mSlots[s].mActions))
        {
            try
            {
                action->OnValuesLoaded();
            }
            catch (const std::exception& e)
            {
                KLOG("preset", kLogError, "A parameter action of slot ", s, " could not settle the loaded values: ",
                     e.what());
            }
        }
}

void BaseController::RecordLockedValues()
{
    for (SlotRecord& record : mSlots)
        for (const auto& action : record.mActions.mLocks)
            if (auto* lock = dynamic_cast<PresetParametersLock*>(action.get()))
                lock->RecordAll();
}

// Tells each slot's voice limiter the instrument it plays now (0 at terminate). A limiter
// whose configuration cannot bind is logged and left unbound.
void BaseController::SetVoiceLimiterInstruments(bool terminating)
{
    const bool multi = mSlots[1].mInstrumentId != 0 && mSlots[2].mInstrumentId != 0;
    for (uint32_t s = 0; s < kSlotCount; ++s)
    {
        auto* limiter = dynamic_cast<PolyLimiter*>(mSlots[s].mActions.mVoiceLimiter.get());
        if (limiter == nullptr)
            continue;
        const uint32_t slot = limiter->GetSlot();
        uint32_t instrument = 0;
        if (!terminating && slot < kSlotCount)
            instrument = mSlots[slot].mInstrumentId;
        try
        {
            limiter->SetInstrument(instrument, !terminating && slot != 0 && multi);
        }
        catch (const std::exception& error)
        {
            // A configuration the instrument cannot satisfy leaves the limiter unbound; a load
            // or the end of the instance goes on.
            KLOG("parameters", kLogError, "The voice limiter of slot ", s, " stays unbound: ", error.what());
            try
            {
                limiter->SetInstrument(0, false);
            }
            catch (...)
            {
            }
        }
    }
}

// The value the processor gets for a parameter of `slot`: the voice limiter's limited value
// when it answers for the id, else the parameter's own.
ParamValue BaseController::GetValueForProcessor(uint32_t id, const ParamValue& value) const
{
    const uint32_t slot = GetSlot(id);
    if (slot >= kSlotCount || (slot == 0 && !IsInternalParam(id)))
        return value;
    for (const SlotRecord& record : mSlots)
        if (const auto* limiter = dynamic_cast<const PolyLimiter*>(record.mActions.mVoiceLimiter.get());
            limiter != nullptr && limiter->GetSlot() == slot)
            if (const auto limited = limiter->GetLimitedValue(id))
                return ParamValue(*limited);
    return value;
}

// The listeners of preset-manager notifications are told once that a preset is in place
// (end of initialisation).
void BaseController::AnnounceInitialPreset()
{
    for (SlotRecord& record : mSlots)
        for (const auto& action : record.mActions.mActions)
            if (auto* listener = dynamic_cast<JuceKorvaneLib::IPresetManager::IListener*>(action.get()))
            {
                try
                {
                    listener->OnCurrentPresetChanged();
                }
                catch (const std::exception& error)
                {
                    KLOG("parameters", kLogError, "A parameter action failed on the start-up preset: ", error.what());
                }
            }
}

} // namespace Korvane::WrapperLib
