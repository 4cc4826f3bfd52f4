// The custom drop-down combo box (its panel's buttons, opening, closing, a panel that goes away),
// the file navigator (choosers answered through its seam, the folder kept in a data parameter
// only when it fits, answers after the navigator is gone) and the web view (made on the first
// show with an address, navigation signals).

#include "TextWidgetTestSupport.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "widgets/FileChooserRunner.h"
#include "widgets/windows/ATopLevelComponent.h"
#include "widgets/buttons/Button.h"
#include "widgets/choices/ComboboxCustom.h"
#include "widgets/choices/FileNavigator.h"
#include "widgets/text/WebBrowser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using TextWidgetTest::Gui;
using TextWidgetTest::MouseOn;
using TextWidgetTest::Recorder;

namespace
{
constexpr uint32_t kWaveItems = 41;
constexpr uint32_t kFolderBlock = 42;

/// A plain top-level panel element for the tests.
void RegisterTestPanel()
{
    ComponentFactory::AddComponent("test-toplevel-panel", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return std::make_unique<ATopLevelComponent>(c.title, 0);
    });
}

std::string PanelLayout(const std::string& comboAttributes)
{
    std::string panel = R"(<test-toplevel-panel title="Panel" x="200" y="0" w="100" h="100">)";
    for (int i = 1; i <= 4; ++i)
        panel += "<button title=\"Panel_Item" + std::to_string(i) + "\" x=\"0\" y=\"" + std::to_string(20 * (i - 1)) +
                 "\" w=\"100\" h=\"20\"/>";
    panel += R"(<button title="Panel_Close" x="0" y="80" w="100" h="20"/></test-toplevel-panel>)";
    return panel + R"(<combobox-custom title="CC" param="Wave" custom-comp="Panel" x="0" y="150" w="80" h="20" )" +
           comboAttributes + "/>";
}

class CustomDropDown : public ::testing::Test
{
protected:
    CustomDropDown()
    {
        RegisterTestPanel();
        gui.builder->params[kWaveItems] = {"Wave", {"Saw", "Square", "Tri", "Sine"}, 0.0f};
    }
    TextWidgetTest::Param& Wave() { return gui.builder->params[kWaveItems]; }
    Gui gui;
};
} // namespace

TEST_F(CustomDropDown, AClickOnAnItemButtonWritesItsItemAndClosesThePanel)
{
    ASSERT_TRUE(gui.Build(PanelLayout(""))) << gui.Error();
    auto* box = gui.Find<ComboboxCustom>("CC");
    ASSERT_NE(box, nullptr);
    box->mouseDown(MouseOn(*box));
    EXPECT_TRUE(box->IsOpen());
    ASSERT_EQ(box->GetItemButtons().size(), 4u);
    EXPECT_TRUE(box->GetItemButtons()[0]->GetToggleState());
    auto* third = box->GetItemButtons()[2];
    box->onSmartComponentClicked(third, MouseOn(*third));
    EXPECT_FLOAT_EQ(Wave().value, 2.0f / 3.0f);
    EXPECT_EQ(Wave().openEdits, 0);
    EXPECT_FALSE(box->IsOpen());
    EXPECT_EQ(box->GetText(), "Tri");
}

TEST_F(CustomDropDown, WithDoubleClickChoiceASingleClickSelectsAndStaysOpen)
{
    ASSERT_TRUE(gui.Build(PanelLayout(R"(close-on-double-click="1")"))) << gui.Error();
    auto* box = gui.Find<ComboboxCustom>("CC");
    box->OpenCustomComp();
    auto* second = box->GetItemButtons()[1];
    box->onSmartComponentClicked(second, MouseOn(*second));
    EXPECT_TRUE(box->IsOpen());
    EXPECT_TRUE(second->GetToggleState());
    EXPECT_FLOAT_EQ(Wave().value, 1.0f / 3.0f);
    box->onSmartComponentDoubleClicked(second, MouseOn(*second));
    EXPECT_FALSE(box->IsOpen());
    // The close button always closes.
    box->OpenCustomComp();
    auto* close = gui.Find<Button>("Panel_Close");
    ASSERT_NE(close, nullptr);
    box->onSmartComponentClicked(close, MouseOn(*close));
    EXPECT_FALSE(box->IsOpen());
}

TEST_F(CustomDropDown, APanelThatGoesAwayIsNeverSearchedAgain)
{
    ASSERT_TRUE(gui.Build(PanelLayout(""))) << gui.Error();
    auto* box = gui.Find<ComboboxCustom>("CC");
    auto* panel = box->GetCustomComp();
    ASSERT_NE(panel, nullptr);
    auto* parent = dynamic_cast<SmartComponent*>(panel->getParentComponent());
    ASSERT_NE(parent, nullptr);
    parent->DeleteChildComponent(panel);
    EXPECT_EQ(box->GetCustomComp(), nullptr);
    EXPECT_TRUE(box->GetItemButtons().empty());
    box->OpenCustomComp();
    box->mouseDown(MouseOn(*box));
    EXPECT_FALSE(box->IsOpen());
}

TEST_F(CustomDropDown, ThePanelMustComeFirstAndPlaceItself)
{
    Gui later;
    later.builder->params = gui.builder->params;
    EXPECT_FALSE(later.Build(R"(<smartcomponent title="First" x="0" y="0" w="9" h="9"/>
                                <combobox-custom title="CC" param="Wave" custom-comp="Panel" x="0" y="150" w="80" h="20"/>
                                <test-toplevel-panel title="Panel" x="200" y="0" w="100" h="100"/>)"));
    EXPECT_NE(later.Error().find("The custom component Panel has not been found."), std::string::npos)
        << later.Error();
    Gui plain;
    plain.builder->params = gui.builder->params;
    EXPECT_FALSE(plain.Build(R"(<smartcomponent title="Panel" x="200" y="0" w="100" h="100"/>
                                <combobox-custom title="CC" param="Wave" custom-comp="Panel" x="0" y="150" w="80" h="20"/>)"));
    EXPECT_NE(plain.Error().find("needs to be a ReferencePositionHandler."), std::string::npos) << plain.Error();
}

// ---- File navigator -----------------------------------------------------------------------------

namespace
{
class Navigator : public ::testing::Test
{
protected:
    Navigator()
    {
        gui.builder->params[kFolderBlock] = {"Folder"};
        gui.builder->params[kFolderBlock].data.assign(FileNavigator::kFolderBlockSize, 0);
        previous = SetFileChooserRunner([this](const FileChooserRequest& request, FileChooserAnswer answer) {
            const FileNavigator::Mode mode = request.mode == FileChooserRequest::Mode::OpenFolder
                                                 ? FileNavigator::Mode::Folder
                                                 : request.mode == FileChooserRequest::Mode::OpenFiles
                                                       ? FileNavigator::Mode::MultiFile
                                                       : FileNavigator::Mode::File;
            asked.push_back({mode, request.title, request.start.getFullPathName().toStdString()});
            pending = [answer](const std::vector<std::string>& paths) {
                std::vector<juce::File> files;
                for (const std::string& path : paths)
                    files.emplace_back(juce::String::fromUTF8(path.c_str()));
                answer(files);
            };
        });
        std::filesystem::create_directories(std::filesystem::path(gui.folder.path) / "a" / "b");
        file = (std::filesystem::path(gui.folder.path) / "a" / "b" / "c.wav").string();
        std::ofstream(file) << "x";
    }
    ~Navigator() override { SetFileChooserRunner(previous); }
    std::string FolderStored()
    {
        const auto& data = gui.builder->params[kFolderBlock].data;
        return std::string(data.begin(), std::find(data.begin(), data.end(), '\0'));
    }
    struct Asked
    {
        FileNavigator::Mode mode;
        std::string title, start;
    };

    Gui gui;
    FileChooserRunner previous;
    std::vector<Asked> asked;
    FileNavigator::Answer pending;
    std::string file;
};
} // namespace

TEST_F(Navigator, AChosenFileKeepsItsFolderForTheNextChooser)
{
    ASSERT_TRUE(gui.Build(R"(<file_navigator title="N" param="Folder" file-navigator-title="Pick" x="0" y="0" w="9" h="9"/>)"))
        << gui.Error();
    auto* navigator = gui.Find<FileNavigator>("N");
    Recorder changed(*navigator, "FileChanged");
    Recorder any(*navigator, "FileChangedVoid");
    auto open = TextWidgetTest::SlotCall<void()>(*navigator, "OpenFileBrowser");
    open();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Pick");
    pending({file});
    EXPECT_EQ(FolderStored(), (std::filesystem::path(gui.folder.path) / "a" / "b").string());
    EXPECT_EQ(changed.values, std::vector<std::string>({file}));
    EXPECT_EQ(any.values.size(), 1u);
    navigator->UpdateViewFromModel(kFolderBlock);
    open();
    EXPECT_EQ(asked.back().start, FolderStored());
    // A folder in the file chooser is no choice.
    pending({gui.folder.path});
    EXPECT_EQ(changed.values.size(), 1u);
}

TEST_F(Navigator, AFolderTooLongForItsBlockIsNotStoredCut)
{
    ASSERT_TRUE(gui.Build(R"(<file_navigator title="N" param="Folder" x="0" y="0" w="9" h="9"/>)")) << gui.Error();
    auto* navigator = gui.Find<FileNavigator>("N");
    navigator->ApplyFileChoice({file}, false);
    const std::string kept = FolderStored();
    const std::string longFolder = "/" + std::string(300, 'x');
    navigator->ApplyFileChoice({longFolder + "/f.wav"}, false);
    EXPECT_EQ(FolderStored(), kept);
    // 255 bytes and the terminator fit.
    const std::string fits = "/" + std::string(254, 'y');
    navigator->ApplyFolderChoice({fits + "/sub"}, false);
    EXPECT_EQ(FolderStored(), fits);
}

TEST_F(Navigator, SeveralFilesAreJoinedAndAnAnswerAfterTheNavigatorIsGoneIsDropped)
{
    ASSERT_TRUE(gui.Build(R"(<file_navigator title="N" param="Folder" x="0" y="0" w="9" h="9"/>)")) << gui.Error();
    auto* navigator = gui.Find<FileNavigator>("N");
    Recorder multi(*navigator, "MultiFileChanged");
    navigator->OpenMultiFileBrowser(true);
    pending({"/x/1.wav", "/x/2.wav"});
    EXPECT_EQ(multi.values, std::vector<std::string>({"/x/1.wav;/x/2.wav;"}));

    navigator->OpenFolderBrowser(true);
    auto late = std::move(pending);
    auto* parent = dynamic_cast<SmartComponent*>(navigator->getParentComponent());
    ASSERT_NE(parent, nullptr);
    parent->DeleteChildComponent(navigator);
    late({gui.folder.path});
    EXPECT_EQ(asked.back().mode, FileNavigator::Mode::Folder);
}

TEST_F(Navigator, TheFirstDefaultPathThatExistsIsTheDefault)
{
    const std::string layout = "<file_navigator title=\"N\" default-path=\"/no/such/folder\" default-path=\"" +
                               gui.folder.path + "\" x=\"0\" y=\"0\" w=\"9\" h=\"9\"/>";
    ASSERT_TRUE(gui.Build(layout)) << gui.Error();
    auto* navigator = gui.Find<FileNavigator>("N");
    auto useDefault = TextWidgetTest::SlotCall<void(int)>(*navigator, "UseDefaultPath");
    useDefault(3);
    EXPECT_EQ(navigator->GetStartFolder().getFullPathName().toStdString(), gui.folder.path);
    useDefault(-1);
    EXPECT_EQ(navigator->GetStartFolder(), juce::File::getSpecialLocation(juce::File::userHomeDirectory));
}

// ---- Web view -----------------------------------------------------------------------------------

TEST(WebView, TheViewComesWithTheFirstShowWithAnAddressAndEachShowLoadsAgain)
{
    Tests::EnsureJuce();
    WebBrowser browser("W");
    browser.setVisible(false);
    Recorder started(browser, "newurl");
    Recorder finished(browser, "newurlfinished");
    EXPECT_EQ(browser.GetText(), "Loading...");
    browser.setVisible(true);
    EXPECT_EQ(browser.GetView(), nullptr);

    browser.setVisible(false);
    browser.SetUrl("file:///tmp/page.html");
    EXPECT_EQ(browser.GetView(), nullptr);
    browser.setVisible(true);
    ASSERT_NE(browser.GetView(), nullptr);
    EXPECT_EQ(started.values, std::vector<std::string>({"file:///tmp/page.html"}));
    EXPECT_EQ(finished.values, std::vector<std::string>({"file:///tmp/page.html"}));
    browser.setVisible(false);
    browser.setVisible(true);
    EXPECT_EQ(started.values.size(), 2u);
    browser.SetUrl("file:///tmp/other.html");
    EXPECT_EQ(started.values.back(), "file:///tmp/other.html");
    browser.NewWindowAttemptingToLoad("file:///tmp/popup.html");
    EXPECT_EQ(started.values.size(), 3u);
}
