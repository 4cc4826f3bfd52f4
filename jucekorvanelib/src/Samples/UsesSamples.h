#pragma once
// Which instruments of the maker's instrument table play samples that the user chooses.

#include <cstdint>

namespace Korvane::JuceKorvaneLib
{
/// True exactly for the instruments that keep user-chosen samples in their parameters.
bool UsesSamples(uint32_t instrumentId);
} // namespace Korvane::JuceKorvaneLib
