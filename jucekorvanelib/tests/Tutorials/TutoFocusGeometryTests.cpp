// The geometry of the tutorial veil: holes kept inside the border, the outline of touching holes,
// the badge text colour, the line strips of a path and the confined image paths of the texts.

#include "Tutorials/TutoFocusComponent.h"
#include "Tutorials/TutoTextDisplay.h"
#include "graphics/OpenGLGraphicalUtility.h"

#include <gtest/gtest.h>

using Korvane::JuceKorvaneLib::TutoFocusComponent;
using Korvane::JuceKorvaneLib::TutoTextDisplay;
namespace GLUtility = Korvane::JuceKorvaneLib::OpenGLGraphicalUtility;

namespace
{
TEST(TutoFocusGeometryTest, HolesTouchingTheBorderStayFourPixelsInside)
{
    const std::pair<juce::Rectangle<int>, juce::Rectangle<int>> cases[] = {
        {{0, 0, 50, 50}, {4, 4, 46, 46}},
        {{2, 10, 20, 20}, {4, 10, 18, 20}},
        {{5, 5, 20, 20}, {5, 5, 20, 20}},
        {{80, 10, 20, 20}, {80, 10, 16, 20}},
        {{0, 80, 100, 20}, {4, 80, 92, 16}},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(TutoFocusComponent::Inset(in, 100, 100), out) << in.toString();
}

TEST(TutoFocusGeometryTest, TouchingHolesShareOneClockwiseOutline)
{
    juce::RectangleList<int> apart;
    apart.add({10, 10, 20, 20});
    apart.add({50, 10, 20, 20});
    std::vector<GLUtility::PointList> strips;
    GLUtility::PathToLineStrips(TutoFocusComponent::ToOutlinePath(apart), strips);
    EXPECT_EQ(strips.size(), 2u);

    juce::RectangleList<int> touching;
    touching.add({10, 10, 20, 20});
    touching.add({30, 20, 20, 30});
    const juce::Path outline = TutoFocusComponent::ToOutlinePath(touching);
    strips.clear();
    GLUtility::PathToLineStrips(outline, strips);
    ASSERT_EQ(strips.size(), 1u);
    // Starts at the bottom-left corner of the leftmost rectangle and goes up first.
    EXPECT_EQ(strips[0].front(), juce::Point<float>(10, 30));
    EXPECT_EQ(strips[0][1], juce::Point<float>(10, 10));
    EXPECT_EQ(strips[0].back(), strips[0].front());
    EXPECT_EQ(outline.getBounds(), juce::Rectangle<float>(10, 10, 40, 40));
    // The stepped shape has eight corners: nine points with the closing one.
    EXPECT_EQ(strips[0].size(), 9u);
}

TEST(TutoFocusGeometryTest, BadgeTextIsBlackOnlyOnBrightFocusColours)
{
    EXPECT_EQ(TutoFocusComponent::BadgeTextColourFor(juce::Colour(0xFF00E500)), juce::Colours::white);
    EXPECT_EQ(TutoFocusComponent::BadgeTextColourFor(juce::Colour(0xFF00E600)), juce::Colours::black);
    EXPECT_EQ(TutoFocusComponent::BadgeTextColourFor(juce::Colour(0xFFFFFF00)), juce::Colours::black);
}

TEST(TutoFocusGeometryTest, ThickStripsNeedThreePointsAndGrowToTheLeftOfTravel)
{
    EXPECT_TRUE(GLUtility::LineHaloOuterPoints({{0, 0}, {10, 0}}, 3.0f).empty());
    const auto outer = GLUtility::LineHaloOuterPoints({{0, 0}, {10, 0}, {20, 0}}, 3.0f);
    ASSERT_EQ(outer.size(), 3u);
    EXPECT_FLOAT_EQ(outer[1].y, -3.0f);
    std::vector<GLUtility::PointList> strips;
    GLUtility::PathToLineStrips(juce::Path(), strips);
    EXPECT_TRUE(strips.empty());
}

TEST(TutoFocusGeometryTest, ImageBlocksStayInsideTheTutorialImages)
{
    EXPECT_EQ(TutoTextDisplay::ConfinedImagePath("osc/vco.png"), "bitmap/tutorials/osc/vco.png");
    for (const char* bad : {"../secret.png", "/etc/passwd", "a/../../b.png", "", "a\\b.png"})
        EXPECT_EQ(TutoTextDisplay::ConfinedImagePath(bad), "") << bad;
}
} // namespace
