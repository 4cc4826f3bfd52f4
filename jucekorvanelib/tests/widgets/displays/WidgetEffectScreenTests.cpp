// The effect pictures: the distortion screen's drive table read between its steps and outside
// 0 … 1 and its curve's landmarks; the reverb room's size and fill; nodes without their
// parameters refused.

#include "actions/UIActionTestSupport.h"

#include "widgets/effectScreens/DistortionScreen.h"
#include "widgets/effectScreens/ReverbScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using UIActionTest::ActionWindow;
namespace KJ = Korvane::JuceKorvaneLib;

TEST(DistortionScreenTest, TheDriveTableAndTheCurveLandmarks)
{
    const std::vector<std::pair<float, float>> drives {{0.0f, 1.0f},   {0.05f, 1.1f}, {0.25f, 1.65f}, {0.5f, 2.6f},
                                                       {0.55f, 2.8f},  {0.95f, 5.725f}, {1.0f, 6.0f},  {-0.2f, 1.0f},
                                                       {1.3f, 6.0f},   {std::numeric_limits<float>::quiet_NaN(), 6.0f}};
    for (const auto& [value, drive] : drives)
        EXPECT_NEAR(KJ::DistortionScreen::DriveOf(value), drive, 1e-5f) << value;

    struct Case
    {
        float drive, first, last;
    };
    for (const Case& c : {Case {1.0f, 88.4373f, 14.7679f}, Case {6.0f, 99.9994f, 3.0007f}})
    {
        const juce::Path path = KJ::DistortionScreen::BuildCurve(200, 100, 3.0f, c.drive);
        juce::Path::Iterator it(path);
        std::vector<juce::Point<float>> points;
        while (it.next())
            points.emplace_back(it.x1, it.y1);
        ASSERT_EQ(points.size(), 200u);
        EXPECT_NEAR(points.front().y, c.first, 1e-3f);
        EXPECT_NEAR(points[100].y, 51.5f, 1e-3f);
        EXPECT_NEAR(points.back().x, 199.0f, 1e-6f);
        EXPECT_NEAR(points.back().y, c.last, 1e-3f);
    }
    EXPECT_TRUE(KJ::DistortionScreen::BuildCurve(0, 100, 3.0f, 1.0f).isEmpty());
}

TEST(DistortionScreenTest, TheScreenFollowsItsParameterAndNeedsOne)
{
    ActionWindow window;
    window.Model().Add(1, "Drive", {}, 0.5f);
    ASSERT_EQ(window.Build(R"(<distortion-screen title="Dist" param="Drive" x="0" y="0" w="200" h="100"/>)", ""), 1)
        << window.Error();
    auto* screen = dynamic_cast<KJ::DistortionScreen*>(window.Find("Dist"));
    ASSERT_NE(screen, nullptr);
    EXPECT_FLOAT_EQ(screen->GetDriveValue(), 0.5f);
    window.Model().Set(1, 0.9f);
    EXPECT_FLOAT_EQ(screen->GetDriveValue(), 0.9f);
    ActionWindow bare;
    EXPECT_NE(bare.Build(R"(<distortion-screen title="Dist" x="0" y="0" w="200" h="100"/>)", ""), 1);
    EXPECT_NE(bare.Error().find("needs its drive parameter"), std::string::npos) << bare.Error();
}

TEST(ReverbScreenTest, TheRoomItsFillAndItsParameters)
{
    // 200 × 100 at full size: front (0, 10, 180, 90), back (38, 0, 162, 81).
    const juce::Rectangle<float> bounds = KJ::ReverbScreen::BuildRoom(200, 100, 1.0f).getBounds();
    EXPECT_NEAR(bounds.getX(), 0.0f, 0.5f);
    EXPECT_NEAR(bounds.getY(), 0.0f, 0.5f);
    EXPECT_NEAR(bounds.getRight(), 200.0f, 0.5f);
    EXPECT_NEAR(bounds.getBottom(), 100.0f, 0.5f);
    const juce::Rectangle<float> half = KJ::ReverbScreen::BuildRoom(200, 100, 0.0f).getBounds();
    EXPECT_NEAR(half.getWidth(), 100.0f, 0.5f) << "size 0: half the component, centred";
    EXPECT_NEAR(half.getX(), 50.0f, 0.5f);
    for (const auto& [fill, alpha] : std::vector<std::pair<float, int>> {{0.0f, 0}, {0.5f, 64}, {1.0f, 128}, {-1.0f, 0}})
        EXPECT_EQ(KJ::ReverbScreen::FillAlpha(fill), alpha) << fill;

    ActionWindow window;
    window.Model().Add(1, "Size", {}, 0.5f);
    window.Model().Add(2, "Fill", {}, 0.25f);
    ASSERT_EQ(window.Build(R"(<reverb-screen title="Room" x="0" y="0" w="200" h="100">)"
                           R"(<multiple_params param="Size"/><multiple_params param="Fill"/></reverb-screen>)",
                           ""),
              1)
        << window.Error();
    auto* room = dynamic_cast<KJ::ReverbScreen*>(window.Find("Room"));
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->GetColour(), juce::Colour(0xFF808080u));
    window.Model().Set(2, 0.75f);
    EXPECT_FLOAT_EQ(room->GetFillValue(), 0.75f);
    EXPECT_FLOAT_EQ(room->GetSizeValue(), 0.5f);
    ActionWindow one;
    one.Model().Add(1, "Size", {}, 0.5f);
    EXPECT_NE(one.Build(R"(<reverb-screen title="Room" param="Size" x="0" y="0" w="200" h="100"/>)", ""), 1);
    EXPECT_NE(one.Error().find("needs its size and fill parameters"), std::string::npos) << one.Error();
}
