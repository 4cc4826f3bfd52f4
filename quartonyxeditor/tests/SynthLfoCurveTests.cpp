// The synthesizer's LFO rate curve and the product's content loader that registers it.

#include "controller/QuartonyxContentLoader.h"
#include "controller/QuartonyxLfoFrequencyMapping.h"

#include "Params/ParameterDescriptors.h"

#include <CException.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using Korvane::MappingTools::QuartonyxLfoFrequencyMapping;
using Korvane::QuartonyxEditor::QuartonyxContentLoader;

TEST(SynthLfoCurveTest, MapsPositionsToRatesAndBack)
{
    const QuartonyxLfoFrequencyMapping curve;
    struct Case
    {
        float position, rate;
    };
    for (const Case c : {Case {0.0f, 0.018f}, Case {0.5f, 1.2619f}, Case {1.0f, 88.4658f}})
    {
        EXPECT_NEAR(curve.Map(c.position), c.rate, c.rate * 1e-4f) << c.position;
        EXPECT_NEAR(curve.Unmap(c.rate), c.position, 1e-4f) << c.rate;
    }
    // Rates that lie on no position give the curve's start, never an infinite or NaN position.
    for (const float rate : {0.0f, -1.0f, std::nanf("")})
    {
        EXPECT_TRUE(std::isfinite(curve.Unmap(rate))) << rate;
        EXPECT_EQ(curve.Unmap(rate), 0.0f) << rate;
    }
    std::vector<float> block {0.0f, 0.25f, 0.5f, 1.0f};
    curve.MapBlock(block.data(), static_cast<unsigned>(block.size()));
    for (size_t i = 0; i < block.size(); ++i)
        EXPECT_EQ(block[i], curve.Map(0.25f * static_cast<float>(i == 3 ? 4 : i))) << i;
}

TEST(SynthLfoCurveTest, TheLoaderRegistersTheCurveOnceAndResolvesItsName)
{
    QuartonyxContentLoader loader(48, true, {});
    QuartonyxContentLoader::ParsingContext context;
    try
    {
        loader.InitCustomMappings(context);
        ADD_FAILURE() << "no descriptors must throw";
    }
    catch (const Korvane::CException& e)
    {
        EXPECT_NE(std::string(e.what()).find("Can't initialize custom mappings"), std::string::npos) << e.what();
    }

    Korvane::WrapperLib::ParameterDescriptors descriptors;
    context.mDescriptors = &descriptors;
    loader.InitCustomMappings(context);
    loader.InitCustomMappings(context); // a second load of the same instrument keeps the first curve
    ASSERT_NE(descriptors.FindCustomMapping("QnxLfoFreq"), nullptr);

    // A parameter on the curve shows the rate in Hz and takes any rate back to its position
    // (rates above 1 Hz included).
    const auto lfo = loader.CreateMappingFromName("QnxLfoFreq", context);
    for (const float position : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f})
    {
        EXPECT_NEAR(lfo.MapPosition(position), QuartonyxLfoFrequencyMapping().Map(position), 1e-4f) << position;
        EXPECT_NEAR(lfo.UnmapValue(lfo.MapPosition(position)), position, 1e-4f) << position;
    }
    EXPECT_EQ(lfo.UnmapValue(1000.0f), 1.0f) << "past the fastest rate";
    EXPECT_EQ(lfo.UnmapValue(0.0f), 0.0f);
    // Other names are the built-in curves.
    const auto linear = loader.CreateMappingFromName("linear", context);
    EXPECT_NEAR(linear.MapPosition(0.5f), 0.5f, 1e-6f);
}
