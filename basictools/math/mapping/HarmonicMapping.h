#pragma once
// The harmonic-ratio curve from 1/n through 1 to n.

#include "math/mapping/IPotardMapping.h"

namespace Korvane::MappingTools
{

/// Runs from 1/n at position 0 through 1 at the centre to n at position 1, in its own units.
class HarmonicMapping : public IPotardMapping
{
public:
    explicit HarmonicMapping(float order) : mOrder(order) {}
    float Map(float position) const override;
    float Unmap(float value) const override;
    float GetOrder() const override { return mOrder; }
    bool HasOwnRange() const override { return true; }
    void MapBlock(float* values, unsigned count) const override;

private:
    float mOrder;
};

} // namespace Korvane::MappingTools
