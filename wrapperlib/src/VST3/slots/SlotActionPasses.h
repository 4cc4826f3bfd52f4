#pragma once
// The passes over every slot's parameter actions around a load and at the ends of the instance:
// the actions settle the loaded values, the preset-parameter locks record and give back theirs,
// the voice limiters learn their instruments and limit what the processors get, and the actions
// hear of the first preset.

#include "Params/InternalParamIds.h"
#include "Params/ParamValue.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Korvane::WrapperLib
{
struct SlotRecord;

/// Runs one kind of call over the actions of the controller's live slots (slot 0 of a load stands
/// for every slot). An action that fails is logged; the others still run. Message thread.
class SlotActionPasses
{
public:
    explicit SlotActionPasses(std::array<SlotRecord, kSlotCount>& slots) : mSlots(slots) {}
    SlotActionPasses(const SlotActionPasses&) = delete;
    SlotActionPasses& operator=(const SlotActionPasses&) = delete;

    /// After a preset was applied to `slot`: every preset-parameter lock of the slots puts its
    /// recorded values back; the ids written are added to `written`. True when a lock wrote
    /// anything.
    bool RestoreLocks(uint32_t slot, std::vector<uint32_t>& written);
    /// After a preset was applied to `slot` (0: every slot) or a state restored, each action settles
    /// the loaded values together (IParamAction::OnValuesLoaded).
    void SettleLoadedValues(uint32_t slot);
    /// At the end of a state restore the locks take the restored values as theirs.
    void RecordLockedValues();
    /// Tells each slot's voice limiter the instrument it plays now (0 at terminate).
    void SetVoiceLimiterInstruments(bool terminating);
    /// The value the processor gets for a parameter (the voice limiter's, else its own).
    ParamValue GetValueForProcessor(uint32_t id, const ParamValue& value) const;
    /// Tells the preset-manager listeners among the actions once that a preset is in place.
    void AnnounceInitialPreset();

private:
    std::array<SlotRecord, kSlotCount>& mSlots;
};
} // namespace Korvane::WrapperLib
