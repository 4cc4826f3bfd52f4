#pragma once
// The power curve mirrored around the centre 0.5.

#include "math/mapping/IPotardMapping.h"

namespace Korvane::MappingTools
{

/// With u = 2 position - 1: value = 0.5 + 0.5 sign(u) |u|^p.
class BipolarPolynomialPotardMapping : public IPotardMapping
{
public:
    explicit BipolarPolynomialPotardMapping(float power) : mPower(power) {}
    float Map(float position) const override;
    float Unmap(float value) const override;
    float GetOrder() const override { return mPower; }

private:
    float mPower;
};

} // namespace Korvane::MappingTools
