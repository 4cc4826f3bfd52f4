#include "math/mapping/BipolarExpPotardMapping.h"
#include "math/mapping/SimdMath.h"

#include <cmath>

namespace Korvane::MappingTools
{

float BipolarExpPotardMapping::Map(float x) const
{
    if (x > 0.5f)
        return 0.5f + 0.5f * mScale * (expf(mSteepness * (2.0f * x - 1.0f)) - 1.0f);
    return 0.5f + 0.5f * mScale * (1.0f - expf(mSteepness * (1.0f - 2.0f * x)));
}

float BipolarExpPotardMapping::Unmap(float v) const
{
    if (v > 0.5f)
        return 0.5f + 0.5f * logf((2.0f * v - 1.0f) / mScale + 1.0f) / mSteepness;
    return 0.5f - 0.5f * logf((1.0f - 2.0f * v) / mScale + 1.0f) / mSteepness;
}

void BipolarExpPotardMapping::MapBlock(float* values, unsigned count) const
{
    const __m128 k = Simd::Set(mSteepness);
    const __m128 halfScale = Simd::Set(0.5f * mScale);
    const __m128 half = Simd::Set(0.5f);
    const __m128 one = Simd::Set(1.0f);
    const __m128 two = Simd::Set(2.0f);
    Simd::ForEachBlock(
        values, count,
        [&](__m128 x) {
            const __m128 upper = _mm_cmpgt_ps(x, half);
            const __m128 u = _mm_sub_ps(_mm_mul_ps(two, x), one);     // 2x - 1
            const __m128 a = Simd::Select(upper, u, _mm_sub_ps(_mm_setzero_ps(), u));
            const __m128 e = _mm_mul_ps(halfScale, _mm_sub_ps(Simd::Exp(_mm_mul_ps(k, a)), one));
            return Simd::Select(upper, _mm_add_ps(half, e), _mm_sub_ps(half, e));
        },
        [this](float x) { return Map(x); });
}

} // namespace Korvane::MappingTools
