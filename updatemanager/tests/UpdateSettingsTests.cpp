// The update settings as the updater and the plug-in read them: the program's default file, the
// machine's files of $XDG_CONFIG_DIRS and the user's file, each over the ones before.
#include "UpdateSettings.h"

#include "UpdateManagerTestSupport.h"

#include "Resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace um = Korvane::UpdateManager;

namespace
{
/// Sets an environment variable for the test's time and puts the old value back.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const std::string& value) : mName(name)
    {
        if (const char* old = std::getenv(name))
            mOld = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        if (mOld)
            setenv(mName, mOld->c_str(), 1);
        else
            unsetenv(mName);
    }

private:
    const char* mName;
    std::optional<std::string> mOld;
};

class UpdateSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mOldResources = Korvane::Resources::GetInstance()->GetResourcesFolder();
        Korvane::Resources::GetInstance()->SetResourcesFolder(Folder("bundle"));
    }
    void TearDown() override
    {
        // Without an earlier folder, the test's (removed with it) stays: it holds no settings.
        if (!mOldResources.empty())
            Korvane::Resources::GetInstance()->SetResourcesFolder(mOldResources);
    }

    std::string Folder(const std::string& name) const
    {
        return (std::filesystem::path(mScratch.Path()) / name).string();
    }
    void Write(const std::string& file, const std::string& json) const { QnxTest::WriteWholeFile(Folder(file), json); }

    // The process's folders are set once, before this test's own go over them for its time.
    const std::string& mRoot = QnxTest::TestRoot();
    QnxTest::ScratchFolder mScratch;
    std::string mOldResources;
    ScopedEnvironment mUser {"XDG_CONFIG_HOME", Folder("user")};
    ScopedEnvironment mMachine {"XDG_CONFIG_DIRS", Folder("first") + ":relative/ignored:" + Folder("second")};
};

TEST_F(UpdateSettingsTest, EachFileReplacesTheMembersOfTheOnesBeforeIt)
{
    Write("bundle/UpdateManager.json",
          R"({"server": "https://bundle.example", "affinity_header": "Bundle-Header",)"
          R"( "trusted_certificates": ["b.pem"]})");
    // Without the machine's and the user's files: the bundle's default.
    um::UpdateSettings settings = um::ReadUpdateSettingsFromFiles();
    EXPECT_EQ(settings.serverUrl, "https://bundle.example");
    EXPECT_EQ(settings.affinityHeader, "Bundle-Header");
    ASSERT_EQ(settings.certificateFiles.size(), 1u);
    EXPECT_EQ(settings.certificateFiles[0], Folder("bundle/b.pem"));

    // The machine's: the first folder of $XDG_CONFIG_DIRS counts most.
    Write("second/Korvane/UpdateManager.json", R"({"server": "https://second.example", "affinity_header": "Second"})");
    Write("first/Korvane/UpdateManager.json", R"({"server": "https://first.example"})");
    settings = um::ReadUpdateSettingsFromFiles();
    EXPECT_EQ(settings.serverUrl, "https://first.example");
    EXPECT_EQ(settings.affinityHeader, "Second");

    // The user's over all of them; certificates are trusted besides the others'.
    Write("user/Korvane/UpdateManager.json",
          R"({"server": "https://user.example", "trusted_certificates": ["/abs/u.pem"]})");
    settings = um::ReadUpdateSettings();
    EXPECT_EQ(settings.serverUrl, "https://user.example");
    EXPECT_EQ(settings.affinityHeader, "Second");
    EXPECT_EQ(settings.certificateFiles, (std::vector<std::string> {Folder("bundle/b.pem"), "/abs/u.pem"}));
}

TEST_F(UpdateSettingsTest, AnEmptyServerAsksNoneAndOnlyTheUpdaterHasABuiltInOne)
{
    // No file at all: the plug-in asks no server, the updater its built-in one.
    EXPECT_EQ(um::ReadUpdateSettingsFromFiles().serverUrl, "");
    EXPECT_FALSE(um::ReadUpdateSettings().serverUrl.empty());
    EXPECT_EQ(um::ReadUpdateSettingsFromFiles().affinityHeader, um::ReadUpdateSettings().affinityHeader);

    Write("bundle/UpdateManager.json", R"({"server": "https://bundle.example"})");
    Write("first/Korvane/UpdateManager.json", R"({"server": ""})");
    EXPECT_EQ(um::ReadUpdateSettingsFromFiles().serverUrl, "");
    EXPECT_EQ(um::ReadUpdateSettings().serverUrl, "");
}

TEST_F(UpdateSettingsTest, AnUnreadableFileLeavesWhatTheOthersSay)
{
    Write("bundle/UpdateManager.json", R"({"server": "https://bundle.example"})");
    Write("user/Korvane/UpdateManager.json", R"({"server": "https://user.example", )");
    EXPECT_EQ(um::ReadUpdateSettingsFromFiles().serverUrl, "https://bundle.example");
}
} // namespace
