// The widget editor: the previewer's document and its style resolution (with the loop guard),
// the layout search it relies on, the window built from its own layout, the advanced panel's
// inspection and safe saving, and the paged catalog of templates.

#include "DeclarativeUI/BuilderTestLayouts.h"
#include "DeclarativeUI/DeclarativeUITestSupport.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "Preset/standalone/BasicUIBuilder.h"
#include "Utils/LayoutSearch.h"
#include "debug/DebugWindow.h"
#include "debug/WidgetEditor.h"
#include "debug/WidgetEditorPanel.h"
#include "widgets/buttons/Button.h"
#include "widgets/text/TextBox.h"

#include <CException.h>
#include <Resources.h>
#include <xml/xml_tools.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::Debug;
using DeclarativeUI::SmartComponent;

namespace
{
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// A product layout with a knob in a style chain, a widget of a loop, a second layout file it
/// includes and, as the product's own layout has it, a readout whose parent is one of its sections
/// (which a preview of one widget does not build).
const char* const kProductLayout = R"(<rootnode>
  <predefined-styles>
    <predefined-style title="KnobBase" w="60" h="60"/>
    <predefined-style title="KnobLook:KnobBase" bg-color="#303030"/>
  </predefined-styles>
  <sharedcomponents>
    <messagemanager parent="Readout Section" x="0" y="0" w="200" h="18"/>
  </sharedcomponents>
  <components x="0" y="0" w="400" h="300">
    <smartcomponent title="KnobA" predefined-style="KnobLook" x="20" y="20"/>
    <for src="I" from="1" to="3"><smartcomponent title="RowI" x="200" y="20" w="10" h="10"/></for>
    <xmlfile_component title="Part" filename="part.xml"/>
    <smartcomponent title="Readout Section" x="0" y="280" w="400" h="20"/>
  </components>
</rootnode>
)";

/// Styles that name themselves, or each other, as parents (the GUI builder refuses such a file;
/// the widget editor still has to show it).
const char* const kLoopingLayout = R"(<rootnode>
  <predefined-styles>
    <predefined-style title="Loop:Loop" w="40"/>
    <predefined-style title="PingA:PingB" w="40"/>
    <predefined-style title="PingB:PingA" h="40"/>
  </predefined-styles>
  <components x="0" y="0" w="400" h="300">
    <smartcomponent title="Looping" predefined-style="Loop" x="100" y="20" h="30"/>
    <smartcomponent title="Pinging" predefined-style="PingA" x="150" y="20"/>
  </components>
</rootnode>
)";
} // namespace

TEST(WidgetPreviewerText, CentresTheWidgetAndResolvesItsStyleChain)
{
    // check-bounds goes last into the first start tag; every reference to a style is replaced by
    // its own attributes followed by its parent's.
    const std::vector<std::string> styles = {R"(<predefined-style title="Look:Base" bg-color="#FF0000"/>)",
                                             R"(<predefined-style title="Base" w="30" h="20"/>)"};
    EXPECT_EQ(WidgetPreviewer::ResolvePredefinedStyle("Look", styles), R"( bg-color="#FF0000" w="30" h="20")");
    const std::string text = WidgetPreviewer::MakeDocumentText(
        R"(<a title="W" predefined-style="Look" x="1"><b predefined-style="Look"/><c predefined-style="Look"/></a>)",
        styles, {}, nullptr);
    EXPECT_NE(text.find(R"(<a title="W"  bg-color="#FF0000" w="30" h="20" x="1" check-bounds="0">)"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("predefined-style=\"Look\""), std::string::npos) << text;
    // The element's own attributes win over its styles', as in the builder.
    const std::string own =
        WidgetPreviewer::MakeDocumentText(R"(<a title="W" w="5" predefined-style="Look"/>)", styles, {}, nullptr);
    EXPECT_NE(own.find(R"(<a title="W" w="5"  bg-color="#FF0000" h="20" check-bounds="0"/>)"), std::string::npos)
        << own;
    EXPECT_EQ(text.rfind(PreviewText::kOpening, 0), 0u);

    // Constants are substituted by whole names, but not the geometry names; variables follow.
    const std::unordered_map<std::string, double> constants = {{"GAP", 4.0}, {"PW", 99.0}};
    const std::string substituted = WidgetPreviewer::MakeDocumentText(R"(<a title="RowI" w="PW-GAP" h="GAPS"/>)", {},
                                                                      {{"I", "2"}}, &constants);
    EXPECT_NE(substituted.find(R"(<a title="Row2" w="PW-4" h="GAPS" check-bounds="0"/>)"), std::string::npos)
        << substituted;

    // A text whose start tag never closes has no place for check-bounds.
    EXPECT_THROW(WidgetPreviewer::MakeDocumentText("<a title=\"W\"", {}, {}, nullptr), CException);
}

TEST(WidgetPreviewerText, AStyleChainThatLoopsIsAnErrorNotAHang)
{
    const struct
    {
        std::vector<std::string> styles;
        const char* name;
    } cases[] = {
        {{R"(<predefined-style title="Self:Self" w="1"/>)"}, "Self"},
        {{R"(<predefined-style title="A:B" w="1"/>)", R"(<predefined-style title="B:C" h="1"/>)",
          R"(<predefined-style title="C:A" x="1"/>)"},
         "A"},
    };
    for (const auto& c : cases)
    {
        try
        {
            WidgetPreviewer::ResolvePredefinedStyle(c.name, c.styles);
            ADD_FAILURE() << c.name << " resolved";
        }
        catch (const CException& error)
        {
            EXPECT_NE(std::string(error.what()).find("loops back"), std::string::npos) << error.what();
        }
    }
    // A style that only shares a parent with another is no loop.
    EXPECT_EQ(WidgetPreviewer::ResolvePredefinedStyle(
                  "L", {R"(<predefined-style title="L:P" a="1"/>)", R"(<predefined-style title="M:P" b="1"/>)",
                        R"(<predefined-style title="P" c="1"/>)"}),
              R"( a="1" c="1")");
}

TEST(WidgetLayoutSearch, FindNamedNodeReadsTheRunningConstantsWithoutChangingThem)
{
    BuilderTest::TempFolder folder;
    folder.Write("test_gui.xml", kProductLayout);
    folder.Write("part.xml", R"(<rootnode><predefined-styles><predefined-style title="PartStyle:KnobBase"/>
        </predefined-styles><components><smartcomponent title="PartKnob"/></components></rootnode>)");
    DeclarativeUI::SShared context;
    context.mStringConstants["KNOB"] = "KnobA";
    std::unique_ptr<XmlDocument> holder;
    // The loop's variable is bound for the search only: the running GUI's tables stay as they were.
    const auto row = XMLUtils::FindNamedNode(folder.path + "/", "test_gui.xml", "Row2", "components", holder, context);
    ASSERT_NE(row.node, nullptr);
    EXPECT_EQ(row.loopValues.at("I"), "2");
    EXPECT_EQ(context.mStringConstants, (std::map<std::string, std::string> {{"KNOB", "KnobA"}}));

    const struct
    {
        const char* title;
        const char* section;
        const char* file; // "" when nothing is found
    } cases[] = {
        {"KnobLook", "predefined-styles", "test_gui.xml"}, // a style by the part before its colon
        {"KnobLook:KnobBase", "predefined-styles", ""},
        {"KnobA", "predefined-styles", ""},                // components are not styles
        {"PartKnob", "components", "part.xml"},
        {"PartStyle", "predefined-styles", "part.xml"},    // the files that the components include
        {"Nowhere", "components", ""},
    };
    for (const auto& c : cases)
    {
        const auto found = XMLUtils::FindNamedNode(folder.path + "/", "test_gui.xml", c.title, c.section, holder, context);
        EXPECT_EQ(found.node != nullptr ? found.fileName : std::string(), c.file) << c.title << " in " << c.section;
    }
}

TEST(WidgetTemplates, SplitsTemplateFilesAtTheirSeparators)
{
    const struct
    {
        const char* text;
        const char* widget;
        std::vector<std::string> styles;
    } cases[] = {
        {"<knob title=\"K\"/>,\n<predefined-style title=\"S\"/>,\n  <predefined-style title=\"T\"/>\n",
         "<knob title=\"K\"/>",
         {"<predefined-style title=\"S\"/>", "<predefined-style title=\"T\"/>\n"}},
        {"<knob title=\"K\"/>\n", "<knob title=\"K\"/>\n", {}},
        {"", "", {}},
    };
    for (const auto& c : cases)
    {
        const TemplateFileTexts texts = SplitTemplateFile(c.text);
        EXPECT_EQ(texts.widget, c.widget);
        EXPECT_EQ(texts.styles, c.styles);
    }
}

namespace
{
/// The widget editor window built from the shipped layout, its panels aimed at a product layout
/// and a template folder of the test's own.
class WidgetEditorWindowTest : public ::testing::Test
{
protected:
    WidgetEditorWindowTest()
    {
        Tests::EnsureJuce();
    Tests::IgnoreXErrors(); // Xvfb without a window manager lacks some window atoms
        mFolder.Write("test_gui.xml", kProductLayout);
        mFolder.Write("loops_gui.xml", kLoopingLayout);
        mFolder.Write("part.xml", R"(<rootnode><components><smartcomponent title="PartKnob" x="0" y="0" w="20" h="20"/>
            </components></rootnode>)");
        mWindow = std::make_unique<WidgetEditorWindow>(nullptr);
        mWindow->mGuiFilePath = std::string(QNX_SOURCE_DIR) + "/resources/gui_xml/gui-widget-editor-generated.xml";
    }
    void SetUp() override
    {
        ASSERT_TRUE(mWindow->Build()) << mWindow->GetError();
        mWindow->setVisible(false);
        Advanced().SetModuleName("test");
        Advanced().SetResourcesFolder(mFolder.path + "/");
        Catalog().SetModuleName("test");
        Catalog().SetResourcesFolder(mFolder.path + "/");
    }
    WidgetEditorAdvancedPanel& Advanced() { return *mWindow->GetWidgetEditor().GetAdvancedPanel(); }
    WidgetEditorCatalogPanel& Catalog() { return *mWindow->GetWidgetEditor().GetCatalogPanel(); }
    void Click(SmartComponent* component, WidgetEditorPanel& panel)
    {
        panel.onSmartComponentClicked(component, Tests::MouseEventOn(*component));
    }

    BuilderTest::TempFolder mFolder;
    std::unique_ptr<WidgetEditorWindow> mWindow;
};
} // namespace

TEST_F(WidgetEditorWindowTest, InspectShowsTheElementWithItsStyleChainAndPreviewsIt)
{
    SmartComponent knob("KnobA");
    Advanced().Inspect(&knob);
    EXPECT_TRUE(Advanced().IsComponentFound());
    EXPECT_EQ(Advanced().GetComponentFile(), "test_gui.xml");
    EXPECT_NE(Advanced().GetComponentText().find("title=\"KnobA\""), std::string::npos);
    ASSERT_EQ(Advanced().GetStyleTexts().size(), 2u);
    EXPECT_NE(Advanced().GetStyleTexts()[0].find("KnobLook:KnobBase"), std::string::npos);
    EXPECT_NE(Advanced().GetStyleTexts()[1].find("\"KnobBase\""), std::string::npos);
    EXPECT_EQ(Advanced().GetStyleFiles(), (std::vector<std::string> {"test_gui.xml", "test_gui.xml"}));
    EXPECT_TRUE(Advanced().GetComponentEditor()->GetEditor().getText().contains("KnobA"));

    // The preview holds the knob alone, centred, with the size of its style chain.
    WidgetPreviewer& previewer = *Advanced().GetPreviewer();
    ASSERT_NE(previewer.GetPreviewRoot(), nullptr) << previewer.GetMessage();
    SmartComponent* built = previewer.GetPreviewRoot()->GetChildComponent("KnobA", false);
    ASSERT_NE(built, nullptr);
    const auto area = previewer.GetContainer()->getLocalBounds();
    EXPECT_EQ(built->getWidth(), 60);
    EXPECT_EQ(built->getBounds().getCentre(), area.getCentre());

    // An edited width is previewed on Return.
    auto& editor = Advanced().GetComponentEditor()->GetEditor();
    editor.setText(editor.getText().replace("x=\"20\"", "x=\"20\" w=\"90\""));
    Advanced().textEditorReturnKeyPressed(editor);
    ASSERT_NE(previewer.GetPreviewRoot(), nullptr) << previewer.GetMessage();
    EXPECT_EQ(previewer.GetPreviewRoot()->GetChildComponent("KnobA", false)->getWidth(), 90);

    // Text that does not parse shows the parser's message, the key handler returns.
    editor.setText("<smartcomponent title=\"KnobA\" x=\"1\"><oops></smartcomponent>");
    Advanced().textEditorReturnKeyPressed(editor);
    EXPECT_EQ(previewer.GetPreviewRoot(), nullptr);
    EXPECT_NE(previewer.GetMessage().find("Failed to parse"), std::string::npos) << previewer.GetMessage();
}

TEST_F(WidgetEditorWindowTest, LoopingStyleChainsAreReportedAndPreviewedAsAnError)
{
    Advanced().SetModuleName("loops");
    for (const char* name : {"Looping", "Pinging"})
    {
        SmartComponent widget(name);
        Advanced().Inspect(&widget);
        EXPECT_NE(Advanced().GetStyleWarning().find("loops back"), std::string::npos) << name;
        EXPECT_EQ(Advanced().GetPreviewer()->GetPreviewRoot(), nullptr) << name;
        EXPECT_NE(Advanced().GetPreviewer()->GetMessage().find("loops back"), std::string::npos) << name;
    }
    // A widget of a loop keeps its loop variable for the preview.
    Advanced().SetModuleName("test");
    SmartComponent row("Row3");
    Advanced().Inspect(&row);
    EXPECT_EQ(Advanced().GetLoopVariables().at("I"), "3");
    ASSERT_NE(Advanced().GetPreviewer()->GetPreviewRoot(), nullptr) << Advanced().GetPreviewer()->GetMessage();
    EXPECT_NE(Advanced().GetPreviewer()->GetPreviewRoot()->GetChildComponent("Row3", false), nullptr);
}

TEST_F(WidgetEditorWindowTest, SaveReplacesOnlyTheEditedElementAndRefusesWhatItCannotPlace)
{
    const std::string path = mFolder.path + "/test_gui.xml";
    const std::string before = ReadText(path);
    SmartComponent knob("KnobA");
    Advanced().Inspect(&knob);
    auto& editor = Advanced().GetComponentEditor()->GetEditor();
    editor.setText("<smartcomponent title=\"KnobA\" predefined-style=\"KnobLook\" x=\"20\" y=\"20\" w=\"90\"/>");
    ASSERT_TRUE(Advanced().Save(false)) << Advanced().GetSaveResult();
    const std::string after = ReadText(path);
    const std::string line = "<smartcomponent title=\"KnobA\" predefined-style=\"KnobLook\" x=\"20\" y=\"20\"/>";
    const auto at = before.find(line);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(after.substr(0, at), before.substr(0, at));
    EXPECT_EQ(after.substr(after.size() - (before.size() - at - line.size())), before.substr(at + line.size()));
    EXPECT_NE(after.find("w=\"90\""), std::string::npos);

    // Text that does not parse, or an element the file does not hold, leaves the file as it is.
    for (const char* text : {"<smartcomponent title=\"KnobA\"", "<smartcomponent title=\"Elsewhere\"/>"})
    {
        editor.setText(text);
        EXPECT_FALSE(Advanced().Save(false)) << text;
        EXPECT_NE(Advanced().GetSaveResult().find("Not saved"), std::string::npos);
        EXPECT_EQ(ReadText(path), after) << text;
    }
    // A layout file that an include names outside the resources folder is not written.
    const std::string outside = mFolder.path + "-outside.xml";
    const std::string outsideText =
        "<rootnode><components><smartcomponent title=\"Far\" x=\"0\" y=\"0\" w=\"5\" h=\"5\"/></components></rootnode>";
    std::ofstream(outside) << outsideText;
    mFolder.Write("escape_gui.xml", "<rootnode><components><xmlfile_component title=\"Out\" filename=\"../" +
                                        std::filesystem::path(outside).filename().string() +
                                        "\"/></components></rootnode>");
    Advanced().SetModuleName("escape");
    SmartComponent far("Far");
    Advanced().Inspect(&far);
    EXPECT_TRUE(Advanced().IsComponentFound());
    editor.setText("<smartcomponent title=\"Far\" x=\"1\" y=\"0\" w=\"5\" h=\"5\"/>");
    EXPECT_FALSE(Advanced().Save(false));
    EXPECT_EQ(ReadText(outside), outsideText);
    std::filesystem::remove(outside);
    Advanced().SetModuleName("test");

    // A template's styles have no files: saving one writes nothing.
    Advanced().SetWidget("<smartcomponent title=\"T\" x=\"0\" y=\"0\" w=\"5\" h=\"5\"/>",
                         {"<predefined-style title=\"A\"/>", "<predefined-style title=\"B\"/>",
                          "<predefined-style title=\"C\"/>"});
    for (int i = 0; i < 3; ++i)
        Click(mWindow->GetBuilder()->GetShared().FindComponent("style-editor-next"), Advanced());
    EXPECT_EQ(Advanced().GetCurrentStyle(), 2u);
    EXPECT_FALSE(Advanced().Save(true));
    EXPECT_EQ(ReadText(path), after);
}

TEST_F(WidgetEditorWindowTest, TheCatalogPagesCategoriesAndHandsATemplateToTheAdvancedPanel)
{
    for (int i = 0; i < 9; ++i)
        mFolder.Write("templates/b-nine/t" + std::to_string(i) + ".xml",
                      "<smartcomponent title=\"Nine" + std::to_string(i) + "\" x=\"0\" y=\"0\" w=\"20\" h=\"20\"/>");
    mFolder.Write("templates/a-two/one.xml", "<smartcomponent title=\"One\" x=\"0\" y=\"0\" w=\"20\" h=\"20\"/>,\n"
                                             "<predefined-style title=\"S\"/>");
    mFolder.Write("templates/a-two/two.xml", "<smartcomponent title=\"Two\" x=\"0\" y=\"0\" w=\"20\" h=\"20\"/>");
    mFolder.Write("templates/a-two/notes.txt", "not a template");
    mFolder.Write("templates/0-empty/readme.md", "no template here");
    Catalog().SetTemplateFolder(mFolder.path + "/templates/");
    Catalog().LoadTemplates();

    const auto names = [this] {
        std::vector<std::string> shown;
        for (auto* tile : Catalog().GetShownTiles())
            shown.push_back(tile->GetTitle().GetText());
        return shown;
    };
    EXPECT_EQ(names(), (std::vector<std::string> {"a-two", "b-nine"}));
    EXPECT_FALSE(Catalog().GetBackButton()->isVisible());
    EXPECT_FALSE(Catalog().GetNextButton()->isVisible());
    // Tiles preview their widgets and take no clicks themselves.
    auto* first = Catalog().GetShownTiles().front();
    EXPECT_NE(first->GetPreviewer().GetPreviewRoot(), nullptr) << first->GetPreviewer().GetMessage();
    bool clicks = true;
    bool childClicks = true;
    first->GetPreview().getInterceptsMouseClicks(clicks, childClicks);
    EXPECT_FALSE(clicks || childClicks);

    Click(Catalog().GetShownTiles()[1], Catalog());
    EXPECT_EQ(Catalog().GetShownTiles().size(), 8u);
    EXPECT_TRUE(Catalog().GetNextButton()->isVisible());
    EXPECT_FALSE(Catalog().GetPreviousButton()->isVisible());
    Click(Catalog().GetNextButton(), Catalog());
    EXPECT_EQ(names(), (std::vector<std::string> {"t8"}));
    EXPECT_FALSE(Catalog().GetNextButton()->isVisible());
    EXPECT_TRUE(Catalog().GetPreviousButton()->isVisible());
    // Next on the last page goes nowhere.
    Click(Catalog().GetNextButton(), Catalog());
    EXPECT_EQ(Catalog().GetPage(), 1);

    Click(Catalog().GetBackButton(), Catalog());
    Click(Catalog().GetShownTiles()[0], Catalog());
    EXPECT_EQ(names(), (std::vector<std::string> {"one", "two"}));
    Click(Catalog().GetShownTiles()[0], Catalog());
    EXPECT_TRUE(Catalog().GetPanelComponent()->isVisible() == false);
    EXPECT_TRUE(Advanced().GetPanelComponent()->isVisible());
    EXPECT_NE(Advanced().GetComponentText().find("One"), std::string::npos);
    EXPECT_EQ(Advanced().GetStyleTexts().size(), 1u);

    // Hovering brightens a tile; leaving restores it.
    first->SetHover(true);
    EXPECT_EQ(first->mBackgroundColour.getARGB(), 0x5573727Au);
    EXPECT_EQ(first->mBorderColour.getARGB(), 0x33DADADAu);
    first->SetHover(false);
    EXPECT_EQ(first->mBackgroundColour.getARGB(), WidgetTemplateComponent::kNormalBackground);
}

TEST_F(WidgetEditorWindowTest, AMissingTemplateFolderGivesAMessageAndNoTile)
{
    Catalog().SetTemplateFolder(mFolder.path + "/none/");
    Catalog().LoadTemplates();
    EXPECT_TRUE(Catalog().GetShownTiles().empty());
    EXPECT_NE(Catalog().GetContainer()->GetText().find("Templates not available"), std::string::npos);
    for (Button* button : {Catalog().GetPreviousButton(), Catalog().GetNextButton(), Catalog().GetBackButton()})
        EXPECT_FALSE(button->isVisible());
}

TEST(WidgetEditorWindow, ALayoutThatCannotBeBuiltLeavesNoWindow)
{
    Tests::EnsureJuce();
    Tests::IgnoreXErrors(); // Xvfb without a window manager lacks some window atoms
    BuilderTest::TempFolder folder;
    const struct
    {
        const char* file;
        const char* text;
    } cases[] = {
        {"missing.xml", nullptr},
        // Built, but without the panels the editor needs.
        {"bare.xml", "<rootnode><components x=\"0\" y=\"0\" w=\"100\" h=\"100\"/></rootnode>"},
    };
    for (const auto& c : cases)
    {
        WidgetEditorWindow window(nullptr);
        window.mGuiFilePath = c.text != nullptr ? folder.Write(c.file, c.text) : folder.path + "/" + c.file;
        EXPECT_FALSE(window.Build()) << c.file;
        EXPECT_FALSE(window.isVisible());
        EXPECT_FALSE(window.GetError().empty());
    }
}

TEST(WidgetEditorWindow, TheDebugControllerOpensOneWindowAndForgetsItWhenClosed)
{
    Tests::EnsureJuce();
    Tests::IgnoreXErrors(); // Xvfb without a window manager lacks some window atoms
    int built = 0;
    DebugController::SetWidgetEditorOpener([&built](IPresetManager* presets) -> std::unique_ptr<juce::Component> {
        auto window = std::make_unique<WidgetEditorWindow>(presets);
        window->mGuiFilePath = std::string(QNX_SOURCE_DIR) + "/resources/gui_xml/gui-widget-editor-generated.xml";
        if (!window->Build())
            return nullptr;
        ++built;
        return window;
    });
    {
        DebugController controller(nullptr, true);
        juce::Component* first = controller.GetWidgetEditorWindow();
        ASSERT_NE(first, nullptr);
        EXPECT_NE(controller.GetAdvancedPanel(), nullptr);
        controller.OpenWidgetEditor();
        EXPECT_EQ(controller.GetWidgetEditorWindow(), first);
        EXPECT_EQ(built, 1);
        // The close button: the window goes once its own callback has returned.
        static_cast<WidgetEditorWindow*>(first)->closeButtonPressed();
        EXPECT_EQ(controller.GetWidgetEditorWindow(), first);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
        EXPECT_EQ(controller.GetWidgetEditorWindow(), nullptr);
        controller.OpenWidgetEditor();
        EXPECT_NE(controller.GetWidgetEditorWindow(), nullptr);
        EXPECT_EQ(built, 2);
    }
    DebugController::SetWidgetEditorOpener({});
}
