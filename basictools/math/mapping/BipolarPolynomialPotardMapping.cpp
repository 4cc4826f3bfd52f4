#include "math/mapping/BipolarPolynomialPotardMapping.h"

#include <cmath>

namespace Korvane::MappingTools
{

float BipolarPolynomialPotardMapping::Map(float x) const
{
    const float u = 2.0f * x - 1.0f;
    const float magnitude = powf(fabsf(u), mPower);
    return 0.5f + 0.5f * (u < 0.0f ? -magnitude : (u > 0.0f ? magnitude : 0.0f));
}

float BipolarPolynomialPotardMapping::Unmap(float v) const
{
    if (v > 0.5f)
        return 0.5f + 0.5f * powf(2.0f * v - 1.0f, 1.0f / mPower);
    return 0.5f - 0.5f * powf(1.0f - 2.0f * v, 1.0f / mPower);
}

} // namespace Korvane::MappingTools
