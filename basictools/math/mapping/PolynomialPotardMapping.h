#pragma once
// The power curve x^p.

#include "math/mapping/IPotardMapping.h"

namespace Korvane::MappingTools
{

/// Value = position^p.
class PolynomialPotardMapping : public IPotardMapping
{
public:
    explicit PolynomialPotardMapping(float power) : mPower(power) {}
    float Map(float position) const override;
    float Unmap(float value) const override;
    float GetOrder() const override { return mPower; }
    void MapBlock(float* values, unsigned count) const override;

private:
    float mPower;
};

} // namespace Korvane::MappingTools
