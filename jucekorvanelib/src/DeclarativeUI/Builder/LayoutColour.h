#pragma once
// Colour texts of layouts: colour constant names, "NAME/alpha", "#AARRGGBB"/"#RRGGBB" and
// "0xAARRGGBB". Stand-in until the look's colour parser takes over.

#include <cstdint>
#include <string>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class SShared;

/// The ARGB value of a colour text; a malformed text throws a CException naming it.
uint32_t ParseLayoutColour(const SShared& shared, const std::string& text);

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
