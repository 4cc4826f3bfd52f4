// Value-mapping curves: end points, inverses, fixed tables, value tables and block mapping.

#include "MappingTestSupport.h"
#include "math/mapping/PotardMappingUtils.h"
#include "math/mapping/TablePotardMapping.h"
#include "math/mapping/ExponentialPotardMapping.h"
#include "math/mapping/HarmonicMapping.h"
#include "math/mapping/LinearPotardMapping.h"
#include "math/mapping/SemiToneToFreqMapping.h"

#include "CException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Korvane::MappingTools;

namespace
{
using MappingTest::FromTag;

struct EndPoints
{
    const char* tag;
    float at0;
    float atHalf; // NAN: not checked
    float at1;
};

class MappingEndPoints : public ::testing::TestWithParam<EndPoints>
{
};
} // namespace

TEST_P(MappingEndPoints, MapsStartMiddleAndEnd)
{
    const auto& c = GetParam();
    const auto holder = FromTag(c.tag);
    const IPotardMapping& curve = *holder.GetMapping();
    EXPECT_NEAR(curve.Map(0.0f), c.at0, 1e-5f * std::max(1.0f, std::fabs(c.at0)));
    if (!std::isnan(c.atHalf))
    {
        EXPECT_NEAR(curve.Map(0.5f), c.atHalf, 1e-5f);
    }
    EXPECT_NEAR(curve.Map(1.0f), c.at1, 2e-5f * std::max(1.0f, std::fabs(c.at1)));
}

INSTANTIATE_TEST_SUITE_P(
    AllCurves, MappingEndPoints,
    ::testing::Values(EndPoints {"linear", 0.0f, 0.5f, 1.0f}, EndPoints {"reverse", 1.0f, 0.5f, 0.0f},
                      EndPoints {"X(2)", 0.0f, 0.25f, 1.0f}, EndPoints {"InvX(2)", 0.0f, 0.75f, 1.0f},
                      EndPoints {"Exp(3)", 0.0f, NAN, 1.0f}, EndPoints {"PotA", 0.0f, NAN, 1.0f},
                      EndPoints {"BipolarExp(3)", 0.0f, 0.5f, 1.0f}, EndPoints {"BipolarX(3)", 0.0f, 0.5f, 1.0f},
                      EndPoints {"BipolarVariableCenterInvPow(2,0.5)", 0.0f, 0.5f, 1.0f},
                      EndPoints {"EnveloppeTime", 0.0f, NAN, 1.0f}, EndPoints {"MixerTime", 0.0f, NAN, 1.0f},
                      EndPoints {"Harmonic(4)", 0.25f, 1.0f, 4.0f},
                      EndPoints {"PiecewiseLinear(0.5)", 0.0f, NAN, 1.0f},
                      EndPoints {"Inverse(20,20000)", 1.0f, NAN, 0.0f},
                      EndPoints {"StToFreq(8.1758,128)", 8.1758f, NAN, 8.1758f * std::pow(2.0f, 127.0f / 12.0f)}));

TEST(MappingCurves, UnmapInvertsMapForEveryBuiltInCurve)
{
    for (const char* tag : {"linear", "reverse", "X(2)", "X(0.5)", "InvX(3)", "Exp(3)", "PotA", "BipolarExp(4)",
                            "BipolarX(2)", "BipolarVariableCenterInvPow(2,0.25)", "EnveloppeTime", "MixerTime",
                            "Harmonic(4)", "PiecewiseLinear(0.3)", "Inverse(20,20000)", "StToFreq(8.1758,128)"})
    {
        const auto holder = FromTag(tag);
        for (int i = 0; i <= 20; ++i)
        {
            const float x = static_cast<float>(i) / 20.0f;
            EXPECT_NEAR(holder.GetMapping()->Unmap(holder.GetMapping()->Map(x)), x, 2e-4f) << tag << " at " << x;
        }
    }
}

TEST(MappingCurves, CenteredCurvesKeepTheirCenter)
{
    EXPECT_FLOAT_EQ(FromTag("BipolarVariableCenterInvPow(3,0.25)").GetMapping()->Map(0.25f), 0.25f);
    EXPECT_FLOAT_EQ(FromTag("PiecewiseLinear(0.5)").GetMapping()->Map(0.75f), 0.5f);
}

TEST(MappingCurves, TimeTablesInterpolateAndHoldTheirEnds)
{
    const auto envelope = FromTag("EnveloppeTime");
    EXPECT_FLOAT_EQ(envelope.GetMapping()->Map(0.05f), 0.00027507564f);
    EXPECT_EQ(envelope.GetMapping()->Map(1.0f), 1.0f);
    EXPECT_EQ(envelope.GetMapping()->Map(7.0f), 1.0f);
    EXPECT_EQ(envelope.GetMapping()->Map(-1.0f), 0.0f);
    EXPECT_EQ(envelope.GetMapping()->Map(NAN), 0.0f);
    EXPECT_NEAR(envelope.GetMapping()->Unmap(0.005501513f), 0.25f, 1e-6f);

    const auto mixer = FromTag("MixerTime");
    EXPECT_FLOAT_EQ(mixer.GetMapping()->Map(0.5f), (0.019222703f + 0.03842073f) / 2.0f);
    EXPECT_EQ(mixer.GetMapping()->Unmap(-0.2f), 0.0f);
    EXPECT_EQ(mixer.GetMapping()->Unmap(3.0f), 1.0f);
}

TEST(MappingCurves, VuMeterUnmapsLevelsOntoItsScale)
{
    const auto vu = FromTag("VuMeter");
    const IPotardMapping& curve = *vu.GetMapping();
    EXPECT_NEAR(curve.Unmap(0.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(curve.Unmap(1.0f / 3.0f), 0.5f, 1e-5f);
    EXPECT_NEAR(curve.Unmap(1.0f), 0.95f, 1e-5f);
    EXPECT_EQ(curve.Unmap(2.0f), 1.0f);
    EXPECT_EQ(curve.Map(1.0f), 1.0f);
    EXPECT_EQ(curve.Map(0.999f), 0.0f);
}

TEST(MappingCurves, ConstructorsRefuseBadArguments)
{
    try
    {
        TablePotardMapping table({});
        FAIL();
    }
    catch (const std::invalid_argument& e)
    {
        EXPECT_STREQ(e.what(), "TablePotardMapping: empty table.");
    }
    try
    {
        TablePotardMapping table({0.0f, 1.0f, 1.0f});
        FAIL();
    }
    catch (const std::invalid_argument& e)
    {
        EXPECT_STREQ(e.what(), "TablePotardMapping: table is not striclty increasing.");
    }
    auto message = [](float a, float b) {
        try
        {
            InversePotardMapping curve(a, b);
        }
        catch (const Korvane::CException& e)
        {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_EQ(message(0.0f, 5.0f).rfind("Inverse Mapping range should not cross 0 value(", 0), 0u);
    EXPECT_EQ(message(-1.0f, 1.0f).rfind("Inverse Mapping range should not cross 0 value(", 0), 0u);
    EXPECT_EQ(message(5.0f, 2.0f).rfind("Max value must be bigger than min value(", 0), 0u);
    EXPECT_EQ(message(-5.0f, -2.0f), "");
}

TEST(TableMapping, InterpolatesInsideTheTable)
{
    TablePotardMapping table({0.0f, 10.0f, 20.0f});
    EXPECT_FLOAT_EQ(table.Map(0.25f), 5.0f);
    EXPECT_FLOAT_EQ(table.Map(1.0f), 20.0f);
    EXPECT_FLOAT_EQ(table.Unmap(15.0f), 0.75f);
    EXPECT_EQ(table.Unmap(-3.0f), 0.0f);
    EXPECT_EQ(table.GetRangeMin(), 0.0f);
    EXPECT_EQ(table.GetRangeMax(), 20.0f);
    EXPECT_TRUE(table.HasOwnRange());

    TablePotardMapping single({7.0f});
    EXPECT_EQ(single.Map(0.0f), 7.0f);
    EXPECT_EQ(single.Map(0.6f), 7.0f);
    EXPECT_EQ(single.Map(1.0f), 7.0f);
}

TEST(TableMapping, OnlyATableIsATableMappingWhateverCurvesHaveTheirOwnRange)
{
    const TablePotardMapping table({0.0f, 10.0f, 20.0f});
    const HarmonicMapping harmonic(8.0f);
    const SemiToneToFreqMapping semitones(440.0f, 128.0f);
    const LinearPotardMapping linear;
    const ExponentialPotardMapping exponential(6.0f, 1.0f);
    EXPECT_TRUE(IsTableMapping(table));
    for (const IPotardMapping* other : std::initializer_list<const IPotardMapping*> {&harmonic, &semitones, &linear, &exponential})
        EXPECT_FALSE(IsTableMapping(*other));
    EXPECT_TRUE(harmonic.HasOwnRange()) << "own range, yet no table";
    EXPECT_TRUE(semitones.HasOwnRange());
}

TEST(TableMapping, PositionsOutsideTheUnitRangeAreHeldAtTheEnds)
{
    TablePotardMapping table({0.0f, 10.0f, 20.0f});
    EXPECT_EQ(table.Map(-5.0f), 0.0f);
    EXPECT_EQ(table.Map(1.5f), 20.0f);
    EXPECT_EQ(table.Map(1e30f), 20.0f);
    EXPECT_EQ(table.Map(NAN), 0.0f);
    std::vector<float> block {-3.0f, 2.0f, 0.5f, NAN, 1e9f, -0.0f};
    table.MapBlock(block.data(), static_cast<unsigned>(block.size()));
    EXPECT_EQ(block, (std::vector<float> {0.0f, 20.0f, 10.0f, 0.0f, 20.0f, 0.0f}));
}

TEST(TableMapping, UnmapPastTheLastValueIsHeldAtOne)
{
    TablePotardMapping table({0.0f, 10.0f, 20.0f});
    EXPECT_EQ(table.Unmap(25.0f), 1.0f);
    EXPECT_EQ(table.Unmap(20.0f), 1.0f);
    TablePotardMapping single({7.0f});
    EXPECT_EQ(single.Unmap(8.0f), 1.0f);
    EXPECT_EQ(single.Unmap(7.0f), 0.0f);
}

// Every block form maps every value like Map does, including the tail after the last
// group of four and blocks shorter than four.
TEST(MappingBlocks, BlockMappingMapsEveryValueLikeMap)
{
    TablePotardMapping table({0.0f, 1.0f, 5.0f, 6.0f, 40.0f});
    std::vector<std::unique_ptr<PotardMappingHolder>> holders;
    for (const char* tag : {"linear", "reverse", "X(2.5)", "InvX(3)", "Exp(3)", "PotA", "BipolarExp(4)", "BipolarX(2)",
                            "BipolarVariableCenterInvPow(2,0.25)", "EnveloppeTime", "MixerTime", "VuMeter",
                            "Harmonic(4)", "PiecewiseLinear(0.3)", "Inverse(20,20000)", "StToFreq(8.1758,128)"})
    {
        holders.push_back(std::make_unique<PotardMappingHolder>(FromTag(tag)));
    }
    holders.push_back(std::make_unique<PotardMappingHolder>());
    holders.back()->ReferToCustomMapping(table);

    for (const auto& holder : holders)
    {
        const IPotardMapping& curve = *holder->GetMapping();
        for (unsigned count : {0u, 1u, 3u, 4u, 6u, 7u, 13u, 64u})
        {
            std::vector<float> block(count);
            for (unsigned i = 0; i < count; ++i)
                block[i] = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.3f;
            std::vector<float> expected = block;
            for (auto& v : expected)
                v = curve.Map(v);
            curve.MapBlock(block.data(), count);
            for (unsigned i = 0; i < count; ++i)
                EXPECT_NEAR(block[i], expected[i], 1e-5f * std::max(1.0f, std::fabs(expected[i])))
                    << "alternative " << holder->GetAlternative() << ", count " << count << ", index " << i;
        }
    }
}
