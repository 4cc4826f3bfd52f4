#include "math/mapping/TablePotardMapping.h"
#include "math/mapping/SimdMath.h"

#include <algorithm>
#include <stdexcept>

namespace Korvane::MappingTools
{

TablePotardMapping::TablePotardMapping(std::vector<float> values) : mValues(std::move(values))
{
    if (mValues.empty())
        throw std::invalid_argument("TablePotardMapping: empty table.");
    for (std::size_t i = 1; i < mValues.size(); ++i)
        if (!(mValues[i] > mValues[i - 1]))
            throw std::invalid_argument("TablePotardMapping: table is not striclty increasing.");
    mValues.push_back(mValues.back());
}

float TablePotardMapping::Map(float x) const
{
    // Held at the ends: a position outside [0, 1] (or NaN) never indexes outside the table.
    if (!(x > 0.0f))
        x = 0.0f;
    else if (x > 1.0f)
        x = 1.0f;
    const float t = static_cast<float>(GetSize() - 1) * x;
    const auto i = static_cast<std::size_t>(t);
    return mValues[i] + (mValues[i + 1] - mValues[i]) * (t - static_cast<float>(i));
}

float TablePotardMapping::Unmap(float v) const
{
    const std::size_t n = GetSize();
    const auto end = mValues.begin() + static_cast<std::ptrdiff_t>(n);
    const auto p = static_cast<std::size_t>(std::lower_bound(mValues.begin(), end, v) - mValues.begin());
    if (p == 0)
        return 0.0f;
    if (p >= n) // above the last value (also the whole range of a one-value table)
        return 1.0f;
    const float segment = (v - mValues[p - 1]) / (mValues[p] - mValues[p - 1]);
    return (static_cast<float>(p - 1) + segment) / static_cast<float>(n - 1);
}

void TablePotardMapping::MapBlock(float* values, unsigned count) const
{
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = Simd::Set(1.0f);
    const __m128 scale = Simd::Set(static_cast<float>(GetSize() - 1));
    const float* table = mValues.data();
    Simd::ForEachBlock(
        values, count,
        [&](__m128 x) {
            // max(x, 0) first turns NaN into 0 (maxps answers its second operand for NaN).
            x = _mm_min_ps(_mm_max_ps(x, zero), one);
            const __m128 t = _mm_mul_ps(x, scale);
            const __m128i index = _mm_cvttps_epi32(t);
            const __m128 fraction = _mm_sub_ps(t, _mm_cvtepi32_ps(index));
            alignas(16) int32_t i[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(i), index);
            const __m128 low = _mm_setr_ps(table[i[0]], table[i[1]], table[i[2]], table[i[3]]);
            const __m128 high = _mm_setr_ps(table[i[0] + 1], table[i[1] + 1], table[i[2] + 1], table[i[3] + 1]);
            return _mm_add_ps(low, _mm_mul_ps(_mm_sub_ps(high, low), fraction));
        },
        [this](float x) { return Map(x); });
}

bool IsTableMapping(const IPotardMapping& mapping) { return dynamic_cast<const TablePotardMapping*>(&mapping) != nullptr; }

} // namespace Korvane::MappingTools
