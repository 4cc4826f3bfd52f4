// The slider bound to no parameter (its drag and its bar), the OpenGL knob's drawing plan and the
// point record of a function editor whose points live in a data parameter.

#include "DeclarativeUI/DeclarativeUITestSupport.h"

#include "widgets/functions/FunctionPointRecord.h"
#include "widgets/sliders/IUncontrolledSlider.h"
#include "widgets/sliders/OpenGLSliderDrawing.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Korvane::JuceKorvaneLib;

namespace
{
class HeldValueSlider : public IUncontrolledSlider
{
public:
    HeldValueSlider() : IUncontrolledSlider("U") { setSize(20, 100); }
    float GetValue() const override { return mHeld; }
    void SetValue(float value) override { mHeld = value; }
    float mHeld = 0.0f;
};

juce::MouseEvent EventAt(juce::Component& c, float y)
{
    const auto time = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {5.0f, y}, juce::ModifierKeys::leftButtonModifier,
                            1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, time, {5.0f, 50.0f}, time, 1, false);
}
} // namespace

TEST(UncontrolledSliderTest, ADragMovesTheHeldValueByOneHundredthPerPixelWithinItsRange)
{
    Tests::EnsureJuce();
    const struct
    {
        bool bipolar;
        float start;
        float up;
        float expected;
    } cases[] = {{false, 0.5f, 30.0f, 0.8f}, {false, 0.5f, 80.0f, 1.0f}, {false, 0.5f, -70.0f, 0.0f},
                 {true, 0.0f, -150.0f, -1.0f}, {true, -0.5f, 20.0f, -0.3f}};
    for (const auto& c : cases)
    {
        HeldValueSlider slider;
        slider.mBipolar = c.bipolar;
        slider.mHeld = c.start;
        slider.mouseDown(EventAt(slider, 50.0f));
        // Two steps: each counts from the last pointer position.
        slider.mouseDrag(EventAt(slider, 50.0f - c.up / 2.0f));
        slider.mouseDrag(EventAt(slider, 50.0f - c.up));
        slider.mouseUp(EventAt(slider, 50.0f - c.up));
        EXPECT_NEAR(slider.mHeld, c.expected, 1e-5f) << c.start << " up " << c.up;
        EXPECT_FALSE(slider.mDragging);
    }
    HeldValueSlider idle;
    idle.mHeld = 0.4f;
    idle.mouseDrag(EventAt(idle, 10.0f));
    EXPECT_FLOAT_EQ(idle.mHeld, 0.4f) << "a drag without a press changes nothing";
}

TEST(UncontrolledSliderTest, TheBarGrowsFromItsEndOrFromTheMiddle)
{
    Tests::EnsureJuce();
    HeldValueSlider slider;
    slider.setSize(40, 100);
    const struct
    {
        bool bipolar;
        int orientation;
        float value;
        juce::Rectangle<float> bar;
    } cases[] = {
        {false, 1, 0.25f, {0.0f, 75.0f, 40.0f, 25.0f}},
        {true, 1, 0.5f, {0.0f, 25.0f, 40.0f, 25.0f}},
        {true, 1, -0.5f, {0.0f, 50.0f, 40.0f, 25.0f}},
        {false, 0, 0.25f, {0.0f, 0.0f, 10.0f, 100.0f}},
        {true, 0, 0.5f, {20.0f, 0.0f, 10.0f, 100.0f}},
        {true, 0, -1.0f, {0.0f, 0.0f, 20.0f, 100.0f}},
    };
    for (const auto& c : cases)
    {
        slider.mBipolar = c.bipolar;
        slider.mOrientation = c.orientation;
        EXPECT_EQ(slider.BarBounds(c.value), c.bar) << c.bipolar << " " << c.orientation << " " << c.value;
    }
    slider.mFillColour = juce::Colour(0xffff0000);
    slider.mOrientation = 1;
    slider.mBipolar = false;
    slider.mHeld = 0.25f;
    juce::Image image(juce::Image::ARGB, 40, 100, true);
    {
        juce::Graphics g(image);
        slider.paintEntireComponent(g, false);
    }
    EXPECT_EQ(image.getPixelAt(20, 90), juce::Colour(0xffff0000));
    EXPECT_EQ(image.getPixelAt(20, 60).getAlpha(), 0);
}

TEST(FunctionPointRecordTest, AFreshRecordHoldsNoPointAndOnlyTheCurvesAreNonZero)
{
    FunctionPointRecord record;
    std::memset(static_cast<void*>(&record), 0x5A, sizeof record);
    InitPointRecord(record);
    EXPECT_EQ(sizeof record, 868u);
    EXPECT_EQ(record.count, 0u);
    unsigned char bytes[868];
    std::memcpy(bytes, &record, sizeof bytes);
    const float half = 0.5f;
    for (std::size_t i = 0; i < sizeof bytes; ++i)
    {
        const bool inCurve = i >= 4 && (i - 4) % 12 >= 8;
        const unsigned char expected = inCurve ? reinterpret_cast<const unsigned char*>(&half)[(i - 4) % 12 - 8] : 0;
        ASSERT_EQ(bytes[i], expected) << "byte " << i;
    }
    EXPECT_TRUE(PointsInUse(record, sizeof record).empty());
}

TEST(FunctionPointRecordTest, TheCountOfABlockIsLimitedToTheRecordAndToTheBytesItCarries)
{
    const struct
    {
        uint32_t count;
        std::size_t length;
        std::size_t inUse;
    } cases[] = {{3, 868, 3}, {200, 868, 72}, {10, 4 + 12 * 3, 3}, {5, 3, 0}, {0xFFFFFFFF, 868, 72}};
    for (const auto& c : cases)
    {
        std::vector<unsigned char> block(c.length, 0);
        std::memcpy(block.data(), &c.count, std::min<std::size_t>(4, c.length));
        FunctionPointRecord record;
        ReadPointRecord(block.data(), block.size(), record);
        EXPECT_EQ(PointsInUse(record, block.size()).size(), c.inUse) << c.count << " in " << c.length << " bytes";
    }
}

TEST(OpenGLSliderPlanTest, TheKnobsSectorsFollowTheValueItsStepsAndItsLook)
{
    constexpr float pi = juce::MathConstants<float>::pi;
    OpenGLSliderSnapshot knob;
    knob.width = knob.height = 128.0f;
    knob.value = 0.6f;
    knob.nbDiscreteValues = 5;
    knob.discColour = juce::Colour(0xffe8a33d);
    auto plan = PlanOpenGLSlider(knob);
    EXPECT_FLOAT_EQ(plan.position, 0.75f) << "step 3 of 0..4";
    EXPECT_FLOAT_EQ(plan.angle, 2.0f * pi / 3.0f + 0.75f * 5.0f * pi / 3.0f);
    // Base ring, dead zone, two end markers, the value band's two layers, the pointer.
    ASSERT_EQ(plan.sectors.size(), 7u);
    EXPECT_EQ(plan.sectors[0].inner, juce::Colour(0xff252525));
    EXPECT_FLOAT_EQ(plan.sectors[0].innerRadius, 25.0f);
    EXPECT_FLOAT_EQ(plan.sectors[0].outerRadius, 47.0f);
    EXPECT_EQ(plan.sectors[0].centre, juce::Point<float>(64.0f, 68.5f));
    EXPECT_FLOAT_EQ(plan.sectors[4].fromAngle, 2.0f * pi / 3.0f);
    EXPECT_FLOAT_EQ(plan.sectors[4].toAngle, plan.angle);
    EXPECT_EQ(plan.sectors[5].inner, juce::Colour(0xffe8a33d));
    EXPECT_FALSE(plan.outline);

    knob.styleReverse = true;
    EXPECT_FLOAT_EQ(PlanOpenGLSlider(knob).position, 0.25f) << "the band grows from the high end";

    knob.styleReverse = false;
    knob.nbDiscreteValues = 0;
    knob.bipolar = true;
    knob.value = 0.5f;
    plan = PlanOpenGLSlider(knob);
    // No band at the centre; the centre marker at the top.
    ASSERT_EQ(plan.sectors.size(), 6u);
    EXPECT_EQ(plan.sectors[4].centre, juce::Point<float>(64.0f, 5.0f));
    knob.value = 0.2f;
    plan = PlanOpenGLSlider(knob);
    EXPECT_FLOAT_EQ(plan.sectors[4].fromAngle, plan.angle) << "below the centre: from the value up to the top";
    EXPECT_FLOAT_EQ(plan.sectors[4].toAngle, 3.0f * pi / 2.0f);

    // Without a disc colour only the grey rings show; in assignment mode every colour goes
    // halfway to the overlay and the outline frames the knob.
    knob.discColour = juce::Colour(0x00000000);
    knob.bipolar = false;
    EXPECT_EQ(PlanOpenGLSlider(knob).sectors.back().inner.getAlpha(), 0);
    knob.overlayColour = juce::Colour(0x80ff0000);
    knob.outline = true;
    plan = PlanOpenGLSlider(knob);
    EXPECT_EQ(plan.sectors[0].inner, juce::Colour(0xff252525).interpolatedWith(juce::Colour(0xffff0000), 0.5f));
    EXPECT_TRUE(plan.outline);
    knob.value = std::nanf("");
    EXPECT_FLOAT_EQ(PlanOpenGLSlider(knob).position, 0.0f) << "a value that is no number draws the minimum";
}
