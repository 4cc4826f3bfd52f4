#pragma once
// Shared interpolation of the fixed time tables (envelope and mixer times).

#include <cstddef>

namespace Korvane::MappingTools::TimeTable
{

/// Position -> value over `segments` equal segments of `table` (segments + 1 entries, from 0
/// to 1); held at 0 below the start and at 1 above the end. NaN counts as 0.
inline float Map(const float* table, std::size_t segments, float x)
{
    if (x >= 1.0f)
        return 1.0f;
    if (!(x > 0.0f))
        return 0.0f;
    const float t = static_cast<float>(segments) * x;
    const auto i = static_cast<std::size_t>(t);
    return table[i] + (table[i + 1] - table[i]) * (t - static_cast<float>(i));
}

/// Value -> position; `step` is the width of one segment in positions.
inline float Unmap(const float* table, std::size_t segments, float step, float v)
{
    if (v >= 1.0f)
        return 1.0f;
    if (!(v > 0.0f))
        return 0.0f;
    std::size_t i = 0;
    while (i + 1 < segments && table[i + 1] < v)
        ++i;
    return (static_cast<float>(i) + (v - table[i]) / (table[i + 1] - table[i])) * step;
}

} // namespace Korvane::MappingTools::TimeTable
