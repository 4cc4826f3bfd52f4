#include "lookandfeel/LookTestMain.h"
#include "graphics/SoftwareShadow.h"

#include <gtest/gtest.h>

using namespace Korvane::JuceKorvaneLib;

namespace
{
TEST(StackBlurTables, PublishedValues)
{
    const uint16_t mulStart[] = {512, 512, 456, 512, 328, 456, 335, 512, 405, 328, 271, 456, 388, 335, 292, 512};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(StackBlurMultiplier(i), mulStart[i]) << i;
    const uint16_t mulEnd[] = {267, 265, 263, 261, 259};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(StackBlurMultiplier(250 + i), mulEnd[i]) << i;
    const uint8_t shrStart[] = {9, 11, 12, 13, 13, 14, 14, 15, 15, 15, 15, 16};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(StackBlurShift(i), shrStart[i]) << i;
    EXPECT_EQ(StackBlurShift(254), 24);
}

TEST(StackBlur, SpreadsSymmetricallyAndKeepsFlatAreas)
{
    juce::Image image(juce::Image::SingleChannel, 41, 41, true);
    image.setPixelAt(20, 20, juce::Colours::white);
    ApplyStackBlur(image, 5);
    const int centre = image.getPixelAt(20, 20).getAlpha();
    EXPECT_GT(centre, 0);
    EXPECT_EQ(image.getPixelAt(17, 20).getAlpha(), image.getPixelAt(23, 20).getAlpha());
    EXPECT_EQ(image.getPixelAt(20, 17).getAlpha(), image.getPixelAt(20, 23).getAlpha());
    EXPECT_EQ(image.getPixelAt(30, 20).getAlpha(), 0);

    juce::Image flat(juce::Image::ARGB, 20, 20, false);
    flat.clear(flat.getBounds(), juce::Colour(0xFF336699));
    ApplyStackBlur(flat, 300); // brought down to 254
    EXPECT_EQ(flat.getPixelAt(10, 10).getARGB(), 0xFF336699u);
}

class Shadow : public ::testing::Test
{
protected:
    void SetUp() override { LookTest::EnsureJuce(); }
};

TEST_F(Shadow, DropShadowNeverPaintsInsideTheShape)
{
    juce::Image image(juce::Image::ARGB, 100, 100, true);
    juce::Path path;
    path.addRectangle(30.0f, 30.0f, 40.0f, 40.0f);
    for (int radius : {4, 32, 254})
    {
        image.clear(image.getBounds());
        juce::Graphics g(image);
        DrawSoftwareShadow(juce::DropShadow(juce::Colours::black, radius, {3, 3}), g, path, false);
        EXPECT_EQ(image.getPixelAt(50, 50).getAlpha(), 0) << radius;
        EXPECT_EQ(image.getPixelAt(35, 35).getAlpha(), 0) << radius;
        EXPECT_GT(image.getPixelAt(72, 72).getAlpha(), 0) << radius;
    }
}

TEST_F(Shadow, InnerShadowDarkensEdgesNotTheCentre)
{
    juce::Image image(juce::Image::ARGB, 100, 100, true);
    juce::Path path;
    path.addRectangle(10.0f, 10.0f, 80.0f, 80.0f);
    {
        juce::Graphics g(image);
        DrawSoftwareShadow(juce::DropShadow(juce::Colours::black, 6, {0, 0}), g, path, true);
    }
    EXPECT_EQ(image.getPixelAt(50, 50).getAlpha(), 0);
    EXPECT_GT(image.getPixelAt(11, 50).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(5, 50).getAlpha(), 0);
    image.clear(image.getBounds());
    {
        juce::Graphics g(image);
        DrawSoftwareShadow(juce::DropShadow(juce::Colours::black, 4, {30, 0}), g, path, true);
    }
    EXPECT_GT(image.getPixelAt(15, 50).getAlpha(), 200);
}

TEST_F(Shadow, FarOutsideTheClipDrawsNothing)
{
    juce::Image image(juce::Image::ARGB, 50, 50, true);
    juce::Path path;
    path.addRectangle(500.0f, 500.0f, 10.0f, 10.0f);
    juce::Graphics g(image);
    DrawSoftwareShadow(juce::DropShadow(juce::Colours::black, 8, {0, 0}), g, path, false);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            ASSERT_EQ(image.getPixelAt(x, y).getAlpha(), 0);
}

TEST_F(Shadow, RectangleAndCircleDropShadowsLeaveTheShapeAlone)
{
    juce::Image image(juce::Image::ARGB, 100, 100, true);
    {
        juce::Graphics g(image);
        DrawSoftwareInnerShadow(juce::DropShadow(juce::Colours::black, 8, {2, 2}), g, {30, 30, 40, 40}, false);
    }
    EXPECT_EQ(image.getPixelAt(50, 50).getAlpha(), 0);
    EXPECT_GT(image.getPixelAt(71, 71).getAlpha(), 0);
    image.clear(image.getBounds());
    {
        juce::Graphics g(image);
        DrawSoftwareCircleShadow(juce::DropShadow(juce::Colours::black, 8, {0, 4}), g, {30, 30, 40, 40}, false);
    }
    EXPECT_EQ(image.getPixelAt(50, 50).getAlpha(), 0);
    EXPECT_GT(image.getPixelAt(50, 72).getAlpha(), 0);
    image.clear(image.getBounds());
    {
        juce::Graphics g(image);
        DrawSoftwareInnerShadow(juce::DropShadow(juce::Colours::black, 6, {0, 0}), g, {20, 20, 60, 60}, true);
        DrawSoftwareCircleShadow(juce::DropShadow(juce::Colours::black, 200, {0, 0}), g, {0, 0, 10, 10}, true);
    }
    EXPECT_EQ(image.getPixelAt(10, 50).getAlpha(), 0);
    EXPECT_GT(image.getPixelAt(21, 50).getAlpha(), 0);
}

// A path without segments and a circle of no size draw nothing; the drop shadow of a rectangle of
// no size is its gradient band alone: within 1.5 × radius of the point the offset moved it to.
TEST_F(Shadow, DegenerateShapesDrawNothingOrTheirBandAlone)
{
    juce::Image image(juce::Image::ARGB, 20, 20, true);
    const auto drawnOutside = [&image](juce::Rectangle<int> band) {
        int drawn = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (!band.contains(x, y) && image.getPixelAt(x, y).getAlpha() != 0)
                    ++drawn;
        return drawn;
    };
    {
        juce::Graphics g(image);
        juce::Path empty;
        DrawSoftwareShadow(juce::DropShadow(juce::Colours::black, 4, {0, 0}), g, empty, false);
        DrawSoftwareShadow(juce::DropShadow(juce::Colours::black, 4, {0, 0}), g, empty, true);
        DrawSoftwareCircleShadow(juce::DropShadow(juce::Colours::black, 4, {0, 0}), g, {5, 5, 0, 0}, true);
    }
    EXPECT_EQ(drawnOutside({}), 0);
    {
        juce::Graphics g(image);
        DrawSoftwareInnerShadow(juce::DropShadow(juce::Colours::black, 4, {0, 0}), g, {5, 5, 0, 0}, false);
    }
    // area = (5 + 2, 5 + 2, 0, 0); the band reaches 1.5 × 4 = 6 around it: 1 … 13.
    EXPECT_EQ(drawnOutside({1, 1, 12, 12}), 0);
}
} // namespace

TEST_F(Shadow, PathInnerShadowStaysInsideFadesInwardsAndSurvivesNoRadius)
{
    juce::Path path;
    path.addRectangle(10.0f, 10.0f, 80.0f, 80.0f);
    juce::Image image(juce::Image::ARGB, 100, 100, true);
    {
        juce::Graphics g(image);
        DrawPathInnerShadow(g, path, juce::Colours::black, 12.0f, 0.0f);
    }
    EXPECT_EQ(image.getPixelAt(5, 50).getAlpha(), 0) << "nothing outside the path";
    EXPECT_EQ(image.getPixelAt(50, 50).getAlpha(), 0) << "nothing beyond the radius";
    EXPECT_GT(image.getPixelAt(11, 50).getAlpha(), image.getPixelAt(14, 50).getAlpha()) << "darkest at the edge";
    image.clear(image.getBounds());
    {
        juce::Graphics g(image);
        DrawPathInnerShadow(g, path, juce::Colours::black, 0.0f, 4.0f);
    }
    EXPECT_EQ(image.getPixelAt(11, 50).getAlpha(), 255) << "no radius: one stroke in the colour";
    EXPECT_EQ(image.getPixelAt(50, 50).getAlpha(), 0);
}
