#pragma once
// Finding the layout element of a widget of a running GUI (the widget editor).

#include "Utils/XMLUtils.h"

namespace Korvane::XMLUtils
{
/// The element titled `title` in the section of a layout file or of the files it includes, as
/// FindComponentNodeInFiles finds it, with the constants of a running GUI's builder state in
/// force; that state is read, never changed (the loops' variables live in a copy).
ComponentNodeSearchResult FindNamedNode(const std::string& folder, const std::string& fileName,
                                        const std::string& title, const std::string& sectionName,
                                        std::unique_ptr<XmlDocument>& holder,
                                        const JuceKorvaneLib::DeclarativeUI::SShared& context);
} // namespace Korvane::XMLUtils
