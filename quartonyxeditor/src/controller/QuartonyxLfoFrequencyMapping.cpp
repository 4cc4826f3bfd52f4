#include "controller/QuartonyxLfoFrequencyMapping.h"

#include <cmath>

namespace Korvane::MappingTools
{
float QuartonyxLfoFrequencyMapping::Map(float x) const
{
    return 0.018f * std::exp(8.5f * x);
}

float QuartonyxLfoFrequencyMapping::Unmap(float y) const
{
    // No frequency at or below zero lies on the curve: it gives the curve's start, never an
    // infinite or undefined position.
    if (!(y > 0.0f))
        return 0.0f;
    return std::log(55.555557f * y) * 0.11764706f;
}
} // namespace Korvane::MappingTools
