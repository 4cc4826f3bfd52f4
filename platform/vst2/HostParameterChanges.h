#pragma once
// The parameter changes of one block that a wrapping host hands to a VST3 processor. Owned by
// the wrapper (reference counting is a no-op); queues are reserved at set-up so the audio thread
// does not allocate.

#include "vst2/HostParamValueQueue.h"

#include <vector>

namespace Korvane::Vst2
{
/// The parameter changes of one block.
class HostParameterChanges : public Steinberg::Vst::IParameterChanges
{
public:
    /// Room for `parameterCount` queues without allocating.
    void Reserve(std::size_t parameterCount);
    void Clear() { mUsed = 0; }
    /// Adds one change (a point at `sampleOffset`) of a parameter.
    void Add(Steinberg::Vst::ParamID id, Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value);

    Steinberg::int32 PLUGIN_API getParameterCount() SMTG_OVERRIDE { return static_cast<Steinberg::int32>(mUsed); }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) SMTG_OVERRIDE;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                 Steinberg::int32& index) SMTG_OVERRIDE;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) SMTG_OVERRIDE;
    Steinberg::uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1; }
    Steinberg::uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1; }

private:
    std::vector<HostParamValueQueue> mQueues;
    std::size_t mUsed = 0;
};

} // namespace Korvane::Vst2
