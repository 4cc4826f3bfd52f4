#include "math/mapping/InvPolynomialPotardMapping.h"
#include "math/mapping/SimdMath.h"

#include <cmath>

namespace Korvane::MappingTools
{

float InvPolynomialPotardMapping::Map(float position) const { return 1.0f - powf(1.0f - position, mPower); }

float InvPolynomialPotardMapping::Unmap(float value) const { return 1.0f - powf(1.0f - value, 1.0f / mPower); }

void InvPolynomialPotardMapping::MapBlock(float* values, unsigned count) const
{
    const __m128 p = Simd::Set(mPower);
    const __m128 one = Simd::Set(1.0f);
    Simd::ForEachBlock(values, count,
                       [&](__m128 x) { return _mm_sub_ps(one, Simd::PowNonNegative(_mm_sub_ps(one, x), p)); },
                       [this](float x) { return Map(x); });
}

} // namespace Korvane::MappingTools
