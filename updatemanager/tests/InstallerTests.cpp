// The installer record: states from versions and files, components, confirm files.
#include "Installer.h"
#include "ProductState.h"

#include "UpdateManagerTestSupport.h"

#include <gtest/gtest.h>

namespace um = Korvane::UpdateManager;

namespace
{
class InstallerTest : public ::testing::Test
{
protected:
    um::Installer Make(const std::string& type = "soft")
    {
        um::Installer installer;
        installer.Init(um::ProductKey("P", type), "https://h/Setup.tar.gz", "", file, "", um::kStateUnknown, "1.0.0",
                       "2.0.0");
        return installer;
    }
    void Confirm(const std::string& size) { QnxTest::WriteWholeFile(file + ".confirm", "{\"size\": \"" + size + "\"}"); }

    QnxTest::LogCapture log {{"update_manager", "install"}};
    QnxTest::ScratchFolder folder;
    const std::string file = folder / "Setup.tar.gz";
};

TEST_F(InstallerTest, ReadsTheStateFromVersionsBeforeFiles)
{
    QnxTest::WriteWholeFile(file, "12345");
    um::Installer installer = Make();
    EXPECT_EQ(installer.GetState(), um::kStateDownloadPaused);
    installer.UpdateState("1.0.0", "");
    EXPECT_EQ(installer.GetState(), um::kStateUnknown);
    installer.UpdateState("2.0.0", "2.0.0");
    EXPECT_EQ(installer.GetState(), um::kStateUpToDate);
    installer.UpdateState("2.0.1", "2.0.0");
    EXPECT_EQ(installer.GetState(), um::kStateUpToDate);
    for (const int32_t kept : {um::kStateInstallError, um::kStateDownloadInProgress})
    {
        installer.SetState(kept);
        installer.UpdateState("1.0.0", "2.0.0");
        EXPECT_EQ(installer.GetState(), kept);
        EXPECT_EQ(installer.GetSize(), 0);
    }
}

TEST_F(InstallerTest, TellsAnUnfinishedDownloadFromAConfirmedOne)
{
    um::Installer installer = Make();
    EXPECT_EQ(installer.GetState(), um::kStateUpdateNeeded);
    QnxTest::WriteWholeFile(file, "12345");
    installer.UpdateState("1.0.0", "2.0.0");
    EXPECT_EQ(installer.GetState(), um::kStateDownloadPaused);
    EXPECT_EQ(installer.GetSize(), 5);
    installer.SetState(um::kStateDownloadInterrupted);
    installer.UpdateState("1.0.0", "2.0.0");
    EXPECT_EQ(installer.GetState(), um::kStateDownloadInterrupted);

    Confirm("5");
    installer.UpdateState("1.0.0", "2.0.0");
    EXPECT_EQ(installer.GetState(), um::kStateInstallerAvailable);
    EXPECT_EQ(installer.GetSize(), 0);
    EXPECT_TRUE(std::filesystem::exists(file + ".confirm"));
}

class BadConfirmFileTest : public InstallerTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(BadConfirmFileTest, IsRemovedAndLeavesTheDownloadPaused)
{
    QnxTest::WriteWholeFile(file, "12345");
    QnxTest::WriteWholeFile(file + ".confirm", GetParam());
    um::Installer installer = Make();
    EXPECT_EQ(installer.GetState(), um::kStateDownloadPaused);
    EXPECT_FALSE(std::filesystem::exists(file + ".confirm"));
}

INSTANTIATE_TEST_SUITE_P(Contents, BadConfirmFileTest,
                         ::testing::Values("{\"size\": \"6\"}", "{\"size\": \"12ab\"}", "{\"size\": ", "{}"));

TEST_F(InstallerTest, NeverConfirmsAnEmptyFile)
{
    QnxTest::WriteWholeFile(file, "");
    Confirm("0");
    EXPECT_FALSE(um::CheckConfirmFile(file, file + ".confirm"));
    EXPECT_FALSE(std::filesystem::exists(file + ".confirm"));
}

TEST_F(InstallerTest, WritesAndReadsTheConfirmFile)
{
    QnxTest::WriteWholeFile(folder / "Setup.pkg", "abc");
    um::Installer installer;
    installer.SetDownload("https://h/Setup.pkg", "", folder / "Setup.pkg");
    ASSERT_TRUE(um::WriteConfirmFile(installer, "", "", ""));
    EXPECT_EQ(QnxTest::ReadWholeFile(folder / "Setup.pkg.confirm"),
              "{\n    \"size\": \"3\",\n    \"checksum\": \"900150983cd24fb0d6963f7d28e17f72\",\n    \"extension\": \".pkg\"\n}\n");
    EXPECT_TRUE(um::CheckConfirmFile(folder / "Setup.pkg", folder / "Setup.pkg.confirm"));

    QnxTest::WriteWholeFile(folder / "Setup.bin", "abc");
    EXPECT_EQ(um::GetInstallerExtension(folder / "Setup.bin"), ".bin");
    ASSERT_TRUE(um::WriteConfirmFile(installer, "x", ".zip", folder / "Setup.bin"));
    EXPECT_EQ(um::GetInstallerExtension(folder / "Setup.bin"), ".zip");
}

TEST_F(InstallerTest, InstallsComponentByComponentOnlyWhenSilentAndPartial)
{
    um::Installer installer = Make();
    installer.AddComponent("https://h/a.zip", "", folder / "a.zip", "1", "1", 0, false, "a", "A", "1");
    installer.AddComponent("https://h/b.zip", "", folder / "b.zip", "1", "2", 0, false, "b", "B", "2");
    installer.AddComponent("https://h/c.zip", "", folder / "c.zip", "", "3", 0, false, "c", "C", "3");
    EXPECT_EQ(installer.GetComponents()[0].state, um::kStateUpToDate);
    EXPECT_EQ(installer.GetComponents()[1].state, um::kStateUpdateNeeded);
    EXPECT_FALSE(installer.UsesComponentInstallers());
    installer.SetSilent(true);
    EXPECT_TRUE(installer.UsesComponentInstallers());

    um::Installer firmware = Make("firmware");
    firmware.SetSilent(true);
    firmware.AddComponent("https://h/a.zip", "", folder / "a.zip", "1", "1", 0, false, "a", "A", "1");
    EXPECT_FALSE(firmware.UsesComponentInstallers());

    installer.AddComponent("", "", folder / "d.zip", "", "4", 0, false, "d", "D", "4");
    EXPECT_FALSE(installer.UsesComponentInstallers());
    EXPECT_TRUE(log.Contains("Some of the components have empty download URL"));
}

TEST_F(InstallerTest, CountsAProvidedVersionAsInstalled)
{
    um::Installer installer = Make();
    installer.AddProvidedVersion("2");
    installer.AddComponent("https://h/b.zip", "", folder / "b.zip", "1", "2", 0, false, "b", "B", "2");
    EXPECT_EQ(installer.GetComponents()[0].state, um::kStateUpToDate);
}

TEST_F(InstallerTest, LeavesALentInstallerAlone)
{
    um::Installer installer = Make();
    installer.SetState(um::kStateInstallInProgress);
    installer.SetLent(true);
    installer.UpdateState("1.0.0", "2.0.0");
    EXPECT_EQ(installer.GetState(), um::kStateInstallInProgress);
    int32_t expected = um::kStateInstallerStart;
    EXPECT_FALSE(installer.CompareExchangeState(expected, um::kStateInstallComplete));
    EXPECT_EQ(expected, um::kStateInstallInProgress);
}
} // namespace
