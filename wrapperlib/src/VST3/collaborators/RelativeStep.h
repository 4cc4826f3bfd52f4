#pragma once
// A relative change from an encoder or a button.

#include <cstdint>

namespace Korvane::WrapperLib
{
/// An amount in 1/127 of a parameter's range.
struct RelativeStep
{
    int32_t mSteps = 0;
    float mFraction = 0.0f;
};
} // namespace Korvane::WrapperLib
