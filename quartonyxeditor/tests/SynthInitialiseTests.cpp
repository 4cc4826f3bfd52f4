// What the product's initialise leaves in the user's data folder and in its preset manager: the
// preset database in the presets root, and the session data.

#include "SynthControllerFixture.h"

#include "controller/QuartonyxController.h"

#include "Preset/IPresetManager.h"
#include "PresetBrowser/PresetBrowserController.h"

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
    for (const char* layout : {"Quartonyx Connect_gui.xml", "Quartonyx Connect_library.xml", "Quartonyx Connect_librarian.xml"})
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
