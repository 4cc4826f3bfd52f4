#pragma once
// A plug-in controller's access to the descriptor registry.

#include "Params/ParamDescriptor.h"

#include <cstdint>

namespace Korvane::WrapperLib
{

/// A walkable range of descriptors with their ids (first id + position).
struct ParamDescriptorRange
{
    const ParamDescriptor* mBegin = nullptr;
    uint32_t mFirstId = 0;
    const ParamDescriptor* mEnd = nullptr;
    uint32_t mEndId = 0;

    bool IsEmpty() const { return mBegin == mEnd; }
};

/// Knows the slot count of its plug-in instance and carries the fallback descriptor of lookups
/// that find no table.
class InstrumentParamDescProxy
{
public:
    /// Creates the instrument's table in the registry when it has none.
    InstrumentParamDescProxy(uint32_t slotCount, uint32_t instrumentId);

    /// Writes the slot of the id; false (logged) when it is not below the slot count.
    bool GetSlotIdFromParamId(uint32_t id, uint32_t& slot) const;
    /// True (logged) when the index is outside the instrument's vst or internal array.
    /// Throws std::out_of_range for an instrument without a table.
    bool IsOutOfRange(uint32_t instrumentId, uint32_t index, bool vst) const;
    /// The id in `slot` bound to a processor parameter id; false when unbound or out of range.
    bool FindParamIdFromProcessorParamId(uint32_t instrumentId, uint32_t slot, uint32_t processorParamId,
                                         uint32_t& id) const;
    ParamDescriptorRange GetVstDescriptorRange(uint32_t slot, uint32_t instrumentId) const;
    ParamDescriptorRange GetInternalDescriptorRange(uint32_t slot, uint32_t instrumentId) const;

    uint32_t GetSlotCount() const { return mSlotNb; }
    const ParamDescriptor& GetFallbackDescriptor() const { return mFallbackDescriptor; }

private:
    uint32_t mSlotNb;
    ParamDescriptor mFallbackDescriptor;
};

} // namespace Korvane::WrapperLib
