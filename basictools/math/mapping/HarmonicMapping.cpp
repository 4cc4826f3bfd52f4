#include "math/mapping/HarmonicMapping.h"
#include "math/mapping/SimdMath.h"

namespace Korvane::MappingTools
{

float HarmonicMapping::Map(float x) const
{
    const float n = mOrder;
    if (x < 0.5f)
        return 1.0f / (n + 2.0f * x * (1.0f - n));
    if (x == 0.5f)
        return 1.0f;
    return 1.0f + (n - 1.0f) * (2.0f * x - 1.0f);
}

float HarmonicMapping::Unmap(float v) const
{
    const float n = mOrder;
    if (v < 1.0f)
        return (1.0f / v - n) / (2.0f - 2.0f * n);
    if (v == 1.0f)
        return 0.5f;
    return 0.5f + (v - 1.0f) / (2.0f * n - 2.0f);
}

void HarmonicMapping::MapBlock(float* values, unsigned count) const
{
    const __m128 n = Simd::Set(mOrder);
    const __m128 oneMinusN = Simd::Set(1.0f - mOrder);
    const __m128 nMinusOne = Simd::Set(mOrder - 1.0f);
    const __m128 half = Simd::Set(0.5f);
    const __m128 one = Simd::Set(1.0f);
    const __m128 two = Simd::Set(2.0f);
    Simd::ForEachBlock(
        values, count,
        [&](__m128 x) {
            const __m128 lower = _mm_cmplt_ps(x, half);
            const __m128 twoX = _mm_mul_ps(two, x);
            const __m128 lowValue = _mm_div_ps(one, _mm_add_ps(n, _mm_mul_ps(twoX, oneMinusN)));
            const __m128 highValue = _mm_add_ps(one, _mm_mul_ps(nMinusOne, _mm_sub_ps(twoX, one)));
            return Simd::Select(lower, lowValue, highValue);
        },
        [this](float x) { return Map(x); });
}

} // namespace Korvane::MappingTools
