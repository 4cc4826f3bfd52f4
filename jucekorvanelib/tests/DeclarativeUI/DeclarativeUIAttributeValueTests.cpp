#include "DeclarativeUI/AttributeValue.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <stdexcept>

using Korvane::JuceKorvaneLib::AttributeValue;

namespace
{
enum class Outcome
{
    Ok,
    Invalid,
    OutOfRange
};

struct ConversionCase
{
    const char* label;
    std::function<void()> convert;
    Outcome outcome;
    std::string message; // exact text of the exception
};

void RunCase(const ConversionCase& c)
{
    SCOPED_TRACE(c.label);
    try
    {
        c.convert();
        EXPECT_EQ(c.outcome, Outcome::Ok);
    }
    catch (const std::invalid_argument& e)
    {
        EXPECT_EQ(c.outcome, Outcome::Invalid);
        EXPECT_EQ(std::string(e.what()), c.message);
    }
    catch (const std::out_of_range& e)
    {
        EXPECT_EQ(c.outcome, Outcome::OutOfRange);
        EXPECT_EQ(std::string(e.what()), c.message);
    }
}
} // namespace

TEST(AttributeValue, ConversionsSucceedWithTheDocumentedResults)
{
    EXPECT_TRUE(AttributeValue(0.5).AsBool());
    EXPECT_TRUE(AttributeValue(int64_t(-1)).AsBool());
    EXPECT_FALSE(AttributeValue(uint64_t(0)).AsBool());
    EXPECT_EQ(AttributeValue(-0.9).AsInt64(), 0);
    EXPECT_EQ(AttributeValue(2.9).AsInt64(), 2);
    EXPECT_EQ(AttributeValue(true).AsInt64(), 1);
    EXPECT_EQ(AttributeValue(int64_t(2147483647)).AsInt(), 2147483647);
    EXPECT_EQ(AttributeValue(std::numeric_limits<uint64_t>::max()).AsUInt64(), std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(AttributeValue(-9223372036854775808.0).AsInt64(), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(AttributeValue(1e-50).AsFloat(), 0.0f);
    EXPECT_DOUBLE_EQ(AttributeValue(uint64_t(7)).AsDouble(), 7.0);
    const std::string text = "abc";
    EXPECT_EQ(&AttributeValue(&text).AsString(), &text); // borrowed: no copy
    EXPECT_EQ(AttributeValue(std::string("x")).AsStringView(), "x");
    EXPECT_EQ(AttributeValue(juce::Colour(0xFF102030u)).AsColour().getARGB(), 0xFF102030u);
}

TEST(AttributeValue, RefusalsCarryTheExactTexts)
{
    const std::string owned = "true";
    const juce::Colour colour(0xFF102030u);
    const std::vector<ConversionCase> cases {
        {"text to bool", [&] { AttributeValue(&owned).AsBool(); }, Outcome::Invalid,
         "std::string attribute 'true' can't convert to bool."},
        {"colour to bool", [&] { AttributeValue(colour).AsBool(); }, Outcome::Invalid,
         "Colour attribute 'FF102030' can't convert to bool"},
        {"text to int", [&] { AttributeValue(std::string("12")).AsInt64(); }, Outcome::Invalid,
         "std::string attribute '12' can't implicitly convert to int. Use ToInt()"},
        {"colour to int", [&] { AttributeValue(colour).AsInt64(); }, Outcome::Invalid,
         "Colour attribute 'FF102030' can't convert to int"},
        {"int 2^31 to int", [] { AttributeValue(int64_t(2147483648LL)).AsInt(); }, Outcome::OutOfRange,
         "Attribute value '2147483648' doesn't fit in an int."},
        {"-1 to unsigned", [] { AttributeValue(int64_t(-1)).AsUnsigned(); }, Outcome::OutOfRange,
         "Attribute value '-1' doesn't fit in an uint64."},
        {"2^32 to unsigned", [] { AttributeValue(uint64_t(4294967296ULL)).AsUnsigned(); }, Outcome::OutOfRange,
         "Attribute value '4294967296' doesn't fit in an unsigned."},
        {"max uint64 to int64", [] { AttributeValue(std::numeric_limits<uint64_t>::max()).AsInt64(); },
         Outcome::OutOfRange, "Attribute value '18446744073709551615' doesn't fit in an int64."},
        {"2^63 double to int64", [] { AttributeValue(9223372036854775808.0).AsInt64(); }, Outcome::OutOfRange,
         "Attribute value '9223372036854775808.000000' doesn't fit in an int64."},
        {"NaN to uint64", [] { AttributeValue(std::numeric_limits<double>::quiet_NaN()).AsUInt64(); },
         Outcome::OutOfRange, "Attribute value 'nan' doesn't fit in an uint64."},
        {"1e39 to float", [] { AttributeValue(1e39).AsFloat(); }, Outcome::OutOfRange,
         "Attribute value '" + std::to_string(1e39) + "' doesn't fit in a float."},
        {"text to double", [] { AttributeValue(std::string("1.5")).AsDouble(); }, Outcome::Invalid,
         "std::string attribute '1.5' can't implicitly convert to double. Use ToDouble()"},
        {"bool to text", [] { AttributeValue(true).AsString(); }, Outcome::Invalid,
         "Number attribute '1' can't implicitly convert to string. Use ToString()."},
        {"colour to text", [&] { AttributeValue(colour).AsString(); }, Outcome::Invalid,
         "Colour attribute 'FF102030' can't implicitly convert to string. Use ToString()."},
        {"double to colour", [] { AttributeValue(0.5).AsColour(); }, Outcome::Invalid,
         "Number attribute '0.500000' can't convert to juce::Colour."},
        {"text to colour", [] { AttributeValue(std::string("red")).AsColour(); }, Outcome::Invalid,
         "std::string attribute 'red' can't implicitly convert to Colour. Use ToColour()"},
    };
    for (const auto& c : cases)
        RunCase(c);
}

TEST(AttributeValue, EqualityComparesKindsThenValues)
{
    const std::string a = "a";
    EXPECT_TRUE(AttributeValue(std::string("a")).Equals(AttributeValue(&a)));
    EXPECT_FALSE(AttributeValue(int64_t(1)).Equals(AttributeValue(true)));
    EXPECT_FALSE(AttributeValue(int64_t(5)).Equals(AttributeValue(5.0)));
    EXPECT_FALSE(AttributeValue(juce::Colour(0xFF112233u)).Equals(AttributeValue(juce::Colour(0x80112233u))));
    EXPECT_TRUE(AttributeValue(juce::Colour(0xFF112233u)).Equals(AttributeValue(juce::Colour(0xFF112233u))));
}

TEST(AttributeValue, CopiesKeepKindAndOwnership)
{
    AttributeValue owned(std::string("hello"));
    AttributeValue copy = owned;
    AttributeValue moved = std::move(owned);
    EXPECT_EQ(copy.AsString(), "hello");
    EXPECT_EQ(moved.AsString(), "hello");
    const std::string shared = "s";
    AttributeValue borrowed(&shared);
    AttributeValue borrowedCopy = borrowed;
    EXPECT_EQ(borrowedCopy.GetKind(), AttributeValue::kStringRef);
    EXPECT_EQ(&borrowedCopy.AsString(), &shared);
    AttributeValue defaulted;
    EXPECT_EQ(defaulted.GetKind(), AttributeValue::kBool);
    EXPECT_FALSE(defaulted.AsBool());
}
