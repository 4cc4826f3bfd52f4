#pragma once
// A parsed XML text that owns the text it was parsed from.

#include <rapidxml.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace Korvane
{

/// The document, its source text (parsed in place: every name and value points into it) and its
/// root node, released together. Always held through std::unique_ptr; never copied or moved.
class XmlDocument
{
public:
    /// Parses `text` in place, in full mode (declaration, comments, DOCTYPE and processing
    /// instructions become nodes; closing tags are checked) or in the default mode. A malformed
    /// text throws a CException naming `sourceName`, the parser's message and the location.
    XmlDocument(std::string text, bool full, std::string_view sourceName);

    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    /// Root of the node tree and owner of the memory pool.
    rapidxml::xml_document<char> document;
    /// The complete source text.
    std::string text;
    /// The first top-level node (the one after the XML declaration when that comes first), or null.
    rapidxml::xml_node<char>* root = nullptr;
};

/// Reads the file and, when its text is not empty, replaces the held document by the new one
/// (only once the new one parsed). An empty or missing file leaves the held one and answers false;
/// a parse error throws and also leaves it.
bool LoadXmlDocument(const std::string& path, std::unique_ptr<XmlDocument>& document, bool full);

/// Destroys the held document; the pointer is null afterwards.
void ResetXmlDocument(std::unique_ptr<XmlDocument>& document);

} // namespace Korvane
