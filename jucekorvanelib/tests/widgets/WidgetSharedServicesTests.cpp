// The services the point, curve and envelope editors share: the undo step around a group of
// edits, the host gesture ended on every path, the modifier rule, the pointer seam and the
// registration for MIDI assignment.

#include "widgets/envelopes/EnvelopeTestSupport.h"

#include "Undo/ScopedUndoTransaction.h"
#include "widgets/DragGesture.h"
#include "widgets/PointerModifiers.h"
#include "widgets/sliders/plain/Knob.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using namespace EnvelopeTest;
using UIActionTest::ModelParam;

namespace
{
/// A widget bound to parameters 1 and 2 of the action model, with a gesture guard.
class GestureWidget : public SmartComponent, public IViewControlled
{
public:
    explicit GestureWidget(IParameterControllerGenerator* generator)
        : SmartComponent("Widget"), IViewControlled(generator, {1, 2}, this), gesture(*this, *this)
    {
        gesture.onEndedByItself = [this] { ++endedByItself; };
    }
    void UpdateViewFromModel(uint32_t) override {}
    DragGesture gesture;
    int endedByItself = 0;
};

class SharedServicesTest : public ::testing::Test
{
protected:
    SharedServicesTest()
    {
        mWindow.Model().Add(1, "One");
        mWindow.Model().Add(2, "Two");
        mParent.setSize(100, 100);
        mParent.setVisible(true);
    }
    ModelParam& P(uint32_t id) { return *mWindow.Model().Find(id); }
    std::unique_ptr<GestureWidget> NewWidget()
    {
        auto widget = std::make_unique<GestureWidget>(&mWindow.Builder());
        mParent.addAndMakeVisible(*widget);
        return widget;
    }

    UIActionTest::ActionWindow mWindow;
    juce::Component mParent;
};
} // namespace

TEST_F(SharedServicesTest, AnUndoStepIsOpenedOnceJoinedWhenOpenAndEndedOnEveryPath)
{
    RecordingUndo undo;
    {
        ScopedUndoTransaction step(&undo, "Env : Adding Point");
        EXPECT_TRUE(step.OwnsTransaction());
        ScopedUndoTransaction joined(&undo, "Inner");
        EXPECT_FALSE(joined.OwnsTransaction()) << "an open transaction is joined";
        EXPECT_TRUE(undo.open);
    }
    EXPECT_EQ(undo.begun, std::vector<std::string>({"Env : Adding Point"}));
    EXPECT_EQ(undo.ended, 1);
    try
    {
        ScopedUndoTransaction step(&undo, "Thrown");
        throw std::runtime_error("edit failed");
    }
    catch (const std::runtime_error&)
    {
    }
    EXPECT_FALSE(undo.open) << "ended while the exception passed";
    ScopedUndoTransaction none(nullptr, "No history");
    EXPECT_FALSE(none.OwnsTransaction());

    // Through the builder behind a widget's generator: its preset manager's history.
    EXPECT_EQ(UndoSystemOf(&mWindow.Builder()), nullptr);
    mWindow.Presets().undo = std::make_unique<RecordingUndo>();
    EXPECT_EQ(UndoSystemOf(&mWindow.Builder()), mWindow.Presets().undo.get());
    EXPECT_EQ(UndoSystemOf(static_cast<const IParameterControllerGenerator*>(nullptr)), nullptr);
}

TEST_F(SharedServicesTest, AGestureBeginsOncePerParameterAndEndsAtTheRelease)
{
    auto widget = NewWidget();
    widget->gesture.Begin({1, 2, 1, IViewControlled::kNoParam, 99});
    EXPECT_TRUE(widget->gesture.IsOpen());
    EXPECT_EQ(P(1).begins, 1);
    EXPECT_EQ(P(2).begins, 1);
    widget->gesture.Add({2});
    EXPECT_EQ(P(2).begins, 1) << "joined once";
    widget->gesture.End();
    widget->gesture.End();
    EXPECT_EQ(P(1).ends, 1);
    EXPECT_EQ(P(2).ends, 1);
    EXPECT_EQ(widget->endedByItself, 0);
    // A new gesture ends the one before it.
    widget->gesture.Begin({1});
    widget->gesture.Begin({2});
    EXPECT_EQ(P(1).ends, 2);
    EXPECT_EQ(P(2).begins, 2);
}

TEST_F(SharedServicesTest, AGestureEndsByItselfWhenTheWidgetCannotGetItsRelease)
{
    struct Case
    {
        const char* what;
        std::function<void(GestureWidget&, juce::Component&)> act;
    };
    const Case cases[] = {
        {"widget disabled", [](GestureWidget& w, juce::Component&) { w.setEnabled(false); }},
        {"ancestor disabled", [](GestureWidget&, juce::Component& parent) { parent.setEnabled(false); }},
        {"widget hidden", [](GestureWidget& w, juce::Component&) { w.setVisible(false); }},
        {"ancestor hidden", [](GestureWidget&, juce::Component& parent) { parent.setVisible(false); }},
        {"taken off its parent", [](GestureWidget& w, juce::Component& parent) { parent.removeChildComponent(&w); }},
    };
    for (const Case& c : cases)
    {
        mParent.setEnabled(true);
        mParent.setVisible(true);
        auto widget = NewWidget();
        const int ends = P(1).ends;
        widget->gesture.Begin({1});
        c.act(*widget, mParent);
        EXPECT_FALSE(widget->gesture.IsOpen()) << c.what;
        EXPECT_EQ(P(1).ends, ends + 1) << c.what;
        EXPECT_EQ(widget->endedByItself, 1) << c.what;
    }
    // The widget destroyed with its gesture open, and its window going first.
    mParent.setEnabled(true);
    mParent.setVisible(true);
    {
        auto widget = NewWidget();
        widget->gesture.Begin({2});
    }
    EXPECT_EQ(P(2).begins, P(2).ends);
    auto window = std::make_unique<juce::Component>();
    auto widget = std::make_unique<GestureWidget>(&mWindow.Builder());
    window->addAndMakeVisible(*widget);
    widget->gesture.Begin({2});
    window.reset();
    EXPECT_FALSE(widget->gesture.IsOpen());
    EXPECT_EQ(P(2).begins, P(2).ends);
}

TEST_F(SharedServicesTest, AGestureHoldsItsUndoStepAndNeverReachesARetargetedController)
{
    RecordingUndo undo;
    auto widget = NewWidget();
    widget->gesture.Begin({1, 2});
    widget->gesture.HoldUndoTransaction(&undo, "Widget : Drawing");
    widget->gesture.HoldUndoTransaction(&undo, "Widget : Again");
    EXPECT_TRUE(undo.open);
    widget->SetParamIdForIndex(1, IViewControlled::kNoParam, false);
    widget->gesture.End();
    EXPECT_EQ(undo.begun, std::vector<std::string>({"Widget : Drawing"}));
    EXPECT_FALSE(undo.open);
    EXPECT_EQ(P(1).ends, 1);
    EXPECT_EQ(P(2).ends, 0) << "its controller went with the re-targeting";
}

TEST(PointerModifiersTest, ThePopupClickAndTheFineDragAndWhenAPressRemoves)
{
    using namespace PointerModifiers;
    struct Case
    {
        juce::ModifierKeys mods;
        bool popup;
        bool fine;
    };
    const Case cases[] = {
        {juce::ModifierKeys::leftButtonModifier, false, false},
        {kCtrlLeft, true, true},
        {kRight, true, false},
        {kShiftLeft, false, false},
        {juce::ModifierKeys(juce::ModifierKeys::ctrlModifier), false, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IsPopupClick(c.mods), c.popup) << c.mods.getRawFlags();
        EXPECT_EQ(IsFineDrag(c.mods), c.fine) << c.mods.getRawFlags();
    }
    juce::Component component;
    component.setSize(50, 50);
    const juce::Point<float> at(10.0f, 10.0f);
    PressTracker press;
    press.Press(Mouse(component, at, at, kCtrlLeft));
    press.Drag(Mouse(component, at + juce::Point<float>(2.0f, -2.0f), at, kCtrlLeft));
    EXPECT_TRUE(press.IsRemovalClick()) << "within the slop it stays a click";
    press.Drag(Mouse(component, at + juce::Point<float>(12.0f, 0.0f), at, kCtrlLeft));
    EXPECT_FALSE(press.IsRemovalClick()) << "a ctrl press that became a drag never removes";
    EXPECT_TRUE(press.BecameDrag());
    press.Press(Mouse(component, at, at));
    EXPECT_FALSE(press.IsRemovalClick());
}

TEST(PointerControlTest, TheSeamIsInstalledForEveryWidgetAndScalesToTheWindowSystem)
{
    EXPECT_EQ(RawScreenPosition({100, 60}, 1.0f), juce::Point<int>(100, 60));
    EXPECT_EQ(RawScreenPosition({100, 60}, 1.5f), juce::Point<int>(150, 90));
    EXPECT_EQ(RawScreenPosition({100, 60}, 0.0f), juce::Point<int>(100, 60)) << "no scale: unchanged";
    juce::Component handle;
    handle.setBounds(0, 0, 26, 38);
    {
        RecordingPointer pointer;
        EXPECT_EQ(&PointerControl::Current(), &pointer);
        ReturnPointerToCentre(Mouse(handle, {1.0f, 1.0f}, {1.0f, 1.0f}), handle);
        EXPECT_EQ(pointer.unbounded, std::vector<bool>({false}));
        ASSERT_EQ(pointer.positions.size(), 1u);
        EXPECT_EQ(pointer.positions[0], handle.localPointToGlobal(juce::Point<int>(13, 19)));
    }
    EXPECT_NE(dynamic_cast<RecordingPointer*>(&PointerControl::Current()), &PointerControl::Current())
        << "the toolkit's again";
}

TEST_F(SharedServicesTest, ARegisteredWidgetTakesAssignmentClicksAndPaintsTheOverlay)
{
    P(1).midiAssignable = true;
    auto widget = NewWidget();
    widget->setSize(20, 20);
    auto& overlay = widget->GetMidiAssignable(1);
    overlay.SetLearnMode(true);
    EXPECT_FALSE(widget->InterceptAssignmentClick(false)) << "not registered";
    juce::Image image(juce::Image::ARGB, 20, 20, true);
    {
        juce::Graphics g(image);
        EXPECT_FALSE(widget->PaintAssignmentOverlay(g, {0, 0, 20, 20}));
    }
    widget->RegisterForMidiAssignment(*widget, mWindow.Builder().GetShared());
    widget->RegisterForMidiAssignment(*widget, mWindow.Builder().GetShared());
    EXPECT_EQ(mWindow.Builder().GetShared().mMidiAssignableWidgets, std::vector<std::string>({"Widget"}));
    EXPECT_TRUE(widget->InterceptAssignmentClick(false));
    EXPECT_EQ(P(1).assignmentSelections, 1);
    {
        juce::Graphics g(image);
        EXPECT_TRUE(widget->PaintAssignmentOverlay(g, {0, 0, 20, 20}));
    }
    EXPECT_GT(image.getPixelAt(10, 10).getAlpha(), 0) << "the learn colour over the widget";
    overlay.SetLearnMode(false);
    EXPECT_FALSE(widget->InterceptAssignmentClick(false)) << "no mode shows";
}
