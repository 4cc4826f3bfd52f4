// The tutorial player in a built GUI: the list, starting a tutorial, moving through its steps,
// what each step sets and calls, the veil's holes, and closing.

#include "DeclarativeUI/BuilderTestLayouts.h"
#include "DeclarativeUI/DeclarativeUITestSupport.h"

#include "TutoEditorTestLayout.h"
#include "Tutorials/TutoFocusComponent.h"
#include "Tutorials/TutoListComponent.h"
#include "Tutorials/TutoTextDisplay.h"
#include "Tutorials/TutorialAction.h"
#include "widgets/buttons/Button.h"

#include <Resources.h>

#include <gtest/gtest.h>

#include <filesystem>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using BuilderTest::Layout;

namespace
{
const std::string kTutoLayout = R"(
  <smartcomponent title="Panel" x="20" y="20" w="200" h="100"/>
  <smartcomponent title="Other" x="300" y="200" w="100" h="80"/>)" + TutoEditorTest::kTutorialListAndFocus +
                                TutoEditorTest::kTutorialTextBox + R"(
  <message-popup title="MessagePopup" x="100" y="100" w="300" h="120" hide="1">
    <smartcomponent title="MessagePopup Title" x="10" y="5" w="280" h="20"/>
    <smartcomponent title="MessagePopup Message" x="10" y="30" w="280" h="40"/>
    <button title="MessagePopup Buttons 1" x="200" y="85" w="80" h="25" monostable="1"/>
    <button title="MessagePopup Buttons 2" x="110" y="85" w="80" h="25" monostable="1"/>
  </message-popup>)";

class TutorialPlayerTest : public ::testing::Test
{
protected:
    TutorialPlayerTest() : mRoot("JUCED_VIEW_COMP")
    {
        mSavedResources = Resources::GetInstance()->GetResourcesFolder();
        Resources::GetInstance()->SetResourcesFolder(mFolder.path + "/");
        // The text styles and the badges ask for the GUI's font.
        std::error_code error;
        std::filesystem::create_directories(mFolder.path + "/fonts", error);
        std::filesystem::copy_file("/usr/share/fonts/opentype/inter/Inter-Regular.otf",
                                   mFolder.path + "/fonts/Inter-Regular.ttf", error);
        mRoot.setSize(600, 400);
        mBuilder = std::make_unique<BuilderTest::TestBuilder>(&mPresets, &mRoot, 0);
        auto& knob = mBuilder->parameters[5];
        knob.name = "Wave";
        knob.values = {"a", "b", "c", "d", "e"};
    }
    ~TutorialPlayerTest() override { Resources::GetInstance()->SetResourcesFolder(mSavedResources); }

    void WriteTutorial(const std::string& name, const std::string& body)
    {
        mFolder.Write("gui_xml/tutorials/" + name + ".xml", "<rootnode>" + body + "</rootnode>");
    }
    TutorialAction& Build()
    {
        const int built = mBuilder->BuildUI(mFolder.Write(
            "gui.xml", Layout("<components x=\"0\" y=\"0\">" + std::string(kTutoLayout) +
                              "</components><actions><tuto_action title=\"Tutorial\"/></actions>")));
        EXPECT_EQ(built, 1) << mBuilder->GetLastError();
        auto* action = dynamic_cast<TutorialAction*>(mBuilder->GetShared().FindAction("Tutorial"));
        if (action == nullptr)
            throw std::runtime_error("no tutorial action");
        return *action;
    }
    SmartComponent* Find(const std::string& name) { return mBuilder->GetShared().FindComponent(name); }
    TutoFocusComponent& Focus() { return *dynamic_cast<TutoFocusComponent*>(Find("Tutorial_Focus")); }
    TutoListComponent& List() { return *dynamic_cast<TutoListComponent*>(Find("Tuto_List")); }
    std::string Text(const std::string& name) { return Find(name)->GetText(); }

    void WriteTour()
    {
        WriteTutorial("02_Tour", R"(<category title="Basics"/>
          <screen cond="next" title="Panel" components="Panel;Nowhere"><zone id="1" x="300" y="200" w="50" h="50"/>
            <tooltip id="1" text="tip"/></screen>
          <set><multiple_params param="Wave" title="SetToMapped:2.9"/></set>
          <screen cond="next" title="Second"/>
          <set><multiple_params param="Wave" title="SetToMapped:7"/></set>
          <screen cond="next" title="Last"/>)");
    }

    std::string mSavedResources;
    BuilderTest::TempFolder mFolder;
    TutoEditorTest::ScopedDataHome mDataHome {mFolder.path + "/user"};
    BuilderTest::FakePresets mPresets;
    ViewComp mRoot;
    std::unique_ptr<BuilderTest::TestBuilder> mBuilder;
};

TEST_F(TutorialPlayerTest, TheListShowsTheAcceptedTutorialsUnderTheirCategories)
{
    WriteTour();
    WriteTutorial("03_Broken", R"(<screen title="no condition"/>)");
    TutorialAction& action = Build();
    EXPECT_EQ(action.GetTutoNames(), (std::vector<std::string> {"02_Tour"}));
    ASSERT_EQ(List().GetEntries().size(), 1u);
    const auto& entry = List().GetEntries()[0];
    EXPECT_EQ(entry.header->GetText(), "Basics");
    EXPECT_TRUE(entry.header->isVisible());
    ASSERT_EQ(entry.buttons.size(), 1u);
    EXPECT_EQ(entry.buttons[0]->GetText(), "Tour");
    EXPECT_EQ(action.mListTitle, "Explore The Instrument");
    EXPECT_GT(List().getHeight(), 1);
    // The title and the button are drawn: light text over the list.
    const juce::Image shot = List().createComponentSnapshot(List().getLocalBounds());
    int lit = 0;
    for (int y = 0; y < shot.getHeight(); ++y)
        for (int x = 0; x < shot.getWidth(); ++x)
            lit += shot.getPixelAt(x, y).getBrightness() > 0.5f ? 1 : 0;
    EXPECT_GT(lit, 20);
}

TEST_F(TutorialPlayerTest, TheListHoldsTheShippedAndTheAuthorsTutorialsAndAnAuthorsCopyReplacesItsOriginal)
{
    WriteTour();
    WriteTutorial("04_Shipped", R"(<category title="Basics"/><screen cond="next" title="Shipped"/>)");
    // The author's, in the user's data folder: one of its own and an edited copy of the tour.
    mFolder.Write("user/Korvane/Tutorials/05_Mine.xml",
                  R"(<rootnode><category title="Mine"/><screen cond="next" title="M"/></rootnode>)");
    mFolder.Write("user/Korvane/Tutorials/02_Tour.xml",
                  R"(<rootnode><category title="Basics"/><screen cond="next" title="Edited"/></rootnode>)");
    TutorialAction& action = Build();
    EXPECT_EQ(action.GetTutoNames(), (std::vector<std::string> {"02_Tour", "04_Shipped", "05_Mine"}));
    EXPECT_EQ(action.GetTutorials()[0].path, mFolder.path + "/user/Korvane/Tutorials/02_Tour.xml");
    ASSERT_EQ(List().GetEntries().size(), 2u);
    EXPECT_EQ(List().GetEntries()[0].buttons.size(), 2u);
    EXPECT_EQ(List().GetEntries()[1].header->GetText(), "Mine");
}

TEST_F(TutorialPlayerTest, StepsMoveForwardAndBackAndThePastTheLastCloses)
{
    WriteTour();
    TutorialAction& action = Build();
    action.ShouldOverrideCurrentPresetAndLoadTuto("02_Tour");
    EXPECT_EQ(action.GetCurrentTutorialIndex(), 0);
    EXPECT_TRUE(Focus().isVisible());
    EXPECT_TRUE(Find("Tutorial_Main")->isVisible());
    EXPECT_EQ(Text("Tutorial_Title"), "Tour");
    EXPECT_EQ(Text("tuto_TextBox_Steps"), "1/3");
    EXPECT_FALSE(Find("tuto_TextBox_Prev")->isVisible());
    EXPECT_EQ(Text("tuto_TextBox_Next"), "Next");
    // The step's title is its one text block.
    EXPECT_EQ(Find("Tutorial_TextDisplay")->getNumChildComponents(), 1);

    EXPECT_TRUE(action.GoToStep(1));
    EXPECT_EQ(Text("tuto_TextBox_Steps"), "2/3");
    EXPECT_TRUE(Find("tuto_TextBox_Prev")->isVisible());
    EXPECT_TRUE(action.GoToStep(1));
    EXPECT_EQ(Text("tuto_TextBox_Next"), "Close");
    EXPECT_TRUE(action.GoToStep(0));
    EXPECT_EQ(Text("tuto_TextBox_Steps"), "2/3");
    EXPECT_EQ(Text("tuto_TextBox_Next"), "Next");
    EXPECT_TRUE(action.GoToStep(1));
    EXPECT_TRUE(action.GoToStep(1));
    EXPECT_EQ(action.GetCurrentTutorialIndex(), -1);
    EXPECT_FALSE(Focus().isVisible());
    EXPECT_FALSE(Find("Tutorial_Main")->isVisible());
}

TEST_F(TutorialPlayerTest, MappedDiscreteValuesAreClampedAndEachIsOneHostEdit)
{
    WriteTour();
    TutorialAction& action = Build();
    action.LoadTuto(0);
    auto& knob = mBuilder->parameters[5];
    const int editsBefore = knob.edits;
    action.GoToStep(1);
    EXPECT_FLOAT_EQ(knob.value, 0.5f); // trunc(2.9) / 4
    action.GoToStep(1);
    EXPECT_FLOAT_EQ(knob.value, 1.0f); // 7 / 4 clamped
    EXPECT_EQ(knob.edits - editsBefore, 2);
    EXPECT_EQ(knob.openEdits, 0);
}

TEST_F(TutorialPlayerTest, TheVeilLeavesHolesOverTheFocusedComponentsAndZones)
{
    WriteTour();
    TutorialAction& action = Build();
    action.LoadTuto(0);
    const auto& holes = Focus().GetHighlightArea();
    EXPECT_TRUE(holes.containsRectangle({20, 20, 200, 100}));
    EXPECT_TRUE(holes.containsRectangle({300, 200, 50, 50}));
    EXPECT_FALSE(Focus().GetDimArea().intersectsRectangle({20, 20, 200, 100}));
    EXPECT_TRUE(Focus().GetDimArea().containsPoint(10, 300));
    EXPECT_EQ(Focus().GetOutlines().size(), 2u);
    // Clicks in a hole reach the panel, the veil swallows the others.
    EXPECT_FALSE(Focus().hitTest(50, 50));
    EXPECT_TRUE(Focus().hitTest(10, 300));
    // Resting in the numbered zone shows its tooltip and clears the veil under it.
    Focus().hitTest(310, 210);
    EXPECT_TRUE(Focus().AreTooltipsShown());
    EXPECT_EQ(Focus().GetHoveredZoneId(), "1");
    Focus().hitTest(10, 300);
    EXPECT_FALSE(Focus().AreTooltipsShown());
}

TEST_F(TutorialPlayerTest, SlotCallsReachEverySignatureAndTheFirstFailureStopsTheStep)
{
    WriteTutorial("Calls", R"(<screen cond="next" title="a">
        <signal dest="Panel" slot="Three" value="1|2|3"/><signal dest="Panel" slot="Whole" value="a|b"/>
        <signal dest="Panel" slot="Mixed" value="x|2.5"/></screen>
      <screen cond="next" title="b"><signal dest="Panel" slot="Pair" value="1|2|3"/><signal dest="Panel" slot="Whole" value="late"/></screen>
      <screen cond="next" title="c"><signal dest="Panel" slot="Number" value="abc"/></screen>
      <screen cond="next" title="d"><signal dest="Nobody" slot="Number" value="1"/></screen>)");
    TutorialAction& action = Build();
    SmartComponent* panel = Find("Panel");
    std::vector<int> three;
    std::string whole;
    std::pair<std::string, double> mixed;
    int pairCalls = 0;
    panel->RegisterSlot<void(int, int, int)>("Three", e_void_int_int_int,
                                             [&](int a, int b, int c) { three = {a, b, c}; });
    panel->RegisterSlot<void(const std::string&)>("Whole", e_void_string, [&](const std::string& t) { whole = t; });
    panel->RegisterSlot<void(const std::string&, double)>(
        "Mixed", e_void_string_double, [&](const std::string& t, double d) { mixed = {t, d}; });
    panel->RegisterSlot<void(int, int)>("Pair", e_void_int_int, [&](int, int) { ++pairCalls; });
    panel->RegisterSlot<void(int)>("Number", e_void_int, [](int) {});

    EXPECT_TRUE(action.LoadTuto(0));
    EXPECT_EQ(three, (std::vector<int> {1, 2, 3}));
    EXPECT_EQ(whole, "a|b");
    EXPECT_EQ(mixed.first, "x");
    EXPECT_DOUBLE_EQ(mixed.second, 2.5);
    // Three pieces for an (int, int) slot: not called, and the next call of the step is not sent.
    EXPECT_FALSE(action.GoToStep(1));
    EXPECT_EQ(pairCalls, 0);
    EXPECT_EQ(whole, "a|b");
    EXPECT_FALSE(action.GoToStep(1)); // not a number
    EXPECT_FALSE(action.GoToStep(1)); // unknown destination
}

TEST_F(TutorialPlayerTest, ReloadingWhileATutorialRunsClosesItAndTheCloseSlotStaysSafe)
{
    WriteTour();
    TutorialAction& action = Build();
    action.LoadTuto(0);
    WriteTutorial("01_First", R"(<screen cond="next"/>)");
    action.ReloadTutorials(mBuilder->GetShared());
    EXPECT_EQ(action.GetCurrentTutorialIndex(), -1);
    EXPECT_EQ(action.GetTutoNames().size(), 2u);
    SignalInfo info;
    ASSERT_TRUE(action.GetSlot("CloseTuto", info));
    boost::any_cast<std::function<void()>>(info.value)();
    EXPECT_FALSE(Focus().isVisible());
}

TEST_F(TutorialPlayerTest, AnEditedPresetIsConfirmedFirstAndAnUnknownNameIsAnError)
{
    WriteTour();
    TutorialAction& action = Build();
    mPresets.SetModified(true);
    action.ShouldOverrideCurrentPresetAndLoadTuto("02_Tour");
    EXPECT_EQ(action.GetCurrentTutorialIndex(), -1);
    EXPECT_TRUE(Find("MessagePopup")->isVisible());
    EXPECT_EQ(Text("MessagePopup Title"), "Warning");
    dynamic_cast<Button*>(Find("MessagePopup Buttons 1"))->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_EQ(action.GetCurrentTutorialIndex(), 0);

    action.CloseTuto();
    action.ShouldOverrideCurrentPresetAndLoadTuto("Missing");
    EXPECT_EQ(Text("MessagePopup Title"), "Error");
    EXPECT_EQ(action.GetCurrentTutorialIndex(), -1);
}
} // namespace
