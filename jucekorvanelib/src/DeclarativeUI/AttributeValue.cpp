#include "DeclarativeUI/AttributeValue.h"

#include <cmath>
#include <stdexcept>

namespace Korvane::JuceKorvaneLib
{

AttributeValue::AttributeValue(bool value) : mKind(kBool), mBool(value) {}
AttributeValue::AttributeValue(int64_t value) : mKind(kInt), mInt(value) {}
AttributeValue::AttributeValue(uint64_t value) : mKind(kUnsigned), mUnsigned(value) {}
AttributeValue::AttributeValue(double value) : mKind(kDouble), mDouble(value) {}
AttributeValue::AttributeValue(std::string value) : mKind(kString) { new (&mString) std::string(std::move(value)); }
AttributeValue::AttributeValue(const std::string* borrowed) : mKind(kStringRef), mBorrowed(borrowed) {}
AttributeValue::AttributeValue(juce::Colour value) : mKind(kColour), mArgb(value.getARGB()) {}

AttributeValue::AttributeValue(const AttributeValue& other) : mKind(kBool), mBool(false) { CopyFrom(other); }

AttributeValue::AttributeValue(AttributeValue&& other) noexcept : mKind(kBool), mBool(false)
{
    if (other.mKind == kString)
    {
        mKind = kString;
        new (&mString) std::string(std::move(other.mString));
    }
    else
        CopyFrom(other);
}

AttributeValue& AttributeValue::operator=(const AttributeValue& other)
{
    if (this != &other)
    {
        Destroy();
        CopyFrom(other);
    }
    return *this;
}

AttributeValue& AttributeValue::operator=(AttributeValue&& other) noexcept
{
    if (this != &other)
    {
        Destroy();
        if (other.mKind == kString)
        {
            mKind = kString;
            new (&mString) std::string(std::move(other.mString));
        }
        else
            CopyFrom(other);
    }
    return *this;
}

AttributeValue::~AttributeValue() { Destroy(); }

void AttributeValue::Destroy()
{
    if (mKind == kString)
        mString.~basic_string();
    mKind = kBool;
    mBool = false;
}

void AttributeValue::CopyFrom(const AttributeValue& other)
{
    switch (other.mKind)
    {
    case kBool: mBool = other.mBool; break;
    case kInt: mInt = other.mInt; break;
    case kUnsigned: mUnsigned = other.mUnsigned; break;
    case kDouble: mDouble = other.mDouble; break;
    case kString: new (&mString) std::string(other.mString); break;
    case kStringRef: mBorrowed = other.mBorrowed; break;
    case kColour: mArgb = other.mArgb; break;
    }
    mKind = other.mKind;
}

std::string AttributeValue::ShownValue() const
{
    switch (mKind)
    {
    case kBool: return std::to_string(static_cast<int>(mBool));
    case kInt: return std::to_string(mInt);
    case kUnsigned: return std::to_string(mUnsigned);
    case kDouble: return std::to_string(mDouble);
    case kString: return mString;
    case kStringRef: return mBorrowed != nullptr ? *mBorrowed : std::string();
    case kColour: return juce::Colour(mArgb).toDisplayString(true).toStdString();
    }
    return {};
}

namespace
{
[[noreturn]] void Invalid(const std::string& text) { throw std::invalid_argument(text); }
[[noreturn]] void OutOfRange(const std::string& text) { throw std::out_of_range(text); }
} // namespace

bool AttributeValue::AsBool() const
{
    switch (mKind)
    {
    case kBool: return mBool;
    case kInt: return mInt != 0;
    case kUnsigned: return mUnsigned != 0;
    case kDouble: return mDouble != 0.0;
    case kString:
    case kStringRef: Invalid("std::string attribute '" + ShownValue() + "' can't convert to bool.");
    case kColour: Invalid("Colour attribute '" + ShownValue() + "' can't convert to bool");
    }
    return false;
}

int64_t AttributeValue::AsInt64() const
{
    switch (mKind)
    {
    case kBool: return mBool ? 1 : 0;
    case kInt: return mInt;
    case kUnsigned:
        if (mUnsigned >= (uint64_t(1) << 63))
            OutOfRange("Attribute value '" + ShownValue() + "' doesn't fit in an int64.");
        return static_cast<int64_t>(mUnsigned);
    case kDouble:
        if (!(mDouble >= -9223372036854775808.0 && mDouble < 9223372036854775808.0))
            OutOfRange("Attribute value '" + ShownValue() + "' doesn't fit in an int64.");
        return static_cast<int64_t>(mDouble);
    case kString:
    case kStringRef:
        Invalid("std::string attribute '" + ShownValue() + "' can't implicitly convert to int. Use ToInt()");
    case kColour: Invalid("Colour attribute '" + ShownValue() + "' can't convert to int");
    }
    return 0;
}

uint64_t AttributeValue::AsUInt64() const
{
    switch (mKind)
    {
    case kBool: return mBool ? 1 : 0;
    case kInt:
        if (mInt < 0)
            OutOfRange("Attribute value '" + ShownValue() + "' doesn't fit in an uint64.");
        return static_cast<uint64_t>(mInt);
    case kUnsigned: return mUnsigned;
    case kDouble:
        if (!(mDouble >= 0.0 && mDouble < 18446744073709551616.0))
            OutOfRange("Attribute value '" + ShownValue() + "' doesn't fit in an uint64.");
        return static_cast<uint64_t>(mDouble);
    case kString:
    case kStringRef:
        Invalid("std::string attribute '" + ShownValue() +
                "' can't implicitly convert to unsigned. Use ToUnsigned()");
    case kColour: Invalid("Colour attribute '" + ShownValue() + "' can't convert to int");
    }
    return 0;
}

int32_t AttributeValue::AsInt() const
{
    const int64_t value = AsInt64();
    if (value < INT32_MIN || value > INT32_MAX)
        OutOfRange("Attribute value '" + std::to_string(value) + "' doesn't fit in an int.");
    return static_cast<int32_t>(value);
}

uint32_t AttributeValue::AsUnsigned() const
{
    const uint64_t value = AsUInt64();
    if (value > UINT32_MAX)
        OutOfRange("Attribute value '" + std::to_string(value) + "' doesn't fit in an unsigned.");
    return static_cast<uint32_t>(value);
}

double AttributeValue::AsDouble() const
{
    switch (mKind)
    {
    case kBool: return mBool ? 1.0 : 0.0;
    case kInt: return static_cast<double>(mInt);
    case kUnsigned: return static_cast<double>(mUnsigned);
    case kDouble: return mDouble;
    case kString:
    case kStringRef:
        Invalid("std::string attribute '" + ShownValue() + "' can't implicitly convert to double. Use ToDouble()");
    case kColour: Invalid("Colour attribute '" + ShownValue() + "' can't convert to double");
    }
    return 0.0;
}

float AttributeValue::AsFloat() const
{
    const double value = AsDouble();
    constexpr double kMax = 3.4028234663852886e+38;
    if (std::isnan(value) || value > kMax || value < -kMax)
        OutOfRange("Attribute value '" + std::to_string(value) + "' doesn't fit in a float.");
    return static_cast<float>(value);
}

const std::string& AttributeValue::AsString() const
{
    switch (mKind)
    {
    case kString: return mString;
    case kStringRef:
    {
        static const std::string empty;
        return mBorrowed != nullptr ? *mBorrowed : empty;
    }
    case kColour:
        Invalid("Colour attribute '" + ShownValue() + "' can't implicitly convert to string. Use ToString().");
    default:
        Invalid("Number attribute '" + ShownValue() + "' can't implicitly convert to string. Use ToString().");
    }
}

std::string_view AttributeValue::AsStringView() const { return AsString(); }

juce::Colour AttributeValue::AsColour() const
{
    switch (mKind)
    {
    case kColour: return juce::Colour(mArgb);
    case kString:
    case kStringRef:
        Invalid("std::string attribute '" + ShownValue() + "' can't implicitly convert to Colour. Use ToColour()");
    default: Invalid("Number attribute '" + ShownValue() + "' can't convert to juce::Colour.");
    }
}

bool AttributeValue::Equals(const AttributeValue& other) const
{
    auto norm = [](Kind k) { return k == kStringRef ? kString : k; };
    if (norm(mKind) != norm(other.mKind))
        return false;
    switch (mKind)
    {
    case kBool: return mBool == other.AsBool();
    case kInt: return mInt == other.AsInt64();
    case kUnsigned: return mUnsigned == other.AsUInt64();
    case kDouble: return mDouble == other.AsDouble();
    case kString:
    case kStringRef: return AsString() == other.AsString();
    case kColour: return mArgb == other.mArgb;
    }
    return false;
}

} // namespace Korvane::JuceKorvaneLib
