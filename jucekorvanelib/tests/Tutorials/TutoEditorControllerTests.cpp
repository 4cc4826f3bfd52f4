// The tutorial editor's controller over a built GUI: its attachment to the panel, picking
// components and listener buttons, the listener rows, zone parents, the spell check, step
// presets, and the tutorial files (new, duplicate, save, run, delete, export, backup, migration).

#include "DeclarativeUI/BuilderTestLayouts.h"
#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "TutoEditorTestLayout.h"

#include "Tutorials/TutoEditor/TutoEditorController.h"
#include "Tutorials/TutoZoneSelection.h"
#include "Tutorials/TutorialAction.h"
#include "widgets/buttons/Button.h"

#include <Resources.h>
#include <ZipFile.h>
#include <testing/HostileInputs.h>
#include <xml/xml_tools.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using namespace Korvane::JuceKorvaneLib::TutoEditor;
using BuilderTest::Layout;
namespace fs = std::filesystem;

namespace
{
using TutoEditorTest::kEditorLayout;

/// Writes the live preset as a numbered temporary file.
class TempPresets : public BuilderTest::FakePresets
{
public:
    bool WriteCurrentPresetToTemporaryFile(std::filesystem::path& out) override
    {
        out = folder + "/preset-" + std::to_string(++written);
        std::ofstream(out) << "preset " << written;
        return true;
    }
    std::string folder;
    int written = 0;
};

class CountingObserver final : public TutoCompObserver
{
public:
    void OnTutoChanged() override { ++changes; }
    int changes = 0;
};

class TutoEditorControllerTest : public ::testing::Test
{
protected:
    TutoEditorControllerTest() : mRoot("JUCED_VIEW_COMP")
    {
        mSavedResources = Resources::GetInstance()->GetResourcesFolder();
        mResources = mFolder.path + "/res/";
        Resources::GetInstance()->SetResourcesFolder(mResources);
        fs::create_directories(mFolder.path + "/preset");
        fs::create_directories(mFolder.path + "/tmp");
        mPresets.folder = mFolder.path + "/tmp";
        std::error_code error;
        fs::create_directories(mResources + "fonts", error);
        fs::copy_file("/usr/share/fonts/opentype/inter/Inter-Regular.otf", mResources + "fonts/Inter-Regular.ttf", error);
        mRoot.setSize(600, 400);
        mBuilder = std::make_unique<BuilderTest::TestBuilder>(&mPresets, &mRoot, 0);
    }
    ~TutoEditorControllerTest() override
    {
        if (mBuilder)
            mBuilder->SetTutoEditorListener(nullptr);
        mController.reset();
        mBuilder.reset();
        Resources::GetInstance()->SetResourcesFolder(mSavedResources);
    }

    /// The author's tutorials, where the editor writes.
    std::string Tutorials() const { return mFolder.path + "/data/Korvane/Tutorials"; }
    /// The tutorials shipped in the bundle.
    std::string Shipped() const { return mResources + "gui_xml/tutorials"; }
    std::string WriteTutorial(const std::string& name, const std::string& screens)
    {
        return mFolder.Write("data/Korvane/Tutorials/" + name + ".xml", "<rootnode>" + screens + "</rootnode>");
    }
    std::string WriteShipped(const std::string& name, const std::string& screens)
    {
        return mFolder.Write("res/gui_xml/tutorials/" + name + ".xml", "<rootnode>" + screens + "</rootnode>");
    }
    /// Builds the GUI and the controller, attached to the panel.
    TutoEditorController& Build()
    {
        const int built = mBuilder->BuildUI(mFolder.Write(
            "res/gui.xml", Layout("<components x=\"0\" y=\"0\">" + std::string(kEditorLayout)
                              + "</components><actions><tuto_action title=\"Tutorial\"/></actions>")));
        EXPECT_EQ(built, 1) << mBuilder->GetLastError();
        mAction = dynamic_cast<TutorialAction*>(mBuilder->GetShared().FindAction("Tutorial"));
        auto* zones = dynamic_cast<TutoZoneSelection*>(mBuilder->GetTutorialZoneSelection());
        if (mAction == nullptr || zones == nullptr)
            throw std::runtime_error("no tutorial action or zone overlay");
        mController = std::make_unique<TutoEditorController>(&mPresets, mAction, zones, &mBuilder->GetShared(), true);
        mController->AddObserver(&mObserver);
        mController->SetMessageHandler([this](const std::string& message) { mShown.push_back(message); });
        mBuilder->SetTutoEditorListener(mController.get());
        return *mController;
    }
    SmartComponent* Find(const std::string& name) { return mBuilder->GetShared().FindComponent(name); }
    void Click(const std::string& name)
    {
        SmartComponent* component = Find(name);
        ASSERT_NE(component, nullptr) << name;
        mController->onSmartComponentClicked(component, Tests::MouseEventOn(*component));
    }
    StepController& Step() { return *mController->GetCurrentStep(); }
    std::vector<std::string> StepComponentNames()
    {
        std::vector<std::string> names;
        for (const auto& component : mController->GetStepComponents())
            names.push_back(component->GetComponentName());
        return names;
    }
    std::vector<std::string> RowNames()
    {
        std::vector<std::string> names;
        for (const auto& [row, entry] : mController->GetListenerRows())
            names.push_back(std::to_string(row) + ":" + entry.name);
        return names;
    }

    std::string mSavedResources;
    BuilderTest::TempFolder mFolder;
    TutoEditorTest::ScopedDataHome mDataHome {mFolder.path + "/data"};
    std::string mResources;
    TempPresets mPresets;
    ViewComp mRoot;
    std::unique_ptr<BuilderTest::TestBuilder> mBuilder;
    TutorialAction* mAction = nullptr;
    std::unique_ptr<TutoEditorController> mController;
    CountingObserver mObserver;
    std::vector<std::string> mShown;
};

TEST_F(TutoEditorControllerTest, TheBuilderHandsTheControllerTheRootAndTheClicksOfThePanel)
{
    WriteTutorial("01_Intro", R"(<screen cond="next" title="A"/>)");
    TutoEditorController& controller = Build();
    ASSERT_TRUE(controller.LoadTutoFromName("01_Intro"));
    EXPECT_EQ(controller.GetTutoIndex(), std::optional<std::size_t>(0));
    controller.SetEditMode(TutoEditorController::kEditComponents);
    // A click of the panel's own: the builder made the controller a listener of every component.
    auto* button = dynamic_cast<Button*>(Find("B1"));
    ASSERT_NE(button, nullptr);
    Tests::EnsureJuce();
    const juce::MouseEvent event = Tests::MouseEventOn(*button);
    button->mouseDown(event);
    button->mouseUp(event);
    EXPECT_EQ(Step().mComponents, (std::vector<std::string> {"B1"}));
    EXPECT_TRUE(button->mSelectionOutline);
    mBuilder->SetTutoEditorListener(nullptr);
    Find("B2")->mouseDown(Tests::MouseEventOn(*Find("B2")));
    Find("B2")->mouseUp(Tests::MouseEventOn(*Find("B2")));
    EXPECT_EQ(Step().mComponents, (std::vector<std::string> {"B1"}));
}

TEST_F(TutoEditorControllerTest, ComponentSelectionAddsAndRemovesTheStepsComponents)
{
    WriteTutorial("01_Intro", R"(<screen cond="next" title="A" components="Panel;Panel" listeners="B2"/>)");
    TutoEditorController& controller = Build();
    ASSERT_TRUE(controller.LoadTutoFromName("01_Intro"));
    EXPECT_EQ(StepComponentNames(), (std::vector<std::string> {"Panel", "B2"})) << "listed once each";
    controller.SetEditMode(TutoEditorController::kEditComponents);
    EXPECT_TRUE(Find("Panel")->mSelectionOutline);
    Click("Box");
    EXPECT_EQ(Step().mComponents, (std::vector<std::string> {"Panel", "Panel", "Box"}));
    EXPECT_TRUE(Find("Box")->mSelectionOutline);
    Click("Panel");
    EXPECT_EQ(Step().mComponents, (std::vector<std::string> {"Box"}));
    EXPECT_FALSE(Find("Panel")->mSelectionOutline);
    Click("B2");
    EXPECT_TRUE(Step().mListeners.empty());
    Click("B2");
    EXPECT_EQ(Step().mComponents, (std::vector<std::string> {"Box", "B2"}));
    controller.SetEditMode(TutoEditorController::kEditNone);
    EXPECT_FALSE(Find("Box")->mSelectionOutline);
}

TEST_F(TutoEditorControllerTest, ListenerRowsPickButtonsOnly)
{
    WriteTutorial("01_Intro", R"(<screen cond="next" title="A"/>)");
    TutoEditorController& controller = Build();
    ASSERT_TRUE(controller.LoadTutoFromName("01_Intro"));
    EXPECT_EQ(controller.GetListenerAction(3), StepController::kSwitchOn);
    controller.SetEditMode(TutoEditorController::kEditListenerRow, 0);
    Click("Box");
    EXPECT_TRUE(controller.GetListenerRows().empty());
    Click("B1");
    EXPECT_EQ(RowNames(), (std::vector<std::string> {"0:B1"}));
    EXPECT_EQ(Step().mSignals, (std::map<std::string, int> {{"B1", 1}}));
    EXPECT_TRUE(Find("B1")->mSelectionOutline);
    controller.SetListenerAction("B1", StepController::kSwitchOff);
    EXPECT_EQ(controller.GetListenerAction(0), StepController::kSwitchOff);
    controller.SetEditMode(TutoEditorController::kEditListenerRow, 1);
    Click("B1");
    EXPECT_EQ(RowNames(), (std::vector<std::string> {"0:B1"})) << "picked for another row";
    Click("B2");
    EXPECT_EQ(RowNames(), (std::vector<std::string> {"0:B1", "1:B2"}));
    Click("B2");
    EXPECT_EQ(RowNames(), (std::vector<std::string> {"0:B1"}));
    EXPECT_EQ(Step().mSignals, (std::map<std::string, int> {{"B1", 2}}));
    EXPECT_NE(controller.GetListenerComponent(0), nullptr);
    EXPECT_EQ(controller.GetListenerComponent(1), nullptr);
}

TEST_F(TutoEditorControllerTest, ListenerRowsFollowTheStepsActionsInNameOrderUpToSix)
{
    WriteTutorial("01_Intro", R"(<screen cond="next" title="A">
        <signal dest="B8" slot="SwitchOn"/><signal dest="B1" slot="SwitchOn"/><signal dest="B2" slot="SwitchOff"/>
        <signal dest="B3" slot="SwitchOn"/><signal dest="B4" slot="SwitchOn"/><signal dest="B5" slot="SwitchOn"/>
        <signal dest="B6" slot="SwitchOn"/><signal dest="B7" slot="SwitchOn"/></screen>
        <screen cond="next" title="B"><signal dest="A0" slot="SwitchOn"/><signal dest="B3" slot="SwitchOff"/></screen>)");
    TutoEditorController& controller = Build();
    ASSERT_TRUE(controller.LoadTutoFromName("01_Intro"));
    EXPECT_EQ(RowNames(), (std::vector<std::string> {"0:B1", "1:B2", "2:B3", "3:B4", "4:B5", "5:B6"}));
    EXPECT_EQ(controller.GetListenerAction(1), StepController::kSwitchOff);
    controller.SelectStep(1);
    EXPECT_EQ(RowNames(), (std::vector<std::string> {"0:B3"}));
}

TEST_F(TutoEditorControllerTest, ZonesTakeTheAreaTheyLieInAsParent)
{
    WriteTutorial("01_Intro", R"(<screen cond="next" title="A"/>)");
    TutoEditorController& controller = Build();
    ASSERT_TRUE(controller.LoadTutoFromName("01_Intro"));
    auto zone = [](int y, int h, std::string parent = {}) {
        TutorialAction::Zone z;
        z.rect = z.zoomedRect = {10, y, 50, h};
        z.parent = std::move(parent);
        return z;
    };
    controller.GetZoneOverlay()->SetZones(
        {zone(5, 10), zone(365, 30), zone(300, 20), zone(150, 20, "Panel"), zone(150, 20, "Nowhere")});
    controller.ComputeZoneParents();
    const auto& zones = Step().mZones;
    ASSERT_EQ(zones.size(), 5u);
    auto parentOf = [](const TutorialAction::Zone& z) {
        auto* component = dynamic_cast<SmartComponent*>(z.parentComponent.getComponent());
        return component != nullptr ? component->GetComponentName() : std::string("none");
    };
    EXPECT_EQ(parentOf(zones[0]), "Toolbar_Container");
    EXPECT_EQ(parentOf(zones[1]), "Toolbar_bottom_BG");
    EXPECT_EQ(parentOf(zones[2]), "Main Viewport");
    EXPECT_EQ(zones[2].offsetY, 260);
    EXPECT_EQ(parentOf(zones[3]), "Panel");
    EXPECT_EQ(zones[3].offsetY, 90) << "the panel lies at 60 in the root";
    EXPECT_EQ(parentOf(zones[4]), "none");
    const std::string text = (controller.SaveTuto(), XmlTools::ReadWholeFile(controller.GetCurrentPath()));
    EXPECT_NE(text.find(R"(<zone x="10" y="300" w="50" h="20" id="" parent="Main Viewport" offset-y="260"/>)"),
              std::string::npos)
        << text;
}

TEST_F(TutoEditorControllerTest, TheSpellCheckNamesEachUnknownWordWithSuggestions)
{
    fs::create_directories(mResources + "dictionary");
    fs::copy_file("/usr/share/hunspell/en_US.aff", mResources + "dictionary/en_US.aff");
    fs::copy_file("/usr/share/hunspell/en_US.dic", mResources + "dictionary/en_US.dic");
    TutoEditorController& controller = Build();
    ASSERT_TRUE(controller.HasSpellChecker());
    controller.CheckSpell("Teh quick brwn fox.");
    ASSERT_EQ(controller.mSpellWarnings.size(), 2u);
    EXPECT_EQ(controller.mSpellWarnings[0].rfind("Teh -> ", 0), 0u);
    EXPECT_NE(controller.mSpellWarnings[0].find("The "), std::string::npos);
    EXPECT_EQ(controller.mSpellWarnings[1].rfind("brwn -> ", 0), 0u);
    EXPECT_EQ(controller.mSpellWarnings[1].back(), ' ');
    controller.mSpellWarnings.clear();
    controller.CheckSpell("really?!");
    ASSERT_EQ(controller.mSpellWarnings.size(), 1u) << "only the last mark goes";
    EXPECT_EQ(controller.mSpellWarnings[0].rfind("really? -> ", 0), 0u);
}

TEST_F(TutoEditorControllerTest, WithoutDictionariesThereIsNoSpellCheck)
{
    TutoEditorController& controller = Build();
    EXPECT_FALSE(controller.HasSpellChecker());
    controller.CheckSpell("Teh");
    EXPECT_TRUE(controller.mSpellWarnings.empty());
}

TEST_F(TutoEditorControllerTest, StepPresetsAreNamedByStepAndNeverOverwriteAnotherStepsPreset)
{
    WriteTutorial("Intro", R"(<screen cond="next" title="A"/><screen cond="next" title="B"/><screen cond="next" title="C"/>)");
    TutoEditorController& controller = Build();
    ASSERT_TRUE(controller.LoadTutoFromName("Intro"));
    const std::string folder = controller.GetTutoPresetFolder();
    const std::string subfolder = controller.GetTutoPresetSubfolder();
    EXPECT_EQ(folder, mFolder.path + "/preset" + subfolder);
    controller.SelectStep(2);
    ASSERT_TRUE(controller.SaveCurrentStateAsPreset()) << controller.GetLastMessage();
    EXPECT_EQ(Step().mPreset, subfolder + "/Intro_Step3");
    EXPECT_EQ(XmlTools::ReadWholeFile(folder + "/Intro_Step3"), "preset 1");
    ASSERT_TRUE(controller.SaveCurrentStateAsPreset());
    EXPECT_EQ(XmlTools::ReadWholeFile(folder + "/Intro_Step3"), "preset 2") << "saved again, replaced";
    EXPECT_FALSE(fs::exists(mPresets.folder + "/preset-2"));
    // The third step moves first: the first step's preset still gets a name of its own.
    controller.MoveStepUp();
    controller.MoveStepUp();
    controller.SelectStep(0);
    ASSERT_TRUE(controller.SaveCurrentStateAsPreset());
    EXPECT_EQ(Step().mPreset, subfolder + "/Intro_Step1");
    EXPECT_EQ(XmlTools::ReadWholeFile(folder + "/Intro_Step3"), "preset 2");
    const std::string text = (controller.SaveTuto(), XmlTools::ReadWholeFile(controller.GetCurrentPath()));
    EXPECT_NE(text.find(R"(<screen cond="next" title="C" preset=")" + subfolder + "/Intro_Step3\"/>"), std::string::npos)
        << text;
    EXPECT_NE(text.find(R"(<screen cond="next" title="A" preset=")" + subfolder + "/Intro_Step1\"/>"), std::string::npos)
        << text;
}

TEST_F(TutoEditorControllerTest, SavingChecksItsWriteAndNeverTruncatesTheFile)
{
    const std::string path = WriteTutorial("01_Intro", R"(<screen cond="next" title="A"/>)");
    TutoEditorController& controller = Build();
    ASSERT_TRUE(controller.LoadTutoFromName("01_Intro"));
    controller.SetStepTitle("Edited");
    ASSERT_TRUE(controller.SaveTuto());
    EXPECT_NE(XmlTools::ReadWholeFile(path).find("Edited"), std::string::npos);
    // The file's place is taken by a folder: the write fails and says so.
    fs::remove(path);
    fs::create_directory(path);
    EXPECT_FALSE(controller.SaveTuto());
    EXPECT_FALSE(mShown.empty());
    EXPECT_TRUE(fs::is_directory(path));
}

TEST_F(TutoEditorControllerTest, AnInstructionNamedXmlRunningIntoItsTextSurvivesEverySave)
{
    // "<?xml/a?>" was saved as "<?xml /a?>", a declaration that the next load refused.
    std::string instruction = QnxTest::ReadHostileInput("xml_pi_named_xml_glued.xml");
    instruction = instruction.substr(0, instruction.find("?>") + 2);
    ASSERT_EQ(instruction, "<?xml/a?>");
    const std::string path = mFolder.Write("data/Korvane/Tutorials/01_Intro.xml",
                                           instruction + R"(<rootnode><screen cond="next" title="A"/></rootnode>)");
    TutoEditorController& controller = Build();
    ASSERT_TRUE(controller.LoadTutoFromName("01_Intro")) << controller.GetLastMessage();
    controller.SetStepTitle("Edited");
    ASSERT_TRUE(controller.SaveTuto()) << controller.GetLastMessage();
    EXPECT_NE(XmlTools::ReadWholeFile(path).find(instruction), std::string::npos) << XmlTools::ReadWholeFile(path);
    ASSERT_TRUE(controller.LoadTutoFromName("01_Intro")) << controller.GetLastMessage();
    controller.SetStepTitle("Again");
    ASSERT_TRUE(controller.SaveTuto()) << controller.GetLastMessage();
    EXPECT_NE(XmlTools::ReadWholeFile(path).find("Again"), std::string::npos);
}

TEST_F(TutoEditorControllerTest, NewTutorialsAreMadeOnlyUnderAFreePlainName)
{
    WriteTutorial("01_Intro", R"(<screen cond="next" title="A"/>)");
    TutoEditorController& controller = Build();
    for (const char* refused : {"", "a/b", "..", "x\\y"})
    {
        EXPECT_FALSE(controller.CreateTuto(refused, false)) << refused;
        EXPECT_EQ(controller.GetLastMessage(), TutoEditorController::kWrongNameMessage);
    }
    EXPECT_FALSE(controller.CreateTuto("01_Intro", false));
    EXPECT_EQ(controller.GetLastMessage(), TutoEditorController::kNameExistsMessage);
    EXPECT_FALSE(fs::exists(Tutorials() + "/.xml"));
    EXPECT_FALSE(fs::exists(mFolder.path + "/data/Korvane/a"));
    // Duplicate with nothing loaded: the empty template.
    ASSERT_TRUE(controller.CreateTuto("02_New", true)) << controller.GetLastMessage();
    const std::string created = Tutorials() + "/02_New.xml";
    EXPECT_EQ(XmlTools::ReadWholeFile(created),
              "<rootnode>\n\t<screen cond=\"next\" title=\"Empty Title\">\n\t</screen>\n</rootnode>");
    EXPECT_EQ(controller.GetCurrentPath(), created);
    EXPECT_EQ(controller.GetTutoIndex(), std::optional<std::size_t>(1));
    EXPECT_EQ(mAction->GetTutoNames(), (std::vector<std::string> {"01_Intro", "02_New"}));
    controller.SetStepTitle("Copied");
    ASSERT_TRUE(controller.CreateTuto("03_Copy", true));
    EXPECT_NE(XmlTools::ReadWholeFile(Tutorials() + "/03_Copy.xml").find("Copied"), std::string::npos);
    EXPECT_NE(XmlTools::ReadWholeFile(created).find("Copied"), std::string::npos) << "the original was saved first";
}

TEST_F(TutoEditorControllerTest, TheFirstNewTutorialMakesTheAuthorsFolderOutsideTheBundle)
{
    TutoEditorController& controller = Build();
    ASSERT_FALSE(fs::exists(Tutorials()));
    ASSERT_TRUE(controller.CreateTuto("Intro", false)) << controller.GetLastMessage();
    EXPECT_TRUE(fs::exists(Tutorials() + "/Intro.xml"));
    EXPECT_FALSE(fs::exists(Shipped()));
}

TEST_F(TutoEditorControllerTest, AShippedTutorialIsSavedAsTheAuthorsCopyAndTheListHoldsBoth)
{
    const std::string shipped = WriteShipped("01_Tour", R"(<screen cond="next" title="Shipped"/>)");
    WriteShipped("02_Other", R"(<screen cond="next" title="Other"/>)");
    WriteTutorial("03_Mine", R"(<screen cond="next" title="Mine"/>)");
    const std::string before = XmlTools::ReadWholeFile(shipped);
    TutoEditorController& controller = Build();
    EXPECT_EQ(mAction->GetTutoNames(), (std::vector<std::string> {"01_Tour", "02_Other", "03_Mine"}));
    ASSERT_TRUE(controller.LoadTutoFromName("01_Tour"));
    controller.SetStepTitle("Edited");
    ASSERT_TRUE(controller.SaveTuto()) << controller.GetLastMessage();
    EXPECT_EQ(XmlTools::ReadWholeFile(shipped), before) << "the bundle's file stays as shipped";
    const std::string own = Tutorials() + "/01_Tour.xml";
    EXPECT_EQ(controller.GetCurrentPath(), own);
    EXPECT_NE(XmlTools::ReadWholeFile(own).find("Edited"), std::string::npos);
    // The author's copy takes the shipped one's place in the list, once.
    mAction->ReloadTutorials(mBuilder->GetShared());
    EXPECT_EQ(mAction->GetTutoNames(), (std::vector<std::string> {"01_Tour", "02_Other", "03_Mine"}));
    EXPECT_EQ(mAction->GetTutorials()[0].path, own);
    // Deleting a shipped tutorial leaves the bundle alone; the author's own file goes.
    ASSERT_TRUE(controller.LoadTutoFromPath(Shipped() + "/02_Other.xml"));
    ASSERT_TRUE(controller.DeleteCurrentTuto());
    EXPECT_TRUE(fs::exists(Shipped() + "/02_Other.xml"));
    ASSERT_TRUE(controller.LoadTutoFromName("03_Mine"));
    ASSERT_TRUE(controller.DeleteCurrentTuto());
    EXPECT_FALSE(fs::exists(Tutorials() + "/03_Mine.xml"));
}

TEST_F(TutoEditorControllerTest, RunPlaysTheSavedTutorial)
{
    WriteTutorial("01_Intro", R"(<screen cond="next" title="A"/>)");
    WriteTutorial("02_Other", R"(<screen cond="next" title="B"/><screen cond="next" title="C"/>)");
    TutoEditorController& controller = Build();
    EXPECT_FALSE(controller.RunTuto()) << "nothing loaded";
    ASSERT_TRUE(controller.LoadTutoFromName("02_Other"));
    controller.AddStep();
    ASSERT_TRUE(controller.RunTuto()) << controller.GetLastMessage();
    EXPECT_EQ(mAction->GetCurrentTutorialIndex(), 1);
    ASSERT_EQ(mAction->GetTutorials().size(), 2u);
    EXPECT_EQ(mAction->GetTutorials()[1].actions.size(), 3u);
    // A file outside the list: no index, a message instead of a wild one.
    const std::string outside = mFolder.Write("elsewhere/X.xml", R"(<rootnode><screen cond="next"/></rootnode>)");
    ASSERT_TRUE(controller.LoadTutoFromPath(outside));
    EXPECT_FALSE(controller.GetTutoIndex().has_value());
    EXPECT_FALSE(controller.RunTuto());
    EXPECT_FALSE(controller.GetLastMessage().empty());
}

TEST_F(TutoEditorControllerTest, DeletingForgetsTheTutorialUntilTheListIsReloaded)
{
    const std::string path = WriteTutorial("01_Intro", R"(<screen cond="next" title="A" listeners="B1"><signal dest="B1" slot="SwitchOn"/></screen>)");
    TutoEditorController& controller = Build();
    ASSERT_TRUE(controller.LoadTutoFromName("01_Intro"));
    ASSERT_TRUE(controller.DeleteCurrentTuto());
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(controller.IsLoaded());
    EXPECT_TRUE(controller.GetSteps().empty());
    EXPECT_TRUE(controller.GetListenerRows().empty());
    EXPECT_TRUE(controller.GetStepComponents().empty());
    EXPECT_FALSE(controller.SaveTuto());
    controller.SetEditMode(TutoEditorController::kEditComponents);
    Click("Panel");
    EXPECT_FALSE(Find("Panel")->mSelectionOutline);
    EXPECT_EQ(mAction->GetTutoNames().size(), 1u);
}

TEST_F(TutoEditorControllerTest, ExportsCopyOneTutorialOrAllWithPresetsAndAnArchive)
{
    WriteTutorial("01_Intro", R"(<screen cond="next" title="A"/>)");
    WriteTutorial("02_Other", R"(<screen cond="next" title="B"/>)");
    TutoEditorController& controller = Build();
    ASSERT_TRUE(controller.LoadTutoFromName("01_Intro"));
    fs::create_directories(mFolder.path + "/out");
    std::string all = mFolder.path + "/out";
    EXPECT_FALSE(controller.ExportTutorials(all, true)) << "no step preset folder yet";
    EXPECT_FALSE(mShown.empty());
    ASSERT_TRUE(controller.SaveCurrentStateAsPreset());
    std::string one = mFolder.path + "/out";
    ASSERT_TRUE(controller.ExportTutorials(one, false)) << controller.GetLastMessage();
    EXPECT_EQ(one, mFolder.path + "/out/01_Intro.xml");
    EXPECT_TRUE(fs::exists(one));
    all = mFolder.path + "/out";
    ASSERT_TRUE(controller.ExportTutorials(all, true)) << controller.GetLastMessage();
    EXPECT_TRUE(fs::exists(all + "/01_Intro.xml"));
    EXPECT_TRUE(fs::exists(all + "/02_Other.xml"));
    EXPECT_TRUE(fs::exists(all + "/presets/01_Intro_Step1"));
    ZipFile archive;
    ZipFile::ReadFromFile(archive, all + ".zip");
    // Deflated entries read back; the names are relative to the export folder.
    ASSERT_TRUE(archive.ExtractTo(mFolder.path + "/unzipped"));
    EXPECT_TRUE(fs::exists(mFolder.path + "/unzipped/presets/01_Intro_Step1"));
    EXPECT_TRUE(fs::exists(mFolder.path + "/unzipped/02_Other.xml"));
    std::string missing = mFolder.path + "/nowhere";
    EXPECT_FALSE(controller.ExportTutorials(missing, false));
}

TEST_F(TutoEditorControllerTest, BackupsMoveEveryFileOfTheTutorialsFolderOnlyWhenItHoldsTutorials)
{
    TutoEditorController& controller = Build();
    ASSERT_EQ(controller.GetTutorialsFolder(), Tutorials());
    ASSERT_TRUE(controller.BackupTutorials()) << controller.GetLastMessage();
    EXPECT_TRUE(fs::is_directory(Tutorials())) << "a missing folder is made";
    mFolder.Write("data/Korvane/Tutorials/notes.txt", "x");
    ASSERT_TRUE(controller.BackupTutorials());
    EXPECT_TRUE(controller.GetLastBackupFolder().empty());
    WriteTutorial("01_Intro", R"(<screen cond="next"/>)");
    mFolder.Write("data/Korvane/Tutorials/Routing/Help.xml", "<rootnode/>");
    ASSERT_TRUE(controller.BackupTutorials());
    const std::string backup = controller.GetLastBackupFolder();
    ASSERT_FALSE(backup.empty());
    EXPECT_EQ(fs::path(backup).parent_path(), fs::path(mFolder.path + "/data/Korvane"));
    EXPECT_TRUE(fs::exists(backup + "/notes.txt"));
    EXPECT_TRUE(fs::exists(backup + "/01_Intro.xml"));
    EXPECT_FALSE(fs::exists(Tutorials() + "/01_Intro.xml"));
    EXPECT_TRUE(fs::exists(Tutorials() + "/Routing/Help.xml")) << "sub-folders stay";
}

TEST_F(TutoEditorControllerTest, MigrationWritesEachStepsZoneParentsThroughItsDocument)
{
    WriteTutorial("01_Intro", R"(<screen cond="next" title="A"><zone x="10" y="300" w="5" h="5" id="1"/>
        <zone x="10" y="5" w="5" h="5" id="2"/></screen>
        <screen cond="next" title="B"><zone x="10" y="150" w="5" h="5" id="3" parent="Panel" offset-y="0"/></screen>)");
    TutoEditorController& controller = Build();
    ASSERT_EQ(mAction->GetTutoNames().size(), 1u);
    ASSERT_TRUE(controller.MigrateTutorials());
    EXPECT_FALSE(controller.mMigrationAllowed);
    const std::string text = XmlTools::ReadWholeFile(Tutorials() + "/01_Intro.xml");
    EXPECT_NE(text.find(R"(<zone x="10" y="300" w="5" h="5" id="1" parent="Main Viewport" offset-y="260"/>)"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(R"(<zone x="10" y="5" w="5" h="5" id="2" parent="Toolbar_Container" offset-y="5"/>)"),
              std::string::npos)
        << "matched by the zone, not by the order of the tags:\n" << text;
    EXPECT_NE(text.find(R"(<zone x="10" y="150" w="5" h="5" id="3" parent="Panel" offset-y="90"/>)"),
              std::string::npos)
        << text;
    EXPECT_FALSE(mAction->HasCurrentStep());
}

TEST(TutoEditorTimeStamp, DayMonthAndTimeInTheClassicLocale)
{
    std::tm time {};
    time.tm_mday = 5;
    time.tm_mon = 2;
    time.tm_year = 126;
    time.tm_hour = 14;
    time.tm_min = 7;
    time.tm_sec = 9;
    EXPECT_EQ(TutoEditorController::GetTimeStampString(time), "05-March_14-07-09");
}

} // namespace
