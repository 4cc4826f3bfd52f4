#pragma once
// Reading of the "constants" section of a parameter-actions file.

#include <rapidxml.hpp>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class SShared;
}

namespace Korvane::WrapperLib::ActionFileParsingHelper
{

/// Reads the "double" and "string" entries under the element's first "constants" child into
/// the shared data (arithmetic and string constants), in document order. Bad names, redefined
/// names and bad expressions throw CException; an entry of another kind is logged and ends the
/// reading (answer false, the constants read before it stay). True when there is no
/// "constants" child or every entry was read.
bool ParseActionConstants(const rapidxml::xml_node<char>& element, JuceKorvaneLib::DeclarativeUI::SShared& shared);

} // namespace Korvane::WrapperLib::ActionFileParsingHelper
