#include "OutsideXml.h"

#include "CException.h"

#include <utf8.h>

namespace Korvane
{

std::unique_ptr<XmlDocument> ParseOutsideXml(std::string text, bool full, std::string_view sourceName,
                                             std::size_t maxBytes)
{
    const std::string source(sourceName);
    if (text.size() > maxBytes)
        KORVANE_THROW("XML file too large (" + std::to_string(text.size()) + " bytes): " + source);
    const auto invalid = utf8::find_invalid(text.begin(), text.end());
    if (invalid != text.end())
        KORVANE_THROW("XML file is not valid UTF-8 (byte " + std::to_string(invalid - text.begin()) + "): " + source);
    return std::make_unique<XmlDocument>(std::move(text), full, sourceName);
}

} // namespace Korvane
