#pragma once
// Reading and writing the editor parameters of slot 0 that the mapping widgets share.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace Korvane::WrapperLib
{
class ParamMappingMgr;

/// Access to slot 0's editor parameters through the mapping manager. Origin of every change: 2.
/// Message thread.
namespace MappingWidgetParams
{
/// The float value of the named parameter of slot 0 (a data value reads as 0, logged by the
/// value); none when the slot's instrument lacks it.
std::optional<float> ReadFloat(const ParamMappingMgr& mgr, const char* name);
/// The item count of the named parameter of slot 0; none when it is missing.
std::optional<std::size_t> ReadItemCount(const ParamMappingMgr& mgr, const char* name);
/// Sets the named parameter of slot 0 to a float; nothing when it is missing.
void SetFloat(ParamMappingMgr& mgr, const char* name, float value);
/// Sets the named parameter of slot 0 to the 8-byte data (first, second); nothing when missing.
void SetPair(ParamMappingMgr& mgr, const char* name, int32_t first, int32_t second);
/// A reserved internal parameter of slot 0: missing throws std::out_of_range
/// "ParamInterface for reserved internal <name> not found".
float ReadReservedFloat(const ParamMappingMgr& mgr, const char* name);
void SetReservedFloat(ParamMappingMgr& mgr, const char* name, float value);
/// The edited macro from "Macro Edited" (value v of c items: trunc(v x c), limited to
/// 0 .. c - 1; 0 when c is below 1); none without the parameter.
std::optional<int32_t> ReadEditedMacro(const ParamMappingMgr& mgr);
} // namespace MappingWidgetParams
} // namespace Korvane::WrapperLib
