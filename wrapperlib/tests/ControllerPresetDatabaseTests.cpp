// The preset database set-up of initialise: the instruments of the GUI XML's "database" element,
// the database file in the presets root, and the browser controller that comes out of it.

#include "ControllerTestSupport.h"

#include <Preset/BasicPresetManager.h>
#include <PresetBrowser/PresetBrowserController.h>
#include <testing/LogCapture.h>

#include <fstream>

using namespace ControllerTest;
using Korvane::JuceKorvaneLib::PresetBrowserController;

namespace
{
class ControllerPresetDatabaseTest : public ControllerFixture
{
protected:
    std::string WriteGui(const std::string& text, const std::string& name = "layout_gui.xml")
    {
        const std::string path = (mFolder / name).string();
        std::ofstream(path) << text;
        return path;
    }
    /// Opens a controller on the given GUI XML with a presets root in the test folder.
    TestController* OpenWithGui(const std::string& guiPath)
    {
        std::filesystem::create_directories(mFolder / "presets");
        return Open([&](TestController& c) {
            c.SetGuiXml(guiPath);
            c.mPresetsRoot = (mFolder / "presets").string();
        });
    }
    static PresetBrowserController* Browser(TestController* c)
    {
        return c->GetPresetManager() != nullptr ? c->GetPresetManager()->FindPresetBrowserController() : nullptr;
    }
};

/// A product whose browser creation makes nothing.
class NoBrowserController : public TestController
{
public:
    void CreatePresetBrowserController(const std::string&, const std::vector<std::string>&) override {}
};
} // namespace

TEST_F(ControllerPresetDatabaseTest, InstrumentsOfTheGuiXmlReachTheBrowserWithTheDatabaseFile)
{
    struct Case
    {
        const char* layout;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"<rootnode/>", {"Quartonyx Connect"}},
        {"<rootnode><database/></rootnode>", {"Quartonyx Connect"}},
        {"<rootnode><database instruments=\"Quartonyx Connect,Tesserine\"/></rootnode>",
         {"Quartonyx Connect", "Tesserine"}},
        {"<?xml version=\"1.0\"?><rootnode><view/><database instruments=\"Tesserine\"/></rootnode>", {"Tesserine"}},
    };
    for (const Case& c : cases)
    {
        TestController* controller = OpenWithGui(WriteGui(c.layout));
        ASSERT_NE(controller, nullptr) << c.layout;
        PresetBrowserController* browser = Browser(controller);
        ASSERT_NE(browser, nullptr) << c.layout;
        EXPECT_EQ(browser->GetInstrumentNames(), c.names) << c.layout;
        EXPECT_EQ(browser->GetDatabasePath(), (mFolder / "presets" / "db.db3").string());
        EXPECT_FALSE(browser->DatabaseExisted());
        Close();
    }
}

TEST_F(ControllerPresetDatabaseTest, AnUnknownInstrumentNameFailsInitialise)
{
    struct Case
    {
        const char* list;
        const char* unknown;
    };
    for (const Case& c : {Case {"Quartonyx Connect,Nowhere", "Nowhere"}, Case {"quartonyx connect", "quartonyx connect"},
                          Case {"Tesserine, Quartonyx Connect", " Quartonyx Connect"}})
    {
        QnxTest::LogCapture log({"internal", "init"});
        EXPECT_EQ(OpenWithGui(WriteGui(std::string("<rootnode><database instruments=\"") + c.list + "\"/></rootnode>")),
                  nullptr)
            << c.list;
        Close();
        EXPECT_EQ(log.Count(std::string("assert fail  => Error: Unknown instrument name '") + c.unknown + "' in gui xml. "),
                  1)
            << log.All();
    }
}

TEST_F(ControllerPresetDatabaseTest, EmptyPiecesOfTheInstrumentListAreSkipped)
{
    TestController* controller =
        OpenWithGui(WriteGui("<rootnode><database instruments=\",Quartonyx Connect,,\"/></rootnode>"));
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(Browser(controller), nullptr);
    EXPECT_EQ(Browser(controller)->GetInstrumentNames(), std::vector<std::string> {"Quartonyx Connect"});
    Close();
    // No instrument at all: a browser without a database.
    controller = OpenWithGui(WriteGui("<rootnode><database instruments=\"\"/></rootnode>"));
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(Browser(controller), nullptr);
    EXPECT_TRUE(Browser(controller)->GetInstrumentNames().empty());
    EXPECT_EQ(Browser(controller)->GetDatabasePath(), "");
}

TEST_F(ControllerPresetDatabaseTest, AnExistingDatabaseFileIsNotedAndAMissingRootLeavesNoDatabase)
{
    std::filesystem::create_directories(mFolder / "presets");
    std::ofstream(mFolder / "presets" / "db.db3") << "x";
    TestController* controller = OpenWithGui(WriteGui("<rootnode/>"));
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(Browser(controller), nullptr);
    EXPECT_TRUE(Browser(controller)->DatabaseExisted());
    Close();

    // Without a presets root the browser gets no database file (never one relative to the
    // host's working folder).
    const std::string gui = WriteGui("<rootnode/>");
    controller = Open([&](TestController& c) { c.SetGuiXml(gui); });
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(Browser(controller), nullptr);
    EXPECT_EQ(Browser(controller)->GetDatabasePath(), "");
    EXPECT_FALSE(Browser(controller)->DatabaseExisted());
    EXPECT_EQ(Browser(controller)->GetInstrumentNames(), std::vector<std::string> {"Quartonyx Connect"});
}

TEST_F(ControllerPresetDatabaseTest, AGuiXmlThatDoesNotReadCreatesNoBrowserButInitialiseGoesOn)
{
    const std::string missing = (mFolder / "absent_gui.xml").string();
    const std::string cases[] = {missing, WriteGui("<rootnode><unclosed></rootnode>", "broken_gui.xml"),
                                 WriteGui("<other/>", "foreign_gui.xml"), WriteGui("", "empty_gui.xml")};
    for (const std::string& path : cases)
    {
        QnxTest::LogCapture log({"init"});
        TestController* controller = OpenWithGui(path);
        ASSERT_NE(controller, nullptr) << path;
        EXPECT_EQ(Browser(controller), nullptr) << path;
        EXPECT_EQ(log.Count("GUI XML file not found for database initialization " + path), 1) << path;
        Close();
    }
}

TEST_F(ControllerPresetDatabaseTest, ABrowserCreationThatMakesNothingFailsInitialise)
{
    QnxTest::LogCapture log({"internal"});
    const std::string gui = WriteGui("<rootnode/>");
    auto* controller = new NoBrowserController();
    controller->SetResourceFileNames("Quartonyx Connect");
    controller->SetGuiXml(gui);
    EXPECT_EQ(controller->initialize(nullptr), Steinberg::kResultFalse);
    controller->terminate();
    controller->release();
    EXPECT_EQ(log.Count("assert fail  => The preset Browser Controller hasn't been created yet"), 1);
}

TEST(DatabaseInstrumentNames, PiecesAreCheckedAgainstTheInstrumentTable)
{
    struct Case
    {
        const char* layout;
        bool known;
    };
    const Case cases[] = {
        {"<rootnode><database instruments=\"Tesserine,Quartonyx Connect\"/></rootnode>", true},
        {"<rootnode><database instruments=\"Tesserine, Quartonyx Connect\"/></rootnode>", false}, // no trimming
        {"<rootnode><database instruments=\"Tesserine,Nowhere\"/></rootnode>", false},
        {"<rootnode><database other=\"x\"/></rootnode>", true},
    };
    for (const Case& c : cases)
    {
        std::string text = c.layout;
        rapidxml::xml_document<char> document;
        document.parse<0>(text.data());
        const auto* root = document.first_node("rootnode");
        ASSERT_NE(root, nullptr);
        if (c.known)
            EXPECT_NO_THROW(BaseController::ReadDatabaseInstrumentNames(*root)) << c.layout;
        else
            EXPECT_THROW(BaseController::ReadDatabaseInstrumentNames(*root), Korvane::CException) << c.layout;
    }
}
