#pragma once
// The printer of the XML tools: rapidxml's layout with the system's character expansion.

#include <rapidxml.hpp>

#include <string>

namespace Korvane
{

/// Appends `node` (a whole document prints its children) to `out`, indented by `indent` tabs,
/// each node followed by a line feed. Throws the UTF-8 library's error on invalid UTF-8.
void PrintXmlNode(std::string& out, const rapidxml::xml_node<char>& node, int indent);

} // namespace Korvane
