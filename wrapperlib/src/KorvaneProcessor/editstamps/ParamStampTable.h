#pragma once
// One entry per parameter the edit stamps follow, for each of the mechanisms that keep one.

#include "Params/InternalParamIds.h"

#include <cstdint>
#include <memory>

namespace Korvane::WrapperLib
{
/// A fixed table of `Entry`, one per parameter of each slot and kind (host, internal) with an
/// index below kIndexCapacity; other ids have none. Made once, never resized: entries may be
/// read and written from the audio side without a lock.
template <class Entry>
class ParamStampTable
{
public:
    static constexpr uint32_t kIndexCapacity = 8192;

    ParamStampTable() : mEntries(std::make_unique<Entry[]>(kSlotCount * 2 * kIndexCapacity)) {}

    /// The parameter's entry, or null for an id the table does not follow. Any thread.
    Entry* Find(uint32_t paramId) const
    {
        const uint32_t slot = InternalParamIds::GetSlot(paramId);
        const uint32_t index = InternalParamIds::GetIndexInSlot(paramId);
        if (slot >= kSlotCount || index >= kIndexCapacity)
            return nullptr;
        const uint32_t kind = InternalParamIds::IsInternalParam(paramId) ? 1 : 0;
        return &mEntries[(slot * 2 + kind) * kIndexCapacity + index];
    }

private:
    std::unique_ptr<Entry[]> mEntries;
};
} // namespace Korvane::WrapperLib
