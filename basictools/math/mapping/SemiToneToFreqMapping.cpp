#include "math/mapping/SemiToneToFreqMapping.h"

#include <cmath>

namespace Korvane::MappingTools
{

SemiToneToFreqMapping::SemiToneToFreqMapping(float baseFrequency, float valueCount)
    : mBaseFrequency(baseFrequency),
      mStepsMinusOne(valueCount - 1.0f),
      mTwelfth(0.083333336f),
      mInvBaseFrequency(1.0f / baseFrequency),
      mInvStepsMinusOne(1.0f / (valueCount - 1.0f))
{
}

float SemiToneToFreqMapping::Map(float x) const
{
    return mBaseFrequency * exp2f(x * mStepsMinusOne * mTwelfth);
}

float SemiToneToFreqMapping::Unmap(float v) const
{
    return 12.0f * log2f(v * mInvBaseFrequency) * mInvStepsMinusOne;
}

} // namespace Korvane::MappingTools
