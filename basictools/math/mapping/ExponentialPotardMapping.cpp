#include "math/mapping/ExponentialPotardMapping.h"
#include "math/mapping/SimdMath.h"

#include <cmath>

namespace Korvane::MappingTools
{

float ExponentialPotardMapping::Map(float position) const
{
    return (expf(mSteepness * position) - 1.0f) * mScale;
}

float ExponentialPotardMapping::Unmap(float value) const
{
    return logf(value / mScale + 1.0f) / mSteepness;
}

void ExponentialPotardMapping::MapBlock(float* values, unsigned count) const
{
    const __m128 k = Simd::Set(mSteepness);
    const __m128 s = Simd::Set(mScale);
    const __m128 one = Simd::Set(1.0f);
    Simd::ForEachBlock(values, count,
                       [&](__m128 x) { return _mm_mul_ps(_mm_sub_ps(Simd::Exp(_mm_mul_ps(k, x)), one), s); },
                       [this](float x) { return Map(x); });
}

} // namespace Korvane::MappingTools
