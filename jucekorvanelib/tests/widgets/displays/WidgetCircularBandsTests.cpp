// The circular bands viewer: the layout's band count, where the bands lie, the level that the
// fill and outline follow, and the curve rebuilt from the parameters on the message thread.

#include "actions/UIActionTestSupport.h"

#include "widgets/displays/CircularBandsViewer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using Korvane::JuceKorvaneLib::CircularBandsViewer;
using UIActionTest::ActionWindow;

namespace
{
const char* const kFourBands = R"(<circular-bands-view title="C" x="0" y="0" w="200" h="100" nb-bands="4"
    curve-color="#FF00FF00"><multiple_params title="Band0" param="B0"/><multiple_params title="Band1" param="B1"/>
    <multiple_params title="Band2" param="B2"/><multiple_params title="Band3" param="B3"/></circular-bands-view>)";
} // namespace

TEST(CircularBandsTest, TheLevelFollowsTheMeanAndTheRadiusEachBand)
{
    EXPECT_FLOAT_EQ(CircularBandsViewer::LevelOf({0.0f, 0.0f, 0.0f, 0.0f}), 0.0f);
    EXPECT_FLOAT_EQ(CircularBandsViewer::LevelOf({1.0f, 1.0f, 1.0f, 1.0f}), 1.0f);
    EXPECT_FLOAT_EQ(CircularBandsViewer::LevelOf({0.0f, 1.0f, 0.5f, 0.5f}), 0.875f);

    const float pi = 3.14159265f;
    const std::vector<float> angles {pi / 4.0f, 3.0f * pi / 4.0f, 5.0f * pi / 4.0f, 7.0f * pi / 4.0f};
    struct Case
    {
        float value;
        float radius; // of the smaller side
    };
    for (const Case& c : {Case {0.0f, 0.035f}, Case {1.0f, 0.46f}})
    {
        const auto curve = CircularBandsViewer::BuildCurve(std::vector<float>(4, c.value), angles, 200.0f, 100.0f);
        ASSERT_EQ(curve.size(), 4u * 20u + 1u);
        for (std::size_t b = 0; b < 4; ++b)
            EXPECT_NEAR(curve[b * 20].getDistanceFrom({100.0f, 50.0f}), c.radius * 100.0f, 1e-3) << b;
        EXPECT_EQ(curve.front(), curve.back()); // closed
    }
    // Band 0 lies below the centre (y up), a little to the right; band 1 to the right of it and
    // above: the bands go round counter-clockwise on the screen.
    const auto curve = CircularBandsViewer::BuildCurve({1.0f, 0.0f, 0.0f, 0.0f}, angles, 200.0f, 100.0f);
    EXPECT_GT(curve[0].x, 100.0f);
    EXPECT_LT(curve[0].y, 50.0f);
    EXPECT_GT(curve[20].x, 100.0f);
    EXPECT_GT(curve[20].y, 50.0f);
}

TEST(CircularBandsTest, TheLayoutNeedsFourBandsAndTheFrameFollowsTheParameters)
{
    ActionWindow window;
    for (uint32_t b = 0; b < 4; ++b)
        window.Model().Add(b + 1, "B" + std::to_string(b));
    EXPECT_NE(window.Build(R"(<circular-bands-view title="C" x="0" y="0" w="100" h="100" nb-bands="3"/>)", ""), 1);
    EXPECT_NE(window.Error().find("C: You must have at least 4 bands"), std::string::npos) << window.Error();
    EXPECT_NE(window.Build(R"(<circular-bands-view title="C" x="0" y="0" w="100" h="100"/>)", ""), 1);
    EXPECT_NE(window.Error().find("at least 4 bands"), std::string::npos) << window.Error();

    ASSERT_EQ(window.Build(kFourBands, ""), 1) << window.Error();
    auto* view = dynamic_cast<CircularBandsViewer*>(window.Find("C"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetBandCount(), 4u);
    EXPECT_NEAR(view->GetAngles()[0], 3.14159265f / 4.0f, 1e-6);

    for (uint32_t b = 0; b < 4; ++b)
        window.Model().Set(b + 1, 1.0f);
    auto frame = view->TakeFrame();
    EXPECT_FLOAT_EQ(frame.level, 1.0f);
    ASSERT_EQ(frame.curve.size(), 81u);
    EXPECT_NEAR(frame.curve[0].getDistanceFrom({100.0f, 50.0f}), 46.0f, 1e-3);
    EXPECT_FLOAT_EQ(frame.outlineThickness, 2.0f);
    EXPECT_EQ(frame.colour.getARGB(), 0xFF00FF00u);

    window.Model().Set(1, 0.0f);
    window.Model().Set(2, 0.0f);
    frame = view->TakeFrame();
    EXPECT_FLOAT_EQ(frame.level, 0.875f);
}
