// The painting frame of every component, checked on pixels of components drawn into images:
// background choice by state, background images and their margins, vector backgrounds, the
// override and frozen images, the excluded region, the debug trace and the disabled overlay.
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeUITestSupport.h"
#include "images/KorvaneImageManager.h"
#include "TestColours.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;

namespace
{
using TestColours::kBlue;
using TestColours::kGreen;
using TestColours::kRed;
constexpr juce::uint32 kYellow = 0xFFFFFF00u;

/// Image files of one colour (PNG) and a black vector square (SVG), written once per process.
class PaintFiles
{
public:
    static std::string Path(const char* name) { return Folder().getChildFile(name).getFullPathName().toStdString(); }

private:
    static const juce::File& Folder()
    {
        static const juce::File folder = [] {
            const juce::File f = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                     .getChildFile("qnx_paint_" + juce::String(juce::Time::currentTimeMillis()));
            f.createDirectory();
            auto write = [&](const char* name, juce::uint32 colour) {
                juce::Image image(juce::Image::ARGB, 4, 4, false);
                image.clear(image.getBounds(), juce::Colour(colour));
                juce::FileOutputStream out(f.getChildFile(name));
                juce::PNGImageFormat().writeImageToStream(image, out);
            };
            write("red.png", kRed);
            write("green.png", kGreen);
            f.getChildFile("square.svg")
                .replaceWithText(R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">)"
                                 R"(<rect x="0" y="0" width="10" height="10" fill="#000000"/></svg>)");
            return f;
        }();
        return folder;
    }
};

class PaintTest : public ::testing::Test
{
protected:
    PaintTest()
    {
        Tests::EnsureJuce();
        KorvaneImageManager::GetInstance()->SetCaseCheckEnabled(false);
        c.setSize(40, 20);
        c.ResizeDrawables();
    }
    juce::uint32 Pixel(int x, int y) { return c.createComponentSnapshot(c.getLocalBounds()).getPixelAt(x, y).getARGB(); }

    SmartComponent c {"c"};
};
} // namespace

TEST_F(PaintTest, BackgroundFollowsEnablementAndHover)
{
    c.mBackgroundColour = juce::Colour(kRed);
    c.mHoverColour = juce::Colour(kGreen);
    struct Case
    {
        const char* what;
        bool enabled, hovered;
        juce::uint32 disabledBackground;
        juce::uint32 expected;
    };
    const std::vector<Case> cases {
        {"enabled", true, false, SmartComponent::kUnsetColour, kRed},
        {"hovered takes the hover colour", true, true, SmartComponent::kUnsetColour, kGreen},
        {"disabled with its colour, even hovered", false, true, kBlue, kBlue},
        {"disabled without its colour looks unhovered", false, true, SmartComponent::kUnsetColour, kRed},
    };
    for (const auto& k : cases)
    {
        c.setEnabled(k.enabled);
        c.mForcedHover = k.hovered;
        c.mDisabledBackgroundColour = juce::Colour(k.disabledBackground);
        EXPECT_EQ(Pixel(20, 10), k.expected) << k.what;
    }

    // A disabled parent disables the look of its children.
    SmartComponent parent("parent");
    parent.setSize(40, 20);
    parent.addAndMakeVisible(c);
    c.setEnabled(true);
    c.mDisabledBackgroundColour = juce::Colour(kBlue);
    parent.setEnabled(false);
    EXPECT_EQ(Pixel(20, 10), kBlue);
    parent.removeChildComponent(&c);
}

TEST_F(PaintTest, BackgroundImagesSitInsideTheirMarginsAndSwapOnHover)
{
    c.SetImagePath("bg-image", PaintFiles::Path("red.png"));
    c.SetImagePath("bg-image-hover", PaintFiles::Path("green.png"));
    c.mBgImageMarginX = 2.0f;
    c.mBgImageMarginY = 2.0f;
    struct Case
    {
        int x, y;
        juce::uint32 expected;
    };
    // Margins of 2 at zoom 1 inset the image by 4 pixels on every side.
    for (const Case& k : {Case {3, 10, 0}, Case {4, 4, kRed}, Case {35, 15, kRed}, Case {36, 10, 0}, Case {20, 3, 0},
                          Case {20, 16, 0}})
        EXPECT_EQ(Pixel(k.x, k.y), k.expected) << k.x << ", " << k.y;
    c.mForcedHover = true;
    EXPECT_EQ(Pixel(20, 10), kGreen);
    c.RemoveImage("bg-image-hover");
    EXPECT_EQ(Pixel(20, 10), kRed) << "without a hover image the background image stays";
}

TEST_F(PaintTest, VectorBackgroundIsTintedWithTheTextColourAndIgnoresTheHoverImage)
{
    c.SetImagePath("bg-image", PaintFiles::Path("square.svg"));
    c.SetImagePath("bg-image-hover", PaintFiles::Path("green.png"));
    c.mTextColour = juce::Colour(kYellow);
    c.mForcedHover = true;
    EXPECT_EQ(Pixel(20, 10), kYellow);
    EXPECT_EQ(Pixel(2, 10), 0u) << "the square fits the height, centred";

    // The drawing keeps its own black for the next component.
    c.mTextColour = juce::Colour(kBlue);
    EXPECT_EQ(Pixel(20, 10), kBlue);
}

TEST_F(PaintTest, OverrideAndFrozenImagesReplaceTheContent)
{
    c.mBackgroundColour = juce::Colour(kRed);
    c.mBorder = true;
    c.mBorderThickness = 2.0f;
    c.mBorderColour = juce::Colour(kBlue);
    auto* child = new SmartComponent("child");
    child->setBounds(0, 0, 10, 10);
    child->mBackgroundColour = juce::Colour(kBlue);
    c.addAndMakeVisible(child);
    c.AddChildComponent(child);
    juce::Image green(juce::Image::ARGB, 2, 2, false);
    green.clear(green.getBounds(), juce::Colour(kGreen));

    // The override image is stretched over the component: no background, no border.
    c.mOverrideImage = green;
    EXPECT_EQ(Pixel(0, 19), kGreen);
    EXPECT_EQ(Pixel(20, 10), kGreen);
    EXPECT_EQ(Pixel(5, 5), kBlue) << "children still paint over an override image";
    c.mOverrideImage = juce::Image();

    // A frozen component shows only its image: its children paint nothing.
    c.mFrozen = true;
    c.mFrozenImage = green;
    EXPECT_EQ(Pixel(5, 5), kGreen);
    EXPECT_EQ(Pixel(20, 10), kGreen);
    c.mFrozenImage = juce::Image();
    EXPECT_EQ(Pixel(20, 10), 0u) << "a frozen component without an image draws nothing";

    // Painted again unfrozen, the component lets its image go.
    c.mFrozen = false;
    c.mFrozenImage = green;
    EXPECT_EQ(Pixel(20, 10), kRed);
    EXPECT_FALSE(c.mFrozenImage.isValid());
}

TEST_F(PaintTest, ExcludedRegionNeedsBothFractions)
{
    c.mBackgroundColour = juce::Colour(kRed);
    struct Case
    {
        float w, h;
        juce::uint32 expected;
    };
    c.mExcludedX = 0.0f;
    c.mExcludedY = 0.0f;
    for (const Case& k : {Case {0.5f, 0.0f, kRed}, Case {0.0f, 1.0f, kRed}, Case {0.5f, 1.0f, 0u}})
    {
        c.mExcludedW = k.w;
        c.mExcludedH = k.h;
        EXPECT_EQ(Pixel(5, 10), k.expected) << k.w << " x " << k.h;
        EXPECT_EQ(Pixel(30, 10), kRed);
    }
}

TEST_F(PaintTest, DebugTraceOutlinesEveryComponentButTheRootWindow)
{
    c.mDebugTrace = true;
    EXPECT_NE(Pixel(0, 0) >> 24, 0u);
    EXPECT_EQ(Pixel(20, 2) >> 24, 0u) << "the trace is an outline";
    SmartComponent root("RootWindow");
    root.setSize(40, 20);
    root.mDebugTrace = true;
    EXPECT_EQ(root.createComponentSnapshot(root.getLocalBounds()).getPixelAt(0, 0).getARGB() >> 24, 0u);
}

TEST_F(PaintTest, DisabledOverlayIsTheWidgetsChoice)
{
    class Overlaid : public SmartComponent
    {
    public:
        using SmartComponent::SmartComponent;
        void PaintContent(juce::Graphics& g) override
        {
            SmartComponent::PaintContent(g);
            PaintDisabledOverlay(g);
        }
    } widget("widget");
    widget.setSize(40, 20);
    widget.mBackgroundColour = juce::Colour(kRed);
    widget.mDisabledColour = juce::Colour(kBlue);
    auto pixel = [&] { return widget.createComponentSnapshot(widget.getLocalBounds()).getPixelAt(20, 10).getARGB(); };
    EXPECT_EQ(pixel(), kRed);
    widget.setEnabled(false);
    EXPECT_EQ(pixel(), kBlue);
    widget.mDisabledColour = juce::Colour(SmartComponent::kUnsetColour);
    EXPECT_EQ(pixel(), kRed) << "an unset overlay colour draws nothing";

    // The base component never draws the overlay itself.
    c.mBackgroundColour = juce::Colour(kRed);
    c.mDisabledColour = juce::Colour(kBlue);
    c.setEnabled(false);
    EXPECT_EQ(Pixel(20, 10), kRed);
}
