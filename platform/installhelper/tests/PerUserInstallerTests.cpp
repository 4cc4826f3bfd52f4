// The per-user installer and its archive reader.
#include "installhelper/ArchiveExtractor.h"
#include "installhelper/InstallHelperRequest.h"
#include "installhelper/PerUserInstaller.h"

#include "LoopbackServer.h"
#include "TestCertificates.h"
#include "TestFiles.h"
#include "ZipFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
namespace platform = Korvane::Platform;

namespace
{
using QnxTest::ReadWholeFile;
using QnxTest::WriteWholeFile;

const char* const kBundle = "Quartonyx Connect.vst3";

class PerUserInstallerTest : public ::testing::Test
{
protected:
    PerUserInstallerTest()
    {
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("HOME", (root / "home").c_str(), 1);
    }
    ~PerUserInstallerTest() override
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    std::string Bundle(const std::string& version)
    {
        return QnxTest::MakeTarGz({{std::string(kBundle) + "/Contents/x86_64-linux/Quartonyx Connect.so", "module " + version},
                                   {std::string(kBundle) + "/Contents/Resources/", ""}});
    }
    /// Writes the archive and installs it into the default folder.
    bool Install(const std::string& archive, const std::string& version, std::string& error,
                 const std::string& checksum = "")
    {
        WriteWholeFile(root / "Setup.tar.gz", archive);
        platform::InstallArchiveRequest request {(root / "Setup.tar.gz").string(),
                                                 checksum.empty() ? QnxTest::Md5Hex(archive) : checksum, "", "", "TEST",
                                                 version};
        return platform::InstallArchive(request, error);
    }
    fs::path Installed() const { return root / "home/.vst3" / kBundle; }
    /// Everything below the root but the archive, the home's install folder and the records.
    std::vector<std::string> Strays() const
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(root / "home/.vst3"))
            if (entry.path().string().find(kBundle) == std::string::npos)
                found.push_back(entry.path().string());
        return found;
    }

    const fs::path root = QnxTest::MakeTemporaryFolder("qnx-installer");
};

TEST_F(PerUserInstallerTest, InstallsABundleAndPutsItOnRecord)
{
    std::string error;
    ASSERT_TRUE(Install(Bundle("2.0.0"), "2.0.0", error)) << error;
    EXPECT_EQ(ReadWholeFile(Installed() / "Contents/x86_64-linux/Quartonyx Connect.so"), "module 2.0.0");
    EXPECT_EQ(ReadWholeFile(Installed() / "Contents/Resources/version.json"), "{\n    \"version\": \"2.0.0\"\n}\n");
    const fs::path record = root / "data/Korvane/Shared/Install/TEST.info";
    EXPECT_EQ(ReadWholeFile(record), (root / "home/.vst3").string() + "\n2.0.0\n" + kBundle + "\n");
    EXPECT_TRUE(Strays().empty());
}

TEST_F(PerUserInstallerTest, SwapsTheNewBundleInAndTheOldOneOut)
{
    std::string error;
    ASSERT_TRUE(Install(Bundle("1.0.0"), "1.0.0", error)) << error;
    WriteWholeFile(Installed() / "Contents/stale.txt", "old");
    ASSERT_TRUE(Install(Bundle("2.0.0"), "2.0.0", error)) << error;
    EXPECT_EQ(ReadWholeFile(Installed() / "Contents/x86_64-linux/Quartonyx Connect.so"), "module 2.0.0");
    EXPECT_FALSE(fs::exists(Installed() / "Contents/stale.txt"));
    EXPECT_TRUE(Strays().empty());
}

TEST_F(PerUserInstallerTest, InstallsAZipArchive)
{
    Korvane::ZipFile zip;
    ASSERT_TRUE(zip.AddFileContent(std::string(kBundle) + "/Contents/x86_64-linux/Quartonyx Connect.so",
                                   std::string(100000, 'z'), true));
    ASSERT_TRUE(zip.WriteToFile((root / "Setup.zip").string()));
    const std::string archive = ReadWholeFile(root / "Setup.zip");
    std::string error;
    platform::InstallArchiveRequest request {(root / "Setup.zip").string(), QnxTest::Md5Hex(archive), "", "", "TEST", "3.0"};
    ASSERT_TRUE(platform::InstallArchive(request, error)) << error;
    EXPECT_EQ(ReadWholeFile(Installed() / "Contents/x86_64-linux/Quartonyx Connect.so"), std::string(100000, 'z'));
}

struct RefusedCase
{
    const char* what;
    std::vector<QnxTest::TarEntry> entries;
};

class RefusedArchiveTest : public PerUserInstallerTest, public ::testing::WithParamInterface<RefusedCase>
{
};

TEST_P(RefusedArchiveTest, ChangesNothingInstalledNorAnythingOutside)
{
    std::string error;
    ASSERT_TRUE(Install(Bundle("1.0.0"), "1.0.0", error)) << error;
    EXPECT_FALSE(Install(QnxTest::MakeTarGz(GetParam().entries), "2.0.0", error)) << GetParam().what;
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadWholeFile(Installed() / "Contents/x86_64-linux/Quartonyx Connect.so"), "module 1.0.0");
    EXPECT_NE(ReadWholeFile(root / "data/Korvane/Shared/Install/TEST.info").find("\n1.0.0\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(root / "home/evil"));
    EXPECT_FALSE(fs::exists(root / "evil"));
    EXPECT_TRUE(Strays().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Entries, RefusedArchiveTest,
    ::testing::Values(RefusedCase {"parent", {{std::string(kBundle) + "/x", "a"}, {"../evil", "b"}}},
                      RefusedCase {"nested parent", {{std::string(kBundle) + "/../../evil", "b"}}},
                      RefusedCase {"absolute", {{"/tmp/evil", "b"}}},
                      RefusedCase {"link", {{std::string(kBundle) + "/link", "../../evil", '2'}}},
                      RefusedCase {"empty", {}}));

TEST_F(PerUserInstallerTest, RefusesAWrongOrMissingChecksumAndOtherFormats)
{
    std::string error;
    EXPECT_FALSE(Install(Bundle("1.0.0"), "1.0.0", error, QnxTest::Md5Hex("other")));
    EXPECT_NE(error.find("checksum mismatch"), std::string::npos);
    WriteWholeFile(root / "Setup.tar.gz", Bundle("1.0.0"));
    platform::InstallArchiveRequest request {(root / "Setup.tar.gz").string(), "", "", "", "TEST", "1.0.0"};
    EXPECT_FALSE(platform::InstallArchive(request, error));
    EXPECT_FALSE(Install("koly disk image", "1.0.0", error));
    EXPECT_NE(error.find("is not a ZIP or tar.gz archive"), std::string::npos);
    request.checksum = QnxTest::Md5Hex(Bundle("1.0.0"));
    request.record = "../TEST";
    EXPECT_FALSE(platform::InstallArchive(request, error));
    EXPECT_FALSE(fs::exists(Installed()));
}

TEST_F(PerUserInstallerTest, BoundsWhatAnArchiveUnpacksTo)
{
    const std::string archive = QnxTest::MakeTarGz({{"a", std::string(5000, 'a')}, {"b", std::string(5000, 'b')}});
    WriteWholeFile(root / "a.tar.gz", archive);
    const int fd = ::open((root / "a.tar.gz").c_str(), O_RDONLY);
    fs::create_directories(root / "out");
    std::string error;
    platform::ArchiveLimits limits;
    limits.maxTotalSize = 8000;
    EXPECT_FALSE(platform::ExtractArchive(fd, platform::ArchiveKind::TarGz, (root / "out").string(), limits, error));
    limits = platform::ArchiveLimits();
    limits.maxEntries = 1;
    EXPECT_FALSE(platform::ExtractArchive(fd, platform::ArchiveKind::TarGz, (root / "out").string(), limits, error));
    EXPECT_TRUE(platform::ExtractArchive(fd, platform::ArchiveKind::TarGz, (root / "out").string(),
                                         platform::ArchiveLimits(), error));
    ::close(fd);
    EXPECT_EQ(ReadWholeFile(root / "out/b"), std::string(5000, 'b'));
}

TEST_F(PerUserInstallerTest, UninstallsWhatTheRecordLists)
{
    std::string error;
    ASSERT_TRUE(Install(Bundle("1.0.0"), "1.0.0", error)) << error;
    const std::string record = (root / "data/Korvane/Shared/Install/TEST.info").string();
    EXPECT_FALSE(platform::UninstallFromRecord((root / "TEST.info").string(), error));
    EXPECT_EQ(platform::HandleInstallHelperRequest("UNINSTA \"" + record + "\""), "ok");
    EXPECT_FALSE(fs::exists(Installed()));
    EXPECT_FALSE(fs::exists(record));
}

TEST_F(PerUserInstallerTest, AnswersTheHelperRequests)
{
    EXPECT_EQ(platform::HandleInstallHelperRequest("GETVERSION"), platform::kInstallHelperVersion);
    EXPECT_EQ(platform::HandleInstallHelperRequest("CREAKSC"), "ok");
    EXPECT_TRUE(fs::is_directory(root / "data/Korvane/Korvane Software Center"));
    const std::string archive = Bundle("4.0");
    WriteWholeFile(root / "Setup.tar.gz", archive);
    const std::string path = (root / "Setup.tar.gz").string();
    const std::string home = (root / "other home").string();
    EXPECT_EQ(platform::HandleInstallHelperRequest("INSTALL \"" + home + "\"  COMMAND \"" + path +
                                                   "\" RECORD \"TEST\" VERSION \"4.0\" CHECKSUM \"" +
                                                   QnxTest::Md5Hex(archive) + "\""),
              "ok");
    EXPECT_TRUE(fs::exists(root / "other home/.vst3" / kBundle));
    for (const std::string& bad : std::vector<std::string> {"INSTALL  COMMAND \"" + path, "INSTALL  COMMAND " + path,
                                                            "REBOOT", "\"GETVERSION\""})
        EXPECT_EQ(platform::HandleInstallHelperRequest(bad).compare(0, 7, "error: "), 0) << bad;
    EXPECT_NE(platform::HandleInstallHelperRequest("INSTALL  COMMAND \"" + path + "\" RECORD \"TEST\" VERSION \"4.0\""), "ok");
    std::vector<platform::RequestToken> tokens;
    ASSERT_TRUE(platform::TokeniseHelperRequest("INSTALL \"a b\"  COMMAND \"c\"", tokens));
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_TRUE(tokens[1].quoted);
    EXPECT_EQ(tokens[1].text, "a b");
    EXPECT_EQ(platform::QuoteHelperValue("a\"b"), "");
}

TEST(ArchiveEntryNameTest, KeepsEveryEntryBelowItsFolder)
{
    for (const char* bad : {"", "/a", "..", "../a", "a/../b", "a/..", "a\\b", "./", "."})
        EXPECT_FALSE(platform::IsSafeArchiveEntryName(bad)) << bad;
    for (const char* good : {"a", "a/b/", "./a", "a..b/c", "..a"})
        EXPECT_TRUE(platform::IsSafeArchiveEntryName(good)) << good;
}
} // namespace
