#pragma once
// How a preset is to be loaded.

#include <cstdint>

namespace Korvane::JuceKorvaneLib
{
struct PresetToLoadInfo
{
    /// 1 for a load that restores a state or a start-up preset.
    int32_t mKind = 0;
    /// Target part (0: the whole preset).
    int32_t mPart = 0;
};
} // namespace Korvane::JuceKorvaneLib
