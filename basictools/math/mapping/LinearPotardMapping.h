#pragma once
// The identity curve: the value is the position.

#include "math/mapping/IPotardMapping.h"

namespace Korvane::MappingTools
{

/// Value = position.
class LinearPotardMapping : public IPotardMapping
{
public:
    float Map(float position) const override;
    float Unmap(float value) const override;
    void MapBlock(float* values, unsigned count) const override;
};

} // namespace Korvane::MappingTools
