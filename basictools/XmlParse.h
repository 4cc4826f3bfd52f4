#pragma once
// In-place parsing shared by the XML tools and XmlDocument.

#include <rapidxml.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace Korvane
{

/// Deepest element nesting accepted; deeper texts are refused before the recursive parser runs.
constexpr std::size_t kMaxXmlNestingDepth = 1000;

/// Position of the '<' of the first element nested deeper than `maxDepth`, or npos.
/// Comments, CDATA sections, declarations and quoted attribute values are skipped.
std::size_t FindExcessiveNesting(std::string_view text, std::size_t maxDepth);

/// Parses `text` in place into `document` (full or default mode). Malformed or too deeply
/// nested XML throws the CException of XmlTools::ThrowParseError naming `sourceName`.
void ParseXmlInPlace(rapidxml::xml_document<char>& document, std::string& text, bool full, std::string_view sourceName);

} // namespace Korvane
