#pragma once
// The item list of discrete parameters: texts and the values the processor receives.

#include <cstdint>
#include <string>
#include <vector>

namespace Korvane::WrapperLib
{

/// One item list of an instrument, owned by its ParameterDescriptors; descriptors point at
/// mItems.
struct ParamItemList
{
    std::vector<std::string> mItems;
    std::vector<int32_t> mProcessorValues;
    bool mFlag = true;
};

/// The shared empty item vector that stands for "no items".
const std::vector<std::string>& EmptyItemList();

} // namespace Korvane::WrapperLib
