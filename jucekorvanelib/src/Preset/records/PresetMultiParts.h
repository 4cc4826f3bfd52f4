#pragma once

#include <cstdint>

namespace Korvane::JuceKorvaneLib
{
/// The children of a multi made from a single of that instrument (0: the instrument has no multi).
int32_t GetMultiChildCount(int32_t instrumentId);
} // namespace Korvane::JuceKorvaneLib
