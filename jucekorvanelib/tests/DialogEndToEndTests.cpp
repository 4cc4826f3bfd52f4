// End to end in a desktop window: a broken preset file reported through the popups helper,
// the popup centred with its title and text, "Ok" closing it and the focus back on the button
// that asked; screenshots of both moments are kept beside the test program.

#include "BuilderTestLayouts.h"
#include "DeclarativeUITestSupport.h"

#include "Preset/PresetArchive.h"
#include "Preset/PresetData.h"
#include "dialogs/MessagePopup.h"
#include "dialogs/PopupsHelper.h"
#include "dialogs/TextInputPopup.h"
#include "PopupTestElements.h"
#include "widgets/buttons/Button.h"

#include <gtest/gtest.h>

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
    const std::string layout =
        "<components x=\"0\" y=\"0\">"
        "<text-input-popup title=\"TextInputPopup\" x=\"0\" y=\"0\" w=\"320\" h=\"140\" hide=\"1\">"
        "<smartcomponent title=\"TextInputPopup Title\" x=\"10\" y=\"8\" w=\"300\" h=\"22\"/>"
        "<smartcomponent title=\"TextInputPopup Message\" x=\"10\" y=\"34\" w=\"300\" h=\"20\"/>"
        "<test-textentry title=\"TextInputPopup Text Entry\" x=\"10\" y=\"60\" w=\"300\" h=\"20\"/>"
        "<button title=\"TextInputPopup Buttons 1\" x=\"230\" y=\"100\" w=\"80\" h=\"28\" monostable=\"1\"/>"
        "<button title=\"TextInputPopup Buttons 2\" x=\"140\" y=\"100\" w=\"80\" h=\"28\" monostable=\"1\"/>"
        "</text-input-popup></components>";
    ASSERT_EQ(BuildAndShow(layout), 1) << builder->GetLastError();

    PopupsHelper helper;
    helper.FindPopups(&root);
    ASSERT_NE(helper.mTextInputPopup, nullptr);
    TextInputPopup& popup = *helper.mTextInputPopup;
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
