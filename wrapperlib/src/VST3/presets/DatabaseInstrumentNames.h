#pragma once
// The instruments the preset database lists, as the GUI XML names them.

#include <rapidxml.hpp>

#include <string>
#include <vector>

namespace Korvane::WrapperLib
{
/// From the GUI XML's "rootnode": without a "database" element, this synthesizer's own name;
/// with one, the comma-separated names of its "instruments" attribute, else the program's name.
/// Throws CException for a name that is no known instrument.
std::vector<std::string> ReadDatabaseInstrumentNames(const rapidxml::xml_node<char>& root);
} // namespace Korvane::WrapperLib
