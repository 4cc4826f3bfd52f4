// The bend arithmetic shared by every bend handle, the function editor's bendable segment and the
// randomness marker.

#include "EnvelopeTestSupport.h"

#include "widgets/envelopes/BendableSegment.h"
#include "widgets/envelopes/EnvelopeCurves.h"
#include "widgets/envelopes/RandomnessMarker.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Korvane::JuceKorvaneLib;
using namespace EnvelopeTest;

namespace
{
class SegmentOwner : public BendableSegment::Owner
{
public:
    int GetPointY(int index) override { return index == 0 ? startY : endY; }
    float GetMaxBend() override { return maxBend; }
    void OnBendChanged(int, float bend) override { calls.push_back("bend " + UIActionTest::ValueText(bend)); }
    void OnSegmentChanged(int) override { calls.push_back("segment"); }
    void OnBendEditEnded(int, bool done) override { calls.push_back(done ? "ended true" : "ended false"); }
    void OnSegmentDragged(BendableSegment* segment, int, juce::Point<int>, const juce::MouseEvent& e) override
    {
        segment->UpdateBend(e.mods.isCtrlDown(), static_cast<float>(e.getDistanceFromDragStartY()));
    }
    int startY = 100;
    int endY = 10;
    float maxBend = 10.0f;
    std::vector<std::string> calls;
};
} // namespace

TEST(EnvelopeCurvesTest, OneBendArithmeticForEveryHandle)
{
    using EnvelopeCurves::BendAfterDrag;
    struct Case
    {
        float bend, up;
        bool fine, startAbove;
        float max, expected;
    };
    const Case cases[] = {
        {0.0f, 50.0f, false, false, 10.0f, std::exp(-1.0f) - 1.0f}, // the start lower: the curve sags
        {0.0f, 50.0f, false, true, 10.0f, std::exp(1.0f) - 1.0f},   // the start higher
        {0.0f, 50.0f, true, false, 10.0f, std::exp(-0.1f) - 1.0f},  // fine: a tenth
        {0.0f, 5000.0f, false, true, 10.0f, 10.0f},                 // kept within the maximum
        {0.0f, -5000.0f, false, true, 3.0f, -1.0f + std::exp(-100.0f)},
        {std::nanf(""), 50.0f, false, false, 10.0f, std::exp(-1.0f) - 1.0f},
        {2.0f, 0.0f, false, false, -1.0f, 0.0f},                    // a negative maximum: no bend
    };
    for (const Case& c : cases)
        EXPECT_NEAR(BendAfterDrag(c.bend, c.up, c.fine, c.startAbove, c.max), c.expected, 1e-5f) << c.bend << " " << c.up;
    // 50 pixels change ln(1 + |bend|) by 1 on either side of 0.
    EXPECT_NEAR(std::log1p(-BendAfterDrag(-2.0f, 50.0f, false, false, 100.0f)) - std::log1p(2.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(std::log1p(BendAfterDrag(2.0f, 50.0f, false, true, 100.0f)) - std::log1p(2.0f), 1.0f, 1e-5f);

    using EnvelopeCurves::CurveY;
    EXPECT_FLOAT_EQ(CurveY(0.0f, 100.0f, 0.25f, 0.0f), 25.0f) << "straight";
    EXPECT_FLOAT_EQ(CurveY(0.0f, 100.0f, 0.5f, 1000.0f), 0.0f) << "a step holding the start";
    EXPECT_FLOAT_EQ(CurveY(0.0f, 100.0f, 0.5f, -1000.0f), 100.0f) << "a step to the end";
    for (float bend : {-9.0f, -0.5f, 0.5f, 9.0f})
        for (float t : {0.0f, 0.3f, 1.0f})
        {
            const float y = CurveY(10.0f, 90.0f, t, bend);
            EXPECT_GE(y, 10.0f);
            EXPECT_LE(y, 90.0f);
        }
    EXPECT_FLOAT_EQ(CurveY(10.0f, 90.0f, 1.0f, 5.0f), 90.0f);
    // The pixel sampler draws the same curve, wide segments and bends near the limits included.
    for (float bend : {-999.0f, -9.0f, -0.001f, 0.0f, 0.3f, 5.0f, 80.0f, 1000.0f, -1000.0f})
        for (float width : {3.0f, 25.0f, 797.5f})
        {
            EnvelopeCurves::CurveSampler sampler(120.0f, 30.0f, bend, 1.0f / width);
            for (float x = 0.0f; x < width; x += 1.0f)
                ASSERT_NEAR(sampler.Next(), CurveY(120.0f, 30.0f, x / width, bend), 1e-3f) << bend << " " << width << " " << x;
        }
    EXPECT_FLOAT_EQ(EnvelopeCurves::CurveOfBend(EnvelopeCurves::BendOfCurve(0.8f, 10.0f), 10.0f), 0.8f);
    EXPECT_FLOAT_EQ(EnvelopeCurves::CurveOfBend(1.0f, 0.0f), 0.0f) << "no tension: no division";
}

TEST(BendableSegmentTest, DragsBendDoubleClicksStraightenAndThePointerComesBack)
{
    SegmentOwner owner;
    RecordingPointer pointer;
    BendableSegment segment("Segment", &owner, 0);
    EXPECT_EQ(segment.getWidth(), 26);
    EXPECT_EQ(segment.getHeight(), 38);
    const juce::Point<float> middle(13.0f, 19.0f);
    Drag(segment, middle, {0.0f, -50.0f}, juce::ModifierKeys::leftButtonModifier, 1);
    EXPECT_NEAR(segment.GetBend(), std::exp(-1.0f) - 1.0f, 1e-5f);
    EXPECT_EQ(pointer.unbounded, std::vector<bool>({true, false}));
    ASSERT_EQ(pointer.positions.size(), 1u);
    EXPECT_EQ(pointer.positions[0], segment.localPointToGlobal(juce::Point<int>(13, 19)));
    segment.mouseDoubleClick(Mouse(segment, middle, middle));
    EXPECT_EQ(segment.GetBend(), 0.0f);
    EXPECT_EQ(owner.calls, std::vector<std::string>({"bend 0", "segment", "ended true"}));
}

TEST(RandomnessMarkerTest, ConesOnlyOnTheAxesThatSpread)
{
    RandomnessMarker marker("RandMarker 0", 0);
    bool self = true;
    bool children = true;
    marker.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    marker.setSize(100, 100);
    marker.mDiameter = 10;
    marker.mColour = juce::Colours::white;
    auto paint = [&marker] {
        juce::Image image(juce::Image::ARGB, 100, 100, true);
        juce::Graphics g(image);
        marker.PaintContent(g);
        return image;
    };
    juce::Image none = paint();
    EXPECT_EQ(none.getPixelAt(50, 30).getAlpha(), 0) << "no spread, nothing drawn";
    marker.mVerticalAmount = 0.5f;
    juce::Image vertical = paint();
    EXPECT_GT(vertical.getPixelAt(50, 40).getAlpha(), 0) << "above the point";
    EXPECT_GT(vertical.getPixelAt(50, 60).getAlpha(), 0) << "below it";
    EXPECT_EQ(vertical.getPixelAt(40, 50).getAlpha(), 0) << "nothing beside it";
    marker.mDiameter = 80;
    EXPECT_EQ(paint().getPixelAt(50, 40).getAlpha(), 0) << "a point larger than the spread draws no cone";
}
