#pragma once
// The mirrored power curve 1 - (1 - x)^p.

#include "math/mapping/IPotardMapping.h"

namespace Korvane::MappingTools
{

/// Value = 1 - (1 - position)^p.
class InvPolynomialPotardMapping : public IPotardMapping
{
public:
    explicit InvPolynomialPotardMapping(float power) : mPower(power) {}
    float Map(float position) const override;
    float Unmap(float value) const override;
    float GetOrder() const override { return mPower; }
    void MapBlock(float* values, unsigned count) const override;

private:
    float mPower;
};

} // namespace Korvane::MappingTools
