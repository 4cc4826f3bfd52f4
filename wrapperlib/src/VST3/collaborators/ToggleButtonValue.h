#pragma once
// The buttons of a controller model that only send presses, seen as a press and a release.

#include <cstdint>
#include <string>

namespace Korvane::WrapperLib
{
/// A button of a controller model that only sends presses, seen as alternating press and
/// release: for that model under Bitwig each value becomes 1, 0, 1, ... per parameter; any other
/// model or host keeps the value. The states are shared by all instances (message thread).
float ToggleButtonValue(const std::string& controllerModel, uint32_t hostType, uint32_t id, float value);
/// As above for the running host.
float ToggleButtonValue(const std::string& controllerModel, uint32_t id, float value);
} // namespace Korvane::WrapperLib
