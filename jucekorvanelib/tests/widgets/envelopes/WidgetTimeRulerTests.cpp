// The time ruler: creation from its element, zoom and scroll within their bounds, the view
// published as "ZoomChanged" and followed from "NewZoom", the drags in its band, and painting.

#include "actions/UIActionTestSupport.h"

#include "widgets/displays/TimeRuler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using Korvane::JuceKorvaneLib::SyncableTimeRuler;
using Korvane::JuceKorvaneLib::SyncedTimeRuler;
using Korvane::JuceKorvaneLib::TimeRuler;
using UIActionTest::ActionWindow;
using UIActionTest::Lines;
using UIActionTest::SlotRecorder;

namespace
{
/// A mouse event at (x, y) of the ruler's parent (the ruler moves under the mouse), pressed at
/// (pressX, pressY).
juce::MouseEvent RulerEvent(TimeRuler& ruler, float x, float y, float pressX, float pressY)
{
    const float left = static_cast<float>(ruler.getX());
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {x - left, y}, {}, 0.0f, 0.0f, 0.0f,
                            0.0f, 0.0f, &ruler, &ruler, juce::Time(), {pressX - left, pressY}, juce::Time(), 1,
                            x != pressX || y != pressY);
}

/// A ruler of 10 time units, band 20 of 200 pixels, in a 400-pixel view; "ZoomChanged" recorded.
class TimeRulerTest : public ::testing::Test
{
protected:
    TimeRulerTest() : mView("View"), mRuler("Ruler", 10.0f, 20, 1.0f)
    {
        mView.setBounds(0, 0, 400, 200);
        mView.addAndMakeVisible(mRuler);
        mRuler.setBounds(0, 0, 400, 200);
        mRuler.UpdateAfterChildrenLoading();
        mRecorder.Listen(mRuler, "ZoomChanged", "Zoom");
    }
    void SetUp() override { mRecorder.Take(); }

    SmartComponent mView;
    TimeRuler mRuler;
    struct Recorder : SlotRecorder
    {
        Recorder() { DoubleDouble("Zoom"); }
        void DoubleDouble(const std::string& name)
        {
            RegisterSlot<void(double, double)>(name, e_void_double_double, [this, name](double a, double b) {
                got.push_back(name + " " + UIActionTest::ValueText(a) + " " + UIActionTest::ValueText(b));
            });
        }
    } mRecorder;
};
} // namespace

TEST_F(TimeRulerTest, ZoomStaysWithinItsBoundsAndTheRulerLeavesNoGap)
{
    EXPECT_EQ(mRuler.GetVisibleWidth(), 400);
    EXPECT_EQ(mRuler.GetBandHeight(), 20);
    mRuler.SetZoom(1000.0f);
    EXPECT_EQ(mRuler.GetZoom(), 256.0f);
    EXPECT_EQ(mRuler.getWidth(), 400 * 256);
    mRuler.SetZoom(0.5f);
    EXPECT_EQ(mRuler.GetZoom(), 1.0f);
    EXPECT_EQ(mRuler.getX(), 0);
    Korvane::JuceKorvaneLib::Tests::CallSlot(mRuler, "AutoZoom", 2.0);
    EXPECT_EQ(mRuler.GetZoom(), 1.0f) << "1 / 2.1 is raised to 1";
    Korvane::JuceKorvaneLib::Tests::CallSlot(mRuler, "AutoZoom", 0.25);
    EXPECT_NEAR(mRuler.GetZoom(), 1.0 / (0.25 * 1.05), 1e-4);
    Korvane::JuceKorvaneLib::Tests::CallSlot(mRuler, "AutoZoom", std::nan(""));
    EXPECT_EQ(mRuler.GetZoom(), 1.0f) << "not a number: the default zoom";
}

TEST_F(TimeRulerTest, NewZoomShowsTheGivenPartAndEmitsIt)
{
    Korvane::JuceKorvaneLib::Tests::CallSlot(mRuler, "NewZoom", 0.5, 0.25);
    EXPECT_EQ(mRuler.GetZoom(), 2.0f);
    EXPECT_EQ(mRuler.getWidth(), 800);
    EXPECT_EQ(mRuler.getX(), -200);
    EXPECT_EQ(mRuler.GetScrollOffset(), -200);
    EXPECT_EQ(mRecorder.Take(), Lines({"Zoom 0.5 0.25"}));

    // Beyond the end, a fraction of 0 and one that is not a number stay within the ruler.
    Korvane::JuceKorvaneLib::Tests::CallSlot(mRuler, "NewZoom", 0.5, 0.9);
    EXPECT_EQ(mRuler.getX(), -400);
    Korvane::JuceKorvaneLib::Tests::CallSlot(mRuler, "NewZoom", 0.0, std::nan(""));
    EXPECT_EQ(mRuler.GetZoom(), 256.0f);
    EXPECT_EQ(mRuler.getX(), 0);
}

TEST_F(TimeRulerTest, AMaximumTimeOverTheMinimumIntervalBoundsTheZoom)
{
    mRuler.SetMinimumInterval(0.5f);
    EXPECT_EQ(mRuler.GetMaximumZoom(), 20);
    Korvane::JuceKorvaneLib::Tests::CallSlot(mRuler, "SetMaxValue", 20.0);
    EXPECT_EQ(mRuler.GetMaximumZoom(), 40);
    mRuler.SetZoom(40.0f);
    Korvane::JuceKorvaneLib::Tests::CallSlot(mRuler, "SetMaxValueInt", 5);
    EXPECT_EQ(mRuler.GetMaximumZoom(), 10);
    EXPECT_EQ(mRuler.GetZoom(), 10.0f) << "lowered to the new maximum";
    EXPECT_EQ(mRuler.getWidth(), 4000);
    Korvane::JuceKorvaneLib::Tests::CallSlot(mRuler, "SetMaxValueInt", 0);
    EXPECT_EQ(mRuler.GetMaximumZoom(), 1);
    mRuler.SetMaximumZoom(0);
    EXPECT_EQ(mRuler.GetMaximumZoom(), 1) << "a zoom below 1 is never allowed";
}

TEST_F(TimeRulerTest, DragsInTheBandScrollAndZoomAboutThePress)
{
    // Below the band: nothing.
    mRuler.mouseDown(RulerEvent(mRuler, 100, 50, 100, 50));
    EXPECT_FALSE(mRuler.IsPressed());
    mRuler.mouseDrag(RulerEvent(mRuler, 100, 90, 100, 50));
    EXPECT_TRUE(mRecorder.Take().empty());

    // Within the dead zone (half the band): emitted, unchanged.
    mRuler.mouseDown(RulerEvent(mRuler, 100, 5, 100, 5));
    ASSERT_TRUE(mRuler.IsPressed());
    mRuler.mouseDrag(RulerEvent(mRuler, 100, 14, 100, 5));
    EXPECT_EQ(mRuler.GetZoom(), 1.0f);
    EXPECT_EQ(mRecorder.Take(), Lines({"Zoom 1 0"}));
    // Beyond it: zooming starts, then dragging down zooms in about the press.
    mRuler.mouseDrag(RulerEvent(mRuler, 100, 16, 100, 5));
    EXPECT_EQ(mRuler.GetZoom(), 1.0f);
    mRuler.mouseDrag(RulerEvent(mRuler, 100, 116, 100, 5));
    EXPECT_EQ(mRuler.GetZoom(), 2.0f);
    EXPECT_TRUE(mRuler.LastDragZoomed());
    EXPECT_EQ(mRuler.getWidth(), 800);
    EXPECT_EQ(mRuler.getX(), -100) << "the pressed time stays under the press";
    // A horizontal move scrolls, never past either end.
    mRuler.mouseDrag(RulerEvent(mRuler, 150, 116, 100, 5));
    EXPECT_EQ(mRuler.getX(), -50);
    EXPECT_FALSE(mRuler.LastDragZoomed());
    mRuler.mouseDrag(RulerEvent(mRuler, 900, 116, 100, 5));
    EXPECT_EQ(mRuler.getX(), 0);
    mRuler.mouseUp(RulerEvent(mRuler, 900, 116, 100, 5));
    EXPECT_FALSE(mRuler.IsPressed());
}

TEST_F(TimeRulerTest, DoubleClickResetsOnlyWhenAsked)
{
    mRuler.SetZoom(4.0f);
    mRecorder.Take();
    mRuler.mouseDoubleClick(RulerEvent(mRuler, 10, 5, 10, 5));
    EXPECT_EQ(mRuler.GetZoom(), 4.0f);
    EXPECT_TRUE(mRecorder.Take().empty()) << "zoom_reset off: nothing emitted";
    mRuler.mZoomReset = true;
    mRuler.mouseDoubleClick(RulerEvent(mRuler, 10, 5, 10, 5));
    EXPECT_EQ(mRuler.GetZoom(), 1.0f);
}

TEST(TimeRulerEdges, ARulerNeverLaidOutPublishesNoNonsense)
{
    TimeRuler ruler("Ruler", 10.0f, 20, 1.0f);
    ruler.UpdateAfterChildrenLoading();
    EXPECT_EQ(ruler.GetBandHeight(), 0);
    double visible = -1.0, start = -1.0;
    struct Listener : Slots
    {
        ~Listener() override { ReleaseLifeToken(); }
    } listener;
    listener.RegisterSlot<void(double, double)>("Got", e_void_double_double, [&](double a, double b) {
        visible = a;
        start = b;
    });
    ASSERT_TRUE(SignalConnector(ruler, listener).CheckConnection("ZoomChanged", "Got"));
    Korvane::JuceKorvaneLib::Tests::CallSlot(ruler, "NewZoom", 0.5, 0.25);
    EXPECT_EQ(visible, 0.5);
    EXPECT_EQ(start, 0.0) << "no width: the start, not a division by zero";
    ruler.mouseDown(RulerEvent(ruler, 0, 0, 0, 0));
    EXPECT_FALSE(ruler.IsPressed()) << "no band to press in";

    // Painting with no width, no time or a time below zero draws nothing and divides by nothing.
    juce::Image image(juce::Image::ARGB, 50, 50, true);
    juce::Graphics g(image);
    ruler.PaintContent(g);
    Korvane::JuceKorvaneLib::Tests::CallSlot(ruler, "SetMaxValue", 0.0);
    ruler.setBounds(0, 0, 50, 50);
    ruler.PaintContent(g);
    Korvane::JuceKorvaneLib::Tests::CallSlot(ruler, "SetMaxValue", -3.0);
    ruler.PaintContent(g);
}

TEST(TimeRulerEdges, TicksAndLabelsAreDrawnInTheBand)
{
    TimeRuler ruler("Ruler", 10.0f, 20, 1.0f);
    ruler.setBounds(0, 0, 400, 100);
    ruler.UpdateAfterChildrenLoading();
    ruler.mBackgroundColour = juce::Colours::black;
    ruler.mForegroundColour = juce::Colours::white;
    juce::Image image(juce::Image::ARGB, 400, 100, true);
    {
        juce::Graphics g(image);
        ruler.PaintContent(g);
    }
    // The whole band is filled, the tick at time 0 is drawn at x 0, nothing below the band.
    EXPECT_EQ(image.getPixelAt(100, 19).getARGB(), 0xFF000000u);
    EXPECT_EQ(image.getPixelAt(0, 0).getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(image.getPixelAt(200, 50).getAlpha(), 0);
}

TEST(TimeRulerLayout, CreationReadsItsAttributesAndRefusesBadOnes)
{
    ActionWindow window;
    ASSERT_EQ(window.Build(R"~(<timeruler title="R" x="0" y="0" w="400" h="100" max_time="10" ruler_height="20"
                             min-time-interval="0.5" zoom_reset="1" auto_zoom_reset="true" display-mouse="0"
                             default_zoom="0.5" specific-zoom-levels="1, 2,5"/>
                             <timeruler title="R2" x="0" y="0" w="400" h="100" max_time="10s" ruler_height="20"
                             max-zoom-factor="8" specific-zoom-levels="1,2,"/>)~",
                           ""),
              1)
        << window.Error();
    auto* ruler = dynamic_cast<TimeRuler*>(window.Find("R"));
    ASSERT_NE(ruler, nullptr);
    EXPECT_EQ(ruler->GetMaximumZoom(), 20);
    EXPECT_TRUE(ruler->mZoomReset);
    EXPECT_TRUE(ruler->mAutoZoomReset);
    EXPECT_FALSE(ruler->mDisplayMouse);
    EXPECT_EQ(ruler->GetDefaultZoom(), 1.0f) << "raised to 1";
    EXPECT_EQ(ruler->GetZoomLevels(), std::vector<float>({1.0f, 2.0f, 5.0f}));
    auto* second = dynamic_cast<TimeRuler*>(window.Find("R2"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetMaximumTime(), 10.0f) << "the leading number";
    EXPECT_EQ(second->GetMaximumZoom(), 8);
    EXPECT_EQ(second->GetZoomLevels().size(), 10u) << "a list that does not match keeps the defaults";

    struct Case
    {
        const char* attributes;
        const char* message;
    };
    const Case cases[] = {
        {R"~(ruler_height="20")~", "Time Ruler - undefined max time value"},
        {R"~(max_time="10")~", "Time Ruler - undefined ruler height"},
        {R"~(max_time="ten" ruler_height="20")~", "Time Ruler - max time value is not a number: ten"},
        {R"~(max_time="10" ruler_height="20" max-zoom-factor="4" min-time-interval="1")~",
         "TimeRuler 'R': max-zoom-factor and min-time-interval are mutually exclusive."},
        {R"~(max_time="10" ruler_height="20" zoom_reset="maybe")~", "maybe"},
    };
    for (const Case& c : cases)
    {
        ActionWindow bad;
        EXPECT_EQ(bad.Build(std::string(R"~(<timeruler title="R" x="0" y="0" w="400" h="100" )~") + c.attributes + "/>",
                            ""),
                  0)
            << c.attributes;
        EXPECT_NE(bad.Error().find(c.message), std::string::npos) << c.attributes << "\n" << bad.Error();
    }
}

TEST(SyncedTimeRulerTest, StepsAreLabelledAndLevelledByTheirPlaceInTheBar)
{
    struct Case
    {
        int resolution;
        long long step;
        const char* label;
        int level;
    };
    const Case cases[] = {
        {16, 0, "1", 0},  {16, 4, "1.2", 1},  {16, 5, "1.2.2", 3}, {16, 16, "2", 0},  {8, 1, "", 2},
        {8, 2, "1.2", 1}, {12, 4, "1.2.2", 3}, {24, 6, "1.2", 1},  {24, 7, "", 4},    {24, 8, "1.2.2", 3},
        {32, 10, "1.2.2", 3}, {32, 9, "", 4},  {4, 3, "1.4", 1},   {6, 2, "", 1},     {6, 12, "3", 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(SyncedTimeRuler::MakeStepLabel(c.resolution, c.step), c.label) << c.resolution << " " << c.step;
        EXPECT_EQ(SyncedTimeRuler::StepLevel(c.resolution, c.step), c.level) << c.resolution << " " << c.step;
    }
    EXPECT_EQ(SyncedTimeRuler::MakeStepLabel(5, 0), "");
    EXPECT_EQ(SyncedTimeRuler::StepLevel(0, 3), 0);
}

TEST(SyncedTimeRulerTest, FinerLevelsAppearWithRoomAndEveryFourthBarKeepsItsLabel)
{
    SyncedTimeRuler ruler("Synced", 20, 1.0f, 16, 64);
    ruler.setBounds(0, 0, 40, 60);
    ruler.UpdateLayout();
    EXPECT_FALSE(ruler.IsLabelLevel(0)); // four bars of "XX.X" do not fit 85 % of 40 pixels
    EXPECT_TRUE(ruler.IsTickLevel(0));
    EXPECT_FALSE(ruler.IsTickLevel(1));
    ruler.setBounds(0, 0, 8000, 60);
    ruler.UpdateLayout();
    for (int level : {0, 1, 3})
    {
        EXPECT_TRUE(ruler.IsLabelLevel(level)) << level;
        EXPECT_TRUE(ruler.IsTickLevel(level)) << level;
    }
    EXPECT_FALSE(ruler.IsTickLevel(4));

    // Little room: bar 1 is labelled all the same (every fourth bar), bar 2 is not.
    ruler.setBounds(0, 0, 40, 60);
    ruler.UpdateLayout();
    ruler.mBackgroundColour = juce::Colours::black;
    ruler.mForegroundColour = juce::Colours::white;
    juce::Image image(juce::Image::ARGB, 40, 60, true);
    {
        juce::Graphics g(image);
        ruler.PaintContent(g);
    }
    int lit = 0;
    for (int y = 5; y < 20; ++y)
        for (int x = 0; x < 8; ++x)
            lit += image.getPixelAt(x, y).getRed() > 0x80 ? 1 : 0;
    EXPECT_GT(lit, 0);
}

TEST(SyncedTimeRulerTest, CreationPicksTheKindAndRefusesWhatCannotBeAScale)
{
    ActionWindow window;
    window.Model().Add(1, "Grid", {"1/32", "1/24", "1/16", "1/12", "1/8", "1/6", "1/4"});
    window.Model().Add(2, "Sync", {"Off", "On"});
    window.Model().Add(3, "Wide", {"a", "b", "c", "d", "e", "f", "g", "h"});
    ASSERT_EQ(window.Build(R"~(<syncedtimeruler title="S" x="0" y="0" w="400" h="60" ruler_height="20" length="64"
                             resolution="16"/>
                             <syncedtimeruler title="C" x="0" y="0" w="400" h="60" ruler_height="20" length="128"
                             param="Grid"/>
                             <syncedtimeruler title="Y" x="0" y="0" w="400" h="60" ruler_height="20" length="32"
                             resolution="8"><multiple_params param="Sync"/></syncedtimeruler>)~",
                           ""),
              1)
        << window.Error();
    auto* synced = dynamic_cast<SyncedTimeRuler*>(window.Find("S"));
    ASSERT_NE(synced, nullptr);
    EXPECT_EQ(synced->GetMaximumTime(), 64.0f);
    EXPECT_EQ(synced->GetMaximumZoom(), 64);
    // The controlled ruler counts its length in 32nd steps: 128 at 1/32, 64 at 1/16, 16 at 1/4.
    auto* controlled = dynamic_cast<SyncedTimeRuler*>(window.Find("C"));
    ASSERT_NE(controlled, nullptr);
    EXPECT_EQ(controlled->GetMaximumTime(), 128.0f);
    for (const auto& [value, steps] : std::vector<std::pair<float, float>> {{2.5f / 7.0f, 64.0f}, {6.5f / 7.0f, 16.0f}})
    {
        window.Model().Set(1, value);
        EXPECT_EQ(controlled->GetMaximumTime(), steps) << value;
        EXPECT_EQ(controlled->GetMaximumZoom(), 32);
    }
    auto* syncable = dynamic_cast<SyncableTimeRuler*>(window.Find("Y"));
    ASSERT_NE(syncable, nullptr);
    EXPECT_FALSE(syncable->IsSynced());
    window.Model().Set(2, 1.0f);
    EXPECT_TRUE(syncable->IsSynced());

    struct Case
    {
        const char* node;
        const char* message;
    };
    const Case cases[] = {
        {R"~(<syncedtimeruler title="R" x="0" y="0" w="400" h="60" length="8" resolution="4"/>)~",
         "Time Ruler - undefined ruler height"},
        {R"~(<syncedtimeruler title="R" x="0" y="0" w="400" h="60" ruler_height="20" resolution="4"/>)~",
         "Synced Time Ruler - undefined length"},
        {R"~(<syncedtimeruler title="R" x="0" y="0" w="400" h="60" ruler_height="20" length="8"/>)~",
         "Synced Time Ruler - undefined resolution"},
        {R"~(<syncedtimeruler title="R" x="0" y="0" w="400" h="60" ruler_height="20" length="8" resolution="0"/>)~",
         "Synced Time Ruler - resolution must be 4, 6, 8, 12, 16, 24 or 32, not 0"},
        {R"~(<syncedtimeruler title="R" x="0" y="0" w="400" h="60" ruler_height="20" length="8"
             ><multiple_params param="Sync"/></syncedtimeruler>)~",
         "resolution must be 4, 6, 8, 12, 16, 24 or 32, not 0"},
        {R"~(<syncedtimeruler title="R" x="0" y="0" w="400" h="60" ruler_height="20" length="8" param="Wide"/>)~",
         "Synced Time Ruler - the resolution parameter has 8 values, at most 7"},
    };
    for (const Case& c : cases)
    {
        ActionWindow bad;
        bad.Model().Add(2, "Sync", {"Off", "On"});
        bad.Model().Add(3, "Wide", {"a", "b", "c", "d", "e", "f", "g", "h"});
        EXPECT_EQ(bad.Build(c.node, ""), 0) << c.node;
        EXPECT_NE(bad.Error().find(c.message), std::string::npos) << c.node << "\n" << bad.Error();
    }
}
