#pragma once
// Semitone steps to frequency: F 2^(x (N - 1) / 12).

#include "math/mapping/IPotardMapping.h"

namespace Korvane::MappingTools
{

/// Frequency F at position 0, raised by N - 1 semitones at position 1 (in its own units).
class SemiToneToFreqMapping : public IPotardMapping
{
public:
    SemiToneToFreqMapping(float baseFrequency, float valueCount);
    float Map(float position) const override;
    float Unmap(float value) const override;
    float GetOrder() const override { return mBaseFrequency; }
    float GetCenter() const override { return mStepsMinusOne + 1.0f; }
    bool HasOwnRange() const override { return true; }

private:
    float mBaseFrequency;
    float mStepsMinusOne;
    float mTwelfth;
    float mInvBaseFrequency;
    float mInvStepsMinusOne;
};

} // namespace Korvane::MappingTools
