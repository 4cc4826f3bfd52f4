#pragma once
// The point record of a function editor whose points live in a data parameter.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

/// One point: x from the left (0) to the right (1) edge of the plotting area, y from the bottom
/// (0) to the top (1), and the bend of its segment (0.5: straight).
struct FunctionPointValues
{
    float x = 0.0f;
    float y = 0.0f;
    float curve = 0.5f;
};

/// The parameter's block: a count (at most kMaxPoints) then kMaxPoints points, little-endian,
/// without gaps: 868 bytes.
struct FunctionPointRecord
{
    static constexpr uint32_t kMaxPoints = 72;
    static constexpr std::size_t kSize = 4 + kMaxPoints * 12;

    uint32_t count = 0;
    FunctionPointValues points[kMaxPoints];
};
static_assert(sizeof(FunctionPointRecord) == FunctionPointRecord::kSize, "the record is the parameter's block");

/// The record's initial content: no point in use, every entry (0, 0, 0.5); any former content
/// (a count included) is overwritten.
void InitPointRecord(FunctionPointRecord& record);
/// The record from a parameter's block: a shorter block leaves the missing bytes initial.
void ReadPointRecord(const void* data, std::size_t length, FunctionPointRecord& record);
/// The points in use: the count is limited to kMaxPoints and to the entries the block held (a
/// preset or host block may say more than it carries).
std::vector<FunctionPointValues> PointsInUse(const FunctionPointRecord& record, std::size_t blockLength);

} // namespace Korvane::JuceKorvaneLib
