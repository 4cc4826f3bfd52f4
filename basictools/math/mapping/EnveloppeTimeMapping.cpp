#include "math/mapping/EnveloppeTimeMapping.h"
#include "math/mapping/TimeTableCurve.h"

namespace Korvane::MappingTools
{
namespace
{
constexpr float kEnvelopeTimes[21] = {
    0.0f,        0.00027507564f, 0.0010502888f, 0.0021755984f, 0.0035509765f, 0.005501513f, 0.008077221f,
    0.01192828f, 0.017554827f,   0.025682062f,  0.037835404f,  0.049538624f,  0.07797144f,  0.09225037f,
    0.1501913f,  0.19727924f,    0.29808196f,   0.37982947f,   0.5333717f,    0.6857886f,   1.0f};
constexpr std::size_t kSegments = 20;
} // namespace

float EnveloppeTimeMapping::Map(float position) const
{
    return TimeTable::Map(kEnvelopeTimes, kSegments, position);
}

float EnveloppeTimeMapping::Unmap(float value) const
{
    return TimeTable::Unmap(kEnvelopeTimes, kSegments, 0.05f, value);
}

} // namespace Korvane::MappingTools
