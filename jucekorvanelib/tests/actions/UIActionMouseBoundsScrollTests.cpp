// The mouse-bounds scroll and the multi-envelope auto-zoom: a time ruler scrolled while a point of
// an envelope editor is dragged near an edge, the point carried along under the mouse, and the
// largest last-point position over several editors.

#include "UIActionTestSupport.h"

#include "actions/layout/IMouseBoundsScrollComp.h"
#include "actions/layout/MouseBoundsScroll.h"
#include "actions/layout/MultiEnvAutoZoom.h"
#include "widgets/envelopes/DraggablePoint.h"
#include "widgets/displays/TimeRuler.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using Korvane::CException;
using Korvane::JuceKorvaneLib::DraggablePoint;
using Korvane::JuceKorvaneLib::IMouseBoundsScrollComp;
using Korvane::JuceKorvaneLib::MouseBoundsScroll;
using Korvane::JuceKorvaneLib::MultiEnvAutoZoom;
using Korvane::JuceKorvaneLib::TimeRuler;
using UIActionTest::ActionWindow;
using UIActionTest::Lines;
using UIActionTest::RecorderAction;

namespace
{
/// An envelope editor reduced to what the scroll sees: points that it moves where they are
/// dragged, each drag recorded and then told to its listeners, as the real editors do.
class ScrollTestEditor : public SmartComponent, public DraggablePoint::Owner, public IMouseBoundsScrollComp
{
public:
    explicit ScrollTestEditor(const std::string& name) : SmartComponent(name) {}
    ~ScrollTestEditor() override
    {
        for (auto& point : mPoints)
            removeChildComponent(point.get());
    }

    DraggablePoint* AddPoint(juce::Point<int> centre)
    {
        auto point = std::make_unique<DraggablePoint>("Point", this, static_cast<int>(mPoints.size()), centre, 26);
        addAndMakeVisible(*point);
        mPoints.push_back(std::move(point));
        return mPoints.back().get();
    }
    DraggablePoint* GetPoint(int index) override
    {
        return index >= 0 && index < static_cast<int>(mPoints.size()) ? mPoints[static_cast<std::size_t>(index)].get()
                                                                        : nullptr;
    }
    void OnPointDragged(DraggablePoint* point, int index, juce::Point<int> centre, const juce::MouseEvent& event) override
    {
        point->setTopLeftPosition(centre.x - point->getWidth() / 2, centre.y - point->getWidth() / 2);
        RecordPointDrag(index, centre.x, event);
        SmartComponent::mouseDrag(event);
    }
    void OnPointMouseUp(DraggablePoint*, int, juce::Point<int>, const juce::MouseEvent& event) override
    {
        SmartComponent::mouseUp(event);
    }
    float GetLastPointPosition() override { return lastPointPosition; }

    float lastPointPosition = 0.0f;

private:
    std::vector<std::unique_ptr<DraggablePoint>> mPoints;
};

/// A press at the point's centre and drags by a distance from it.
juce::MouseEvent PointEvent(DraggablePoint& point, juce::Point<float> offset)
{
    const juce::Point<float> press {13.0f, 13.0f};
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), press + offset, {}, 0.0f, 0.0f, 0.0f,
                            0.0f, 0.0f, &point, &point, juce::Time(), press, juce::Time(), 1, offset != juce::Point<float>());
}

/// A 400-pixel view over a ruler zoomed four times (1600 pixels), an editor as wide as the ruler
/// below its band, one point at editor x 100 and the scroll action over both.
class MouseBoundsScrollTest : public ::testing::Test
{
protected:
    MouseBoundsScrollTest() : mView("View")
    {
        mView.setBounds(0, 0, 400, 200);
        mRuler = std::make_unique<TimeRuler>("Ruler", 10.0f, 20, 1.0f);
        mView.addAndMakeVisible(*mRuler);
        mRuler->setBounds(0, 0, 400, 200);
        mRuler->UpdateAfterChildrenLoading();
        mRuler->SetZoom(4.0f);
        mEditor = std::make_unique<ScrollTestEditor>("Env");
        mRuler->addAndMakeVisible(*mEditor);
        mEditor->setBounds(0, 20, mRuler->getWidth(), 180);
        mPoint = mEditor->AddPoint({100, 90});
        mScroll = std::make_unique<MouseBoundsScroll>("MBS", mRuler.get(), mEditor.get());
    }
    ~MouseBoundsScrollTest() override
    {
        mScroll.reset();
        mEditor.reset();
    }
    /// Presses the point and drags it by dx pixels.
    void PressAndDrag(int dx)
    {
        mPoint->mouseDown(PointEvent(*mPoint, {}));
        mPoint->mouseDrag(PointEvent(*mPoint, {static_cast<float>(dx), 0.0f}));
    }
    /// Where the point's centre is in the view.
    int PointInView() const { return mPoint->GetCentre().x + mEditor->getX() + mRuler->getX(); }

    SmartComponent mView;
    std::unique_ptr<TimeRuler> mRuler;
    std::unique_ptr<ScrollTestEditor> mEditor;
    DraggablePoint* mPoint = nullptr;
    std::unique_ptr<MouseBoundsScroll> mScroll;
};
} // namespace

TEST_F(MouseBoundsScrollTest, DraggingNearTheRightEdgeScrollsByTheStepAndKeepsThePointUnderTheMouse)
{
    ASSERT_EQ(mRuler->getWidth(), 1600);
    ASSERT_EQ(mRuler->GetVisibleWidth(), 400);
    PressAndDrag(330); // to view x 430, beyond the right edge
    const int half = static_cast<int>(mPoint->GetSize() * 0.5f);
    const int step = 400 - half - 430;
    EXPECT_EQ(mRuler->getX(), step);
    EXPECT_EQ(mRuler->GetScrollOffset(), step);
    EXPECT_EQ(PointInView(), 430) << "the point stays under the mouse";
    EXPECT_EQ(mEditor->mDraggedPointX, 430 - step);
    EXPECT_TRUE(mScroll->isTimerRunning());
    EXPECT_EQ(mScroll->GetScrollStep(), step);

    // The mouse is held still: every tick scrolls on and carries the point.
    mScroll->timerCallback();
    mScroll->timerCallback();
    EXPECT_EQ(mRuler->getX(), 3 * step);
    EXPECT_EQ(PointInView(), 430);

    // Released: the timer stops and the ruler stays.
    mPoint->mouseUp(PointEvent(*mPoint, {330.0f, 0.0f}));
    EXPECT_FALSE(mScroll->isTimerRunning());
    EXPECT_EQ(mRuler->getX(), 3 * step);
}

TEST_F(MouseBoundsScrollTest, ARealMouseDragInAWindowScrollsAndCarriesThePoint)
{
    Korvane::JuceKorvaneLib::Tests::IgnoreXErrors();
    mView.addToDesktop(0);
    mView.setVisible(true);
    juce::ComponentPeer* peer = mView.getPeer();
    ASSERT_NE(peer, nullptr);
    juce::int64 time = juce::Time::currentTimeMillis();
    auto send = [&](juce::Point<float> at, juce::ModifierKeys mods) {
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, mods,
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                               time += 20);
    };
    const juce::ModifierKeys held(juce::ModifierKeys::leftButtonModifier);
    const juce::Point<float> press(100.0f, 110.0f); // the point's centre in the view
    send(press, {});
    send(press, held);
    send(press + juce::Point<float>(165.0f, 0.0f), held);
    send(press + juce::Point<float>(330.0f, 0.0f), held);
    const int step = 400 - static_cast<int>(mPoint->GetSize() * 0.5f) - 430;
    EXPECT_EQ(mRuler->getX(), step);
    EXPECT_EQ(PointInView(), 430);
    ASSERT_TRUE(mScroll->isTimerRunning());
    mScroll->timerCallback();
    EXPECT_EQ(mRuler->getX(), 2 * step);
    EXPECT_EQ(PointInView(), 430) << "still under the mouse";
    // A further move of the mouse: the point follows it in the scrolled content.
    send(press + juce::Point<float>(320.0f, 0.0f), held);
    EXPECT_EQ(PointInView(), 420) << "the point is where the mouse is";
    send(press + juce::Point<float>(320.0f, 0.0f), {});
    EXPECT_FALSE(mScroll->isTimerRunning());
    mView.removeFromDesktop();
}

TEST_F(MouseBoundsScrollTest, TheRulerNeverPassesEitherEndOfTheView)
{
    PressAndDrag(330);
    for (int i = 0; i < 100; ++i)
        mScroll->timerCallback();
    EXPECT_EQ(mRuler->getX(), 400 - 1600) << "the right end reached, no gap";
    EXPECT_EQ(mScroll->ComputeScrollStep(), 0);

    // Dragged back past the left edge: scrolls back to the start and not beyond it.
    mPoint->mouseDrag(PointEvent(*mPoint, {-2000.0f, 0.0f}));
    for (int i = 0; i < 200; ++i)
        mScroll->timerCallback();
    EXPECT_EQ(mRuler->getX(), 0);
    EXPECT_EQ(mScroll->ComputeScrollStep(), 0);
}

TEST_F(MouseBoundsScrollTest, ScrollStepTable)
{
    struct Case
    {
        int rulerX;
        int pointX;
        int step;
    };
    // Size 10.400001 at scale 1: h = 5.
    const Case cases[] = {
        {-200, 195, 10},    // pos -5: d = 10
        {-6, 1, 6},         // pos -5, d = 10 is more than the 6 pixels left of the ruler
        {0, -5, 0},         // at the start: never beyond it
        {-1180, 1625, -20}, // d = -50, limited by the ruler's right end
        {-200, 400, 0},     // comfortably inside
    };
    for (const Case& c : cases)
    {
        mRuler->setTopLeftPosition(c.rulerX, 0);
        mEditor->mDraggedPointIndex = 0;
        mEditor->mDraggedPointX = c.pointX;
        EXPECT_EQ(mScroll->ComputeScrollStep(), c.step) << c.rulerX << " " << c.pointX;
    }
    // No point dragged yet: h = 0 and nothing to move.
    mRuler->setTopLeftPosition(-200, 0);
    mEditor->mDraggedPointIndex = -1;
    mEditor->mDraggedPointX = 195;
    EXPECT_EQ(mScroll->ComputeScrollStep(), 5);
}

TEST_F(MouseBoundsScrollTest, APointInsideTheViewRunsTheTimerWithoutScrolling)
{
    PressAndDrag(100);
    EXPECT_TRUE(mScroll->isTimerRunning());
    EXPECT_EQ(mScroll->GetScrollStep(), 0);
    mScroll->timerCallback();
    EXPECT_EQ(mRuler->getX(), 0);
    EXPECT_EQ(mPoint->GetCentre().x, 200);
}

TEST_F(MouseBoundsScrollTest, DeletingTheEditorOrTheRulerMidScrollIsSafe)
{
    PressAndDrag(330);
    ASSERT_TRUE(mScroll->isTimerRunning());
    const int x = mRuler->getX();
    mEditor.reset();
    EXPECT_EQ(mScroll->GetScrollComp(), nullptr);
    EXPECT_FALSE(mScroll->isTimerRunning());
    mScroll->timerCallback();
    EXPECT_EQ(mRuler->getX(), x) << "later ticks do nothing";
    EXPECT_EQ(mScroll->ComputeScrollStep(), 0);

    // Another action whose ruler goes while it scrolls.
    ScrollTestEditor editor("Env2");
    mRuler->addAndMakeVisible(editor);
    editor.setBounds(0, 20, mRuler->getWidth(), 180);
    DraggablePoint* point = editor.AddPoint({100, 90});
    MouseBoundsScroll scroll("MBS2", mRuler.get(), &editor);
    point->mouseDown(PointEvent(*point, {}));
    point->mouseDrag(PointEvent(*point, {330.0f, 0.0f}));
    mRuler.reset();
    EXPECT_EQ(scroll.GetTimeRuler(), nullptr);
    scroll.timerCallback();
    point->mouseDrag(PointEvent(*point, {340.0f, 0.0f}));
    EXPECT_EQ(scroll.ComputeScrollStep(), 0);
}

TEST_F(MouseBoundsScrollTest, TheConstructorRefusesAMissingOrWrongEditor)
{
    SmartComponent plain("Plain");
    try
    {
        MouseBoundsScroll scroll("M", mRuler.get(), nullptr);
        ADD_FAILURE() << "no editor accepted";
    }
    catch (const CException& error)
    {
        EXPECT_EQ(std::string(error.what()).find("Dragged Comp  is NULL "), 0u) << error.what();
    }
    try
    {
        MouseBoundsScroll scroll("M", mRuler.get(), &plain);
        ADD_FAILURE() << "a plain component accepted";
    }
    catch (const CException& error)
    {
        EXPECT_EQ(std::string(error.what()).find("Dragged Comp Plain is not a IMouseDragAutoComp "), 0u) << error.what();
    }
}

namespace
{
void RegisterScrollTestEditor()
{
    ComponentFactory::AddComponent("qnxtest-scrolleditor", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return std::make_unique<ScrollTestEditor>(c.title);
    });
}

const char* const kScrollComponents = R"~(<smartcomponent title="View" x="0" y="0" w="400" h="200">
  <timeruler title="Ruler" x="0" y="0" w="400" h="200" max_time="10" ruler_height="20">
    <qnxtest-scrolleditor title="Env" x="0" y="20" w="400" h="180"/>
  </timeruler>
</smartcomponent>
<qnxtest-scrolleditor title="Env2" x="0" y="0" w="10" h="10"/>
<smartcomponent title="Plain" x="0" y="0" w="5" h="5"/>)~";
} // namespace

TEST(MouseBoundsScrollLayout, BothActionsAreBuiltFromTheirElements)
{
    RegisterScrollTestEditor();
    ActionWindow window;
    ASSERT_EQ(window.Build(kScrollComponents,
                           R"~(<qnxtest-recorder title="R"/>
                           <mouseboundsscroll title="MBS" dragged-comp="Env" time-ruler="Ruler"/>
                           <multienvautozoom title="AZ"><comp name="Env"/><comp name="Env2"/></multienvautozoom>
                           <multienvautozoom title="Empty"/>
                           <connect src="AZ" signal="SendLastPtPosition" dest="R" slot="double_last"/>
                           <connect src="Empty" signal="SendLastPtPosition" dest="R" slot="double_empty"/>)~"),
              1)
        << window.Error();
    auto* scroll = window.ActionOf<MouseBoundsScroll>("MBS");
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->GetTimeRuler(), window.Find("Ruler"));
    EXPECT_EQ(dynamic_cast<SmartComponent*>(scroll->GetScrollComp()), window.Find("Env"));

    auto* zoom = window.ActionOf<MultiEnvAutoZoom>("AZ");
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->GetOwnerCount(), 2u);
    dynamic_cast<ScrollTestEditor*>(window.Find("Env"))->lastPointPosition = 0.8f;
    Korvane::JuceKorvaneLib::Tests::CallSlot(*zoom, "LastPtPositionAsked");
    Korvane::JuceKorvaneLib::Tests::CallSlot(*window.ActionOf<MultiEnvAutoZoom>("Empty"), "LastPtPositionAsked");
    EXPECT_EQ(window.ActionOf<RecorderAction>("R")->Take(), Lines({"double_last 0.8", "double_empty 0"}));
}

TEST(MouseBoundsScrollLayout, AutoZoomAnswersTheLargestLivePositionNeverBelowZero)
{
    ScrollTestEditor a("A"), c("C");
    auto b = std::make_unique<ScrollTestEditor>("B");
    a.lastPointPosition = 0.3f;
    b->lastPointPosition = 0.9f;
    c.lastPointPosition = -0.5f;
    MultiEnvAutoZoom zoom("AZ");
    zoom.AddOwner(&a);
    zoom.AddOwner(b.get());
    zoom.AddOwner(&c);
    EXPECT_NEAR(zoom.LastPointPosition(), 0.9, 1e-6);
    b.reset();
    EXPECT_NEAR(zoom.LastPointPosition(), 0.3, 1e-6) << "a deleted editor is skipped";
    a.lastPointPosition = -1.0f;
    EXPECT_EQ(zoom.LastPointPosition(), 0.0);
}

TEST(MouseBoundsScrollLayout, MalformedElementsGiveTheirErrors)
{
    RegisterScrollTestEditor();
    struct Case
    {
        const char* element;
        const char* message;
    };
    const Case cases[] = {
        {R"~(<mouseboundsscroll title="M" time-ruler="Ruler"/>)~", "Attribute (dragged-comp) required not defined"},
        {R"~(<mouseboundsscroll title="M" dragged-comp="Nope" time-ruler="Ruler"/>)~",
         "Dragged Comp Nope not found for MouseBoundsScroll M"},
        {R"~(<mouseboundsscroll title="M" dragged-comp="Plain" time-ruler="Ruler"/>)~",
         "Dragged Comp Plain is not a IMouseDragAutoComp "},
        {R"~(<mouseboundsscroll title="M" dragged-comp="Env"/>)~", "Attribute (time-ruler) required not defined"},
        {R"~(<mouseboundsscroll title="M" dragged-comp="Env" time-ruler="Nope"/>)~",
         "TimeRuler Nope not found for MouseBoundsScroll M"},
        {R"~(<mouseboundsscroll title="M" dragged-comp="Env" time-ruler="Plain"/>)~", "TimerRuler Plain is not a TimeRuler "},
        {R"~(<multienvautozoom title="Z"><component name="Env"/></multienvautozoom>)~",
         "[MultiEnvAutoZoom] Unknown node component, or missing name attribute"},
        {R"~(<multienvautozoom title="Z"><comp/></multienvautozoom>)~",
         "[MultiEnvAutoZoom] Unknown node comp, or missing name attribute"},
        {R"~(<multienvautozoom title="Z"><comp name="Nope"/></multienvautozoom>)~", "The component Nope has not been found."},
        {R"~(<multienvautozoom title="Z"><comp name="Plain"/></multienvautozoom>)~",
         "[MultiEnvAutoZoom] Node comp is not a DraggablePoint::Owner"},
    };
    for (const Case& c : cases)
    {
        ActionWindow window;
        EXPECT_EQ(window.Build(kScrollComponents, c.element), 0) << c.element;
        EXPECT_NE(window.Error().find(c.message), std::string::npos) << c.element << "\n" << window.Error();
    }
}
