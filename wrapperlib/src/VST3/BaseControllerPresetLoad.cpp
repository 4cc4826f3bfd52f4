// BaseController: what the preset manager does with the parameters during a load — the live
// and the loading set, direct stores, making loaded values live, the processors and the host.

#include "VST3/BaseController.h"
#include "VST3/ControllerLoadScopes.h"

#include "KorvaneProcessor/PlugInsManager.h"
#include "KorvaneProcessor/ProcessDataManager.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/ParameterDescriptors.h"
#include "Params/VstParam.h"

#include <CLog.h>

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

uint32_t BaseController::GetSetSlotInstrument(uint32_t slot, uint32_t valueSet) const
{
    if (slot >= kSlotCount)
        return 0;
    return (valueSet == kLoadingSet ? mBackgroundSlots[slot] : mSlots[slot]).mInstrumentId;
}

BaseParameter* BaseController::FindParamOfSet(uint32_t id, uint32_t valueSet) const
{
    const uint32_t slot = GetSlot(id);
    if (slot >= kSlotCount)
        return nullptr;
    return ParamOfSlotRecord(valueSet == kLoadingSet ? mBackgroundSlots[slot] : mSlots[slot], id);
}

const ParamDescriptor& BaseController::GetSetParamDescriptor(uint32_t id, uint32_t valueSet) const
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
bool BaseController::StoreParamValue(uint32_t valueSet, const ParamDescriptor& descriptor, int32_t origin, uint32_t id,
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
        mSlots[GetSlot(id)].mNeedsRefresh = true;
    return true;
}

// Writes a loaded value into the live set through the full path of an edit (linked values,
// mappings, host, processors), recorded neither as an edit nor as a modification.
bool BaseController::ApplyLoadedValue(uint32_t id, const ParamValue& value)
{
    const bool applying = mApplyingPresetData;
    mApplyingPresetData = true;
    struct Restore
    {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore {mApplyingPresetData, applying};
    ParamValue copy = value;
    return SetParamValue(kOriginController, id, copy);
}

// The same for a value of a state the host restores: the host hears it in the one refresh
// of its parameters that ends the restore, never as an edit.
bool BaseController::ApplyRestoredValue(uint32_t id, const ParamValue& value)
{
    HostRefreshScope refresh(*this);
    return ApplyLoadedValue(id, value);
}

BaseController::HostRefreshScope::HostRefreshScope(BaseController& controller) : mController(controller)
{
    mController.mHostLink.EnterRefreshScope();
}

BaseController::HostRefreshScope::~HostRefreshScope()
{
    if (mController.mHostLink.LeaveRefreshScope() && mController.mInitialized && !mController.mTerminating)
        mController.RequestHostParamRefresh();
}

BaseController::ProcessorLoadScope::ProcessorLoadScope(BaseController& controller)
    : mData(controller.mProcessDataManager.get())
{
    if (mData != nullptr)
        mData->BeginLoad();
}

BaseController::ProcessorLoadScope::~ProcessorLoadScope()
{
    if (mData != nullptr)
        mData->EndLoad();
}

Steinberg::tresult BaseController::beginEdit(Steinberg::Vst::ParamID tag)
{
    return mHostLink.BeginEdit(tag);
}

Steinberg::tresult BaseController::endEdit(Steinberg::Vst::ParamID tag)
{
    return mHostLink.EndEdit(tag);
}

SlotValues BaseController::CopyLiveSlotValues(uint32_t slot) const
{
    SlotValues values;
    if (slot >= kSlotCount)
        return values;
    const SlotRecord& live = mSlots[slot];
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
void BaseController::PrepareLoadingSet(uint32_t slot, const SlotValues& live)
{
    if (slot >= kSlotCount || live.mInstrumentId == 0)
        return;
    SlotRecord& loading = mBackgroundSlots[slot];
    if (loading.mInstrumentId != live.mInstrumentId)
        CreateBackgroundSlotParams(slot, live.mInstrumentId);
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
void BaseController::CommitLoadedSlotValues(uint32_t slot)
{
    for (uint32_t s : LoadedSlots(slot))
    {
        SlotRecord& live = mSlots[s];
        SlotRecord& loading = mBackgroundSlots[s];
        if (live.mInstrumentId == 0 || loading.mInstrumentId != live.mInstrumentId)
            continue; // a part that changes instrument exchanges its sets instead
        const auto commit = [&](BaseParameter* from, uint32_t id) {
            if (from == nullptr || !from->HasLoadMark())
                return;
            from->SetLoadMark(false);
            from->ClearChangePending();
            ApplyLoadedValue(id, from->GetValue());
        };
        for (std::size_t i = 0; i < loading.mInternalParameters.size(); ++i)
            commit(loading.mInternalParameters[i].get(), MakeSlotId(static_cast<uint32_t>(i) | kInternalFlag, s));
        for (std::size_t i = 0; i < loading.mVstParameters.size(); ++i)
            commit(loading.mVstParameters[i], MakeSlotId(static_cast<uint32_t>(i), s));
        live.mNeedsRefresh = true;
    }
}

void BaseController::ActivateLoadedSlot(uint32_t slot, int32_t loadMode)
{
    for (uint32_t s : LoadedSlots(slot))
    {
        const bool exchange = loadMode == 1 && s != 0 && mBackgroundSlots[s].mInstrumentId != mSlots[s].mInstrumentId;
        if (exchange || mSlots[s].mProcessorWaiting)
            ExchangeBackgroundSlot(s, exchange);
        mSlots[s].mNeedsRefresh = true;
    }
}

// Sends the values that the load changed in the slot (slot 0: every slot) to the
// processors; true when every one was taken (or no processor runs).
bool BaseController::SendSlotParamsToProcessors(uint32_t slot)
{
    bool all = true;
    const bool processors = mPlugInsManager != nullptr && mProcessDataManager != nullptr && mPlugInsManager->IsLoaded();
    const auto send = [&](uint32_t id, const BaseParameter& parameter) {
        // Only what the load changed: the processors hold the other values already.
        if (!parameter.HasLoadMark())
            return;
        if (GetSlot(id) == 0 && !IsInternalParam(id))
        {
            // The host's parameters reach the processor through the host, as an edit would.
            const ParamValue& value = parameter.GetValue();
            if (value.IsFloat())
                mPresetValueCopies[parameter.GetName()] = value.GetFloat();
            if (mInitialized && !mTerminating)
                PerformHostEdit(id, value);
            return;
        }
        if (!processors || SendParamDataToProcessor(id, GetValueForProcessor(id, parameter.GetValue())))
            return;
        KLOG("preset", kLogError, "The processor did not take the loaded value of ", parameter.GetName());
        all = false;
    };
    for (uint32_t s : LoadedSlots(slot))
    {
        const SlotRecord& record = mSlots[s];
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
void BaseController::RefreshLoadedSlots(uint32_t slot, int32_t origin)
{
    for (uint32_t s : LoadedSlots(slot))
        mSlots[s].mNeedsRefresh = !mRestoringState;
    try
    {
        // A restored state's values reached their listeners as they were written.
        if (!mRestoringState)
            RefreshSlots(static_cast<int32_t>(slot), origin);
    }
    catch (const std::exception& e)
    {
        // A missing browser ends the refresh, never the load's bracket.
        KLOG("preset", kLogError, "The loaded slot ", slot, " was not announced again: ", e.what());
    }
    for (uint32_t s : LoadedSlots(slot))
    {
        for (auto& parameter : mSlots[s].mInternalParameters)
            if (parameter != nullptr)
                parameter->SetLoadMark(false);
        for (VstParam* parameter : mSlots[s].mVstParameters)
            if (parameter != nullptr)
                parameter->SetLoadMark(false);
    }
    // Locked parameters keep their values (a state restore brings the user's own). Only now:
    // the announcement above lets the links derive their parameters from the loaded ones, and a
    // locked derived parameter compared before it would seem unchanged and be left to the load.
    if (!mRestoringState)
        RestoreLockedValues(slot);
    // Rules over several parameters see the loaded values together, the locked ones included.
    SettleLoadedValues(slot);
    if (mPresetManager != nullptr)
        mPresetManager->SetPresetLoading(false, static_cast<int>(slot));
}

void BaseController::RequestHostParamRefresh()
{
    mHostLink.Restart(Steinberg::Vst::kParamValuesChanged);
}

bool BaseController::IsProcessingActive() const
{
    return mPlugInsManager != nullptr && mPlugInsManager->IsLoaded() && mProcessing.mIsProcessing.load();
}
} // namespace Korvane::WrapperLib
