// Envelope and MSEG panel managers, the envelope tabbed group, the group dispatcher and the
// view-linked group.

#include "UIActionTestSupport.h"

#include "actions/layout/EnvelopePanelManager.h"
#include "actions/dispatch/GroupDispatcher.h"

#include <gtest/gtest.h>

using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using Korvane::JuceKorvaneLib::EnvelopeTabbedGroup;
using Korvane::JuceKorvaneLib::GroupDispatcher;
using Korvane::JuceKorvaneLib::MsegPanelManager;
using Korvane::JuceKorvaneLib::ViewLinkedGroup;
using UIActionTest::ActionWindow;
using UIActionTest::Lines;
using UIActionTest::RecorderAction;

namespace
{
std::string Panels(std::initializer_list<const char*> names)
{
    std::string text;
    for (const char* name : names)
        text += std::string("<smartcomponent title=\"") + name + "\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>";
    return text;
}

std::vector<bool> Shown(ActionWindow& window, std::initializer_list<const char*> names)
{
    std::vector<bool> shown;
    for (const char* name : names)
        shown.push_back(window.Find(name)->isVisible());
    return shown;
}

const std::vector<std::string> kFourItems {"a", "b", "c", "d"};
} // namespace

TEST(EnvelopePanelManagerAction, TheSelectorChoosesTheEnvelopeWhoseIndexChoosesThePanel)
{
    ActionWindow window;
    auto& model = window.Model();
    model.Add(1, "Sel", kFourItems, 0.0f);
    for (uint32_t id : {2u, 3u, 4u})
        model.Add(id, "Env" + std::to_string(id - 1), {"x", "y", "z", "w"}, 0.0f);
    ASSERT_EQ(window.Build(Panels({"P0", "P1", "P2"}), R"~(<envelopepanelmanager title="E" nb-env="3">
          <multiple_params param="Sel"/><multiple_params param="Env1"/><multiple_params param="Env2"/><multiple_params param="Env3"/>
          <panel name="P0"/><panel name="P1"/><panel name="P2"/></envelopepanelmanager>)~"),
              1)
        << window.Error();
    const auto panels = {"P0", "P1", "P2"};
    EXPECT_EQ(Shown(window, panels), std::vector<bool>({true, false, false})) << "the selector follows itself at 0";
    model.Set(1, 0.5f); // selector 2: envelope 2
    model.Set(3, 0.25f); // envelope 2 at index 1
    EXPECT_EQ(Shown(window, panels), std::vector<bool>({false, true, false}));
    model.Set(4, 0.5f);
    EXPECT_EQ(Shown(window, panels), std::vector<bool>({false, true, false})) << "envelope 3 is not followed";
    model.Set(2, 0.5f);
    model.Set(1, 0.25f); // back to envelope 1, at index 2
    EXPECT_EQ(Shown(window, panels), std::vector<bool>({false, false, true}));
    model.Set(2, 1.0f); // index 3: no panel
    EXPECT_EQ(Shown(window, panels), std::vector<bool>({false, false, false}));
}

TEST(EnvelopePanelManagerAction, ASelectorWithMoreItemsThanEnvelopesFollowsNothingPastThem)
{
    ActionWindow window;
    window.Model().Add(1, "Sel", {"a", "b", "c", "d", "e", "f"}, 1.0f);
    window.Model().Add(2, "Env1", {"x", "y", "z"}, 0.0f);
    ASSERT_EQ(window.Build(Panels({"P0", "P1", "P2"}), R"~(<envelopepanelmanager title="E" nb-env="1">
          <multiple_params param="Sel"/><multiple_params param="Env1"/>
          <panel name="P0"/><panel name="P1"/><panel name="P2"/></envelopepanelmanager>)~"),
              1)
        << window.Error();
    window.Model().Set(1, 1.0f);
    window.Model().Set(2, 0.5f);
    EXPECT_EQ(window.ActionOf<Korvane::JuceKorvaneLib::EnvelopePanelManager>("E")->GetSelectedEnv(), 4);
}

TEST(EnvelopePanelManagerAction, MsegShowsTheSecondPanelWhileTheValueIsAboveZero)
{
    ActionWindow window;
    window.Model().Add(1, "Sel", {"a", "b"}, 1.0f);
    window.Model().Add(2, "Mseg1", {}, 0.0f);
    ASSERT_EQ(window.Build(Panels({"Edit", "Draw", "Presets"}), R"~(<msegpanelmanager title="M" nb-envs="1">
          <multiple_params param="Sel"/><multiple_params param="Mseg1"/>
          <panel name="Edit"/><panel name="Draw"/><presets name="Presets"/></msegpanelmanager>)~"),
              1)
        << window.Error();
    const auto names = {"Edit", "Draw", "Presets"};
    EXPECT_EQ(Shown(window, names), std::vector<bool>({true, false, true}));
    window.Model().Set(2, 0.01f);
    EXPECT_EQ(Shown(window, names), std::vector<bool>({false, true, false}));
    EXPECT_EQ(window.ActionOf<MsegPanelManager>("M")->GetCurrentState(), 1);
}

TEST(EnvelopePanelManagerAction, EnvelopeTabbedGroupSplitsTheThirdChoiceBySync)
{
    ActionWindow window;
    window.Model().Add(1, "Shape", {"adsr", "ar", "free", "more"}, 0.0f);
    window.Model().Add(2, "Sync", {}, 0.0f);
    ASSERT_EQ(window.Build(Panels({"E0", "E1", "E2", "E3"}), R"~(<env_tabbed_group title="G">
          <multiple_params param="Shape"/><multiple_params param="Sync"/>
          <envelope component="E0"/><envelope component="E1"/><envelope component="E2"/><envelope component="E3"/>
          </env_tabbed_group>)~"),
              1)
        << window.Error();
    const auto names = {"E0", "E1", "E2", "E3"};
    EXPECT_EQ(Shown(window, names), std::vector<bool>({true, false, false, false}));
    window.Model().Set(2, 0.7f);
    window.Model().Set(1, 0.5f); // index 2
    EXPECT_EQ(Shown(window, names), std::vector<bool>({false, false, false, true}));
    window.Model().Set(2, 0.2f);
    EXPECT_EQ(Shown(window, names), std::vector<bool>({false, false, true, false}));
    window.Model().Set(1, 0.25f); // index 1
    window.Model().Set(2, 0.9f);
    EXPECT_EQ(Shown(window, names), std::vector<bool>({false, true, false, false})) << "sync matters only on the third";
}

TEST(EnvelopePanelManagerAction, FewerPanelsThanChoicesShowNothingForTheMissingOnes)
{
    ActionWindow window;
    window.Model().Add(1, "Shape", {"a", "b", "c"}, 1.0f);
    ASSERT_EQ(window.Build(Panels({"E0"}), R"~(<env_tabbed_group title="G" param="Shape" synced-param="0">
          <envelope component="E0"/></env_tabbed_group>)~"),
              1)
        << window.Error();
    EXPECT_FALSE(window.Find("E0")->isVisible());
    EXPECT_EQ(window.ActionOf<EnvelopeTabbedGroup>("G")->GetCurrentPanel(), 2);
}

TEST(EnvelopePanelManagerAction, ConfigurationErrors)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"~(<envelopepanelmanager title="E" nb-env="2" param="Sel"/>)~",
         "[Envelope Panel Manager] Wrong number of parameters, expected : 3, actual : 1"},
        {R"~(<envelopepanelmanager title="E" param="Sel"><panel name="Z"/></envelopepanelmanager>)~",
         "[Env Panel Manager] Component Z does not exist."},
        {R"~(<envelopepanelmanager title="E" param="Sel"><panel name="P0"/><panel name="P0"/><panel name="P0"/>
             <panel name="P0"/></envelopepanelmanager>)~",
         "[Envelope Panel Manager] Trying to have more than 3 panels."},
        {R"~(<msegpanelmanager title="M" param="Sel"><presets name="P0"/><presets name="P0"/><presets name="P0"/></msegpanelmanager>)~",
         "[Envelope Panel Manager] Trying to have more than 2 presets."},
        {R"~(<msegpanelmanager title="M" param="Sel"><panel name="Z"/></msegpanelmanager>)~",
         "[Mseg Panel Manager] Component Z does not exist."},
        {R"~(<env_tabbed_group title="G" param="Sel"/>)~", "[Envelope tabbed group] Wrong number of parameters, expected : 2, actual : 1"},
        {R"~(<env_tabbed_group title="G" param="Sel" synced-param="0"><envelope component="Z"/></env_tabbed_group>)~",
         "[EnvTabbedGroup] Component Z does not exist."},
        {R"~(<env_tabbed_group title="G" param="Sel" synced-param="0"><envelope/></env_tabbed_group>)~",
         "Attribute (component) required not defined"},
    };
    for (const auto& [element, message] : cases)
    {
        ActionWindow window;
        window.Model().Add(1, "Sel", {"a", "b"});
        EXPECT_EQ(window.Build(Panels({"P0"}), element), 0) << element;
        EXPECT_NE(window.Error().find(message), std::string::npos) << element << "\n" << window.Error();
    }
}

// ---- Group dispatcher ----

namespace
{
class GroupDispatcherTest : public ::testing::Test
{
protected:
    void Build(int items = 5)
    {
        std::vector<std::string> groups;
        for (int i = 0; i < items; ++i)
            groups.push_back("g" + std::to_string(i));
        mWindow.Model().Add(1, "N1", groups, 0.0f);
        mWindow.Model().Add(2, "N2", groups, 0.0f);
        ASSERT_EQ(mWindow.Build(Panels({"C1", "C1b", "C2"}), R"~(<qnxtest-recorder title="R"/>
              <group_dispatcher title="GD">
                <node name="one" param="N1"><component name="C1"/><component name="C1b"/></node>
                <node name="two" param="N2"><component name="C2"/></node></group_dispatcher>
              <connect src="GD" signal="GroupIsEmpty" dest="R" slot="int_empty"/>
              <connect src="GD" signal="GroupIsNonEmpty" dest="R" slot="int_filled"/>
              <connect src="GD" signal="SelectGroup" dest="R" slot="int_select"/>
              <connect src="GD" signal="GroupChanged" dest="R" slot="intint_changed"/>)~"),
                  1)
            << mWindow.Error();
        mDispatcher = mWindow.ActionOf<GroupDispatcher>("GD");
        Recorder().Take();
    }
    RecorderAction& Recorder() { return *mWindow.ActionOf<RecorderAction>("R"); }
    void Click(const char* name)
    {
        SmartComponent* component = mWindow.Find(name);
        mDispatcher->onSmartComponentClicked(component, Korvane::JuceKorvaneLib::Tests::MouseEventOn(*component));
    }
    template <typename... Args>
    void Call(const std::string& slot, Args... args)
    {
        Korvane::JuceKorvaneLib::Tests::CallSlot(*mDispatcher, slot, args...);
    }
    ActionWindow mWindow;
    GroupDispatcher* mDispatcher = nullptr;
};
} // namespace

TEST_F(GroupDispatcherTest, ClicksPutNodesInAndOutOfTheCurrentGroup)
{
    Build();
    Call("CurrentGroupNumberChanged", 2);
    Click("C1b");
    EXPECT_FLOAT_EQ(mWindow.Model().Find(1)->value, 0.5f) << "group 2 of 5 items";
    EXPECT_EQ(mWindow.Find("C1")->mBorderColour, GroupDispatcher::GroupColour(2));
    EXPECT_EQ(mDispatcher->GetGroupCount(2), 1);
    const Lines events = Recorder().Take();
    EXPECT_NE(std::find(events.begin(), events.end(), "intint_changed 0 2"), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "int_filled 2"), events.end());

    Click("C1");
    EXPECT_FLOAT_EQ(mWindow.Model().Find(1)->value, 0.0f) << "a node already in the group leaves it";
    EXPECT_EQ(mDispatcher->GetGroupCount(2), 0);
    EXPECT_EQ(mWindow.Find("C1")->mBorderColour, juce::Colour(GroupDispatcher::kUngroupedColour));

    Call("CurrentGroupNumberChanged", 0);
    Click("C2");
    EXPECT_FLOAT_EQ(mWindow.Model().Find(2)->value, 0.0f) << "current group 0 takes the node out";
}

TEST_F(GroupDispatcherTest, ClearingAGroupEmptiesItAndSelectsNone)
{
    Build();
    mWindow.Model().Set(1, 0.75f); // group 3
    mWindow.Model().Set(2, 0.75f);
    Recorder().Take();
    Call("ClearGroupInt", 3);
    EXPECT_FLOAT_EQ(mWindow.Model().Find(1)->value, 0.0f);
    EXPECT_FLOAT_EQ(mWindow.Model().Find(2)->value, 0.0f);
    const Lines events = Recorder().Take();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2], "int_empty 3");
    EXPECT_EQ(events.back(), "int_select 0");
    Call("ClearGroupInt", 1); // an empty group still reports
    EXPECT_EQ(Recorder().Take(), Lines({"int_empty 1", "int_select 0"}));
}

TEST_F(GroupDispatcherTest, GroupsOutsideZeroToFourAreLoggedNotThrown)
{
    Build();
    Korvane::JuceKorvaneLib::Tests::LogCapture log;
    EXPECT_NO_THROW(Call("ClearGroupInt", 7));
    EXPECT_NO_THROW(Call("ClearGroupInt", -1));
    EXPECT_NO_THROW(Call("CurrentGroupNumberChanged", 9));
    EXPECT_EQ(mDispatcher->GetCurrentGroup(), 0);
    EXPECT_NO_THROW(Call("ClearGroup"));
    EXPECT_NO_THROW(Call("RefreshGroup", 2));
    EXPECT_NO_THROW(Call("RefreshGroup", -1));
    EXPECT_TRUE(log.Contains("no group 7")) << log.All();
    EXPECT_EQ(Recorder().Take().back(), "int_select 0") << "group 0 (the current one) is cleared";
}

TEST_F(GroupDispatcherTest, EditModeEnablesTheComponentsAndWhitensUngroupedBorders)
{
    Build();
    Call("EditModeChanged", 1);
    Call("CurrentGroupNumberChanged", 1);
    EXPECT_TRUE(mWindow.Find("C2")->isEnabled());
    EXPECT_EQ(mWindow.Find("C2")->mBorderColour, juce::Colour(GroupDispatcher::kEditModeColour));
    Call("EditModeChanged", 0);
    EXPECT_FALSE(mWindow.Find("C2")->isEnabled());
    EXPECT_EQ(mWindow.Find("C2")->mBorderColour, juce::Colour(GroupDispatcher::kUngroupedColour));
}

TEST_F(GroupDispatcherTest, ANodeComponentThatGoesIsForgotten)
{
    Build();
    Call("EditModeChanged", 1);
    mWindow.Root().DeleteChildComponent(mWindow.Find("C1"));
    EXPECT_EQ(mDispatcher->GetNodes()[0].components.size(), 1u);
    Call("CurrentGroupNumberChanged", 3);
    Click("C1b");
    EXPECT_FLOAT_EQ(mWindow.Model().Find(1)->value, 0.75f);
}

TEST(GroupDispatcherAction, NodesWithMoreThanFiveGroupsOrMissingPartsAreRefused)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"~(<group_dispatcher title="GD"><node name="n" param="Six"/></group_dispatcher>)~",
         "a node has at most 5 (no group and groups 1 to 4)"},
        {R"~(<group_dispatcher title="GD"><node name="n"/></group_dispatcher>)~",
         "[Group Dispatcher] GD : The node n does not have a parameter "},
        {R"~(<group_dispatcher title="GD"><node name="n" param="Five"><component name="Z"/></node></group_dispatcher>)~",
         "[Group Dispatcher] GD : Child component Z of node n does not exist."},
    };
    for (const auto& [element, message] : cases)
    {
        ActionWindow window;
        window.Model().Add(1, "Six", {"0", "1", "2", "3", "4", "5"});
        window.Model().Add(2, "Five", {"0", "1", "2", "3", "4"});
        EXPECT_EQ(window.Build(Panels({"C1"}), element), 0) << element;
        EXPECT_NE(window.Error().find(message), std::string::npos) << element << "\n" << window.Error();
    }
}

// ---- View-linked group ----

namespace
{
class ViewLinkedGroupTest : public ::testing::Test
{
protected:
    ViewLinkedGroup* Build(const char* mode, const char* suspend = "")
    {
        for (uint32_t id : {1u, 2u, 3u, 4u})
            if (mWindow.Model().Find(id) == nullptr)
                mWindow.Model().Add(id, std::string(1, static_cast<char>('A' + id - 1)));
        const std::string element = std::string(R"~(<view_linked_group title="V" mode=")~") + mode + "\" suspend-link=\"" +
                                    suspend + R"~("><multiple_params param="A"/><multiple_params param="B"/><multiple_params param="C"/><multiple_params param="D"/></view_linked_group>)~";
        EXPECT_EQ(mWindow.Build("", element), 1) << mWindow.Error();
        auto* group = mWindow.ActionOf<ViewLinkedGroup>("V");
        for (int index : {0, 1, 2})
            Korvane::JuceKorvaneLib::Tests::CallSlot(*group, "ChangeGroupValue", index, 2);
        return group;
    }
    float Value(uint32_t id) { return mWindow.Model().Find(id)->value; }
    ActionWindow mWindow;
};
} // namespace

TEST_F(ViewLinkedGroupTest, CopyModeGivesTheGroupTheSameValue)
{
    Build("copy");
    mWindow.Model().Set(1, 0.3f);
    EXPECT_FLOAT_EQ(Value(2), 0.3f);
    EXPECT_FLOAT_EQ(Value(3), 0.3f);
    mWindow.Model().Set(4, 0.9f);
    EXPECT_FLOAT_EQ(Value(1), 0.3f) << "group 0 moves nothing";
}

TEST_F(ViewLinkedGroupTest, OffsetModeKeepsTheDistancesBeyondTheEnds)
{
    mWindow.Model().Add(1, "A", {}, 0.5f);
    mWindow.Model().Add(2, "B", {}, 0.9f);
    mWindow.Model().Add(3, "C", {}, 0.5f);
    mWindow.Model().Add(4, "D", {}, 0.0f);
    auto* group = Build("offset");
    mWindow.Model().Set(1, 0.5f);
    mWindow.Model().Find(2)->value = 0.9f;
    mWindow.Model().Set(1, 0.7f);
    EXPECT_FLOAT_EQ(Value(2), 1.0f);
    EXPECT_NEAR(group->GetLastValue(2), 1.1f, 1e-5f);
    mWindow.Model().Set(1, 0.5f);
    EXPECT_NEAR(Value(2), 0.9f, 1e-5f);
}

TEST_F(ViewLinkedGroupTest, HeldModifierOrSlotSuspendsTheLinks)
{
    auto* group = Build("copy", "shift");
    bool shift = true;
    group->SetModifierSource([&shift] {
        return juce::ModifierKeys(shift ? juce::ModifierKeys::shiftModifier : 0);
    });
    mWindow.Model().Set(1, 0.4f);
    EXPECT_FLOAT_EQ(Value(2), 0.0f);
    shift = false;
    Korvane::JuceKorvaneLib::Tests::CallSlot(*group, "SuspendLinks", 1);
    mWindow.Model().Set(1, 0.6f);
    EXPECT_FLOAT_EQ(Value(2), 0.0f);
    Korvane::JuceKorvaneLib::Tests::CallSlot(*group, "SuspendLinks", 0);
    mWindow.Model().Set(1, 0.8f);
    EXPECT_FLOAT_EQ(Value(2), 0.8f);
}
