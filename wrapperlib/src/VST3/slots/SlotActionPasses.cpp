// The passes over every slot's parameter actions.

#include "VST3/slots/SlotActionPasses.h"

#include "VST3/slots/SlotRecord.h"
#include "actions/PolyLimiter.h"
#include "actions/PresetParametersLock.h"

#include "Preset/manager/IPresetManager.h"

#include <CLog.h>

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

bool SlotActionPasses::RestoreLocks(uint32_t slot, std::vector<uint32_t>& written)
{
    bool wrote = false;
    for (const uint32_t s : SlotsOfLoad(slot))
        for (const auto& action : mSlots[s].mActions.mLocks)
            if (auto* lock = dynamic_cast<PresetParametersLock*>(action.get()))
                wrote = lock->RestoreLockedValues(&written) || wrote;
    return wrote;
}

// An action that fails is logged; the others still run.
void SlotActionPasses::SettleLoadedValues(uint32_t slot)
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

void SlotActionPasses::RecordLockedValues()
{
    for (SlotRecord& record : mSlots)
        for (const auto& action : record.mActions.mLocks)
            if (auto* lock = dynamic_cast<PresetParametersLock*>(action.get()))
                lock->RecordAll();
}

// A limiter whose configuration cannot bind is logged and left unbound.
void SlotActionPasses::SetVoiceLimiterInstruments(bool terminating)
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
ParamValue SlotActionPasses::GetValueForProcessor(uint32_t id, const ParamValue& value) const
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
void SlotActionPasses::AnnounceInitialPreset()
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
