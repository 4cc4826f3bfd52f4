#pragma once
// One entry per parameter the edit stamps follow, for each of the mechanisms that keep one.

#include "Params/InternalParamIds.h"

#include <MappedBlock.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

namespace Korvane::WrapperLib
{
/// A fixed table of `Entry`, one per parameter of each slot and kind (host, internal) with an
/// index below kIndexCapacity; other ids have none. Made once, never resized: entries may be
/// read and written from the audio side without a lock. The table (192-384 KiB) is a block
/// mapped for it alone (MappedBlock.h): every instance makes several, and a host's scan frees
/// an instance before it keeps one.
template <class Entry>
class ParamStampTable
{
public:
    static constexpr uint32_t kIndexCapacity = 8192;
    static constexpr std::size_t kEntries = kSlotCount * 2 * kIndexCapacity;
    static_assert(std::is_trivially_destructible_v<Entry>, "the table's entries are dropped with their block");

    ParamStampTable() : mEntries(static_cast<Entry*>(MapBlock(kEntries * sizeof(Entry))))
    {
        for (std::size_t i = 0; i < kEntries; ++i)
            new (&mEntries[i]) Entry();
    }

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
    struct Unmap
    {
        void operator()(Entry* entries) const noexcept { UnmapBlock(entries, kEntries * sizeof(Entry)); }
    };
    std::unique_ptr<Entry[], Unmap> mEntries;
};
} // namespace Korvane::WrapperLib
