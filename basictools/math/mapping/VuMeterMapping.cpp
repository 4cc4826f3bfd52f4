#include "math/mapping/VuMeterMapping.h"

#include <cmath>

namespace Korvane::MappingTools
{

float VuMeterMapping::Map(float position) const { return position == 1.0f ? 1.0f : 0.0f; }

float VuMeterMapping::Unmap(float v) const
{
    const float a = exp2f(-9.965784f * v); // 1000^-v
    float b;
    if (a > 0.1f)
        b = 1.0f - 1.5f * v;
    else if (a > 0.031622775f)
        b = 0.9f - 1.2f * v;
    else if (a > 0.01f)
        b = 0.75f - 0.90000004f * v;
    else if (a > 0.0031622776f)
        b = 0.45f - 0.45000002f * v;
    else if (a > 0.001f)
        b = 0.2f - 0.15f * v;
    else if (a > 0.00031622776f)
        b = 0.35f - 0.3f * v;
    else
        b = 0.0f;
    return 1.0f - b;
}

} // namespace Korvane::MappingTools
