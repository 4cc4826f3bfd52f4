#pragma once
// The synthesizer's LFO rate curve: 0.018 Hz to about 88.5 Hz on an exponential.

#include <math/mapping/IPotardMapping.h>

namespace Korvane::QuartonyxEditor
{
class LfoFrequencyCurve : public MappingTools::IPotardMappingCustom
{
public:
    float Map(float x) const override;
    float Unmap(float y) const override;
    float GetMinValue() const override { return 0.0f; }
    float GetMaxValue() const override { return 1.0f; }
};
} // namespace Korvane::QuartonyxEditor
