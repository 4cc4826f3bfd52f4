#include "lookandfeel/LookTestMain.h"
#include "graphics/PatchCable.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Korvane::JuceKorvaneLib;

namespace
{
class Cable : public ::testing::Test
{
protected:
    void SetUp() override { LookTest::EnsureJuce(); }
    Physics physics;
};

TEST_F(Cable, ResetMakesAStraightRopeWithFixedEnds)
{
    PatchCable cable("c", &physics, {0, 0}, {390, 0});
    const auto& points = cable.GetPoints();
    ASSERT_EQ(points.size(), 40u);
    EXPECT_DOUBLE_EQ(points[1].position.x, 10.0);
    EXPECT_FALSE(points.front().movable);
    EXPECT_FALSE(points.back().movable);
    EXPECT_DOUBLE_EQ(points.front().weight, 0.0);
    EXPECT_NEAR(points[19].weight, 50.0, 2.0);
    EXPECT_DOUBLE_EQ(cable.GetSpan(), 390.0);
    EXPECT_DOUBLE_EQ(cable.GetTension(), 0.9);
}

TEST_F(Cable, StepCountsAndGravity)
{
    PatchCable cable("c", &physics, {50, 50}, {50, 50}); // both ends on one jack
    cable.Step(2000);
    EXPECT_EQ(cable.GetLastStepCount(), 100);
    cable.Step(2005);
    EXPECT_EQ(cable.GetLastStepCount(), 1);
    cable.Step(1000); // clock went backwards
    EXPECT_EQ(cable.GetLastStepCount(), 1);
    const auto& points = cable.GetPoints();
    EXPECT_EQ(points.front().position, juce::Point<double>(50, 50));
    EXPECT_EQ(points.back().position, juce::Point<double>(50, 50));
    EXPECT_GT(points[20].position.y, 50.0);
    for (const auto& p : points)
        ASSERT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.position.y));
}

TEST_F(Cable, HoverFadesTheCable)
{
    physics.fingerActive = false;
    PatchCable cable("c", &physics, {0, 0}, {390, 0});
    cable.Step(0);
    EXPECT_NEAR(cable.GetStyle().getAlpha(), 0.8f, 0.01f);
    physics.fingerPosition = {195, 0};
    cable.Step(100);
    EXPECT_NEAR(cable.GetStyle().getAlpha(), 0.8f, 0.01f); // not yet 300 ms
    cable.Step(400);
    EXPECT_NEAR(cable.GetStyle().getAlpha(), 0.7f, 0.01f);
    for (int i = 0; i < 10; ++i)
        cable.Step(500 + i);
    EXPECT_NEAR(cable.GetStyle().getAlpha(), 0.2f, 0.01f);
    physics.fingerPosition = {-500, -500};
    cable.Step(600);
    EXPECT_NEAR(cable.GetStyle().getAlpha(), 0.3f, 0.01f);
}

TEST_F(Cable, ShadesAndTube)
{
    CableStyle style("s");
    style.SetColour(juce::Colour(0xFF3366CC));
    EXPECT_EQ(style.mShadeTable[0].getARGB(), juce::Colour(0xFF3366CC).withMultipliedBrightness(0.5f).getARGB());
    EXPECT_GT(style.mShadeTable[255].getBrightness(), style.mShadeTable[0].getBrightness());
    style.mCablePath.startNewSubPath(0, 10);
    style.mCablePath.lineTo(40, 10);
    juce::Image image(juce::Image::ARGB, 40, 20, true);
    {
        juce::Graphics g(image);
        style.PaintContent(g);
        style.mThickness = 2; // index formula divides by zero
        style.PaintContent(g);
    }
    EXPECT_GT(image.getPixelAt(20, 10).getAlpha(), 200);
    EXPECT_EQ(image.getPixelAt(20, 2).getAlpha(), 0);
}
TEST_F(Cable, StyleIsAComponentOfTheGuiThatPaintsOnlyTheTube)
{
    CableStyle style("tube");
    style.setBounds(0, 0, 40, 20);
    style.mBackgroundColour = juce::Colours::red;
    style.SetColour(juce::Colour(0xFF3366CC));
    style.mCablePath.startNewSubPath(0, 10);
    style.mCablePath.lineTo(40, 10);
    bool self = true, children = true;
    style.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);
    EXPECT_EQ(style.GetComponentName(), "tube");
    juce::Image image(juce::Image::ARGB, 40, 20, true);
    {
        juce::Graphics g(image);
        style.paintEntireComponent(g, false);
    }
    EXPECT_GT(image.getPixelAt(20, 10).getAlpha(), 200);
    EXPECT_EQ(image.getPixelAt(20, 1).getAlpha(), 0) << "no drawable background under the tube";
}
TEST_F(Cable, ThePathFollowsThePointsOnlyWhenTheyMovedAndRefitsItsBoundsWithAMargin)
{
    PatchCable cable("c", &physics, {0, 0}, {390, 0});
    auto& style = cable.GetStyle();
    cable.RefreshPath();
    EXPECT_EQ(style.getBounds(), juce::Rectangle<int>(-10, -10, 410, 20)) << "the first refresh builds";
    EXPECT_EQ(style.GetPreviousPoints()[39], juce::Point<int>(390, 0));
    EXPECT_EQ(style.mCablePath.getBounds(), juce::Rectangle<float>(10, 10, 390, 0));

    cable.Reset({0, 0.4}, {390, 0.4});
    cable.RefreshPath();
    EXPECT_EQ(style.GetPreviousPoints()[20].y, 0) << "rounded onto the same pixels: nothing rebuilt";

    cable.Reset({0, 3}, {390, 3});
    cable.RefreshPath();
    EXPECT_EQ(style.GetPreviousPoints()[20].y, 3) << "moved: rebuilt";
    EXPECT_EQ(style.getBounds(), juce::Rectangle<int>(-10, -10, 410, 20)) << "within the margin: same bounds";
    EXPECT_EQ(style.mCablePath.getBounds(), juce::Rectangle<float>(10, 13, 390, 0));

    style.setVisible(false);
    cable.Reset({0, 9}, {390, 9});
    cable.RefreshPath();
    EXPECT_EQ(style.getBounds(), juce::Rectangle<int>(-10, -1, 410, 20)) << "hidden: rebuilt all the same, refitted";
}

} // namespace
