#pragma once
// The controller keyboard that initialise picks among the connected ones.

#include <string>
#include <vector>

namespace Korvane::WrapperLib
{
/// With no keyboard connected the remembered name when it is a generic one, else "Generic MIDI
/// Controller"; with one connected, or nothing remembered, the first connected; with several and
/// a remembered name, `current` (the output manager's current definition).
std::string ChooseMidiController(const std::vector<std::string>& connected, const std::string& remembered,
                                 const std::string& current);
} // namespace Korvane::WrapperLib
