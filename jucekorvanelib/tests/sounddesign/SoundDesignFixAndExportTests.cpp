// The automatic corrections of findings, the pack exports and the validation report.

#include "SoundDesignTestSupport.h"
#include "sounddesign/CsvWriter.h"
#include "sounddesign/TabPresetValidator.h"

#include <fstream>
#include <sstream>

using namespace SoundDesignTesting;
using namespace Korvane::JuceKorvaneLib::SoundDesignManager;

namespace
{
/// The fields of one RFC 4180 line (the test's own reader).
std::vector<std::string> ReadCsvFields(const std::string& line)
{
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i)
    {
        const char c = line[i];
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"')
            fields.back() += '"', ++i;
        else if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

std::vector<std::string> ExportedLines(const fs::path& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string ExportedContent(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
} // namespace

TEST(SoundDesignAutomaticFix, EachCodeCorrectsThePresetAndItsPath)
{
    struct Case
    {
        int32_t code;
        std::string name;
        std::string pack;
        std::string comment;
        int32_t instrument;
        bool expected;
        std::string name2;
        std::string pack2;
        std::string comment2;
        std::string pathEnd;
    };
    const std::vector<Case> cases {
        {0, "A", "P", "3 voices.", 48, true, "A", "P", "3 voices.", "/P/A"},
        {0, "A", "P", ".IN pads", 26, true, "A", "P", ".IN pads", "/P/A"},
        {0, "A", "P", ".dots", 48, false, "A", "P", ".dots", "/P/A"},
        {1, "A", "P", "", 48, true, "A", "P", ".", "/P/A"},
        {1, "A", "P", "Warm  ", 48, true, "A", "P", "Warm.", "/P/A"},
        {2, "Pad ( soft)", "P", "", 48, true, "Pad (soft)", "P", "", "/P/Pad (soft)"},
        {3, "Pad (soft )", "P", "", 48, true, "Pad (soft)", "P", "", "/P/Pad (soft)"},
        {4, "warm_pad", "P", "", 48, true, "warm pad", "P", "", "/P/warm pad"},
        {5, "soft (warm) pad", "P", "", 48, false, "Soft (Warm) Pad", "P", "", "/P/Soft (Warm) Pad"},
        {5, "of 80s", "P", "", 48, true, "of 80s", "P", "", "/P/of 80s"},
        {5, "the warm pad", "P", "", 48, true, "the Warm Pad", "P", "", "/P/the Warm Pad"},
        {6, "A", "My_Pack_", "", 48, true, "A", "My Pack", "", "/My Pack/A"},
        {16, "A", "my pack of sounds", "", 48, true, "A", "My Pack of Sounds", "", "/My Pack of Sounds/A"},
        {15, "A", "P", "x", 48, true, "A", "P", "x", "/P/A"},
        {17, "A", "P", "x", 48, true, "A", "P", "x", "/P/A"},
        {4, "", "P", "", 48, false, "", "P", "", "/P/"},
        {4, "A", "", "", 48, false, "A", "", "", "//A"},
    };
    for (const Case& c : cases)
    {
        PresetCheckResult finding;
        finding.mCode = c.code;
        finding.mPreset.mId.mName = c.name;
        finding.mPreset.mId.mPackName = c.pack;
        finding.mPreset.mId.mComment = c.comment;
        finding.mPreset.mId.mInstrumentId = c.instrument;
        finding.mTargetPath = "/lib/Quartonyx/User/" + c.pack + "/" + c.name;
        EXPECT_EQ(SoundDesignerModeController::ApplyAutomaticFix(finding), c.expected) << c.code << " " << c.name;
        EXPECT_EQ(finding.mPreset.mId.mName, c.name2) << c.code;
        EXPECT_EQ(finding.mPreset.mId.mPackName, c.pack2) << c.code;
        EXPECT_EQ(finding.mPreset.mId.mComment, c.comment2) << c.code;
        if (!c.name.empty() && !c.pack.empty())
        {
            EXPECT_EQ(finding.mTargetPath, "/lib/Quartonyx/User/" + c.pack2 + "/" + c.name2) << c.code << " " << c.name;
        }
    }
}

TEST(SoundDesignAutomaticFix, FlagsAndPartsAreSet)
{
    PresetCheckResult finding;
    finding.mPreset.mId.mName = "A";
    finding.mPreset.mId.mPackName = "P";
    finding.mTargetPath = "/lib/Q/User/P/A";
    finding.mCode = 8;
    EXPECT_TRUE(SoundDesignerModeController::ApplyAutomaticFix(finding));
    EXPECT_TRUE(finding.mPreset.mId.mIsFactory);
    EXPECT_EQ(finding.mTargetPath, "/lib/Q/Factory/P/A");
    finding.mCode = 9;
    finding.mPreset.mId.mIsLiked = true;
    EXPECT_TRUE(SoundDesignerModeController::ApplyAutomaticFix(finding));
    EXPECT_FALSE(finding.mPreset.mId.mIsLiked);
    finding.mCode = 14;
    finding.mPreset.mId.mInstrumentId = 60;
    finding.mPreset.mValues["Part1_OnOff"] = 0.2f;
    finding.mPreset.mValues["Part2_OnOff"] = 0.8f;
    EXPECT_TRUE(SoundDesignerModeController::ApplyAutomaticFix(finding));
    EXPECT_EQ(finding.mPreset.mValues["Part1_OnOff"], 1.0f);
    EXPECT_EQ(finding.mPreset.mValues["Part2_OnOff"], 0.8f);
}

TEST(SoundDesignCsv, FieldsAreQuotedOnlyWhenNeeded)
{
    std::ostringstream out;
    WriteCsvLine(out, {"plain", "a,b", "say \"hi\"", "two\nlines", ""});
    EXPECT_EQ(out.str(), "plain,\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\",\n");
    EXPECT_EQ(CsvNumber(0.5), "0.5");
    EXPECT_EQ(CsvNumber(0.1234567), "0.123457");
    EXPECT_EQ(CsvNumber(0.00001), "1e-05");
}

TEST(SoundDesignExport, PackNamesBecomeFileNamesInsideTheExportFolder)
{
    EXPECT_EQ(SoundDesignerModeController::SafeFileName("My Pack"), "My Pack");
    EXPECT_EQ(SoundDesignerModeController::SafeFileName("../../etc"), ".._.._etc");
    EXPECT_EQ(SoundDesignerModeController::SafeFileName(".."), "_..");
    EXPECT_EQ(SoundDesignerModeController::SafeFileName(""), "_");
    EXPECT_EQ(SoundDesignerModeController::SafeFileName("a/b\\c:d"), "a_b_c_d");
}

TEST_F(SoundDesignFixture, TheCsvExportReadsBackIntoTheSameRows)
{
    PresetData first = PackPreset("Test Pack", "Warm Pad");
    first.mId.mComment = "Soft, round and \"warm\".";
    first.mId.mSoundDesigner = AcceptedDesigner();
    first.mId.mCharacteristics["Genres"] = {"Pop"};
    first.mId.mCharacteristics["Styles"] = {"Dark", "Warm"};
    Seed(first);
    Seed(PackPreset("Test Pack", "Bass"));
    SoundDesignerModeController& c = Controller();
    c.RunTask([&c] { c.ExportPackToCsv(); }, false);
    EXPECT_EQ(c.GetStatusText(), "Successfully exported to CSV");

    const std::vector<std::string> lines = ExportedLines(mDir / "export" / "Test Pack.csv");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(ReadCsvFields(lines[0])[0], "Name");
    std::vector<std::vector<std::string>> rows {ReadCsvFields(lines[1]), ReadCsvFields(lines[2])};
    const auto warm = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r[0] == "Warm Pad"; });
    ASSERT_NE(warm, rows.end());
    ASSERT_EQ(warm->size(), 9u);
    EXPECT_EQ((*warm)[2], "Test Pack");
    EXPECT_EQ((*warm)[6], "Soft, round and \"warm\".");
    EXPECT_EQ((*warm)[7], "Pop");
    EXPECT_EQ((*warm)[8], "Dark,Warm");
}

TEST_F(SoundDesignFixture, TheYamlListsEveryDesignerOnceAndQuotesItsValues)
{
    PresetData a = PackPreset("Test Pack", "A");
    a.mId.mSoundDesigner = "Anna";
    PresetData b = PackPreset("Test Pack", "B: #1");
    b.mId.mSoundDesigner = "Ann";
    Seed(a);
    Seed(b);
    SoundDesignerModeController& c = Controller();
    c.RunTask([&c] { c.ExportPackInfo(); }, false);
    EXPECT_EQ(c.GetStatusText(), "Successfully exported Test Pack to .YAML");
    const std::string yaml = ExportedContent(mDir / "export" / "Test Pack_info.yml");
    // Listed by name: Anna's preset first; Ann is not dropped for being part of Anna.
    EXPECT_NE(yaml.find("  sound_designer: \"Anna , Ann , \"\n"), std::string::npos) << yaml;
    EXPECT_NE(yaml.find("  preset_count: 2\n"), std::string::npos);
    EXPECT_NE(yaml.find("    - \"B: #1\"\n"), std::string::npos);
    EXPECT_NE(yaml.find("  hosts: \n"), std::string::npos);
}

TEST_F(SoundDesignFixture, TheInAppExportLeavesTheLibraryUntouched)
{
    const std::string file = Seed(PackPreset("Test Pack", "Warm Pad"));
    // A record of a newer version: the export converts its copy only.
    std::string content = ExportedContent(file);
    ASSERT_GT(content.size(), 32u);
    content[31] = '9';
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << content;
    }
    const std::string before = ExportedContent(file);
    SoundDesignerModeController& c = Controller();
    c.RunTask([&c] { c.ExportPackToInAppFormat(); }, false);
    EXPECT_EQ(ExportedContent(file), before);
    EXPECT_TRUE(fs::exists(mDir / "export" / "Test Pack_InApp.zip"));
    bool copied = false;
    for (const auto& entry : fs::recursive_directory_iterator(mDir / "export" / "Test Pack_InApp"))
        copied = copied || entry.path().filename() == "Warm Pad";
    EXPECT_TRUE(copied);
}

TEST_F(SoundDesignFixture, ExportsOfAPackNamedLikeAPathStayInTheExportFolder)
{
    Seed(PackPreset("Test Pack", "Warm Pad"));
    SoundDesignerModeController& c = Controller("../../outside");
    c.RunTask([&c] { c.ExportComments(); }, false);
    c.RunTask([&c] { c.ExportPackInfo(); }, false);
    EXPECT_FALSE(fs::exists(mDir / "outside_COMMENTS.txt"));
    EXPECT_FALSE(fs::exists(mDir.parent_path() / "outside_info.yml"));
    EXPECT_TRUE(fs::exists(mDir / "export" / ".._.._outside_COMMENTS.txt"));
}

TEST_F(SoundDesignFixture, TheValidationReportListsErrorsThenWarnings)
{
    PresetData preset = PackPreset("Test Pack", "warm_pad");
    preset.mId.mComment = "Dark, soft.";
    Seed(preset);
    SoundDesignerModeController& c = Controller();
    c.RunTask([&c] { c.ValidatePack(); }, false);
    TabPresetValidator page(&c, 800.0f, 600.0f);
    std::ostringstream out;
    page.WriteReport(out);
    std::istringstream in(out.str());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0].rfind("Validation of bank Test Pack on ", 0), 0u);
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "Preset,Designer,Bank,Instrument,Type,Comment,Error Type,Error Message,Styles");
    const std::vector<std::string> first = ReadCsvFields(lines[3]);
    ASSERT_GE(first.size(), 8u);
    EXPECT_EQ(first[0], "warm_pad");
    EXPECT_EQ(first[5], "Dark, soft.") << "a comment with a comma stays one field";
    EXPECT_EQ(lines.back(), "");
}
