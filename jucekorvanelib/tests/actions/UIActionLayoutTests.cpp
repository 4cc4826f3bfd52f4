// The layout actions: rows and columns that follow their contents or share a fixed length,
// re-pack when an item hides, and (animated) slide their items to the new places.

#include "UIActionTestSupport.h"

#include "actions/animation/AnimatedLayout.h"
#include "actions/layout/Layout.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using UIActionTest::ActionWindow;

namespace
{
/// A row "Row" of 300 x 40 holding A, B and C of the given widths (height 20).
std::string RowOf(int a, int b, int c, int rowWidth = 300)
{
    auto item = [](const char* name, int w) {
        return std::string("<smartcomponent title=\"") + name + "\" x=\"0\" y=\"0\" w=\"" + std::to_string(w) +
               "\" h=\"20\"/>";
    };
    return "<smartcomponent title=\"Row\" x=\"0\" y=\"0\" w=\"" + std::to_string(rowWidth) + "\" h=\"40\">" +
           item("A", a) + item("B", b) + item("C", c) + "</smartcomponent>";
}

/// Two tab buttons and a column of three pages, P0 and P1 switched by the tabbed group "Tabs".
const char* const kTabbedColumn = R"~(<button title="T0" x="0" y="0" w="10" h="10"/>
    <button title="T1" x="0" y="0" w="10" h="10"/><smartcomponent title="Col" x="0" y="20" w="100" h="300">
      <smartcomponent title="P0" x="0" y="0" w="100" h="50"/><smartcomponent title="P1" x="0" y="0" w="100" h="80"/>
      <smartcomponent title="P2" x="0" y="0" w="100" h="30"/></smartcomponent>)~";
const char* const kTwoTabs = R"~(<tabbed_group title="Tabs"><controller control="T0" component="P0"/>
    <controller control="T1" component="P1"/><default idx="0"/></tabbed_group>)~";

const char* const kRowItems =
    R"~(<smartcomponent title="A"/><smartcomponent title="B"/><smartcomponent title="C"/>)~";

class LayoutActionTest : public ::testing::Test
{
protected:
    SmartComponent* Item(const std::string& name) { return mWindow.Find(name); }
    std::vector<int> Xs()
    {
        return {Item("A")->getX(), Item("B")->getX(), Item("C")->getX()};
    }
    std::vector<int> Widths()
    {
        return {Item("A")->getWidth(), Item("B")->getWidth(), Item("C")->getWidth()};
    }
    ActionWindow mWindow;
};
} // namespace

TEST_F(LayoutActionTest, RowFollowingItsContentsPacksItemsAndRepacksWhenOneHides)
{
    ASSERT_EQ(mWindow.Build(RowOf(30, 40, 50),
                            std::string(R"~(<layout title="L" component="Row" horizontal="1">)~") + kRowItems + "</layout>"),
              1)
        << mWindow.Error();
    SmartComponent* row = Item("Row");
    EXPECT_EQ(row->getWidth(), 120);
    EXPECT_EQ(Xs(), std::vector<int>({0, 30, 70}));
    for (const char* name : {"A", "B", "C"})
        EXPECT_EQ(Item(name)->getHeight(), row->getHeight()) << name;

    Item("B")->setVisible(false);
    EXPECT_EQ(Xs(), std::vector<int>({0, 30, 30})) << "the hidden item sits where the next one starts";
    EXPECT_EQ(row->getWidth(), 80);

    Item("B")->setVisible(true);
    EXPECT_EQ(Xs(), std::vector<int>({0, 30, 70}));
    EXPECT_EQ(row->getWidth(), 120);

    // A resized item pushes the following ones and the row grows with it.
    Item("A")->setSize(60, Item("A")->getHeight());
    EXPECT_EQ(Xs(), std::vector<int>({0, 60, 100}));
    EXPECT_EQ(row->getWidth(), 150);
}

TEST_F(LayoutActionTest, FixedRowSharesItsLengthAndKeepsFixedItems)
{
    ASSERT_EQ(mWindow.Build(RowOf(100, 50, 150), R"~(<layout title="L" component="Row" horizontal="1" fixed-width="1">
          <smartcomponent title="A" fixed-length="1"/><smartcomponent title="B"/><smartcomponent title="C"/></layout>)~"),
              1)
        << mWindow.Error();
    EXPECT_EQ(Widths(), std::vector<int>({100, 50, 150}));
    Item("Row")->setSize(400, 40);
    EXPECT_EQ(Widths(), std::vector<int>({100, 75, 225}));
    EXPECT_EQ(Xs(), std::vector<int>({0, 100, 175}));
    EXPECT_EQ(mWindow.ActionOf<Layout>("L")->GetFixedWidth(), 400);
}

TEST_F(LayoutActionTest, WideningAnItemOfAFixedRowTakesTheOthersRoomButNotAllOfIt)
{
    ASSERT_EQ(mWindow.Build(RowOf(100, 100, 100), std::string(R"~(<layout title="L" component="Row" horizontal="1"
              fixed-width="1">)~") + kRowItems + "</layout>"),
              1)
        << mWindow.Error();
    Item("C")->setSize(500, 40);
    const auto widths = Widths();
    EXPECT_EQ(widths[2], 299);
    EXPECT_EQ(widths[0] + widths[1] + widths[2], 300);
    EXPECT_LE(std::abs(widths[0] - widths[1]), 1) << "the others shrink in proportion";
}

TEST_F(LayoutActionTest, FractionsAreCarriedForwardSoTheRowIsFilledExactly)
{
    ASSERT_EQ(mWindow.Build(RowOf(40, 40, 40, 100), std::string(R"~(<layout title="L" component="Row" horizontal="1"
              fixed-width="1">)~") + kRowItems + "</layout>"),
              1)
        << mWindow.Error();
    EXPECT_EQ(Xs(), std::vector<int>({0, 33, 67}));
    EXPECT_EQ(Widths(), std::vector<int>({33, 34, 33}));
    for (const auto& item : mWindow.ActionOf<Layout>("L")->GetItems())
        EXPECT_NEAR(item.length, 100.0f / 3.0f, 1e-3f);
}

TEST_F(LayoutActionTest, MinimumLengthIsTakenFromTheNextItem)
{
    // Shares of 20, 60 and 120 over 100 pixels: A would get 10 but may not go below 30.
    ASSERT_EQ(mWindow.Build(RowOf(20, 60, 120, 200), R"~(<layout title="L" component="Row" horizontal="1" fixed-width="1">
          <smartcomponent title="A" min-length="30"/><smartcomponent title="B"/><smartcomponent title="C"/></layout>)~"),
              1)
        << mWindow.Error();
    Item("Row")->setSize(100, 40);
    EXPECT_EQ(Widths(), std::vector<int>({30, 10, 60}));
    EXPECT_EQ(Xs(), std::vector<int>({0, 30, 40}));
}

TEST_F(LayoutActionTest, ColumnStacksTopToBottomAndSlotsRerunIt)
{
    ASSERT_EQ(mWindow.Build(R"~(<smartcomponent title="Col" x="0" y="0" w="100" h="300">
            <smartcomponent title="A" x="0" y="0" w="50" h="30"/><smartcomponent title="B" x="0" y="0" w="50" h="40"/>
            <smartcomponent title="C" x="0" y="0" w="50" h="50"/></smartcomponent>)~",
                            std::string(R"~(<layout title="L" component="Col">)~") + kRowItems + "</layout>"),
              1)
        << mWindow.Error();
    EXPECT_EQ(Item("Col")->getHeight(), 120);
    EXPECT_EQ(Item("C")->getY(), 70);
    auto* layout = mWindow.ActionOf<Layout>("L");
    Korvane::JuceKorvaneLib::Tests::CallSlot(*layout, "resize-end", 3); // one past the items: nothing
    Korvane::JuceKorvaneLib::Tests::CallSlot(*layout, "resize-end", -1);
    Korvane::JuceKorvaneLib::Tests::CallSlot(*layout, "resizelayout");
    EXPECT_EQ(Item("C")->getY(), 70);
}

TEST_F(LayoutActionTest, ElementErrorsNameTheirCause)
{
    struct Case
    {
        const char* actions;
        const char* message;
    };
    const Case cases[] = {
        {R"~(<layout title="L" component="Nowhere"/>)~", "The layout component Nowhere has not been found."},
        {R"~(<layout title="L" component="Row"><button title="A"/></layout>)~", "[LAYOUT] Unknown node button"},
        {R"~(<layout title="L" component="Row"><smartcomponent title="Z"/></layout>)~",
         "The layout child component Z has not been found. Must be a DIRECT child of layout component Row"},
        {R"~(<layout title="L" component="Row"><smartcomponent title="A" fixed-width="1"/></layout>)~",
         "Can't have items with fixed-width in a vertical layout."},
        {R"~(<layout title="L" component="Row" horizontal="1"><smartcomponent title="A" min-height="3"/></layout>)~",
         "Can't have items with min-height in an horizontal layout."},
        {R"~(<layout title="L" component="Row"><smartcomponent title="A" keep-ratio="1" min-length="1"/></layout>)~",
         "Layout item  A: can't have both \"keep-ratio\" and (\"fixed-length\" or \"min-length\")"},
        {R"~(<layout title="L" component="Row" tabbed-group="NoGroup"/>)~", "The layout component NoGroup has not been found."},
        {R"~(<layout title="L" component="Row" listen-comps="yes"/>)~", "Invalid argument for attribute listen-comps"},
    };
    for (const auto& c : cases)
    {
        ActionWindow window;
        EXPECT_EQ(window.Build(RowOf(30, 40, 50), c.actions), 0) << c.actions;
        EXPECT_NE(window.Error().find(c.message), std::string::npos) << c.actions << "\n" << window.Error();
    }
    // Accepted: "fixed-length" decides before "fixed-width"; keep-ratio without a minimum;
    // "max-length" makes "min-width" unread (no axis check).
    for (const char* accepted :
         {R"~(<layout title="L" component="Row"><smartcomponent title="A" fixed-length="0" fixed-width="1"/></layout>)~",
          R"~(<layout title="L" component="Row"><smartcomponent title="A" keep-ratio="1" min-length="0"/></layout>)~",
          R"~(<layout title="L" component="Row"><smartcomponent title="A" max-length="90" min-width="3"/></layout>)~"})
    {
        ActionWindow window;
        EXPECT_EQ(window.Build(RowOf(30, 40, 50), accepted), 1) << accepted << "\n" << window.Error();
    }
}

TEST_F(LayoutActionTest, ATabbedGroupsChangeOfPageRerunsTheLayout)
{
    ASSERT_EQ(mWindow.Build(kTabbedColumn,
                            std::string(kTwoTabs) + R"~(<layout title="L" component="Col" tabbed-group="Tabs"><smartcomponent title="P0"/><smartcomponent title="P1"/>
              <smartcomponent title="P2"/></layout>)~"),
              1)
        << mWindow.Error();
    EXPECT_EQ(Item("Col")->getHeight(), 80);
    EXPECT_EQ(Item("P2")->getY(), 50);
    auto* tabs = dynamic_cast<Slots*>(mWindow.Builder().GetShared().FindAction("Tabs"));
    ASSERT_NE(tabs, nullptr);
    Korvane::JuceKorvaneLib::Tests::CallSlot(*tabs, "SetActive", 1);
    EXPECT_EQ(Item("P1")->getY(), 0);
    EXPECT_EQ(Item("P2")->getY(), 80);
    EXPECT_EQ(Item("Col")->getHeight(), 110);
}

// ---- Animated layout ----

namespace
{
using Clock = AnimatedLayout::Clock;
}

TEST_F(LayoutActionTest, AnimatedRowSlidesTheFollowingItemsAndShrinksAtTheEnd)
{
    ASSERT_EQ(mWindow.Build(RowOf(30, 40, 50), R"~(<animated-layout title="L" component="Row" horizontal="1">
          <smartcomponent title="A"/><smartcomponent title="B"/>
          <smartcomponent title="C" time-ms="500" nb-step="10"/></animated-layout>)~"),
              1)
        << mWindow.Error();
    auto* layout = mWindow.ActionOf<AnimatedLayout>("L");
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(Xs(), std::vector<int>({0, 30, 70})) << "placed at once while the GUI is completed";
    EXPECT_FALSE(layout->IsAnimating());

    Item("B")->setVisible(false);
    EXPECT_TRUE(layout->IsAnimating());
    EXPECT_EQ(Item("C")->getX(), 70) << "only the size changes at once";
    EXPECT_EQ(Item("Row")->getWidth(), 120) << "shrinking waits for the end of the move";

    const Clock::time_point start = Clock::now();
    layout->AdvanceMoves(start);
    EXPECT_EQ(Item("C")->getX(), 70);
    layout->AdvanceMoves(start + std::chrono::milliseconds(250));
    EXPECT_EQ(Item("C")->getX(), 50);
    layout->AdvanceMoves(start + std::chrono::milliseconds(501));
    EXPECT_EQ(Item("C")->getX(), 30);
    EXPECT_FALSE(layout->IsAnimating());
    EXPECT_EQ(Item("Row")->getWidth(), 80);
    EXPECT_TRUE(layout->GetAnimations().empty());
}

TEST_F(LayoutActionTest, AnimatedLayoutTimingComesFromItsChildrenAndSurvivesZeroValues)
{
    struct Case
    {
        const char* time;
        const char* steps;
        int expectedTime;
    };
    for (const Case& c : {Case {"200", "4", 200}, Case {"0", "0", 0}, Case {"-5", "-1", -5}})
    {
        ActionWindow window;
        ASSERT_EQ(window.Build(RowOf(30, 40, 50), std::string(R"~(<animated-layout title="L" component="Row"
              horizontal="1"><smartcomponent title="A"/><smartcomponent title="B"/><smartcomponent title="C" time-ms=")~") +
                                   c.time + "\" nb-step=\"" + c.steps + "\"/></animated-layout>"),
                  1)
            << window.Error();
        auto* layout = window.ActionOf<AnimatedLayout>("L");
        EXPECT_EQ(layout->GetTimeMs(), c.expectedTime);
        EXPECT_GT(layout->GetTickInterval(), 0);
        window.Find("B")->setVisible(false);
        // A duration of 0 or less ends the move at the first tick.
        const Clock::time_point start = Clock::now();
        layout->AdvanceMoves(start);
        layout->AdvanceMoves(start + std::chrono::milliseconds(c.expectedTime > 0 ? c.expectedTime + 1 : 1));
        EXPECT_EQ(window.Find("C")->getX(), 30) << c.time;
        EXPECT_FALSE(layout->IsAnimating()) << c.time;
    }
}

TEST_F(LayoutActionTest, AnimatedLayoutRefusesPreprocessorChildren)
{
    EXPECT_EQ(mWindow.Build(RowOf(30, 40, 50), R"~(<animated-layout title="L" component="Row" horizontal="1">
          <if constant="1"><smartcomponent title="A"/></if></animated-layout>)~"),
              0);
    EXPECT_NE(mWindow.Error().find("[LAYOUT] Unknown node if"), std::string::npos) << mWindow.Error();
}

TEST_F(LayoutActionTest, AnimatedLayoutWithATabbedGroupHidesALeavingPageOnceTheOthersHaveSlid)
{
    ASSERT_EQ(mWindow.Build(kTabbedColumn,
                            std::string(kTwoTabs) + R"~(<animated-layout title="L" component="Col" tabbed-group="Tabs"><smartcomponent title="P0"/>
              <smartcomponent title="P1"/><smartcomponent title="P2" time-ms="100" nb-step="5"/></animated-layout>)~"),
              1)
        << mWindow.Error();
    auto* layout = mWindow.ActionOf<AnimatedLayout>("L");
    EXPECT_EQ(Item("P2")->getY(), 50);
    auto* tabs = dynamic_cast<Slots*>(mWindow.Builder().GetShared().FindAction("Tabs"));
    Korvane::JuceKorvaneLib::Tests::CallSlot(*tabs, "SetActive", 1);
    EXPECT_TRUE(Item("P0")->isVisible()) << "the leaving page stays on screen while the others slide";
    EXPECT_FALSE(Item("P0")->mRequestedVisibility);
    EXPECT_TRUE(layout->IsAnimating());
    const Clock::time_point start = Clock::now();
    layout->AdvanceMoves(start);
    layout->AdvanceMoves(start + std::chrono::milliseconds(101));
    EXPECT_FALSE(layout->IsAnimating());
    EXPECT_FALSE(Item("P0")->isVisible()) << "hidden once the last move has ended";
    EXPECT_EQ(Item("P2")->getY(), 80);
}

TEST_F(LayoutActionTest, LayoutsStopWhenTheirComponentsGoAndStopTheirTimerWhenTheyGo)
{
    ASSERT_EQ(mWindow.Build(RowOf(30, 40, 50), std::string(R"~(<animated-layout title="L" component="Row"
              horizontal="1">)~") + kRowItems + "</animated-layout>"),
              1)
        << mWindow.Error();
    auto* layout = mWindow.ActionOf<AnimatedLayout>("L");
    Item("B")->setVisible(false);
    ASSERT_TRUE(layout->IsAnimating());
    // An item goes while its neighbour slides: the layout forgets everything and does nothing more.
    Item("Row")->DeleteChildComponent(Item("A"));
    EXPECT_EQ(layout->GetLayoutComponent(), nullptr);
    EXPECT_TRUE(layout->GetItems().empty());
    layout->AdvanceMoves(Clock::now() + std::chrono::seconds(1));
    Korvane::JuceKorvaneLib::Tests::CallSlot(*layout, "resizelayout");
    Korvane::JuceKorvaneLib::Tests::CallSlot(*layout, "resize-end", 0);
    EXPECT_FALSE(layout->IsAnimating());
}
