#pragma once
// The last point of each parameter a host hands the processor in a block.

#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <cstdint>

namespace Korvane::WrapperLib
{
/// Calls `take(id, value)` with the last point of each parameter in `in` that has one (none when
/// `in` is null). No lock, no allocation: the audio thread's. Every block with parameter changes
/// runs it: it is inlined into its callers, which lie with the rest of the block code
/// (basictools/AudioBlockCode.h), where an instance of its own would lie in the usual code (GCC
/// takes no template's instance into a section beside other functions).
template <typename Take>
__attribute__((always_inline)) inline void ForEachLastPoint(Steinberg::Vst::IParameterChanges* in, Take&& take)
{
    if (in == nullptr)
        return;
    const Steinberg::int32 count = in->getParameterCount();
    for (Steinberg::int32 i = 0; i < count; ++i)
    {
        Steinberg::Vst::IParamValueQueue* queue = in->getParameterData(i);
        if (queue == nullptr || queue->getPointCount() <= 0)
            continue;
        Steinberg::int32 offset = 0;
        Steinberg::Vst::ParamValue value = 0.0;
        if (queue->getPoint(queue->getPointCount() - 1, offset, value) != Steinberg::kResultOk)
            continue;
        take(static_cast<uint32_t>(queue->getParameterId()), value);
    }
}
} // namespace Korvane::WrapperLib
