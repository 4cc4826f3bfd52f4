// The install thread: its queues and its install and uninstall steps.
#include "InstallThread.h"
#include "Installer.h"
#include "ProductState.h"

#include "UpdateManagerTestSupport.h"
#include "ZipFile.h"

#include <gtest/gtest.h>

namespace um = Korvane::UpdateManager;

namespace
{
TEST(SpscRingTest, HoldsOneLessThanItsSlots)
{
    um::SpscRing<int, 129> ring;
    int value = 0;
    for (int i = 0; i < 128; ++i)
        EXPECT_TRUE(ring.Put(&value)) << i;
    EXPECT_FALSE(ring.Put(&value));
    int* taken = nullptr;
    EXPECT_TRUE(ring.Take(taken));
    EXPECT_EQ(taken, &value);
    EXPECT_TRUE(ring.Put(&value));
}

class InstallThreadTest : public ::testing::Test
{
protected:
    InstallThreadTest()
    {
        std::error_code ec;
        std::filesystem::remove_all(QnxTest::TestRoot() + "/data/Korvane", ec);
        std::filesystem::remove_all(QnxTest::TestRoot() + "/.vst3", ec);
    }
    ~InstallThreadTest() override { um::InstallThread::DestroyInstance(); }

    /// An installer of `file` in "install in progress", as the state machine queues it.
    um::Installer Make(const std::string& file, const std::string& checksum)
    {
        um::Installer installer;
        installer.Init(um::ProductKey("TEST", "soft"), "https://h/x", checksum, file, "", um::kStateUnknown, "1.0", "2.0");
        installer.SetSilent(true);
        installer.SetState(um::kStateInstallInProgress);
        return installer;
    }
    /// Queues the installer and waits for it to come back.
    int32_t Run(um::Installer& installer)
    {
        EXPECT_TRUE(um::QueueInstallerCommand(installer));
        um::Installer* back = nullptr;
        QnxTest::WaitFor([&] { return (back = um::InstallThread::GetInstance()->PopResult()) != nullptr; });
        EXPECT_EQ(back, &installer);
        EXPECT_FALSE(installer.IsLent());
        return installer.GetState();
    }

    QnxTest::LogCapture log {{"install"}};
    QnxTest::ScratchFolder folder;
};

TEST_F(InstallThreadTest, RefusesANullInstallerAndHandsBackWhatItDoesNotRun)
{
    EXPECT_FALSE(um::InstallThread::GetInstance()->Push(nullptr));
    um::Installer installer = Make(folder / "x.tar.gz", "");
    installer.SetState(um::kStateInstallerStart);
    EXPECT_EQ(Run(installer), um::kStateInstallerStart);
}

TEST_F(InstallThreadTest, NeedsTheInstallerFileAndItsChecksum)
{
    um::Installer missing = Make(folder / "missing.tar.gz", "x");
    EXPECT_EQ(Run(missing), um::kStateUpdateNeeded);
    EXPECT_TRUE(log.Contains(" does not exist"));

    QnxTest::WriteWholeFile(folder / "Setup.tar.gz", "archive");
    QnxTest::WriteWholeFile(folder / "Setup.tar.gz.confirm", "{}");
    um::Installer unchecked = Make(folder / "Setup.tar.gz", "");
    EXPECT_EQ(Run(unchecked), um::kStateInstallError);
    EXPECT_TRUE(log.Contains("No expected checksum for installer "));

    um::Installer wrong = Make(folder / "Setup.tar.gz", QnxTest::Md5Hex("other"));
    EXPECT_EQ(Run(wrong), um::kStateInstallError);
    EXPECT_TRUE(log.Contains("Invalid checksum of installer " + folder / "Setup.tar.gz"));
    EXPECT_FALSE(std::filesystem::exists(folder / "Setup.tar.gz"));
    EXPECT_FALSE(std::filesystem::exists(folder / "Setup.tar.gz.confirm"));
}

TEST_F(InstallThreadTest, InstallsAnArchiveThroughTheHelper)
{
    const std::string archive = QnxTest::MakeTarGz({{"Quartonyx Connect.vst3/Contents/a", "new"}});
    QnxTest::WriteWholeFile(folder / "Setup.tar.gz", archive);
    um::Installer installer = Make(folder / "Setup.tar.gz", QnxTest::Md5Hex(archive));
    installer.UpdateState("1.0", "2.0"); // the version to put on record
    installer.SetState(um::kStateInstallInProgress);
    EXPECT_EQ(Run(installer), um::kStateInstallComplete);
    EXPECT_EQ(QnxTest::ReadWholeFile(QnxTest::TestRoot() + "/.vst3/Quartonyx Connect.vst3/Contents/a"), "new");
    EXPECT_NE(QnxTest::ReadWholeFile(QnxTest::TestRoot() + "/data/Korvane/Shared/Install/TEST.info").find("\n2.0\n"),
              std::string::npos);
}

TEST_F(InstallThreadTest, ExtractsAZipIntoItsFolderAndNowhereElse)
{
    Korvane::ZipFile good;
    ASSERT_TRUE(good.AddFileContent("Bundle/file", "zipped", true));
    ASSERT_TRUE(good.WriteToFile(folder / "Good.zip"));
    um::Installer installer = Make(folder / "Good.zip", QnxTest::Md5Hex(QnxTest::ReadWholeFile(folder / "Good.zip")));
    installer.SetExtractFolder(folder / "target");
    EXPECT_EQ(Run(installer), um::kStateInstallComplete);
    EXPECT_EQ(QnxTest::ReadWholeFile(folder / "target/Bundle/file"), "zipped");

    Korvane::ZipFile evil;
    ASSERT_TRUE(evil.AddFileContent("Bundle/file", "x", false));
    ASSERT_TRUE(evil.AddFileContent("../../outside", "x", false));
    ASSERT_TRUE(evil.WriteToFile(folder / "Evil.zip"));
    um::Installer refused = Make(folder / "Evil.zip", QnxTest::Md5Hex(QnxTest::ReadWholeFile(folder / "Evil.zip")));
    refused.SetExtractFolder(folder / "target");
    EXPECT_EQ(Run(refused), um::kStateError);
    EXPECT_FALSE(std::filesystem::exists(folder / "../outside"));
    EXPECT_FALSE(std::filesystem::exists(folder / "outside"));
    EXPECT_TRUE(log.Contains("unsafe entry name in archive: ../../outside"));
}

TEST_F(InstallThreadTest, EndsFailedInstallsAndUninstallsInAStateTheWindowHandles)
{
    QnxTest::WriteWholeFile(folder / "Setup.dmg", "image");
    um::Installer image = Make(folder / "Setup.dmg", QnxTest::Md5Hex("image"));
    EXPECT_EQ(Run(image), um::kStateInstallError);
    EXPECT_TRUE(log.Contains("Disk images cannot be installed here"));

    um::Installer component = Make(folder / "Setup.dmg", QnxTest::Md5Hex("image"));
    component.AddComponent("https://h/a.zip", "c", folder / "a.zip", "", "2", 0, false, "a", "A", "2");
    component.SetSelectedComponent("nosuch");
    EXPECT_EQ(Run(component), um::kStateInstallError);
    EXPECT_TRUE(log.Contains("Component nosuch not found in the installer of TEST"));

    um::Installer uninstall = Make("", "");
    uninstall.SetUninstallerPath(folder / "not-a-record");
    uninstall.SetState(um::kStateUninstallInProgress);
    EXPECT_EQ(Run(uninstall), um::kStateError);
    EXPECT_TRUE(uninstall.IsUninstallCommand());
    EXPECT_TRUE(log.Contains("Failed to execute UNINSTA \"" + folder / "not-a-record" + "\""));
}

TEST_F(InstallThreadTest, StopsWithinItsPollPeriod)
{
    um::InstallThread::DestroyInstance(); // a worker of its own, started here
    um::InstallThread::GetInstance();
    // Once started the worker waits for commands, its poll period at most.
    ASSERT_TRUE(log.WaitFor("Start install thread"));
    const auto start = std::chrono::steady_clock::now();
    um::InstallThread::DestroyInstance();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}
} // namespace
