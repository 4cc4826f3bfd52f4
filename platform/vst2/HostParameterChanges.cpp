#include "vst2/HostParameterChanges.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace Korvane::Vst2
{
void HostParameterChanges::Reserve(std::size_t parameterCount)
{
    mQueues.resize(parameterCount);
}

void HostParameterChanges::Add(ParamID id, int32 sampleOffset, ParamValue value)
{
    int32 index = 0;
    if (IParamValueQueue* queue = addParameterData(id, index))
        queue->addPoint(sampleOffset, value, index);
}

IParamValueQueue* PLUGIN_API HostParameterChanges::getParameterData(int32 index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= mUsed)
        return nullptr;
    return &mQueues[static_cast<std::size_t>(index)];
}

IParamValueQueue* PLUGIN_API HostParameterChanges::addParameterData(const ParamID& id, int32& index)
{
    for (std::size_t i = 0; i < mUsed; ++i)
        if (mQueues[i].getParameterId() == id)
        {
            index = static_cast<int32>(i);
            return &mQueues[i];
        }
    if (mUsed == mQueues.size())
        mQueues.emplace_back();
    mQueues[mUsed].Reset(id);
    index = static_cast<int32>(mUsed);
    return &mQueues[mUsed++];
}

tresult PLUGIN_API HostParameterChanges::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IParameterChanges)
    QUERY_INTERFACE(iid, obj, IParameterChanges::iid, IParameterChanges)
    *obj = nullptr;
    return kNoInterface;
}

} // namespace Korvane::Vst2
