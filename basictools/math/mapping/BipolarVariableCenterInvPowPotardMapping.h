#pragma once
// Power curves on both sides of a movable centre c.

#include "math/mapping/IPotardMapping.h"

namespace Korvane::MappingTools
{

/// Below c: c (x/c)^p; above c: c + (1 - c)(1 - (1 - (x - c)/(1 - c))^p). Maps c to itself.
class BipolarVariableCenterInvPowPotardMapping : public IPotardMapping
{
public:
    BipolarVariableCenterInvPowPotardMapping(float power, float center) : mPower(power), mCenter(center) {}
    float Map(float position) const override;
    float Unmap(float value) const override;
    float GetOrder() const override { return mPower; }
    float GetCenter() const override { return mCenter; }
    void MapBlock(float* values, unsigned count) const override;

private:
    float mPower;
    float mCenter;
};

} // namespace Korvane::MappingTools
