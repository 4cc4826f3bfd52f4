#pragma once
// Four-wide single-precision helpers for the block forms of the mapping curves (SSE2).
// exp and log are polynomial approximations with the Cephes coefficients; their results may
// differ from expf/logf in the last bits.

#include <emmintrin.h>

namespace Korvane::MappingTools::Simd
{

inline __m128 Set(float v) { return _mm_set1_ps(v); }

/// Four times exp(x); x is clamped to +-88.37626.
inline __m128 Exp(__m128 x)
{
    const __m128 one = Set(1.0f);
    x = _mm_min_ps(x, Set(88.3762626647949f));
    x = _mm_max_ps(x, Set(-88.3762626647949f));

    // n = round(x / ln 2), x = x - n ln 2 (ln 2 split in two parts for precision)
    __m128 fx = _mm_add_ps(_mm_mul_ps(x, Set(1.44269504088896341f)), Set(0.5f));
    __m128i n = _mm_cvttps_epi32(fx);
    __m128 truncated = _mm_cvtepi32_ps(n);
    const __m128 tooBig = _mm_cmpgt_ps(truncated, fx);
    fx = _mm_sub_ps(truncated, _mm_and_ps(tooBig, one)); // floor
    x = _mm_sub_ps(x, _mm_mul_ps(fx, Set(0.693359375f)));
    x = _mm_sub_ps(x, _mm_mul_ps(fx, Set(-2.12194440e-4f)));

    const __m128 z = _mm_mul_ps(x, x);
    __m128 y = Set(1.9875691500E-4f);
    y = _mm_add_ps(_mm_mul_ps(y, x), Set(1.3981999507E-3f));
    y = _mm_add_ps(_mm_mul_ps(y, x), Set(8.3334519073E-3f));
    y = _mm_add_ps(_mm_mul_ps(y, x), Set(4.1665795894E-2f));
    y = _mm_add_ps(_mm_mul_ps(y, x), Set(1.6666665459E-1f));
    y = _mm_add_ps(_mm_mul_ps(y, x), Set(5.0000001201E-1f));
    y = _mm_add_ps(_mm_mul_ps(y, z), x);
    y = _mm_add_ps(y, one);

    // 2^n built in the exponent bits
    n = _mm_cvttps_epi32(fx);
    n = _mm_add_epi32(n, _mm_set1_epi32(127));
    n = _mm_slli_epi32(n, 23);
    return _mm_mul_ps(y, _mm_castsi128_ps(n));
}

/// Four times the natural logarithm of x; x <= 0 gives NaN (0 gives NaN too: callers that
/// need 0 -> -inf semantics test for 0 themselves).
inline __m128 Log(__m128 x)
{
    const __m128 one = Set(1.0f);
    const __m128 invalid = _mm_cmple_ps(x, _mm_setzero_ps());
    x = _mm_max_ps(x, _mm_castsi128_ps(_mm_set1_epi32(0x00800000))); // smallest normal

    __m128i bits = _mm_srli_epi32(_mm_castps_si128(x), 23);
    x = _mm_and_ps(x, _mm_castsi128_ps(_mm_set1_epi32(~0x7f800000)));
    x = _mm_or_ps(x, Set(0.5f)); // mantissa in [0.5, 1)
    bits = _mm_sub_epi32(bits, _mm_set1_epi32(127));
    __m128 e = _mm_add_ps(_mm_cvtepi32_ps(bits), one);

    // split the mantissa at sqrt(1/2)
    const __m128 mask = _mm_cmplt_ps(x, Set(0.707106781186547524f));
    const __m128 tmp = _mm_and_ps(x, mask);
    x = _mm_sub_ps(x, one);
    e = _mm_sub_ps(e, _mm_and_ps(one, mask));
    x = _mm_add_ps(x, tmp);

    const __m128 z = _mm_mul_ps(x, x);
    __m128 y = Set(7.0376836292E-2f);
    y = _mm_add_ps(_mm_mul_ps(y, x), Set(-1.1514610310E-1f));
    y = _mm_add_ps(_mm_mul_ps(y, x), Set(1.1676998740E-1f));
    y = _mm_add_ps(_mm_mul_ps(y, x), Set(-1.2420140846E-1f));
    y = _mm_add_ps(_mm_mul_ps(y, x), Set(1.4249322787E-1f));
    y = _mm_add_ps(_mm_mul_ps(y, x), Set(-1.6668057665E-1f));
    y = _mm_add_ps(_mm_mul_ps(y, x), Set(2.0000714765E-1f));
    y = _mm_add_ps(_mm_mul_ps(y, x), Set(-2.4999993993E-1f));
    y = _mm_add_ps(_mm_mul_ps(y, x), Set(3.3333331174E-1f));
    y = _mm_mul_ps(_mm_mul_ps(y, x), z);
    y = _mm_add_ps(y, _mm_mul_ps(e, Set(-2.12194440e-4f)));
    y = _mm_sub_ps(y, _mm_mul_ps(z, Set(0.5f)));
    x = _mm_add_ps(x, y);
    x = _mm_add_ps(x, _mm_mul_ps(e, Set(0.693359375f)));
    return _mm_or_ps(x, invalid); // NaN where x <= 0
}

/// Four times base^p for base >= 0; a base of exactly 0 gives 0.
inline __m128 PowNonNegative(__m128 base, __m128 p)
{
    const __m128 zero = _mm_cmpeq_ps(base, _mm_setzero_ps());
    const __m128 r = Exp(_mm_mul_ps(p, Log(base)));
    return _mm_andnot_ps(zero, r);
}

/// Lane-wise select: mask ? a : b.
inline __m128 Select(__m128 mask, __m128 a, __m128 b)
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

/// Runs `vector` on each group of four values and `scalar` on the remaining tail, so that
/// every one of the `count` values is mapped. No alignment is required.
template <typename VectorOp, typename ScalarOp>
inline void ForEachBlock(float* values, unsigned count, VectorOp vector, ScalarOp scalar)
{
    unsigned i = 0;
    for (; i + 4 <= count; i += 4)
        _mm_storeu_ps(values + i, vector(_mm_loadu_ps(values + i)));
    for (; i < count; ++i)
        values[i] = scalar(values[i]);
}

} // namespace Korvane::MappingTools::Simd
