#include "math/mapping/ReversePotardMapping.h"
#include "math/mapping/SimdMath.h"

namespace Korvane::MappingTools
{

float ReversePotardMapping::Map(float position) const { return 1.0f - position; }

float ReversePotardMapping::Unmap(float value) const { return 1.0f - value; }

void ReversePotardMapping::MapBlock(float* values, unsigned count) const
{
    const __m128 one = Simd::Set(1.0f);
    Simd::ForEachBlock(values, count, [&](__m128 x) { return _mm_sub_ps(one, x); },
                       [this](float x) { return Map(x); });
}

} // namespace Korvane::MappingTools
