// The plug-in's build of the update manager: firmware look-ups and downloads against the loopback
// server, without install helper or installer.
#include "InstallHelperClient.h"
#include "InstallThread.h"
#include "InstallerFileOperations.h"
#include "LatestVersionLookup.h"
#include "ProductState.h"
#include "UpdateManager.h"

#include "UpdateManagerTestSupport.h"

#include <gtest/gtest.h>

namespace um = Korvane::UpdateManager;

namespace
{
class PluginBuildTest : public ::testing::Test
{
protected:
    PluginBuildTest()
    {
        manager.SetDownloadFolder(folder / "cache/Korvane/Downloads");
        server.SetFile("/firmware/Quartonyx-3.2.0.zip", package);
        server.SetJson("/api/resources/firmware/quartonyx/latest",
                       "{\"resources\": [{\"product_sku\": \"quartonyx\", \"name\": \"Quartonyx firmware\", "
                       "\"version\": \"3.2.0\", \"permalink\": \"" + server.BaseUrl() +
                           "/firmware/Quartonyx-3.2.0.zip\", \"checksum\": \"" + QnxTest::Md5Hex(package) +
                           "\", \"size\": \"" + std::to_string(package.size()) +
                           "\", \"resources_site_link\": \"https://example.invalid/fw\"}]}");
    }

    QnxTest::LogCapture log {{"update_manager", "install", "web"}};
    QnxTest::LoopbackServer server;
    QnxTest::ScratchFolder folder;
    const std::string package = QnxTest::PatternBytes(70000, 9);
    // What the firmware update controller passes: no scanner, no platform, no sequential mode.
    um::UpdateManager manager {"", server.BaseUrl(), "", 0};
};

TEST_F(PluginBuildTest, FindsTheLatestFirmwareVersion)
{
    EXPECT_EQ(um::LookUpLatestVersion(manager, um::FirmwareProductKey(), "3.1.1"), "3.2.0");
    const auto requests = server.RequestsOf("/api/resources/firmware/quartonyx/latest");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].query, "architecture=intel");
    EXPECT_EQ(manager.GetProduct(um::FirmwareProductKey()).installer.GetState(), um::kStateUpdateNeeded);
    EXPECT_EQ(um::LookUpLatestVersion(manager, um::FirmwareProductKey(), "3.2.0"), "3.2.0");
    EXPECT_EQ(manager.GetProduct(um::FirmwareProductKey()).installer.GetState(), um::kStateUpToDate);
    EXPECT_EQ(um::LookUpLatestVersion(manager, um::ProductKey("unknown", "firmware"), "1.0.0"), "");
}

TEST_F(PluginBuildTest, DownloadsTheFirmwarePackageAndRemovesIt)
{
    ASSERT_EQ(um::LookUpLatestVersion(manager, um::FirmwareProductKey(), "3.1.1"), "3.2.0");
    ASSERT_TRUE(manager.LaunchDownload(um::FirmwareProductKey(), 0, "", ""));
    ASSERT_TRUE(QnxTest::WaitFor([&] {
        manager.UpdateStates();
        return manager.GetProduct(um::FirmwareProductKey()).installer.GetState() == um::kStateInstallerAvailable;
    }));
    const um::ProductInfo copy = manager.GetProduct(um::FirmwareProductKey());
    const std::string file = copy.installer.GetInstallerFile();
    EXPECT_EQ(QnxTest::ReadWholeFile(file), package);
    EXPECT_TRUE(manager.RemoveDownloadedFiles(copy));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(file + ".confirm"));
}

TEST_F(PluginBuildTest, HasNoInstallHelperNorInstaller)
{
    EXPECT_FALSE(um::HasInstallHelper());
    EXPECT_FALSE(um::RunHelperCommand("CREAKSC"));
    EXPECT_FALSE(um::OpenInstaller(folder / "x.zip", true, {}));
    EXPECT_TRUE(log.Contains("The silent install on Mac is not supported because InstallHelper was not built."));

    ASSERT_EQ(um::LookUpLatestVersion(manager, um::FirmwareProductKey(), "3.1.1"), "3.2.0");
    um::Installer& installer = manager.GetProduct(um::FirmwareProductKey()).installer;
    installer.SetState(um::kStateUninstallerStart);
    manager.UpdateStates();
    ASSERT_TRUE(QnxTest::WaitFor([&] { return um::InstallThread::GetInstance()->HasResult(); }));
    EXPECT_EQ(installer.GetState(), um::kStateUninstallComplete);
    EXPECT_TRUE(log.Contains("Uninstall on Mac is not supported because InstallHelper was not built."));
}
} // namespace
