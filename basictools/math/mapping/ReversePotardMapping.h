#pragma once
// The reversed curve: position 0 is the value 1.

#include "math/mapping/IPotardMapping.h"

namespace Korvane::MappingTools
{

/// Value = 1 - position.
class ReversePotardMapping : public IPotardMapping
{
public:
    float Map(float position) const override;
    float Unmap(float value) const override;
    void MapBlock(float* values, unsigned count) const override;
};

} // namespace Korvane::MappingTools
