// The live clock: the angle history across a wrap, its length, and the hand and trail it paints.

#include "actions/UIActionTestSupport.h"

#include "widgets/displays/LiveClock.h"

#include <gtest/gtest.h>

using Korvane::JuceKorvaneLib::LiveClock;
using UIActionTest::ActionWindow;

TEST(LiveClockTest, AnglesStayOrderedAcrossAWrapAndTheHistoryKeepsSixteen)
{
    ActionWindow window;
    window.Model().Add(1, "Phase", {}, 0.0f);
    ASSERT_EQ(window.Build(R"(<liveclock title="Clock" param="Phase" x="0" y="0" w="100" h="100"/>)", ""), 1)
        << window.Error();
    auto& clock = *dynamic_cast<LiveClock*>(window.Find("Clock"));
    clock.Record(0.9f);
    clock.Record(0.1f);
    ASSERT_GE(clock.GetAngles().size(), 2u);
    EXPECT_NEAR(clock.GetAngles()[0], 0.1f * 6.2831855f, 1e-5f);
    EXPECT_NEAR(clock.GetAngles()[1], 0.9f * 6.2831855f - 6.2831855f, 1e-5f) << "a wrap moves the older angle a turn back";
    for (int i = 0; i < 40; ++i)
        clock.Record(0.5f);
    EXPECT_EQ(clock.GetAngles().size(), LiveClock::kHistory);
    clock.Record(std::nanf(""));
    EXPECT_EQ(clock.GetAngles().size(), LiveClock::kHistory) << "a value that is no number is not recorded";
}

TEST(LiveClockTest, TheHandFollowsTheParameterAndTheTrailFades)
{
    ActionWindow window;
    window.Model().Add(1, "Phase", {}, 0.0f);
    ASSERT_EQ(window.Build(R"(<liveclock title="Clock" param="Phase" x="0" y="0" w="100" h="100"
                                 bg-color="#FF000000" fg-color="#FFFFFFFF"/>)", ""), 1)
        << window.Error();
    auto* clock = dynamic_cast<LiveClock*>(window.Find("Clock"));
    ASSERT_NE(clock, nullptr);
    for (const float v : {0.0f, 0.25f, 0.5f})
        window.Model().Set(1, v);
    juce::Image image(juce::Image::ARGB, 100, 100, true);
    {
        juce::Graphics g(image);
        clock->PaintContent(g);
    }
    EXPECT_EQ(image.getPixelAt(50, 85).getBrightness(), 1.0f) << "the hand points to six o'clock";
    const float threeOClockSector = image.getPixelAt(70, 35).getBrightness();
    const float sixOClockSector = image.getPixelAt(70, 65).getBrightness();
    EXPECT_GT(threeOClockSector, 0.0f);
    EXPECT_GT(sixOClockSector, threeOClockSector) << "the newer sector is the brighter";
    EXPECT_EQ(image.getPixelAt(30, 65).getBrightness(), 0.0f) << "no trail on the other side";
}
