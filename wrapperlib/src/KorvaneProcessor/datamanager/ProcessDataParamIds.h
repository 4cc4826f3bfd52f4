#pragma once
// How the process data manager and its collaborators read a parameter id: its slot, its index in
// the slot, and the descriptor of the instrument its slot plays.

#include <cstdint>

namespace Korvane::WrapperLib
{
class IProcessingHost;
struct ParamDescriptor;
class ParameterDescriptors;

namespace ProcessDataIds
{
constexpr uint32_t kSlotIdStride = 1000000;
constexpr uint32_t kInternalBit = 0x80000000u;

inline uint32_t SlotOfParam(uint32_t paramId)
{
    return (paramId & ~kInternalBit) / kSlotIdStride;
}
/// The slot-0 id of a parameter (index with the internal bit).
inline uint32_t IndexOf(uint32_t paramId)
{
    return paramId - SlotOfParam(paramId) * kSlotIdStride;
}
/// The descriptor of a parameter in the instrument its slot plays (null without a host, an
/// instrument or such a parameter); `owner`, when given, gets the instrument's descriptors.
const ParamDescriptor* FindDescriptor(const IProcessingHost* host, uint32_t paramId,
                                      const ParameterDescriptors** owner);
} // namespace ProcessDataIds
} // namespace Korvane::WrapperLib
