// The slider views: their attributes and checks, geometry, drawing limits and the text slider's
// keyboard entry.

#include "SliderTestSupport.h"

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

TEST(SliderDigits, DigitFramesOfNumbersAndItemTexts)
{
    ImageTextSlider slider("D", ISliderAttribute(), nullptr, {});
    using D = ImageTextSlider;
    const auto frames = [&](double x) { return slider.FormatNumber(x); };
    EXPECT_EQ(frames(5.25).frames, std::vector<int>({D::kBlankFrame, 6, 4})) << "5.3: digit frames are the digit plus one";
    EXPECT_EQ(frames(5.25).pointPosition, 2);
    EXPECT_EQ(frames(-5.25).frames, std::vector<int>({D::kMinusFrame, 6, 4}));
    EXPECT_EQ(frames(0.0).frames, std::vector<int>({D::kBlankFrame, D::kMinusFrame, D::kBlankFrame}));
    EXPECT_EQ(frames(123.4).frames, std::vector<int>({D::kBlankFrame, 2, 3}));
    EXPECT_EQ(slider.FormatItemText("-12").frames, std::vector<int>({D::kMinusFrame, 2, 3}));
    // Characters other than digits never ask the strip for a frame below 1.
    for (char c : std::string("-.x 9"))
        EXPECT_GE(D::FrameOfCharacter(c), 1) << c;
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
