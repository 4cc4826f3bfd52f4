#include "math/mapping/LinearPotardMapping.h"

namespace Korvane::MappingTools
{

float LinearPotardMapping::Map(float position) const { return position; }

float LinearPotardMapping::Unmap(float value) const { return value; }

void LinearPotardMapping::MapBlock(float*, unsigned) const {}

} // namespace Korvane::MappingTools
