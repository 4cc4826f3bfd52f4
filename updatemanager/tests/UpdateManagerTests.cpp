// The update manager against the loopback server: descriptions, local data, the state machine,
// downloads and installs.
#include "UpdateManagerTestFixture.h"

#include "ReleaseNotesPage.h"

#include "PropertyTreeJson.h"
#include <boost/property_tree/ptree.hpp>

#include <sstream>

namespace
{
using QnxTest::UpdateManagerTest;
namespace um = Korvane::UpdateManager;

boost::property_tree::ptree Json(const std::string& text)
{
    boost::property_tree::ptree tree;
    std::istringstream input(text);
    boost::property_tree::read_json(input, tree);
    return tree;
}

TEST_F(UpdateManagerTest, AsksTheServerAndComputesTheLocalData)
{
    const std::string archive = BundleArchive("2.0.0");
    Describe("TEST", "2.0.0", archive);
    manager.SetRequestHeaders({{"Qnx-Affinity", "staging"}});
    Add("TEST");
    const auto requests = server.RequestsOf(ResourcesPath("TEST"));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].query, "architecture=intel");
    EXPECT_EQ(requests[0].headers.at("Qnx-Affinity"), "staging");
    const um::ProductInfo& product = manager.GetProduct(Key("TEST"));
    EXPECT_EQ(product.details.latestVersion, "2.0.0");
    EXPECT_EQ(product.details.majorVersion, 2);
    EXPECT_EQ(product.details.installerSize, archive.size());
    EXPECT_EQ(product.installer.GetInstallerFile(), manager.GetDownloadFolder() + "/TEST.tar.gz");
    EXPECT_EQ(product.installer.GetState(), um::kStateUpdateNeeded);
    EXPECT_EQ(recorder.Count("changed TEST"), 1);
    EXPECT_EQ(recorder.Count("list"), 1);
    EXPECT_THROW(manager.GetProduct(Key("NONE")), std::out_of_range);
    manager.SetAlias(Key("OLD"), Key("TEST"));
    EXPECT_EQ(&manager.GetProduct(Key("OLD")), &product);
}

TEST_F(UpdateManagerTest, AsksOnceForEveryTypeWithAllItsProducts)
{
    server.SetJson(ResourcesPath("A;B"), "{\"resources\": []}");
    server.SetJson(ResourcesPath("quartonyx", "firmware"), "{}");
    manager.ProcessProductInfo({um::ProductDescription(Key("A"), "A", "0.0", ""),
                                um::ProductDescription(um::ProductKey("quartonyx", "firmware"), "q", "0.0", ""),
                                um::ProductDescription(Key("B"), "B", "0.0", "")});
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, ResourcesPath("quartonyx", "firmware"));
    EXPECT_EQ(requests[1].path, ResourcesPath("A;B"));
    EXPECT_EQ(um::BuildResourcesUrl("https://s", "soft", {"A", "B"}, "", "latest"), "https://s/api/resources/soft/A;B/latest");
    // A server address written with a trailing slash asks the same path.
    for (const char* server : {"https://s/", "https://s//"})
        EXPECT_EQ(um::BuildResourcesUrl(server, "soft", {"A"}, "mac", "latest"), "https://s/api/resources/soft/A/mac/latest")
            << server;
    EXPECT_FALSE(um::GetOperatingSystemVersion().empty());
}

struct DescriptionCase
{
    const char* what;
    const char* json;
    bool accepted;
    const char* logged;
};

class ServerDescriptionTest : public UpdateManagerTest, public ::testing::WithParamInterface<DescriptionCase>
{
};

TEST_P(ServerDescriptionTest, IsAppliedWholeOrNotAtAll)
{
    um::ProductDetails details;
    details.identifier = "TEST";
    details.type = "soft";
    details.latestVersion = "1.0.0";
    details.serverComponents.push_back({"old", "https://h/old.zip", "c", "h", "1", "old", 1});
    EXPECT_EQ(um::AddResourceServerInfo(details, Json(GetParam().json)), GetParam().accepted) << GetParam().what;
    if (!GetParam().accepted)
    {
        EXPECT_EQ(details.latestVersion, "1.0.0");
        EXPECT_EQ(details.serverComponents.size(), 1u);
    }
    if (*GetParam().logged != '\0')
    {
        EXPECT_TRUE(log.Contains(GetParam().logged)) << GetParam().what;
    }
}

#define QNX_PRODUCT "\"product_sku\": \"TEST\", \"name\": \"T\", \"permalink\": \"https://h/T.tar.gz\", \"resources_site_link\": \"x\", "
INSTANTIATE_TEST_SUITE_P(
    Answers, ServerDescriptionTest,
    ::testing::Values(
        DescriptionCase {"no sku", "{\"product_id\": \"TEST\", \"version\": \"2.0\", \"permalink\": \"p\"}", false,
                         "Parse error: No such node (product_sku)"},
        DescriptionCase {"another product", "{\"product_sku\": \"OTHER\", \"version\": \"2.0\", \"permalink\": \"p\"}", false, ""},
        DescriptionCase {"text size", "{" QNX_PRODUCT "\"version\": \"2.0\", \"size\": \"abc\"}", true, ""},
        DescriptionCase {"bad component size",
                         "{" QNX_PRODUCT "\"version\": \"2.0\", \"components\": [{\"name\": \"a\", \"checksum\": \"c\", "
                         "\"kind\": \"a\", \"hash\": \"h\", \"size\": \"x\", \"permalink\": \"https://h/a.zip\"}]}",
                         false, "Parse error: "},
        DescriptionCase {"version without a number", "{" QNX_PRODUCT "\"version\": \"beta\"}", false, "Parse error: "},
        DescriptionCase {"no product page",
                         "{\"product_sku\": \"TEST\", \"name\": \"T\", \"permalink\": \"p\", \"version\": \"2.0\"}", false,
                         "Parse error: No such node (resources_site_link)"}));
#undef QNX_PRODUCT

TEST_F(UpdateManagerTest, KeepsOnlyUsableComponentsAndReadsTheirRecords)
{
    um::ProductDetails details;
    details.identifier = "TEST";
    details.type = "soft";
    details.Tree().put("first_64bit_only", "2.0");
    const auto component = [](const std::string& kind, const std::string& hash) {
        return "{\"name\": \"" + kind + "\", \"checksum\": \"c\", \"kind\": \"" + kind + "\", \"hash\": \"" + hash +
               "\", \"size\": \"10\", \"permalink\": \"https://h/" + kind + ".zip\"}";
    };
    ASSERT_TRUE(um::AddResourceServerInfo(
        details, Json("{\"product_sku\": \"TEST\", \"name\": \"T\", \"permalink\": \"https://h/T.tar.gz\", \"version\": "
                      "\"4.1.0\", \"links\": {\"product_page\": {\"href\": \"https://h/p\"}}, "
                      "\"platform_display_version\": \"Debian 12\", \"components\": [" +
                      component("engine", "h1") + "," + component("ksc", "h2") + "," + component("empty", "") + "," +
                      component("../evil", "h3") + "]}")));
    EXPECT_EQ(details.majorVersion, 4);
    EXPECT_TRUE(details.only64Bit);
    EXPECT_EQ(details.platformDisplayText, "Debian 12 64 bit");
    ASSERT_EQ(details.serverComponents.size(), 1u);
    EXPECT_EQ(details.serverComponents[0].kind, "engine");
    EXPECT_TRUE(log.Contains("left out: its kind is not a plain name"));

    QnxTest::WriteWholeFile(QnxTest::TestRoot() + "/data/Korvane/Shared/Install/engine.info", "x\n1.2.3\r\n");
    bool shared = false;
    EXPECT_EQ(um::UpdateManager::ReadInstallRecordVersion("", "engine", &shared), "1.2.3");
    EXPECT_TRUE(shared);
    QnxTest::WriteWholeFile(folder / "product/Install/engine.info", "x\n1.2.4\n");
    EXPECT_EQ(um::UpdateManager::ReadInstallRecordVersion(folder / "product/prefs", "engine", &shared), "1.2.4");
    EXPECT_FALSE(shared);
    EXPECT_EQ(um::UpdateManager::ReadInstallRecordVersion("", "../engine"), "");
}

TEST_F(UpdateManagerTest, WritesReleaseNotesAsAPlainPrivatePage)
{
    const std::string url = um::WriteReleaseNotesPageIn(folder / "notes dir", "soft", "TEST",
                                                        "<p>\xE2\x80\x9CNew\xE2\x80\x9D \xE2\x80\x98x\xE2\x80\x99 \xC3\xA9</p>");
    EXPECT_EQ(url.compare(0, 7, "file://"), 0);
    EXPECT_NE(url.find("notes%20dir/soft_TEST.html"), std::string::npos) << url;
    const std::string page = QnxTest::ReadWholeFile(folder / "notes dir/soft_TEST.html");
    EXPECT_EQ(std::string(um::ReleaseNotesStyleHeader).size(), 196u);
    EXPECT_EQ(page, std::string(um::ReleaseNotesStyleHeader) + "\n\n<p>\"New\" 'x' \xC3\xA9</p>");
    EXPECT_EQ(um::WriteReleaseNotesPageIn(folder / "notes dir", "soft", "TEST", "\xC3("), "");
    EXPECT_TRUE(log.Contains("are not valid UTF-8"));
    EXPECT_EQ(um::WriteReleaseNotesPageIn(folder / "notes dir", "soft", "../TEST", "<p>x</p>"), "");
    EXPECT_EQ(um::WriteReleaseNotesPageIn(folder / "notes dir", "soft", "TEST", ""), "");
}

TEST_F(UpdateManagerTest, PlacesDownloadsUnderPlainNamesOnly)
{
    EXPECT_EQ(manager.LocalPathForUrl("https://h/a/Setup.tar.gz?sig=1"), manager.GetDownloadFolder() + "/Setup.tar.gz");
    for (const char* bad : {"https://h/files/", "https://h/..", "https://h/."})
        EXPECT_EQ(manager.LocalPathForUrl(bad), "") << bad;
    EXPECT_TRUE(log.Contains("No usable file name in the download URL https://h/files/"));

    Describe("SLASH", "2.0.0", BundleArchive("2.0.0"));
    server.SetJson(ResourcesPath("SLASH"), QnxTest::ResourcesJson({{"SLASH", "2.0.0", server.BaseUrl() + "/files/", "x", "1", ""}}));
    Add("SLASH");
    EXPECT_FALSE(manager.LaunchDownload(Key("SLASH"), um::kLaunchRestart, "", ""));
    EXPECT_TRUE(log.Contains("but its download URL names no file"));
    EXPECT_FALSE(std::filesystem::exists(manager.GetDownloadFolder()));
}

TEST_F(UpdateManagerTest, RefusesADownloadWithoutChecksumOrInTheWrongState)
{
    const std::string archive = BundleArchive("2.0.0");
    server.SetFile("/files/NOSUM.tar.gz", archive);
    server.SetJson(ResourcesPath("NOSUM"), QnxTest::ResourcesJson({{"NOSUM", "2.0.0", server.BaseUrl() + "/files/NOSUM.tar.gz",
                                                                    "", std::to_string(archive.size()), ""}}));
    Add("NOSUM");
    EXPECT_FALSE(manager.LaunchDownload(Key("NOSUM"), um::kLaunchRestart, "", ""));
    EXPECT_TRUE(log.Contains("but the server gave no checksum"));
    EXPECT_TRUE(server.RequestsOf("/files/NOSUM.tar.gz").empty());

    Describe("TEST", "2.0.0", archive);
    Add("TEST", "2.0.0");
    EXPECT_EQ(State("TEST"), um::kStateUpToDate);
    EXPECT_FALSE(manager.LaunchDownload(Key("TEST"), 0, "", ""));
    EXPECT_TRUE(log.Contains(" Attempt to launch download for TEST (soft/TEST) but status is up-to-date"));
    EXPECT_FALSE(manager.LaunchInstall(Key("TEST"), true, "", "", ""));
    EXPECT_TRUE(log.Contains("Attempt to launch installer for TEST (TEST) but installer is not available."));
    EXPECT_FALSE(manager.LaunchDownload(Key("NONE"), 0, "", ""));
}

TEST_F(UpdateManagerTest, DownloadsInstallsAndReadsTheNewVersionFromTheInstallRecord)
{
    const std::string archive = BundleArchive("2.0.0");
    Describe("TEST", "2.0.0", archive);
    Add("TEST");
    ASSERT_TRUE(manager.LaunchDownload(Key("TEST"), um::kLaunchRestart, "", ""));
    EXPECT_EQ(std::filesystem::status(manager.GetDownloadFolder()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    ASSERT_TRUE(StepUntil("TEST", um::kStateInstallerAvailable));
    EXPECT_EQ(recorder.Count("progress completed"), 1);
    EXPECT_DOUBLE_EQ(recorder.completedProgress, 100.0);
    const std::string file = manager.GetProduct(Key("TEST")).installer.GetInstallerFile();
    EXPECT_TRUE(std::filesystem::exists(file + ".confirm"));

    ASSERT_TRUE(manager.LaunchInstall(Key("TEST"), true, "", "", ""));
    ASSERT_TRUE(QnxTest::WaitFor([&] {
        manager.UpdateStates();
        manager.ProcessInstallResults();
        return !recorder.finished.empty();
    }));
    EXPECT_TRUE(recorder.finished[0].succeeded);
    EXPECT_FALSE(recorder.finished[0].uninstall);
    EXPECT_EQ(State("TEST"), um::kStateUpToDate);
    EXPECT_EQ(manager.GetProduct(Key("TEST")).details.localVersion, "2.0.0");
    EXPECT_EQ(QnxTest::ReadWholeFile(QnxTest::TestRoot() + "/.vst3/Quartonyx Connect.vst3/Contents/x86_64-linux/Quartonyx Connect.so"),
              "module 2.0.0");
    EXPECT_TRUE(log.Contains("complete with status install complete"));
    EXPECT_TRUE(log.Contains("Install of product 'soft/TEST' succeeded"));

    ASSERT_TRUE(manager.CancelDownload(Key("TEST")));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(file + ".confirm"));
}

TEST_F(UpdateManagerTest, RefusesAnInstallerSwappedAfterItsDownload)
{
    const std::string archive = BundleArchive("2.0.0");
    Describe("TEST", "2.0.0", archive);
    Add("TEST");
    ASSERT_TRUE(manager.LaunchDownload(Key("TEST"), um::kLaunchRestart, "", ""));
    ASSERT_TRUE(StepUntil("TEST", um::kStateInstallerAvailable));
    const std::string file = manager.GetProduct(Key("TEST")).installer.GetInstallerFile();
    std::string swapped = QnxTest::ReadWholeFile(file);
    swapped[swapped.size() / 2] ^= 1;
    QnxTest::WriteWholeFile(file, swapped);
    ASSERT_TRUE(manager.LaunchInstall(Key("TEST"), true, "", "", ""));
    ASSERT_TRUE(QnxTest::WaitFor([&] {
        manager.UpdateStates();
        manager.ProcessInstallResults();
        return !recorder.finished.empty();
    }));
    EXPECT_FALSE(recorder.finished[0].succeeded);
    EXPECT_TRUE(log.Contains("Invalid checksum of installer " + file));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(QnxTest::TestRoot() + "/.vst3/Quartonyx Connect.vst3"));
}

TEST_F(UpdateManagerTest, StepsAnInterruptedDownloadAndResumesIt)
{
    const std::string archive = QnxTest::PatternBytes(300000);
    Describe("TEST", "2.0.0", archive);
    QnxTest::ServedFileOptions cut;
    cut.cutAfter = 180000;
    server.SetFile("/files/TEST.tar.gz", archive, cut);
    Add("TEST");
    ASSERT_TRUE(manager.LaunchDownload(Key("TEST"), um::kLaunchRestart, "", ""));
    recorder.events.clear();
    ASSERT_TRUE(StepUntil("TEST", um::kStateDownloadInterrupted));
    EXPECT_TRUE(log.Contains("switch from download in progress to download interrupted"));
    const auto interrupted = std::find(recorder.events.begin(), recorder.events.end(), "progress interrupted");
    ASSERT_NE(interrupted, recorder.events.end());
    EXPECT_EQ(*std::next(interrupted), "changed TEST");

    ASSERT_TRUE(manager.LaunchDownload(Key("TEST"), 0, "", ""));
    ASSERT_TRUE(StepUntil("TEST", um::kStateInstallerAvailable));
    EXPECT_EQ(server.RequestsOf("/files/TEST.tar.gz").back().range, "bytes=" + std::to_string(180000 - 32768) + "-");
    EXPECT_EQ(QnxTest::Md5Hex(QnxTest::ReadWholeFile(manager.GetProduct(Key("TEST")).installer.GetInstallerFile())),
              QnxTest::Md5Hex(archive));
}

TEST_F(UpdateManagerTest, TellsListenersAboutACompleteInstallAtEveryStep)
{
    Describe("TEST", "2.0.0", BundleArchive("2.0.0"));
    Add("TEST");
    manager.GetProduct(Key("TEST")).installer.SetState(um::kStateInstallComplete);
    recorder.events.clear();
    manager.UpdateStates();
    manager.UpdateStates();
    EXPECT_EQ(recorder.Count("changed TEST"), 2);
}

TEST_F(UpdateManagerTest, LeavesAnInstallerAloneWhileTheInstallThreadHasIt)
{
    Describe("TEST", "2.0.0", BundleArchive("2.0.0"));
    Add("TEST");
    um::Installer& installer = manager.GetProduct(Key("TEST")).installer;
    installer.SetState(um::kStateInstallInProgress);
    installer.SetLent(true);
    EXPECT_TRUE(manager.RefreshProduct(Key("TEST")));
    manager.UpdateStates();
    EXPECT_EQ(installer.GetState(), um::kStateInstallInProgress);
    EXPECT_FALSE(manager.LaunchDownload(Key("TEST"), um::kLaunchRestart, "", ""));
    installer.SetLent(false);
}

TEST_F(UpdateManagerTest, DownloadsOneProductAfterTheOtherInSequentialMode)
{
    um::UpdateManager sequential("", server.BaseUrl(), "linux", 1);
    sequential.SetDownloadFolder(folder / "cache/Korvane/Sequential");
    QnxTest::ServedFileOptions slow;
    slow.bytesPerSecond = 400000;
    const std::string first = QnxTest::PatternBytes(100000, 3);
    Describe("FIRST", "2.0.0", first);
    server.SetFile("/files/FIRST.tar.gz", first, slow);
    Describe("SECOND", "2.0.0", BundleArchive("2.0.0"));
    sequential.AddProduct(um::ProductDescription(Key("FIRST"), "FIRST", "0.0", ""));
    sequential.AddProduct(um::ProductDescription(Key("SECOND"), "SECOND", "0.0", ""));
    ASSERT_TRUE(sequential.LaunchDownload(Key("FIRST"), 0, "", ""));
    ASSERT_TRUE(sequential.LaunchDownload(Key("SECOND"), 0, "", ""));
    EXPECT_EQ(sequential.GetProduct(Key("SECOND")).installer.GetState(), um::kStateWaitingForDownloads);
    ASSERT_TRUE(QnxTest::WaitFor([&] {
        sequential.UpdateStates();
        return sequential.GetProduct(Key("SECOND")).installer.GetState() == um::kStateInstallerAvailable;
    }));
    EXPECT_EQ(sequential.GetProduct(Key("FIRST")).installer.GetState(), um::kStateInstallerAvailable);
    EXPECT_TRUE(sequential.GetDownloadQueue().empty());
}
} // namespace
