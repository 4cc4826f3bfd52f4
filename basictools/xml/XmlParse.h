#pragma once
// In-place parsing shared by the XML tools and XmlDocument.

#include <rapidxml.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Korvane
{

/// Deepest element nesting accepted; deeper texts are refused before the recursive parser runs.
constexpr std::size_t kMaxXmlNestingDepth = 1000;

/// What ScanXmlNesting found; a position is npos when there is none.
struct SXmlNestingScan
{
    std::size_t tooDeepAt = std::string_view::npos;   ///< '<' of the first element nested deeper than the limit
    std::size_t malformedAt = std::string_view::npos; ///< where the parser stops with a structural error
    /// Full mode: processing instructions whose value starts right after the target's name
    /// ("<?a/?>"). The parser ends the name with a zero byte written over the value's first
    /// byte; each entry is that byte's position and its original value.
    std::vector<std::pair<std::size_t, char>> gluedPiValues;
};

/// Walks `text` with the parser's own tokenisation in full (`full`) or default mode (names,
/// attributes and their quoted values, text, comments, CDATA, declarations, processing
/// instructions, DOCTYPE, "<!" nodes, a leading byte-order mark, the end at the first NUL byte)
/// and counts the elements the parser nests, self-closing ones included. Stops at the first
/// element nested deeper than `maxDepth` or at the first structural error, where the parser
/// itself stops before nesting any deeper. Character references are not checked: a bad one
/// only makes the parser stop earlier.
SXmlNestingScan ScanXmlNesting(std::string_view text, std::size_t maxDepth, bool full);

/// Parses `text` in place into `document` (full or default mode). Malformed or too deeply
/// nested XML throws the CException of XmlTools::ThrowParseError naming `sourceName`. A processing
/// instruction whose value runs into its name keeps its value whole (the name is copied into the
/// document's pool), so a document printed back holds every byte of it. A character reference
/// of code 0, which stands for no character, reads as U+FFFD: no value holds a zero byte.
void ParseXmlInPlace(rapidxml::xml_document<char>& document, std::string& text, bool full, std::string_view sourceName);

} // namespace Korvane
