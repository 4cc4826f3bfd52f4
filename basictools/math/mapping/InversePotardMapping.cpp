#include "math/mapping/InversePotardMapping.h"

#include "CException.h"

namespace Korvane::MappingTools
{

InversePotardMapping::InversePotardMapping(float a, float b)
{
    if (!((a > 0.0f && b > 0.0f) || (a < 0.0f && b < 0.0f)))
        KORVANE_THROW("Inverse Mapping range should not cross 0 value");
    if (!(a < b))
        KORVANE_THROW("Max value must be bigger than min value");
    mLower = a;
    mInvUpper = 1.0f / b;
    mUpper = b;
    mInvLower = 1.0f / a;
}

float InversePotardMapping::Map(float x) const
{
    const float y = 1.0f / ((mInvLower - mInvUpper) * x + mInvUpper);
    return (y - mLower) / (mUpper - mLower);
}

float InversePotardMapping::Unmap(float v) const
{
    const float r = (mUpper - mLower) * v + mLower;
    return (1.0f / r - mInvUpper) / (mInvLower - mInvUpper);
}

} // namespace Korvane::MappingTools
