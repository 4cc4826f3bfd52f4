// What the product's initialise leaves in the user's data folder and in its preset manager: the
// preset database in the presets root, and the session data.

#include "SynthControllerFixture.h"

#include "controller/QuartonyxController.h"

#include "Preset/IPresetManager.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "PresetBrowser/PresetDatabase.h"

#include <testing/HostileInputs.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

using namespace Korvane;
using namespace Korvane::QuartonyxEditor;
using SynthTest::SynthControllerTest;

TEST_F(SynthControllerTest, InitialiseCreatesThePresetDatabaseInTheUsersPresetsRoot)
{
    const std::filesystem::path database = mFolder / "home" / "Korvane" / "Presets" / "db.db3";
    // The product's layout names the instruments of the preset database.
    for (const char* layout : {"Quartonyx Connect_gui.xml", "Quartonyx Connect_library.xml", "Quartonyx Connect_librarian.xml",
                               "Quartonyx Connect_midi.xml"})
        std::filesystem::copy_file(std::string(QNX_SOURCE_DIR) + "/resources/" + layout, mFolder / layout);
    QuartonyxController* a = Open();
    ASSERT_NE(a, nullptr);
    JuceKorvaneLib::PresetBrowserController* browser = a->GetPresetManager()->FindPresetBrowserController();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->GetDatabasePath(), database.string());
    EXPECT_EQ(browser->GetInstrumentNames(), std::vector<std::string> {"Quartonyx Connect"});
    EXPECT_FALSE(browser->DatabaseExisted());
    EXPECT_TRUE(std::filesystem::is_regular_file(database));

    // A second instance finds the database there.
    QuartonyxController* b = Open();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->GetPresetManager()->FindPresetBrowserController()->DatabaseExisted());

    const nlohmann::json session = nlohmann::json::parse(a->GetPresetManager()->GetSessionData());
    EXPECT_EQ(session.at("session_data").at("AppName"), "Quartonyx Connect");
    EXPECT_EQ(session.at("session_data").at("Controller"), a->GetChosenMidiController());
}

TEST_F(SynthControllerTest, AUsersDatabaseTheCodeDidNotWriteNeverStopsThePlugInFromOpening)
{
    for (const char* layout : {"Quartonyx Connect_gui.xml", "Quartonyx Connect_library.xml", "Quartonyx Connect_librarian.xml",
                               "Quartonyx Connect_midi.xml"})
        std::filesystem::copy_file(std::string(QNX_SOURCE_DIR) + "/resources/" + layout, mFolder / layout,
                                   std::filesystem::copy_options::overwrite_existing);
    const std::filesystem::path presets = mFolder / "home" / "Korvane" / "Presets";
    const std::filesystem::path database = presets / "db.db3";
    struct Case
    {
        const char* reproducer;
        const char* keptAs; // null: completed in place
    };
    for (const Case& c : {Case {"presetdb_playlists_without_idx.sql", nullptr}, Case {"presetdb_newer_schema.sql", ".newer"}})
    {
        SCOPED_TRACE(c.reproducer);
        std::error_code ignored;
        std::filesystem::remove_all(presets, ignored);
        std::filesystem::create_directories(presets);
        JuceKorvaneLib::PresetDatabase(database.string()).execute(QnxTest::ReadHostileInput(c.reproducer));
        QuartonyxController* controller = Open();
        ASSERT_NE(controller, nullptr) << "initialize answered kResultFalse";
        JuceKorvaneLib::PresetBrowserController* browser = controller->GetPresetManager()->FindPresetBrowserController();
        ASSERT_NE(browser, nullptr);
        EXPECT_TRUE(browser->HasDatabase());
        EXPECT_EQ(std::filesystem::exists(database.string() + ".newer"), c.keptAs != nullptr);
        EXPECT_EQ(browser->GetDatabaseNotice().empty(), c.keptAs == nullptr);
        mControllers.pop_back();
        controller->terminate();
        controller->release();
    }
}
