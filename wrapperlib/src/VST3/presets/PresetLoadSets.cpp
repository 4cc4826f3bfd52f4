// The preset manager's side of a load: the live and the loading set of each slot, direct stores,
// making loaded values live, the processors and the announcement after the load.

#include "VST3/presets/PresetLoadSets.h"

#include "Params/BaseParameter.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/InternalParamIds.h"
#include "Params/ParamDescriptor.h"
#include "Params/ParameterDescriptors.h"
#include "Params/VstParam.h"
#include "Preset/manager/IPresetManager.h"
#include "VST3/host/ParamChangeOrigin.h"

#include <CLog.h>

#include <exception>
#include <vector>

namespace Korvane::WrapperLib
{
using namespace InternalParamIds;

namespace
{
constexpr uint32_t kLoadingSet = 1;

BaseParameter* ParamOfSlotRecord(const SlotRecord& record, uint32_t id)
{
    const uint32_t index = GetIndexInSlot(id);
    if (IsInternalParam(id))
        return index < record.mInternalParameters.size() ? record.mInternalParameters[index].get() : nullptr;
    return index < record.mVstParameters.size() ? record.mVstParameters[index] : nullptr;
}

/// The slots a load of `slot` concerns: all of them for slot 0.
std::vector<uint32_t> LoadedSlots(uint32_t slot)
{
    if (slot == 0)
        return {0, 1, 2};
    return slot < kSlotCount ? std::vector<uint32_t> {slot} : std::vector<uint32_t> {};
}
} // namespace

uint32_t PresetLoadSets::GetSetSlotInstrument(uint32_t slot, uint32_t valueSet) const
{
    if (slot >= kSlotCount)
        return 0;
    return (valueSet == kLoadingSet ? mHost.GetLoadingRecord(slot) : mHost.GetLiveRecord(slot)).mInstrumentId;
}

BaseParameter* PresetLoadSets::FindParamOfSet(uint32_t id, uint32_t valueSet) const
{
    const uint32_t slot = GetSlot(id);
    if (slot >= kSlotCount)
        return nullptr;
    return ParamOfSlotRecord(valueSet == kLoadingSet ? mHost.GetLoadingRecord(slot) : mHost.GetLiveRecord(slot), id);
}

const ParamDescriptor& PresetLoadSets::GetSetParamDescriptor(uint32_t id, uint32_t valueSet) const
{
    static const ParamDescriptor empty;
    const uint32_t slot = GetSlot(id);
    // Ids of no slot (3 and above) are unknown: the slot tables have three entries.
    if (slot >= kSlotCount)
        return empty;
    ParameterDescriptors* table = InstrumentParamDescArray::FindDescriptors(GetSetSlotInstrument(slot, valueSet));
    if (table == nullptr)
        return empty;
    const uint32_t index = GetIndexInSlot(id);
    const auto& list = IsInternalParam(id) ? table->mInternalParamDescriptors : table->mVstParamDescriptors;
    return index < list.size() ? list[index] : empty;
}

// Stores the value straight into the parameter of the set (no undo, host or processors),
// marks it changed and, in the live set, notifies it with `origin`. False when the kinds
// differ or the data is larger than the descriptor allows.
bool PresetLoadSets::StoreParamValue(uint32_t valueSet, const ParamDescriptor& descriptor, int32_t origin, uint32_t id,
                                     const ParamValue& value)
{
    BaseParameter* parameter = FindParamOfSet(id, valueSet);
    if (parameter == nullptr || value.IsFloat() != descriptor.mDefaultValue.IsFloat())
        return false;
    if (value.IsData() && (descriptor.mFlags & kVariableSize) == 0 && value.GetSize() > descriptor.mDefaultValue.GetSize())
        return false;
    const bool changed = value.IsData() || !(parameter->GetValue() == value);
    ParamValue copy = value;
    // The listeners hear the loaded values when the slot is announced again after the load.
    parameter->SetValue(std::move(copy), origin, kNeverNotify);
    if (changed)
        parameter->SetLoadMark(true);
    if (valueSet != kLoadingSet)
        mHost.GetLiveRecord(GetSlot(id)).mNeedsRefresh = true;
    return true;
}

SlotValues PresetLoadSets::CopyLiveSlotValues(uint32_t slot) const
{
    SlotValues values;
    if (slot >= kSlotCount)
        return values;
    const SlotRecord& live = mHost.GetLiveRecord(slot);
    values.mInstrumentId = live.mInstrumentId;
    values.mInternal.reserve(live.mInternalParameters.size());
    for (const auto& parameter : live.mInternalParameters)
        values.mInternal.push_back(parameter != nullptr ? parameter->GetValue() : ParamValue());
    values.mVst.reserve(live.mVstParameters.size());
    for (const VstParam* parameter : live.mVstParameters)
        values.mVst.push_back(parameter != nullptr ? parameter->GetValue() : ParamValue());
    return values;
}

// Before an asynchronous load: the loading set of the slot holds the instrument's
// parameters with `live`, the values the message thread copied when the load was asked
// for (the worker never reads the live set). Loader's worker.
void PresetLoadSets::PrepareLoadingSet(uint32_t slot, const SlotValues& live)
{
    if (slot >= kSlotCount || live.mInstrumentId == 0)
        return;
    SlotRecord& loading = mHost.GetLoadingRecord(slot);
    if (loading.mInstrumentId != live.mInstrumentId)
        mHost.CreateBackgroundSlotParams(slot, live.mInstrumentId);
    // The loading set starts from the live values: what the preset leaves alone stays as it is.
    const auto start = [](BaseParameter* parameter, const ParamValue& value) {
        if (parameter == nullptr)
            return;
        ParamValue copy = value;
        parameter->SetValue(std::move(copy), kOriginSilent, kNeverNotify);
        parameter->ClearChangePending();
        parameter->SetLoadMark(false);
    };
    for (std::size_t i = 0; i < live.mInternal.size() && i < loading.mInternalParameters.size(); ++i)
        start(loading.mInternalParameters[i].get(), live.mInternal[i]);
    for (std::size_t i = 0; i < live.mVst.size() && i < loading.mVstParameters.size(); ++i)
        start(loading.mVstParameters[i], live.mVst[i]);
}

// The values an asynchronous load wrote into the loading set of the slot (slot 0: every
// slot) become the live values. Message thread.
void PresetLoadSets::CommitLoadedSlotValues(uint32_t slot)
{
    for (uint32_t s : LoadedSlots(slot))
    {
        SlotRecord& live = mHost.GetLiveRecord(s);
        SlotRecord& loading = mHost.GetLoadingRecord(s);
        if (live.mInstrumentId == 0 || loading.mInstrumentId != live.mInstrumentId)
            continue; // a part that changes instrument exchanges its sets instead
        const auto commit = [&](BaseParameter* from, uint32_t id) {
            if (from == nullptr || !from->HasLoadMark())
                return;
            from->SetLoadMark(false);
            from->ClearChangePending();
            mHost.ApplyLoadedValue(id, from->GetValue());
        };
        for (std::size_t i = 0; i < loading.mInternalParameters.size(); ++i)
            commit(loading.mInternalParameters[i].get(), MakeSlotId(static_cast<uint32_t>(i) | kInternalFlag, s));
        for (std::size_t i = 0; i < loading.mVstParameters.size(); ++i)
            commit(loading.mVstParameters[i], MakeSlotId(static_cast<uint32_t>(i), s));
        live.mNeedsRefresh = true;
    }
}

void PresetLoadSets::ActivateLoadedSlot(uint32_t slot, int32_t loadMode)
{
    for (uint32_t s : LoadedSlots(slot))
    {
        const bool exchange = loadMode == 1 && s != 0 && mHost.GetLoadingRecord(s).mInstrumentId != mHost.GetLiveRecord(s).mInstrumentId;
        if (exchange || mHost.GetLiveRecord(s).mProcessorWaiting)
            mHost.ExchangeBackgroundSlot(s, exchange);
        mHost.GetLiveRecord(s).mNeedsRefresh = true;
    }
}

// Sends the values that the load changed in the slot (slot 0: every slot) to the
// processors; true when every one was taken (or no processor runs).
bool PresetLoadSets::SendSlotParamsToProcessors(uint32_t slot)
{
    bool all = true;
    const bool processors = mHost.HasLoadedProcessors();
    const auto send = [&](uint32_t id, const BaseParameter& parameter) {
        // Only what the load changed: the processors hold the other values already.
        if (!parameter.HasLoadMark())
            return;
        if (GetSlot(id) == 0 && !IsInternalParam(id))
        {
            // The host's parameters reach the processor through the host, as an edit would.
            const ParamValue& value = parameter.GetValue();
            if (value.IsFloat())
                mHost.KeepPresetValueCopy(parameter.GetName(), value.GetFloat());
            if (mHost.IsRunning())
                mHost.PerformHostEdit(id, value);
            return;
        }
        if (!processors || mHost.SendParamDataToProcessor(id, mHost.GetValueForProcessor(id, parameter.GetValue())))
            return;
        KLOG("preset", kLogError, "The processor did not take the loaded value of ", parameter.GetName());
        all = false;
    };
    for (uint32_t s : LoadedSlots(slot))
    {
        const SlotRecord& record = mHost.GetLiveRecord(s);
        for (std::size_t i = 0; i < record.mInternalParameters.size(); ++i)
            if (record.mInternalParameters[i] != nullptr)
                send(MakeSlotId(static_cast<uint32_t>(i) | kInternalFlag, s), *record.mInternalParameters[i]);
        for (std::size_t i = 0; i < record.mVstParameters.size(); ++i)
            if (record.mVstParameters[i] != nullptr)
                send(MakeSlotId(static_cast<uint32_t>(i), s), *record.mVstParameters[i]);
    }
    return all;
}

// After a load: the slot's parameters are announced again with `origin`, then the preset
// manager closes the loading bracket. Message thread.
void PresetLoadSets::RefreshLoadedSlots(uint32_t slot, int32_t origin)
{
    for (uint32_t s : LoadedSlots(slot))
        mHost.GetLiveRecord(s).mNeedsRefresh = !mHost.IsRestoringState();
    try
    {
        // A restored state's values reached their listeners as they were written.
        if (!mHost.IsRestoringState())
            mHost.RefreshSlots(static_cast<int32_t>(slot), origin);
    }
    catch (const std::exception& e)
    {
        // A missing browser ends the refresh, never the load's bracket.
        KLOG("preset", kLogError, "The loaded slot ", slot, " was not announced again: ", e.what());
    }
    for (uint32_t s : LoadedSlots(slot))
    {
        for (auto& parameter : mHost.GetLiveRecord(s).mInternalParameters)
            if (parameter != nullptr)
                parameter->SetLoadMark(false);
        for (VstParam* parameter : mHost.GetLiveRecord(s).mVstParameters)
            if (parameter != nullptr)
                parameter->SetLoadMark(false);
    }
    // Locked parameters keep their values (a state restore brings the user's own). Only now:
    // the announcement above lets the links derive their parameters from the loaded ones, and a
    // locked derived parameter compared before it would seem unchanged and be left to the load.
    if (!mHost.IsRestoringState())
        mHost.RestoreLockedValues(slot);
    // Rules over several parameters see the loaded values together, the locked ones included.
    mHost.SettleLoadedValues(slot);
    mHost.EndPresetLoading(slot);
}
} // namespace Korvane::WrapperLib
