#pragma once
// Parameter ids: bit 31 marks an internal parameter, the low 31 bits are slot x 1000000 + index.

#include <cstdint>

namespace Korvane::WrapperLib
{

/// Number of slots of a plug-in instance (slot numbers 0, 1, 2).
constexpr uint32_t kSlotCount = 3;
/// Ids per slot: the id of slot s and index i is s x kSlotIdStride + i.
constexpr uint32_t kSlotIdStride = 1000000;
/// Stands for "no parameter" wherever an id is optional.
constexpr uint32_t kNoParamId = 0xFFFFFFFFu;

namespace InternalParamIds
{
constexpr uint32_t kInternalFlag = 0x80000000u;

/// True for a parameter that the host does not see.
constexpr bool IsInternalParam(uint32_t id) { return (id & kInternalFlag) != 0; }
/// The id without the internal flag (the slot part stays in it).
constexpr uint32_t GetParamIndex(uint32_t id) { return id & ~kInternalFlag; }
/// The slot of an id.
constexpr uint32_t GetSlot(uint32_t id) { return GetParamIndex(id) / kSlotIdStride; }
/// The index of an id within its slot.
constexpr uint32_t GetIndexInSlot(uint32_t id) { return GetParamIndex(id) % kSlotIdStride; }
/// The slot-0 id of an id: its index within its slot, with its internal flag.
constexpr uint32_t GetSlotZeroId(uint32_t id) { return GetIndexInSlot(id) | (id & kInternalFlag); }
/// The id of slot `slot` for a slot-0 id (the internal flag stays).
constexpr uint32_t MakeSlotId(uint32_t slotZeroId, uint32_t slot) { return slotZeroId + slot * kSlotIdStride; }
} // namespace InternalParamIds

} // namespace Korvane::WrapperLib
