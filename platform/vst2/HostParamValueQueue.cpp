#include "vst2/HostParamValueQueue.h"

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

} // namespace Korvane::Vst2
