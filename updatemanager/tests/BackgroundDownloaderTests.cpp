// Downloads with resume, size and checksum checks, against the loopback server.
#include "BackgroundDownloader.h"
#include "SSLContextInitializer.h"

#include "UpdateManagerTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>

namespace um = Korvane::UpdateManager;
using Downloader = um::BackgroundDownloader;

namespace
{
std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

class BackgroundDownloaderTest : public ::testing::Test
{
protected:
    Downloader::Data Item(const std::string& name, const std::string& checksum)
    {
        return {server.BaseUrl() + "/" + name, folder / name, checksum, static_cast<int64_t>(content.size()), 0, name};
    }
    /// Starts one file and waits for the end of its task.
    Downloader::Status Run(Downloader& downloader, const Downloader::Data& data)
    {
        downloader.StartDownload(data, true);
        return Wait(downloader);
    }
    Downloader::Status Wait(Downloader& downloader)
    {
        QnxTest::WaitFor([&] {
            const auto status = downloader.GetStatus();
            return status != Downloader::Idle && status != Downloader::Downloading;
        });
        return downloader.GetStatus();
    }

    Poco::Korvane::SSLContextInitializer tls;
    QnxTest::LogCapture log {{"download", "web"}};
    QnxTest::LoopbackServer server;
    QnxTest::ScratchFolder folder;
    const std::string content = QnxTest::PatternBytes(200000);
    const std::string md5 = QnxTest::Md5Hex(content);
};

TEST_F(BackgroundDownloaderTest, FetchesAFileAndChecksItsSizeAndChecksumInAnyCase)
{
    server.SetFile("/Setup.tar.gz", content);
    Downloader downloader;
    EXPECT_EQ(Run(downloader, Item("Setup.tar.gz", Upper(md5))), Downloader::Complete);
    EXPECT_EQ(QnxTest::ReadWholeFile(folder / "Setup.tar.gz"), content);
    EXPECT_EQ(downloader.GetChecksum(), md5);
    EXPECT_EQ(downloader.GetExtension(), ".tar.gz");
    EXPECT_DOUBLE_EQ(downloader.GetOverallProgress(), 1.0);
    EXPECT_EQ(std::filesystem::status(folder / "Setup.tar.gz").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

struct ResumeCase
{
    int64_t recorded;
    int64_t onDisk;
    const char* range;
};

class ResumeTest : public BackgroundDownloaderTest, public ::testing::WithParamInterface<ResumeCase>
{
};

TEST_P(ResumeTest, FetchesTheLast32KiBAgainOrStartsOver)
{
    const ResumeCase& c = GetParam();
    server.SetFile("/Setup.tar.gz", content);
    QnxTest::WriteWholeFile(folder / "Setup.tar.gz", content.substr(0, static_cast<std::size_t>(c.onDisk)));
    Downloader::Data data = Item("Setup.tar.gz", md5);
    data.downloaded = c.recorded;
    Downloader downloader;
    downloader.StartDownload(data, true);
    // What the update manager recorded counts, not what the start saw on disk.
    EXPECT_EQ(Wait(downloader), Downloader::Complete);
    EXPECT_EQ(server.RequestsOf("/Setup.tar.gz").at(0).range, c.range);
    EXPECT_EQ(QnxTest::ReadWholeFile(folder / "Setup.tar.gz"), content);
}

INSTANTIATE_TEST_SUITE_P(Offsets, ResumeTest,
                         ::testing::Values(ResumeCase {40000, 40000, "bytes=7232-"}, ResumeCase {20000, 20000, ""},
                                           ResumeCase {1000, 900, ""}));

TEST_F(BackgroundDownloaderTest, ResumesACutTransferFrom32KiBBeforeWhereItStopped)
{
    QnxTest::ServedFileOptions cut;
    cut.cutAfter = 120000;
    server.SetFile("/Setup.tar.gz", content, cut);
    Downloader downloader;
    EXPECT_EQ(Run(downloader, Item("Setup.tar.gz", md5)), Downloader::Interrupted);
    EXPECT_EQ(um::FileSize(folder / "Setup.tar.gz"), 120000);
    EXPECT_EQ(Run(downloader, Item("Setup.tar.gz", md5)), Downloader::Complete);
    EXPECT_EQ(server.RequestsOf("/Setup.tar.gz").back().range, "bytes=" + std::to_string(120000 - 32768) + "-");
    EXPECT_EQ(QnxTest::Md5Hex(QnxTest::ReadWholeFile(folder / "Setup.tar.gz")), md5);
}

TEST_F(BackgroundDownloaderTest, RewritesTheFileWhenARangeIsAnsweredWhole)
{
    QnxTest::ServedFileOptions whole;
    whole.ignoreRange = true;
    server.SetFile("/Setup.tar.gz", content, whole);
    QnxTest::WriteWholeFile(folder / "Setup.tar.gz", content.substr(0, 50000));
    Downloader::Data data = Item("Setup.tar.gz", md5);
    data.downloaded = 50000;
    Downloader downloader;
    EXPECT_EQ(Run(downloader, data), Downloader::Complete);
    EXPECT_EQ(server.RequestsOf("/Setup.tar.gz").at(0).range, "bytes=17232-");
    EXPECT_EQ(QnxTest::ReadWholeFile(folder / "Setup.tar.gz"), content);
}

TEST_F(BackgroundDownloaderTest, FailsWithoutTheRightChecksum)
{
    server.SetFile("/Setup.tar.gz", content);
    Downloader downloader;
    EXPECT_EQ(Run(downloader, Item("Setup.tar.gz", QnxTest::Md5Hex("other"))), Downloader::Failed);
    EXPECT_TRUE(log.Contains("Bad checksum for " + folder / "Setup.tar.gz"));
    EXPECT_EQ(Run(downloader, Item("Setup.tar.gz", "")), Downloader::Failed);
    EXPECT_TRUE(log.Contains("No expected checksum for " + folder / "Setup.tar.gz" + ". Can't verify download."));
}

TEST_F(BackgroundDownloaderTest, RefusesEveryAddressButHttps)
{
    server.SetFile("/Setup.tar.gz", content);
    Downloader downloader;
    for (const std::string scheme : {"ftp://", "FTP://", "http://"})
    {
        Downloader::Data data = Item("Setup.tar.gz", md5);
        data.url = scheme + "127.0.0.1:" + std::to_string(server.Port()) + "/Setup.tar.gz";
        EXPECT_EQ(Run(downloader, data), Downloader::Failed) << scheme;
    }
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(log.Count("only https downloads are allowed"), 3);
}

TEST_F(BackgroundDownloaderTest, NeverWritesThroughALinkNorLogsCredentials)
{
    server.SetFile("/Setup.tar.gz", content);
    QnxTest::WriteWholeFile(folder / "victim", "precious");
    std::filesystem::create_symlink(folder / "victim", folder / "Setup.tar.gz");
    Downloader::Data data = Item("Setup.tar.gz", md5);
    data.url = "https://ann:s3cret@127.0.0.1:" + std::to_string(server.Port()) + "/Setup.tar.gz?token=t0ken";
    Downloader downloader;
    EXPECT_EQ(Run(downloader, data), Downloader::Failed);
    EXPECT_TRUE(log.Contains("Error while downloading https://127.0.0.1:"));
    EXPECT_EQ(QnxTest::ReadWholeFile(folder / "victim"), "precious");
    data.downloaded = 8;
    // The link itself is replaced by the download; what it pointed to stays as it was.
    EXPECT_EQ(Run(downloader, data), Downloader::Complete);
    EXPECT_EQ(QnxTest::ReadWholeFile(folder / "victim"), "precious");
    EXPECT_FALSE(std::filesystem::is_symlink(folder / "Setup.tar.gz"));
    EXPECT_TRUE(log.Contains("HttpDownload Start https://127.0.0.1:"));
    EXPECT_FALSE(log.Contains("s3cret"));
    EXPECT_FALSE(log.Contains("t0ken"));
}

TEST_F(BackgroundDownloaderTest, StopsAfterTheCurrentChunkWhenAsked)
{
    QnxTest::ServedFileOptions slow;
    slow.bytesPerSecond = 100000;
    server.SetFile("/Setup.tar.gz", content, slow);
    Downloader downloader;
    downloader.StartDownload(Item("Setup.tar.gz", md5), true);
    ASSERT_TRUE(QnxTest::WaitFor([&] { return downloader.GetProgress() > 0.05; }));
    downloader.StopDownload(false);
    EXPECT_EQ(Wait(downloader), Downloader::Paused);
}

TEST_F(BackgroundDownloaderTest, DownloadsAQueueUntilAnEntryFails)
{
    const std::string second = QnxTest::PatternBytes(50000, 2);
    server.SetFile("/a.zip", content);
    server.SetFile("/b.zip", second);
    server.SetFile("/c.zip", content);
    Downloader downloader;
    std::vector<Downloader::Data> list {Item("a.zip", md5), Item("b.zip", md5), Item("c.zip", md5)};
    list[1].size = 50000;
    downloader.StartDownloads(list);
    EXPECT_EQ(Wait(downloader), Downloader::Failed);
    EXPECT_EQ(downloader.GetIndex(), 1);
    EXPECT_EQ(downloader.GetChecksums().at(0), md5);
    EXPECT_TRUE(server.RequestsOf("/c.zip").empty());

    // Entries another download delivered are left out; the slots stay one per entry.
    list[1].checksum = QnxTest::Md5Hex(second);
    downloader.GetCompleted() = {"a.zip"};
    downloader.StartDownloads(list);
    EXPECT_EQ(Wait(downloader), Downloader::Complete);
    EXPECT_EQ(downloader.GetQueue().size(), 2u);
    EXPECT_EQ(downloader.GetChecksums().size(), 3u);
    EXPECT_EQ(downloader.GetIndex(), -1);
}

TEST_F(BackgroundDownloaderTest, EndsAtOnceWhenEveryEntryIsAlreadyThere)
{
    Downloader downloader;
    std::vector<Downloader::Data> list {Item("a.zip", md5)};
    downloader.StartDownloads({});
    EXPECT_EQ(downloader.GetStatus(), Downloader::Idle);
    downloader.GetCompleted() = {"a.zip"};
    downloader.StartDownloads(list);
    EXPECT_EQ(downloader.GetStatus(), Downloader::Complete);
    EXPECT_EQ(downloader.GetIndex(), -1);
    EXPECT_TRUE(server.Requests().empty());
}

TEST(FileChecksTest, MeasureRegularFilesOnly)
{
    QnxTest::ScratchFolder folder;
    QnxTest::WriteWholeFile(folder / "empty", "");
    QnxTest::WriteWholeFile(folder / "text", "abc");
    EXPECT_EQ(um::FileSize(folder.Path()), 0);
    EXPECT_EQ(um::FileSize(folder / "missing"), 0);
    EXPECT_EQ(um::FileSize(folder / "text"), 3);
    EXPECT_EQ(um::FileMd5(folder / "missing"), "");
    EXPECT_EQ(um::FileMd5(folder / "empty"), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(um::FileMd5(folder / "text"), "900150983cd24fb0d6963f7d28e17f72");
}
} // namespace
