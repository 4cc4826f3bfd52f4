#include "math/mapping/MixerTimeMapping.h"
#include "math/mapping/TimeTableCurve.h"

namespace Korvane::MappingTools
{
namespace
{
constexpr float kMixerTimes[10] = {0.0f,        0.0014065391f, 0.0041949414f, 0.008587291f, 0.019222703f,
                                   0.03842073f, 0.09179519f,   0.28584823f,   0.55262184f,  1.0f};
constexpr std::size_t kMixerSegments = 9;
} // namespace

float MixerTimeMapping::Map(float position) const
{
    return TimeTable::Map(kMixerTimes, kMixerSegments, position);
}

float MixerTimeMapping::Unmap(float value) const
{
    return TimeTable::Unmap(kMixerTimes, kMixerSegments, 0.11111111f, value);
}

} // namespace Korvane::MappingTools
