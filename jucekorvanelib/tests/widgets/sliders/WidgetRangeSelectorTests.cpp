// The MIDI zone selector: marker positions and shading, grabbing, drags that hand over between
// the markers, gestures, stored zones out of order, and configuration errors.

#include "widgets/keyboards/KeyboardWidgetTestSupport.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/IDrawableComponent.h"
#include "widgets/keyboards/RangeSelector.h"

namespace
{
namespace KJ = Korvane::JuceKorvaneLib;
using KeyboardTest::ImageStripSlider;

/// A child the user could draw on: it records whether editing was allowed.
class DrawableChild : public Korvane::JuceKorvaneLib::DeclarativeUI::SmartComponent,
                      public Korvane::JuceKorvaneLib::DeclarativeUI::IDrawableComponent
{
public:
    using SmartComponent::SmartComponent;
};

class RangeSelectorTest : public ImageStripSlider
{
protected:
    RangeSelectorTest()
    {
        Fresh(30, "Lo");
        Fresh(31, "Hi");
        P(30).value = 0.25f;
        P(31).value = 0.75f;
    }
    KJ::RangeSelector* BuildZone(const std::string& attributes = {}, int childX = 0)
    {
        const int built = Build("<rangeselector title=\"RS\" param-id-start=\"Lo\" param-id-stop=\"Hi\" selector-color=\"#FFFFFFFF\"" +
                                attributes + " x=\"0\" y=\"0\" w=\"" + std::to_string(201 + childX) +
                                "\" h=\"40\"><smartcomponent title=\"RS_Child\" x=\"" + std::to_string(childX) +
                                "\" y=\"0\" w=\"201\" h=\"40\"/></rangeselector>");
        EXPECT_NE(built, 0) << mBuilder->GetLastError();
        return built != 0 ? Find<KJ::RangeSelector>("RS") : nullptr;
    }
    static void DragTo(KJ::RangeSelector& rs, juce::Point<float> down, std::initializer_list<float> xs, bool release = true)
    {
        rs.mouseDown(At(rs, down, down));
        for (float x : xs)
            rs.mouseDrag(At(rs, {x, down.y}, down, juce::ModifierKeys::leftButtonModifier, true));
        if (release)
            rs.mouseUp(At(rs, {*(xs.end() - 1), down.y}, down, {}, true));
    }
};

TEST_F(RangeSelectorTest, TheMarkersStandOverTheKeyboardAndTheRestIsShaded)
{
    auto* rs = BuildZone();
    ASSERT_NE(rs, nullptr);
    EXPECT_FLOAT_EQ(rs->MarkerPosition(0), 50.0f);
    EXPECT_FLOAT_EQ(rs->MarkerPosition(1), 150.0f);
    const juce::Image shot = Render(*rs);
    EXPECT_GT(shot.getPixelAt(20, 30).getAlpha(), 0) << "shaded below the zone";
    EXPECT_EQ(shot.getPixelAt(100, 30).getAlpha(), 0) << "clear inside";
    EXPECT_GT(shot.getPixelAt(180, 30).getAlpha(), 0) << "shaded above";
    EXPECT_EQ(shot.getPixelAt(50, 30), juce::Colours::white) << "the start marker's line";
    EXPECT_EQ(shot.getPixelAt(50, 2), juce::Colours::white) << "and its triangle";
}

TEST_F(RangeSelectorTest, APressNearAMarkersTopGrabsIt)
{
    auto* rs = BuildZone();
    ASSERT_NE(rs, nullptr);
    EXPECT_FLOAT_EQ(rs->GetGrabDistance(), 10.0f) << "at the width the load ended with";
    rs->mouseDown(At(*rs, {61.0f, 5.0f}, {61.0f, 5.0f}));
    EXPECT_FALSE(rs->IsDragging()) << "11 pixels from the start marker";
    rs->mouseUp(At(*rs, {61.0f, 5.0f}, {61.0f, 5.0f}, {}));
    rs->mouseDown(At(*rs, {59.0f, 10.0f}, {59.0f, 10.0f}));
    EXPECT_TRUE(rs->IsDragging());
    EXPECT_EQ(rs->GetCurrentParamId(), 30u);
    rs->mouseUp(At(*rs, {59.0f, 10.0f}, {59.0f, 10.0f}, {}));
    rs->mouseDown(At(*rs, {59.0f, 11.0f}, {59.0f, 11.0f}));
    EXPECT_FALSE(rs->IsDragging()) << "below the markers' tops";
    rs->mouseUp(At(*rs, {59.0f, 11.0f}, {59.0f, 11.0f}, {}));
    rs->setSize(402, 40);
    rs->UpdateLayout();
    EXPECT_FLOAT_EQ(rs->GetGrabDistance(), 20.0f) << "twice the width it was loaded at";
}

TEST_F(RangeSelectorTest, DraggingPastTheOtherMarkerMovesTheOtherParameter)
{
    auto* rs = BuildZone();
    ASSERT_NE(rs, nullptr);
    DragTo(*rs, {50.0f, 5.0f}, {100.0f, 170.0f}, false);
    EXPECT_FLOAT_EQ(P(30).value, 0.5f) << "the start stays below the stop";
    EXPECT_FLOAT_EQ(P(31).value, 0.85f);
    EXPECT_EQ(rs->GetCurrentParamId(), 31u);
    EXPECT_EQ(P(30).openEdits, 0) << "the start's gesture ended at the hand-over";
    EXPECT_EQ(P(31).openEdits, 1);
    rs->mouseUp(At(*rs, {170.0f, 5.0f}, {50.0f, 5.0f}, {}, true));
    EXPECT_EQ(P(31).openEdits, 0);
    EXPECT_EQ(P(31).writesOutsideGestures, 0);

    DragTo(*rs, {170.0f, 5.0f}, {400.0f});
    EXPECT_FLOAT_EQ(P(31).value, 1.0f) << "right of the keyboard";
    DragTo(*rs, {100.0f, 5.0f}, {-30.0f});
    EXPECT_FLOAT_EQ(P(30).value, 0.0f) << "left of the keyboard";

    // A drag stops, with its gesture, when the selector is disabled or goes.
    DragTo(*rs, {0.0f, 5.0f}, {20.0f}, false);
    ASSERT_EQ(P(30).openEdits, 1);
    rs->setEnabled(false);
    EXPECT_EQ(P(30).openEdits, 0);
    EXPECT_FALSE(rs->IsDragging());
    rs->setEnabled(true);
    DragTo(*rs, {20.0f, 5.0f}, {30.0f}, false);
    ASSERT_EQ(P(30).openEdits, 1);
    ASSERT_NE(Build("<smartcomponent title=\"Other\"/>"), 0);
    EXPECT_EQ(P(30).openEdits, 0);
}

TEST_F(RangeSelectorTest, EventsFromTheKeyboardAreTakenInTheSelectorsFrame)
{
    auto* rs = BuildZone({}, 20);
    ASSERT_NE(rs, nullptr);
    auto* child = rs->GetKeyboard();
    ASSERT_NE(child, nullptr);
    EXPECT_FLOAT_EQ(rs->MarkerPosition(0), 70.0f);
    const juce::Point<float> onStart(50.0f, 5.0f); // x 70 in the selector
    rs->mouseDown(At(*child, onStart, onStart));
    EXPECT_TRUE(rs->IsDragging());
    rs->mouseDrag(At(*child, {100.0f, 5.0f}, onStart, juce::ModifierKeys::leftButtonModifier, true));
    EXPECT_FLOAT_EQ(P(30).value, 0.5f);
    rs->mouseUp(At(*child, {100.0f, 5.0f}, onStart, {}, true));
}

TEST_F(RangeSelectorTest, StoredZonesOutOfRangeOrInvertedOpenShownInOrder)
{
    struct Case
    {
        float start, stop, shownStart, shownStop;
    } cases[] = {{1.5f, 1.0f, 1.0f, 1.0f}, {0.8f, 0.2f, 0.2f, 0.8f}, {-0.5f, 2.0f, 0.0f, 1.0f}};
    for (const auto& c : cases)
    {
        P(30).value = c.start;
        P(31).value = c.stop;
        auto* rs = BuildZone();
        ASSERT_NE(rs, nullptr) << c.start << " " << c.stop;
        EXPECT_FLOAT_EQ(rs->ShownValue(0), c.shownStart);
        EXPECT_FLOAT_EQ(rs->ShownValue(1), c.shownStop);
        EXPECT_EQ(P(30).writes + P(31).writes, 0) << "the view corrects nothing in the model";
    }
}

TEST_F(RangeSelectorTest, ConfigurationErrorsStopTheBuild)
{
    EXPECT_EQ(Build("<rangeselector title=\"RS\" param-id-stop=\"Hi\" x=\"0\" y=\"0\" w=\"9\" h=\"9\"/>"), 0);
    EXPECT_NE(mBuilder->GetLastError().find("Attribute (param-id-start) required not defined"), std::string::npos);
    EXPECT_EQ(Build("<rangeselector title=\"RS\" param-id-start=\"Lo\" param-id-stop=\"Hi\" x=\"0\" y=\"0\" w=\"9\" h=\"9\"/>"), 0);
    EXPECT_NE(mBuilder->GetLastError().find("Midi Zone should have a keyboard child name RS_Child"), std::string::npos)
        << mBuilder->GetLastError();
}

} // namespace

TEST_F(RangeSelectorTest, ADrawableKeyboardStopsEditingWhileAMarkerIsDragged)
{
    namespace DUI = Korvane::JuceKorvaneLib::DeclarativeUI;
    // The factory's tables are the process's: the element is registered once for every run.
    static const bool registered = [] {
        DUI::ComponentFactory::Components().Register("qnxtest-drawable", [](DUI::ComponentCreation& c) {
            return std::make_unique<DrawableChild>(c.title);
        });
        return true;
    }();
    ASSERT_TRUE(registered);
    ASSERT_NE(Build("<rangeselector title=\"RS\" param-id-start=\"Lo\" param-id-stop=\"Hi\" x=\"0\" y=\"0\" w=\"201\" "
                    "h=\"40\"><qnxtest-drawable title=\"RS_Child\" x=\"0\" y=\"0\" w=\"201\" h=\"40\"/></rangeselector>"),
              0)
        << mBuilder->GetLastError();
    auto* rs = Find<KJ::RangeSelector>("RS");
    ASSERT_NE(rs, nullptr);
    auto* child = dynamic_cast<DrawableChild*>(rs->GetKeyboard());
    ASSERT_NE(child, nullptr);
    DragTo(*rs, {50.0f, 5.0f}, {60.0f}, false);
    EXPECT_FALSE(child->IsEditingAllowed()) << "the marker takes the drag";
    rs->mouseUp(At(*rs, {60.0f, 5.0f}, {50.0f, 5.0f}, {}, true));
    EXPECT_TRUE(child->IsEditingAllowed());
    // A press that grabs nothing leaves the child's editing alone; a disable ends the drag.
    rs->mouseDown(At(*rs, {100.0f, 5.0f}, {100.0f, 5.0f}));
    EXPECT_TRUE(child->IsEditingAllowed());
    rs->mouseUp(At(*rs, {100.0f, 5.0f}, {100.0f, 5.0f}, {}));
    DragTo(*rs, {60.0f, 5.0f}, {70.0f}, false);
    ASSERT_FALSE(child->IsEditingAllowed());
    rs->setEnabled(false);
    EXPECT_TRUE(child->IsEditingAllowed());
}
