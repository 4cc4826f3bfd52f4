#include "CException.h"
#include "lookandfeel/LookTestMain.h"
#include "graphics/DrawableImage.h"
#include "graphics/DrawableLine.h"

#include <gtest/gtest.h>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using LookTest::Xml;

namespace
{
class Lines : public ::testing::Test
{
protected:
    void SetUp() override { LookTest::EnsureJuce(); }
    std::unique_ptr<DrawableLine> Read(const std::string& xml, int w = 100, int h = 100)
    {
        auto line = std::make_unique<DrawableLine>("line");
        line->SetSize(w, h);
        Xml doc(xml);
        GetDrawableLineAttribute(doc.Root(), *line, shared);
        return line;
    }
    SShared shared;
};

TEST_F(Lines, StraightLinesArePixelRectangles)
{
    auto line = Read(R"(<line x1="10" x2="10" y1="0" y2="100" line-thickness="3" straight-line="1" line-color="#FFFFFFFF"/>)");
    juce::Image image(juce::Image::ARGB, 100, 100, true);
    {
        juce::Graphics g(image);
        line->Draw(g);
    }
    EXPECT_EQ(image.getPixelAt(8, 50).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(9, 50).getAlpha(), 255);
    EXPECT_EQ(image.getPixelAt(11, 50).getAlpha(), 255);
    EXPECT_EQ(image.getPixelAt(12, 50).getAlpha(), 0);
    auto reversed = Read(R"(<line x1="10" x2="10" y1="100" y2="0" line-thickness="3" straight-line="1" line-color="#FFFFFFFF"/>)");
    image.clear(image.getBounds());
    {
        juce::Graphics g(image);
        reversed->Draw(g);
    }
    EXPECT_EQ(image.getPixelAt(10, 50).getAlpha(), 0);
}

TEST_F(Lines, AttributesAndErrors)
{
    EXPECT_EQ(Read(R"(<line x1="0" x2="1" y1="0" y2="1" line-thickness="2.5"/>)")->mThickness, 2.5f);
    EXPECT_EQ(Read(R"(<line x1="0" x2="1" y1="0" y2="1" line-thickness="2*2"/>)")->mThickness, 2.0f);
    EXPECT_FALSE(Read(R"(<line x1="0" x2="1" y1="0" y2="1" arrow-width="4"/>)")->mHasArrow);
    EXPECT_TRUE(Read(R"(<line x1="0" x2="1" y1="0" y2="1" arrow-width="4" arrow-length="5"/>)")->mHasArrow);
    EXPECT_EQ(Read(R"(<line x1="0" x2="1" y1="0" y2="1"/>)")->mColour.getARGB(), 0x00FFFFFFu);
    try
    {
        Read(R"(<line x1="0" x2="1" y1="0"/>)");
        FAIL();
    }
    catch (const CException& e)
    {
        EXPECT_NE(std::string(e.what()).find("GetDrawableLineAttribute: Attribute (y2) required not defined"), std::string::npos)
            << e.what();
    }
    EXPECT_THROW(Read(R"(<line x1="0" x2="1" y1="0" y2="1"/>)", 0, 10), CException);
    auto resized = Read(R"(<line x1="10" x2="20" y1="0" y2="1"/>)");
    resized->SetSize(200, 100);
    EXPECT_FLOAT_EQ(resized->mX2 * 200.0f, 40.0f);
}

TEST_F(Lines, ImageDrawableWithoutImageStillDrawsItsBackground)
{
    auto image = std::make_unique<DrawableImage>("img");
    image->SetSize(20, 20);
    Xml doc(R"(<drawable-image bg-color="#FF00FF00" bg-image="does-not-exist.png" fg-color="#80FF0000"/>)");
    GetDrawableImageAttribute(doc.Root(), *image, shared);
    EXPECT_TRUE(image->mImageName.empty());
    juce::Image out(juce::Image::ARGB, 20, 20, true);
    {
        juce::Graphics g(out);
        image->Draw(g);
    }
    const juce::Colour c = out.getPixelAt(10, 10);
    EXPECT_EQ(c.getAlpha(), 255);
    EXPECT_GT(c.getRed(), 100);
    EXPECT_GT(c.getGreen(), 100);
}
} // namespace
