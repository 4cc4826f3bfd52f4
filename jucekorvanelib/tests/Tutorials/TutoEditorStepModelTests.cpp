// The tutorial editor's step model: what a "screen" element gives a step, how a step is written
// back into its element, and the step operations on the list of steps and the document.

#include "DeclarativeUI/BuilderTestLayouts.h"
#include "DeclarativeUI/DeclarativeUITestSupport.h"

#include "DeclarativeUI/KorvaneContext.h"
#include "Tutorials/TutoEditor/TutoEditorController.h"
#include "Tutorials/TutoZoneSelection.h"

#include <xml/xml_tools.h>

#include <gtest/gtest.h>

#include <filesystem>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::TutoEditor;

namespace
{
class CountingObserver final : public TutoCompObserver
{
public:
    void OnTutoChanged() override { ++changes; }
    int changes = 0;
};

class TutoEditorStepModelTest : public ::testing::Test
{
protected:
    TutoEditorStepModelTest()
    {
        mSavedResources = Resources::GetInstance()->GetResourcesFolder();
        Resources::GetInstance()->SetResourcesFolder(mFolder.path + "/res/");
        std::filesystem::create_directories(mFolder.path + "/preset");
        mOverlay.SetContext(&mContext);
        mController = std::make_unique<TutoEditorController>(nullptr, nullptr, &mOverlay, nullptr, false);
        mController->AddObserver(&mObserver);
    }
    ~TutoEditorStepModelTest() override
    {
        mController.reset();
        mOverlay.SetContext(nullptr);
        Resources::GetInstance()->SetResourcesFolder(mSavedResources);
    }

    /// Writes a tutorial of these screens and loads it.
    std::string Load(const std::string& screens, const std::string& name = "Intro")
    {
        const std::string path = mFolder.Write("tutorials/" + name + ".xml", "<rootnode>" + screens + "</rootnode>");
        EXPECT_TRUE(mController->LoadTutoFromPath(path)) << mController->GetLastMessage();
        return path;
    }
    std::vector<StepController*> Steps()
    {
        std::vector<StepController*> steps;
        for (StepController& step : mController->GetSteps())
            steps.push_back(&step);
        return steps;
    }
    std::vector<int> Ids()
    {
        std::vector<int> ids;
        for (const StepController& step : mController->GetSteps())
            ids.push_back(step.mId);
        return ids;
    }
    std::vector<std::string> Titles()
    {
        std::vector<std::string> titles;
        for (const StepController& step : mController->GetSteps())
            titles.push_back(step.mTitle);
        return titles;
    }
    /// The saved file's text.
    std::string Saved()
    {
        EXPECT_TRUE(mController->SaveTuto()) << mController->GetLastMessage();
        return XmlTools::ReadWholeFile(mController->GetCurrentPath());
    }
    /// The "title" values of the saved file's screens, in file order.
    std::vector<std::string> SavedTitles()
    {
        Saved();
        std::unique_ptr<XmlTools::Document> document;
        std::string text;
        std::vector<std::string> titles;
        const XmlTools::Node* root = XmlTools::LoadRootNode(mController->GetCurrentPath(), document, text, true);
        for (const XmlTools::Node* screen = root->first_node("screen"); screen; screen = screen->next_sibling("screen"))
            titles.push_back(screen->first_attribute("title") ? screen->first_attribute("title")->value() : "");
        return titles;
    }
    TutorialAction::Zone Zone(juce::Rectangle<int> r)
    {
        TutorialAction::Zone zone;
        zone.rect = zone.zoomedRect = r;
        return zone;
    }

    std::string mSavedResources;
    BuilderTest::TempFolder mFolder;
    DeclarativeUI::KorvaneContext mContext;
    TutoZoneSelection mOverlay {"tuto_zones_selection"};
    CountingObserver mObserver;
    std::unique_ptr<TutoEditorController> mController;
};

struct ReadCase
{
    const char* screen;
    std::vector<std::string> components;
    std::vector<std::string> listeners;
};

class TutoEditorReadTest : public TutoEditorStepModelTest, public ::testing::WithParamInterface<ReadCase>
{
};

TEST_P(TutoEditorReadTest, ComponentsAndListenersComeFromTheirAttributesOrTheOlderFocus)
{
    Load(GetParam().screen);
    ASSERT_EQ(Steps().size(), 1u);
    EXPECT_EQ(Steps()[0]->mComponents, GetParam().components);
    EXPECT_EQ(Steps()[0]->mListeners, GetParam().listeners);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, TutoEditorReadTest,
    ::testing::Values(ReadCase {R"(<screen components="a;;b" listeners=""/>)", {"a", "", "b"}, {""}},
                      ReadCase {R"(<screen components="a" focus="f;g"/>)", {"f", "g"}, {}},
                      ReadCase {R"(<screen cond="next" listeners="l" focus="f"/>)", {}, {"f"}},
                      ReadCase {R"(<screen cond="" components="c" listeners="l" focus="f"/>)", {"c"}, {"l"}}));

TEST_F(TutoEditorStepModelTest, AStepReadsItsTextsZonesAndListenerActions)
{
    Load(R"(<screen cond="next" title="T" preset="/P/x" text="old">
        <body style="tips" text="tip"/><body style="image" path="a.png"/><body style="nope" text="x"/><body text="no style"/>
        <zone id="1" x="12abc" y="2" w="3" h="4" parent="Panel" offset-y="7"/><zone x="1" y="2" w="3"/>
        <zone id="2" x="5" y="6" w="7" h="8" offset-y="9"/>
        <signal dest="B" slot="SwitchOn"/><signal dest="A" slot="SwitchOff"/><signal dest="B" slot="SwitchOff"/>
        <signal dest="C" slot="Toggle"/><signal slot="SwitchOn"/></screen>)");
    ASSERT_EQ(Steps().size(), 1u);
    const StepController& step = *Steps()[0];
    EXPECT_EQ(step.mTitle, "T");
    EXPECT_EQ(step.mPreset, "/P/x");
    EXPECT_EQ(step.mSubsteps, (std::vector<Substep> {{"old", 2}, {"tip", 7}, {"a.png", 8}}));
    ASSERT_EQ(step.mZones.size(), 2u);
    EXPECT_EQ(step.mZones[0].rect, juce::Rectangle<int>(12, 2, 3, 4));
    EXPECT_EQ(step.mZones[0].parent, "Panel");
    EXPECT_EQ(step.mZones[0].offsetY, 7);
    EXPECT_EQ(step.mZones[1].offsetY, 0) << "offset-y is read only with a parent";
    EXPECT_EQ(step.mSignals, (std::map<std::string, int> {{"A", 2}, {"B", 2}}));
}

TEST_F(TutoEditorStepModelTest, SavingWritesTheStepBackInItsNormalForm)
{
    Load(R"(<screen cond="next" components="a;;b" listeners="" focus="x" text="old" title="T"><other/>
        <body style="tips" text="tip"/><body style="nope" text="x"/>
        <signal dest="B" slot="SwitchOn"/><signal dest="A" slot="SwitchOff"/><signal dest="B" slot="SwitchOff"/><signal dest="C" slot="Toggle"/>
        <zone id="" x="1" y="2" w="3" h="4" offset-y="9"/><zone x="1" y="2" w="3"/>
        <zone id="p" x="5" y="6" w="7" h="8" parent="Panel" offset-y="9"/></screen>
        <screen cond="next" title="Plain"/><screen cond="next" title="E" listeners=""/>)");
    const std::string text = Saved();
    EXPECT_NE(text.find(R"(<screen cond="next" components="a;b" listeners="x" title="T">)"), std::string::npos) << text;
    const std::size_t other = text.find("<other/>");
    const std::size_t signalA = text.find(R"(<signal dest="A" slot="SwitchOff" value="1"/>)");
    const std::size_t signalB = text.find(R"(<signal dest="B" slot="SwitchOff" value="1"/>)");
    const std::size_t bodyOld = text.find(R"(<body text="old" style="body"/>)");
    const std::size_t bodyTip = text.find(R"(<body text="tip" style="tips"/>)");
    const std::size_t zone = text.find(R"(<zone x="1" y="2" w="3" h="4" id=""/>)");
    const std::size_t parented = text.find(R"(<zone x="5" y="6" w="7" h="8" id="p" parent="Panel" offset-y="9"/>)");
    for (std::size_t position : {other, signalA, signalB, bodyOld, bodyTip, zone, parented})
        ASSERT_NE(position, std::string::npos) << text;
    EXPECT_LT(other, signalA);
    EXPECT_LT(signalA, signalB);
    EXPECT_LT(signalB, bodyOld);
    EXPECT_LT(bodyOld, bodyTip);
    EXPECT_LT(bodyTip, zone);
    EXPECT_LT(zone, parented);
    for (const char* gone : {"focus=", "Toggle", "nope", "w=\"3\"/>", "text=\"old\" title"})
        EXPECT_EQ(text.find(gone), std::string::npos) << gone;
    EXPECT_NE(text.find(R"(<screen cond="next" title="Plain"/>)"), std::string::npos)
        << "an absent list attribute is not created for an empty list:\n" << text;
    EXPECT_NE(text.find(R"(<screen cond="next" title="E" listeners=""/>)"), std::string::npos)
        << "an existing one stays, empty:\n" << text;
}

TEST_F(TutoEditorStepModelTest, ZonesGoThroughTheOverlaysZoom)
{
    mContext.mZoomFactor = 1.5f;
    Load(R"(<screen cond="next"><zone id="z" x="101" y="10" w="20" h="30"/></screen>)");
    EXPECT_EQ(Steps()[0]->mZones[0].zoomedRect, juce::Rectangle<int>(151, 15, 31, 45));
    EXPECT_NE(Saved().find(R"(<zone x="100" y="10" w="20" h="30" id="z"/>)"), std::string::npos);
    mContext.mZoomFactor = 1.0f;
    Load(R"(<screen cond="next"><zone id="z" x="101" y="10" w="20" h="30"/></screen>)");
    EXPECT_NE(Saved().find(R"(<zone x="101" y="10" w="20" h="30" id="z"/>)"), std::string::npos);
}

TEST_F(TutoEditorStepModelTest, AScreenThatFailsToReadIsLeftOutAndWrittenBackAsItWas)
{
    Load(R"(<screen cond="next" title="A"/><screen cond="next" title="Bad" text="t"><zone x="abc" y="1" w="1" h="1"/></screen>
        <screen cond="next" title="C"/>)");
    EXPECT_EQ(Titles(), (std::vector<std::string> {"A", "C"}));
    EXPECT_EQ(Ids(), (std::vector<int> {0, 2}));
    const std::string text = Saved();
    EXPECT_NE(text.find(R"(<screen cond="next" title="Bad">)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"(<zone x="abc" y="1" w="1" h="1"/>)"), std::string::npos) << text;
    // New steps never take an id that a step already has, nor one given before.
    mController->AddStep();
    mController->RemoveStep(0);
    mController->AddStep();
    const std::vector<int> ids = Ids();
    EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), ids.size());
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 0), 0);
}

TEST_F(TutoEditorStepModelTest, AMalformedOrMissingFileLeavesTheLoadedTutorialWhole)
{
    const std::string path = Load(R"(<screen cond="next" title="A"/><screen cond="next" title="B"/>)");
    const int changes = mObserver.changes;
    const std::string broken = mFolder.Write("tutorials/Broken.xml", "<rootnode><screen title=\"x\"></rootnode>");
    EXPECT_FALSE(mController->LoadTutoFromPath(broken));
    EXPECT_FALSE(mController->GetLastMessage().empty());
    EXPECT_FALSE(mController->LoadTutoFromPath(mFolder.path + "/none.xml"));
    EXPECT_EQ(mObserver.changes, changes);
    EXPECT_EQ(mController->GetCurrentPath(), path);
    EXPECT_EQ(Titles(), (std::vector<std::string> {"A", "B"}));
    // Steps and their elements still belong to one live document.
    mController->SelectStep(1);
    mController->SetStepTitle("B2");
    EXPECT_EQ(SavedTitles(), (std::vector<std::string> {"A", "B2"}));
}

TEST_F(TutoEditorStepModelTest, AFileWithoutScreensLoadsNoStepEmptiesTheOverlayAndTells)
{
    mOverlay.SetZones({Zone({1, 1, 5, 5})});
    const int changes = mObserver.changes;
    Load("");
    EXPECT_TRUE(mController->IsLoaded());
    EXPECT_TRUE(mController->GetSteps().empty());
    EXPECT_EQ(mController->GetCurrentStep(), nullptr);
    EXPECT_TRUE(mOverlay.GetZones().empty());
    EXPECT_GT(mObserver.changes, changes);
    EXPECT_FALSE(mController->GetTutoIndex().has_value()) << "not one of the player's tutorials";
}

TEST_F(TutoEditorStepModelTest, ANewStepGoesAfterTheCurrentOneInTheListAndTheDocument)
{
    Load(R"(<screen cond="next" title="A"/><screen cond="next" title="B"/><screen cond="next" title="C"/>)");
    mController->SelectStep(1);
    mController->AddStep();
    EXPECT_EQ(Titles(), (std::vector<std::string> {"A", "B", "No Title", "C"}));
    EXPECT_EQ(mController->GetCurrentStepPosition(), std::optional<std::size_t>(2));
    EXPECT_EQ(SavedTitles(), (std::vector<std::string> {"A", "B", "No Title", "C"}));
    EXPECT_NE(Saved().find(R"(<screen cond="next" components="" title="No Title"/>)"), std::string::npos);
}

TEST_F(TutoEditorStepModelTest, MovesChangeTheOrderOfStepsAndScreensAndStopAtTheEnds)
{
    Load(R"(<screen cond="next" title="A"/><screen cond="next" title="B"/><screen cond="next" title="C"/>)");
    mController->MoveStepUp();
    EXPECT_EQ(Titles(), (std::vector<std::string> {"A", "B", "C"}));
    mController->SelectStep(1);
    mController->MoveStepUp();
    mController->MoveStepUp();
    EXPECT_EQ(Titles(), (std::vector<std::string> {"B", "A", "C"}));
    EXPECT_EQ(mController->GetCurrentStep()->mTitle, "B");
    mController->SelectStep(2);
    mController->MoveStepDown();
    EXPECT_EQ(Titles(), (std::vector<std::string> {"B", "A", "C"}));
    mController->SelectStep(0);
    mController->MoveStepDown();
    EXPECT_EQ(Titles(), (std::vector<std::string> {"B", "C", "A"}));
    EXPECT_EQ(SavedTitles(), (std::vector<std::string> {"B", "C", "A"}));
}

TEST_F(TutoEditorStepModelTest, RemovingAStepChoosesTheNextCurrentStepAndReloadsTheOverlay)
{
    Load(R"(<screen cond="next" title="A"/><screen cond="next" title="B"><zone x="1" y="1" w="9" h="9"/></screen>
            <screen cond="next" title="C"/><screen cond="next" title="D"/>)");
    mController->RemoveStep(0);
    EXPECT_EQ(mController->GetCurrentStep()->mTitle, "B");
    mController->SelectStep(3);
    mController->RemoveStep(3);
    EXPECT_EQ(mController->GetCurrentStep()->mTitle, "C");
    mController->SelectStep(1);
    mOverlay.SetZones({});
    mController->RemoveStep(2);
    EXPECT_EQ(mController->GetCurrentStep()->mTitle, "B");
    EXPECT_EQ(mOverlay.GetZones().size(), 1u) << "reloaded from the step's stored zones";
    mController->RemoveStep(1);
    EXPECT_EQ(mController->GetCurrentStep(), nullptr);
    EXPECT_TRUE(mOverlay.GetZones().empty());
    EXPECT_TRUE(SavedTitles().empty());
}

TEST_F(TutoEditorStepModelTest, ZonesDrawnForAStepStayWithItWhenAnotherStepIsSelectedOrAdded)
{
    Load(R"(<screen cond="next" title="A"/><screen cond="next" title="B"/>)");
    mOverlay.SetZones({Zone({10, 10, 20, 20})});
    mController->SelectStep(1);
    EXPECT_TRUE(mOverlay.GetZones().empty());
    mController->SelectStep(0);
    ASSERT_EQ(mOverlay.GetZones().size(), 1u);
    mOverlay.SetZones({Zone({10, 10, 20, 20}), Zone({40, 40, 5, 5})});
    mController->AddStep();
    EXPECT_TRUE(mOverlay.GetZones().empty());
    EXPECT_EQ(Steps()[0]->mZones.size(), 2u) << "adding a step keeps the zones drawn before";
}

TEST_F(TutoEditorStepModelTest, TextsAreAddedAndRemovedByIndex)
{
    Load(R"(<screen cond="next" title="A"><body style="body" text="one"/></screen>)");
    mController->AddText();
    EXPECT_EQ(Steps()[0]->mSubsteps.back(), (Substep {"", 1}));
    for (int index : {-1, 2})
    {
        const int changes = mObserver.changes;
        mController->RemoveText(index);
        EXPECT_EQ(Steps()[0]->mSubsteps.size(), 2u);
        EXPECT_EQ(mObserver.changes, changes + 1);
    }
    mController->RemoveText(0);
    EXPECT_EQ(Steps()[0]->mSubsteps, (std::vector<Substep> {{"", 1}}));
}

TEST_F(TutoEditorStepModelTest, TitlesAreCopiedIntoTheDocument)
{
    Load(R"(<screen cond="next" title="A"/><screen cond="next"/>)");
    {
        std::string title = "A title longer than any small-string buffer of the library";
        mController->SetStepTitle(title);
        title.assign(title.size(), 'x');
    }
    // Many more steps: the records may move; the document keeps its own copies.
    for (int i = 0; i < 40; ++i)
        mController->AddStep();
    mController->SelectStep(1);
    mController->SetStepTitle("No attribute, none made");
    const std::vector<std::string> titles = SavedTitles();
    ASSERT_GE(titles.size(), 2u);
    EXPECT_EQ(titles.front(), "A title longer than any small-string buffer of the library");
    EXPECT_EQ(titles.back(), "");
}

} // namespace
