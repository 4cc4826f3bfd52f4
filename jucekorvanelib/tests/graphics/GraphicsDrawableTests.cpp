#include "support/ExceptionText.h"
#include "support/GlibcHeap.h"
#include "CException.h"
#include "lookandfeel/LookTestMain.h"
#include "graphics/ADrawable.h"
#include "graphics/AngularGradient.h"
#include "graphics/DrawableAttributes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using LookTest::Pixel;
using LookTest::Xml;

namespace
{
AttributeValue Get(const ADrawable& d, const char* name)
{
    return d.GetAttributesMap().GetAttribute(name).mGetter(d);
}

void Set(ADrawable& d, const char* name, const AttributeValue& value)
{
    d.GetAttributesMap().GetAttribute(name).mSetter(d, value);
}

using Tests::ErrorOf;

class Drawable : public ::testing::Test
{
protected:
    void SetUp() override { LookTest::EnsureJuce(); }

    std::unique_ptr<ADrawable> Read(const std::string& xml, int w = 200, int h = 100, bool full = false)
    {
        auto d = std::make_unique<ADrawable>("drw");
        d->SetSize(w, h);
        Xml doc(xml);
        GetDrawableAttribute(doc.Root(), *d, shared, full);
        return d;
    }

    juce::Image Render(ADrawable& d, int w, int h)
    {
        juce::Image image(juce::Image::ARGB, w, h, true);
        juce::Graphics g(image);
        d.Draw(g);
        return image;
    }

    /// What the heap holds more after one drawable's text is drawn at `places` places (its
    /// text area moved by a pixel each time) than after it was drawn at one.
    std::size_t HeapHeldByDrawingAtPlaces(int places)
    {
        constexpr int kW = 200, kH = 40;
        auto d = Read(R"(<a text="Resonance" text-color="#FFFFFF" fontsize="16"/>)", kW, kH, true);
        juce::Image image(juce::Image::ARGB, kW, kH, true);
        const auto draw = [&] {
            juce::Graphics g(image);
            d->DrawText(g, false);
        };
        draw(); // the typeface and its glyphs, made once
        const std::size_t before = GlibcHeap::InUse();
        for (int place = 1; place <= places; ++place)
        {
            d->mTextX = static_cast<float>(place) / static_cast<float>(kW);
            draw();
        }
        const std::size_t after = GlibcHeap::InUse();
        const std::size_t held = after > before ? after - before : 0;
        std::fprintf(stderr, "held after %d places: %zu bytes\n", places, held);
        return held;
    }

    SShared shared;
};

TEST_F(Drawable, DefaultsAndMap)
{
    ADrawable d("x");
    EXPECT_EQ(Get(d, "text-justify").AsInt(), 36);
    EXPECT_EQ(Get(d, "border-dash-length").AsFloat(), -1.0);
    Set(d, "border-dash-length", -5.0f);
    EXPECT_EQ(d.mDashLength, -1.0f);
    Set(d, "text-fitted", true);
    Set(d, "text-multiline", true);
    EXPECT_FALSE(d.mFitted);
    Set(d, "text-fitted", true);
    EXPECT_FALSE(d.mMultiline);
    Set(d, "text-fitted", false);
    EXPECT_FALSE(d.mMultiline);
    Set(d, "uppercase", true);
    EXPECT_EQ(d.mTextCase, 1);
    Set(d, "uppercase", false);
    EXPECT_EQ(d.mTextCase, 0);
    d.SetSize(200, 100);
    d.mBorder = true;
    Set(d, "border-thickness", 0.0f);
    EXPECT_EQ(Get(d, "border-thickness").AsFloat(), 0.0);
    d.mBorderThickness = 1e-6f;
    EXPECT_FLOAT_EQ(static_cast<float>(Get(d, "border-thickness").AsFloat()), 0.1f);
    EXPECT_NE(d.GetAttributesMap().GetAttribute("title").mFlags & AttributesMap::NonCopyable, 0);
    EXPECT_EQ(d.GetAttributesMap().GetAttribute("rounded-corners").mParser("tl", "e").AsUnsigned(), 5u);
    EXPECT_EQ(d.GetAttributesMap().GetAttribute("text-justify").mParser("tl", "e").AsInt(), 9);
    ADrawable copy("copy");
    copy.CopyAttributesFrom(d);
    EXPECT_EQ(copy.GetName(), "copy");
    EXPECT_EQ(copy.mTextCase, d.mTextCase);
}

TEST_F(Drawable, PixelValuesBecomeRelativeOnFirstRealSizeOnly)
{
    ADrawable d("x");
    d.SetSize(0, 0);
    Set(d, "rounded-corners-size", 10.0f);
    Set(d, "text-x", 20);
    EXPECT_EQ(d.mCornerSize, 10.0f);
    d.SetSize(200, 100);
    EXPECT_FLOAT_EQ(d.mCornerSize, 0.05f);
    EXPECT_FLOAT_EQ(d.mTextX, 0.1f);
    d.SetSize(400, 100);
    EXPECT_FLOAT_EQ(d.mCornerSize, 0.05f);
    EXPECT_FLOAT_EQ(d.GetAbsoluteRadius(), 20.0f);
}

TEST_F(Drawable, FontFollowsTheHeight)
{
    ADrawable d("x");
    d.SetSize(100, 40);
    d.SetFont(juce::Font(juce::Font::getDefaultSansSerifFontName(), 20.0f, juce::Font::plain));
    const float ratio = d.mFontHeightRatio;
    d.mRelH = 0.5f;
    EXPECT_NEAR(GetPointHeight(d.GetFont()), 20.0f * ratio, 0.01f);
}

TEST_F(Drawable, AttributeReadingRules)
{
    EXPECT_THROW(Read("<a/>", 0, 10), CException);
    auto d = Read(R"(<a border-color="#FF0000"/>)");
    EXPECT_TRUE(d->mBorder);
    EXPECT_FLOAT_EQ(d->GetAbsoluteThickness(), 1.0f);
    EXPECT_FLOAT_EQ(d->mBorderThickness, 1.0f / 200.0f);
    EXPECT_EQ(Read(R"(<a border-dash-length="-5"/>)")->mDashLength, -1.0f);
    auto corners = Read(R"(<a rounded-corners-size="10"/>)");
    EXPECT_EQ(corners->mRoundedCorners, 15u);
    auto noSize = Read(R"(<a rounded-corners="t"/>)");
    EXPECT_EQ(noSize->mCornerSize, 0.0f);
    EXPECT_FLOAT_EQ(Read(R"(<a text-rotate="90"/>)")->mTextRotation, 1.5707965f);
    EXPECT_EQ(Read(R"(<a text-rotate="abc"/>)")->mTextRotation, 0.0f);
    EXPECT_EQ(ErrorOf([&] { Read(R"(<a text-rotate="9" text-rotate-style="right"/>)"); })
                  .rfind("Component: drw, text-rotate-style expected string value left.", 0),
              0u);
    EXPECT_EQ(ErrorOf([&] { Read(R"(<a text-multiline="1" text-fitted="true"/>)"); })
                  .rfind("Component: drw, text-multiline and text-fitted are exclusive.", 0),
              0u);
    auto mf = Read(R"(<a text-multiline="0" text-fitted="1" fitted-max-lines="2"/>)");
    EXPECT_FALSE(mf->mMultiline);
    EXPECT_FALSE(mf->mFitted);
    EXPECT_EQ(mf->mFittedMaxLines, 1000);
    EXPECT_EQ(Read(R"(<a text-fitted="1" fitted-max-lines="-1"/>)")->mFittedMaxLines, 1000);
    EXPECT_EQ(Read(R"(<a inner-shadow="none"/>)")->mInnerShadowType, 0);
    EXPECT_EQ(Read(R"(<a inner-shadow="top-shadow"/>)")->mInnerShadowType, 3);
    auto resize = Read(R"(<a border-resize="0"/>)");
    EXPECT_FLOAT_EQ(resize->mBorderThickness, 0.1f);
    auto justify = std::make_unique<ADrawable>("j");
    justify->SetSize(10, 10);
    justify->mJustification = 9;
    Xml plain("<a/>");
    GetDrawableAttribute(plain.Root(), *justify, shared, true);
    EXPECT_EQ(justify->mJustification, 36);
    EXPECT_NO_THROW(Read(R"(<a bold="0"/>)"));
    // A family without a bold style refuses bold, names the styles it has and keeps its font.
    ADrawable noBold("nb");
    noBold.SetSize(10, 10);
    noBold.SetFont(juce::Font("No Such Family Qx", 12.0f, juce::Font::plain));
    const std::string boldError = ErrorOf([&] { noBold.SetBold(true, "test"); });
    EXPECT_EQ(boldError.rfind("Component: nb, bold type not available for the following font : No Such Family Qx", 0), 0u)
        << boldError;
    EXPECT_NE(boldError.find(" Available: ["), std::string::npos) << boldError;
    EXPECT_FALSE(noBold.GetFont().isBold());
    EXPECT_NO_THROW(noBold.SetBold(false, "test"));
    auto placed = Read(R"(<a x="20" y="10" w="100" h="50"/>)");
    EXPECT_FLOAT_EQ(placed->mRelX, 0.1f);
    EXPECT_FLOAT_EQ(placed->mRelW, 0.5f);
}

TEST_F(Drawable, PredefinedStyleIsTheFallback)
{
    Xml style(R"(<style bg-color="#102030" text="from style"/>)");
    shared.mPredefinedStyles["st"] = style.Root();
    auto d = Read(R"(<a predefined-style="st" text="own"/>)");
    EXPECT_EQ(d->mBackgroundColour.getARGB(), 0xFF102030u);
    EXPECT_EQ(d->GetText(), "own");
    EXPECT_THROW(Read(R"(<a predefined-style="nope"/>)"), CException);
}

TEST_F(Drawable, TransparentBackgroundDrawsNothing)
{
    auto d = Read(R"(<a grad-outline-color="#FFFFFF"/>)", 40, 20, true);
    const juce::Image image = Render(*d, 40, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(Pixel(image, x, y), 0u);
}

TEST_F(Drawable, FilledBackgroundAndBorder)
{
    auto d = Read(R"(<a bg-color="#FF0000" border-color="#0000FF" border-thickness="4"/>)", 40, 20, true);
    const juce::Image image = Render(*d, 40, 20);
    EXPECT_EQ(Pixel(image, 20, 10), 0xFFFF0000u);
    EXPECT_EQ(Pixel(image, 1, 10), 0xFF0000FFu);
    EXPECT_EQ(Pixel(image, 20, 18), 0xFF0000FFu);
}

TEST_F(Drawable, PartialBorderStrokesOnlyItsSides)
{
    auto d = Read(R"(<a border-color="#0000FF" border-thickness="2" border-style="b" rounded-corners="0"/>)", 40, 20, true);
    const juce::Image image = Render(*d, 40, 20);
    EXPECT_EQ(Pixel(image, 20, 19), 0xFF0000FFu);
    EXPECT_EQ(Pixel(image, 0, 19), 0xFF0000FFu); // extended by half the thickness
    EXPECT_EQ(Pixel(image, 20, 0), 0u);
    EXPECT_EQ(Pixel(image, 0, 10), 0u);
}

TEST_F(Drawable, DashedBorderAndZeroDash)
{
    auto d = Read(R"(<a border-color="#0000FF" border-thickness="2" border-dash-length="10" border-style="t"/>)", 200, 20, true);
    EXPECT_FLOAT_EQ(d->mDashLength, 0.05f);
    const juce::Image image = Render(*d, 200, 20);
    EXPECT_EQ(Pixel(image, 5, 0), 0xFF0000FFu);
    EXPECT_EQ(Pixel(image, 15, 0), 0u);
    EXPECT_EQ(Pixel(image, 25, 0), 0xFF0000FFu);
    auto zero = Read(R"(<a border-color="#0000FF" border-thickness="2" border-dash-length="0" border-style="t"/>)", 200, 20, true);
    const juce::Image solid = Render(*zero, 200, 20); // must not hang in the dash generator
    EXPECT_EQ(Pixel(solid, 15, 0), 0xFF0000FFu);
}

TEST_F(Drawable, ShapesOfTheOutline)
{
    auto square = Read(R"(<a rounded-corners-size="20"/>)", 40, 40, true);
    EXPECT_EQ(square->GetShape().kind, SShape::kEllipse);
    auto rect = Read(R"(<a/>)", 40, 20, true);
    EXPECT_EQ(rect->GetShape().kind, SShape::kRectangle);
    auto path = Read(R"(<a rounded-corners-size="5" border-color="#FFFFFF" border-thickness="2"/>)", 40, 20, true);
    const SShape inner = path->GetInnerShape();
    ASSERT_EQ(inner.kind, SShape::kPath);
    const auto bounds = std::get<juce::Path>(inner.geometry).getBounds();
    EXPECT_NEAR(bounds.getX(), 2.0f, 0.01f);
    EXPECT_NEAR(bounds.getRight(), 38.0f, 0.01f);
    const juce::Path ellipse = ShapeToPath(square->GetShape());
    EXPECT_NEAR(ellipse.getBounds().getWidth(), 40.0f, 0.5f);
}

TEST_F(Drawable, GradientBackgroundSingleStopRunsFromBase)
{
    auto d = Read(R"(<a bg-color="#000000" gradient-color="#FFFFFF" gradient-direction="right"/>)", 100, 10, true);
    juce::Image image(juce::Image::ARGB, 100, 10, true);
    {
        juce::Graphics g(image);
        d->FillBackground(g, false, false, juce::Colour(0x00FFFFFF), true);
    }
    EXPECT_LT(image.getPixelAt(2, 5).getRed(), 20);
    EXPECT_GT(image.getPixelAt(97, 5).getRed(), 235);
}

TEST_F(Drawable, AngularGradientSweepsClockwise)
{
    EXPECT_NEAR(AngularGradientPosition({10, 0}, {10, 10}, {10, 0}), 0.0, 1e-9);
    EXPECT_NEAR(AngularGradientPosition({20, 10}, {10, 10}, {10, 0}), 0.25, 1e-9);
    EXPECT_NEAR(AngularGradientPosition({10, 20}, {10, 10}, {10, 0}), 0.5, 1e-9);
    EXPECT_NEAR(AngularGradientPosition({0, 10}, {10, 10}, {10, 0}), 0.75, 1e-9);
    auto d = Read(R"(<a bg-color="#000000" gradient-color="0,#000000;1,#FFFFFF" gradient-type="angular"
                      gradient-direction="0.5,0.5,0.5,0"/>)",
                  64, 64, true);
    juce::Image image(juce::Image::ARGB, 64, 64, true);
    {
        juce::Graphics g(image);
        d->FillBackground(g, false, false, juce::Colour(0x00FFFFFF), true);
    }
    const int right = image.getPixelAt(60, 32).getRed();
    const int bottom = image.getPixelAt(32, 60).getRed();
    const int left = image.getPixelAt(4, 32).getRed();
    EXPECT_NEAR(right, 64, 12);
    EXPECT_NEAR(bottom, 128, 12);
    EXPECT_NEAR(left, 191, 12);
}

TEST_F(Drawable, TextUppercaseAndHidden)
{
    auto d = Read(R"(<a text="abc" uppercase="1" text-color="#FFFFFF" fontsize="30"/>)", 120, 40, true);
    EXPECT_EQ(d->GetText(), "abc");
    const auto upper = d->GetTextBounds("abc", false);
    d->mTextCase = 0;
    const auto lower = d->GetTextBounds("abc", false);
    EXPECT_GT(upper.getWidth(), lower.getWidth());
    d->mTextCase = 1;
    const juce::Image shown = Render(*d, 120, 40);
    bool any = false;
    for (int y = 0; y < 40 && !any; ++y)
        for (int x = 0; x < 120 && !any; ++x)
            any = shown.getPixelAt(x, y).getAlpha() > 0;
    EXPECT_TRUE(any);
    d->mTextDisplay = false;
    const juce::Image hidden = Render(*d, 120, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            ASSERT_EQ(hidden.getPixelAt(x, y).getAlpha(), 0);
    EXPECT_TRUE(d->GetTextBounds("", false).isEmpty());
    // A byte above 127 must not be handed to toupper as a negative value.
    d->mTextDisplay = true;
    d->SetText("\xC3\xA9t\xC3\xA9");
    EXPECT_NO_FATAL_FAILURE(Render(*d, 120, 40));
}

TEST_F(Drawable, FittedTextShrinksUntilItFitsOrReachesEight)
{
    // Three forced lines never fit a budget of two: the height drops by 0.1 down to 8.
    auto d = Read(R"(<a text="a&#10;b&#10;c" text-fitted="1" fitted-max-lines="2" text-color="#FFFFFF"/>)", 100, 100, true);
    d->SetFont(d->mFont.withHeight(12.0f));
    d->mResizeFont = false;
    Render(*d, 100, 100);
    EXPECT_NEAR(d->mLastFittedLayoutCount, 41, 1);
    auto easy = Read(R"(<a text="hi" text-fitted="1" fontsize="12" text-color="#FFFFFF"/>)", 100, 40, true);
    Render(*easy, 100, 40);
    EXPECT_EQ(easy->mLastFittedLayoutCount, 1);
    auto small = Read(R"(<a text="a&#10;b&#10;c" text-fitted="1" fitted-max-lines="2" fontsize="6" text-color="#FFFFFF"/>)",
                      100, 100, true);
    Render(*small, 100, 100);
    EXPECT_EQ(small->mLastFittedLayoutCount, 1);
}

TEST_F(Drawable, TextAreaUsesTheRemainingWidth)
{
    auto d = Read(R"(<a text-x="10"/>)", 100, 20, true);
    EXPECT_EQ(d->GetTextArea(), juce::Rectangle<int>(10, 0, 90, 20));
}

TEST_F(Drawable, PlainTextDrawsAsTheToolkitDrawsTextIntoItsArea)
{
    // The single-line layout beside the toolkit's own drawing of the same text in the same font
    // into the same area: pixel for pixel, for each justification, cut with and without "...",
    // moved and turned.
    struct Case
    {
        const char* text;
        int justification;
        bool ellipsize;
        float textX;
        float rotation;
    };
    const Case cases[] = {
        {"Cutoff", juce::Justification::centred, false, 0.0f, 0.0f},
        {"Cutoff", juce::Justification::centredLeft, false, 0.0f, 0.0f},
        {"Cutoff", juce::Justification::bottomRight, false, 0.0f, 0.0f},
        {"Cutoff", juce::Justification::topLeft, false, 0.25f, 0.0f},
        {"Filter envelope amount and its velocity", juce::Justification::centredLeft, true, 0.0f, 0.0f},
        {"Filter envelope amount and its velocity", juce::Justification::centredLeft, false, 0.0f, 0.0f},
        {"Filter envelope amount and its velocity", juce::Justification::centred, true, 0.1f, 0.0f},
        {"Resonance", juce::Justification::centred, false, 0.0f, 0.5f},
    };
    constexpr int kW = 160, kH = 40;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " justification " + std::to_string(c.justification));
        auto d = Read(R"(<a text-color="#FFFFFF" fontsize="16"/>)", kW, kH, true);
        d->SetText(c.text);
        d->mJustification = c.justification;
        d->mTextX = c.textX;
        d->mTextRotation = c.rotation;
        juce::Image drawn(juce::Image::ARGB, kW, kH, true);
        {
            juce::Graphics g(drawn);
            d->DrawText(g, c.ellipsize);
        }
        juce::Image expected(juce::Image::ARGB, kW, kH, true);
        {
            juce::Graphics g(expected);
            const auto area = d->GetTextArea();
            g.setColour(d->mTextColour);
            g.setFont(d->GetFont());
            if (c.rotation != 0.0f)
                g.addTransform(juce::AffineTransform::rotation(c.rotation, static_cast<float>(area.getX() + area.getWidth() / 2),
                                                               static_cast<float>(area.getY() + area.getHeight() / 2)));
            g.drawText(juce::String(c.text), area.toFloat(), juce::Justification(c.justification), c.ellipsize);
        }
        int inked = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
            {
                ASSERT_EQ(drawn.getPixelAt(x, y).getARGB(), expected.getPixelAt(x, y).getARGB()) << "at " << x << ", " << y;
                inked += drawn.getPixelAt(x, y).getAlpha() > 0 ? 1 : 0;
            }
        EXPECT_GT(inked, 0) << "the case draws something";
    }
}

TEST_F(Drawable, PlainTextKeepsNoLayoutOnceDrawn)
{
    if (!GlibcHeap::ServesMalloc())
        GTEST_SKIP() << "malloc is not glibc's (a sanitizer's allocator): its figures tell nothing";
    // In a new process (the test program again), whose drawings start here: the same text drawn
    // at 64 places holds no more of the heap than drawn at one. A layout kept for each place (a
    // cache of the process, as the toolkit's text drawing keeps one) would stay in a host after
    // every editor has gone.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(HeapHeldByDrawingAtPlaces(64) < 16384 ? 0 : 1), ::testing::ExitedWithCode(0), "");
}
} // namespace
