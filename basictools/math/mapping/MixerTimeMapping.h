#pragma once
// The mixer-time curve: a fixed table of 10 normalised times.

#include "math/mapping/IPotardMapping.h"

namespace Korvane::MappingTools
{

/// Piecewise-linear over a fixed 10-entry table of normalised times; held at 0 and 1.
class MixerTimeMapping : public IPotardMapping
{
public:
    float Map(float position) const override;
    float Unmap(float value) const override;
};

} // namespace Korvane::MappingTools
