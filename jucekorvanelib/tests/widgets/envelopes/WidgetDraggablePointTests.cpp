// The draggable point: drags reported to the owner and clamped to its area, the look read from
// the owner's element, and the hover growth.

#include "actions/UIActionTestSupport.h"

#include "widgets/envelopes/DraggablePoint.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using Korvane::JuceKorvaneLib::DraggablePoint;
using Korvane::JuceKorvaneLib::DraggablePointAttributes;
using UIActionTest::ActionWindow;

namespace
{
/// An owner that only records what its points report.
class PointTestOwner : public SmartComponent, public DraggablePoint::Owner
{
public:
    explicit PointTestOwner(int width = 200, int height = 100) : SmartComponent("Owner") { setSize(width, height); }
    void OnPointDragged(DraggablePoint*, int index, juce::Point<int> centre, const juce::MouseEvent&) override
    {
        dragged.push_back({index, centre});
    }
    void OnPointMouseUp(DraggablePoint*, int, juce::Point<int> centre, const juce::MouseEvent&) override
    {
        released = centre;
    }
    struct Drag
    {
        int index;
        juce::Point<int> centre;
    };
    std::vector<Drag> dragged;
    juce::Point<int> released {-1, -1};
};

juce::MouseEvent PointDrag(DraggablePoint& point, juce::Point<float> offset, juce::ModifierKeys mods = {})
{
    const juce::Point<float> press {13.0f, 13.0f};
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), press + offset, mods, 0.0f, 0.0f, 0.0f,
                            0.0f, 0.0f, &point, &point, juce::Time(), press, juce::Time(), 1, true);
}
} // namespace

TEST(DraggablePointTest, DragsAreReportedClampedToTheOwnersArea)
{
    PointTestOwner owner;
    DraggablePoint point("Point", &owner, 3, {50, 40}, 26);
    owner.addAndMakeVisible(point);
    EXPECT_EQ(point.GetCentre(), juce::Point<int>(50, 40));
    EXPECT_EQ(point.GetRelativePosition(), juce::Point<float>(0.25f, 0.4f));
    point.mouseDown(PointDrag(point, {}));
    EXPECT_EQ(point.GetDragOrigin(), juce::Point<int>(50, 40));

    struct Case
    {
        juce::Point<float> offset;
        bool ctrl;
        juce::Point<int> centre;
    };
    const Case cases[] = {
        {{10.4f, -5.6f}, false, {60, 34}},  // rounded offsets
        {{500.0f, 500.0f}, false, {200, 100}}, // the far edges
        {{-500.0f, -500.0f}, false, {0, 0}},
        {{40.0f, 8.0f}, true, {60, 42}},  // a quarter with ctrl
        {{3.0f, -3.0f}, true, {50, 40}},  // below 4 pixels: no movement
    };
    for (const Case& c : cases)
    {
        owner.dragged.clear();
        point.mouseDrag(PointDrag(point, c.offset, c.ctrl ? juce::ModifierKeys::ctrlModifier : 0));
        ASSERT_EQ(owner.dragged.size(), 1u);
        EXPECT_EQ(owner.dragged[0].index, 3);
        EXPECT_EQ(owner.dragged[0].centre, c.centre) << c.offset.toString();
    }
    EXPECT_EQ(point.GetCentre(), juce::Point<int>(50, 40)) << "the point never moves itself";
    point.mouseUp(PointDrag(point, {}));
    EXPECT_EQ(owner.released, juce::Point<int>(50, 40));
}

TEST(DraggablePointTest, WithoutOwnerOrOwnerAreaNothingIsDividedOrReported)
{
    PointTestOwner empty(0, 0);
    DraggablePoint inEmpty("Point", &empty, 0, {10, 10}, 26);
    EXPECT_EQ(inEmpty.GetRelativePosition(), juce::Point<float>(1.0f, 1.0f));
    DraggablePoint orphan("Point", nullptr, 0, {10, 10}, 26);
    orphan.mouseDown(PointDrag(orphan, {}));
    orphan.mouseDrag(PointDrag(orphan, {5.0f, 5.0f}));
    orphan.mouseUp(PointDrag(orphan, {}));
    DraggablePoint sizeless("Point", nullptr, 0, {10, 10}, 0);
    EXPECT_EQ(sizeless.GetSize(), DraggablePoint::kRestDiameter);
    EXPECT_TRUE(orphan.hitTest(0, 0));
    orphan.setEnabled(false);
    EXPECT_FALSE(orphan.hitTest(0, 0)) << "a disabled point lets clicks through";
}

TEST(DraggablePointTest, TheLookIsReadFromTheOwnersElement)
{
    ActionWindow window;
    ASSERT_EQ(window.Build("", ""), 1) << window.Error();
    SShared& shared = window.Builder().GetShared();
    auto read = [&shared](std::string xml) {
        rapidxml::xml_document<char> document;
        document.parse<0>(xml.data());
        PointTestOwner owner;
        DraggablePoint::GetPointAttributes(owner, *document.first_node(), shared);
        return owner.mPointAttributes;
    };
    const DraggablePointAttributes defaults = read("<editor/>");
    EXPECT_EQ(defaults.shape, DraggablePoint::kCircle);
    EXPECT_EQ(defaults.colour.getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(defaults.fillColour.getARGB(), 0x00FFFFFFu);
    EXPECT_EQ(defaults.shadowColour.getARGB(), 0xFF000000u);
    EXPECT_EQ(defaults.shadowSize, 1.5f);
    EXPECT_EQ(defaults.borderThickness, 2.0f);
    EXPECT_FALSE(defaults.filled);

    const DraggablePointAttributes square =
        read(R"~(<editor pt-shape="square" pt-fill="1" pt-color="FF112233" pt-dot-size="0.3" diplay-pt-img="true"/>)~");
    EXPECT_EQ(square.shape, DraggablePoint::kSquare);
    EXPECT_TRUE(square.filled);
    EXPECT_TRUE(square.imageShown);
    EXPECT_EQ(square.colour.getARGB(), 0xFF112233u);
    EXPECT_FLOAT_EQ(square.dotSize, 0.3f);
    EXPECT_EQ(read(R"~(<editor pt-shape="Square"/>)~").shape, DraggablePoint::kCircle) << "the text is matched exactly";
    EXPECT_THROW(read(R"~(<editor pt-fill=""/>)~"), Korvane::CException);

    // A point takes its owner's look when it is made.
    PointTestOwner owner;
    owner.mPointAttributes = square;
    DraggablePoint point("Point", &owner, 0, {10, 10}, 26);
    EXPECT_EQ(point.GetLook().colour.getARGB(), 0xFF112233u);
    point.SetFilled(false);
    EXPECT_FALSE(point.GetLook().filled);
}

TEST(DraggablePointTest, HoveringGrowsThePointAndLeavingShrinksItAfterwards)
{
    PointTestOwner owner;
    DraggablePoint point("Point", &owner, 0, {50, 40}, 26);
    const juce::MouseEvent event = PointDrag(point, {});
    point.mouseEnter(event);
    EXPECT_TRUE(point.isTimerRunning());
    point.timerCallback();
    point.mouseExit(event); // during the growth
    EXPECT_TRUE(point.IsGrowing());
    for (int i = 0; i < 5; ++i)
        point.timerCallback();
    EXPECT_FLOAT_EQ(point.GetSize(), DraggablePoint::kGrownDiameter) << "the growth completes first";
    EXPECT_TRUE(point.IsShrinking());
    for (int i = 0; i < 10 && point.isTimerRunning(); ++i)
        point.timerCallback();
    EXPECT_FLOAT_EQ(point.GetSize(), DraggablePoint::kRestDiameter);
    EXPECT_FALSE(point.isTimerRunning());
}
