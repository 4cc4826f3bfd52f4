#include "math/mapping/PiecewiseLinearPotardMapping.h"

#include <algorithm>

namespace Korvane::MappingTools
{

float PiecewiseLinearPotardMapping::Map(float x) const
{
    const float c = mValueAtThreeQuarters;
    if (x < 0.75f)
        return x * 1.3333334f * c;
    return c + (1.0f - c) * (4.0f * x - 3.0f);
}

float PiecewiseLinearPotardMapping::Unmap(float v) const
{
    const float c = mValueAtThreeQuarters;
    const float position = v < c ? 0.75f * v / c : 0.75f + 0.25f * (v - c) / (1.0f - c);
    return std::clamp(position, 0.0f, 1.0f);
}

} // namespace Korvane::MappingTools
