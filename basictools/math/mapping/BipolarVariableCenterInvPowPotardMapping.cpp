#include "math/mapping/BipolarVariableCenterInvPowPotardMapping.h"
#include "math/mapping/SimdMath.h"

#include <cmath>

namespace Korvane::MappingTools
{

float BipolarVariableCenterInvPowPotardMapping::Map(float x) const
{
    const float c = mCenter;
    if (x > c)
        return c + (1.0f - c) * (1.0f - powf(1.0f - (x - c) / (1.0f - c), mPower));
    return c * powf(x / c, mPower);
}

float BipolarVariableCenterInvPowPotardMapping::Unmap(float v) const
{
    const float c = mCenter;
    if (v > c)
        return c + (1.0f - c) * (1.0f - powf(1.0f - (v - c) / (1.0f - c), 1.0f / mPower));
    return c * powf(v / c, 1.0f / mPower);
}

void BipolarVariableCenterInvPowPotardMapping::MapBlock(float* values, unsigned count) const
{
    const __m128 c = Simd::Set(mCenter);
    const __m128 oneMinusC = Simd::Set(1.0f - mCenter);
    const __m128 one = Simd::Set(1.0f);
    const __m128 p = Simd::Set(mPower);
    Simd::ForEachBlock(
        values, count,
        [&](__m128 x) {
            const __m128 upper = _mm_cmpgt_ps(x, c);
            const __m128 upperBase = _mm_sub_ps(one, _mm_div_ps(_mm_sub_ps(x, c), oneMinusC));
            const __m128 lowerBase = _mm_div_ps(x, c);
            const __m128 pw = Simd::PowNonNegative(Simd::Select(upper, upperBase, lowerBase), p);
            const __m128 upperValue = _mm_add_ps(c, _mm_mul_ps(oneMinusC, _mm_sub_ps(one, pw)));
            return Simd::Select(upper, upperValue, _mm_mul_ps(c, pw));
        },
        [this](float x) { return Map(x); });
}

} // namespace Korvane::MappingTools
