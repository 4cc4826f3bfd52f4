// The zone editor over the panel: drawing, moving and resizing zones with the mouse, and the
// zone menu's delete and numbering.

#include "widgets/envelopes/EnvelopeTestSupport.h"

#include "Tutorials/TutoZoneSelection.h"
#include "widgets/MenuRunner.h"

#include <gtest/gtest.h>

using Korvane::JuceKorvaneLib::TutoZoneSelection;
using Korvane::JuceKorvaneLib::TutorialAction;

namespace
{
class TutoZoneSelectionTest : public ::testing::Test
{
protected:
    TutoZoneSelectionTest() { mZones.setSize(400, 300); }
    ~TutoZoneSelectionTest() override { Korvane::JuceKorvaneLib::SetPopupMenuRunner(nullptr); }
    void Press(juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        mZones.mouseDown(EnvelopeTest::Mouse(mZones, at, at, mods));
        mPress = at;
    }
    void DragTo(juce::Point<float> at) { mZones.mouseDrag(EnvelopeTest::Mouse(mZones, at, mPress)); }
    void Release(juce::Point<float> at) { mZones.mouseUp(EnvelopeTest::Mouse(mZones, at, mPress)); }
    void AddZone(juce::Rectangle<int> r)
    {
        std::vector<TutorialAction::Zone> zones = mZones.GetZones();
        TutorialAction::Zone zone;
        zone.rect = zone.zoomedRect = r;
        zones.push_back(zone);
        mZones.SetZones(zones);
    }

    TutoZoneSelection mZones {"tuto_zones_selection"};
    juce::Point<float> mPress;
};

TEST_F(TutoZoneSelectionTest, ADragOnEmptySpaceDrawsAZoneAndAClickDrawsNone)
{
    Press({60, 40});
    Release({10, 10});
    ASSERT_EQ(mZones.GetZones().size(), 1u);
    EXPECT_EQ(mZones.GetZones()[0].rect, juce::Rectangle<int>(10, 10, 50, 30));
    EXPECT_TRUE(mZones.GetZones()[0].id.empty());
    Press({200, 200});
    Release({200, 200});
    EXPECT_EQ(mZones.GetZones().size(), 1u);
}

TEST_F(TutoZoneSelectionTest, ZonesMoveAndResizeByTheirInsideAndEdges)
{
    AddZone({100, 100, 80, 60});
    Press({140, 130});
    DragTo({150, 135});
    DragTo({160, 140});
    Release({160, 140});
    EXPECT_EQ(mZones.GetZones()[0].zoomedRect, juce::Rectangle<int>(120, 110, 80, 60));
    // The right edge band, then a top edge dragged below the bottom: the height stays at 0.
    Press({200, 140});
    DragTo({230, 140});
    Release({230, 140});
    EXPECT_EQ(mZones.GetZones()[0].zoomedRect.getWidth(), 110);
    Press({150, 110});
    DragTo({150, 260});
    Release({150, 260});
    EXPECT_EQ(mZones.GetZones()[0].zoomedRect.getHeight(), 0);
    // After the release a drag moves nothing.
    DragTo({0, 0});
    EXPECT_EQ(mZones.GetZones()[0].zoomedRect.getX(), 120);
}

TEST_F(TutoZoneSelectionTest, TheZoneMenuNumbersAndDeletesOnlyFromTheInside)
{
    AddZone({100, 100, 80, 60});
    AddZone({250, 100, 80, 60});
    int shown = 0;
    int answer = 5; // "3"
    Korvane::JuceKorvaneLib::SetPopupMenuRunner([&](const juce::PopupMenu&) {
        ++shown;
        return answer;
    });
    Press({140, 130}, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ(mZones.GetZones()[0].id, "3");
    answer = 2;
    Press({140, 130}, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE(mZones.GetZones()[0].id.empty());
    Press({180, 130}, juce::ModifierKeys::rightButtonModifier); // the edge band
    EXPECT_EQ(shown, 2);
    answer = 1;
    Press({290, 130}, juce::ModifierKeys::rightButtonModifier);
    ASSERT_EQ(mZones.GetZones().size(), 1u);
    EXPECT_EQ(mZones.GetZones()[0].zoomedRect.getX(), 100);
}
} // namespace
