#pragma once
// The curve whose reciprocal is linear in the position.

#include "math/mapping/IPotardMapping.h"

namespace Korvane::MappingTools
{

/// The reciprocal of the value between a and b is linear in the position; the result is
/// normalised: 1 (the value b) at position 0, 0 (the value a) at position 1.
class InversePotardMapping : public IPotardMapping
{
public:
    /// Throws CException unless a and b have the same sign (neither 0) and a < b.
    InversePotardMapping(float lowerBound, float upperBound);
    float Map(float position) const override;
    float Unmap(float value) const override;
    float GetOrder() const override { return mLower; }
    float GetCenter() const override { return mUpper; }

private:
    float mLower;
    float mInvUpper;
    float mUpper;
    float mInvLower;
};

} // namespace Korvane::MappingTools
