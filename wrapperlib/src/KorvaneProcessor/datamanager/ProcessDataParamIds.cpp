#include "KorvaneProcessor/datamanager/ProcessDataParamIds.h"

#include "KorvaneProcessor/hosting/IProcessingHost.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/ParameterDescriptors.h"

namespace Korvane::WrapperLib::ProcessDataIds
{
const ParamDescriptor* FindDescriptor(const IProcessingHost* host, uint32_t paramId, const ParameterDescriptors** owner)
{
    if (host == nullptr)
        return nullptr;
    const uint32_t slot = SlotOfParam(paramId);
    const uint32_t instrument = host->GetPlayingSlotInstrument(slot);
    const ParameterDescriptors* descriptors = InstrumentParamDescArray::FindDescriptors(instrument);
    if (descriptors == nullptr)
        return nullptr;
    const uint32_t index = IndexOf(paramId);
    const std::size_t count = (index & kInternalBit) != 0 ? descriptors->mInternalParamDescriptors.size()
                                                          : descriptors->mVstParamDescriptors.size();
    if ((index & ~kInternalBit) >= count)
        return nullptr;
    if (owner != nullptr)
        *owner = descriptors;
    return &descriptors->GetDescriptor(index);
}

} // namespace Korvane::WrapperLib::ProcessDataIds
