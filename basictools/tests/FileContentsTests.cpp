// Reading whole files: every byte, or a reason in words; a read that fails is an answer, never an
// exception that ends the program.

#include "CoreTestSupport.h"
#include "FileContents.h"
#include "JsonTreeFile.h"
#include "xml_tools.h"

#include <boost/property_tree/ptree.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using Korvane::FileContents;
using Korvane::ReadFileContents;

namespace
{
// A regular file whose every read fails (EIO: nothing is mapped at its offset 0), as a read on a
// failing disk or on a descriptor closed under the reader does.
constexpr const char* kUnreadableFile = "/proc/self/mem";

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
        {temp.Path(), FileContents::Status::NotAFile, "", "is not a file"},
        {kUnreadableFile, FileContents::Status::ReadFailed, "", "Error reading"},
    };
    for (const Case& c : cases)
    {
        const FileContents contents = ReadFileContents(c.path);
        EXPECT_EQ(contents.status, c.status) << c.path;
        EXPECT_EQ(contents.Ok(), c.status == FileContents::Status::Read) << c.path;
        EXPECT_EQ(contents.bytes, c.bytes) << c.path;
        if (c.errorPart.empty())
            EXPECT_EQ(contents.error, "") << c.path;
        else
        {
            EXPECT_NE(contents.error.find(c.errorPart), std::string::npos) << contents.error;
            EXPECT_NE(contents.error.find(c.path), std::string::npos) << contents.error;
        }
    }
}

TEST(FileContentsTest, AFileLargerThanItsSizeSaysIsReadToItsEnd)
{
    // Files of /proc report the size 0 and have text.
    const FileContents contents = ReadFileContents("/proc/self/status");
    ASSERT_TRUE(contents.Ok()) << contents.error;
    EXPECT_NE(contents.bytes.find("Name:"), std::string::npos);
    EXPECT_EQ(contents.bytes.back(), '\n');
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
