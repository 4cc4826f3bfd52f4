#pragma once
// The reader of XML that comes from outside the bundle: the user's folders, imports, downloads.

#include "XmlDocument.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace Korvane
{

/// Largest XML text read from outside the bundle.
constexpr std::size_t kMaxOutsideXmlBytes = 16u << 20;

/// A document of a text that comes from outside the bundle: refused with a CException naming
/// `sourceName` when it is larger than `maxBytes` or is not valid UTF-8, then parsed as XmlDocument
/// (nesting limited, malformed text refused). Outside XML goes through here, never through a
/// parser that decodes raw bytes itself.
std::unique_ptr<XmlDocument> ParseOutsideXml(std::string text, bool full, std::string_view sourceName,
                                             std::size_t maxBytes = kMaxOutsideXmlBytes);

} // namespace Korvane
