#pragma once
// Creators of mapping curves from type codes and mapping tags, and the value formatter.

#include "math/mapping/PotardMappingHolder.h"

#include <cstdint>
#include <string>

namespace Korvane::MappingTools
{

/// Mapping type codes of CreateMapping and EmplaceMapping.
enum PotardMappingType : unsigned
{
    kMappingLinearUnit = 0, // linear over [0, 1] whatever the range given
    kMappingLinear = 1,
    kMappingPolynomial = 2,
    kMappingInvPolynomial = 3,
    kMappingExponential = 4,
    kMappingBipolarExp = 5,
    kMappingBipolarPolynomial = 6,
    kMappingBipolarVariableCenterInvPow = 7,
    kMappingPotA = 8,
    kMappingEnveloppeTime = 9,
    kMappingMixerTime = 10,
    kMappingVuMeter = 11,
    kMappingHarmonic = 12,
    kMappingReverse = 13,
    kMappingPiecewiseLinear = 14,
    kMappingInverse = 15,
    kMappingSemiToneToFreq = 16
};

namespace PotardMappingUtils
{
/// Fills `holder` with the curve of `type` (see PotardMappingType), the range, both precisions
/// and clear flags. Throws CException "Potard Mapping not found." for a type above 16 and the
/// range errors of the Inverse curve; the holder is unchanged when it throws.
void CreateMapping(PotardMappingHolder& holder, unsigned type, int32_t precision, float min, float max, float order,
                   float center);

/// Fills `holder` from a mapping tag "Name", "Name(order)" or "Name(order,center)".
/// Throws CException for a malformed argument text or an unknown name; the holder is unchanged
/// when it throws.
void CreateMappingFromName(PotardMappingHolder& holder, const std::string& tag, int32_t precision, float min,
                           float max);

/// Reads order and center from a tag's parenthesised arguments (defaults 1 and 0.5).
void ParseMappingTag(const std::string& tag, float& order, float& center);

/// Builds the curve of `type` into the holder's storage; range, precisions and flags untouched.
void EmplaceMapping(PotardMappingHolder& holder, unsigned type, float order, float center);
} // namespace PotardMappingUtils

/// Renders a shown value with `precision` decimals (-1: chosen from the magnitude), rounding
/// half away from zero and never showing "-0". Precisions above 9 are treated as 9.
std::string FloatToString(int32_t precision, float value);

} // namespace Korvane::MappingTools
