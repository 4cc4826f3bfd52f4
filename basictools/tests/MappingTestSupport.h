#pragma once

// The mapping tests build their holders from mapping tags, as the parameter XML names them.

#include "math/mapping/PotardMappingUtils.h"

#include <string>

namespace MappingTest
{
/// The holder of the curve a tag names, over 0..1; throws CException for a tag it does not know.
inline Korvane::MappingTools::PotardMappingHolder FromTag(const std::string& tag)
{
    Korvane::MappingTools::PotardMappingHolder holder;
    Korvane::MappingTools::PotardMappingUtils::CreateMappingFromName(holder, tag, -1, 0.0f, 1.0f);
    return holder;
}
} // namespace MappingTest
