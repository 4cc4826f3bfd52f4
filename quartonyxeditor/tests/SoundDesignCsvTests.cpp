// The CSV reader of the sound-designer tools: splitting of lines, the first column of a file,
// and the end of reading on a read error.

#include "controller/SoundDesignCsv.h"

#include "sounddesign/CsvWriter.h"

#include "testing/HostileInputs.h"
#include "testing/LogCapture.h"
#include "testing/UniqueFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace Korvane::QuartonyxEditor;
namespace fs = std::filesystem;

namespace
{
struct CsvLineCase
{
    std::string line;
    std::vector<std::string> values;
};

class SoundDesignCsvLineTest : public ::testing::TestWithParam<CsvLineCase>
{
};

TEST_P(SoundDesignCsvLineTest, SplitsALineIntoItsValues)
{
    std::istringstream in(GetParam().line + "\nnext");
    EXPECT_EQ(ReadCsvLine(in), GetParam().values);
    std::string rest;
    std::getline(in, rest);
    EXPECT_EQ(rest, "next");
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SoundDesignCsvLineTest,
    ::testing::Values(CsvLineCase {"a,b,c", {"a", "b", "c"}}, CsvLineCase {"a,\"b,c\",d", {"a", "b,c", "d"}},
                      CsvLineCase {"a,\"b,c,d\",e", {"a", "b,c,d", "e"}}, CsvLineCase {"a,", {"a", ""}},
                      CsvLineCase {"", {""}}, CsvLineCase {" x ,y", {" x ", "y"}},
                      // A quoted value without a comma closes in place and does not swallow the rest.
                      CsvLineCase {"\"abc\",d,e", {"abc", "d", "e"}},
                      CsvLineCase {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
                      // Still open at the end of the line: dropped.
                      CsvLineCase {"a,\"b,c", {"a"}}, CsvLineCase {"a,b\r", {"a", "b\r"}}),
    [](const ::testing::TestParamInfo<CsvLineCase>& info) { return "Line" + std::to_string(info.index); });

class SoundDesignCsvFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = QnxTest::UniqueTempFolder("qnx_sdcsv_");
        fs::create_directories(mFolder);
    }
    void TearDown() override { fs::remove_all(mFolder); }
    std::string Write(const std::string& text)
    {
        const fs::path file = mFolder / "order.csv";
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }
    fs::path mFolder;
};

TEST_F(SoundDesignCsvFileTest, ReadsTheTrimmedFirstValueOfEveryLineThatHasTheHeadersColumns)
{
    QnxTest::LogCapture log({"internal"});
    std::vector<std::string> values {"kept"};
    const std::string path = Write("Name,Pack,Type\nPad One,Factory,Pad\n  Bass Two ,Factory,Bass\n"
                                   "\"Lead, bright\",Factory,Lead\n\"Lead, bright, wide\",F,L\n"
                                   "Too,Many,Values,Here\nLast,F,T\r\n");
    EXPECT_EQ(ReadCsvFirstColumn(values, path), 0);
    EXPECT_EQ(values, (std::vector<std::string> {"kept", "Pad One", "Bass Two", "Lead, bright", "Lead, bright, wide",
                                                 "Last"}));
    EXPECT_EQ(log.Count("To many values found in line: Too,Many,Values,Here. Skipping."), 1);
    // The final line feed ends the last line: no empty line is read after it.
    EXPECT_EQ(log.Count("To many values"), 1);
}

TEST_F(SoundDesignCsvFileTest, ASingleColumnFileKeepsItsValuesAndNoTrailingEmptyOne)
{
    std::vector<std::string> values;
    EXPECT_EQ(ReadCsvFirstColumn(values, Write("Name\nA\nB\n")), 0);
    EXPECT_EQ(values, (std::vector<std::string> {"A", "B"}));
}

TEST_F(SoundDesignCsvFileTest, AMissingFileOrAFolderIsRefusedAndTheValuesStayUnchanged)
{
    QnxTest::LogCapture log({"internal"});
    std::vector<std::string> values {"x"};
    EXPECT_EQ(ReadCsvFirstColumn(values, (mFolder / "missing.csv").string()), 1);
    // A folder chosen as the file ends at once instead of reading for ever.
    EXPECT_EQ(ReadCsvFirstColumn(values, mFolder.string()), 1);
    EXPECT_EQ(values, std::vector<std::string> {"x"});
    EXPECT_EQ(log.Count("Cannot open CSV file: "), 2);
}

TEST_F(SoundDesignCsvFileTest, AHeaderThatIsOnlyAnOpenQuoteReadsNothing)
{
    // Every line is only an open quote: the header and each line split into no value at all.
    QnxTest::LogCapture log({"internal"});
    std::vector<std::string> values {"kept"};
    const std::string path = Write(QnxTest::ReadHostileInput("csv_unclosed_quote_lines.csv"));
    ASSERT_EQ(fs::file_size(path), 4u);
    EXPECT_EQ(ReadCsvFirstColumn(values, path), 0);
    EXPECT_EQ(values, std::vector<std::string> {"kept"});
    EXPECT_EQ(log.Count("The CSV file " + path + " has no header. Nothing is read."), 1);
}

TEST(SoundDesignCsvQuoteTest, TheCellsTheToolsWriteQuotedReadBackAsTheyWere)
{
    using Korvane::JuceKorvaneLib::SoundDesignManager::CsvField;
    std::istringstream in(CsvField("a,\"b\"") + "," + CsvField("c"));
    EXPECT_EQ(ReadCsvLine(in), (std::vector<std::string> {"a,\"b\"", "c"}));
}
} // namespace
