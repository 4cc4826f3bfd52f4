// The validation of a pack before release: the general checks of a preset, its names, file
// header and comment spelling, the variation checks, and a run over a pack folder on disk.

#include "Preset/vocabulary/InstrumentNames.h"
#include "Preset/vocabulary/InstrumentTable.h"
#include "Preset/files/PresetFiles.h"
#include "Preset/files/PresetPackValidation.h"
#include "Preset/vocabulary/PresetVocabulary.h"
#include "testing/UniqueFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Korvane::JuceKorvaneLib;
namespace fs = std::filesystem;

namespace
{
constexpr int32_t kValidatedInstrument = static_cast<int32_t>(kOwnInstrumentId);

const std::map<std::string, std::vector<std::string>> kValidationTypes {{"Keys", {"Piano", "Organ"}}, {"Template", {}}};
const std::map<std::string, std::vector<std::string>> kValidationCharacteristics {{"Timbre", {"Bright", "Dark"}}};

/// A factory preset that passes every general check.
PresetData CleanPreset()
{
    PresetData preset;
    PresetDataId& id = preset.mId;
    id.mInstrumentId = kValidatedInstrument;
    id.mIsFactory = true;
    id.mName = "Warm Keys of the Sea";
    id.mPackName = "Vintage Pads";
    id.mType = "Keys";
    id.mSubtype = "Piano";
    id.mSoundDesigner = "Ann";
    id.mComment = "A warm and soft piano for ballads.";
    id.mCharacteristics = {{"Timbre", {"Dark"}}};
    return preset;
}

struct Findings
{
    PresetCheckResultContainer failures;
    PresetCheckResultContainer remarks;
    bool flag = false;

    void Validate(PresetData& preset)
    {
        PresetValidationOptions options;
        options.mIndex = 3;
        options.mFlag = &flag;
        ValidatePreset(failures, remarks, preset, kValidationTypes, kValidationCharacteristics, {"Vintage Pads"}, options);
    }
    /// "code:message" of every finding of a list, in code order.
    static std::vector<std::string> All(const PresetCheckResultContainer& list)
    {
        std::vector<std::string> all;
        for (const auto& [code, results] : list.mResultsByCode)
            for (const PresetCheckResult& result : results)
                all.push_back(std::to_string(code) + ":" + result.mMessage);
        return all;
    }
};

class PresetValidationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PresetValidationTables::Get().mDesigners = {"Ann"};
        PresetValidationTables::Get().mTributeArtists = {"Famous"};
    }
    void TearDown() override
    {
        PresetValidationTables::Get().mDesigners.clear();
        PresetValidationTables::Get().mTributeArtists.clear();
        InstrumentVariations::Get().Clear();
    }
    static std::string F(const PresetData& preset)
    {
        return GetInstrumentName(static_cast<uint32_t>(preset.mId.mInstrumentId), true) + "/"
            + (preset.mId.mIsFactory ? "Factory" : "User") + "/" + preset.mId.mPackName + "/" + preset.mId.mName;
    }
};
} // namespace

TEST_F(PresetValidationTest, ACleanFactoryPresetHasNoFinding)
{
    PresetData preset = CleanPreset();
    Findings findings;
    findings.Validate(preset);
    EXPECT_EQ(Findings::All(findings.failures), std::vector<std::string> {});
    EXPECT_EQ(Findings::All(findings.remarks), std::vector<std::string> {});
    EXPECT_FALSE(findings.flag);
}

TEST_F(PresetValidationTest, EachRuleGivesItsCodeAndText)
{
    struct Case
    {
        const char* what;
        void (*change)(PresetData&);
        std::vector<std::string> failures; // "code:message" with {f} for the file text
        std::vector<std::string> remarks;
        bool flag;
    };
    const std::vector<Case> cases {
        {"user preset, lower-case words", [](PresetData& p) { p.mId.mIsFactory = false; p.mId.mName = "warm keys"; },
         {"5:{f}", "8:{f}"}, {}, true},
        {"liked", [](PresetData& p) { p.mId.mIsLiked = true; }, {"9:{f}"}, {}, true},
        {"unknown type", [](PresetData& p) { p.mId.mType = "Drums"; }, {"20:Invalid Type Drums for file {f}"}, {}, false},
        {"subtype of another type", [](PresetData& p) { p.mId.mSubtype = "Lead"; },
         {"11:Invalid SubType Lead [Type:Keys] for file {f}"}, {}, false},
        {"unknown designer", [](PresetData& p) { p.mId.mSoundDesigner = "Bob"; },
         {"21:Invalid Sound Designer Bob for file {f}"}, {}, false},
        {"unknown artist", [](PresetData& p) { p.mId.mArtist = "Nobody"; }, {"22:Invalid Tribute Artist Nobody for file {f}"},
         {}, false},
        {"known artist", [](PresetData& p) { p.mId.mArtist = "Famous"; }, {}, {}, false},
        {"other pack", [](PresetData& p) { p.mId.mPackName = "Other Pads"; }, {"23:Other Pads for file {f}"}, {}, true},
        {"characteristic", [](PresetData& p) { p.mId.mCharacteristics = {{"Timbre", {"Loud"}}, {"Mood", {"Sad"}}}; },
         {"10:Mood|Sad for file {f}", "10:Timbre|Loud for file {f}"}, {}, false},
        {"short comment", [](PresetData& p) { p.mId.mComment = "  Two words "; }, {}, {"1:{f}", "17:{f}"}, false},
        {"lower-case comment", [](PresetData& p) { p.mId.mComment = "a warm and soft piano for ballads."; }, {}, {"0:{f}"},
         false},
        {"no comment", [](PresetData& p) { p.mId.mComment = " x "; }, {}, {"18:{f}"}, false},
        {"pack words", [](PresetData& p) { p.mId.mPackName = "Vintage_Pads old"; },
         {"6:Vintage_Pads old", "16:Pack Vintage_Pads old for file {f}", "23:Vintage_Pads old for file {f}"}, {}, true},
        {"moog", [](PresetData& p) { p.mId.mName = "Big Moog Bass"; }, {"27:Big Moog Bass"}, {}, false},
        {"parentheses", [](PresetData& p) { p.mId.mName = "Warm ( Soft )"; }, {"2:{f}", "3:{f}"}, {}, false},
        {"underscore", [](PresetData& p) { p.mId.mName = "Warm_Keys"; }, {"4:{f}"}, {}, false},
        {"accepted word forms", [](PresetData& p) { p.mId.mName = "wMix d'Or '80 (Live) (2) and 3rd"; }, {}, {}, false},
        {"macro range", [](PresetData& p) {
             p.mTextValues["Macro2_Mapped5"] = std::string(4, '\0');
             p.mValues["Macro2_MinValue5"] = -0.000001f;
             p.mValues["Macro2_MaxValue5"] = 1.1f;
             p.mValues["Macro3_MaxValue1"] = 1.5f; // not mapped: not checked
         },
         {}, {"12:Macro2_MaxValue5 1.100000 in {f}"}, false},
    };
    for (const Case& c : cases)
    {
        PresetData preset = CleanPreset();
        c.change(preset);
        Findings findings;
        findings.Validate(preset);
        const auto expand = [&](std::vector<std::string> texts) {
            for (std::string& text : texts)
                if (const auto at = text.find("{f}"); at != std::string::npos)
                    text.replace(at, 3, F(preset));
            return texts;
        };
        EXPECT_EQ(Findings::All(findings.failures), expand(c.failures)) << c.what;
        EXPECT_EQ(Findings::All(findings.remarks), expand(c.remarks)) << c.what;
        EXPECT_EQ(findings.flag, c.flag) << c.what;
    }
}

TEST_F(PresetValidationTest, LimitsDependOnTheInstrument)
{
    PresetData preset = CleanPreset();
    preset.mId.mPackName = "Twenty Two Characters";
    preset.mId.mPackName += "X";
    ASSERT_EQ(preset.mId.mPackName.size(), 22u);
    Findings mine;
    ValidatePreset(mine.failures, mine.remarks, preset, kValidationTypes, kValidationCharacteristics, {preset.mId.mPackName}, {});
    EXPECT_TRUE(mine.failures.Messages(19).empty());
    preset.mId.mInstrumentId = 66;
    Findings other;
    ValidatePreset(other.failures, other.remarks, preset, kValidationTypes, kValidationCharacteristics, {preset.mId.mPackName}, {});
    EXPECT_EQ(other.failures.Messages(19), std::vector<std::string> {"20characters max"});

    // A replaced instrument is not validated at all.
    PresetData replaced;
    replaced.mId.mInstrumentId = 16;
    Findings none;
    ValidatePreset(none.failures, none.remarks, replaced, kValidationTypes, kValidationCharacteristics, {}, {});
    EXPECT_EQ(none.failures.Count() + none.remarks.Count(), 0u);
}

TEST_F(PresetValidationTest, TheDefaultPresetIsAnEmptyTemplate)
{
    PresetData preset = CleanPreset();
    preset.mId.mName = "Default";
    Findings findings;
    findings.Validate(preset);
    EXPECT_EQ(Findings::All(findings.failures),
              (std::vector<std::string> {"10:Expected empty characs for file " + F(preset),
                                         "11:Expected empty Subtype for file " + F(preset),
                                         "20:Expected Type:Template for file " + F(preset)}));
}

TEST_F(PresetValidationTest, PresetPlayerPartsMustBeOnAndItsMainMacrosEmpty)
{
    PresetData preset = CleanPreset();
    preset.mId.mInstrumentId = 60;
    preset.mId.mMode = 0;
    preset.mValues["Part1_OnOff"] = 0.5f;
    preset.mValues["Part2_OnOff"] = 1.0f;
    preset.mTextValues["Macro1_Mapped2"] = std::string("\x05\0\0\0", 4);
    preset.mTextValues["Macro1_Mapped3"] = std::string(4, '\xff');
    preset.mTextValues["_Slot1_Macro1_Mapped1"] = std::string(4, '\0');
    preset.mValues["_Slot1_Macro1_MinValue1"] = -0.5f;
    Findings findings;
    findings.Validate(preset);
    EXPECT_EQ(Findings::All(findings.failures),
              (std::vector<std::string> {"13:Macro1_Mapped2 mapped in " + F(preset), "14:Part 1 should be ON in " + F(preset),
                                         "33:" + F(preset)}));
    EXPECT_EQ(Findings::All(findings.remarks),
              (std::vector<std::string> {"12:_Slot1_Macro1_MinValue1 -0.500000 in " + F(preset)}));
}

TEST_F(PresetValidationTest, NamesAndHeadersOfFiles)
{
    PresetData preset = CleanPreset();
    preset.mId.mName = "A Name Longer Than Twenty";
    PresetCheckResultContainer list;
    CheckPresetNames(preset, list, 0, "Bad*Stem", true);
    preset.mId.mName = "Bad|Name.";
    CheckPresetNames(preset, list, 0, "Good", false);
    EXPECT_EQ(Findings::All(list),
              (std::vector<std::string> {"28:Bad*Stem - [DISK]", "28:Bad|Name. - [PDATA]",
                                         "29:This  name cannot start or end with a dot.", "30:A Name Longer Than Twenty"}));

    const fs::path dir = QnxTest::UniqueTempFolder("qnx_validation_");
    fs::create_directories(dir);
    std::ofstream(dir / "seven") << "22 serialization::archive 10 0 7 0 0\n";
    std::ofstream(dir / "bad") << "23 serialization::archive 10 0 5\n";
    PresetCheckResultContainer headers;
    EXPECT_EQ(CheckPresetFileHeader(headers, (dir / "seven").string(), 0), 7);
    EXPECT_EQ(headers.Count(), 0u);
    EXPECT_EQ(CheckPresetFileHeader(headers, (dir / "bad").string(), 1), 5);
    EXPECT_EQ(CheckPresetFileHeader(headers, (dir / "missing").string(), 2), -1);
    EXPECT_EQ(headers.Messages(36), std::vector<std::string> {(dir / "bad").string() + " : 23 serialization::archive 10 0 5"});
    EXPECT_EQ(headers.Messages(32), std::vector<std::string> {(dir / "missing").string()});
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

TEST_F(PresetValidationTest, MisspeltCommentWordsAreRemarksWithSuggestions)
{
    class Speller : public IPresetSpeller
    {
    public:
        bool IsCorrect(const std::string& word) const override
        {
            return word != "pianno" && word != "balads" && word != "xyz";
        }
        std::vector<std::string> Suggest(const std::string& word) const override
        {
            if (word == "pianno")
                return {"piano", "pianos"};
            return {};
        }
    };
    PresetData preset = CleanPreset();
    preset.mId.mComment = "A (pianno) for \"balads\", and/xyz.";
    PresetCheckResultContainer remarks;
    SpellCheckComment(remarks, preset, 0, Speller());
    EXPECT_EQ(remarks.Messages(kCheckCommentSpelling),
              (std::vector<std::string> {preset.mId.mName + ": pianno -> (piano, pianos)", preset.mId.mName + ": balads",
                                         preset.mId.mName + ": xyz"}));
    preset.mId.mInstrumentId = 16;
    PresetCheckResultContainer skipped;
    SpellCheckComment(skipped, preset, 0, Speller());
    EXPECT_EQ(skipped.Count(), 0u);
}

TEST_F(PresetValidationTest, VariationsFollowTheirSelector)
{
    InstrumentVariations::Get().Set(28, {"A", "B", "C", "D"});
    InstrumentVariations::Get().SetSelector(28, "Variation");
    PresetData preset;
    preset.mId.mInstrumentId = 28;
    EXPECT_FALSE(CheckVariationIndex(preset, 0)) << "no selector value";
    EXPECT_FALSE(UpdateVariationIndex(preset, 0));
    preset.mValues["Variation"] = 0.6f;
    preset.mId.mVariationIdx = 1;
    EXPECT_FALSE(CheckVariationIndex(preset, 0));
    EXPECT_TRUE(UpdateVariationIndex(preset, 0));
    EXPECT_EQ(preset.mId.mVariationIdx, 2);
    EXPECT_TRUE(CheckVariationIndex(preset, 0));

    // The parts of a preset-player multi keep it in their child too.
    PresetData multi;
    multi.mId.mInstrumentId = 60;
    multi.mId.mMode = 1;
    multi.mId.mInstrumentPart1 = 28;
    multi.mId.mInstrumentPart2 = 12;
    multi.mChildren.resize(2);
    multi.mValues["_Slot1_Variation"] = 0.99f;
    EXPECT_FALSE(CheckVariationIndex(multi, 1));
    EXPECT_TRUE(UpdateVariationIndex(multi, 1));
    EXPECT_EQ(multi.mId.mInstrumentPart1VariationIdx, 3);
    EXPECT_EQ(multi.mChildren[0].mVariationIdx, 3);
    EXPECT_TRUE(CheckVariationIndex(multi, 1));
    EXPECT_TRUE(CheckVariationIndex(multi, 2)) << "no variations";
    EXPECT_TRUE(IsVariationIndexValid(12, -1));
    EXPECT_FALSE(IsVariationIndexValid(28, -1));
    EXPECT_FALSE(IsVariationIndexValid(28, 4));
}

TEST(PresetPackValidationTest, ARunOverASmallPackGivesItsFailureAndRemarkTexts)
{
    const fs::path root = QnxTest::UniqueTempFolder("qnx_packvalidation_");
    const std::string instrument = GetInstrumentName(kOwnInstrumentId, true);
    const fs::path pack = root / instrument / "Factory" / "Night Pads";
    fs::create_directories(pack);
    PresetValidationTables::Get().mDesigners = {"Ann"};

    PresetData clean = CleanPreset();
    clean.mId.mPackName = "Night Pads";
    clean.mId.mType = "Pad";
    clean.mId.mSubtype = "";
    clean.mId.mCharacteristics.clear();
    const PresetVocabulary& vocabulary = GetPresetVocabulary(false);
    ASSERT_FALSE(vocabulary.mTypes.empty());
    const auto type = std::find_if(vocabulary.mTypes.begin(), vocabulary.mTypes.end(),
                                   [](const auto& entry) { return !entry.second.empty(); });
    ASSERT_NE(type, vocabulary.mTypes.end());
    clean.mId.mType = type->first;
    clean.mId.mSubtype = type->second.front();
    ASSERT_TRUE(SaveToFile(clean, (root / instrument).string()));

    PresetData sloppy = clean;
    sloppy.mId.mName = "night moog";
    sloppy.mId.mComment = "short";
    sloppy.mId.mIsLiked = true;
    ASSERT_TRUE(SaveToFile(sloppy, (root / instrument).string()));
    std::ofstream(pack / "Broken") << "not a preset";

    PresetCheckResultContainer failures;
    PresetCheckResultContainer remarks;
    failures.AddEntry(99, "left from an earlier run", 0);
    RunPackValidation(pack, failures, remarks);
    PresetValidationTables::Get().mDesigners.clear();

    const std::string f = instrument + "/Factory/Night Pads/night moog";
    EXPECT_EQ(Findings::All(failures),
              (std::vector<std::string> {"5:" + f, "9:" + f, "27:night moog", "41:" + (pack / "Broken").string()}));
    EXPECT_EQ(Findings::All(remarks), (std::vector<std::string> {"0:" + f, "1:" + f, "17:" + f}));
    const auto& liked = failures.mResultsByCode.at(9).front();
    EXPECT_EQ(liked.mFilePath, root.string() + "/" + f);
    EXPECT_EQ(liked.mIndex, 2) << "files in name order: Broken, Warm..., night moog";
    EXPECT_EQ(liked.mPreset.mId.mName, "night moog");
    std::error_code ignored;
    fs::remove_all(root, ignored);
}
