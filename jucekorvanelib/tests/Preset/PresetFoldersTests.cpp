// The presets root in the user's data folder, the preset database file the browser creates there,
// and the preset manager's reserved-parameter and session hooks.

#include "Preset/standalone/BasicPresetManager.h"
#include "Preset/files/PresetFolders.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "testing/UniqueFolder.h"

#include <Resources.h>

#include <testing/LogCapture.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

using namespace Korvane::JuceKorvaneLib;
namespace fs = std::filesystem;

namespace
{
class PresetFoldersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = QnxTest::UniqueTempFolder("qnx_presetfolders_");
        fs::create_directories(mFolder / "home");
        mHome = Saved("HOME");
        mData = Saved("XDG_DATA_HOME");
        setenv("HOME", (mFolder / "home").c_str(), 1);
    }
    void TearDown() override
    {
        Restore("HOME", mHome);
        Restore("XDG_DATA_HOME", mData);
        std::error_code ignored;
        fs::remove_all(mFolder, ignored);
    }
    static std::pair<bool, std::string> Saved(const char* name)
    {
        const char* value = std::getenv(name);
        return {value != nullptr, value != nullptr ? value : ""};
    }
    static void Restore(const char* name, const std::pair<bool, std::string>& saved)
    {
        if (saved.first)
            setenv(name, saved.second.c_str(), 1);
        else
            unsetenv(name);
    }
    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path mFolder;
    std::pair<bool, std::string> mHome, mData;
};
} // namespace

TEST_F(PresetFoldersTest, ThePresetsRootIsTheMakersFolderInTheUsersDataFolder)
{
    struct Case
    {
        const char* xdgData; // null: unset
        fs::path expected;
    };
    const Case cases[] = {
        {nullptr, mFolder / "home/.local/share/Korvane/Presets"},
        {"", mFolder / "home/.local/share/Korvane/Presets"},
        {"relative/data", mFolder / "home/.local/share/Korvane/Presets"}, // not absolute: ignored
        {"ABS", mFolder / "xdg/Korvane/Presets"},
    };
    for (const Case& c : cases)
    {
        if (c.xdgData == nullptr)
            unsetenv("XDG_DATA_HOME");
        else
            setenv("XDG_DATA_HOME", std::string(c.xdgData) == "ABS" ? (mFolder / "xdg").c_str() : c.xdgData, 1);
        QnxTest::LogCapture log({"description"});
        EXPECT_EQ(GetPresetsRootFolder(), c.expected.string()) << (c.xdgData ? c.xdgData : "unset");
        EXPECT_TRUE(fs::is_directory(c.expected));
        EXPECT_EQ(log.Count("[CONF] Presets located on " + c.expected.string()), 1);
    }
}

TEST_F(PresetFoldersTest, APresetFolderBesideTheResourcesMakesAPortableRoot)
{
    Korvane::Resources* resources = Korvane::Resources::GetInstance();
    const std::string previous = resources->GetResourcesFolder();
    fs::create_directories(mFolder / "install" / "Resources");
    resources->SetResourcesFolder((mFolder / "install" / "Resources").string());
    setenv("XDG_DATA_HOME", (mFolder / "xdg").c_str(), 1);
    const std::string before = GetPresetsRootFolder();
    fs::create_directories(mFolder / "install" / "preset");
    const std::string portable = GetPresetsRootFolder();
    const std::string defaultPreset = GetDefaultPresetPrefPath("-FX");
    resources->SetResourcesFolder(previous);
    EXPECT_EQ(before, (mFolder / "xdg/Korvane/Presets").string());
    EXPECT_EQ(portable, (mFolder / "install" / "preset").string());
    // This synthesizer is no effect: no variant suffix.
    EXPECT_EQ(defaultPreset, (mFolder / "install" / "tmp" / "defaultpreset.pref").string());
}

TEST_F(PresetFoldersTest, APresetsRootThatCannotBeMadeIsEmpty)
{
    // A file stands where the folder would go.
    std::ofstream(mFolder / "blocked") << "file";
    setenv("XDG_DATA_HOME", (mFolder / "blocked").c_str(), 1);
    QnxTest::LogCapture log({"description"});
    EXPECT_EQ(GetPresetsRootFolder(), "");
    EXPECT_EQ(log.Count("[CONF] Cannot create the presets folder"), 1);
    EXPECT_EQ(Read(mFolder / "blocked"), "file");
    // Where and why, for the user.
    const PresetsRootFailure failure = GetPresetsRootFailure();
    EXPECT_EQ(failure.folder, (mFolder / "blocked" / "Korvane" / "Presets").string());
    EXPECT_EQ(failure.reason, "Not a directory");
    setenv("XDG_DATA_HOME", (mFolder / "xdg").c_str(), 1);
    EXPECT_EQ(GetPresetsRootFolder(), (mFolder / "xdg" / "Korvane" / "Presets").string());
    EXPECT_TRUE(GetPresetsRootFailure().folder.empty()) << "a root made again forgets the failure";
}

TEST_F(PresetFoldersTest, TheFirstBrowserSetUpCreatesTheDatabaseFileOnce)
{
    const fs::path path = mFolder / "root/Korvane/Presets" / kPresetDatabaseFileName;
    PresetBrowserController browser(path.string(), {"Quartonyx Connect"});
    browser.Initialize(false, false, false);
    EXPECT_FALSE(fs::exists(path)); // only the first set-up creates it
    browser.Initialize(true, false, false);
    ASSERT_TRUE(fs::is_regular_file(path));
    // A file that exists is kept as it is; one that is no database is not ready.
    std::ofstream(path, std::ios::trunc) << "kept";
    EXPECT_FALSE(browser.CreateDatabaseFile());
    EXPECT_EQ(Read(path), "kept");
}

TEST_F(PresetFoldersTest, ADatabaseFileThatCannotBeCreatedIsReported)
{
    std::ofstream(mFolder / "blocked") << "file";
    struct Case
    {
        std::string path;
        bool logged;
    };
    const Case cases[] = {{"", false}, {(mFolder / "blocked" / "db.db3").string(), true}};
    for (const Case& c : cases)
    {
        QnxTest::LogCapture log({"database"});
        PresetBrowserController browser(c.path, {});
        EXPECT_FALSE(browser.CreateDatabaseFile()) << c.path;
        browser.Initialize(true, true, false);
        EXPECT_EQ(log.Count("Cannot create the preset database"), c.logged ? 2 : 0) << c.path;
    }
    EXPECT_EQ(Read(mFolder / "blocked"), "file");
}

TEST(BasicPresetManagerHooks, SessionDataAndBrowserSetUp)
{
    BasicPresetManager manager;
    EXPECT_EQ(manager.GetSessionData(), "");
    manager.SetSessionData("{\"session_data\":{}}");
    EXPECT_EQ(manager.GetSessionData(), "{\"session_data\":{}}");

    EXPECT_THROW(manager.InitBrowser(), std::runtime_error);
    manager.SetPresetBrowserController(std::make_unique<PresetBrowserController>());
    EXPECT_NO_THROW(manager.InitBrowser());
}
