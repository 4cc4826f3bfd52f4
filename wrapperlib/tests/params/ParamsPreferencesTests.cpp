// The preferences file: location, round trip, tolerance of bad files.

#include "params/ParamsLogCapture.h"

#include "Params/Preferences.h"
#include "testing/UniqueFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace Korvane::WrapperLib;
namespace fs = std::filesystem;

namespace
{
class ParamsPreferences : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = QnxTest::UniqueTempFolder("params_prefs_");
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
        ::setenv("XDG_CONFIG_HOME", (mFolder / "config").c_str(), 1);
        ::setenv("HOME", (mFolder / "home").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(mFolder); }

    std::string Write(const std::string& name, const std::string& text)
    {
        const auto path = mFolder / name;
        std::ofstream(path) << text;
        return path.string();
    }

    static std::string Read(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path mFolder;
};
} // namespace

TEST_F(ParamsPreferences, LivesInTheUserConfigurationFolder)
{
    Preferences prefs;
    prefs.SetFilePath("/opt/installed/Resources/whatever");
    EXPECT_EQ(prefs.GetFilePath(), (mFolder / "config" / "Quartonyx Connect" / "plugin.pref.xml").string());
    ::unsetenv("XDG_CONFIG_HOME");
    prefs.SetFilePath("/opt/installed/Resources/");
    EXPECT_EQ(prefs.GetFilePath(), (mFolder / "home" / ".config" / "Quartonyx Connect" / "plugin.pref.xml").string());

    prefs.SetParamValue("A", 0.5f);
    ASSERT_TRUE(prefs.Save()); // the folder is created
    EXPECT_TRUE(fs::exists(prefs.GetFilePath()));
}

TEST_F(ParamsPreferences, ReadsTheFileOlderVersionsKeptBesideTheProduct)
{
    fs::create_directories(mFolder / "install" / "tmp");
    Write("install/tmp/plugin.pref.xml",
          "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n\t<gui name=\"Zoom\" value=\"1.500000\"/>\n</rootnode>\n");
    Preferences prefs;
    prefs.SetFilePath((mFolder / "install" / "plugin.so").string());
    ASSERT_TRUE(prefs.Load());
    float zoom = 0.0f;
    EXPECT_TRUE(prefs.GetGuiValue("Zoom", zoom));
    EXPECT_EQ(zoom, 1.5f);
    ASSERT_TRUE(prefs.Save());
    EXPECT_TRUE(fs::exists(mFolder / "config" / "Quartonyx Connect" / "plugin.pref.xml"));
}

TEST_F(ParamsPreferences, SaveThenLoadGivesBackEveryValueUnchanged)
{
    Preferences prefs;
    prefs.SetExactFilePath((mFolder / "p.xml").string());
    const float awkward[] = {0.1f, 1.0f / 3.0f, 123456.789f, 1e-7f, -0.0f, 0.5f};
    for (int i = 0; i < 6; ++i)
        prefs.SetParamValue("P" + std::to_string(i), awkward[i]);
    std::vector<uint8_t> bytes(256);
    for (int i = 0; i < 256; ++i)
        bytes[i] = static_cast<uint8_t>(i);
    prefs.SetParamData("Blob", bytes.data(), bytes.size());
    prefs.SetParamData("Empty", nullptr, 0);
    prefs.SetGuiValue("Zoom & <Size>", 0.7f);
    prefs.SetString("Skin", "Dark \"quoted\" <skin> & more\nline");
    ASSERT_TRUE(prefs.Save());

    Preferences loaded;
    loaded.SetExactFilePath(prefs.GetFilePath());
    ASSERT_TRUE(loaded.Load());
    EXPECT_EQ(loaded.mParamValues, prefs.mParamValues);
    ASSERT_EQ(loaded.mParamData.size(), 2u);
    EXPECT_EQ(loaded.mParamData[0].mData, bytes);
    EXPECT_TRUE(loaded.mParamData[1].mData.empty());
    EXPECT_EQ(loaded.mGuiValues, prefs.mGuiValues);
    EXPECT_EQ(loaded.mGuiStrings, prefs.mGuiStrings);
    EXPECT_NE(Read(prefs.GetFilePath()).find("<param name=\"P5\" value=\"0.500000\"/>"), std::string::npos);

    // no temporary file is left beside it
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(mFolder))
        ++files;
    EXPECT_EQ(files, 1);
}

TEST_F(ParamsPreferences, LoadFollowsTheFileOrderAndElementRules)
{
    Preferences prefs;
    prefs.SetExactFilePath(Write("p.xml", "<?xml version=\"1.0\"?>\n<rootnode>\n"
                                          "<param name=\"A\" value=\"0.25\"/>\n"
                                          "<param name=\"A\" value=\"0.75\"/>\n"
                                          "<gui name=\"G\" value=\"1\"/>\n"
                                          "<gui name=\"G\" value=\"2\"/>\n"
                                          "<gui name=\"N\" value=\"abc\"/>\n"
                                          "<param name=\"D\" data=\"AQID\" value=\"0.5\"/>\n"
                                          "<other name=\"O\" value=\"1\"/>\n"
                                          "</rootnode>\n"));
    ASSERT_TRUE(prefs.Load());
    ASSERT_EQ(prefs.mParamValues.size(), 2u);
    prefs.SetParamValue("A", 0.9f);
    EXPECT_EQ(prefs.mParamValues[0].second, 0.9f);
    EXPECT_EQ(prefs.mParamValues[1].second, 0.75f);
    EXPECT_EQ(prefs.mGuiValues.at("G"), 2.0f);
    EXPECT_EQ(prefs.mGuiValues.at("N"), 0.0f);
    ASSERT_NE(prefs.GetParamData("D"), nullptr);
    EXPECT_EQ(*prefs.GetParamData("D"), (std::vector<uint8_t> {1, 2, 3}));
}

TEST_F(ParamsPreferences, BadFilesAreReportedAndKeepWhatWasRead)
{
    ParamsLogCapture log;
    Preferences prefs;
    prefs.SetExactFilePath((mFolder / "missing.xml").string());
    prefs.SetGuiValue("Stale", 1.0f);
    EXPECT_FALSE(prefs.Load());
    EXPECT_TRUE(prefs.mGuiValues.empty());
    EXPECT_EQ(log.Count(" xml pref file not found : "), 1);

    prefs.SetExactFilePath(Write("other.xml", "<other><gui name=\"G\" value=\"1\"/></other>"));
    EXPECT_FALSE(prefs.Load());
    EXPECT_EQ(log.Count(" Error on opening preferences XML file : "), 1);

    prefs.SetExactFilePath(Write("broken.xml", "<rootnode><gui name="));
    EXPECT_FALSE(prefs.Load());
    EXPECT_EQ(log.Count("[XML] Error on parse preferences file "), 1);

    prefs.SetExactFilePath(Write("noname.xml", "<rootnode><gui name=\"G\" value=\"1\"/><gui value=\"2\"/>"
                                               "<gui name=\"H\" value=\"3\"/></rootnode>"));
    EXPECT_FALSE(prefs.Load());
    EXPECT_EQ(log.Count("[XML] Error on parse preferences file "), 2);
    EXPECT_EQ(prefs.mGuiValues.size(), 1u);

    prefs.SetExactFilePath(Write("baddata.xml", "<rootnode><param name=\"D\" data=\"AQID*$\"/></rootnode>"));
    EXPECT_TRUE(prefs.Load());
    EXPECT_EQ(log.Count(" Error while reading preference (bad data for data pref D)"), 1);
    EXPECT_EQ(prefs.mParamData.size(), 1u);
}

TEST_F(ParamsPreferences, AFailedSaveIsReportedAndLeavesNoPartialFile)
{
    ParamsLogCapture log;
    Preferences prefs;
    prefs.SetParamValue("A", 0.5f);
    // a folder stands where the file should go
    fs::create_directories(mFolder / "p.xml" / "inside");
    prefs.SetExactFilePath((mFolder / "p.xml").string());
    EXPECT_FALSE(prefs.Save());
    // a file stands where the folder should go
    Write("plain", "x");
    prefs.SetExactFilePath((mFolder / "plain" / "p.xml").string());
    EXPECT_FALSE(prefs.Save());
    EXPECT_EQ(log.Count(" Failed to save preferences on file "), 2);
    EXPECT_TRUE(fs::is_directory(mFolder / "p.xml" / "inside"));
    EXPECT_EQ(Read((mFolder / "plain").string()), "x");
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(mFolder))
        ++entries;
    EXPECT_EQ(entries, 2); // no temporary file left behind
}
