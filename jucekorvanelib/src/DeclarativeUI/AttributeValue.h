#pragma once
// The one value type through which attributes are read and written by name at run time.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace Korvane::JuceKorvaneLib
{

/// A tagged value of seven kinds (indices fixed): 0 bool, 1 signed 64-bit, 2 unsigned 64-bit,
/// 3 double, 4 owned text, 5 borrowed text (valid while the referenced string lives unchanged),
/// 6 colour. Conversions never parse text: a value of the wrong kind throws
/// std::invalid_argument, a value that does not fit throws std::out_of_range.
class AttributeValue
{
public:
    enum Kind : int32_t
    {
        kBool = 0,
        kInt = 1,
        kUnsigned = 2,
        kDouble = 3,
        kString = 4,
        kStringRef = 5,
        kColour = 6
    };

    AttributeValue() : mKind(kBool), mBool(false) {}
    AttributeValue(bool value);
    AttributeValue(int64_t value);
    AttributeValue(int value) : AttributeValue(static_cast<int64_t>(value)) {}
    AttributeValue(long long value) : AttributeValue(static_cast<int64_t>(value)) {}
    AttributeValue(uint64_t value);
    AttributeValue(unsigned value) : AttributeValue(static_cast<uint64_t>(value)) {}
    AttributeValue(unsigned long long value) : AttributeValue(static_cast<uint64_t>(value)) {}
    AttributeValue(double value);
    AttributeValue(float value) : AttributeValue(static_cast<double>(value)) {}
    /// Owned text.
    AttributeValue(std::string value);
    AttributeValue(const char* value) : AttributeValue(std::string(value)) {}
    /// Borrowed text: the string stays owned by the caller.
    AttributeValue(const std::string* borrowed);
    AttributeValue(juce::Colour value);

    AttributeValue(const AttributeValue& other);
    AttributeValue(AttributeValue&& other) noexcept;
    AttributeValue& operator=(const AttributeValue& other);
    AttributeValue& operator=(AttributeValue&& other) noexcept;
    ~AttributeValue();

    Kind GetKind() const { return mKind; }

    bool AsBool() const;
    int64_t AsInt64() const;
    uint64_t AsUInt64() const;
    int32_t AsInt() const;
    uint32_t AsUnsigned() const;
    double AsDouble() const;
    float AsFloat() const;
    const std::string& AsString() const;
    std::string_view AsStringView() const;
    juce::Colour AsColour() const;

    /// Same kind (owned and borrowed text count as one) and same value; never throws.
    bool Equals(const AttributeValue& other) const;

    /// The value as the conversion messages show it.
    std::string ShownValue() const;

private:
    void Destroy();
    void CopyFrom(const AttributeValue& other);

    Kind mKind = kBool;
    union
    {
        bool mBool;
        int64_t mInt;
        uint64_t mUnsigned;
        double mDouble;
        std::string mString;
        const std::string* mBorrowed;
        uint32_t mArgb;
    };
};

} // namespace Korvane::JuceKorvaneLib
