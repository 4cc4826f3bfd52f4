// The SysEx component tree of a keyboard's screens: display throttle, visibility and event
// dispatch, buttons, tab groups, the description builder, the third-generation browser, its
// widgets, lists, popups and control screens (a manager of its own, on a manual clock).

#include "midi/KeyboardTreeSupport.h"

#include <Midi/Controllers/Clavix3/CX3Browser.h>
#include <Midi/Controllers/Clavix3/CX3ListView.h>
#include <Midi/Controllers/Clavix3/CX3Widgets.h>
#include <Midi/Controllers/Clavix3/Screens/CX3Screens.h>
#include <Midi/Controllers/SysexButton.h>
#include <Midi/Controllers/SysexTabGroup.h>

#include <testing/LogCapture.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace
{
// By name, not the whole helper namespace: its recording manager would meet the file-local ones
// of the tests batched with this file.
using KeyboardTest::Description;
using KeyboardTest::KeyboardTree;
using namespace Korvane::WrapperLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;

/// A component that counts its displays.
class CountingComponent : public SysexComponent
{
public:
    using SysexComponent::SysexComponent;
    void DisplayImpl() override { ++mDisplays; }
    int mDisplays = 0;
};

TEST(KeyboardComponents, DisplaysAreThrottledAndHidingDropsAPendingOne)
{
    ManualKeyboardClock clock;
    SysexComponent root("Root");
    auto& counted = static_cast<CountingComponent&>(root.AddChild(std::make_unique<CountingComponent>("C")));
    counted.SetClock(clock);
    counted.Display(false);
    EXPECT_EQ(counted.mDisplays, 0) << "before its children are built a component only logs";
    counted.OnChildrenBuilt();
    root.OnChildrenBuilt();
    counted.Display(false);
    counted.Display(false);
    counted.Display(false);
    EXPECT_EQ(counted.mDisplays, 1) << "the first request is shown at once";
    clock.Advance(SysexComponent::kThrottleMs);
    EXPECT_EQ(counted.mDisplays, 2) << "the others collapse into one when the throttle ends";
    clock.Advance(SysexComponent::kThrottleMs);
    EXPECT_EQ(counted.mDisplays, 2);

    counted.Display(false);
    counted.Display(false); // pending
    counted.SetVisibleFlag(false);
    clock.Advance(200);
    EXPECT_EQ(counted.mDisplays, 3) << "hiding stops the timer: the pending display is dropped";
    counted.SetVisibleFlag(true);
    EXPECT_EQ(counted.mDisplays, 4) << "shown again, the next request is carried out at once";
}

TEST(KeyboardComponents, EventsGoToTheFirstVisibleConsumerInDocumentOrder)
{
    KeyboardTree tree;
    ASSERT_TRUE(tree.Build(Description("<cx3_button title=\"NoIndex\"/><cx3_button title=\"First\" index=\"2\" monostable=\"1\"/>"
                                       "<cx3_button title=\"Second\" index=\"2\"/>")));
    std::vector<std::string> seen;
    std::vector<boost::signals2::scoped_connection> connections;
    for (const char* title : {"First", "Second"})
    {
        auto* button = tree.Find<SysexButton>(title);
        ASSERT_NE(button, nullptr);
        SignalInfo info;
        const std::string name = title;
        for (const char* signal : {"ToggleStatus", "ButtonPressed"})
        {
            ASSERT_TRUE(button->GetSignal(signal, info));
            const std::string tag = name + " " + signal;
            connections.emplace_back(boost::any_cast<IntSignal*>(info.value)->connect([&seen, tag](int v) {
                seen.push_back(tag + " " + std::to_string(v));
            }));
        }
        for (const char* signal : {"ToggleOn", "ToggleOff"})
        {
            ASSERT_TRUE(button->GetSignal(signal, info));
            const std::string tag = name + " " + signal;
            connections.emplace_back(boost::any_cast<VoidSignal*>(info.value)->connect([&seen, tag] { seen.push_back(tag); }));
        }
    }
    EXPECT_TRUE(tree.Dispatch(SysexEvent::ScreenButton(2, true)));
    EXPECT_TRUE(tree.Dispatch(SysexEvent::ScreenButton(2, false)));
    EXPECT_FALSE(tree.Dispatch(SysexEvent::ScreenButton(5, true))) << "no button has that index";
    EXPECT_EQ(seen, (std::vector<std::string> {"First ToggleStatus 1", "First ToggleOn", "First ToggleStatus 0",
                                               "First ToggleOff", "First ButtonPressed 1", "First ButtonPressed 0"}));
    tree.Find<SysexButton>("First")->SetVisibleFlag(false);
    seen.clear();
    EXPECT_TRUE(tree.Dispatch(SysexEvent::ScreenButton(2, true)));
    EXPECT_TRUE(tree.Dispatch(SysexEvent::ScreenButton(2, true)));
    EXPECT_FALSE(tree.Find<SysexButton>("Second")->GetToggleState()) << "a toggle pressed twice ends off";
    EXPECT_EQ(seen.front(), "Second ToggleStatus 1");
}

TEST(KeyboardComponents, ColourSlotsAndVisibilitySlots)
{
    KeyboardTree tree;
    ASSERT_TRUE(tree.Build(Description("<cx3_screen2l title=\"S\" text-l1=\"One\"/>")));
    auto* screen = tree.Find<CX3Screen2L>("S");
    ASSERT_NE(screen, nullptr);
    tree.mClock.Advance(100);
    tree.Take();
    SignalInfo slot;
    ASSERT_TRUE(screen->GetSlot("SetColor", slot));
    boost::any_cast<SlotOf<e_void_string>>(slot.value)("");
    EXPECT_TRUE(tree.Take().empty()) << "an empty colour only clears it";
    ASSERT_TRUE(screen->GetSlot("HideComponent", slot));
    boost::any_cast<SlotOf<e_void_int>>(slot.value)(1);
    EXPECT_FALSE(screen->IsEffectivelyVisible());
    ASSERT_TRUE(screen->GetSlot("ShowComponent", slot));
    boost::any_cast<SlotOf<e_void_int>>(slot.value)(1);
    EXPECT_EQ(tree.Take(), (std::vector<std::string> {"0C 00 4F 6E 65 00 01 00 00 03 00 04 00 00"}));
}

// ----- The description builder ------------------------------------------------------------------

TEST(KeyboardDescriptions, ConstantsFollowTheirRules)
{
    struct Case
    {
        const char* constants;
        bool built;
        const char* logged;
    };
    const Case cases[] = {
        {"<double name=\"A\" value=\"2\"/><double name=\"B\" value=\"A * 3\"/>", true, nullptr},
        {"<double name=\"A\" value=\"1\"/><double name=\"A\" value=\"2\"/>", false, "Conflict in constant names: `A`"},
        {"<double name=\"A\" value=\"1\"/><double name=\"A\" value=\"2\" ignore-if-exists=\"1\"/>", true, nullptr},
        {"<double name=\"IS_TESSERINE\" value=\"1\"/>", false, "Conflict in constant names"},
        {"<double name=\"A B\" value=\"1\"/>", false, "Constant `A B` is not valid"},
        {"<string name=\"TEXT\" value=\"x\"/><string name=\"TEXTS\" value=\"y\"/>", false,
         "Conflict in string constant names (one is a substring of the other): TEXTS vs TEXT "},
        {"<string name=\"TEXT\" value=\"x\"/><string name=\"TEXT\" value=\"y\" ignore-if-exists=\"1\"/>", true, nullptr},
        {"<color name=\"RED\" value=\"FFFF0000\"/><color name=\"DARKRED\" value=\"FF800000\"/>", false,
         "Conflict in color constant names"},
        {"<xmlfile/>", false, "No support for xmlfile in constants node."},
    };
    for (const Case& c : cases)
    {
        QnxTest::LogCapture log({"controllers"});
        KeyboardTree tree;
        EXPECT_EQ(tree.Build(Description("", "", c.constants)), c.built) << c.constants;
        if (c.logged != nullptr)
        {
            EXPECT_EQ(log.Count(c.logged), 1) << c.constants << "\n" << log.All();
        }
    }
}

TEST(KeyboardDescriptions, ConditionsAndLoopsBuildTheirChildren)
{
    KeyboardTree tree;
    ASSERT_TRUE(tree.Build(Description(
        "<if constant=\"IS_TESSERINE\"><cx3_button title=\"Tesserine\"/></if>"
        "<if constant=\"ONE_AND_HALF\"><cx3_button title=\"Holds\"/></if>"
        "<if constant=\"TWO\"><cx3_button title=\"Two\"/></if>"
        "<if constant=\"TWO\" positive_or_negative=\"1\"><cx3_button title=\"Positive\"/></if>"
        "<if constant=\"NEGATIVE\" positive_or_negative=\"1\"><cx3_button title=\"Negative\"/></if>"
        "<for src=\"N\" from=\"1\" to=\"3\"><cx3_button title=\"Button N\" index=\"N\"/></for>",
        "", "<double name=\"ONE_AND_HALF\" value=\"1.5\"/><double name=\"TWO\" value=\"2\"/><double name=\"NEGATIVE\" value=\"-1\"/>")));
    for (const auto& [title, present] : std::vector<std::pair<std::string, bool>> {
             {"Tesserine", false}, {"Holds", true}, {"Two", false}, {"Positive", true}, {"Negative", false},
             {"Button 1", true}, {"Button 3", true}, {"Button 4", false}})
        EXPECT_EQ(tree.Find<SysexComponent>(title) != nullptr, present) << title;
    EXPECT_EQ(tree.Find<SysexButton>("Button 2")->GetIndex(), 2u);
}

TEST(KeyboardDescriptions, TheAuthoredDescriptionBuildsItsBrowserWithoutAnError)
{
    std::ifstream in(std::string(QNX_SOURCE_DIR) + "/resources/controllers/browser/Clavix mk3-generated.xml");
    std::ostringstream text;
    text << in.rdbuf();
    ASSERT_FALSE(text.str().empty());
    QnxTest::LogCapture log({"controllers"});
    KeyboardTree tree;
    ASSERT_TRUE(tree.Build(text.str())) << log.All();
    EXPECT_NE(tree.Browser(), nullptr);
    EXPECT_NE(tree.Find<SysexComponent>("Page 6"), nullptr) << "the loop made every page button";
    EXPECT_EQ(log.All().find("| error"), std::string::npos) << log.All();
}

TEST(KeyboardDescriptions, BadDescriptionsFailWithOneLogLineAndNoBrowserIsNoTree)
{
    struct Case
    {
        std::string xml;
        const char* logged;
    };
    const Case cases[] = {
        {"", "[SYXML] Error on parse file test.xml"},
        {"<notxml", "[SYXML] Error on parse file test.xml"},
        {"<other/>", " Error on opening XML document test.xml"},
        {"<rootnode/>", "Node (syxcomponents) required not defined"},
        {Description("<unknown_thing title=\"U\"/>"), "Cannot create component with tag unknown_thing: tag not recognized"},
        {Description("<syxcomponent title=\"A\"/><syxcomponent title=\"B\"><syxcomponent title=\"A\"/></syxcomponent>"),
         "[SYXML] Component A already found."},
        {"<rootnode><syxcomponents><cx3_screen2l title=\"Early\"/><cx3_browser title=\"B\"/></syxcomponents></rootnode>",
         "[SYXML] Controller browser not initialized "},
        {Description("", "<connect signal=\"Nope\" src=\"Browser\" slot=\"UndoState\" dest=\"Browser\"/>"),
         "[SYXML] Cannot connect signal Nope from component  (Browser) to slot UndoState for component (Browser)"},
        {Description("", "<connect signal=\"StateChanged\" src=\"Nobody\" slot=\"UndoState\" dest=\"Browser\"/>"),
         "[SYXML] 'Nobody' not found in components and actions."},
        {Description("", "<multi_connect signal=\"Shown\" slot=\"DisplayScreen\"><src name=\"Browser\"/></multi_connect>"),
         "[SYXML][multi_connect] Missing sources or destinations"},
        {Description("", "<weird title=\"W\"/>"), "[SYXML] Unsupported action weird title = W"},
    };
    for (const Case& c : cases)
    {
        QnxTest::LogCapture log({"controllers"});
        KeyboardTree tree;
        EXPECT_FALSE(tree.Build(c.xml)) << c.xml;
        EXPECT_EQ(log.Count(c.logged), 1) << c.xml << "\n" << log.All();
    }
}

TEST(KeyboardDescriptions, ConnectionsReachTitlesAndMultiConnectSkipsItself)
{
    QnxTest::LogCapture log({"controllers"});
    KeyboardTree tree;
    ASSERT_TRUE(tree.Build(Description(
        "<cx3_screen2l title=\"A\"/><cx3_screen2l title=\"B\"/><cx3_button title=\"Go\" index=\"0\" monostable=\"1\"/>",
        "<multi_connect signal=\"ToggleOn\" slot=\"SetLineText('hello', 0)\"><src name=\"Go\"/><dest name=\"A\"/><dest name=\"B\"/>"
        "<dest name=\"Go\"/></multi_connect>")))
        << "the button is not connected to itself (it has no such slot)\n" << log.All();
    tree.Dispatch(SysexEvent::ScreenButton(0, true));
    EXPECT_EQ(tree.Find<CX3Screen2L>("A")->GetLine(0).mText, "hello");
    EXPECT_EQ(tree.Find<CX3Screen2L>("B")->GetLine(0).mText, "hello");
}

// ----- Tab groups -----------------------------------------------------------------------------------

std::string TabGroupXml(const std::string& extra, const std::string& defaultIndex = "0")
{
    return Description("<cx3_button title=\"T0\" index=\"0\"/><cx3_button title=\"T1\" index=\"1\"/>"
                       "<syxcomponent title=\"P0\"/><syxcomponent title=\"P1\"/><syxcomponent title=\"Shared\"/>",
                       "<tab_group title=\"Tabs\" " + extra + "><default index=\"" + defaultIndex + "\"/>"
                       "<controller control=\"T0\"><component name=\"P0\"/><component name=\"Shared\"/></controller>"
                       "<controller control=\"T1\"><component name=\"P1\"/><component name=\"Shared\"/></controller>"
                       "</tab_group>");
}

TEST(KeyboardTabGroups, TheResetShowsTheDefaultStatesComponentsAndButtonsSwitchStates)
{
    KeyboardTree tree;
    ASSERT_TRUE(tree.Build(TabGroupXml("")));
    auto* group = dynamic_cast<SysexTabGroup*>(tree.mShared.mActions.at("Tabs"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetCurrentState(), 0u);
    // A component of the default state that another state shares too stays shown.
    EXPECT_TRUE(tree.Find<SysexComponent>("Shared")->GetVisibleFlag());
    EXPECT_TRUE(tree.Find<SysexComponent>("P0")->GetVisibleFlag());
    EXPECT_FALSE(tree.Find<SysexComponent>("P1")->GetVisibleFlag());
    EXPECT_TRUE(tree.Find<SysexButton>("T0")->GetToggleState());

    tree.Dispatch(SysexEvent::ScreenButton(1, true));
    EXPECT_EQ(group->GetCurrentState(), 1u);
    EXPECT_FALSE(tree.Find<SysexComponent>("P0")->GetVisibleFlag());
    EXPECT_TRUE(tree.Find<SysexComponent>("Shared")->GetVisibleFlag()) << "in both states: left alone";
    EXPECT_FALSE(tree.Find<SysexButton>("T0")->GetToggleState());
    // The active state's button cannot switch it off without an all-off state.
    tree.Dispatch(SysexEvent::ScreenButton(1, true));
    EXPECT_EQ(group->GetCurrentState(), 1u);
    EXPECT_TRUE(tree.Find<SysexButton>("T1")->GetToggleState());
}

TEST(KeyboardTabGroups, SlotsStepWithoutWrappingAndBadDefaultsAreLogged)
{
    KeyboardTree tree;
    QnxTest::LogCapture log({"controllers"});
    ASSERT_TRUE(tree.Build(TabGroupXml("all-off-idx=\"0\"", "5")));
    auto* group = dynamic_cast<SysexTabGroup*>(tree.mShared.mActions.at("Tabs"));
    EXPECT_EQ(group->GetCurrentState(), SysexTabGroup::kNoState);
    EXPECT_EQ(log.Count("Tabs - Trying to set a state that doesn't exists : 5"), 1);
    SignalInfo slot;
    ASSERT_TRUE(group->GetSlot("Next", slot));
    const auto next = boost::any_cast<SlotOf<e_void_void>>(slot.value);
    ASSERT_TRUE(group->GetSlot("Prev", slot));
    const auto previous = boost::any_cast<SlotOf<e_void_void>>(slot.value);
    next();
    EXPECT_EQ(group->GetCurrentState(), 0u) << "from no state, Next makes state 0 current";
    previous();
    EXPECT_EQ(group->GetCurrentState(), 0u);
    next();
    next();
    EXPECT_EQ(group->GetCurrentState(), 1u);
    // With an all-off state, switching the active button off goes there.
    tree.Dispatch(SysexEvent::ScreenButton(1, true));
    EXPECT_EQ(group->GetCurrentState(), 0u);
}

// ----- The third-generation browser and its widgets ------------------------------------------------

TEST(KeyboardThirdGeneration, ButtonsSendTheirPropertyMessages)
{
    KeyboardTree tree;
    ASSERT_TRUE(tree.Build(Description(
        "<cx3_button title=\"Load\" index=\"0\" text=\"Load\"/>"
        "<cx3_button title=\"Long\" index=\"1\" text=\"ABCDEFGHIJKL\"/>"
        "<cx3_button title=\"Icon\" index=\"2\" icon=\"search\" style=\"on\"/>"
        "<cx3_button title=\"Active\" index=\"3\" icon-active=\"validate\" text=\"A\"/>"
        "<cx3_button title=\"Nine\" index=\"8\"/>")));
    EXPECT_TRUE(tree.Take().empty()) << "nothing is shown while the tree is built";
    tree.Browser()->Display(true);
    const std::vector<std::string> sent = tree.Take();
    const auto has = [&sent](const std::string& bytes) { return std::find(sent.begin(), sent.end(), bytes) != sent.end(); };
    EXPECT_TRUE(has("01 00 01 00 01 01 00 02 00 00 05 4C 6F 61 64 00 06 00")) << ::testing::PrintToString(sent);
    EXPECT_TRUE(has("02 00 01 00 01 01 00 02 00 00 05 41 42 43 44 45 46 47 48 49 4A 00 06 00")) << "cut to 10 bytes";
    EXPECT_TRUE(has("03 00 0B 00 02 00 00 03 14 00"));
    auto* active = tree.Find<CX3SysexButton>("Active");
    active->SetToggleState(true, false);
    tree.mClock.Advance(100);
    EXPECT_EQ(tree.Take().back(), "04 00 01 00 01 01 00 02 00 00 03 0F 00 05 41 00 06 00")
        << "icon-active alone keeps the layout without icon and shows the active icon";
    // A hidden built button clears its place on the keyboard.
    tree.Find<CX3SysexButton>("Icon")->SetVisibleFlag(false);
    EXPECT_EQ(tree.Take(), (std::vector<std::string> {"03 00 00 00"}));
}

TEST(KeyboardThirdGeneration, TwoLineScreensChooseTheirCommandByIcons)
{
    KeyboardTree tree;
    ASSERT_TRUE(tree.Build(Description("<cx3_screen2l title=\"Right\" text-l1=\"A\" icon-right=\"edit\"/>"
                                       "<cx3_screen2l title=\"Both\" text-l1=\"A\" icon-left=\"settings\" icon-right=\"edit\"/>")));
    tree.Browser()->Display(true);
    const std::vector<std::string> sent = tree.Take();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], "0C 00 41 00 01 00 00 03 00 04 00 00") << "a right icon alone is not shown";
    EXPECT_EQ(sent[1], "11 00 41 00 01 00 00 03 00 04 00 00 06 42 00 07 4D 00 08 00 00");
}

TEST(KeyboardThirdGeneration, BrowserStatesColoursAndHistory)
{
    KeyboardTree tree;
    QnxTest::LogCapture log({"controllers"});
    ASSERT_TRUE(tree.Build(Description("")));
    auto* browser = dynamic_cast<CX3Browser*>(tree.Browser());
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(tree.Take().empty()) << "nothing is sent at construction (white is shown already)";
    std::vector<int> changes;
    boost::signals2::scoped_connection watch = browser->mStateChangedSignal.connect([&changes](int s) { changes.push_back(s); });
    browser->SetState(7);
    EXPECT_EQ(log.Count("[CX3Browser] Trying to set a state that does not exists. 7"), 1);
    browser->SetState(5);
    EXPECT_EQ(tree.Take(), (std::vector<std::string> {"00 00 7F 3C 18 00"})) << "the keyboard-settings colour (orange)";
    browser->SetState(0);
    EXPECT_EQ(tree.Take(), (std::vector<std::string> {"00 00 7F 7F 7F 00"})) << "back to the browse colour";
    browser->SetState(0);
    EXPECT_TRUE(changes.size() == 2 && changes.back() == 0) << "setting the current state again does nothing";

    SignalInfo slot;
    ASSERT_TRUE(browser->GetSlot("SetEditPresetControl", slot));
    const auto editColour = boost::any_cast<SlotOf<e_void_int>>(slot.value);
    browser->SetState(6);
    tree.Take();
    editColour(2);
    EXPECT_EQ(tree.Take(), (std::vector<std::string> {"00 00 01 5D 7C 00"})) << "blue";
    editColour(-1);
    EXPECT_TRUE(tree.Take().empty()) << "blue again: not sent twice";

    // The history: 0 -> 6 -> 2 -> 4; back goes 2, 6; state 0 empties it.
    browser->SetState(2);
    browser->SetState(4);
    ASSERT_TRUE(browser->GetSlot("UndoState", slot));
    const auto back = boost::any_cast<SlotOf<e_void_void>>(slot.value);
    back();
    EXPECT_EQ(browser->GetState(), 2u);
    back();
    EXPECT_EQ(browser->GetState(), 6u);
    EXPECT_EQ(browser->GetHistory().size(), 1u) << "a restored state is not pushed again";
    browser->SetState(0);
    EXPECT_TRUE(browser->GetHistory().empty());
    browser->SetState(3);
    EXPECT_TRUE(tree.Dispatch(SysexEvent::Validate(true)));
    EXPECT_EQ(browser->GetState(), 3u) << "a press in state 3 is taken without effect";
    EXPECT_TRUE(tree.Dispatch(SysexEvent::Validate(false)));
    EXPECT_EQ(browser->GetState(), 0u) << "its release removes part 2 and goes home";
    EXPECT_EQ(log.Count("OutputHWManager - Trying to remove a slot"), 0);
}

TEST(KeyboardThirdGeneration, ListsScrollAndTheirMenusChooseActions)
{
    KeyboardTree tree;
    QnxTest::LogCapture log({"controllers"});
    ASSERT_TRUE(tree.Build(Description("<cx3_more_menu title=\"More\"/><cx3_playlist_view title=\"Playlists\"/>")));
    auto* menu = tree.Find<CX3MoreMenu>("More");
    auto* playlists = tree.Find<CX3PlaylistView>("Playlists");
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(playlists, nullptr);
    EXPECT_EQ(menu->GetListState().mItems.size(), 3u);
    EXPECT_EQ(menu->GetListState().mTitle, "BROWSE TO LOAD");
    SignalInfo slot;
    ASSERT_TRUE(menu->GetSlot("SetIsMulti", slot));
    boost::any_cast<SlotOf<e_void_int>>(slot.value)(1);
    EXPECT_EQ(menu->GetListState().mItems.size(), 5u);
    boost::any_cast<SlotOf<e_void_int>>(slot.value)(-3);
    EXPECT_EQ(menu->GetListState().mItems.size(), 3u);

    playlists->SetVisibleFlag(false); // the menu takes the events
    tree.Take();
    // One message per step inside the window; a turn past the end stops at the last row.
    EXPECT_TRUE(tree.Dispatch(SysexEvent::EncoderTurn(1, 0.0f)));
    EXPECT_EQ(tree.Take(), (std::vector<std::string> {"15 03 00 01 00"}));
    EXPECT_TRUE(tree.Dispatch(SysexEvent::EncoderTurn(5, 0.0f)));
    EXPECT_EQ(menu->GetListState().mSelectedIndex, 2u);
    tree.Take();
    EXPECT_TRUE(tree.Dispatch(SysexEvent::EncoderTurn(0, 0.0f)));
    EXPECT_TRUE(tree.Dispatch(SysexEvent::EncoderTurn(3, 0.0f)));
    EXPECT_TRUE(tree.Take().empty());
    // The validate control chooses on its release: "KEYBOARD SETTINGS" goes to state 5.
    EXPECT_TRUE(tree.Dispatch(SysexEvent::Validate(true)));
    EXPECT_EQ(tree.Browser()->GetState(), 0u);
    EXPECT_TRUE(tree.Dispatch(SysexEvent::Validate(false)));
    EXPECT_EQ(tree.Browser()->GetState(), 5u);

    // An empty list takes a turn and changes nothing; choosing a playlist is not handled.
    menu->SetVisibleFlag(false);
    playlists->SetVisibleFlag(true);
    EXPECT_TRUE(playlists->GetListState().mItems.empty());
    EXPECT_TRUE(tree.Dispatch(SysexEvent::EncoderTurn(2, 0.0f)));
    EXPECT_EQ(playlists->GetListState().mSelectedIndex, 0u);
    EXPECT_FALSE(playlists->SelectElement(0));
    EXPECT_EQ(log.Count("TODO: setting active playlist not implemented"), 1);
}

TEST(KeyboardThirdGeneration, PopupsShowTheirEventsAndReadTextsSafely)
{
    KeyboardTree tree;
    ASSERT_TRUE(tree.Build(Description("<cx3_popup title=\"Shift\" event-type=\"transpose-event\"/>"
                                       "<cx3_popup title=\"Split\" event-type=\"split-point\" text-l1=\"Split\"/>"
                                       "<cx3_popup title=\"Value\" event-type=\"param-value\"/>"
                                       "<cx3_popup title=\"Nothing\" text-l1=\"Plain\"/>")));
    EXPECT_TRUE(tree.Take().empty()) << "popups show nothing until asked";
    struct Case
    {
        const char* text;
        const char* icon;
    };
    for (const Case& c : {Case {"-1", "51"}, Case {"0", "52"}, Case {"+3", "53"}, Case {"abc", "52"},
                          Case {"99999999999999999999", "53"}})
    {
        SysexEvent shift;
        shift.mKind = SysexEvent::kPartShift;
        shift.mPart = 2;
        const std::string text = c.text;
        shift.mValueText = &text;
        shift.mTransposition = 1;
        EXPECT_TRUE(tree.Dispatch(shift));
        tree.mClock.Advance(100);
        const std::vector<std::string> sent = tree.Take();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back().substr(sent.back().size() - 5), std::string(c.icon) + " 00") << c.text;
        EXPECT_NE(sent.back().find("50 61 72 74 20 32 20 2D 20 54 72 61 6E 73 70"), std::string::npos) << "Part 2 - Transp";
    }
    SysexEvent split;
    split.mKind = SysexEvent::kSplitPoint;
    split.mNote = 200;
    split.mOn = 1;
    EXPECT_TRUE(tree.Dispatch(split));
    EXPECT_EQ(tree.Take(), (std::vector<std::string> {"18 00 53 70 6C 69 74 20 00 01 00 00 03 4F 4E 00 04 00 00"}))
        << "a note of 200 leaves the text and the blank alone";
    SysexEvent value;
    value.mKind = SysexEvent::kParameter;
    const std::string name = "Cutoff";
    const std::string shown = "440 Hz";
    value.mName = &name;
    value.mValueText = &shown;
    value.mNotKnobTakeover = 0;
    EXPECT_TRUE(tree.Dispatch(value));
    EXPECT_EQ(tree.Take().back().substr(0, 2), "1C") << "command 28 during knob takeover";
    auto* nothing = tree.Find<CX3Popup>("Nothing");
    SignalInfo slot;
    ASSERT_TRUE(nothing->GetSlot("DisplayPopup", slot));
    boost::any_cast<SlotOf<e_void_void>>(slot.value)();
    EXPECT_EQ(tree.Take(), (std::vector<std::string> {"18 00 50 6C 61 69 6E 00 01 00 00 03 00 04 00 00"}));
}

TEST(KeyboardThirdGeneration, ControlScreensShowTitlesOrTheActiveControl)
{
    KeyboardTree tree;
    QnxTest::LogCapture log({"controllers"});
    ASSERT_TRUE(tree.Build(Description("<cx3_keyboard_settings title=\"Settings\"/>")));
    auto* screen = tree.Find<CX3KeyboardSettingsScreen>("Settings");
    ASSERT_NE(screen, nullptr);
    SignalInfo slot;
    ASSERT_TRUE(screen->GetSlot("SetActiveControl", slot));
    const auto activeControl = boost::any_cast<SlotOf<e_void_int>>(slot.value);
    ASSERT_TRUE(screen->GetSlot("SetControlActiveParam", slot));
    const auto activeParam = boost::any_cast<SlotOf<e_void_int_int>>(slot.value);
    ASSERT_TRUE(screen->GetSlot("SetParamValue", slot));
    const auto paramValue = boost::any_cast<SlotOf<e_void_string_int_int>>(slot.value);
    activeControl(1);
    activeParam(1, 3);
    paramValue("+2", 1, 2);
    tree.mClock.Advance(100);
    EXPECT_EQ(screen->GetLine(0).mText, "+2");
    EXPECT_EQ(screen->GetLine(1).mText, "TRANSPOSE");
    EXPECT_EQ(tree.Take().back().substr(0, 2), "0E");
    activeParam(1, 0);
    tree.mClock.Advance(100);
    EXPECT_EQ(screen->GetLine(0).mText, "KEYBOARD SETTINGS");
    EXPECT_EQ(screen->GetLine(1).mText, "EDITING PART 2");
    EXPECT_EQ(tree.Take().back().substr(0, 2), "10");
    activeControl(2);
    EXPECT_EQ(log.Count("Trying to update the active control with a non existing value 2"), 1);
    activeParam(0, 5);
    EXPECT_EQ(log.Count("Trying to set an active parameter that does not exists 5 for control 0"), 1);
    // While the part shows its title the encoder is held here.
    EXPECT_TRUE(tree.Dispatch(SysexEvent::EncoderTurn(1, 0.0f)));
}
} // namespace
