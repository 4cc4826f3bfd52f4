#pragma once
// Macro and mapping propagation on the audio side of the process data manager: the value
// mirrors of the slots' parameters, and the mapped targets a source moves.

#include "Macros/ParamMappingMgr.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Korvane::WrapperLib
{
class IProcessingHost;
class ParameterDescriptors;

/// Per slot 0 to 2, the value last routed for each VST and internal parameter, and the targets
/// that mapping sources move. Scratch lists and caches are reserved up front, so that only a
/// parameter met for the first time after a reset allocates. Audio side, but for QueueMirrors
/// (message thread) and ResetMirrors (message thread, while no block runs).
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
    /// Message thread: a copy of the controller's values of the instrument's parameters, which
    /// the slot's next block takes as its mirrors (TakeQueuedMirrors). A copy queued before and
    /// not taken yet is replaced. The controller's objects are read here, never on the audio side.
    void QueueMirrors(uint32_t slot, const ParameterDescriptors& descriptors);
    /// Audio side, at a block's start: the slot's mirrors become the copy queued last, if one
    /// waits. Allocates and frees nothing (the copy and the old mirrors change places; the old
    /// storage goes back to the message thread with the next copy it queues).
    void TakeQueuedMirrors(uint32_t slot);
    /// Message thread, while no block runs (before the mixer opens): the slot's mirrors refilled
    /// from the controller's values at once.
    void ResetMirrors(uint32_t slot, const ParameterDescriptors& descriptors);
    /// The mirrored value of a parameter, 0 when it has none.
    float GetMirror(uint32_t paramId) const;
    /// The mirror of `paramId`, none when the mirrors do not hold it.
    std::optional<float> FindMirror(uint32_t paramId) const;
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
    /// TakeQueuedMirrors' hand-over, when a fresh copy waits.
    void TakeFreshMirrors(uint32_t slot);
    IProcessingHost* mHost = nullptr;
    ParamMappingMgr* mMapping = nullptr;
    std::vector<ParamMappingMgr::TargetValue> mBaseValues;
    std::vector<ParamMappingMgr::TargetValue> mMappedTargets;
    ParamMappingMgr::EntryListCache mEntryCache;
    ParamMappingMgr::MacroTargetCache mTargetCache;
    std::array<std::vector<float>, 3> mVstMirrors;
    std::array<std::vector<float>, 3> mInternalMirrors;

    /// The values of one slot's mirrors, as the message thread copied them.
    struct MirrorValues
    {
        std::vector<float> mVst;
        std::vector<float> mInternal;
    };
    /// Three copies per slot: the one the message thread fills, the one waiting for a block and
    /// the one the audio side holds (its former mirrors). The waiting one's index and whether it
    /// is new since the audio side last took it lie in one atomic byte: each side exchanges its
    /// own copy for the waiting one, so that no copy is ever touched by both sides at once. The
    /// copies lie apart (a block reads only the byte, unless a copy waits).
    struct MirrorHandOff
    {
        static constexpr uint8_t kFresh = 0x4;
        static constexpr uint8_t kIndex = 0x3;
        std::atomic<uint8_t> mWaiting {1};
        uint8_t mFilling = 0; ///< message thread
        uint8_t mHeld = 2;    ///< audio side
    };
    std::array<MirrorHandOff, 3> mHandOffs;
    std::unique_ptr<std::array<std::array<MirrorValues, 3>, 3>> mCopies;
};
} // namespace Korvane::WrapperLib
