#pragma once
// Macro and mapping propagation on the audio side of the process data manager: the value
// mirrors of the slots' parameters, and the mapped targets a source moves.

#include "Macros/ParamMappingMgr.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Korvane::WrapperLib
{
class IProcessingHost;
class ParameterDescriptors;

/// Per slot 0 to 2, the value last routed for each VST and internal parameter, and the targets
/// that mapping sources move. Scratch lists and caches are reserved up front, so that only a
/// parameter met for the first time after a reset allocates. Audio side, but for ResetMirrors.
class ProcessDataMacros
{
public:
    ProcessDataMacros();

    void SetUp(IProcessingHost* host, ParamMappingMgr* mapping)
    {
        mHost = host;
        mMapping = mapping;
    }
    ParamMappingMgr* GetMapping() const { return mMapping; }
    /// The slot's mirrors refilled from the controller's values of the instrument's parameters.
    void ResetMirrors(uint32_t slot, const ParameterDescriptors& descriptors);
    /// The mirrored value of a parameter, 0 when it has none.
    float GetMirror(uint32_t paramId) const;
    /// Writes a value into the mirror of its parameter (VST or internal).
    void SetMirror(uint32_t paramId, float value);
    /// The mirrors and the mirrors of mapped targets follow a routed value.
    void PropagateParamValue(uint32_t paramId, float value);
    void ClearMappingCaches();
    /// The targets a source moves for `value`, into MappedTargets, after the caches were dropped
    /// if the mapping manager changed a target and with a fresh copy of its base values.
    void ComputeMappedTargets(uint32_t sourceId, float value);
    /// The same without the targets outside `slot` and the unlinked targets not sent to processors.
    void ComputeSlotTargets(uint32_t sourceId, float value, uint32_t slot);
    const std::vector<ParamMappingMgr::TargetValue>& MappedTargets() const { return mMappedTargets; }
    ParamMappingMgr::ValueMirrors Mirrors() const { return {&mVstMirrors, &mInternalMirrors}; }
    /// Index in the current block's parameter list where mapped targets are written.
    uint32_t mReservedBase = 0;

private:
    IProcessingHost* mHost = nullptr;
    ParamMappingMgr* mMapping = nullptr;
    std::vector<ParamMappingMgr::TargetValue> mBaseValues;
    std::vector<ParamMappingMgr::TargetValue> mMappedTargets;
    ParamMappingMgr::EntryListCache mEntryCache;
    ParamMappingMgr::MacroTargetCache mTargetCache;
    std::array<std::vector<float>, 3> mVstMirrors;
    std::array<std::vector<float>, 3> mInternalMirrors;
};
} // namespace Korvane::WrapperLib
