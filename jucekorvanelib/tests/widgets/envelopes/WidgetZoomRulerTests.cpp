// The zoom ruler: steps taken from the scale (bounded for any maximum), its labels, "NewZoom"
// followed without a signal, and the drags' pan and zoom within their bounds.

#include "actions/UIActionTestSupport.h"

#include "widgets/displays/ZoomRuler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using Korvane::JuceKorvaneLib::ComputeRulerSteps;
using Korvane::JuceKorvaneLib::ZoomRuler;
using UIActionTest::SlotRecorder;

namespace
{
juce::MouseEvent At(ZoomRuler& ruler, int x, int y, int pressX, int pressY)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(),
                            {static_cast<float>(x), static_cast<float>(y)}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &ruler,
                            &ruler, juce::Time(), {static_cast<float>(pressX), static_cast<float>(pressY)}, juce::Time(),
                            1, x != pressX || y != pressY);
}

struct ZoomRecorder : SlotRecorder
{
    ZoomRecorder()
    {
        RegisterSlot<void(double, double)>("Zoom", e_void_double_double, [this](double a, double b) {
            got.push_back(UIActionTest::ValueText(a) + " " + UIActionTest::ValueText(b));
        });
    }
};
} // namespace

TEST(ZoomRulerTest, StepsComeFromTheScaleAndStayBoundedByThePixels)
{
    struct Case
    {
        double pixelsPerUnit;
        double labelWidth;
        double major;
    };
    const Case cases[] = {{60.0, 40.0, 1.0}, {1000.0, 40.0, 0.125}, {1e-4, 40.0, 500000.0}, {15.0, 40.0, 5.0}, {0.0, 40.0, 1.0}};
    for (const Case& c : cases)
    {
        const auto steps = ComputeRulerSteps(c.pixelsPerUnit, c.labelWidth);
        EXPECT_DOUBLE_EQ(steps.major, c.major) << c.pixelsPerUnit;
        EXPECT_GT(steps.minor, 0.0) << c.pixelsPerUnit;
    }
    ZoomRuler ruler("Zoom");
    ruler.setBounds(0, 0, 1000, 40);
    ruler.SetMaxValue(1e7);
    const std::vector<std::string> labels = ruler.LabelTexts();
    ASSERT_FALSE(labels.empty());
    EXPECT_LE(labels.size(), 1000u / 40u + 2) << "a maximum of 10^7 on 1,000 pixels: a few labels, not 10^7 steps";
    EXPECT_EQ(labels.front(), "0");
    ruler.SetMaxValue(10.0);
    EXPECT_EQ(ruler.LabelTexts().front(), "0");
    EXPECT_EQ(ruler.LabelTexts().back(), "10");
}

TEST(ZoomRulerTest, DragsPanAndZoomWithinTheirBoundsAndNewZoomIsFollowedSilently)
{
    ZoomRuler ruler("Zoom");
    ruler.setBounds(0, 0, 400, 40);
    ZoomRecorder recorder;
    recorder.Listen(ruler, "ZoomChanged", "Zoom");
    ruler.SetMaxZoomFactor(512.0);
    ruler.SetDisplayMouse(true);

    ruler.NewZoom(0.25, 0.5);
    EXPECT_DOUBLE_EQ(ruler.GetStart(), 0.5);
    EXPECT_DOUBLE_EQ(ruler.GetEnd(), 0.75);
    EXPECT_TRUE(recorder.Take().empty()) << "NewZoom emits nothing";

    // A pan to the left by more than the free space stops at the edge.
    ruler.mouseDown(At(ruler, 200, 10, 200, 10));
    ruler.mouseDrag(At(ruler, -1000, 10, 200, 10));
    EXPECT_DOUBLE_EQ(ruler.GetEnd(), 1.0);
    EXPECT_DOUBLE_EQ(ruler.GetStart(), 0.75);
    ruler.mouseUp(At(ruler, -1000, 10, 200, 10));
    recorder.Take();

    // Zooming about the left edge keeps the start; it stops at 1/512 of the range.
    ruler.ResetZoom();
    ruler.mouseDown(At(ruler, 0, 0, 0, 0));
    for (int y = 50; y <= 5000; y += 50)
        ruler.mouseDrag(At(ruler, 0, y, 0, 0));
    EXPECT_DOUBLE_EQ(ruler.GetStart(), 0.0);
    EXPECT_NEAR(ruler.GetEnd(), 1.0 / 512.0, 1e-12);
    const std::size_t emitted = recorder.Take().size();
    ruler.mouseDrag(At(ruler, 0, 4800, 0, 0)); // dy = -200 in one step: k <= 0
    EXPECT_NEAR(ruler.GetEnd(), 1.0 / 512.0, 1e-12);
    EXPECT_TRUE(recorder.Take().empty());
    EXPECT_GT(emitted, 0u);
    ruler.mouseDoubleClick(At(ruler, 0, 0, 0, 0));
    EXPECT_EQ(recorder.Take(), std::vector<std::string> {"1 0"});
}
