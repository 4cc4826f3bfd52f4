#pragma once
// The mapping manager as the processor hosting reads it on the audio side.

#include <atomic>
#include <cstdint>
#include <vector>

namespace Korvane::WrapperLib
{
/// Maps parameters to macros and hardware controls per slot. The audio side reads the reset
/// request (cleared by atomic exchange) and the propagation flags; the mapping queries answer
/// from the current configuration. Without mappings every query answers "none".
class ParamMappingMgr
{
public:
    /// One computed target of a mapping: parameter id and value.
    struct TargetValue
    {
        uint32_t mParamId;
        float mValue;
    };

    virtual ~ParamMappingMgr() = default;

    /// Audio side: true once after the manager asked for the mapping caches to be emptied.
    bool TakeResetRequest() { return mResetRequest.exchange(0, std::memory_order_acq_rel) != 0; }
    void RequestReset() { mResetRequest.store(1, std::memory_order_release); }
    /// True when none of the three propagation flags stops macro propagation.
    bool AcceptsPropagation() const
    {
        return !mPropagationStop[0].load() && !mPropagationStop[1].load() && !mPropagationStop[2].load();
    }

    /// The mapped target of a parameter for a mapping index; false when unmapped.
    virtual bool GetMappedParam(uint32_t paramId, uint32_t index, uint32_t& target) const { return false; }
    /// Audio side: the targets that a source value moves, appended to `out` (reserved by the caller).
    virtual void ComputeMappedTargets(uint32_t paramId, float value, std::vector<TargetValue>& out) const {}

protected:
    std::atomic<uint8_t> mResetRequest {0};
    std::atomic<bool> mPropagationStop[3] {};
};
} // namespace Korvane::WrapperLib
