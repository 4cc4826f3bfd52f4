#pragma once
// A custom curve defined by a strictly increasing table of values.

#include "math/mapping/IPotardMapping.h"

#include <vector>

namespace Korvane::MappingTools
{

/// Linear interpolation over n equally spaced table values (position 0 -> first value,
/// position 1 -> last value), in its own units. Positions outside [0, 1] are held at the ends;
/// Unmap is held at 0 below the first value and at 1 above the last.
class TablePotardMapping : public IPotardMappingCustom
{
public:
    /// Takes the table over. Throws std::invalid_argument for an empty table or one that is
    /// not strictly increasing.
    explicit TablePotardMapping(std::vector<float> values);

    float Map(float position) const override;
    float Unmap(float value) const override;
    void MapBlock(float* values, unsigned count) const override;
    bool HasOwnRange() const override { return true; }
    float GetRangeMin() const override { return mValues.front(); }
    float GetRangeMax() const override { return mValues[mValues.size() - 2]; }

    /// Number of table values (without the guard copy of the last one).
    std::size_t GetSize() const { return mValues.size() - 1; }

private:
    // n values followed by one more copy of the last, so that position 1 reads a valid neighbour.
    std::vector<float> mValues;
};

/// True only for a table curve, whose Map answers the final value from its table. Not the same
/// as HasOwnRange, which the harmonic and semitone curves also answer true. A free function
/// beside the table curve, so that the curve interface every unit sees stays as it is.
bool IsTableMapping(const IPotardMapping& mapping);

} // namespace Korvane::MappingTools
