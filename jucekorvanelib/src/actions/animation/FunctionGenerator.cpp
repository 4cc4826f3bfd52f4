#include "actions/animation/FunctionGenerator.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"

#include <CException.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::ParametersAttributes;
using DeclarativeUI::SParameterAttribute;

namespace
{
constexpr const char* kFunctionNames[] = {"square",    "linear",   "exponential", "sine",
                                          "cosine",    "pure-sine", "pure-cosine", "random"};
constexpr float kTwoPi = 6.2831855f;

const rapidxml::xml_attribute<char>* RequiredGeneratorAttribute(const rapidxml::xml_node<char>& node,
                                                               const char* name)
{
    const auto* attribute = node.first_attribute(name);
    RequireAttribute(attribute, KORVANE_FILE, __LINE__, name);
    return attribute;
}
} // namespace

FunctionGenerator::FunctionGenerator(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                     const std::vector<uint32_t>& paramIds, const Settings& settings, bool start)
    : IViewControlled(generator, paramIds, nullptr), ISmartComponentListener(name),
      mCurrentValue(settings.reversed ? settings.maxValue : settings.minValue), mIncrementTimeMs(settings.incrementTimeMs),
      mFunctionTimeMs(settings.functionTimeMs), mMaxTimeMs(settings.maxTimeMs), mReversed(settings.reversed),
      mMinValue(settings.minValue), mMaxValue(settings.maxValue),
      mNbIncrements(settings.functionTimeMs / std::max(1, settings.incrementTimeMs)), mFunctionType(settings.type),
      mConfiguredType(settings.type)
{
    if (start)
        startTimer(std::max(1, mIncrementTimeMs));
}

FunctionGenerator::~FunctionGenerator()
{
    stopTimer();
}

int FunctionGenerator::FunctionTypeOf(const std::string& name)
{
    for (int i = 0; i < static_cast<int>(std::size(kFunctionNames)); ++i)
        if (name == kFunctionNames[i])
            return i;
    return -1;
}

std::unique_ptr<FunctionGenerator> FunctionGenerator::Create(const rapidxml::xml_node<char>& node,
                                                             const std::string& name, DeclarativeUI::SShared& shared)
{
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    std::vector<uint32_t> ids = parameters.ids;
    if (ids.empty() && parameters.id != SParameterAttribute::kNoParameter)
        ids.push_back(parameters.id);

    Settings settings;
    settings.incrementTimeMs = std::atoi(RequiredGeneratorAttribute(node, "increment-time")->value());
    settings.functionTimeMs = std::atoi(RequiredGeneratorAttribute(node, "function-time")->value());
    // The increment time divides the period: below 1 ms there would be no increment to count.
    if (settings.incrementTimeMs < 1 || settings.incrementTimeMs >= settings.functionTimeMs / 2)
        KORVANE_THROW("Invalid increment time for this action");
    const std::string typeName = RequiredGeneratorAttribute(node, "function-type")->value();
    const int type = FunctionTypeOf(typeName);
    if (type < 0)
        KORVANE_THROW("Invalid function type : " + typeName);
    settings.type = static_cast<FunctionType>(type);
    if (const auto* reverse = node.first_attribute("reverse"))
        settings.reversed = XmlTools::ParseBool(reverse->value(), "function-generator", "reverse");
    if (const auto* maxTime = node.first_attribute("max-time"))
        settings.maxTimeMs = std::atoi(maxTime->value());
    if (const auto* minimum = node.first_attribute("min-val"))
    {
        const float low = static_cast<float>(std::atof(minimum->value()));
        const float high = static_cast<float>(std::atof(RequiredGeneratorAttribute(node, "max-val")->value()));
        if (high < low)
            KORVANE_THROW("Invalid range : min is higher than max");
        settings.minValue = std::max(low, 0.0f);
        settings.maxValue = std::min(high, 1.0f);
    }
    if (ids.size() > 2)
        KORVANE_THROW("Too many parameters attached to this function, only 2 parameters can be used");
    return std::make_unique<FunctionGenerator>(name, shared.mGenerator, ids, settings);
}

float FunctionGenerator::RestartValue() const
{
    const float low = mMinValue;
    const float high = mMaxValue;
    switch (mFunctionType)
    {
    case kCosine:
        return high;
    case kSine:
        return (high - low) * 0.5f + low;
    case kSquare:
        return mCurrentValue == low ? high : low;
    default:
        return mReversed ? high : low;
    }
}

float FunctionGenerator::ValueAt(int counter) const
{
    const float low = mMinValue;
    const float high = mMaxValue;
    const float n = static_cast<float>(mNbIncrements);
    const float c = static_cast<float>(counter);
    const float angle = c * kTwoPi / n;
    switch (mFunctionType)
    {
    case kSquare:
        return mCurrentValue == low ? high : low;
    case kLinear:
        return mReversed ? high + (low - high) * c / n : low + (high - low) * c / n;
    case kExponential:
    {
        const float g = std::exp(-5.0f * c / n);
        const float value = mReversed ? low + g * (high - low) : low + (1.0f - g) * (high - low);
        return std::clamp(value, low, high);
    }
    case kSine:
        return (low + high + (high - low) * std::sin(angle)) * 0.5f;
    case kCosine:
        return (low + high + (high - low) * std::cos(angle)) * 0.5f;
    case kPureSine:
        return (high - low) * std::sin(angle);
    case kPureCosine:
        return (high - low) * std::cos(angle);
    case kRandom:
        return low + (high - low) * juce::Random::getSystemRandom().nextFloat();
    }
    return mCurrentValue;
}

void FunctionGenerator::Step()
{
    if (mEntries.size() >= 2)
    {
        const float v = std::clamp(GetParamControllerAt(1) != nullptr ? GetParamControllerAt(1)->GetValue() : 0.0f,
                                   0.0f, 1.0f);
        const int increment = std::max(1, mIncrementTimeMs);
        const int span = std::max(0, mMaxTimeMs - increment);
        mFunctionTimeMs = increment + static_cast<int>((1.0f - v) * static_cast<float>(span));
        mNbIncrements = mFunctionTimeMs / increment;
        mFunctionType = mNbIncrements < 2 ? kSquare : mConfiguredType;
    }
    float value;
    int counter = mCounter;
    if (counter > mNbIncrements)
    {
        value = RestartValue();
        counter = 1;
    }
    else
    {
        // A period of fewer than two increments can only alternate.
        value = mNbIncrements < 2 && mFunctionType != kRandom ? RestartValue() : ValueAt(counter);
        ++counter;
    }
    // The parameter takes normalised values: the sines around 0 must not write below 0.
    mCurrentValue = std::clamp(value, 0.0f, 1.0f);
    mCounter = counter;
    if (!mEntries.empty())
        SetParamValue(GetParamIdFromIdx(0), true, mCurrentValue);
}

} // namespace Korvane::JuceKorvaneLib
