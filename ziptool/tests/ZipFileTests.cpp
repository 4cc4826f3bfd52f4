#include "ZipFile.h"

#include "CException.h"
#include "CLog.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <vector>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using Korvane::CException;
using Korvane::ZipDirectoryEntry;
using Korvane::ZipFile;

namespace
{
using QnxTest::LogCapture;

uint16_t Get16(const std::string& s, std::size_t at)
{
    return static_cast<uint16_t>(static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8));
}
uint32_t Get32(const std::string& s, std::size_t at) { return Get16(s, at) | (uint32_t(Get16(s, at + 2)) << 16); }
void Set16(std::string& s, std::size_t at, uint16_t v)
{
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>(v >> 8);
}
void Set32(std::string& s, std::size_t at, uint32_t v)
{
    Set16(s, at, static_cast<uint16_t>(v & 0xFFFF));
    Set16(s, at + 2, static_cast<uint16_t>(v >> 16));
}

std::string Write(const ZipFile& zip)
{
    std::ostringstream out;
    ZipFile::WriteToStream(out, zip);
    EXPECT_TRUE(out.good());
    return out.str();
}

ZipFile Read(const std::string& bytes)
{
    std::istringstream in(bytes);
    ZipFile zip;
    ZipFile::ReadFromStream(zip, in);
    return zip;
}

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteWhole(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool Exists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

std::vector<std::string> ListFolder(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str()))
    {
        while (dirent* e = ::readdir(dir))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        ::closedir(dir);
    }
    return names;
}

bool HaveProgram(const char* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

/// Runs a shell command of the test's own fixed words and paths; answers its exit code and output.
int RunCommand(const std::string& command, std::string* output = nullptr)
{
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return -1;
    std::string text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, n);
    const int status = ::pclose(pipe);
    if (output != nullptr)
        *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ZipFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/ziptest.XXXXXX";
        ASSERT_NE(::mkdtemp(&pattern[0]), nullptr);
        mDir = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + mDir + "'").c_str()); }

    static ZipFile Sample()
    {
        ZipFile zip;
        EXPECT_TRUE(zip.AddFileContent("presets/One.qxpreset", std::string("first preset\0data", 17)));
        EXPECT_TRUE(zip.AddFileContent("__Bank_Image.png", std::string(3000, '\x89')));
        EXPECT_TRUE(zip.AddFileContent("empty.txt", ""));
        return zip;
    }

    std::string mDir;
};
} // namespace

TEST_F(ZipFileTest, OneFileArchiveHasTheDocumentedLayout)
{
    ZipFile zip;
    std::istringstream content("abc");
    ASSERT_TRUE(zip.AddFile("a.txt", content));
    const std::string bytes = Write(zip);

    ASSERT_EQ(bytes.size(), 111u);
    EXPECT_EQ(Get32(bytes, 0), 0x04034B50u);
    EXPECT_EQ(Get32(bytes, 14), 0x352441C2u); // CRC-32 of "abc"
    EXPECT_EQ(Get32(bytes, 18), 3u);
    EXPECT_EQ(Get32(bytes, 22), 3u);
    EXPECT_EQ(bytes.substr(30, 5), "a.txt");
    EXPECT_EQ(bytes.substr(35, 3), "abc");
    EXPECT_EQ(Get32(bytes, 38), 0x02014B50u);
    EXPECT_EQ(Get32(bytes, 38 + 42), 0u); // local header offset
    const std::size_t end = 38 + 51;
    EXPECT_EQ(Get32(bytes, end), 0x06054B50u);
    EXPECT_EQ(Get16(bytes, end + 8), 1u);
    EXPECT_EQ(Get16(bytes, end + 10), 1u);
    EXPECT_EQ(Get32(bytes, end + 12), 51u);
    EXPECT_EQ(Get32(bytes, end + 16), 38u);

    const ZipDirectoryEntry& entry = zip.GetDirectory().front();
    EXPECT_EQ(entry.crc32, 0x352441C2u);
    EXPECT_EQ(entry.compressionMethod, 0u);
    // DOS date of today: month 1..12, day 1..31, year after 2020.
    EXPECT_GE((entry.modificationDate >> 5) & 0x0F, 1);
    EXPECT_GE(entry.modificationDate >> 9, 40);
}

TEST_F(ZipFileTest, EmptyArchiveAndEmptyFile)
{
    EXPECT_EQ(Write(ZipFile()), std::string("PK\x05\x06", 4) + std::string(18, '\0'));

    ZipFile zip;
    ASSERT_TRUE(zip.AddFileContent("empty", ""));
    EXPECT_EQ(zip.GetDirectory()[0].crc32, 0u);
    EXPECT_EQ(zip.GetDirectory()[0].compressedSize, 0u);
    EXPECT_EQ(Read(Write(zip)).GetData().at("empty"), "");
}

TEST_F(ZipFileTest, AddingANameTwiceIsRefusedAndLogged)
{
    LogCapture log;
    ZipFile zip;
    std::istringstream first("1"), second("2");
    EXPECT_TRUE(zip.AddFile("a.txt", first));
    EXPECT_FALSE(zip.AddFile("a.txt", second));
    EXPECT_TRUE(log.Contains("This file a.txt is already in the ZipFile"));
    EXPECT_EQ(zip.GetDirectory().size(), 1u);
    EXPECT_EQ(*zip.FindFile("a.txt"), "1");
}

TEST_F(ZipFileTest, WriteThenReadGivesTheSameFilesAndEntries)
{
    const ZipFile zip = Sample();
    const ZipFile back = Read(Write(zip));
    EXPECT_EQ(back.GetData(), zip.GetData());
    EXPECT_EQ(back.GetDirectory(), zip.GetDirectory());
    EXPECT_EQ(zip.GetDirectory()[1].localHeaderOffset, 30u + 20 + 17);
}

TEST_F(ZipFileTest, ReadingIntoAFilledArchiveReplacesItsContent)
{
    ZipFile zip = Sample();
    ZipFile other;
    other.AddFileContent("b", "bee");
    std::istringstream in(Write(other));
    ZipFile::ReadFromStream(zip, in);
    ASSERT_EQ(zip.GetDirectory().size(), 1u);
    EXPECT_EQ(zip.GetData().size(), 1u);
    EXPECT_EQ(*zip.FindFile("b"), "bee");
}

TEST_F(ZipFileTest, AStreamThatIsNoZipLeavesTheArchiveEmpty)
{
    LogCapture log;
    for (const std::string& bytes : {std::string(), std::string("PK"), std::string("hello, this is no zip")})
        EXPECT_TRUE(Read(bytes).IsEmpty());
    EXPECT_TRUE(log.Contains("there is no data in this zip, or it is corrupted"));
}

TEST_F(ZipFileTest, EndRecordPointingElsewhereIsLoggedAndTheScanWins)
{
    LogCapture log;
    std::string bytes = Write(Sample());
    Set32(bytes, bytes.size() - 6, 7);
    const ZipFile back = Read(bytes);
    EXPECT_EQ(back.GetData(), Sample().GetData());
    EXPECT_TRUE(log.Contains("the position of the central directory computed by parsing the file and the one using the "
                             "end central dir are different"));
}

TEST_F(ZipFileTest, StructuralErrorsThrowTheirTexts)
{
    const std::string good = Write(Sample());
    const std::size_t central = Get32(good, good.size() - 6);
    const std::size_t end = good.size() - 22;

    struct Case
    {
        const char* what;
        std::function<void(std::string&)> damage;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"second disk", [&](std::string& b) { Set16(b, end + 4, 1); },
         "We dont support more than one disk, this disk id is 1the central dir records start on disk 0"},
        {"entry counts differ", [&](std::string& b) { Set16(b, end + 8, 2); },
         "We dont support more than one disk, this disk id is "},
        {"no end record", [&](std::string& b) { Set32(b, end, 0x01020304); },
         "incorrect file format, signature of end dir central in zip file is 16909060"},
        {"local header moved", [&](std::string& b) { Set32(b, central + 42, 5); },
         "incorrect file format, signature of local header in zip file is "},
        {"central and local CRC differ", [&](std::string& b) { Set32(b, central + 16, 12345); },
         "incorrect local header always "},
    };
    for (const Case& c : cases)
    {
        std::string bytes = good;
        c.damage(bytes);
        try
        {
            Read(bytes);
            ADD_FAILURE() << c.what << ": no exception";
        }
        catch (const CException& e)
        {
            EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << c.what << ": " << e.what();
        }
    }

    // The mismatch text lists local[directory] per field.
    std::string bytes = good;
    Set32(bytes, central + 16, 12345);
    try
    {
        Read(bytes);
    }
    catch (const CException& e)
    {
        const std::string text = e.what();
        EXPECT_NE(text.find(std::string(284, ' ') + "crc32, compressedsize, uncompressed, compressmethod, filename \n"),
                  std::string::npos);
        EXPECT_NE(text.find("[12345]\n17[17]\n17[17]\n0[0]\npresets/One.qxpreset[presets/One.qxpreset]\n"),
                  std::string::npos)
            << text;
    }
}

// An entry that is not stored, or whose CRC-32 does not match, is an error and never content.
TEST_F(ZipFileTest, EntriesThatAreNotStoredOrFailTheirChecksumAreRefused)
{
    const std::string good = Write(Sample());
    const std::size_t central = Get32(good, good.size() - 6);
    const std::size_t centralSecond = central + 46 + 20;
    const std::size_t localSecond = 30 + 20 + 17;

    {
        std::string bytes = good;
        Set16(bytes, localSecond + 8, 8);
        Set16(bytes, centralSecond + 10, 8);
        ZipFile zip;
        std::istringstream in(bytes);
        EXPECT_THROW(ZipFile::ReadFromStream(zip, in), CException);
        // The entry before the faulty one stays; the faulty one never becomes data.
        EXPECT_EQ(zip.GetDirectory().size(), 1u);
        EXPECT_EQ(zip.FindFile("__Bank_Image.png"), nullptr);
        EXPECT_TRUE(Read(Write(zip)).FindFile("presets/One.qxpreset") != nullptr);
    }
    {
        std::string bytes = good;
        bytes[localSecond + 30 + 16 + 100] ^= 0x01; // one bit of the image's content
        try
        {
            Read(bytes);
            ADD_FAILURE() << "a damaged content was accepted";
        }
        catch (const CException& e)
        {
            EXPECT_NE(std::string(e.what()).find("incorrect CRC-32 for __Bank_Image.png"), std::string::npos);
        }
    }
    {
        // Sizes that disagree (an encrypted or compressed entry labelled stored).
        std::string bytes = good;
        Set32(bytes, localSecond + 22, 2988);
        Set32(bytes, centralSecond + 24, 2988);
        EXPECT_THROW(Read(bytes), CException);
    }
}

// Sizes and offsets come from the archive: they are checked against the stream before use.
TEST_F(ZipFileTest, SizesAndOffsetsOutsideTheStreamAreRefusedWithoutAllocating)
{
    const std::string good = Write(Sample());
    const std::size_t central = Get32(good, good.size() - 6);
    const std::size_t end = good.size() - 22;

    const std::vector<std::function<void(std::string&)>> damages = {
        [](std::string& b) { Set32(b, 18, 0xFFFFFFF0u); },                     // local compressed size
        [&](std::string& b) { Set32(b, central + 20, 0xFFFFFFF0u); Set32(b, 18, 0xFFFFFFF0u); },
        [&](std::string& b) { Set16(b, end + 8, 0xFFFF); Set16(b, end + 10, 0xFFFF); }, // entry count
        [&](std::string& b) { Set32(b, central + 42, 0xFFFFFF00u); },          // local header offset
        [&](std::string& b) { Set16(b, central + 28, 0xFFFF); },               // central name length
        [](std::string& b) { Set16(b, 26, 0xFFFF); },                          // local name length
    };
    for (std::size_t i = 0; i < damages.size(); ++i)
    {
        std::string bytes = good;
        damages[i](bytes);
        EXPECT_THROW(Read(bytes), CException) << "damage " << i;
    }
}

TEST_F(ZipFileTest, EntriesSharingTheirDataAreRefused)
{
    // A second directory record of the same local header: the data would be read twice.
    ZipFile zip;
    zip.AddFileContent("big.bin", std::string(5000, 'b'));
    const std::string good = Write(zip);
    const std::size_t central = Get32(good, good.size() - 6);
    const std::string record = good.substr(central, 46 + 7);
    std::string bytes = good.substr(0, central) + record + record + good.substr(good.size() - 22);
    Set16(bytes, bytes.size() - 22 + 8, 2);
    Set16(bytes, bytes.size() - 22 + 10, 2);
    Set32(bytes, bytes.size() - 22 + 12, 2 * (46 + 7));
    try
    {
        Read(bytes);
        ADD_FAILURE() << "overlapping entries were read";
    }
    catch (const CException& e)
    {
        EXPECT_NE(std::string(e.what()).find("overlaps the data of other entries"), std::string::npos) << e.what();
    }
}

TEST_F(ZipFileTest, EntriesSharingANameKeepTheFirstAndWriteBackReadably)
{
    // Three entries, the second renamed to the first's name in its local header and its record.
    ZipFile zip;
    ASSERT_TRUE(zip.AddFileContent("a.txt", "first"));
    ASSERT_TRUE(zip.AddFileContent("b.txt", "second, longer"));
    ASSERT_TRUE(zip.AddFileContent("c.txt", "third"));
    std::string bytes = Write(zip);
    int renamed = 0;
    for (std::size_t at = 0; (at = bytes.find("b.txt", at)) != std::string::npos; ++renamed)
        bytes.replace(at, 5, "a.txt");
    ASSERT_EQ(renamed, 2);

    LogCapture log;
    const ZipFile read = Read(bytes);
    EXPECT_TRUE(log.Contains("the entry a.txt is in the zip file more than once; only the first is kept"));
    ASSERT_EQ(read.GetDirectory().size(), 2u);
    EXPECT_EQ(read.GetDirectory()[0], zip.GetDirectory()[0]);
    EXPECT_EQ(read.GetDirectory()[1].fileName, "c.txt");
    EXPECT_EQ(read.GetData(), (std::map<std::string, std::string> {{"a.txt", "first"}, {"c.txt", "third"}}));

    // Written back, the archive reads again to the same files, here and for other tools.
    const std::string written = Write(read);
    ZipFile again;
    ASSERT_NO_THROW(again = Read(written));
    EXPECT_EQ(again.GetData(), read.GetData());
    EXPECT_EQ(again.GetDirectory().size(), 2u);
    EXPECT_EQ(again.GetDirectory()[0], read.GetDirectory()[0]);
    ASSERT_TRUE(read.WriteToFile(mDir + "/again.zip"));
    std::string output;
    if (HaveProgram("unzip"))
    {
        EXPECT_EQ(RunCommand("unzip -t '" + mDir + "/again.zip'", &output), 0) << output;
    }
}

TEST_F(ZipFileTest, EveryTruncationEndsWithAnErrorAndNeverLoops)
{
    const std::string good = Write(Sample());
    for (std::size_t length = 0; length < good.size(); ++length)
    {
        std::istringstream in(good.substr(0, length));
        ZipFile zip;
        try
        {
            ZipFile::ReadFromStream(zip, in);
            EXPECT_LT(length, 4u) << "a truncated archive of " << length << " bytes was accepted";
        }
        catch (const CException&)
        {
        }
        EXPECT_LT(zip.GetDirectory().size(), 3u);
    }
}

TEST_F(ZipFileTest, EntryNamesThatLeaveTheFolderAreRefused)
{
    struct Case
    {
        const char* name;
        bool safe;
    };
    const Case cases[] = {{"a.txt", true},         {"presets/x.qxpreset", true}, {"dir/", true},
                          {"..a/b..", true},       {"./a", true},                {"", false},
                          {"/etc/passwd", false},  {"..", false},                {"../x", false},
                          {"a/../../x", false},    {"a/..", false},              {"a/../b", false}};
    for (const Case& c : cases)
        EXPECT_EQ(ZipFile::IsSafeEntryName(c.name), c.safe) << c.name;
    EXPECT_FALSE(ZipFile::IsSafeEntryName(std::string("a\0b", 3)));

    for (const char* bad : {"../escaped.txt", "/tmp/absolute.txt", "sub/../../escaped.txt"})
    {
        ZipFile zip;
        zip.AddFileContent("fine.txt", "fine");
        zip.AddFileContent(bad, "evil");
        const std::string target = mDir + "/out";
        EXPECT_FALSE(zip.ExtractTo(target)) << bad;
        EXPECT_FALSE(Exists(target + "/fine.txt")) << "nothing is written when one name is refused";
        EXPECT_FALSE(Exists(mDir + "/escaped.txt"));
    }
}

TEST_F(ZipFileTest, ExtractWritesFilesAndFolders)
{
    ZipFile zip = Sample();
    zip.AddFileContent("folder/", "");
    const std::string target = mDir + "/out/deeper";
    ASSERT_TRUE(zip.ExtractTo(target));
    EXPECT_EQ(ReadWhole(target + "/presets/One.qxpreset"), std::string("first preset\0data", 17));
    EXPECT_EQ(ReadWhole(target + "/__Bank_Image.png"), std::string(3000, '\x89'));
    struct stat info {};
    ASSERT_EQ(::stat((target + "/folder").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    for (const std::string& name : ListFolder(target))
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

TEST_F(ZipFileTest, WriteToFileReplacesTheFileOnlyWhenComplete)
{
    const std::string path = mDir + "/bundle.zip";
    // One archive for both writes: entries carry the time they were added.
    const ZipFile sample = Sample();
    ASSERT_TRUE(sample.WriteToFile(path));
    EXPECT_EQ(ReadWhole(path), Write(sample));
    ZipFile back;
    ZipFile::ReadFromFile(back, path);
    EXPECT_EQ(back.GetData(), sample.GetData());

    EXPECT_FALSE(Sample().WriteToFile(mDir + "/missing/bundle.zip"));
    ASSERT_EQ(::mkdir((mDir + "/adir").c_str(), 0755), 0);
    EXPECT_FALSE(Sample().WriteToFile(mDir + "/adir"));
    EXPECT_EQ(ListFolder(mDir + "/adir").size(), 0u);

    // A write that fails part-way (here: the file-size limit) is a failure and leaves the old file.
    WriteWhole(path, "old content");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit {1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ZipFile big;
        big.AddFileContent("big.bin", std::string(100000, 'x'));
        ::_exit(big.WriteToFile(path) ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed write was reported as success";
    EXPECT_EQ(ReadWhole(path), "old content");
    EXPECT_EQ(ListFolder(mDir).size(), 2u); // bundle.zip and adir, no temporary file left

    EXPECT_THROW(ZipFile::ReadFromFile(back, mDir + "/none.zip"), CException);
}

TEST_F(ZipFileTest, OurArchivesListAndTestCleanWithUnzip)
{
    if (!HaveProgram("unzip"))
        GTEST_SKIP() << "unzip is not installed";
    const std::string path = mDir + "/ours.zip";
    ASSERT_TRUE(Sample().WriteToFile(path));
    std::string output;
    EXPECT_EQ(RunCommand("unzip -t '" + path + "'", &output), 0) << output;
    EXPECT_NE(output.find("No errors detected"), std::string::npos) << output;
    EXPECT_EQ(RunCommand("unzip -l '" + path + "'", &output), 0) << output;
    EXPECT_NE(output.find("presets/One.qxpreset"), std::string::npos);
    EXPECT_NE(output.find("3 files"), std::string::npos) << output;
    EXPECT_EQ(RunCommand("cd '" + mDir + "' && unzip -q -d x '" + path + "'", &output), 0) << output;
    EXPECT_EQ(ReadWhole(mDir + "/x/__Bank_Image.png"), std::string(3000, '\x89'));

    // A name beyond ASCII keeps its UTF-8 bytes in other tools too; ASCII names keep flags 0.
    ZipFile named;
    named.AddFileContent("Caf\xC3\xA9 Pad.qxpreset", "x");
    named.AddFileContent("plain.txt", "y");
    EXPECT_EQ(named.GetDirectory()[0].flags, 0x0800);
    EXPECT_EQ(named.GetDirectory()[1].flags, 0);
    ASSERT_TRUE(named.WriteToFile(mDir + "/named.zip"));
    EXPECT_EQ(RunCommand("cd '" + mDir + "' && unzip -q -d y named.zip", &output), 0) << output;
    EXPECT_EQ(ReadWhole(mDir + "/y/Caf\xC3\xA9 Pad.qxpreset"), "x");
}

TEST_F(ZipFileTest, StoredArchivesOfInfoZipReadBackAndWriteAgain)
{
    if (!HaveProgram("zip") || !HaveProgram("unzip"))
        GTEST_SKIP() << "zip or unzip is not installed";
    ASSERT_EQ(::mkdir((mDir + "/src").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((mDir + "/src/sub").c_str(), 0755), 0);
    std::string big;
    for (int i = 0; i < 20000; ++i)
        big += std::to_string(i * 7919) + ",";
    WriteWhole(mDir + "/src/a.txt", "alpha");
    WriteWhole(mDir + "/src/sub/big.csv", big);
    std::string output;
    ASSERT_EQ(RunCommand("cd '" + mDir + "/src' && zip -q -0 -r ../stored.zip .", &output), 0) << output;

    ZipFile zip;
    ZipFile::ReadFromFile(zip, mDir + "/stored.zip");
    EXPECT_EQ(*zip.FindFile("a.txt"), "alpha");
    EXPECT_EQ(*zip.FindFile("sub/big.csv"), big);
    ASSERT_NE(zip.FindFile("sub/"), nullptr);
    EXPECT_FALSE(zip.GetDirectory().front().extraField.empty()) << "Info-ZIP writes extra fields";

    // Written again without the local extra fields, the offsets must still be right.
    ASSERT_TRUE(zip.WriteToFile(mDir + "/again.zip"));
    EXPECT_EQ(RunCommand("unzip -t '" + mDir + "/again.zip'", &output), 0) << output;
    ZipFile again;
    ZipFile::ReadFromFile(again, mDir + "/again.zip");
    EXPECT_EQ(again.GetData(), zip.GetData());

    ASSERT_TRUE(zip.ExtractTo(mDir + "/out"));
    EXPECT_EQ(ReadWhole(mDir + "/out/sub/big.csv"), big);

    // A deflated archive of Info-ZIP reads to the same content.
    ASSERT_EQ(RunCommand("cd '" + mDir + "/src' && zip -q -9 -r ../deflated.zip .", &output), 0) << output;
    ZipFile deflated;
    ZipFile::ReadFromFile(deflated, mDir + "/deflated.zip");
    ASSERT_NE(deflated.FindFile("sub/big.csv"), nullptr);
    EXPECT_EQ(*deflated.FindFile("sub/big.csv"), big);
    ASSERT_TRUE(deflated.WriteToFile(mDir + "/deflated-again.zip"));
    EXPECT_EQ(RunCommand("unzip -t '" + mDir + "/deflated-again.zip'", &output), 0) << output;
}

TEST_F(ZipFileTest, DeflatedEntriesAreSmallerAndReadByInfoZip)
{
    std::string big;
    for (int i = 0; i < 20000; ++i)
        big += std::to_string(i % 97) + ",";
    ZipFile zip;
    ASSERT_TRUE(zip.AddFileContent("dir/", "", true));
    ASSERT_TRUE(zip.AddFileContent("dir/big.csv", big, true));
    ASSERT_TRUE(zip.AddFileContent("dir/raw.txt", "plain", false));
    EXPECT_EQ(zip.GetDirectory()[1].compressionMethod, 8);
    EXPECT_LT(zip.GetDirectory()[1].compressedSize, big.size() / 4);
    ASSERT_TRUE(zip.WriteToFile(mDir + "/packed.zip"));
    ZipFile back;
    ZipFile::ReadFromFile(back, mDir + "/packed.zip");
    EXPECT_EQ(back.GetData(), zip.GetData());

    // A damaged deflate stream is refused, never read as content.
    std::string bytes = ReadWhole(mDir + "/packed.zip");
    const std::size_t data = bytes.find("dir/big.csv") + std::string("dir/big.csv").size();
    bytes[data + 3] = static_cast<char>(bytes[data + 3] ^ 0x5A);
    WriteWhole(mDir + "/broken.zip", bytes);
    ZipFile broken;
    EXPECT_THROW(ZipFile::ReadFromFile(broken, mDir + "/broken.zip"), CException);

    if (!HaveProgram("unzip"))
        GTEST_SKIP() << "unzip is not installed";
    std::string output;
    EXPECT_EQ(RunCommand("unzip -t '" + mDir + "/packed.zip'", &output), 0) << output;
}
