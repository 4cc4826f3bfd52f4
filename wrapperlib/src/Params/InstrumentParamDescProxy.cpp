#include "Params/InstrumentParamDescProxy.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/InternalParamIds.h"
#include "Preset/vocabulary/InstrumentTable.h"

#include "CLog.h"

namespace Korvane::WrapperLib
{

InstrumentParamDescProxy::InstrumentParamDescProxy(uint32_t slotCount, uint32_t instrumentId) : mSlotNb(slotCount)
{
    InstrumentParamDescArray::CreateDescriptors(instrumentId);
}

bool InstrumentParamDescProxy::GetSlotIdFromParamId(uint32_t id, uint32_t& slot) const
{
    slot = InternalParamIds::GetSlot(id);
    if (slot < mSlotNb)
        return true;
    CLog::GetInstance()->Log("internal", kLogError, "ParameterDescriptors:759 [GetSlotIdFromParamId] ",
                             "out of range slot id ", "\n[LOG] ## outSlotId = ", slot, "\n[LOG] ## mSlotNb = ", mSlotNb);
    return false;
}

bool InstrumentParamDescProxy::IsOutOfRange(uint32_t instrumentId, uint32_t index, bool vst) const
{
    const ParameterDescriptors& table = InstrumentParamDescArray::GetDescriptors(instrumentId);
    const std::size_t size = vst ? table.mVstParamDescriptors.size() : table.mInternalParamDescriptors.size();
    if (index < size)
        return false;
    const std::string& name = JuceKorvaneLib::GetInstrumentInfo(instrumentId).mName;
    CLog::GetInstance()->Log("parameters", kLogError,
                             vst ? "InstrumentParamDescProxy: out of range vst param index "
                                 : "InstrumentParamDescProxy: out of range internal param index ",
                             "\n[LOG] ## inSlotParamIdx = ", index, "\n[LOG] ## inInstrumentId = ",
                             name.empty() ? std::to_string(instrumentId) : name);
    return true;
}

bool InstrumentParamDescProxy::FindParamIdFromProcessorParamId(uint32_t instrumentId, uint32_t slot,
                                                               uint32_t processorParamId, uint32_t& id) const
{
    const auto* table = InstrumentParamDescArray::GetOrCreateDescriptors(instrumentId);
    if (table == nullptr)
        return false;
    const auto it = table->mProcessorParamBindings.find(processorParamId);
    if (it == table->mProcessorParamBindings.end())
        return false;
    const uint32_t bound = it->second;
    const bool internal = InternalParamIds::IsInternalParam(bound);
    const bool outOfRange = IsOutOfRange(instrumentId, InternalParamIds::GetParamIndex(bound), !internal);
    id = outOfRange ? kNoParamId : InternalParamIds::MakeSlotId(bound, slot);
    return !outOfRange;
}

ParamDescriptorRange InstrumentParamDescProxy::GetVstDescriptorRange(uint32_t slot, uint32_t instrumentId) const
{
    ParamDescriptorRange range;
    range.mFirstId = range.mEndId = slot * kSlotIdStride;
    if (const auto* table = InstrumentParamDescArray::GetOrCreateDescriptors(instrumentId))
    {
        const auto& array = table->mVstParamDescriptors;
        range.mBegin = array.data();
        range.mEnd = array.data() + array.size();
        range.mEndId = range.mFirstId + static_cast<uint32_t>(array.size());
    }
    return range;
}

ParamDescriptorRange InstrumentParamDescProxy::GetInternalDescriptorRange(uint32_t slot, uint32_t instrumentId) const
{
    ParamDescriptorRange range;
    range.mFirstId = range.mEndId = (slot * kSlotIdStride) | InternalParamIds::kInternalFlag;
    if (const auto* table = InstrumentParamDescArray::GetOrCreateDescriptors(instrumentId))
    {
        const auto& array = table->mInternalParamDescriptors;
        range.mBegin = array.data();
        range.mEnd = array.data() + array.size();
        range.mEndId = range.mFirstId + static_cast<uint32_t>(array.size());
    }
    return range;
}

} // namespace Korvane::WrapperLib
