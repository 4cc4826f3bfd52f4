#pragma once
// The exponential curve mirrored around the centre 0.5.

#include "math/mapping/IPotardMapping.h"

namespace Korvane::MappingTools
{

/// Exponential on each side of 0.5, flat at the centre; s = 1 / (exp(k) - 1).
class BipolarExpPotardMapping : public IPotardMapping
{
public:
    BipolarExpPotardMapping(float steepness, float scale) : mSteepness(steepness), mScale(scale) {}
    float Map(float position) const override;
    float Unmap(float value) const override;
    float GetOrder() const override { return mSteepness; }
    void MapBlock(float* values, unsigned count) const override;

private:
    float mSteepness;
    float mScale;
};

} // namespace Korvane::MappingTools
