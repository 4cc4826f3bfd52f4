#include "math/mapping/PolynomialPotardMapping.h"
#include "math/mapping/SimdMath.h"

#include <cmath>

namespace Korvane::MappingTools
{

float PolynomialPotardMapping::Map(float position) const { return powf(position, mPower); }

float PolynomialPotardMapping::Unmap(float value) const { return powf(value, 1.0f / mPower); }

void PolynomialPotardMapping::MapBlock(float* values, unsigned count) const
{
    const __m128 p = Simd::Set(mPower);
    Simd::ForEachBlock(values, count, [&](__m128 x) { return Simd::PowNonNegative(x, p); },
                       [this](float x) { return Map(x); });
}

} // namespace Korvane::MappingTools
