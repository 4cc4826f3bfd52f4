// What the product's initialise leaves in the user's data folder, in its preset manager (the
// preset database in the presets root, and the session data) and in its MIDI configurations.

#include "SynthControllerFixture.h"

#include "controller/QuartonyxController.h"

#include "Params/InstrumentParamDescArray.h"
#include "Preset/manager/IPresetManager.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "PresetBrowser/database/PresetDatabase.h"

#include <testing/HostileInputs.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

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

namespace
{
/// The names of a shipped MIDI configuration file's configurations, in file order.
std::vector<std::string> ConfigNames(const std::string& file)
{
    std::ifstream in(std::string(QNX_SOURCE_DIR) + "/resources/" + file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> names;
    const std::regex config("<midiconfig name=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), config); it != std::sregex_iterator(); ++it)
        names.push_back((*it)[1]);
    return names;
}

/// Puts the shipped factory MIDI configuration files in the plug-in's `folder`, the keyboards'
/// beside their definitions.
void CopyShippedMidiConfigs(const std::filesystem::path& folder)
{
    const std::string resources = std::string(QNX_SOURCE_DIR) + "/resources/";
    std::filesystem::copy_file(resources + "plugin.prefmidi.xml", folder / "plugin.prefmidi.xml");
    std::filesystem::copy_file(resources + "controllers/keyboards.prefmidi.xml",
                               folder / "controllers" / "keyboards.prefmidi.xml");
}
} // namespace

TEST(SynthShippedMidiConfigs, EachFactoryConfigurationHasOneDefinition)
{
    // Both files hold factory configurations, the keyboards' read after the factory file's: a name
    // in both would be one configuration defined twice, the first never met.
    const std::vector<std::string> factory = ConfigNames("plugin.prefmidi.xml");
    const std::vector<std::string> keyboards = ConfigNames("controllers/keyboards.prefmidi.xml");
    ASSERT_FALSE(keyboards.empty());
    for (const std::string& name : keyboards)
        EXPECT_EQ(std::count(factory.begin(), factory.end(), name), 0) << name << " is in both files";
}

TEST_F(SynthControllerTest, TheHostDeliversEveryControllerAFactoryConfigurationAssigns)
{
    // The host hands a controller to the assignments only through its helper parameter: the
    // controllers the instrument maps to parameters of its own (1 the Mod Wheel, 11 the Expression
    // pedal, aftertouch, pitch bend, ...) reach those parameters and never an assignment. "Generic"
    // once gave controller 1 to the LFO 1 Rate, which its page listed and nothing ever moved.
    CopyShippedMidiConfigs(mFolder);
    QuartonyxController* controller = Open();
    ASSERT_NE(controller, nullptr);
    const uint32_t first = WrapperLib::InstrumentParamDescArray::GetFirstMIDICCHelperVstIndex(controller->GetSlotInstrument(0));
    ASSERT_NE(first, Steinberg::Vst::kNoParamId);
    std::vector<std::string> names = ConfigNames("plugin.prefmidi.xml");
    const std::vector<std::string> keyboards = ConfigNames("controllers/keyboards.prefmidi.xml");
    names.insert(names.end(), keyboards.begin(), keyboards.end());
    ASSERT_NE(std::find(names.begin(), names.end(), "Generic"), names.end());
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        const auto& config = controller->GetMIDIConfig({name, true});
        int assigned = 0;
        for (int16_t channel = 0; channel < 16; ++channel)
            for (int16_t cc = 0; cc < 130; ++cc)
            {
                int32_t param = -1;
                float min = 0.0f;
                float max = 1.0f;
                bool relative = false;
                int32_t takeover = 0;
                config.FindCCAssignment(cc, channel, param, min, max, relative, takeover);
                if (param == -1)
                    continue;
                ++assigned;
                Steinberg::Vst::ParamID id = Steinberg::Vst::kNoParamId;
                ASSERT_EQ(controller->getMidiControllerAssignment(0, channel, cc, id), Steinberg::kResultOk)
                    << "controller " << cc << " channel " << channel;
                EXPECT_EQ(id, first + static_cast<uint32_t>(channel) * 130 + static_cast<uint32_t>(cc))
                    << "controller " << cc << " on channel " << channel << ", assigned to parameter " << param
                    << ", goes to the instrument's parameter " << id;
            }
        EXPECT_GT(assigned, 0) << "no controller assigned";
    }
}

TEST_F(SynthControllerTest, AKeyboardsConfigurationIsTheSameWhateverSelectsIt)
{
    CopyShippedMidiConfigs(mFolder);
    const std::filesystem::path userFile = mFolder / "home" / "Korvane" / "MIDI" / "plugin.prefmidi.xml";
    struct Case
    {
        const char* userDefault; // the user's file's default configuration, a factory one; null: no file
        const char* current;     // the configuration the instance starts with
        const char* knob1;       // what controllers 74 and 71 drive in it
        const char* knob2;
    };
    // No keyboard is found here: without a default of the user's the instance plays "Generic". A
    // user's file that names a keyboard's configuration (selected before the keyboard is looked
    // for) once got the factory file's own "Clavix", whose 74 drove Master Cutoff.
    const Case cases[] = {
        {nullptr, "Generic", "Vcfs_MasterCutoff", "Vcfs_KeyTrack"},
        {"Clavix", "Clavix", "Steiner_Cutoff", "Steiner_Resonance"},
        {"Pellorn 3", "Pellorn 3", "Steiner_Cutoff", "Steiner_Resonance"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.userDefault != nullptr ? c.userDefault : "no user file");
        std::error_code ignored;
        std::filesystem::remove(userFile, ignored);
        if (c.userDefault != nullptr)
        {
            std::filesystem::create_directories(userFile.parent_path());
            std::ofstream(userFile) << "<?xml version=\"1.0\" encoding=\"utf-8\"?><rootnode version=\"2\">"
                                       "<defaultmidiconfig deprecated=\"1\" name=\""
                                    << c.userDefault << "\" factory=\"1\"/></rootnode>";
        }
        QuartonyxController* controller = Open();
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->GetCurrentMIDIConfigName(), c.current);
        // What the host's controllers drive (the processing path's answers) and the factory
        // configuration of that name in the list agree.
        const auto& listed = controller->GetMIDIConfig({c.current, true});
        for (const auto& [cc, name] : {std::pair {74, c.knob1}, std::pair {71, c.knob2}})
        {
            int32_t published = -1;
            int32_t inList = -1;
            float min = 0.0f;
            float max = 1.0f;
            bool relative = false;
            int32_t takeover = 0;
            controller->GetPublishedCCAssignment(cc, 0, published, min, max, relative, takeover);
            listed.FindCCAssignment(cc, 0, inList, min, max, relative, takeover);
            EXPECT_EQ(published, static_cast<int32_t>(Id(controller, name))) << "controller " << cc;
            EXPECT_EQ(inList, published) << "controller " << cc;
        }
        mControllers.pop_back();
        controller->terminate();
        controller->release();
    }
}

/// A host's scan makes a controller and drops it before the one it keeps: the instance (460 KiB)
/// freed as a block glibc had mapped would raise, for the host's whole process, the size from
/// which glibc maps blocks, and every smaller block of the editor would then stay in the host's
/// heap when freed.
TEST_F(SynthControllerTest, AControllerMadeAndDroppedLeavesTheHeapsMappingSizeWhereItWas)
{
    void* volatile probe = std::malloc(64);
    static_cast<volatile char*>(probe)[0] = 1;
    const bool glibc = ::mallinfo2().arena != 0;
    std::free(probe);
    if (!glibc)
        GTEST_SKIP() << "malloc is not glibc's (a sanitizer's allocator): no threshold to measure";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto* controller = new QuartonyxController();
            controller->release();
            // Asked once: the block it maps and frees raises the threshold in its turn.
            constexpr std::size_t kBytes = 320 * 1024;
            const std::size_t before = ::mallinfo2().hblkhd;
            void* volatile block = std::malloc(kBytes);
            static_cast<volatile char*>(block)[0] = 1;
            const bool mapped = ::mallinfo2().hblkhd > before;
            std::free(block);
            std::_Exit(mapped ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
