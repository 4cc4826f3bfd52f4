#include "XmlDocument.h"

#include "XmlParse.h"
#include "xml_tools.h"

namespace Korvane
{

XmlDocument::XmlDocument(std::string sourceText, bool full, std::string_view sourceName) : text(std::move(sourceText))
{
    ParseXmlInPlace(document, text, full, sourceName);
    root = document.first_node();
    if (root != nullptr && root->type() == rapidxml::node_declaration)
        root = root->next_sibling();
}

bool LoadXmlDocument(const std::string& path, std::unique_ptr<XmlDocument>& document, bool full)
{
    std::string text = XmlTools::ReadWholeFile(path);
    if (text.empty())
        return false;
    auto loaded = std::make_unique<XmlDocument>(std::move(text), full, path);
    document = std::move(loaded);
    return true;
}

void ResetXmlDocument(std::unique_ptr<XmlDocument>& document)
{
    document.reset();
}

} // namespace Korvane
