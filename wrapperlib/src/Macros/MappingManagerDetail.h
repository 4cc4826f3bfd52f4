#pragma once
// Constants and small helpers that the mapping manager's sources share (slot loading, values,
// assignment, the mapping files). Not part of the manager's interface.

#include "Params/InternalParamIds.h"
#include "Params/ParamDescriptor.h"

#include <xml/xml_tools.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Korvane::WrapperLib::MappingDetail
{
inline constexpr uint32_t kSlots = kSlotCount;
/// The mapping families of plain and of hardware (controller) mappings.
inline constexpr const char* kPlainFamily = "__Mapped__";
inline constexpr const char* kHardwareFamily = "__HW_Mapped__";
/// Watched parameters of slot 0.
inline constexpr const char* kMapControllerTab = "MapControllerTab";
inline constexpr const char* kMacroEdited = "Macro Edited";
inline constexpr const char* kHardwareMappingChanged = "HardwareMappingChanged";

inline uint32_t SlotOf(uint32_t id) { return InternalParamIds::GetSlot(id); }

inline bool HasFlag(const ParamDescriptor& descriptor, uint64_t flag) { return (descriptor.mMappingFlags & flag) != 0; }

/// The role parameter at a position of an entry's role list; -1 past its end.
inline int32_t RoleAt(const std::vector<int32_t>& roles, std::size_t position)
{
    return position < roles.size() ? roles[position] : -1;
}

inline const XmlTools::Attribute* AttributeOf(const XmlTools::Node* node, const char* name)
{
    return node->first_attribute(name);
}

/// An attribute's value; "" for none.
inline std::string ValueOf(const XmlTools::Attribute* attribute)
{
    return attribute != nullptr ? std::string(attribute->value(), attribute->value_size()) : std::string();
}
} // namespace Korvane::WrapperLib::MappingDetail
