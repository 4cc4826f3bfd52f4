#include "vst2/HostProcessData.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace Korvane::Vst2
{
void HostParamValueQueue::Reset(ParamID id)
{
    mId = id;
    mPoints.clear();
}

tresult PLUGIN_API HostParamValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value)
{
    if (index < 0 || index >= getPointCount())
        return kInvalidArgument;
    sampleOffset = mPoints[static_cast<std::size_t>(index)].offset;
    value = mPoints[static_cast<std::size_t>(index)].value;
    return kResultOk;
}

tresult PLUGIN_API HostParamValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index)
{
    // Points stay sorted by offset; a point at an existing offset replaces it.
    std::size_t i = 0;
    while (i < mPoints.size() && mPoints[i].offset < sampleOffset)
        ++i;
    if (i < mPoints.size() && mPoints[i].offset == sampleOffset)
        mPoints[i].value = value;
    else
        mPoints.insert(mPoints.begin() + static_cast<std::ptrdiff_t>(i), {sampleOffset, value});
    index = static_cast<int32>(i);
    return kResultOk;
}

tresult PLUGIN_API HostParamValueQueue::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IParamValueQueue)
    QUERY_INTERFACE(iid, obj, IParamValueQueue::iid, IParamValueQueue)
    *obj = nullptr;
    return kNoInterface;
}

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

tresult PLUGIN_API HostEventList::getEvent(int32 index, Event& e)
{
    if (index < 0 || index >= getEventCount())
        return kInvalidArgument;
    e = mEvents[static_cast<std::size_t>(index)];
    return kResultOk;
}

tresult PLUGIN_API HostEventList::addEvent(Event& e)
{
    mEvents.push_back(e);
    return kResultOk;
}

tresult PLUGIN_API HostEventList::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IEventList)
    QUERY_INTERFACE(iid, obj, IEventList::iid, IEventList)
    *obj = nullptr;
    return kNoInterface;
}
} // namespace Korvane::Vst2
