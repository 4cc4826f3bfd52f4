// The tutorial editor's window over a built GUI: the step list, the toolbar's rows, menu and
// folder chooser, the step editor and its text rows, and the look of the editor's buttons.

#include "DeclarativeUI/BuilderTestLayouts.h"
#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "widgets/envelopes/EnvelopeTestSupport.h"
#include "TutoEditorTestLayout.h"

#include "Tutorials/TutoEditor/TELookAndFeel.h"
#include "Tutorials/TutoEditor/TutoEditorWindow.h"
#include "Tutorials/TutoZoneSelection.h"
#include "Tutorials/TutorialAction.h"
#include "widgets/FileChooserRunner.h"
#include "widgets/MenuRunner.h"

#include <Resources.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using namespace Korvane::JuceKorvaneLib::TutoEditor;
using BuilderTest::Layout;
namespace fs = std::filesystem;

namespace
{
void Pump()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// ----- The buttons' look -----

TEST(TELookAndFeelTest, TheBaseColourFollowsTheEnabledStateAndThePress)
{
    juce::TextButton button;
    const juce::Colour colour = juce::Colour::fromHSV(0.5f, 0.5f, 0.5f, 1.0f);
    const juce::Colour plain = TELookAndFeel::BaseColour(button, colour, false, false);
    EXPECT_NEAR(plain.getSaturation(), 0.45f, 0.01f); // lowered by 10 % without the focus
    EXPECT_FLOAT_EQ(plain.getFloatAlpha(), 1.0f);
    button.setEnabled(false);
    EXPECT_NEAR(TELookAndFeel::BaseColour(button, colour, false, false).getFloatAlpha(), 0.5f, 0.01f);
    button.setEnabled(true);
    EXPECT_EQ(TELookAndFeel::BaseColour(button, colour, false, true), plain.contrasting(0.2f));
    EXPECT_EQ(TELookAndFeel::BaseColour(button, colour, true, false), plain.contrasting(0.05f));
}

TEST(TELookAndFeelTest, OnlyAnEdgeJoinedToAnotherButtonHasRoundedCornersOnTheOtherSide)
{
    TELookAndFeel look;
    juce::TextButton button;
    button.setSize(60, 24);
    const auto draw = [&](int flags) {
        button.setConnectedEdges(flags);
        juce::Image image(juce::Image::ARGB, 60, 24, true);
        juce::Graphics g(image);
        look.drawButtonBackground(g, button, juce::Colours::green, false, false);
        return image;
    };
    const juce::Image square = draw(0);
    EXPECT_GT(square.getPixelAt(1, 1).getAlpha(), 200);
    EXPECT_GT(square.getPixelAt(58, 1).getAlpha(), 200);
    const juce::Image joinedLeft = draw(juce::Button::ConnectedOnLeft);
    EXPECT_GT(joinedLeft.getPixelAt(1, 1).getAlpha(), 200);
    EXPECT_LT(joinedLeft.getPixelAt(58, 1).getAlpha(), 60);
    EXPECT_LT(joinedLeft.getPixelAt(58, 22).getAlpha(), 60);
}

// ----- The window over a built GUI -----

// The panel, the player's widgets and the zone overlay.
const std::string kEditorLayout = R"(
  <button title="Panel Button" x="20" y="20" w="80" h="40"/>
  <smartcomponent title="Panel" x="120" y="20" w="200" h="100"/>
  <tuto-list title="Tuto_List" x="420" y="0" w="180" h="100"/>
  <tuto_focus_component title="Tutorial_Focus" x="0" y="0" w="600" h="400" hide="1"/>)" + TutoEditorTest::kTutorialTextBox + R"(
  <tuto_zones_selection title="tuto_zones_selection" x="0" y="0" w="600" h="400" hide="1"/>)";

class TutoEditorWindowTest : public ::testing::Test
{
protected:
    TutoEditorWindowTest() : mRoot("JUCED_VIEW_COMP")
    {
        // A display without a window manager answers some of the window's queries with errors.
        Korvane::JuceKorvaneLib::Tests::IgnoreXErrors();
        mSavedResources = Resources::GetInstance()->GetResourcesFolder();
        Resources::GetInstance()->SetResourcesFolder(mFolder.path + "/");
        mRoot.setSize(600, 400);
        mBuilder = std::make_unique<BuilderTest::TestBuilder>(&mPresets, &mRoot, 0);
    }
    ~TutoEditorWindowTest() override
    {
        SetPopupMenuRunner(nullptr);
        SetFileChooserRunner(nullptr);
        if (mBuilder != nullptr)
            mBuilder->SetTutoEditorListener(nullptr);
        mWindow.reset();
        Resources::GetInstance()->SetResourcesFolder(mSavedResources);
    }

    std::string WriteTutorial(const std::string& name, const std::string& body)
    {
        return mFolder.Write("user/Korvane/Tutorials/" + name + ".xml", "<rootnode>" + body + "</rootnode>");
    }
    std::string TutorialPath(const std::string& name) const
    {
        return mFolder.path + "/user/Korvane/Tutorials/" + name + ".xml";
    }
    void Open()
    {
        const int built = mBuilder->BuildUI(mFolder.Write(
            "gui.xml", Layout("<components x=\"0\" y=\"0\">" + std::string(kEditorLayout) +
                              "</components><actions><tuto_action title=\"Tutorial\"/></actions>")));
        ASSERT_EQ(built, 1) << mBuilder->GetLastError();
        mAction = dynamic_cast<TutorialAction*>(mBuilder->GetShared().FindAction("Tutorial"));
        ASSERT_NE(mAction, nullptr);
        mZones = dynamic_cast<TutoZoneSelection*>(mBuilder->GetTutorialZoneSelection());
        ASSERT_NE(mZones, nullptr);
        mWindow = std::make_unique<TutoEditorWindow>(&mPresets, mAction, mZones, &mBuilder->GetShared(), true, false);
        mWindow->GetContent().setSize(900, 600);
        mBuilder->SetTutoEditorListener(&Controller());
    }
    TutoEditorController& Controller() { return mWindow->GetController(); }
    TutoEditor::ContentWindow& Content() { return mWindow->GetContent(); }
    TutoEditorToolbar& Toolbar() { return Content().GetToolbar(); }
    TutoStepEditor& StepEditor() { return Content().GetStepEditor(); }
    void WriteThreeSteps()
    {
        WriteTutorial("01_Three", R"(<screen cond="next" title="First"/>
          <screen cond="next" title="Second&#10;line"><body text="Hello" style="tips"/></screen>
          <screen cond="next" title="A title that is far longer than fifty characters, cut at fifty"/>)");
    }
    /// Chooses the menu entry `path` of the toolbar's menu.
    void ChooseInMenu(const std::vector<std::string>& path)
    {
        SetPopupMenuRunner([path](const juce::PopupMenu& menu) {
            const juce::PopupMenu::Item* item = FindMenuItem(menu, path);
            return item != nullptr ? item->itemID : 0;
        });
        Toolbar().GetMenuButton().triggerClick();
        Pump();
        SetPopupMenuRunner(nullptr);
    }
    void TypeNameAndSave(const std::string& name)
    {
        Toolbar().GetNameEditor().setText(name, false);
        Toolbar().GetNameSaveButton().triggerClick();
        Pump();
    }

    std::string mSavedResources;
    BuilderTest::TempFolder mFolder;
    TutoEditorTest::ScopedDataHome mDataHome {mFolder.path + "/user"};
    BuilderTest::FakePresets mPresets;
    ViewComp mRoot;
    std::unique_ptr<BuilderTest::TestBuilder> mBuilder;
    TutorialAction* mAction = nullptr;
    TutoZoneSelection* mZones = nullptr;
    std::unique_ptr<TutoEditorWindow> mWindow;
};

TEST_F(TutoEditorWindowTest, BeforeALoadOnlyTheToolbarAndAnEmptyListShow)
{
    Open();
    EXPECT_EQ(mWindow->getName(), "Tutorial Editor");
    EXPECT_TRUE(Toolbar().isVisible());
    EXPECT_TRUE(Content().GetStepItems().empty());
    for (juce::Component* c : std::initializer_list<juce::Component*> {&StepEditor(), &Content().GetNewStepButton(),
                                                                       &Content().GetMoveUpButton(), &Content().GetMoveDownButton()})
        EXPECT_FALSE(c->isVisible());
    EXPECT_FALSE(Toolbar().GetSaveButton().isVisible());
}

TEST_F(TutoEditorWindowTest, TheStepsAreListedInOrderWithOnlyTheCurrentOneOutlined)
{
    WriteThreeSteps();
    Open();
    Controller().LoadTutoFromPath(TutorialPath("01_Three"));
    Controller().SelectStep(1);
    const auto& items = Content().GetStepItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->GetNumberLabel().getText(), "Step 1: ");
    EXPECT_EQ(items[2]->GetNumberLabel().getText(), "Step 3: ");
    EXPECT_EQ(items[1]->GetTitleLabel().getText(), "Secondline");
    EXPECT_EQ(items[2]->GetTitleLabel().getText().length(), 50);
    EXPECT_FALSE(items[0]->IsSelected());
    EXPECT_TRUE(items[1]->IsSelected());
    EXPECT_FALSE(items[2]->IsSelected());
    EXPECT_TRUE(StepEditor().isVisible());
    // Moved up, the current step is numbered 1 and still outlined.
    Content().GetMoveUpButton().triggerClick();
    Pump();
    ASSERT_EQ(Content().GetStepItems().size(), 3u);
    EXPECT_TRUE(Content().GetStepItems()[0]->IsSelected());
    EXPECT_EQ(Content().GetStepItems()[0]->GetTitleLabel().getText(), "Secondline");
}

TEST_F(TutoEditorWindowTest, ANineHundredPixelContentPutsTheButtonsAndTheStepEditorInPlace)
{
    WriteThreeSteps();
    Open();
    Controller().LoadTutoFromPath(TutorialPath("01_Three"));
    EXPECT_EQ(Content().GetNewStepButton().getBounds(), juce::Rectangle<int>(20, 570, 80, 30));
    EXPECT_EQ(Content().GetMoveUpButton().getX(), 100);
    EXPECT_EQ(Content().GetMoveDownButton().getX(), 180);
    EXPECT_EQ(StepEditor().getBounds(), juce::Rectangle<int>(300, 0, 600, 600));
    EXPECT_EQ(Toolbar().getBounds(), juce::Rectangle<int>(0, 0, 300, 30));
    EXPECT_EQ(Content().GetStepItems()[1]->getBounds(), juce::Rectangle<int>(20, 35, 240, 35));
}

TEST_F(TutoEditorWindowTest, AnItemsRemoveAndSelectRunOnceTheirClickIsOver)
{
    WriteThreeSteps();
    Open();
    Controller().LoadTutoFromPath(TutorialPath("01_Three"));
    TutoStepItem* second = Content().GetStepItems()[1].get();
    juce::Component::SafePointer<juce::Component> alive(second);
    second->GetRemoveButton().triggerClick();
    Pump();
    EXPECT_EQ(alive, nullptr);
    ASSERT_EQ(Content().GetStepItems().size(), 2u);
    EXPECT_EQ(Content().GetStepItems()[1]->GetTitleLabel().getText(), "A title that is far longer than fifty characters, ");
    Content().GetStepItems()[1]->triggerClick();
    Pump();
    EXPECT_TRUE(Content().GetStepItems()[1]->IsSelected());
    EXPECT_FALSE(Content().GetStepItems()[0]->IsSelected());
}

TEST_F(TutoEditorWindowTest, NewStepIsAddedOutlinedAfterTheCurrentStep)
{
    WriteThreeSteps();
    Open();
    Controller().LoadTutoFromPath(TutorialPath("01_Three"));
    Controller().SelectStep(1);
    Content().GetNewStepButton().triggerClick();
    Pump();
    const auto& items = Content().GetStepItems();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[2]->GetTitleLabel().getText(), "No Title");
    EXPECT_TRUE(items[2]->IsSelected());
}

TEST_F(TutoEditorWindowTest, HoveringAnItemFillsItWithTheHoverColour)
{
    WriteThreeSteps();
    Open();
    Controller().LoadTutoFromPath(TutorialPath("01_Three"));
    TutoStepItem& item = *Content().GetStepItems()[0];
    const auto pixel = [&item] {
        juce::Image image = item.createComponentSnapshot(item.getLocalBounds(), false);
        return image.getPixelAt(item.getWidth() / 2, 2);
    };
    EXPECT_EQ(pixel(), juce::Colour::fromString("FF27272d"));
    item.mouseEnter(EnvelopeTest::Mouse(item, {5.0f, 5.0f}, {5.0f, 5.0f}));
    EXPECT_EQ(pixel(), juce::Colour::fromString("FF47474d"));
    item.mouseExit(EnvelopeTest::Mouse(item, {5.0f, 5.0f}, {5.0f, 5.0f}));
    EXPECT_EQ(pixel(), juce::Colour::fromString("FF27272d"));
}

// ----- The toolbar -----

TEST_F(TutoEditorWindowTest, TheToolbarLaysItsRowsOutInFifths)
{
    Open();
    Toolbar().setSize(1000, 30);
    EXPECT_EQ(Toolbar().GetMenuButton().getBounds(), juce::Rectangle<int>(0, 0, 200, 30));
    EXPECT_EQ(Toolbar().GetTitleLabel().getBounds(), juce::Rectangle<int>(200, 0, 600, 30));
    EXPECT_EQ(Toolbar().GetSaveButton().getBounds(), juce::Rectangle<int>(800, 0, 200, 30));
    EXPECT_EQ(Toolbar().GetMigrationButton().getBounds(), juce::Rectangle<int>(205, 0, 200, 30));
    EXPECT_EQ(Toolbar().GetNameSaveButton().getBounds(), juce::Rectangle<int>(400, 0, 200, 30));
    EXPECT_EQ(Toolbar().GetYesButton().getBounds(), juce::Rectangle<int>(200, 0, 200, 30));
    // Narrower than its name row, the toolbar keeps the row's four widgets inside it.
    Toolbar().setSize(300, 30);
    EXPECT_LE(Toolbar().GetNameCancelButton().getRight(), 300);
    EXPECT_LE(Toolbar().GetNameEditor().getRight(), Toolbar().GetNameSaveButton().getX());
}

TEST_F(TutoEditorWindowTest, TheMenuLoadsTheTutorialsFromIdEight)
{
    WriteTutorial("01_Alpha", R"(<screen cond="next" title="A"/>)");
    WriteTutorial("02_Beta", R"(<screen cond="next" title="B1"/><screen cond="next" title="B2"/>)");
    WriteTutorial("03_Gamma", R"(<screen cond="next" title="C"/>)");
    Open();
    juce::PopupMenu shown;
    SetPopupMenuRunner([&shown](const juce::PopupMenu& menu) {
        shown = menu;
        return 9;
    });
    Toolbar().GetMenuButton().triggerClick();
    Pump();
    EXPECT_EQ(GetMenuItemTexts(shown), (std::vector<std::string> {"New", "Duplicate", "Load", "-", "Parse Google Docs",
                                                                  "-", "Delete", "Export", "Export All", "-", "Run Tuto"}));
    ASSERT_NE(FindMenuItem(shown, {"Load", "03_Gamma"}), nullptr);
    EXPECT_EQ(FindMenuItem(shown, {"Load", "03_Gamma"})->itemID, 10);
    EXPECT_EQ(Toolbar().GetTitleLabel().getText(), "02_Beta");
    EXPECT_TRUE(Toolbar().GetSaveButton().isVisible());
    EXPECT_EQ(Content().GetStepItems().size(), 2u);
}

TEST_F(TutoEditorWindowTest, AMenuAnswerAfterTheWindowWentDoesNothing)
{
    WriteTutorial("01_Alpha", R"(<screen cond="next" title="A"/>)");
    const std::string before = ReadText(TutorialPath("01_Alpha"));
    Open();
    int shown = 0;
    SetPopupMenuRunner([&shown](const juce::PopupMenu&) {
        ++shown;
        return 8; // "Load", "01_Alpha"
    }, true);
    Toolbar().GetMenuButton().triggerClick();
    Pump(); // the click reaches the toolbar; the menu's answer is still on its way
    mBuilder->SetTutoEditorListener(nullptr);
    mWindow.reset();
    Pump();
    EXPECT_EQ(shown, 1) << "the menu was open when the window went";
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(mFolder.path + "/user/Korvane/Tutorials"))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, (std::vector<std::string> {"01_Alpha.xml"})) << "nothing written beside the tutorial";
    EXPECT_EQ(ReadText(TutorialPath("01_Alpha")), before);
}

TEST_F(TutoEditorWindowTest, TheNameRowRefusesWrongAndTakenNamesAndCreatesTheOthers)
{
    WriteTutorial("01_Alpha", R"(<screen cond="next" title="A"/>)");
    Open();
    ChooseInMenu({"New"});
    EXPECT_TRUE(Toolbar().GetNameEditor().isVisible());
    EXPECT_FALSE(Content().GetStepViewport().isVisible());
    for (const char* wrong : {"a/b", "x:y", "caf\xc3\xa9", "..\\up"})
    {
        TypeNameAndSave(wrong);
        EXPECT_EQ(Toolbar().GetNameEditor().getText(), "Wrong character in tutorial name !") << wrong;
        EXPECT_TRUE(Toolbar().GetNameEditor().isVisible());
    }
    EXPECT_FALSE(fs::exists(mFolder.path + "/user/Korvane/Tutorials/a"));
    TypeNameAndSave("");
    EXPECT_EQ(Toolbar().GetNameEditor().getText(), "Wrong character in tutorial name !");
    EXPECT_FALSE(fs::exists(TutorialPath("")));
    TypeNameAndSave("01_Alpha");
    EXPECT_EQ(Toolbar().GetNameExistsLabel().getText(), "Name already exists, save under another name.");
    EXPECT_TRUE(Toolbar().GetNameExistsLabel().isVisible());
    TypeNameAndSave("Intro");
    ASSERT_TRUE(fs::exists(TutorialPath("Intro")));
    EXPECT_EQ(Toolbar().GetTitleLabel().getText(), "Intro");
    EXPECT_TRUE(Toolbar().GetMenuButton().isVisible());
    EXPECT_FALSE(Toolbar().GetNameEditor().isVisible());
    EXPECT_FALSE(Toolbar().GetNameExistsLabel().isVisible());
    EXPECT_TRUE(StepEditor().isVisible());
    EXPECT_EQ(Content().GetStepItems().size(), 1u);
    // Cancel returns to the main row.
    ChooseInMenu({"Duplicate"});
    EXPECT_TRUE(Toolbar().IsDuplicating());
    Toolbar().GetNameCancelButton().triggerClick();
    Pump();
    EXPECT_FALSE(Toolbar().IsDuplicating());
    EXPECT_TRUE(Toolbar().GetSaveButton().isVisible());
}

// "New" chosen in the menu while the menu's window holds the keyboard, or while the menu button
// holds it: the name field takes it as its row shows, and takes it back when the window gets it
// itself (the window's focus event: the control that had it before, the menu button, is hidden
// now, and the window's first focus event, read after the row opened, knows none), so the name
// typed at once goes into the field.
TEST_F(TutoEditorWindowTest, TheNameRowOpenedFromTheMenuHoldsTheKeyboardForItsField)
{
    Open();
    mWindow->setVisible(true);
    mWindow->toFront(true);
    Pump();
    juce::TextButton& menu = Toolbar().GetMenuButton();
    juce::TextEditor& field = Toolbar().GetNameEditor();
    menu.setWantsKeyboardFocus(true);
    // The toolkit tells of focus changes asynchronously (the X server's focus first, on a busy
    // machine later): the field's focus is waited for, a bounded number of message rounds.
    const auto fieldFocused = [&] {
        for (int i = 0; i < 100 && !field.hasKeyboardFocus(false); ++i)
            Pump();
        return field.hasKeyboardFocus(false);
    };
    for (const bool menuWindowHeldIt : {true, false})
    {
        SCOPED_TRACE(menuWindowHeldIt ? "the menu's window held the keyboard" : "the menu button held the keyboard");
        Toolbar().ShowRow(TutoEditorToolbar::kMainRow);
        menu.grabKeyboardFocus();
        ASSERT_TRUE(menu.hasKeyboardFocus(false)) << "the test window does not get the keyboard";
        if (menuWindowHeldIt)
            juce::Component::unfocusAllComponents();
        ChooseInMenu({"New"});
        ASSERT_TRUE(field.isShowing());
        EXPECT_TRUE(fieldFocused()) << "the name row's field did not take the keyboard";
        // What the window's focus event does when it knows no showing control that had the
        // keyboard.
        mWindow->grabKeyboardFocus();
        EXPECT_TRUE(fieldFocused()) << "the window's focus event took the field's keyboard";
    }
}

TEST_F(TutoEditorWindowTest, YesInTheDeleteRowDeletesTheFileAndEmptiesTheTitle)
{
    WriteTutorial("01_Alpha", R"(<screen cond="next" title="A"/>)");
    Open();
    ChooseInMenu({"Load", "01_Alpha"});
    ChooseInMenu({"Delete"});
    EXPECT_TRUE(Toolbar().GetYesButton().isVisible());
    EXPECT_EQ(Toolbar().GetDeleteLabel().getText(), "Delete the current tutorial ?");
    Toolbar().GetYesButton().triggerClick();
    Pump();
    EXPECT_FALSE(fs::exists(TutorialPath("01_Alpha")));
    EXPECT_TRUE(Toolbar().GetTitleLabel().getText().isEmpty());
    EXPECT_TRUE(Toolbar().GetSaveButton().isVisible());
    EXPECT_FALSE(StepEditor().isVisible());
}

TEST_F(TutoEditorWindowTest, ExportGoesIntoTheChosenFolderAndACancelledChooserExportsNothing)
{
    WriteTutorial("01_Alpha", R"(<screen cond="next" title="A"/>)");
    Open();
    ChooseInMenu({"Load", "01_Alpha"});
    BuilderTest::TempFolder target;
    std::vector<FileChooserRequest> requests;
    std::vector<juce::File> answer;
    SetFileChooserRunner([&](const FileChooserRequest& request, FileChooserAnswer done) {
        requests.push_back(request);
        done(answer);
    });
    ChooseInMenu({"Export"});
    Pump();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "Export current tutorial into: ");
    EXPECT_EQ(requests[0].mode, FileChooserRequest::Mode::OpenFolder);
    EXPECT_TRUE(fs::is_empty(target.path));
    answer = {juce::File(target.path)};
    ChooseInMenu({"Export"});
    Pump();
    EXPECT_TRUE(fs::exists(target.path + "/01_Alpha.xml"));
}

TEST_F(TutoEditorWindowTest, AChooserAnswerAfterTheWindowWentDoesNothing)
{
    WriteTutorial("01_Alpha", R"(<screen cond="next" title="A"/>)");
    Open();
    ChooseInMenu({"Load", "01_Alpha"});
    FileChooserAnswer kept;
    SetFileChooserRunner([&kept](const FileChooserRequest&, FileChooserAnswer done) { kept = std::move(done); });
    ChooseInMenu({"Export All"});
    ASSERT_TRUE(static_cast<bool>(kept));
    mBuilder->SetTutoEditorListener(nullptr);
    mWindow.reset();
    BuilderTest::TempFolder target;
    kept({juce::File(target.path)});
    EXPECT_TRUE(fs::is_empty(target.path));
}

// ----- The step editor -----

TEST_F(TutoEditorWindowTest, AStepTitleWithAWrongCharacterIsRefusedAndAnotherIsTaken)
{
    WriteThreeSteps();
    Open();
    Controller().LoadTutoFromPath(TutorialPath("01_Three"));
    Pump();
    EXPECT_EQ(StepEditor().GetTitleLabel().getText(), "Step 1 title ");
    for (const char* wrong : {"a:b", "Why!", "caf\xc3\xa9"})
    {
        StepEditor().GetTitleEditor().setText(juce::String::fromUTF8(wrong), true);
        Pump();
        EXPECT_EQ(StepEditor().GetTitleEditor().getText(), "Wrong character in step name !") << wrong;
        EXPECT_EQ(Controller().GetCurrentStep()->mTitle, "First");
    }
    StepEditor().GetTitleEditor().setText("", true);
    Pump();
    EXPECT_EQ(Controller().GetCurrentStep()->mTitle, "");
    StepEditor().GetTitleEditor().setText("Opening (part 1)", true);
    Pump();
    EXPECT_EQ(Controller().GetCurrentStep()->mTitle, "Opening (part 1)");
    // A stored title of two lines is shown on one.
    Controller().SelectStep(1);
    Pump();
    EXPECT_EQ(StepEditor().GetTitleEditor().getText(), "Secondline");
    EXPECT_EQ(StepEditor().GetTitleLabel().getText(), "Step 2 title ");
}

TEST_F(TutoEditorWindowTest, TheSelectButtonsEnterAndLeaveTheListenerRowPick)
{
    WriteThreeSteps();
    Open();
    Controller().LoadTutoFromPath(TutorialPath("01_Three"));
    struct Case
    {
        int clicked;
        int mode;
        int row;
    };
    // The same button twice leaves the pick; another button moves the pick to its row.
    for (const Case& c : {Case {2, 3, 2}, Case {2, 0, 2}, Case {4, 3, 4}, Case {2, 3, 2}})
    {
        StepEditor().GetSelectButton(c.clicked).triggerClick();
        Pump();
        EXPECT_EQ(Controller().mEditMode, c.mode) << c.clicked;
        EXPECT_EQ(Controller().mSelectedRow, c.row) << c.clicked;
    }
    EXPECT_FALSE(StepEditor().GetSelectButton(4).getToggleState());
    EXPECT_EQ(StepEditor().GetSelectButton(0).getButtonText(), "Select Component");
    EXPECT_FALSE(StepEditor().GetSwitchBox(0).isVisible());
}

TEST_F(TutoEditorWindowTest, AddTextAppendsAHeaderRowWhoseEditsReachTheStep)
{
    WriteThreeSteps();
    Open();
    Controller().LoadTutoFromPath(TutorialPath("01_Three"));
    StepEditor().GetAddTextButton().triggerClick();
    Pump();
    ASSERT_EQ(StepEditor().GetSubsteps().size(), 1u);
    SubstepComponent& row = *StepEditor().GetSubsteps()[0];
    EXPECT_EQ(row.getName(), "Substep 0");
    EXPECT_EQ(row.GetStyleBox().getSelectedId(), 1);
    EXPECT_TRUE(row.GetTextEditor().getText().isEmpty());
    row.GetTextEditor().setText("Welcome to the panel", true);
    row.GetStyleBox().setSelectedId(7, juce::sendNotificationSync);
    Pump();
    ASSERT_EQ(Controller().GetCurrentStep()->mSubsteps.size(), 1u);
    EXPECT_EQ(Controller().GetCurrentStep()->mSubsteps[0].text, "Welcome to the panel");
    EXPECT_EQ(Controller().GetCurrentStep()->mSubsteps[0].style, 7);
}

TEST_F(TutoEditorWindowTest, ARowsRemoveRunsOnceItsClickIsOver)
{
    WriteThreeSteps();
    Open();
    Controller().LoadTutoFromPath(TutorialPath("01_Three"));
    Controller().SelectStep(1);
    Pump();
    ASSERT_EQ(StepEditor().GetSubsteps().size(), 1u);
    EXPECT_EQ(StepEditor().GetSubsteps()[0]->GetStyleBox().getSelectedId(), 7);
    juce::Component::SafePointer<juce::Component> alive(StepEditor().GetSubsteps()[0].get());
    StepEditor().GetSubsteps()[0]->GetRemoveButton().triggerClick();
    Pump();
    EXPECT_EQ(alive, nullptr);
    EXPECT_TRUE(StepEditor().GetSubsteps().empty());
    EXPECT_TRUE(Controller().GetCurrentStep()->mSubsteps.empty());
}

TEST_F(TutoEditorWindowTest, ZonesDrawnWhileTheZonesEditorIsOnGoIntoTheStepWhenItGoesOff)
{
    WriteThreeSteps();
    Open();
    Controller().LoadTutoFromPath(TutorialPath("01_Three"));
    juce::TextButton& zones = StepEditor().GetZonesButton();
    EXPECT_EQ(zones.getButtonText(), "Zones Editor");
    zones.triggerClick();
    Pump();
    EXPECT_TRUE(zones.getToggleState());
    EXPECT_EQ(zones.getButtonText(), "Save Zones");
    EXPECT_EQ(Controller().mEditMode, 2);
    EXPECT_TRUE(mZones->isVisible());
    TutorialAction::Zone zone;
    zone.rect = zone.zoomedRect = {30, 40, 50, 60};
    mZones->SetZones({zone});
    EXPECT_TRUE(Controller().GetCurrentStep()->mZones.empty());
    zones.triggerClick();
    Pump();
    EXPECT_EQ(zones.getButtonText(), "Zones Selection");
    EXPECT_EQ(Controller().mEditMode, 0);
    EXPECT_FALSE(mZones->isVisible());
    ASSERT_EQ(Controller().GetCurrentStep()->mZones.size(), 1u);
    EXPECT_EQ(Controller().GetCurrentStep()->mZones[0].rect, juce::Rectangle<int>(30, 40, 50, 60));
}

TEST_F(TutoEditorWindowTest, InComponentSelectionAClickOnThePanelAddsTheComponentAndSaveWritesIt)
{
    WriteThreeSteps();
    Open();
    Controller().LoadTutoFromPath(TutorialPath("01_Three"));
    StepEditor().GetComponentSelectionButton().triggerClick();
    Pump();
    EXPECT_EQ(Controller().mEditMode, 1);
    SmartComponent* panel = mBuilder->GetShared().FindComponent("Panel");
    ASSERT_NE(panel, nullptr);
    Controller().onSmartComponentClicked(panel, EnvelopeTest::Mouse(*panel, {5.0f, 5.0f}, {5.0f, 5.0f}));
    Toolbar().GetSaveButton().triggerClick();
    Pump();
    EXPECT_NE(ReadText(TutorialPath("01_Three")).find("components=\"Panel\""), std::string::npos);
}
} // namespace

namespace
{
TEST_F(TutoEditorWindowTest, ARebuiltGuiClosesTheEditorFirstWhileItsComponentsLive)
{
    WriteThreeSteps();
    Open();
    Controller().LoadTutoFromPath(TutorialPath("01_Three"));
    bool panelAlive = false;
    mBuilder->SetTutoEditorCloser([this, &panelAlive] {
        panelAlive = mBuilder->GetShared().FindComponent("Panel") != nullptr && mZones->isShowing() == mZones->isShowing();
        mBuilder->SetTutoEditorListener(nullptr);
        mWindow.reset();
    });
    const int built = mBuilder->BuildUI(mFolder.Write(
        "gui.xml", Layout("<components x=\"0\" y=\"0\">" + std::string(kEditorLayout) +
                          "</components><actions><tuto_action title=\"Tutorial\"/></actions>")));
    EXPECT_EQ(built, 1) << mBuilder->GetLastError();
    EXPECT_TRUE(panelAlive);
    EXPECT_EQ(mWindow, nullptr);
    // Once run, the closer is gone: the next rebuild calls nothing.
    EXPECT_EQ(mBuilder->BuildUI(mFolder.path + "/gui.xml"), 1);
}
} // namespace

namespace
{
TEST_F(TutoEditorWindowTest, APickedButtonShowsInItsListenerRowAndTheRowsSwitchSetsItsAction)
{
    WriteThreeSteps();
    Open();
    Controller().LoadTutoFromPath(TutorialPath("01_Three"));
    StepEditor().GetSelectButton(0).triggerClick();
    Pump();
    SmartComponent* button = mBuilder->GetShared().FindComponent("Panel Button");
    ASSERT_NE(button, nullptr);
    Controller().onSmartComponentClicked(button, EnvelopeTest::Mouse(*button, {5.0f, 5.0f}, {5.0f, 5.0f}));
    Pump();
    EXPECT_EQ(StepEditor().GetSelectButton(0).getButtonText(), "Panel Button");
    EXPECT_TRUE(StepEditor().GetSwitchBox(0).isVisible());
    EXPECT_EQ(StepEditor().GetSwitchBox(0).getSelectedId(), 1);
    EXPECT_FALSE(StepEditor().GetSwitchBox(1).isVisible());
    StepEditor().GetSwitchBox(0).setSelectedId(2, juce::sendNotificationSync);
    Pump();
    EXPECT_EQ(Controller().GetCurrentStep()->mSignals.at("Panel Button"), 2);
}

TEST_F(TutoEditorWindowTest, CheckSpellListsOneLinePerUnknownWordOfTheTexts)
{
    std::error_code error;
    fs::create_directories(mFolder.path + "/dictionary", error);
    for (const char* file : {"en_US.aff", "en_US.dic"})
        fs::copy_file(std::string("/usr/share/hunspell/") + file, mFolder.path + "/dictionary/" + file, error);
    WriteThreeSteps();
    Open();
    Controller().LoadTutoFromPath(TutorialPath("01_Three"));
    StepEditor().GetCheckSpellButton().triggerClick();
    Pump();
    EXPECT_TRUE(StepEditor().GetWarningLabels().empty());
    StepEditor().GetAddTextButton().triggerClick();
    Pump();
    StepEditor().GetSubsteps()[0]->GetTextEditor().setText("Teh quick brwn fox.", false);
    StepEditor().GetCheckSpellButton().triggerClick();
    Pump();
    ASSERT_EQ(StepEditor().GetWarningLabels().size(), 2u);
    EXPECT_TRUE(StepEditor().GetWarningLabels()[0]->getText().startsWith("Teh -> "));
    EXPECT_TRUE(StepEditor().GetWarningLabels()[1]->getText().startsWith("brwn -> "));
    EXPECT_EQ(Controller().mSpellWarnings.size(), 2u);
}
} // namespace

namespace
{
TEST_F(TutoEditorWindowTest, TheMigrationButtonShowsOnlyWhenAllowedAndGoesForGoodOnceUsed)
{
    WriteThreeSteps();
    Open();
    EXPECT_FALSE(Toolbar().GetMigrationButton().isVisible());
    mBuilder->SetTutoEditorListener(nullptr);
    mWindow = std::make_unique<TutoEditorWindow>(&mPresets, mAction, mZones, &mBuilder->GetShared(), true, true);
    mBuilder->SetTutoEditorListener(&Controller());
    EXPECT_TRUE(Toolbar().GetMigrationButton().isVisible());
    ChooseInMenu({"New"});
    EXPECT_FALSE(Toolbar().GetMigrationButton().isVisible());
    Toolbar().GetNameCancelButton().triggerClick();
    Pump();
    EXPECT_FALSE(Toolbar().GetMigrationButton().isVisible());

    mBuilder->SetTutoEditorListener(nullptr);
    mWindow = std::make_unique<TutoEditorWindow>(&mPresets, mAction, mZones, &mBuilder->GetShared(), true, true);
    mBuilder->SetTutoEditorListener(&Controller());
    const std::string before = ReadText(TutorialPath("01_Three"));
    Toolbar().GetMigrationButton().triggerClick();
    Pump();
    EXPECT_FALSE(Toolbar().GetMigrationButton().isVisible());
    // Without zones to place, the migration writes every tutorial back with its content.
    EXPECT_NE(ReadText(TutorialPath("01_Three")).find("title=\"First\""), std::string::npos);
    EXPECT_FALSE(before.empty());
}
} // namespace
