#pragma once
// The exponential curve (exp(k x) - 1) s running from 0 to 1.

#include "math/mapping/IPotardMapping.h"

namespace Korvane::MappingTools
{

/// Value = (exp(k position) - 1) s, with s = 1 / (exp(k) - 1) computed by the creator.
class ExponentialPotardMapping : public IPotardMapping
{
public:
    ExponentialPotardMapping(float steepness, float scale) : mSteepness(steepness), mScale(scale) {}
    float Map(float position) const override;
    float Unmap(float value) const override;
    float GetOrder() const override { return mSteepness; }
    void MapBlock(float* values, unsigned count) const override;

private:
    float mSteepness;
    float mScale;
};

} // namespace Korvane::MappingTools
