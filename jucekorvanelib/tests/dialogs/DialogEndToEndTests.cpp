// End to end in a desktop window: a broken preset file reported through the popups helper,
// the popup centred with its title and text, "Ok" closing it and the focus back on the button
// that asked; screenshots of both moments are kept beside the test program.

#include "DeclarativeUI/BuilderTestLayouts.h"
#include "DeclarativeUI/DeclarativeUITestSupport.h"

#include "Preset/files/PresetArchive.h"
#include "Preset/records/PresetData.h"
#include "dialogs/MessagePopup.h"
#include "dialogs/PopupsHelper.h"
#include "dialogs/TextInputPopup.h"
#include "support/PopupTestElements.h"
#include "support/WindowInputSupport.h"
#include "widgets/buttons/Button.h"
#include "widgets/text/TextBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using BuilderTest::Layout;

namespace
{
/// The owner of a "Load" button: a broken preset is reported in the message popup.
struct BrokenPresetOwner : PopupsHelper
{
    bool Load(const std::string& text)
    {
        try
        {
            PresetData preset;
            ReadPresetDataFromString(preset, text);
            return true;
        }
        catch (const std::exception& e)
        {
            OpenMessagePopup("Preset not loaded", std::string("The preset file is damaged: ") + e.what(), false);
            return false;
        }
    }
};

bool SavePng(const juce::Image& image, const std::filesystem::path& path)
{
    juce::File file(path.string());
    file.deleteFile();
    juce::FileOutputStream stream(file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream(image, stream);
}

/// The text input popup with its text entry of the element `entry`.
std::string TextInputLayout(const std::string& entry)
{
    return "<components x=\"0\" y=\"0\">"
           "<text-input-popup title=\"TextInputPopup\" x=\"0\" y=\"0\" w=\"320\" h=\"140\" hide=\"1\">"
           "<smartcomponent title=\"TextInputPopup Title\" x=\"10\" y=\"8\" w=\"300\" h=\"22\"/>"
           "<smartcomponent title=\"TextInputPopup Message\" x=\"10\" y=\"34\" w=\"300\" h=\"20\"/>"
           "<" + entry + " title=\"TextInputPopup Text Entry\" x=\"10\" y=\"60\" w=\"300\" h=\"20\" editable=\"1\"/>"
           "<button title=\"TextInputPopup Buttons 1\" x=\"230\" y=\"100\" w=\"80\" h=\"28\" monostable=\"1\"/>"
           "<button title=\"TextInputPopup Buttons 2\" x=\"140\" y=\"100\" w=\"80\" h=\"28\" monostable=\"1\"/>"
           "</text-input-popup></components>";
}

/// A view root of 640 x 400 in a desktop window, built from a layout.
class DialogEndToEnd : public ::testing::Test
{
protected:
    DialogEndToEnd() : root("JUCED_VIEW_COMP")
    {
        Tests::IgnoreXErrors();
        PopupTest::RegisterElements();
        root.setSize(640, 400);
        builder = std::make_unique<BuilderTest::TestBuilder>(&presets, &root, 0);
    }
    ~DialogEndToEnd() override
    {
        window.removeFromDesktop();
        window.removeChildComponent(&root);
    }
    /// Builds the layout and shows the root in the window; answers the builder's result.
    int BuildAndShow(const std::string& components)
    {
        const int built = builder->BuildUI(folder.Write("gui.xml", Layout(components)));
        window.setBounds(0, 0, 640, 400);
        window.addAndMakeVisible(root);
        window.addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
        window.setVisible(true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
        return built;
    }

    /// The text input popup of TextInputLayout(`entry`), built, shown and found by `helper`;
    /// null when either fails.
    TextInputPopup* BuildTextInputPopup(PopupsHelper& helper, const std::string& entry)
    {
        if (BuildAndShow(TextInputLayout(entry)) != 1)
            return nullptr;
        helper.FindPopups(&root);
        return helper.mTextInputPopup;
    }

    BuilderTest::TempFolder folder;
    BuilderTest::FakePresets presets;
    ViewComp root;
    std::unique_ptr<BuilderTest::TestBuilder> builder;
    juce::Component window;
};
} // namespace

TEST_F(DialogEndToEnd, ABrokenPresetOpensTheCentredMessagePopupAndOkGivesTheFocusBack)
{
    const std::string layout =
        "<components x=\"0\" y=\"0\" bg-color=\"#FF202428\">"
        "<button title=\"Load\" x=\"20\" y=\"20\" w=\"80\" h=\"24\" text=\"Load\" monostable=\"1\" "
        "bg-color=\"#FF3060A0\"/>"
        "<message-popup title=\"MessagePopup\" x=\"0\" y=\"0\" w=\"320\" h=\"140\" hide=\"1\" bg-color=\"#FFE0E0E0\">"
        "<smartcomponent title=\"MessagePopup Title\" x=\"10\" y=\"8\" w=\"300\" h=\"22\" fontsize=\"15\" "
        "text-color=\"#FF000000\"/>"
        "<smartcomponent title=\"MessagePopup Message\" x=\"10\" y=\"40\" w=\"300\" h=\"40\" fontsize=\"13\" "
        "text-color=\"#FF202020\" text-justify=\"tl\" text-fitted=\"1\" fitted-max-lines=\"8\"/>"
        "<button title=\"MessagePopup Buttons 1\" x=\"230\" y=\"100\" w=\"80\" h=\"28\" monostable=\"1\" "
        "bg-color=\"#FF3060A0\"/>"
        "</message-popup></components>";
    ASSERT_EQ(BuildAndShow(layout), 1) << builder->GetLastError();

    auto* load = dynamic_cast<Button*>(builder->GetShared().FindComponent("Load"));
    ASSERT_NE(load, nullptr);
    load->setWantsKeyboardFocus(true);
    load->grabKeyboardFocus();
    // Another program's window on the same display may hold the keyboard: focus is checked only
    // while this window has it.
    const bool windowHasKeyboard = load->hasKeyboardFocus(false);

    BrokenPresetOwner loader;
    loader.FindPopups(&root);
    ASSERT_NE(loader.mMessagePopup, nullptr);
    MessagePopup& popup = *loader.mMessagePopup;
    EXPECT_FALSE(loader.Load("22 serialization::archive 19 broken"));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);

    ASSERT_TRUE(popup.isShowing());
    EXPECT_EQ(popup.GetTitleComponent()->GetText(), "Preset not loaded");
    EXPECT_EQ(popup.GetMessageComponent()->GetText().rfind("The preset file is damaged: ", 0), 0u);
    // Centred, to the pixel.
    EXPECT_NEAR(popup.getBounds().getCentreX(), root.getWidth() / 2, 1);
    EXPECT_NEAR(popup.getBounds().getCentreY(), root.getHeight() / 2, 1);
    EXPECT_TRUE(popup.GetTransparentPanel().isVisible());
    const std::filesystem::path shots = std::filesystem::current_path();
    const juce::Image before = window.createComponentSnapshot(window.getLocalBounds());
    EXPECT_TRUE(SavePng(before, shots / "dialog-e2e-popup-open.png"));

    popup.GetButton(0)->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_FALSE(popup.isVisible());
    EXPECT_FALSE(popup.GetTransparentPanel().isVisible());
    if (windowHasKeyboard && window.getPeer() != nullptr && window.getPeer()->isFocused())
    {
        EXPECT_TRUE(load->hasKeyboardFocus(false));
    }
    const juce::Image after = window.createComponentSnapshot(window.getLocalBounds());
    EXPECT_TRUE(SavePng(after, shots / "dialog-e2e-popup-closed.png"));
    // The popup's area changed between the two pictures.
    const juce::Point<int> centre = popup.getBounds().getCentre();
    EXPECT_NE(before.getPixelAt(centre.x, centre.y), after.getPixelAt(centre.x, centre.y));

}

TEST_F(DialogEndToEnd, TheNewProjectPopupRefusesPathNamesAndCreatesTheProjectOfAValidName)
{
    PopupsHelper helper;
    TextInputPopup* found = BuildTextInputPopup(helper, "test-textentry");
    ASSERT_NE(found, nullptr) << builder->GetLastError();
    TextInputPopup& popup = *found;
    const std::filesystem::path projects = std::filesystem::path(folder.path) / "Projects";
    std::filesystem::create_directories(projects);
    popup.Setup([&](const std::string& name) {
        std::ofstream(projects / (name + ".qxproject")) << "project";
        return true;
    }, "", "New Project", "", 32);
    popup.Open();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(700);
    juce::TextEditor& editor = *popup.GetEditor();
    ASSERT_FALSE(editor.isReadOnly());

    // The slash never enters; ".." is refused with the reason and the popup stays.
    editor.insertTextAtCaret("a/b");
    EXPECT_EQ(editor.getText(), "ab");
    editor.setText("", false);
    editor.insertTextAtCaret("..");
    popup.GetButton(0)->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_TRUE(popup.isShowing());
    EXPECT_EQ(popup.GetMessageComponent()->GetText(), "This name cannot start or end with a dot.");
    EXPECT_TRUE(std::filesystem::is_empty(projects));

    editor.setText("", false);
    editor.insertTextAtCaret("Live Set 1");
    popup.GetButton(0)->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_FALSE(popup.isVisible());
    EXPECT_TRUE(std::filesystem::exists(projects / "Live Set 1.qxproject"));
}

namespace
{
class PopupFocus : public DialogEndToEnd
{
protected:
    /// A click of the left button at (x, y) of the window (see Tests::PeerClicks).
    void Click(int x, int y) { ASSERT_TRUE(mClicks.Click(window, x, y)) << "the window has no peer"; }

    Tests::PeerClicks mClicks;
};

/// Calls `action` on the release of a click, as a button does.
struct OnRelease : juce::Component
{
    explicit OnRelease(std::function<void()> action) : mAction(std::move(action)) {}
    void mouseUp(const juce::MouseEvent&) override
    {
        ++mClicks;
        mAction();
    }
    std::function<void()> mAction;
    int mClicks = 0;
};
} // namespace

TEST_F(PopupFocus, TheNameFieldHoldsTheKeyboardAsThePopupShowsAndKeepsItWhereTheUserPutsIt)
{
    PopupsHelper helper;
    TextInputPopup* found = BuildTextInputPopup(helper, "textbox");
    ASSERT_NE(found, nullptr) << builder->GetLastError();
    TextInputPopup& popup = *found;
    popup.Setup([](const std::string&) { return true; }, "New Project", "New Project", "", 32);
    OnRelease opener([&popup] { popup.Open(); });
    window.addAndMakeVisible(opener);
    opener.setBounds(20, 20, 80, 24);
    opener.setWantsKeyboardFocus(true);
    opener.grabKeyboardFocus();
    ASSERT_TRUE(opener.hasKeyboardFocus(false)) << "the test window does not get the keyboard";
    juce::TextEditor& editor = *popup.GetEditor();
    auto* cancel = popup.GetButton(1);
    ASSERT_NE(cancel, nullptr);

    // Opened by a click: once the click is released the field is editable and holds the keyboard,
    // with no wait (keys typed at once go to it).
    Click(60, 32);
    window.removeChildComponent(&opener);
    ASSERT_EQ(opener.mClicks, 1);
    ASSERT_TRUE(popup.isShowing());
    EXPECT_FALSE(editor.isReadOnly());
    EXPECT_TRUE(editor.hasKeyboardFocus(false));

    // The user goes elsewhere: nothing takes the keyboard back later.
    cancel->setWantsKeyboardFocus(true);
    cancel->grabKeyboardFocus();
    ASSERT_TRUE(cancel->hasKeyboardFocus(false));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(700);
    EXPECT_TRUE(cancel->hasKeyboardFocus(false));
    EXPECT_FALSE(editor.hasKeyboardFocus(false));

    // Opened again by code (a menu's choice): the field holds the keyboard at once.
    popup.Close();
    popup.Open();
    EXPECT_TRUE(editor.hasKeyboardFocus(false));

    // Only the opening click's release leaves the edit on: a click outside made later ends it.
    auto* box = dynamic_cast<TextBox*>(popup.GetChildComponent("TextInputPopup Text Entry", true));
    ASSERT_NE(box, nullptr);
    Click(600, 380);
    EXPECT_FALSE(editor.hasKeyboardFocus(false));
    EXPECT_FALSE(box->IsEditing());
}

// A box listens for clicks anywhere only while it edits (the toolkit polls the pointer for as
// long as any such listener exists): a click outside still ends its edit.
TEST_F(PopupFocus, ABoxListensForClicksElsewhereOnlyWhileItEdits)
{
    ASSERT_EQ(BuildAndShow("<components x=\"0\" y=\"0\"><textbox title=\"Field\" x=\"10\" y=\"10\" w=\"200\" "
                           "h=\"20\" editable=\"1\"/></components>"),
              1)
        << builder->GetLastError();
    auto* box = dynamic_cast<TextBox*>(root.GetChildComponent("Field", true));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->IsWatchingClicksOutside()) << "an idle box";
    box->SetEditable(true);
    box->StartEditing();
    ASSERT_TRUE(box->IsEditing());
    EXPECT_TRUE(box->IsWatchingClicksOutside());
    Click(600, 380);
    EXPECT_FALSE(box->IsEditing()) << "a click outside ends the edit";
    EXPECT_FALSE(box->GetEditor().hasKeyboardFocus(false));
    EXPECT_FALSE(box->IsWatchingClicksOutside()) << "once the edit is over";
}

TEST_F(PopupFocus, AnEditStartedInsideAClickEndsOnItsReleaseUnlessItsPopupOpenedIt)
{
    ASSERT_EQ(BuildAndShow("<components x=\"0\" y=\"0\"><textbox title=\"Field\" x=\"10\" y=\"10\" w=\"200\" "
                           "h=\"20\" editable=\"1\"/></components>"),
              1)
        << builder->GetLastError();
    auto* box = dynamic_cast<TextBox*>(root.GetChildComponent("Field", true));
    ASSERT_NE(box, nullptr);
    bool asOpened = false;
    // Starts the box's edit from the release of a click on it, as a timer's edit or a focus
    // change falling inside a click does, or as a popup's opening does when `asOpened`.
    OnRelease starter([box, &asOpened] {
        box->SetEditable(true);
        box->StartEditing();
        if (asOpened)
            box->KeepEditingThroughOpeningClick();
    });
    window.addAndMakeVisible(starter);
    starter.setBounds(20, 300, 80, 24);

    // Everything but a popup's opening: the release ends the edit it started, as it always did
    // (the list of MIDI assignments and the other pages rely on it).
    Click(60, 312);
    ASSERT_EQ(starter.mClicks, 1);
    EXPECT_FALSE(box->GetEditor().hasKeyboardFocus(false));
    EXPECT_FALSE(box->IsEditing());

    asOpened = true;
    Click(60, 312);
    ASSERT_EQ(starter.mClicks, 2);
    EXPECT_TRUE(box->GetEditor().hasKeyboardFocus(false));
    EXPECT_TRUE(box->IsEditing());
    window.removeChildComponent(&starter);
}
