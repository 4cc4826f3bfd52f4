#include "widgets/functions/FunctionPointRecord.h"

#include <algorithm>
#include <cstring>

namespace Korvane::JuceKorvaneLib
{

void InitPointRecord(FunctionPointRecord& record)
{
    record.count = 0;
    for (auto& point : record.points)
        point = FunctionPointValues {};
}

void ReadPointRecord(const void* data, std::size_t length, FunctionPointRecord& record)
{
    InitPointRecord(record);
    if (data != nullptr)
        std::memcpy(static_cast<void*>(&record), data, std::min(length, FunctionPointRecord::kSize));
}

std::vector<FunctionPointValues> PointsInUse(const FunctionPointRecord& record, std::size_t blockLength)
{
    const std::size_t held = blockLength < 4 ? 0 : std::min<std::size_t>((blockLength - 4) / 12, FunctionPointRecord::kMaxPoints);
    const std::size_t count = std::min<std::size_t>(record.count, held);
    return {record.points, record.points + count};
}

} // namespace Korvane::JuceKorvaneLib
