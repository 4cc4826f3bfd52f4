// The slider views: their attributes and checks, geometry, drawing limits and the text slider's
// keyboard entry.

#include "SliderTestSupport.h"
#include "support/WindowInputSupport.h"

#include <Resources.h>

#include <functional>

#include "widgets/sliders/views/ImageSlider.h"
#include "widgets/sliders/views/KnobVariants.h"
#include "widgets/sliders/views/SoftBar.h"
#include "widgets/sliders/views/SoftKnob.h"
#include "widgets/sliders/views/TextSlider.h"

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using SliderTest::SliderFixture;

namespace
{
class SliderViewTest : public SliderFixture
{
protected:
    // The views draw their icons with the product's icon font: the product's resources are the
    // resources folder while a test runs, whatever folder the test before left.
    void SetUp() override
    {
        mSavedResources = Korvane::Resources::GetInstance()->GetResourcesFolder();
        Korvane::Resources::GetInstance()->SetResourcesFolder(std::string(QNX_SOURCE_DIR) + "/resources");
    }
    void TearDown() override { Korvane::Resources::GetInstance()->SetResourcesFolder(mSavedResources); }
    /// A glyph of the icon font (the search field's clear icon).
    static constexpr const char* kIconGlyph = "\xEE\xA4\x85";
    std::string mSavedResources;

    template <typename T>
    T& BuildView(const std::string& element, const std::string& attributes)
    {
        EXPECT_NE(Build("<" + element + " title=\"V\" x=\"0\" y=\"0\" w=\"100\" h=\"60\" " + attributes + "/>"), 0)
            << mBuilder->GetLastError();
        auto* view = Find<T>("V");
        if (view == nullptr)
            throw std::runtime_error("view not built: " + mBuilder->GetLastError());
        return *view;
    }
    std::string ErrorOf(const std::string& element, const std::string& attributes)
    {
        Build("<" + element + " title=\"V\" x=\"0\" y=\"0\" w=\"100\" h=\"60\" " + attributes + "/>");
        return mBuilder->GetLastError();
    }
    static void Paint(juce::Component& c)
    {
        juce::Image image(juce::Image::ARGB, std::max(1, c.getWidth()), std::max(1, c.getHeight()), true);
        juce::Graphics g(image);
        c.paintEntireComponent(g, false);
    }
};
} // namespace

TEST_F(SliderViewTest, SoftKnobAttributesFollowTheSizingRuleAndRefuseContradictions)
{
    const struct
    {
        const char* attributes;
        float centre, ring;
    } sizes[] = {
        {"", 0.54f, 0.4f},
        {"center-size=\"0.6\"", 0.6f, 0.4f},
        {"center-size=\"0.6\" ring-thickness=\"0\"", 0.6f, 0.34f},
        {"ring-thickness=\"0.2\"", 0.74f, 0.2f},
    };
    for (const auto& c : sizes)
    {
        auto& knob = BuildView<SoftKnob>("softknob", std::string("param=\"Cutoff\" ") + c.attributes);
        EXPECT_NEAR(knob.mCenterSize, c.centre, 1e-6f) << c.attributes;
        EXPECT_NEAR(knob.mRingThickness, c.ring, 1e-6f) << c.attributes;
        EXPECT_FALSE(knob.HasCenter());
    }
    auto& circle = BuildView<SoftKnob>("softknob", "param=\"Cutoff\" angle=\"3.1415927\" center-color=\"FF203040\"");
    EXPECT_FLOAT_EQ(circle.mLeftAngle, 3.1415927f);
    EXPECT_TRUE(circle.HasCenter());

    const struct
    {
        const char* attributes;
        const char* error;
    } errors[] = {
        {"bipolar=\"1\" reverse-ring-drawing=\"1\"", "softknob: bipolar and reverse-ring-drawing can't be used at the same time."},
        {"background-value-span-min=\"1\"", "softknob: value of background-value-span-min should be in [0;1["},
        {"background-value-span-max=\"0\"", "softknob: value of background-value-span-max should be in ]0;1]"},
        {"background-value-span-min=\"0.5\" background-value-span-max=\"0.5\"",
         "softknob: value of background-value-span-min should be strictly less than value of background-value-span-max"},
        {"ring-drop-shadow-position=\"top\"", "softknob: unknown ring shadow position : 'top'"},
        {"center-position=\"top\"", "softknob: unknown center-shadow-position : 'top'"},
    };
    for (const auto& c : errors)
        EXPECT_NE(ErrorOf("softknob", std::string("param=\"Cutoff\" ") + c.attributes).find(c.error), std::string::npos)
            << c.attributes << ": " << mBuilder->GetLastError();
}

TEST_F(SliderViewTest, SoftKnobGeometryHitTestAndDrawingLimits)
{
    auto& knob = BuildView<SoftKnob>("softknob", "param=\"Cutoff\" hittest-radius=\"0.5\"");
    EXPECT_TRUE(knob.hitTest(50 + 15, 30));
    EXPECT_FALSE(knob.hitTest(50 + 16, 30)) << "half of the 30 px half size";
    EXPECT_FLOAT_EQ(knob.SweepAngle(0.0f), -knob.mLeftAngle);
    EXPECT_FLOAT_EQ(knob.SweepAngle(1.0f), knob.mAngle);
    const auto thumb = knob.GetThumbBounds(0.5f, 10.0f);
    EXPECT_NEAR(thumb.getCentreX(), 50.0f, 1e-4f);
    EXPECT_NEAR(thumb.getCentreY(), 30.0f - 0.8f * 30.0f, 1e-4f) << "the middle of the sweep points up";

    // A discrete ring with no values of its own on a continuous parameter, or with a huge count,
    // paints in bounded time.
    auto& dots = BuildView<SoftKnob>("softknob", "param=\"Cutoff\" ring-discrete=\"1\" ring-discrete-nb-values=\"0\"");
    P(1).value = 0.7f;
    Paint(dots);
    EXPECT_EQ(dots.DiscreteDotCount(30.0f), 1);
    auto& many = BuildView<SoftKnob>("softknob", "param=\"Cutoff\" ring-discrete=\"1\" ring-discrete-nb-values=\"2000000000\"");
    Paint(many);
    EXPECT_LE(many.DiscreteDotCount(30.0f), 200);
}

TEST_F(SliderViewTest, SoftKnobCentreOutlinesDrawAroundTheDisc)
{
    auto& knob = BuildView<SoftKnob>("softknob", "param=\"Cutoff\" center-color=\"FF202020\" center-size=\"0.5\""
                                                 " center-outline=\"0.2\" center-outline-gradient=\"0\" center-outline-color=\"FFFF0000\""
                                                 " center-outer-outline=\"0.2\" center-outer-outline-gradient-start-color=\"FF00FF00\"");
    EXPECT_EQ(knob.mCenterExtraOutline.gradientStart, juce::Colour(0xFF00FF00u)) << "the extra outline starts as the outer one";
    EXPECT_EQ(knob.mCenterOuterOutline.hoverColour, juce::Colour(SmartComponent::kUnsetColour)) << "no fallback for the outer hover colour";
    juce::Image image(juce::Image::ARGB, 100, 60, true);
    {
        juce::Graphics g(image);
        knob.paintEntireComponent(g, false);
    }
    // Centre radius 30 × 0.5 = 15; the plain outline is 3 px wide across the disc's edge.
    EXPECT_EQ(image.getPixelAt(50 + 15, 30), juce::Colour(0xFFFF0000u));
    EXPECT_EQ(image.getPixelAt(50, 30), juce::Colour(0xFF202020u));
}

TEST_F(SliderViewTest, SoftBarSizesMarginsAndThumbs)
{
    EXPECT_NE(ErrorOf("softbar", "param=\"Cutoff\" inner-width=\"10\" margin-width=\"4\"")
                  .find("Can't have both inner-width and margin-width for slider V"),
              std::string::npos);
    auto& bar = BuildView<SoftBar>("softbar", "param=\"Cutoff\" margin-width=\"20\" inner-height=\"30\"");
    EXPECT_FLOAT_EQ(bar.mInnerWidth, 0.8f);
    EXPECT_FLOAT_EQ(bar.mInnerHeight, 0.5f);
    EXPECT_EQ(bar.InnerBounds(), juce::Rectangle<float>(10.0f, 15.0f, 80.0f, 30.0f));
    EXPECT_EQ(bar.GetThumbBounds(0.25f, 10.0f), juce::Rectangle<float>(0.0f, 37.5f, 100.0f, 10.0f));
    Paint(bar);
    EXPECT_EQ(bar.FillBounds(0.25f), juce::Rectangle<float>(10.0f, 37.5f, 80.0f, 7.5f)) << "vertical bars fill upwards";
    bar.mBipolar = true;
    EXPECT_EQ(bar.FillBounds(0.25f), juce::Rectangle<float>(10.0f, 30.0f, 80.0f, 7.5f)) << "from the centre down";
    bar.mBipolar = false;
    bar.mDragDirection = ISliderAttribute::kHorizontal;
    bar.mReverseBarDrawing = true;
    EXPECT_EQ(bar.FillBounds(0.25f), juce::Rectangle<float>(30.0f, 15.0f, 60.0f, 30.0f)) << "beyond the value";
}

TEST_F(SliderViewTest, TypedValuesGoToThePaintedParameterThroughItsRangeAndItems)
{
    auto& level = BuildView<TextSlider>("textslider", "param=\"Level\"");
    const struct
    {
        const char* typed;
        float value;
    } continuous[] = {{"150", 1.0f}, {"-5", 0.0f}, {"-", 0.0f}, {"25", 0.25f}};
    for (const auto& c : continuous)
    {
        EXPECT_TRUE(level.ApplyTypedText(c.typed));
        EXPECT_NEAR(P(5).value, c.value, 1e-5f) << c.typed;
    }
    EXPECT_EQ(P(5).writesOutsideGestures, 0);

    auto& steps = BuildView<TextSlider>("textslider", "param=\"Steps\"");
    EXPECT_TRUE(steps.mItemTextsNumeric);
    EXPECT_EQ(steps.mItemTextsOrder, 1);
    const struct
    {
        const char* typed;
        float value;
    } increasing[] = {{"3", 0.5f}, {"0", 0.0f}, {"99", 1.0f}};
    for (const auto& c : increasing)
    {
        steps.ApplyTypedText(c.typed);
        EXPECT_FLOAT_EQ(P(3).value, c.value) << c.typed;
    }
    P(3).items = {"1", "4", "2"};
    steps.AnalyseItemTexts();
    EXPECT_EQ(steps.mItemTextsOrder, 0);
    EXPECT_TRUE(steps.ApplyTypedText("4"));
    EXPECT_FLOAT_EQ(P(3).value, 0.5f);
    EXPECT_FALSE(steps.ApplyTypedText("3")) << "no item of that number: nothing is set";

    auto& mode = BuildView<TextSlider>("textslider", "param=\"Mode\"");
    EXPECT_FALSE(mode.mItemTextsNumeric);
    mode.ApplyTypedText("1");
    EXPECT_FLOAT_EQ(P(2).value, 0.5f);
    mode.ApplyTypedText("7");
    EXPECT_FLOAT_EQ(P(2).value, 1.0f);
}

TEST_F(SliderViewTest, TextSliderShowsItemsMappedValuesAndFixedTexts)
{
    auto& mode = BuildView<TextSlider>("textslider", "param=\"Mode\"");
    P(2).value = 0.5f;
    mode.UpdateViewFromModel(2);
    EXPECT_EQ(mode.GetText(), "Band");
    Korvane::JuceKorvaneLib::Tests::CallSlot(mode, "DisplayMapping", 0);
    EXPECT_EQ(mode.GetText(), "0.500") << "the slot switches to the raw value at once";
    auto& raw = BuildView<TextSlider>("textslider", "param=\"Cutoff\" display-mapping=\"0\" reverse=\"1\"");
    P(1).value = 0.25f;
    raw.UpdateViewFromModel(1);
    EXPECT_EQ(raw.GetText(), "0.750");
    auto& fixed = BuildView<TextSlider>("textslider", "param=\"Level\" display-unit=\"1\" unit=\"dB\" text-for-value=\"0.5;Half\"");
    P(5).value = 0.5f;
    fixed.UpdateViewFromModel(5);
    EXPECT_EQ(fixed.GetText(), "Half");
    P(5).value = 0.25f;
    fixed.UpdateViewFromModel(5);
    EXPECT_EQ(fixed.GetText(), "25.000 dB");
    EXPECT_NE(ErrorOf("textslider", "param=\"Level\" text-for-value=\"0.5\"").find("text-for-value attribute malformed in V"),
              std::string::npos);
}

TEST_F(SliderViewTest, KeyboardEntryArmsOnAPressAndItsDeferredListenerOutlivesNoSlider)
{
    auto& text = BuildView<TextSlider>("textslider", "param=\"Level\"");
    const juce::Point<float> centre(50.0f, 30.0f);
    text.mouseDown(Event(text, centre, centre));
    text.mouseUp(Event(text, centre, centre));
    EXPECT_TRUE(text.IsKeyboardEntryArmed());
    EXPECT_TRUE(text.keyPressed(juce::KeyPress('4', juce::ModifierKeys(), '4')));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_TRUE(text.IsEditorShown()) << "the first numeric key opens the editor";
    text.GetTextEditor()->insertTextAtCaret("2x");
    text.textEditorReturnKeyPressed(*text.GetTextEditor());
    EXPECT_NEAR(P(5).value, 0.42f, 1e-5f);
    EXPECT_FALSE(text.IsEditorShown());

    // Armed again, then destroyed before the deferred registration runs.
    text.mouseDown(Event(text, centre, centre));
    Build("");
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    SUCCEED();
}

namespace
{
/// A text slider "V" (0, 0, 100 x 60) on "Level" in a desktop window, driven by clicks and keys
/// through the window's peer. Registered to run on a display of its own (the keys need the
/// display's focus).
class TextSliderEntryTest : public SliderViewTest
{
protected:
    TextSliderEntryTest() { Korvane::JuceKorvaneLib::Tests::IgnoreXErrors(); }
    ~TextSliderEntryTest() override { mWindow.removeFromDesktop(); }

    void Press(const juce::KeyPress& key) { mWindow.getPeer()->handleKeyPress(key); }
    /// The toolkit editors anywhere in the window.
    int Editors() const
    {
        int count = 0;
        std::function<void(juce::Component&)> walk = [&](juce::Component& c) {
            count += dynamic_cast<juce::TextEditor*>(&c) != nullptr ? 1 : 0;
            for (auto* child : c.getChildren())
                walk(*child);
        };
        walk(const_cast<Korvane::JuceKorvaneLib::Tests::ReturningWindow&>(mWindow));
        return count;
    }
    /// Runs the messages until `done` holds, at most 2 s; a failure names what did not come.
    static bool WaitFor(const std::function<bool()>& done, const std::string& what)
    {
        const auto end = juce::Time::getMillisecondCounter() + 2000;
        while (!done())
        {
            if (juce::Time::getMillisecondCounter() > end)
            {
                ADD_FAILURE() << "not within 2 s: " << what;
                return false;
            }
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        }
        return true;
    }

    Korvane::JuceKorvaneLib::Tests::ReturningWindow mWindow;
    Korvane::JuceKorvaneLib::Tests::PeerClicks mClicks;
};
} // namespace

// Every toolkit editor keeps a global mouse listener, for which the toolkit polls the pointer
// ten times a second: a slider at rest holds none, the entry makes one and its end drops it.
TEST_F(TextSliderEntryTest, TheEntrysEditorExistsOnlyFromTheFirstKeyToTheEntrysEnd)
{
    struct Case
    {
        const char* how;
        int x; ///< The click that arms the entry, on the value text, apart from the one before (no double click).
        std::string typed;
        std::function<void()> end;
        float value; ///< "Level" afterwards (0.25 before)
    };
    const std::vector<Case> cases = {
        {"Return applies", 40, "42", [&] { Press(juce::KeyPress(juce::KeyPress::returnKey)); }, 0.42f},
        {"Escape cancels", 50, "7", [&] { Press(juce::KeyPress(juce::KeyPress::escapeKey)); }, 0.25f},
        {"a click elsewhere cancels", 60, "9", [&] { mClicks.Click(mWindow, 300, 200); }, 0.25f},
    };
    auto& text = BuildView<TextSlider>("textslider", "param=\"Level\"");
    mWindow.Hold(mRoot);
    mWindow.Show();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.how);
        P(5).value = 0.25f;
        text.UpdateViewFromModel(5);
        mWindow.toFront(true);
        mRoot.grabKeyboardFocus();
        ASSERT_TRUE(mRoot.hasKeyboardFocus(false)) << "the test window does not get the keyboard";
        EXPECT_EQ(Editors(), 0) << "at rest";
        ASSERT_TRUE(mClicks.Click(mWindow, c.x, 30)) << "the window has no peer";
        EXPECT_TRUE(text.IsKeyboardEntryArmed());
        EXPECT_EQ(Editors(), 0) << "armed, nothing typed";
        for (const char ch : c.typed)
            Press(juce::KeyPress(ch, juce::ModifierKeys(), static_cast<juce::juce_wchar>(ch)));
        ASSERT_TRUE(WaitFor([&] { return text.IsEditorShown() && text.GetTextEditor()->hasKeyboardFocus(false); },
                            "the editor shows with the keys"));
        EXPECT_EQ(text.GetTextEditor()->getText().toStdString(), c.typed);
        EXPECT_EQ(Editors(), 1);
        c.end();
        WaitFor([&] { return !text.IsEditorShown() && Editors() == 0; }, "the entry ends and its editor goes");
        EXPECT_FALSE(text.IsKeyboardEntryArmed());
        EXPECT_NEAR(P(5).value, c.value, 1e-5f);
    }
}

TEST_F(SliderViewTest, TextSliderSpansGrowFromTheMiddleOfTheBottomEdge)
{
    auto& text = BuildView<TextSlider>("textslider", "param=\"Level\"");
    juce::Image image(juce::Image::ARGB, 100, 60, true);
    {
        juce::Graphics g(image);
        text.PaintValue(g, 0x00000000u, 0xFF00FF00u, true, 0.0f, 0.5f);
    }
    EXPECT_EQ(image.getPixelAt(60, 53), juce::Colour(0xFF00FF00u)) << "right of the middle by half the half width";
    EXPECT_EQ(image.getPixelAt(80, 53).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(40, 56), juce::Colour(0xFF00FF00u)) << "the mirror, half as thick, to the left";
    EXPECT_EQ(image.getPixelAt(40, 50).getAlpha(), 0);
}

namespace
{
/// The image a drawing call leaves on a transparent 100 × 60 canvas.
template <typename F>
juce::Image PaintedBy(F&& draw)
{
    juce::Image image(juce::Image::ARGB, 100, 60, true);
    juce::Graphics g(image);
    draw(g);
    return image;
}
} // namespace

TEST_F(SliderViewTest, SoftKnobBevelledOutlineBreaksTheOutlineColourTwice)
{
    EXPECT_NE(ErrorOf("softknob", "param=\"Cutoff\" ring-outline-3D=\"1\" background-value-span-min=\"0.2\"").find("ring-outline-3D"),
              std::string::npos)
        << "a bevel only goes round the whole sweep";
    auto& knob = BuildView<SoftKnob>("softknob", "param=\"Cutoff\" ring-outline-thickness=\"0.2\" ring-outline-3D=\"1\""
                                                 " ring-outline-color=\"FFFF0000\" bg-color=\"00000000\" fg-color=\"00000000\"");
    P(1).value = 0.0f;
    const auto image = PaintedBy([&](juce::Graphics& g) { knob.paintEntireComponent(g, false); });
    // The outline shows inside the background ring (radius 12..18 of the 30 px knob): opaque at the
    // top of the sweep, broken by a transparent band a quarter of the way round.
    const auto at = [&](float radius, float degrees) {
        const float a = juce::degreesToRadians(degrees);
        return image.getPixelAt(juce::roundToInt(50.0f + radius * std::sin(a)), juce::roundToInt(30.0f - radius * std::cos(a)));
    };
    EXPECT_GT(at(15.0f, 0.0f).getRed(), 200);
    EXPECT_GT(at(15.0f, 0.0f).getAlpha(), 200);
    EXPECT_LT(at(15.0f, -76.5f).getAlpha(), 60) << "the first transparent band";
    EXPECT_GT(at(15.0f, -140.0f).getAlpha(), 200) << "the outline colour near the start of the sweep";
    EXPECT_TRUE(knob.GetAttributesMap().GetAttribute("ring-outline-3D").mGetter(knob).AsBool());
}

TEST_F(SliderViewTest, SoftKnobCentreValueIconNoiseAndTextFont)
{
    EXPECT_NE(ErrorOf("softknob", "param=\"Cutoff\" center-noise=\"1\"").find("Attribute (center-noise-texture) required not defined"),
              std::string::npos);
    auto& knob = BuildView<SoftKnob>("softknob", "param=\"Cutoff\" center-color=\"FF000000\" center-value-color=\"FFFFFFFF\""
                                                 " center-value-display-as-icon=\"1\" center-value-icon-text=\"" + std::string(kIconGlyph) + "\""
                                                 " center-value-icon-color=\"FF00FF00\" center-value-icon-size=\"10\""
                                                 " center-value-icon-position=\"0.5\"");
    EXPECT_EQ(knob.mCenterValueIconText, kIconGlyph);
    P(1).value = 0.5f;
    const auto image = PaintedBy([&](juce::Graphics& g) { knob.paintEntireComponent(g, false); });
    // The glyph sits half way out along the value angle (straight up at 0.5): 0.5 × 1.05 × 16.2 px.
    int green = 0;
    for (int y = 14; y <= 28; ++y)
        for (int x = 43; x <= 57; ++x)
            if (image.getPixelAt(x, y).getGreen() > 120 && image.getPixelAt(x, y).getRed() < 80)
                ++green;
    EXPECT_GT(green, 3) << "the icon replaces the value line";
    EXPECT_EQ(knob.GetAttributesMap().GetAttribute("center-value-icon-text").mGetter(knob).AsString(), kIconGlyph);
    EXPECT_EQ(knob.GetAttributesMap().GetAttribute("center-outer-outline-contrast").mGetter(knob).AsFloat(), 0.1f);
    EXPECT_EQ(knob.GetAttributesMap().GetAttribute("center-position").mGetter(knob).AsString(), "over-outlines-ring");
    knob.GetAttributesMap().GetAttribute("center-position").mSetter(knob, AttributeValue(std::string("over-outlines")));
    EXPECT_EQ(knob.mCenterPosition, SoftKnob::kOverOutlines);
}

TEST_F(SliderViewTest, SoftKnobTrailFadesAndOverlaysRepaintOnlyTheirAreas)
{
    auto& knob = BuildView<SoftKnob>("softknob", "param=\"Cutoff\"");
    // A trail from the minimum to the maximum fading in: faint near its start, strong near its end.
    const auto image = PaintedBy([&](juce::Graphics& g) {
        knob.PaintValueOfParam(g, {0.0f, 1.0f, 0.5f, 0.0f, 1.0f}, 0xFF0000FFu, 0xFF0000FFu, 1);
    });
    const auto ringPoint = [&](float degrees) {
        const float a = juce::degreesToRadians(degrees);
        return image.getPixelAt(juce::roundToInt(50.0f + 24.0f * std::sin(a)), juce::roundToInt(30.0f - 24.0f * std::cos(a)));
    };
    EXPECT_LT(ringPoint(-140.0f).getAlpha(), ringPoint(140.0f).getAlpha());
    EXPECT_GT(ringPoint(140.0f).getAlpha(), 180);
    EXPECT_EQ(ringPoint(0.0f).getBlue(), 255) << "the marker at the value";

    const auto marker = knob.MarkerRepaintArea(0.5f);
    EXPECT_TRUE(marker.contains(50, 6)) << "the marker at the top of the ring";
    EXPECT_LT(marker.getWidth(), 40);
    EXPECT_LT(marker.getBottom(), 30);
    const auto whole = knob.SpanRepaintArea(0.0f, 1.0f);
    EXPECT_LE(whole.getY(), 6.0f) << "a span over the top reaches the ring's top";
    EXPECT_GE(whole.getRight(), 74.0f) << "and its sides";
    const auto left = knob.SpanRepaintArea(0.0f, 0.1f);
    EXPECT_LT(left.getRight(), 50.0f) << "a span on the lower left stays there";
}

TEST_F(SliderViewTest, SoftKnobSpanOutlineGuidesTheRingOnBothSidesOfTheValue)
{
    auto& knob = BuildView<SoftKnob>("softknob", "param=\"Cutoff\" show-span-outline=\"1\"");
    // The guide runs on the ring's centre line (radius 30 × (1 - 0.4 / 2) = 24 px) and stops
    // 0.0125 of the sweep short of the value on each side.
    const auto alongGuide = [&](const juce::Image& image, float position) {
        const float a = knob.SweepAngle(position);
        const int cx = juce::roundToInt(50.0f + 24.0f * std::sin(a)), cy = juce::roundToInt(30.0f - 24.0f * std::cos(a));
        int alpha = 0;
        for (int y = cy - 1; y <= cy + 1; ++y)
            for (int x = cx - 1; x <= cx + 1; ++x)
                alpha = std::max(alpha, static_cast<int>(image.getPixelAt(x, y).getAlpha()));
        return alpha;
    };
    const auto guides = PaintedBy([&](juce::Graphics& g) { knob.PaintValue(g, 0xFFFFFFFFu, 0u, false, 0.5f, 0.0f); });
    EXPECT_GT(alongGuide(guides, 0.1f), 0) << "below the value";
    EXPECT_GT(alongGuide(guides, 0.9f), 0) << "above the value";
    EXPECT_EQ(guides.getPixelAt(50, 6).getAlpha(), 0) << "a gap at the value itself";
    const auto piece = PaintedBy([&](juce::Graphics& g) { knob.PaintSpanOutline(g, juce::Colours::white, 0.0f, 0.8f, 0.9f); });
    EXPECT_GT(alongGuide(piece, 0.85f), 0);
    EXPECT_EQ(alongGuide(piece, 0.2f), 0) << "only between its two positions";
    knob.mShowSpanOutline = false;
    const auto none = PaintedBy([&](juce::Graphics& g) { knob.PaintValue(g, 0xFFFFFFFFu, 0u, false, 0.5f, 0.0f); });
    EXPECT_EQ(alongGuide(none, 0.1f), 0) << "no guide without show-span-outline";
}

TEST_F(SliderViewTest, SoftBarSpansRangesAndFades)
{
    auto& bar = BuildView<SoftBar>("softbar", "param=\"Cutoff\" horizontal=\"1\" span-gap=\"4\" marker-size=\"2\"");
    // p = 0.5, L = 0.2, a 4 px gap on a 100 px bar: 0.52 .. 0.7.
    const auto segment = bar.SpanSegmentBounds(0.5f, 0.2f, 1.0f);
    EXPECT_NEAR(segment.getX(), 52.0f, 1e-4f);
    EXPECT_NEAR(segment.getRight(), 70.0f, 1e-4f);
    EXPECT_NEAR(bar.SpanSegmentBounds(0.5f, 0.01f, 1.0f).getWidth(), 1.0f, 1e-4f) << "at least 0.01 long";
    EXPECT_NEAR(bar.SpanSegmentBounds(0.5f, -0.2f, 0.5f).getX(), 30.0f, 1e-4f);
    EXPECT_NEAR(bar.SpanSegmentBounds(0.5f, -0.2f, 0.5f).getHeight(), 30.0f, 1e-4f);

    const auto range = PaintedBy([&](juce::Graphics& g) { bar.PaintRange(g, 0xFFFF0000u, 0xFFFF0000u, false, false, 0.2f, 0.6f); });
    EXPECT_EQ(range.getPixelAt(20, 30), juce::Colour(0xFFFF0000u)) << "the range's left edge";
    EXPECT_EQ(range.getPixelAt(40, 30).getAlpha(), 0) << "only the outline";
    const auto none = PaintedBy([&](juce::Graphics& g) { bar.PaintRange(g, 0xFFFF0000u, 0xFFFF0000u, false, false, 0.6f, 0.2f); });
    EXPECT_EQ(none.getPixelAt(20, 30).getAlpha(), 0) << "an inverted range draws nothing";

    const auto fade = PaintedBy([&](juce::Graphics& g) {
        bar.PaintValueOfParam(g, {0.0f, 1.0f, 0.5f, 0.0f, 1.0f}, 0xFF00FF00u, 0xFF00FF00u, 1);
    });
    EXPECT_LT(fade.getPixelAt(10, 30).getAlpha(), fade.getPixelAt(90, 30).getAlpha());
    EXPECT_EQ(fade.getPixelAt(50, 30), juce::Colour(0xFF00FF00u)) << "the marker";

    const auto marker = bar.MarkerBounds(1.0f);
    EXPECT_EQ(marker, juce::Rectangle<float>(98.0f, 0.0f, 2.0f, 60.0f));

    // The default fade is steeper for a gradient shorter than the bar.
    EXPECT_EQ(bar.DefaultFade(bar.InnerBounds(), juce::Colour(0xFFFFFFFFu)).getNumColours(), 2);
    bar.ADrawable::mBackgroundGradient.size = 0.5f;
    EXPECT_EQ(bar.DefaultFade(bar.InnerBounds(), juce::Colour(0xFFFFFFFFu)).getNumColours(), 11);
}

TEST_F(SliderViewTest, TextSliderArrowsMarkerHalfAndMagnify)
{
    EXPECT_NE(ErrorOf("textslider", "param=\"Level\" display-arrows=\"1\"").find("Attribute (arrows-color) required not defined"),
              std::string::npos);
    auto& text = BuildView<TextSlider>("textslider", "param=\"Level\" display-arrows=\"1\" arrows-color=\"FF00FF00\" arrow-icon=\"" + std::string(kIconGlyph) + "\"");
    EXPECT_NEAR(text.mTextW, 0.7f, 1e-5f) << "the text stops half an arrow (30 px) before the right edge";
    const auto count = [&] {
        const auto image = PaintedBy([&](juce::Graphics& g) { text.paintEntireComponent(g, false); });
        int green = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 40; x < 100; ++x)
                if (image.getPixelAt(x, y).getGreen() > 120 && image.getPixelAt(x, y).getRed() < 80)
                    ++green;
        return green;
    };
    EXPECT_GT(count(), 10) << "the arrows at the right edge";
    Korvane::JuceKorvaneLib::Tests::CallSlot<const std::string&>(text, "SetArrowsColor", std::string("zz"));
    EXPECT_EQ(count(), 0) << "an unreadable colour hides the arrows";

    auto& marked = BuildView<TextSlider>("textslider", "param=\"Level\" value-marker=\"1\"");
    EXPECT_NEAR(marked.mTextH, 0.5f, 1e-5f) << "the drawable's text takes the upper half";

    struct Pinch : juce::Component
    {
        float scale = 0.0f;
        juce::Point<float> at;
        void mouseMagnify(const juce::MouseEvent& e, float s) override
        {
            scale = s;
            at = e.position;
        }
    } parent;
    parent.setBounds(0, 0, 300, 300);
    marked.setTopLeftPosition(20, 10);
    parent.addAndMakeVisible(marked);
    marked.mouseMagnify(Event(marked, {5.0f, 5.0f}, {5.0f, 5.0f}), 1.5f);
    EXPECT_FLOAT_EQ(parent.scale, 1.5f);
    EXPECT_EQ(parent.at, juce::Point<float>(25.0f, 15.0f)) << "in the parent's coordinates";
    parent.removeChildComponent(&marked);
}

TEST(SliderDigits, DigitFramesOfNumbersAndItemTexts)
{
    ImageTextSlider slider("D", ISliderAttribute(), nullptr, {});
    // The strip's minus, blank and point frames.
    constexpr int kMinus = 11, kBlank = 12;
    EXPECT_EQ(std::vector<int>({slider.mMinusFrame, slider.mBlankFrame, slider.mPointFrame}), std::vector<int>({11, 12, 13}));
    const auto frames = [&](double x) { return slider.FormatNumber(x); };
    EXPECT_EQ(frames(5.25).frames, std::vector<int>({kBlank, 6, 4})) << "5.3: digit frames are the digit plus one";
    EXPECT_EQ(frames(5.25).pointPosition, 2);
    EXPECT_EQ(frames(-5.25).frames, std::vector<int>({kMinus, 6, 4}));
    EXPECT_EQ(frames(0.0).frames, std::vector<int>({kBlank, kMinus, kBlank}));
    EXPECT_EQ(frames(123.4).frames, std::vector<int>({kBlank, 2, 3}));
    EXPECT_EQ(slider.FormatItemText("-12").frames, std::vector<int>({kMinus, 2, 3}));
    // Characters other than digits never ask the strip for a frame below 1.
    for (char c : std::string("-.x 9"))
        EXPECT_GE(slider.FrameOfCharacter(c), 1) << c;
    slider.mSignedDigits = false;
    EXPECT_EQ(frames(-5.25).frames, std::vector<int>({6, 3, 6}));
}

TEST(SliderShapes, CurveAndThumbGeometry)
{
    CurveSlopeSlider curve("C", ISliderAttribute(), nullptr, {});
    curve.setSize(100, 50);
    curve.mReverse = true;
    auto points = curve.CurvePoints(0.5f);
    EXPECT_EQ(points[0], juce::Point<float>(6.0f, 44.0f));
    EXPECT_EQ(points[1], juce::Point<float>(50.0f, 25.0f)) << "straight in the middle";
    EXPECT_EQ(points[2], juce::Point<float>(94.0f, 6.0f));
    curve.mRising = false;
    curve.mReverse = false;
    EXPECT_EQ(curve.CurvePoints(0.0f)[1], juce::Point<float>(6.0f, 44.0f));

    SlidingKnob knob("K", ISliderAttribute(), nullptr, {});
    knob.mAngle = knob.mLeftAngle = 1.0f;
    knob.mThumbAngle = 0.2f;
    EXPECT_FLOAT_EQ(knob.ThumbStart(1.0f), 0.9f);
    knob.mThumbPosition = SlidingKnob::kThumbCentered;
    EXPECT_FLOAT_EQ(knob.ThumbStart(0.5f), 0.45f);
    EXPECT_EQ(ImageSlider::FrameCountFromName("knob_64.png"), 64);
    EXPECT_EQ(ImageSlider::FrameCountFromName("knob.png"), 0) << "no count: the attribute is required";
    EXPECT_EQ(ImageSlider::FrameCountFromName("knob_6x.png"), 0);
    ImageSlider strip("I", ISliderAttribute(), nullptr, {});
    strip.mNbImages = 4;
    EXPECT_EQ(strip.FrameOf(0.0f), 1);
    EXPECT_EQ(strip.FrameOf(0.5f), 3);
    EXPECT_EQ(strip.FrameOf(1.0f), 4) << "the last frame holds the maximum";
    EXPECT_EQ(strip.FrameOf(std::nanf("")), 1);
}
