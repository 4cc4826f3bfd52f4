#pragma once
// Which music host runs the plug-in, from the name of its executable.

#include <cstdint>
#include <string>

namespace Korvane::WrapperLib
{
/// The host code of the running executable; 0 when no rule matches.
uint32_t GetCurrentHostType();
/// The host code of an executable's full path (rules on the path and on its last component).
uint32_t GetHostTypeOfPath(const std::string& path);
/// The name of a host code (the text its rule looks for); empty for 0 and unknown codes.
std::string GetHostTypeName(uint32_t hostType);
/// The controller's host category of a host code (0 for hosts without special treatment).
int32_t HostCategoryOf(uint32_t hostType);
} // namespace Korvane::WrapperLib
