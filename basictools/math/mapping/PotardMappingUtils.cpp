#include "math/mapping/PotardMappingUtils.h"

#include "CException.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace Korvane::MappingTools
{
namespace
{
// Fixed steepness of the "PotA" exponential and its scale 1 / (exp(k) - 1) in float.
constexpr float kPotASteepness = 4.429489f;
constexpr float kPotAScale = 0.012064393f;

float ExponentialScale(float steepness) { return 1.0f / (expf(steepness) - 1.0f); }

struct TagName
{
    const char* name;
    unsigned type;
};

// Names whose arguments are never parsed.
constexpr TagName kFixedNames[] = {
    {"PotA", kMappingPotA}, {"EnveloppeTime", kMappingEnveloppeTime}, {"MixerTime", kMappingMixerTime},
    {"VuMeter", kMappingVuMeter}};

// Names that take order and center from the tag.
constexpr TagName kArgumentNames[] = {{"linear", kMappingLinear},
                                      {"reverse", kMappingReverse},
                                      {"X", kMappingPolynomial},
                                      {"InvX", kMappingInvPolynomial},
                                      {"Exp", kMappingExponential},
                                      {"BipolarExp", kMappingBipolarExp},
                                      {"BipolarX", kMappingBipolarPolynomial},
                                      {"BipolarVariableCenterInvPow", kMappingBipolarVariableCenterInvPow},
                                      {"Harmonic", kMappingHarmonic},
                                      {"PiecewiseLinear", kMappingPiecewiseLinear},
                                      {"Inverse", kMappingInverse},
                                      {"StToFreq", kMappingSemiToneToFreq}};

void Finish(PotardMappingHolder& holder, int32_t precision, float min, float max)
{
    holder.mMin = min;
    holder.mMax = max;
    holder.mPrecision = precision;
    holder.mFineTunePrecision = precision;
    holder.mFlipped = false;
}
} // namespace

void PotardMappingUtils::EmplaceMapping(PotardMappingHolder& holder, unsigned type, float order, float center)
{
    switch (type)
    {
    case kMappingLinearUnit:
    case kMappingLinear: holder.Emplace(LinearPotardMapping()); break;
    case kMappingPolynomial: holder.Emplace(PolynomialPotardMapping(order)); break;
    case kMappingInvPolynomial: holder.Emplace(InvPolynomialPotardMapping(order)); break;
    case kMappingExponential: holder.Emplace(ExponentialPotardMapping(order, ExponentialScale(order))); break;
    case kMappingBipolarExp: holder.Emplace(BipolarExpPotardMapping(order, ExponentialScale(order))); break;
    case kMappingBipolarPolynomial: holder.Emplace(BipolarPolynomialPotardMapping(order)); break;
    case kMappingBipolarVariableCenterInvPow:
        holder.Emplace(BipolarVariableCenterInvPowPotardMapping(order, center));
        break;
    case kMappingPotA: holder.Emplace(ExponentialPotardMapping(kPotASteepness, kPotAScale)); break;
    case kMappingEnveloppeTime: holder.Emplace(EnveloppeTimeMapping()); break;
    case kMappingMixerTime: holder.Emplace(MixerTimeMapping()); break;
    case kMappingVuMeter: holder.Emplace(VuMeterMapping()); break;
    case kMappingHarmonic: holder.Emplace(HarmonicMapping(order)); break;
    case kMappingReverse: holder.Emplace(ReversePotardMapping()); break;
    case kMappingPiecewiseLinear: holder.Emplace(PiecewiseLinearPotardMapping(order)); break;
    case kMappingInverse: holder.Emplace(InversePotardMapping(order, center)); break;
    case kMappingSemiToneToFreq: holder.Emplace(SemiToneToFreqMapping(order, center)); break;
    default: KORVANE_THROW("Potard Mapping not found.");
    }
}

void PotardMappingUtils::CreateMapping(PotardMappingHolder& holder, unsigned type, int32_t precision, float min,
                                       float max, float order, float center)
{
    EmplaceMapping(holder, type, order, center);
    Finish(holder, precision, min, max);
    if (type == kMappingLinearUnit)
    {
        holder.mMin = 0.0f;
        holder.mMax = 1.0f;
    }
}

void PotardMappingUtils::ParseMappingTag(const std::string& tag, float& order, float& center)
{
    const auto open = tag.rfind('(');
    if (open == std::string::npos)
    {
        order = 1.0f;
        center = 0.5f;
        return;
    }
    try
    {
        // From after "(" up to, not including, the tag's last character (the closing parenthesis).
        const std::string arguments = open + 1 < tag.size() ? tag.substr(open + 1, tag.size() - open - 2) : "";
        const auto comma = arguments.rfind(',');
        if (comma != std::string::npos)
        {
            order = std::stof(arguments.substr(0, comma));
            center = std::stof(arguments.substr(comma + 1));
        }
        else
        {
            order = std::stof(arguments);
            center = 0.5f;
        }
    }
    catch (const std::exception&)
    {
        KORVANE_THROW("Not well formed mapping tag " + tag +
                      " - Expected: Type(Order,Center), where order is a float and type can be "
                      "X,InvX,Exp,BipolarExp,BipolarX");
    }
}

void PotardMappingUtils::CreateMappingFromName(PotardMappingHolder& holder, const std::string& tag,
                                               int32_t precision, float min, float max)
{
    const auto open = tag.rfind('(');
    const std::string name = open == std::string::npos ? tag : tag.substr(0, open);

    for (const auto& fixed : kFixedNames)
    {
        if (name == fixed.name)
        {
            EmplaceMapping(holder, fixed.type, 0.0f, 0.0f);
            Finish(holder, precision, min, max);
            return;
        }
    }

    float order = 1.0f;
    float center = 0.5f;
    ParseMappingTag(tag, order, center);
    for (const auto& known : kArgumentNames)
    {
        if (name == known.name)
        {
            EmplaceMapping(holder, known.type, order, center);
            Finish(holder, precision, min, max);
            return;
        }
    }
    KORVANE_THROW("Potard Mapping not found " + tag);
}

std::string FloatToString(int32_t precision, float value)
{
    int32_t p = precision;
    if (p < 0)
    {
        const float magnitude = fabsf(value);
        if (std::isnan(magnitude) || magnitude < 0.0005f)
            p = 2;
        else if (magnitude < 1.0f)
            p = 3;
        else if (magnitude < 10.0f)
            p = 2;
        else if (magnitude < 100.0f)
            p = 1;
        else
            p = 0;
    }
    if (p > 9)
        p = 9; // 10^p must fit the 32-bit scale
    int32_t scaleInt = 1;
    for (int32_t i = 0; i < p; ++i)
        scaleInt *= 10;
    const auto scale = static_cast<float>(scaleInt);
    float rounded = roundf(value * scale) / scale;
    if (fabsf(rounded) < 1.1920929e-7f)
        rounded = 0.0f;
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%.*f", p, static_cast<double>(rounded));
    return buffer;
}

} // namespace Korvane::MappingTools
