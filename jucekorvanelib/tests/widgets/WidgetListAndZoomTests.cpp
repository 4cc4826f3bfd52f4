// The selectable list (items by name, clicks with Shift and Command, keys, the active colour,
// fitting to its items) and the zoomable container (the attached child in its viewport, scroll
// proportions without division by zero, "IsScrolling", automatic scrolling, zoom, headers).

#include "TextWidgetTestSupport.h"

#include "widgets/lists/SCList.h"
#include "widgets/lists/ZoomableComponent.h"

#include <gtest/gtest.h>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using TextWidgetTest::Gui;
using TextWidgetTest::MouseOn;
using TextWidgetTest::Recorder;

namespace
{
/// "<sclist title="L" ...>" with items L_Item_1 ... L_Item_n stacked 10 px apart.
std::string ListElement(int items, const std::string& attributes, const std::string& extraChildren = {})
{
    std::string element = "<sclist title=\"L\" x=\"0\" y=\"0\" w=\"100\" h=\"" + std::to_string(10 * items) + "\" " +
                          attributes + ">";
    for (int i = 1; i <= items; ++i)
        element += "<smartcomponent title=\"L_Item_" + std::to_string(i) + "\" x=\"0\" y=\"" +
                   std::to_string(10 * (i - 1)) + "\" w=\"100\" h=\"10\" bg-color=\"0xFF101010\"/>";
    return element + extraChildren + "</sclist>";
}

class SelectableList : public ::testing::Test
{
protected:
    SCList* Build(int items, const std::string& attributes = R"(active-color="0xFFFF0000")",
                  const std::string& extra = {})
    {
        return gui.Build(ListElement(items, attributes, extra)) ? gui.Find<SCList>("L") : nullptr;
    }
    void Click(SCList& list, int index, int modifiers = 0)
    {
        auto* item = list.GetItems()[static_cast<std::size_t>(index)].component;
        list.onSmartComponentClicked(item, MouseOn(*item, modifiers));
    }
    static juce::uint32 Colour(SCList& list, int index)
    {
        return list.GetItems()[static_cast<std::size_t>(index)].component->mBackgroundColour.getARGB();
    }
    Gui gui;
};
} // namespace

TEST_F(SelectableList, ItemsAreTheNumberedChildrenUpToTheFirstGap)
{
    ASSERT_TRUE(gui.Build(R"(<sclist title="L" x="0" y="0" w="100" h="80">
        <smartcomponent title="L_Item_1" x="0" y="0" w="100" h="20"/>
        <smartcomponent title="L_Item_2" x="0" y="20" w="100" h="20"/>
        <smartcomponent title="L_Item_4" x="0" y="40" w="100" h="20"/></sclist>)"))
        << gui.Error();
    EXPECT_EQ(gui.Find<SCList>("L")->GetItems().size(), 2u);
}

TEST_F(SelectableList, ClicksSelectRangesAndSingleItems)
{
    auto* list = Build(5);
    ASSERT_NE(list, nullptr) << gui.Error();
    Recorder last(*list, "SCList_LastActive");
    Click(*list, 0);
    Click(*list, 1, juce::ModifierKeys::commandModifier);
    Click(*list, 2);
    EXPECT_EQ(list->GetSelection(), std::vector<int>({2}));
    EXPECT_EQ(Colour(*list, 0), 0xFF101010u);
    EXPECT_EQ(Colour(*list, 2), 0xFFFF0000u);
    EXPECT_EQ(last.values.back(), "L:2");

    // Shift: from the last active item to the clicked one, the anchor last.
    last.values.clear();
    Click(*list, 1);
    Click(*list, 4, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ(list->GetSelection(), std::vector<int>({2, 3, 4, 1}));
    EXPECT_EQ(list->GetLastActive(), 1);
    EXPECT_EQ(last.values, std::vector<std::string>({"L:1", "L:1"}));

    // Command (Ctrl on Linux) takes one item out and puts it back.
    Click(*list, 3, juce::ModifierKeys::commandModifier);
    EXPECT_EQ(list->GetSelection(), std::vector<int>({2, 4, 1}));
    EXPECT_EQ(Colour(*list, 3), 0xFF101010u);
    Click(*list, 3, juce::ModifierKeys::commandModifier);
    EXPECT_EQ(list->GetLastActive(), 3);
}

TEST_F(SelectableList, TheOnlyActiveItemStaysWithoutEmptySelection)
{
    for (const bool allowEmpty : {false, true})
    {
        Gui local;
        ASSERT_TRUE(local.Build(ListElement(3, std::string(R"(active-color="0xFFFF0000" allow-empty-selection=")") +
                                                   (allowEmpty ? "1" : "0") + "\"")));
        auto* list = local.Find<SCList>("L");
        Recorder last(*list, "SCList_LastActive");
        auto* item = list->GetItems()[1].component;
        list->onSmartComponentClicked(item, MouseOn(*item));
        last.values.clear();
        list->onSmartComponentClicked(item, MouseOn(*item, juce::ModifierKeys::commandModifier));
        EXPECT_EQ(list->GetSelection().empty(), allowEmpty);
        EXPECT_EQ(list->GetLastActive(), allowEmpty ? -1 : 1);
        EXPECT_TRUE(last.values.empty());
    }
}

TEST_F(SelectableList, KeysMoveTheActiveItemWithinTheItems)
{
    struct Case
    {
        int items, before, key, after;
    };
    const Case cases[] = {
        {25, 3, juce::KeyPress::pageDownKey, 6}, {5, 3, juce::KeyPress::pageDownKey, 4},
        {5, -1, juce::KeyPress::upKey, 0},       {5, 4, juce::KeyPress::downKey, 4},
        {5, 1, juce::KeyPress::downKey, 2},      {25, 1, juce::KeyPress::pageUpKey, 0},
        {0, -1, juce::KeyPress::downKey, -1},
    };
    for (const auto& c : cases)
    {
        Gui local;
        ASSERT_TRUE(local.Build(c.items > 0 ? ListElement(c.items, "") :
                                              R"(<sclist title="L" x="0" y="0" w="9" h="9"/>)"));
        auto* list = local.Find<SCList>("L");
        if (c.before >= 0)
            list->ActivateItem(c.before, false);
        Recorder last(*list, "SCList_LastActive");
        EXPECT_TRUE(list->HandleNavigationKey(c.key));
        EXPECT_EQ(list->GetLastActive(), c.after) << c.items << " " << c.before << " " << c.key;
        EXPECT_EQ(last.values, std::vector<std::string>({"L:" + std::to_string(c.after)}));
    }
}

TEST_F(SelectableList, SlotActivationBeyondTheItemsRecoloursNothing)
{
    auto* list = Build(4);
    ASSERT_NE(list, nullptr) << gui.Error();
    auto update = TextWidgetTest::SlotCall<void(int)>(*list, "SCList_UpdateLastActive");
    update(10);
    EXPECT_EQ(list->GetLastActive(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Colour(*list, i), 0xFF101010u);
    list->DeactivateAll();
    EXPECT_EQ(list->GetLastActive(), -1);
}

TEST_F(SelectableList, CleanChildrenReportTheirItemAndAGrownItemPushesTheOthersDown)
{
    auto* list = gui.Build(R"(<sclist title="L" x="0" y="0" w="100" h="80" fit-on-child-resize="1">
        <smartcomponent title="L_Item_1" x="0" y="0" w="100" h="20">
          <smartcomponent title="L_Item_1_Clean" x="80" y="0" w="20" h="20"/></smartcomponent>
        <smartcomponent title="L_Item_2" x="0" y="20" w="100" h="20"/>
        <smartcomponent title="L_Item_3" x="0" y="40" w="100" h="20"/>
        <smartcomponent title="L_Item_4" x="0" y="60" w="100" h="20"/></sclist>)")
                     ? gui.Find<SCList>("L")
                     : nullptr;
    ASSERT_NE(list, nullptr) << gui.Error();
    Recorder clean(*list, "SCList_CleanItem");
    auto* cleanChild = list->GetItems()[0].component->GetChildComponent("L_Item_1_Clean", false, 0);
    ASSERT_NE(cleanChild, nullptr);
    list->onSmartComponentClicked(cleanChild, MouseOn(*cleanChild));
    EXPECT_EQ(clean.values, std::vector<std::string>({"L:0"}));
    EXPECT_TRUE(list->GetSelection().empty());

    auto* second = list->GetItems()[1].component;
    second->setSize(second->getWidth(), 30);
    list->onSmartComponentResized(second);
    EXPECT_EQ(list->GetItems()[2].component->getY(), 50);
    EXPECT_EQ(list->GetItems()[3].component->getY(), 70);
    EXPECT_EQ(list->getHeight(), 90);
    // An index without an item before it changes nothing.
    list->ReorganizeToFit(9);
    EXPECT_EQ(list->getHeight(), 90);
}

// ---- Zoomable container -------------------------------------------------------------------------

TEST(ZoomableScroll, ProportionsOfContentNoLargerThanTheViewAreZero)
{
    struct Case
    {
        int position, size, viewport;
        float proportion;
    };
    const Case cases[] = {{0, 100, 100, 0.0f}, {0, 80, 100, 0.0f}, {-50, 200, 100, -0.5f}, {-100, 200, 100, -1.0f}};
    for (const auto& c : cases)
    {
        const float p = ZoomableComponent::ScrollProportion(c.position, c.size, c.viewport);
        EXPECT_FALSE(std::isnan(p));
        EXPECT_FLOAT_EQ(p, c.proportion) << c.position << " " << c.size << " " << c.viewport;
    }
}

namespace
{
class ZoomableList : public ::testing::Test
{
protected:
    ZoomableComponent* Build(const std::string& attributes = {}, int listHeight = 400)
    {
        const std::string layout = "<zoomablecomponent title=\"Z\" attached_comp=\"L\" x=\"0\" y=\"0\" w=\"100\" "
                                   "h=\"100\" " +
                                   attributes + ">" +
                                   "<smartcomponent title=\"L\" check-bounds=\"0\" x=\"0\" y=\"0\" w=\"100\" h=\"" +
                                   std::to_string(listHeight) + "\"/>" +
                                   "<zoomableheader title=\"H\" fixed-edge=\"top\" x=\"0\" y=\"0\" w=\"100\" h=\"10\"/>" +
                                   "</zoomablecomponent>";
        return gui.Build(layout) ? gui.Find<ZoomableComponent>("Z") : nullptr;
    }
    Gui gui;
};
} // namespace

TEST_F(ZoomableList, TheViewShowsTheAttachedChildAndAMoveEmitsIsScrollingThenStillness)
{
    auto* zoom = Build();
    ASSERT_NE(zoom, nullptr) << gui.Error();
    ASSERT_NE(zoom->GetAttached(), nullptr);
    EXPECT_EQ(zoom->GetViewport().getViewedComponent(), zoom->GetAttached());
    Recorder scrolling(*zoom, "IsScrolling");
    zoom->GetViewport().setViewPosition(0, 50);
    EXPECT_EQ(scrolling.values, std::vector<std::string>({"1"}));
    EXPECT_TRUE(zoom->IsScrolling());
    EXPECT_FLOAT_EQ(zoom->GetScrollProportion().y, -50.0f / 300.0f);
    // A wheel while the view moves stays here.
    zoom->timerCallback(ZoomableComponent::kStillTimer);
    EXPECT_EQ(scrolling.values, std::vector<std::string>({"1", "0"}));
    EXPECT_FALSE(zoom->IsScrolling());
    // The header keeps to the top edge and follows horizontally only.
    auto* header = gui.Find<ZoomableHeader>("H");
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->getParentComponent(), &zoom->GetViewport());
    EXPECT_EQ(header->getY(), 0);
}

TEST_F(ZoomableList, ContentOfTheViewsSizeLaysOutWithoutNotANumber)
{
    auto* zoom = Build("stretch-width=\"1\"", 100);
    ASSERT_NE(zoom, nullptr) << gui.Error();
    zoom->UpdateLayout();
    EXPECT_FALSE(std::isnan(zoom->GetScrollProportion().x));
    EXPECT_FALSE(std::isnan(zoom->GetScrollProportion().y));
    EXPECT_EQ(zoom->GetViewport().getViewPositionY(), 0);
}

TEST_F(ZoomableList, ADragNearAnEdgeScrollsInStepsUntilTheNextDragEvent)
{
    auto* zoom = Build();
    ASSERT_NE(zoom, nullptr) << gui.Error();
    zoom->AutoScrollOnDrag(95);
    EXPECT_EQ(zoom->GetAutoScrollValue(), 10);
    zoom->timerCallback(ZoomableComponent::kAutoScrollTimer);
    EXPECT_EQ(zoom->GetViewport().getViewPositionY(), 10);
    zoom->AutoScrollOnDrag(50);
    EXPECT_EQ(zoom->GetAutoScrollValue(), 0);
    zoom->AutoScrollOnDrag(5);
    EXPECT_EQ(zoom->GetAutoScrollValue(), -10);
    zoom->timerCallback(ZoomableComponent::kAutoScrollTimer);
    EXPECT_EQ(zoom->GetViewport().getViewPositionY(), 0);

    auto proportion = TextWidgetTest::SlotCall<void(double, double)>(*zoom, "ScrollToProportion");
    proportion(2.0, -1.0);
    EXPECT_EQ(zoom->GetViewport().getViewPositionY(), 0);
    proportion(0.0, 2.0);
    EXPECT_EQ(zoom->GetViewport().getViewPositionY(), 300);
}

TEST_F(ZoomableList, ZoomNeverMakesTheChildNarrowerThanTheContainer)
{
    auto* zoom = Build();
    ASSERT_NE(zoom, nullptr) << gui.Error();
    auto* attached = zoom->GetAttached();
    zoom->mouseDown(MouseOn(*zoom, juce::ModifierKeys::commandModifier));
    zoom->mouseDrag(MouseOn(*zoom, juce::ModifierKeys::commandModifier, {0.0f, -40.0f}));
    EXPECT_GE(attached->getWidth(), zoom->getWidth());
    zoom->mouseUp(MouseOn(*zoom, juce::ModifierKeys::commandModifier));
    zoom->mouseDoubleClick(MouseOn(*zoom, juce::ModifierKeys::commandModifier));
    EXPECT_EQ(attached->getBounds(), juce::Rectangle<int>(0, 0, 100, 100));
}

TEST(ZoomableCreation, RefusesContradictingAndMissingSettings)
{
    for (const auto& [layout, error] : std::vector<std::pair<std::string, std::string>> {
             {R"(<zoomablecomponent title="Z" attached_comp="L" adapt-to-children-height="1" adapt-to-children-width="1" x="0" y="0" w="9" h="9"/>)",
              "Z : A zoomable comp can't adapt to children both width and height."},
             {R"(<zoomablecomponent title="Z" attached_comp="Missing" x="0" y="0" w="9" h="9"/>)",
              "Z : undefined attached_comp Missing"},
             {R"(<zoomablecomponent title="Z" x="0" y="0" w="9" h="9"/>)", "Attribute (attached_comp) required"},
             {R"(<zoomableheader title="H" fixed-edge="Top" x="0" y="0" w="9" h="9"/>)",
              "H : zoomable header fixed-edge attribute should be one of"},
             {R"(<zoomableheader title="H" x="0" y="0" w="9" h="9"/>)",
              "H : A zoomable header must have fixed-edge attribute."}})
    {
        Gui local;
        EXPECT_FALSE(local.Build(layout)) << layout;
        EXPECT_NE(local.Error().find(error), std::string::npos) << local.Error();
    }
}
