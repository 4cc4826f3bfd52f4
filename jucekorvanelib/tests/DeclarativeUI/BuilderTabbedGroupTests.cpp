// Tabbed groups of the actions section: the builder wires their buttons and pages, the group
// switches pages, remembers the previous tab and announces each change.

#include "BuilderTestLayouts.h"
#include "DeclarativeUITestSupport.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/SignalConnector.h"
#include "actions/layout/TabbedGroup.h"
#include "graphics/BlurableComponent.h"
#include "widgets/buttons/Button.h"

#include <gtest/gtest.h>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using BuilderTest::FakeParameter;
using BuilderTest::Layout;

namespace
{
/// Records the group's announcements in order.
class Announcements : public Slots
{
public:
    Announcements()
    {
        for (const char* name : {"SwitchVisibleByClick", "SwitchVisible", "ChangeFinishedForComponent"})
        {
            const std::string prefix = name;
            RegisterSlot<void(int)>(prefix, e_void_int, [this, prefix](int i) { got.push_back(prefix + " " + std::to_string(i)); });
        }
        RegisterSlot<void()>("ChangeFinished", e_void_void, [this] { got.push_back("ChangeFinished"); });
    }
    ~Announcements() override { ReleaseLifeToken(); }
    void Listen(TabbedGroup& group)
    {
        for (const char* name : {"SwitchVisibleByClick", "SwitchVisible", "ChangeFinishedForComponent", "ChangeFinished"})
            EXPECT_TRUE(SignalConnector(group, *this).CheckConnection(name, name)) << name;
    }
    std::vector<std::string> got;
};


class TabbedGroupTest : public ::testing::Test
{
protected:
    TabbedGroupTest() : mRoot("JUCED_VIEW_COMP")
    {
        ComponentFactory::AddComponent("qnxtest-tab", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
            return std::make_unique<Button>(c.title, 1);
        });
        mRoot.setSize(800, 600);
        mBuilder = std::make_unique<BuilderTest::TestBuilder>(&mPresets, &mRoot, 0);
    }
    static constexpr const char* kComponents = R"(
            <qnxtest-tab title="T0" x="0" y="0" w="10" h="10"/><qnxtest-tab title="T1" x="0" y="0" w="10" h="10"/>
            <qnxtest-tab title="T2" x="0" y="0" w="10" h="10"/>
            <smartcomponent title="P0" x="0" y="0" w="10" h="10"/><smartcomponent title="P1" x="0" y="0" w="10" h="10"/>
            <smartcomponent title="P2" x="0" y="0" w="10" h="10"/><smartcomponent title="S" x="0" y="0" w="10" h="10"/>
            <smartcomponent title="Off" x="0" y="0" w="10" h="10"/>)";
    int Build(const std::string& actions, const std::string& components = kComponents)
    {
        return mBuilder->BuildUI(mFolder.Write(
            "gui.xml", Layout(R"(<components x="0" y="0">)" + components + "</components><actions>" + actions + "</actions>")));
    }
    SmartComponent* Find(const std::string& name) { return mBuilder->GetShared().FindComponent(name); }
    Button* Tab(int i) { return dynamic_cast<Button*>(Find("T" + std::to_string(i))); }
    TabbedGroup* Group(const std::string& name)
    {
        return dynamic_cast<TabbedGroup*>(mBuilder->GetShared().FindAction(name));
    }
    void Click(Button* button)
    {
        button->SetToggleState(!button->GetToggleState());
        const juce::MouseEvent event(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                     0.0f, button, button, juce::Time(), {}, juce::Time(), 1, false);
        Group("Tabs")->onSmartComponentClicked(button, event);
    }
    /// A discrete parameter of the fake model whose writes come back to the views.
    FakeParameter& Parameter(uint32_t id, const std::string& name, std::vector<std::string> items)
    {
        FakeParameter& parameter = mBuilder->parameters[id];
        parameter.name = name;
        parameter.values = std::move(items);
        parameter.echo = true;
        return parameter;
    }

    BuilderTest::TempFolder mFolder;
    BuilderTest::FakePresets mPresets;
    ViewComp mRoot;
    std::unique_ptr<BuilderTest::TestBuilder> mBuilder;
};

TEST_F(TabbedGroupTest, ClickSwitchesTabsAndSetPreviousGoesBackOnce)
{
    // Tabs 0 and 2 share the page S: a switch between them keeps it open.
    ASSERT_EQ(Build(R"(
        <tabbed_group title="Tabs">
          <controller control="T0" component="P0" component="S"/>
          <for src="I" from="1" to="1"><controller control="TI" component="PI"/></for>
          <controller control="T2" component="P2" component="S"/>
          <default idx="0"/>
        </tabbed_group>)"),
              1)
        << mBuilder->GetLastError();
    TabbedGroup* group = Group("Tabs");
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetConnections().size(), 3u);
    EXPECT_TRUE(Tab(0)->GetToggleState());
    EXPECT_TRUE(Find("P0")->isVisible());
    EXPECT_FALSE(Find("P1")->isVisible());
    EXPECT_FALSE(Find("P2")->isVisible());

    Announcements announcements;
    announcements.Listen(*group);
    Click(Tab(2));
    EXPECT_FALSE(Tab(0)->GetToggleState());
    EXPECT_FALSE(Tab(1)->GetToggleState());
    EXPECT_TRUE(Tab(2)->GetToggleState());
    EXPECT_FALSE(Find("P0")->isVisible());
    EXPECT_TRUE(Find("S")->isVisible());
    EXPECT_TRUE(Find("P2")->isVisible());
    EXPECT_EQ(announcements.got, std::vector<std::string>({"SwitchVisibleByClick 2", "SwitchVisible 2",
                                                           "ChangeFinishedForComponent 2", "ChangeFinished"}));

    announcements.got.clear();
    Tests::CallSlot(*group, "SetPrevious");
    EXPECT_TRUE(Tab(0)->GetToggleState());
    EXPECT_TRUE(Find("P0")->isVisible());
    EXPECT_EQ(announcements.got.front(), "SwitchVisible 0");
    announcements.got.clear();
    Tests::CallSlot(*group, "SetPrevious");
    EXPECT_TRUE(announcements.got.empty());

    {
        // A slot runs inside a signal of the toolkit: a wrong index is logged, never thrown.
        Tests::LogCapture log;
        for (int wrong : {5, 9, -1})
            EXPECT_NO_THROW(Tests::CallSlot(*group, "SetActive", wrong)) << wrong;
        EXPECT_TRUE(log.Contains("Idx 9 not valid for tabbed button group Tabs")) << log.All();
        EXPECT_TRUE(Tab(0)->GetToggleState());
        EXPECT_TRUE(Find("P0")->isVisible());
        EXPECT_TRUE(announcements.got.empty());
    }
    Tests::CallSlot(*group, "SetActivePage_T1");
    EXPECT_TRUE(Tab(1)->GetToggleState());
}

TEST_F(TabbedGroupTest, DefaultComponentSelectsItsTab)
{
    ASSERT_EQ(Build(R"(<tabbed_group title="Tabs">
          <controller control="T0" component="P0"/><controller control="T1" component="P1"/>
          <default component="P1"/></tabbed_group>)"),
              1)
        << mBuilder->GetLastError();
    EXPECT_FALSE(Tab(0)->GetToggleState());
    EXPECT_TRUE(Tab(1)->GetToggleState());
    EXPECT_TRUE(Find("P1")->isVisible());
    EXPECT_FALSE(Find("P0")->isVisible());
}

TEST_F(TabbedGroupTest, SingleConnectionIsAShowHideSwitchWithItsOffComponent)
{
    ASSERT_EQ(Build(R"(<tabbed_group title="Tabs">
          <controller control="T0" component="P0" component_off="Off"/><default component="Off"/></tabbed_group>)"),
              1)
        << mBuilder->GetLastError();
    TabbedGroup* group = Group("Tabs");
    EXPECT_FALSE(Find("P0")->isVisible());
    EXPECT_TRUE(Find("Off")->isVisible());
    Tests::CallSlot(*group, "SetActive", 1);
    EXPECT_TRUE(Find("P0")->isVisible());
    EXPECT_FALSE(Find("Off")->isVisible());
    Tests::CallSlot(*group, "SetActive", -3); // no index is out of range here
    EXPECT_FALSE(Find("P0")->isVisible());
    Click(Tab(0));
    EXPECT_EQ(Find("P0")->isVisible(), Tab(0)->GetToggleState());
}

TEST_F(TabbedGroupTest, WiringErrorsNameTheGroup)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"(<tabbed_group title="Tabs"><controller control="P0" component="P1"/></tabbed_group>)",
         "Controller (P0) on group Tabs should be a toggle button"},
        {R"(<tabbed_group title="Tabs"><controller control="T0" component="Nowhere"/></tabbed_group>)",
         "Widget (Nowhere) not found on node Tabs"},
        {R"(<tabbed_group title="Tabs" bring-to-front="1" close-instead-of-open="1"/>)",
         "Attributes bring-to-front and close-instead-of-open are exclusives"},
        {R"(<tabbed_group title="Tabs"><controller control="T0" component_off="Off"/><controller control="T1"/></tabbed_group>)",
         "Cannot add another connection when using a tabbed group controlled by one toggle for component Tabs"},
        {R"(<tabbed_group title="Tabs"><controller control="T0"/><controller control="T1"/><default/></tabbed_group>)",
         "Idx -1 not valid for tabbed button group Tabs"},
    };
    for (const auto& [actions, message] : cases)
    {
        EXPECT_EQ(Build(actions), 0) << actions;
        EXPECT_EQ(mBuilder->GetLastError().rfind(message, 0), 0u) << mBuilder->GetLastError();
    }
}

// ---- Groups bound to a parameter ----

TEST_F(TabbedGroupTest, ControlledGroupFollowsItsParameterAndClicksWriteIt)
{
    FakeParameter& mode = Parameter(3, "Mode", {"A", "B", "C"});
    ASSERT_EQ(Build(R"(<tabbed_group title="Tabs">
          <controller control="T0" component="P0"/><controller control="T1" component="P1"/>
          <controller control="T2" component="P2"/><default param="Mode"/></tabbed_group>)"),
              1)
        << mBuilder->GetLastError();
    auto* group = dynamic_cast<TabbedGroupControlled*>(Group("Tabs"));
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(Find("P0")->isVisible());

    mode.value = 1.0f;
    group->UpdateViewFromModel(3);
    EXPECT_TRUE(Tab(2)->GetToggleState());
    EXPECT_TRUE(Find("P2")->isVisible());
    EXPECT_FALSE(Find("P0")->isVisible());

    Click(Tab(0));
    EXPECT_FLOAT_EQ(mode.value, 0.0f);
    EXPECT_TRUE(Find("P0")->isVisible());
    EXPECT_EQ(mode.openEdits, 0);
    EXPECT_EQ(mode.edits, 1) << "one edit gesture per click";

    Tests::CallSlot(*group, "ActivateParameter", 1);
    EXPECT_FLOAT_EQ(mode.value, 0.5f);
    EXPECT_TRUE(Find("P1")->isVisible());
    const int writes = mode.writes;
    Tests::CallSlot(*group, "ActivateParameter", 1);
    EXPECT_EQ(mode.writes, writes) << "the index on show is not written again";

    // The plain slots only bring the group back to the parameter's page.
    Tests::CallSlot(*group, "SetActive", 2);
    EXPECT_TRUE(Find("P1")->isVisible());
    EXPECT_FALSE(Find("P2")->isVisible());
    Tests::CallSlot(*group, "ActivateParameterIdx_2");
    EXPECT_FLOAT_EQ(mode.value, 1.0f);
    EXPECT_TRUE(Find("P2")->isVisible());

    mode.defaultValue = 0.5f;
    Tests::CallSlot(*group, "ResetParameter");
    EXPECT_FLOAT_EQ(mode.value, 0.5f);
    EXPECT_TRUE(Find("P1")->isVisible());

    mode.echo = false;
    mode.value = 0.0f;
    Tests::CallSlot(*group, "RefreshParameter");
    EXPECT_TRUE(Find("P0")->isVisible());
    EXPECT_NO_THROW(group->CheckParameter());
}

TEST_F(TabbedGroupTest, ControlledGroupLogsIndexesPastItsTabsInsteadOfThrowing)
{
    // Four items over three tabs (a build that does not check the parameter).
    FakeParameter& mode = Parameter(3, "Mode", {"A", "B", "C", "D"});
    ASSERT_EQ(Build(R"(<tabbed_group title="Tabs" all-off-idx="7">
          <controller control="T0" component="P0"/><controller control="T1" component="P1"/>
          <controller control="T2" component="P2"/><default param="Mode"/></tabbed_group>)"),
              1)
        << mBuilder->GetLastError();
    auto* group = dynamic_cast<TabbedGroupControlled*>(Group("Tabs"));
    ASSERT_NE(group, nullptr);
    Tests::LogCapture log;
    mode.value = 1.0f;
    EXPECT_NO_THROW(group->UpdateViewFromModel(3));
    EXPECT_TRUE(Find("P0")->isVisible()) << "the page on show stays";
    EXPECT_NO_THROW(Tests::CallSlot(*group, "RefreshParameter"));
    const int writes = mode.writes;
    EXPECT_NO_THROW(Tests::CallSlot(*group, "ActivateParameter", 9));
    EXPECT_EQ(mode.writes, writes) << "an index past the tabs writes nothing";
    // Clicking the active tab off moves to the all-off index, which names no tab here.
    mode.echo = false;
    Click(Tab(0));
    EXPECT_EQ(mode.writes, writes);
    EXPECT_TRUE(log.Contains("Idx 7 not valid for tabbed button group Tabs")) << log.All();
    EXPECT_TRUE(log.Contains("Idx 3 not valid for tabbed button group Tabs")) << log.All();
}

TEST_F(TabbedGroupTest, ControlledSwitchOfOneConnectionWritesOnOrOff)
{
    FakeParameter& show = Parameter(4, "Show", {"Off", "On"});
    ASSERT_EQ(Build(R"(<tabbed_group title="Tabs">
          <controller control="T0" component="P0" component_off="Off"/><default param="Show"/></tabbed_group>)"),
              1)
        << mBuilder->GetLastError();
    TabbedGroup* group = Group("Tabs");
    EXPECT_TRUE(Find("Off")->isVisible());
    Click(Tab(0));
    EXPECT_FLOAT_EQ(show.value, 1.0f);
    EXPECT_TRUE(Find("P0")->isVisible());
    EXPECT_FALSE(Find("Off")->isVisible());
    Click(Tab(0));
    EXPECT_FLOAT_EQ(show.value, 0.0f);
    EXPECT_TRUE(Find("Off")->isVisible());
    EXPECT_NO_THROW(Tests::CallSlot(*group, "SetActive", 5)) << "only a resynchronisation";
    EXPECT_TRUE(Find("Off")->isVisible());
}

TEST_F(TabbedGroupTest, NoChangeAfterInitFreezesTheParameterFollowingOnceBuilt)
{
    FakeParameter& mode = Parameter(3, "Mode", {"A", "B", "C"});
    ASSERT_EQ(Build(R"(<tabbed_group title="Tabs" no-change-after-init="true">
          <controller control="T0" component="P0"/><controller control="T1" component="P1"/>
          <controller control="T2" component="P2"/><default param="Mode"/></tabbed_group>)"),
              1)
        << mBuilder->GetLastError();
    auto* group = dynamic_cast<TabbedGroupControlled*>(Group("Tabs"));
    ASSERT_NE(group, nullptr);
    ASSERT_TRUE(group->IsGuiLoaded());
    mode.value = 1.0f;
    group->UpdateViewFromModel(3);
    Tests::CallSlot(*group, "SetActive", 2);
    EXPECT_TRUE(Find("P0")->isVisible()) << "parameter changes no longer switch";
    Tests::CallSlot(*group, "RefreshParameter");
    EXPECT_TRUE(Find("P2")->isVisible()) << "the direct activation still does";
    Click(Tab(1));
    EXPECT_TRUE(Find("P1")->isVisible());
    EXPECT_FLOAT_EQ(mode.value, 0.5f);
}

TEST_F(TabbedGroupTest, ParameterItemsMustFitTheConnections)
{
    Parameter(3, "Mode", {"A", "B", "C"});
    ASSERT_EQ(Build(R"(<tabbed_group title="Two"><controller control="T0" component="P0"/>
          <controller control="T1" component="P1"/><default param="Mode"/></tabbed_group>
          <tabbed_group title="One"><controller control="T2" component="P2"/><default param="Mode"/></tabbed_group>)"),
              1)
        << mBuilder->GetLastError();
    EXPECT_EQ(BuilderTest::ErrorText([&] { Group("Two")->CheckParameter(); }),
              "There is not as many parameter id as buttons in the tabbed group 'Two'. comp: 2 param: 3");
    EXPECT_EQ(BuilderTest::ErrorText([&] { Group("One")->CheckParameter(); }),
              "Parameter used for tabbed group 'One' with 2 elements should have 2 items instead of 3");
}

// ---- Resizable groups ----

TEST_F(TabbedGroupTest, ResizableGroupSizesItsBaseToThePageOnShow)
{
    const std::string components = std::string(kComponents) +
                                   R"(<smartcomponent title="Base" x="5" y="7" w="50" h="50"/>
        <smartcomponent title="Big" x="0" y="0" w="200" h="100"/>)";
    const std::pair<const char*, std::pair<int, int>> cases[] = {
        {R"(resize-flags="3" base-w="10" base-h="20")", {210, 120}},
        {R"(base-w="10" base-h="20")", {50, 120}},
    };
    for (const auto& [attributes, size] : cases)
    {
        ASSERT_EQ(Build(std::string(R"(<resizable_tabbed_group title="Tabs" base-component="Base" )") + attributes +
                            R"(><controller control="T0" component="P0"/><controller control="T1" component="Big"/>
                  <default idx="0"/></resizable_tabbed_group>)",
                        components),
                  1)
            << mBuilder->GetLastError();
        auto* group = dynamic_cast<ResizableTabbedGroup*>(Group("Tabs"));
        ASSERT_NE(group, nullptr);
        Tests::CallSlot(*group, "SetActive", 1);
        EXPECT_EQ(Find("Base")->getBounds(), juce::Rectangle<int>(5, 7, size.first, size.second)) << attributes;
        Find("Big")->setSize(300, 150);
        EXPECT_EQ(Find("Base")->getHeight(), 170) << "the visible page was resized";
        Find("P0")->setSize(40, 400);
        EXPECT_EQ(Find("Base")->getHeight(), 170) << "a hidden page does not count";
    }
    // A base named by the layout may go before the group: the group then resizes nothing.
    auto* group = dynamic_cast<ResizableTabbedGroup*>(Group("Tabs"));
    SmartComponent* base = Find("Base");
    mBuilder->GetShared().mComponents.erase("Base");
    dynamic_cast<SmartComponent&>(mRoot).DeleteChildComponent(base);
    EXPECT_EQ(group->GetBaseComponent(), nullptr);
    Find("Big")->setSize(100, 50);
    Tests::CallSlot(*group, "SetActive", 0);
}

TEST_F(TabbedGroupTest, ControlledResizableGroupSizesItsBaseFromTheParameter)
{
    FakeParameter& show = Parameter(4, "Show", {"Off", "On"});
    ASSERT_EQ(Build(R"(<resizable_tabbed_group title="Tabs">
          <controller control="T0" component="P0" component_off="Off"/><default param="Show"/>
          </resizable_tabbed_group>)",
                    std::string(kComponents) + R"(<smartcomponent title="Base" x="0" y="0" w="50" h="50"/>)"),
              1)
        << mBuilder->GetLastError();
    auto* group = dynamic_cast<ResizableTabbedGroupControlled*>(Group("Tabs"));
    ASSERT_NE(group, nullptr);
    Find("Off")->setSize(30, 33);
    group->SetBaseComponent(Find("Base"), 4, 6);
    group->UpdateViewFromModel(4);
    EXPECT_EQ(Find("Base")->getHeight(), 39) << "index 0: the off component";
    show.value = 1.0f;
    group->UpdateViewFromModel(4);
    EXPECT_EQ(Find("Base")->getHeight(), 16) << "index 1: the page";
    EXPECT_TRUE(Find("P0")->isVisible());
}

TEST_F(TabbedGroupTest, ResizableAndSlidingGroupsTakeOnePagePerConnection)
{
    Parameter(3, "Mode", {"A", "B"});
    const std::pair<const char*, const char*> cases[] = {
        {R"(<resizable_tabbed_group title="Tabs"><controller control="T0" component="P0" component="S"/>
            <controller control="T1" component="P1"/></resizable_tabbed_group>)",
         "ResizableTabbedGroup can only deal with 1 component per controller. Name:Tabs"},
        {R"(<sliding_tabbed_group title="Tabs"><controller control="T0" component="P0" component="S"/>
            <controller control="T1" component="P1"/><default param="Mode"/></sliding_tabbed_group>)",
         "SlidingTabbedGroupControlled can only deal with 1 component per controller. Name:Tabs"},
    };
    for (const auto& [actions, message] : cases)
    {
        EXPECT_EQ(Build(actions), 0) << actions;
        EXPECT_NE(mBuilder->GetLastError().find(message), std::string::npos) << mBuilder->GetLastError();
    }
}

// ---- Sliding groups ----

class SlidingTabbedGroupTest : public TabbedGroupTest
{
protected:
    SlidingTabbedGroupControlled* BuildSliding(const std::string& attributes)
    {
        mMode = &Parameter(3, "Mode", {"A", "B", "C", "D"});
        mMode->value = 0.0f;
        std::string components;
        std::string controllers;
        for (int i = 0; i < 4; ++i)
        {
            const std::string n = std::to_string(i);
            components += R"(<qnxtest-tab title="B)" + n + R"(" x="0" y="0" w="10" h="10"/>)";
            components += R"(<blurable-component title="Q)" + n + R"(" x="0" y="0" w="60" h="40"/>)";
            controllers += R"(<controller control="B)" + n + R"(" component="Q)" + n + R"("/>)";
        }
        const int built = Build(R"(<sliding_tabbed_group title="Tabs" )" + attributes + ">" + controllers +
                                    R"(<default param="Mode"/></sliding_tabbed_group>)",
                                components);
        EXPECT_EQ(built, 1) << mBuilder->GetLastError();
        return dynamic_cast<SlidingTabbedGroupControlled*>(Group("Tabs"));
    }
    void SetIndex(SlidingTabbedGroupControlled& group, int index)
    {
        mMode->value = static_cast<float>(index) / 3.0f;
        group.UpdateViewFromModel(3);
    }
    FakeParameter* mMode = nullptr;
};

TEST_F(SlidingTabbedGroupTest, SlideMovesBothPagesStepByStepAndAnnouncesTheEnd)
{
    SlidingTabbedGroupControlled* group = BuildSliding(R"(time-ms="300" horizontal-sliding="1" easing="Linear")");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetStepCount(), 6);
    EXPECT_TRUE(Find("Q0")->isVisible());
    EXPECT_FALSE(Find("Q2")->isVisible());
    Announcements announcements;
    announcements.Listen(*group);

    SetIndex(*group, 2);
    ASSERT_TRUE(group->IsSliding());
    EXPECT_FALSE(group->IsSlidingBackward());
    for (int k = 1; k <= 5; ++k)
    {
        group->Step();
        EXPECT_EQ(Find("Q0")->getX(), static_cast<int>(60.0f - 60.0f * static_cast<float>(k) / 6.0f - 60.0f)) << k;
        EXPECT_EQ(Find("Q2")->getX(), static_cast<int>(60.0f - 60.0f * static_cast<float>(k) / 6.0f)) << k;
        EXPECT_TRUE(Find("Q2")->isVisible());
        EXPECT_EQ(dynamic_cast<BlurableComponent*>(Find("Q2"))->GetBlurMode(), BlurableComponent::kHorizontal);
    }
    EXPECT_TRUE(announcements.got.empty());
    group->Step();
    EXPECT_FALSE(Find("Q0")->isVisible());
    EXPECT_EQ(dynamic_cast<BlurableComponent*>(Find("Q2"))->GetBlurMode(), BlurableComponent::kNone);
    EXPECT_EQ(announcements.got, std::vector<std::string>({"SwitchVisible 0", "ChangeFinishedForComponent 0"}));
    group->Step();
    EXPECT_FALSE(group->IsSliding());
    EXPECT_EQ(Find("Q2")->getPosition(), juce::Point<int>(0, 0));
    EXPECT_EQ(group->GetCurrentIndex(), 2);
    EXPECT_EQ(announcements.got.back(), "ChangeFinished");
}

TEST_F(SlidingTabbedGroupTest, DirectionFollowsTheIndexOrTheShorterWayAround)
{
    const std::tuple<const char*, int, bool> cases[] = {
        {R"(time-ms="300")", 3, false},
        {R"(time-ms="300" circular-order="1")", 3, true},
        {R"(time-ms="300" circular-order="1")", 1, false},
    };
    for (const auto& [attributes, target, backward] : cases)
    {
        SlidingTabbedGroupControlled* group = BuildSliding(attributes);
        ASSERT_NE(group, nullptr);
        SetIndex(*group, target);
        ASSERT_TRUE(group->IsSliding()) << attributes;
        EXPECT_EQ(group->IsSlidingBackward(), backward) << attributes << " to " << target;
        group->Step();
        // Vertical sliding: the heights give the offsets.
        const int expected = backward ? 40 / 6 - 40 : 40 - 40 / 6;
        EXPECT_NEAR(Find("Q" + std::to_string(target))->getY(), expected, 1) << attributes;
        EXPECT_EQ(Find("Q" + std::to_string(target))->getX(), 0);
    }
}

TEST_F(SlidingTabbedGroupTest, NewTargetDuringASlideRestartsFromTheArrivingPage)
{
    SlidingTabbedGroupControlled* group = BuildSliding(R"(time-ms="300" horizontal-sliding="1")");
    ASSERT_NE(group, nullptr);
    SetIndex(*group, 1);
    group->Step();
    SetIndex(*group, 1);
    EXPECT_EQ(group->GetTargetIndex(), 1) << "the same target keeps the slide";
    SetIndex(*group, 3);
    EXPECT_EQ(group->GetCurrentIndex(), 1);
    EXPECT_EQ(group->GetTargetIndex(), 3);
    EXPECT_TRUE(Find("Q1")->isVisible());
    EXPECT_FALSE(Find("Q0")->isVisible());
    for (int i = 0; i < 7; ++i)
        group->Step();
    EXPECT_FALSE(group->IsSliding());
    EXPECT_EQ(group->GetCurrentIndex(), 3);
}
} // namespace
