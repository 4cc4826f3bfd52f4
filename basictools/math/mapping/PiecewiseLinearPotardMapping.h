#pragma once
// Two straight segments meeting at (0.75, c).

#include "math/mapping/IPotardMapping.h"

namespace Korvane::MappingTools
{

/// Straight from (0, 0) to (0.75, c), then to (1, 1).
class PiecewiseLinearPotardMapping : public IPotardMapping
{
public:
    explicit PiecewiseLinearPotardMapping(float valueAtThreeQuarters) : mValueAtThreeQuarters(valueAtThreeQuarters) {}
    float Map(float position) const override;
    float Unmap(float value) const override;
    float GetOrder() const override { return mValueAtThreeQuarters; }

private:
    float mValueAtThreeQuarters;
};

} // namespace Korvane::MappingTools
