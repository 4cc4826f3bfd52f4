// Reading whole files: every byte, or a reason in words; a read that fails is an answer, never an
// exception that ends the program.

#include "CoreTestSupport.h"
#include "FileContents.h"
#include "JsonTreeFile.h"
#include "testing/NamedPipe.h"
#include "xml/xml_tools.h"

#include <boost/property_tree/ptree.hpp>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <fstream>
#include <string>

using Korvane::FileContents;
using Korvane::ReadFileContents;

namespace
{
// A regular file whose every read fails (EIO: nothing is mapped at its offset 0), as a read on a
// failing disk or on a descriptor closed under the reader does.
constexpr const char* kUnreadableFile = "/proc/self/mem";

/// The readers of a whole file: by its path, and for a path that a folder's listing gave as a
/// regular file (the same answers, with fewer questions to the system).
struct Reader
{
    const char* name;
    FileContents (*read)(const std::string& path, std::size_t maxBytes);
};
const Reader kReaders[] = {
    {"ReadFileContents", [](const std::string& path, std::size_t maxBytes) { return ReadFileContents(path, maxBytes); }},
    {"ReadListedFileContents",
     [](const std::string& path, std::size_t maxBytes) {
         int64_t lastWrite = -1;
         return Korvane::ReadListedFileContents(path, lastWrite, maxBytes);
     }},
    {"ReadListedFileContentsAt its folder",
     [](const std::string& path, std::size_t maxBytes) {
         // The file's name opened from its folder's descriptor, as a scan opens its files.
         const std::size_t slash = path.rfind('/');
         const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
         const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
         EXPECT_GE(fd, 0) << folder;
         int64_t lastWrite = -1;
         FileContents contents = Korvane::ReadListedFileContentsAt(fd, path.c_str() + slash + 1, path, lastWrite, maxBytes);
         ::close(fd);
         return contents;
     }},
};

TEST(FileContentsTest, AnswersEveryByteOrAReasonNamingThePath)
{
    CoreTest::TempFolder temp;
    const std::string binary("a\0b\r\n\xff", 6);
    std::string large(300000, 'x');
    large[299999] = 'y';
    struct Case
    {
        std::string path;
        FileContents::Status status;
        std::string bytes;
        std::string errorPart;
    };
    const Case cases[] = {
        {temp.Write("binary.bin", binary), FileContents::Status::Read, binary, ""},
        {temp.Write("empty.txt", ""), FileContents::Status::Read, "", ""},
        {temp.Write("large.txt", large), FileContents::Status::Read, large, ""},
        {temp / "missing.txt", FileContents::Status::CannotOpen, "", "No such file or directory"},
        {temp.Path(), FileContents::Status::NotAFile, "", "is not a file (a folder)"},
        {kUnreadableFile, FileContents::Status::ReadFailed, "", "Error reading"},
    };
    for (const Reader& reader : kReaders)
        for (const Case& c : cases)
        {
            const FileContents contents = reader.read(c.path, Korvane::kAnyFileSize);
            EXPECT_EQ(contents.status, c.status) << reader.name << " " << c.path;
            EXPECT_EQ(contents.Ok(), c.status == FileContents::Status::Read) << reader.name << " " << c.path;
            EXPECT_EQ(contents.bytes, c.bytes) << reader.name << " " << c.path;
            if (c.errorPart.empty())
                EXPECT_EQ(contents.error, "") << reader.name << " " << c.path;
            else
            {
                EXPECT_NE(contents.error.find(c.errorPart), std::string::npos) << reader.name << " " << contents.error;
                EXPECT_NE(contents.error.find(c.path), std::string::npos) << reader.name << " " << contents.error;
            }
        }
}

TEST(FileContentsTest, AListedFileGivesTheTimeOfLastWriteOfTheFileItOpened)
{
    CoreTest::TempFolder temp;
    const std::string path = temp.Write("dated.txt", "dated");
    const timeval times[2] = {{1600000000, 0}, {1700000000, 0}}; // access, last write
    ASSERT_EQ(::utimes(path.c_str(), times), 0);
    int64_t lastWrite = -1;
    const FileContents contents = Korvane::ReadListedFileContents(path, lastWrite);
    ASSERT_TRUE(contents.Ok()) << contents.error;
    EXPECT_EQ(contents.bytes, "dated");
    EXPECT_EQ(lastWrite, 1700000000);
    // Nothing opened, or no regular file: no time.
    for (const std::string& other : {temp / "missing.txt", temp.Path()})
    {
        lastWrite = -1;
        EXPECT_FALSE(Korvane::ReadListedFileContents(other, lastWrite).Ok()) << other;
        EXPECT_EQ(lastWrite, -1) << other;
    }
}

TEST(FileContentsTest, WhatIsNotARegularFileIsRefusedWithoutWaitingOnIt)
{
    // A named pipe opened for reading waits for a writer: the reader must neither open it so
    // nor wait on it, here and through the readers built on it.
    CoreTest::TempFolder temp;
    const std::string pipe = temp / "pipe.json";
    QnxTest::MakeNamedPipe(pipe);
    struct Case
    {
        std::string path;
        const char* kind;
    };
    const Case cases[] = {{pipe, "(a named pipe)"}, {"/dev/null", "(a device)"}, {temp.Path(), "(a folder)"}};
    for (const Reader& reader : kReaders)
        for (const Case& c : cases)
        {
            FileContents contents;
            {
                QnxTest::NamedPipeWatch watch(pipe);
                contents = reader.read(c.path, Korvane::kAnyFileSize);
                watch.Done();
                EXPECT_FALSE(watch.Waited()) << reader.name << " " << c.path << ": the reader waited on it";
            }
            EXPECT_EQ(contents.status, FileContents::Status::NotAFile) << reader.name << " " << c.path;
            EXPECT_EQ(contents.error, c.path + " is not a file " + c.kind) << reader.name;
            EXPECT_EQ(contents.bytes, "") << reader.name;
        }
    QnxTest::NamedPipeWatch watch(pipe);
    EXPECT_EQ(Korvane::XmlTools::ReadWholeFile(pipe), "");
    watch.Done();
    EXPECT_FALSE(watch.Waited()) << "the whole-file reader waited on the pipe";
}

TEST(FileContentsTest, AFileBeyondTheLimitIsRefusedByItsSizeOrAsSoonAsItGrowsPastIt)
{
    CoreTest::TempFolder temp;
    const std::string thousand = temp.Write("thousand.txt", std::string(1000, 't'));
    // 100 MB that the disk does not hold: refused by its size, without a read.
    const std::string huge = temp / "huge.svg";
    std::ofstream(huge).close();
    ASSERT_EQ(::truncate(huge.c_str(), 100 << 20), 0);
    struct Case
    {
        std::string path;
        std::size_t limit;
        FileContents::Status status;
    };
    const Case cases[] = {
        {thousand, 1000, FileContents::Status::Read},
        {thousand, 999, FileContents::Status::TooLarge},
        {huge, 16u << 20, FileContents::Status::TooLarge},
        // Files of /proc say the size 0: the limit is met while reading.
        {"/proc/self/status", 16, FileContents::Status::TooLarge},
        {temp.Write("empty.txt", ""), 0, FileContents::Status::Read},
    };
    for (const Reader& reader : kReaders)
    {
        for (const Case& c : cases)
        {
            const FileContents contents = reader.read(c.path, c.limit);
            EXPECT_EQ(contents.status, c.status) << reader.name << " " << c.path << " " << c.limit;
            if (c.status == FileContents::Status::TooLarge)
            {
                EXPECT_EQ(contents.bytes, "") << reader.name << " " << c.path;
                EXPECT_EQ(contents.error, c.path + " is too large (more than " + std::to_string(c.limit) + " bytes)")
                    << reader.name;
            }
        }
        EXPECT_EQ(reader.read(thousand, 1000).bytes, std::string(1000, 't')) << reader.name;
    }
}

TEST(FileContentsTest, AFileLargerThanItsSizeSaysIsReadToItsEnd)
{
    // Files of /proc report the size 0 and have text.
    for (const Reader& reader : kReaders)
    {
        const FileContents contents = reader.read("/proc/self/status", Korvane::kAnyFileSize);
        ASSERT_TRUE(contents.Ok()) << reader.name << " " << contents.error;
        EXPECT_NE(contents.bytes.find("Name:"), std::string::npos) << reader.name;
        EXPECT_EQ(contents.bytes.back(), '\n') << reader.name;
    }
}

TEST(FileContentsTest, TheReadersOfWholeFilesAnswerAReadErrorWithoutThrowing)
{
    CoreTest::FreshLogger log;
    CoreTest::CollectingSink sink;
    log->SetOutput(&sink);
    log->SetLogInRelease(true);
    log->SetOutputColours(false);
    ::testing::internal::CaptureStdout();
    std::string text = "kept";
    EXPECT_NO_THROW(text = Korvane::XmlTools::ReadWholeFile(kUnreadableFile));
    EXPECT_EQ(text, "");
    log->SetOutput(nullptr);
    ::testing::internal::GetCapturedStdout();
    EXPECT_NE(sink.All().find(std::string("Error reading ") + kUnreadableFile), std::string::npos) << sink.All();

    const auto edited = Korvane::XmlTools::ParseStringToNewDocument(R"(<knob title="Knob"/>)", false);
    std::string error;
    EXPECT_FALSE(Korvane::XmlTools::ReplaceElementInSection(kUnreadableFile, "components", edited->root, error));
    EXPECT_NE(error.find("Error reading"), std::string::npos) << error;

    boost::property_tree::ptree tree;
    try
    {
        Korvane::ReadJsonFile(kUnreadableFile, tree);
        ADD_FAILURE() << "an unreadable JSON file reads";
    }
    catch (const boost::property_tree::json_parser_error& parserError)
    {
        EXPECT_NE(parserError.message().find("Error reading"), std::string::npos) << parserError.what();
        EXPECT_EQ(parserError.filename(), kUnreadableFile);
    }
}

TEST(FileContentsTest, JsonFilesReadAsBoostReadsThemAndNameTheirPathInErrors)
{
    CoreTest::TempFolder temp;
    boost::property_tree::ptree tree;
    Korvane::ReadJsonFile(temp.Write("good.json", R"({"version": "1.2.3"})"), tree);
    EXPECT_EQ(tree.get<std::string>("version"), "1.2.3");
    const std::string bad = temp.Write("bad.json", "{\n\"version\": }");
    try
    {
        Korvane::ReadJsonFile(bad, tree);
        ADD_FAILURE() << "malformed JSON reads";
    }
    catch (const boost::property_tree::json_parser_error& error)
    {
        EXPECT_EQ(error.filename(), bad);
        EXPECT_EQ(error.line(), 2u);
    }
}
} // namespace
