#pragma once
// The rule by which fractions of encoder turns add up to whole steps.

#include <cstdint>

namespace Korvane::JuceKorvaneLib
{
/// Adds `fraction` to `remainder`; at 0.55 or more the step gains one (the remainder loses one),
/// at -0.55 or less it loses one. Answers the whole step.
inline int32_t TakeWholeSteps(float& remainder, int32_t step, float fraction)
{
    remainder += fraction;
    if (remainder >= 0.55f)
    {
        remainder -= 1.0f;
        ++step;
    }
    else if (remainder <= -0.55f)
    {
        remainder += 1.0f;
        --step;
    }
    return step;
}
} // namespace Korvane::JuceKorvaneLib
