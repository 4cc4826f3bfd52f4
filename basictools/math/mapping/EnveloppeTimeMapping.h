#pragma once
// The envelope-time curve: a fixed table of 21 normalised times.

#include "math/mapping/IPotardMapping.h"

namespace Korvane::MappingTools
{

/// Piecewise-linear over a fixed 21-entry table of normalised envelope times; held at 0 and 1.
class EnveloppeTimeMapping : public IPotardMapping
{
public:
    float Map(float position) const override;
    float Unmap(float value) const override;
};

} // namespace Korvane::MappingTools
