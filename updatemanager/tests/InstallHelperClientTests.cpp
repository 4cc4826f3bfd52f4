// The install helper's requests and the bundle versions of property lists.
#include "InstallHelperClient.h"

#include "UpdateManagerTestSupport.h"

#include "PlistReader.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace um = Korvane::UpdateManager;

namespace
{
struct BundleVersionCase
{
    const char* version;
    const char* shortVersion;
    const char* expected;
};

class BundleVersionTest : public ::testing::TestWithParam<BundleVersionCase>
{
};

TEST_P(BundleVersionTest, NormalisesThreeOrFourNumbers)
{
    QnxTest::ScratchFolder folder;
    QnxTest::WriteWholeFile(folder / "Info.plist", std::string("<plist><dict><key>CFBundleVersion</key><string>") +
                                                       GetParam().version +
                                                       "</string><key>CFBundleShortVersionString</key><string>" +
                                                       GetParam().shortVersion + "</string></dict></plist>");
    EXPECT_EQ(um::ReadBundleVersion(Korvane::PlistReader(folder / "Info.plist")), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Versions, BundleVersionTest,
                         ::testing::Values(BundleVersionCase {"2.7.1", "", "2.7.1"}, BundleVersionCase {"2.07.1", "", "2.7.1"},
                                           BundleVersionCase {"2.7", "", ""}, BundleVersionCase {"2.7.1.9.3", "", "2.7.1.9"},
                                           BundleVersionCase {"2.7.1.x", "", "2.7.1"}, BundleVersionCase {"2.x.1", "", ""},
                                           BundleVersionCase {"", "3.0.0", "3.0.0"}));

TEST(InstallHelperClientTest, ReadsPlistStringsOnly)
{
    QnxTest::ScratchFolder folder;
    QnxTest::WriteWholeFile(folder / "Info.plist",
                            "<plist><dict><key>A</key><string>x</string><key>B</key><integer>3</integer></dict></plist>");
    EXPECT_EQ(um::ReadPlistString(folder / "Info.plist", "A"), "x");
    EXPECT_EQ(um::ReadPlistString(folder / "Info.plist", "B"), "");
    EXPECT_EQ(um::ReadPlistString(folder / "missing.plist", "A"), "");
}

TEST(InstallHelperClientTest, WritesRequestsThatNoPathCanChange)
{
    const char* home = std::getenv("HOME");
    const std::string saved = home != nullptr ? home : "";
    unsetenv("HOME");
    const um::InstallRecordRequest record {"", "TEST", "2.0.0", "abc"};
    EXPECT_EQ(um::MakeInstallRequest("/x/Setup.tar.gz", record),
              "INSTALL  COMMAND \"/x/Setup.tar.gz\" RECORD \"TEST\" VERSION \"2.0.0\" CHECKSUM \"abc\"");
    setenv("HOME", "/home/ann", 1);
    EXPECT_EQ(um::MakeInstallRequest("/x/Setup.tar.gz", record).rfind("INSTALL \"/home/ann\"  COMMAND \"/x/Setup.tar.gz\"", 0), 0u);
    EXPECT_EQ(um::MakeInstallRequest("/x/Set\"up.tar.gz", record), "");
    setenv("HOME", saved.c_str(), 1);

    EXPECT_EQ(um::MakeUninstallRequest("/a b/TEST.info"), "UNINSTA \"/a b/TEST.info\"");
    EXPECT_EQ(um::MakeUninstallRequest("\"/a b/TEST.info\""), "UNINSTA \"/a b/TEST.info\"");
    EXPECT_EQ(um::MakeUninstallRequest("/a\"b"), "");
}

TEST(InstallHelperClientTest, TakesOnlyOkAsSuccess)
{
    QnxTest::LogCapture log {{"install"}};
    EXPECT_TRUE(um::HasInstallHelper());
    EXPECT_TRUE(um::RunHelperCommand("CREAKSC"));
    EXPECT_FALSE(um::RunHelperCommand("GETVERSION")); // answers a version, not "ok"
    EXPECT_FALSE(um::RunHelperCommand("INSTALL  COMMAND \"/nowhere\""));
    EXPECT_TRUE(log.Contains("Failed to execute INSTALL  COMMAND \"/nowhere\""));
}
} // namespace
