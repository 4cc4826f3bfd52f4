#pragma once
// The level-meter curve.

#include "math/mapping/IPotardMapping.h"

namespace Korvane::MappingTools
{

/// Unmap turns a level into a meter position (piecewise linear over 1000^-v thresholds);
/// Map only answers 1 for the position 1 and 0 otherwise.
class VuMeterMapping : public IPotardMapping
{
public:
    float Map(float position) const override;
    float Unmap(float value) const override;
};

} // namespace Korvane::MappingTools
