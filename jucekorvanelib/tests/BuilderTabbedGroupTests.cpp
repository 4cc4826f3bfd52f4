// Tabbed groups of the actions section: the builder wires their buttons and pages, the group
// switches pages, remembers the previous tab and announces each change.

#include "BuilderTestLayouts.h"
#include "DeclarativeUITestSupport.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/SignalConnector.h"
#include "actions/TabbedGroup.h"
#include "widgets/Button.h"

#include <gtest/gtest.h>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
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

void Call(Slots& slots, const std::string& name)
{
    SignalInfo info;
    ASSERT_TRUE(slots.GetSlot(name, info)) << name;
    boost::any_cast<std::function<void()>>(info.value)();
}

void Call(Slots& slots, const std::string& name, int value)
{
    SignalInfo info;
    ASSERT_TRUE(slots.GetSlot(name, info)) << name;
    boost::any_cast<std::function<void(int)>>(info.value)(value);
}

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
    int Build(const std::string& actions)
    {
        return mBuilder->BuildUI(mFolder.Write("gui.xml", Layout(R"(<components x="0" y="0">
            <qnxtest-tab title="T0" x="0" y="0" w="10" h="10"/><qnxtest-tab title="T1" x="0" y="0" w="10" h="10"/>
            <qnxtest-tab title="T2" x="0" y="0" w="10" h="10"/>
            <smartcomponent title="P0" x="0" y="0" w="10" h="10"/><smartcomponent title="P1" x="0" y="0" w="10" h="10"/>
            <smartcomponent title="P2" x="0" y="0" w="10" h="10"/><smartcomponent title="S" x="0" y="0" w="10" h="10"/>
            <smartcomponent title="Off" x="0" y="0" w="10" h="10"/></components><actions>)" + actions + "</actions>")));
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
    Call(*group, "SetPrevious");
    EXPECT_TRUE(Tab(0)->GetToggleState());
    EXPECT_TRUE(Find("P0")->isVisible());
    EXPECT_EQ(announcements.got.front(), "SwitchVisible 0");
    announcements.got.clear();
    Call(*group, "SetPrevious");
    EXPECT_TRUE(announcements.got.empty());

    EXPECT_EQ(BuilderTest::ErrorText([&] { Call(*group, "SetActive", 5); }),
              "Idx 5 not valid for tabbed button group Tabs");
    Call(*group, "SetActivePage_T1");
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
    Call(*group, "SetActive", 1);
    EXPECT_TRUE(Find("P0")->isVisible());
    EXPECT_FALSE(Find("Off")->isVisible());
    Call(*group, "SetActive", -3); // no index is out of range here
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
} // namespace
