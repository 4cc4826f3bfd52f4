#pragma once
// The synthesizer's LFO rate curve: 0.018 Hz to about 88.5 Hz on an exponential.

#include <math/mapping/IPotardMapping.h>

namespace Korvane::MappingTools
{
/// y = 0.018 e^(8.5 x) for a knob position x in [0, 1]; Unmap is its inverse, 0 for a frequency
/// of 0 or below (and for NaN).
class QuartonyxLfoFrequencyMapping : public IPotardMappingCustom
{
public:
    float Map(float x) const override;
    float Unmap(float y) const override;
    /// Map gives the rate in Hz itself: a parameter's holder neither scales it nor clamps a rate
    /// above 1 Hz before Unmap.
    bool HasOwnRange() const override { return true; }
    float GetRangeMin() const override { return 0.0f; }
    float GetRangeMax() const override { return 1.0f; }
};
} // namespace Korvane::MappingTools
