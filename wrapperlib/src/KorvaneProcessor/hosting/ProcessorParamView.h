#pragma once
// What the processor hosting reads of a parameter's description to address and scale its value.

#include <cstdint>
#include <optional>
#include <string_view>

namespace Korvane::WrapperLib
{
/// The processor binding and discrete-value mapping of one parameter, as the handlers need it.
/// Built from a parameter descriptor by the caller; refers to the descriptor's storage.
struct ProcessorParamView
{
    std::string_view mName;
    int32_t mProcessorParamId = -1;              ///< -1: not bound
    std::optional<uint32_t> mPreProcessorParamId; ///< present for pre-processor or shared bindings
    int32_t mProcessorSelector = 0;               ///< 1: the pre-processor
    bool mIsDiscrete = false;
    bool mHasItemList = false;
    uint32_t mLabelCount = 0;                     ///< labels of the item list
    const int32_t* mProcessorValues = nullptr;    ///< one processor value per label
    uint32_t mProcessorValueCount = 0;
    bool mValuesFollowIndex = true;               ///< the processor value is the label index itself
    float mProcessorScale = 1.0f;                 ///< the processor receives value * scale + offset
    float mProcessorOffset = 0.0f;
};
} // namespace Korvane::WrapperLib
