// Mapping tags, type codes, holders and the value formatter.

#include "MappingTestSupport.h"
#include "math/mapping/PotardMappingUtils.h"
#include "math/mapping/TablePotardMapping.h"

#include "CException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Korvane::MappingTools;

namespace
{
using MappingTest::FromTag;

std::string ErrorOf(const std::string& tag)
{
    try
    {
        FromTag(tag);
    }
    catch (const Korvane::CException& e)
    {
        const std::string text = e.what();
        return text.substr(0, text.rfind('('));
    }
    return "";
}

struct TagCase
{
    const char* tag;
    int32_t alternative;
    float order;
    float center;
};

class MappingTags : public ::testing::TestWithParam<TagCase>
{
};
} // namespace

TEST_P(MappingTags, TagGivesCurveAndArguments)
{
    const auto& c = GetParam();
    const auto holder = FromTag(c.tag);
    EXPECT_EQ(holder.GetAlternative(), c.alternative);
    EXPECT_FLOAT_EQ(holder.GetMapping()->GetOrder(), c.order);
    EXPECT_FLOAT_EQ(holder.GetMapping()->GetCenter(), c.center);
}

INSTANTIATE_TEST_SUITE_P(
    Vocabulary, MappingTags,
    ::testing::Values(TagCase {"linear", 1, 0, 0}, TagCase {"linear(3,0.2)", 1, 0, 0}, TagCase {"reverse", 2, 0, 0},
                      TagCase {"PotA", 5, 4.429489f, 0}, TagCase {"PotA(7)", 5, 4.429489f, 0},
                      TagCase {"PotA(junk", 5, 4.429489f, 0}, TagCase {"X", 3, 1, 0}, TagCase {"X(2)", 3, 2, 0},
                      TagCase {"X(2,0.3)", 3, 2, 0}, TagCase {"InvX(3)", 4, 3, 0},
                      TagCase {"Exp(3)", 5, 3, 0}, TagCase {"BipolarExp(2)", 6, 2, 0},
                      TagCase {"BipolarX(2)", 7, 2, 0}, TagCase {"BipolarVariableCenterInvPow(2,0.25)", 8, 2, 0.25f},
                      TagCase {"BipolarVariableCenterInvPow(2)", 8, 2, 0.5f}, TagCase {"EnveloppeTime", 9, 0, 0},
                      TagCase {"MixerTime", 10, 0, 0}, TagCase {"VuMeter", 11, 0, 0}, TagCase {"Harmonic(4)", 12, 4, 0},
                      TagCase {"PiecewiseLinear(0.5)", 13, 0.5f, 0}, TagCase {"Inverse(20,20000)", 14, 20, 20000},
                      TagCase {"StToFreq(8.1758,128)", 15, 8.1758f, 128}));

TEST(MappingTagErrors, UnknownNamesAndBadArgumentsAreReported)
{
    const std::string malformed = " - Expected: Type(Order,Center), where order is a float and type can be "
                                  "X,InvX,Exp,BipolarExp,BipolarX";
    EXPECT_EQ(ErrorOf("Linear"), "Potard Mapping not found Linear");
    EXPECT_EQ(ErrorOf("Foo(2)"), "Potard Mapping not found Foo(2)");
    EXPECT_EQ(ErrorOf("Foo(abc)"), "Not well formed mapping tag Foo(abc)" + malformed);
    EXPECT_EQ(ErrorOf("Exp(3"), "Not well formed mapping tag Exp(3" + malformed);
    EXPECT_EQ(ErrorOf("X(1e99)"), "Not well formed mapping tag X(1e99)" + malformed);
    EXPECT_EQ(ErrorOf("Inverse(0,1)"), "Inverse Mapping range should not cross 0 value");
    // the last "(" splits name and arguments
    float order = 0.0f;
    float center = 0.0f;
    PotardMappingUtils::ParseMappingTag("X((2)", order, center);
    EXPECT_EQ(order, 2.0f);
    EXPECT_EQ(center, 0.5f);
    EXPECT_EQ(ErrorOf("X((2)"), "Potard Mapping not found X((2)");
}

TEST(MappingTagErrors, AFailedCreatorLeavesTheHolderAsItWas)
{
    PotardMappingHolder holder;
    PotardMappingUtils::CreateMappingFromName(holder, "X(3)", 2, 5.0f, 7.0f);
    EXPECT_THROW(PotardMappingUtils::CreateMappingFromName(holder, "Nope", -1, 0.0f, 1.0f), Korvane::CException);
    EXPECT_THROW(PotardMappingUtils::CreateMapping(holder, 17, -1, 0.0f, 1.0f, 1.0f, 0.5f), Korvane::CException);
    ASSERT_NE(holder.GetMapping(), nullptr);
    EXPECT_EQ(holder.GetAlternative(), 3);
    EXPECT_FLOAT_EQ(holder.GetMapping()->Map(0.5f), 0.125f);
    EXPECT_EQ(holder.mMin, 5.0f);
}

TEST(MappingFactory, TypeCodesSetRangeAndPrecisions)
{
    PotardMappingHolder holder;
    PotardMappingUtils::CreateMapping(holder, 0, 3, 5.0f, 7.0f, 1.0f, 0.5f);
    EXPECT_EQ(holder.mMin, 0.0f);
    EXPECT_EQ(holder.mMax, 1.0f);
    EXPECT_EQ(holder.mPrecision, 3);
    EXPECT_EQ(holder.mFineTunePrecision, 3);
    PotardMappingUtils::CreateMapping(holder, 1, -1, 5.0f, 7.0f, 1.0f, 0.5f);
    EXPECT_EQ(holder.mMin, 5.0f);
    EXPECT_EQ(holder.mMax, 7.0f);
    PotardMappingUtils::CreateMapping(holder, 8, -1, 0.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(holder.GetMapping()->GetOrder(), 4.429489f);
    PotardMappingUtils::CreateMapping(holder, 16, -1, 0.0f, 1.0f, 8.1758f, 128.0f);
    EXPECT_TRUE(holder.HasOwnRange());
    EXPECT_FLOAT_EQ(holder.MapPosition(0.0f), 8.1758f);
}

TEST(MappingHolder, AppliesFlipRangeAndClampBothWays)
{
    PotardMappingHolder holder;
    PotardMappingUtils::CreateMappingFromName(holder, "X(2)", -1, 10.0f, 20.0f);
    EXPECT_FLOAT_EQ(holder.MapPosition(0.5f), 12.5f);
    EXPECT_FLOAT_EQ(holder.MapPosition(2.0f), 20.0f);
    EXPECT_FLOAT_EQ(holder.UnmapValue(12.5f), 0.5f);
    EXPECT_FLOAT_EQ(holder.UnmapValue(99.0f), 1.0f);
    holder.mFlipped = true;
    EXPECT_FLOAT_EQ(holder.MapPosition(0.0f), 20.0f);
    EXPECT_FLOAT_EQ(holder.UnmapValue(20.0f), 0.0f);
    holder.mMin = holder.mMax = 3.0f;
    EXPECT_FLOAT_EQ(holder.UnmapValue(3.0f), 1.0f); // zero-width range reads 0, flipped
}

TEST(MappingHolder, CopiesShareCustomCurvesAndMovesLeaveLinear)
{
    TablePotardMapping table({1.0f, 2.0f, 4.0f});
    PotardMappingHolder custom;
    custom.ReferToCustomMapping(table);
    EXPECT_EQ(custom.GetAlternative(), 16);
    EXPECT_EQ(custom.mMin, 1.0f);
    EXPECT_EQ(custom.mMax, 4.0f);
    EXPECT_TRUE(custom.HasOwnRange());
    const PotardMappingHolder copy(custom);
    EXPECT_EQ(copy.GetMapping(), &table);

    PotardMappingHolder source;
    PotardMappingUtils::CreateMappingFromName(source, "Harmonic(4)", 2, 5.0f, 9.0f);
    PotardMappingHolder target(std::move(source));
    EXPECT_EQ(target.GetAlternative(), 12);
    EXPECT_FLOAT_EQ(target.MapPosition(1.0f), 4.0f);
    EXPECT_NE(target.GetMapping(), source.GetMapping());
    EXPECT_EQ(source.GetAlternative(), 1);
    EXPECT_FALSE(source.HasOwnRange());
    EXPECT_EQ(source.mMin, 5.0f);
    EXPECT_EQ(source.mMax, 9.0f);
    EXPECT_EQ(source.mPrecision, 2);

    PotardMappingHolder assigned;
    assigned = target;
    EXPECT_EQ(assigned.GetAlternative(), 12);
    EXPECT_NE(assigned.GetMapping(), target.GetMapping()); // own copy of the curve
    assigned = assigned;
    EXPECT_FLOAT_EQ(assigned.GetMapping()->Map(0.0f), 0.25f);
}

TEST(FloatToString, ChoosesDecimalsAndNeverShowsMinusZero)
{
    EXPECT_EQ(FloatToString(-1, 0.00012f), "0.00");
    EXPECT_EQ(FloatToString(-1, 0.5f), "0.500");
    EXPECT_EQ(FloatToString(-1, 12.34f), "12.3");
    EXPECT_EQ(FloatToString(-1, 123.4f), "123");
    EXPECT_EQ(FloatToString(-1, 5.0f), "5.00");
    EXPECT_EQ(FloatToString(2, -0.001f), "0.00");
    EXPECT_EQ(FloatToString(0, 2.5f), "3");
    EXPECT_EQ(FloatToString(0, -2.5f), "-3");
    EXPECT_NE(FloatToString(-1, NAN).find("nan"), std::string::npos);
    EXPECT_EQ(FloatToString(12, 1.0f), "1.000000000");
}
