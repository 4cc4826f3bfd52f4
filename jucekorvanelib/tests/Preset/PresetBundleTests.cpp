// Preset export and import bundles: entry names and order, the factory origin of exported
// presets, name clean-up on import, and where the additional files of a bundle may be written.

#include "Preset/files/FileToExport.h"
#include "Preset/files/FileToImport.h"
#include "Preset/standalone/BasicPresetManager.h"
#include "Preset/files/PresetArchive.h"
#include "Preset/files/PresetBundle.h"
#include "Preset/records/PresetData.h"
#include "Preset/records/PresetSlotConversions.h"
#include "Preset/vocabulary/InstrumentNames.h"
#include "Preset/vocabulary/InstrumentTable.h"
#include "testing/UniqueFolder.h"

#include <CException.h>
#include <ZipFile.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Korvane::JuceKorvaneLib;
using Korvane::ZipFile;
namespace fs = std::filesystem;

namespace
{
/// An instrument id without a row: entry names start with "User".
constexpr int32_t kNoRow = 200;

PresetData Preset(const std::string& pack, const std::string& name, float value = 0.5f, int32_t instrument = kNoRow)
{
    PresetData preset;
    preset.mId.mInstrumentId = instrument;
    preset.mId.mPackName = pack;
    preset.mId.mName = name;
    preset.mValues["Cutoff"] = value;
    return preset;
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class PresetBundleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mDir = QnxTest::UniqueTempFolder("qnx_bundle_");
        fs::create_directories(mDir);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(mDir, ignored);
    }
    /// A bundle of preset entries, each its archive followed by the files stream of `files`.
    fs::path Bundle(const std::vector<std::pair<std::string, std::pair<PresetData, std::vector<FileToImport>>>>& entries)
    {
        ZipFile zip;
        for (auto [name, content] : entries)
        {
            std::string bytes = WritePresetDataToString(content.first);
            if (!content.second.empty())
                bytes += WriteFilesToImportToString(content.second);
            EXPECT_TRUE(zip.AddFileContent(name, bytes));
        }
        const fs::path path = mDir / "crafted.bundle";
        EXPECT_TRUE(zip.WriteToFile(path.string()));
        return path;
    }
    fs::path mDir;
};
} // namespace

TEST_F(PresetBundleTest, ExportedPresetsComeBackInEntryOrderBehindTheListAsUserPresetsOfTheirOrigin)
{
    PresetData lead = Preset("Basics", "Lead", 0.25f);
    lead.mId.mIsFactory = true;
    const fs::path bundle = mDir / "out.bundle";
    std::ofstream(bundle) << "an older file";
    int collected = 0;
    const auto result = PresetData::Export(bundle, {lead, Preset("Basics", "Bass"), Preset("Basics", "Lead", 0.75f)},
                                           [&](PresetData&, std::vector<FileToExport>&) { ++collected; });
    ASSERT_TRUE(result.first) << result.second;
    EXPECT_EQ(collected, 3);
    ZipFile zip;
    ZipFile::ReadFromFile(zip, bundle.string());
    std::vector<std::string> names;
    for (const auto& entry : zip.GetData())
        names.push_back(entry.first);
    EXPECT_EQ(names, (std::vector<std::string> {"User/Basics/Bass", "User/Basics/Lead"})) << "the first Lead stays";

    std::vector<PresetData> presets {Preset("Mine", "Kept")};
    std::vector<PresetDataId> refused;
    ASSERT_TRUE(PresetData::Import(bundle, presets, refused));
    ASSERT_EQ(presets.size(), 3u);
    EXPECT_EQ(presets[0].mId.mName, "Kept");
    EXPECT_EQ(presets[1].mId.mName, "Bass");
    const PresetDataId& id = presets[2].mId;
    EXPECT_EQ(id.mName, "Lead");
    EXPECT_EQ(presets[2].mValues.at("Cutoff"), 0.25f);
    EXPECT_FALSE(id.mIsFactory);
    EXPECT_TRUE(id.mOriginalFactory);
    EXPECT_EQ(id.mOriginalPackName, "Basics");
    EXPECT_EQ(id.mOriginalPresetName, "Lead");
    EXPECT_TRUE(refused.empty());
}

TEST_F(PresetBundleTest, APresetPlayerSingleTravelsAsTheSingleOfItsFirstSlotAndAMultiAsItIs)
{
    PresetData lead = Preset("Basics", "Lead", 0.25f, static_cast<int32_t>(kOwnInstrumentId));
    lead.mTextValues["Osc1_Sample"] = "kick";
    PresetData single = lead;
    ASSERT_TRUE(ConvertPresetToTesserineSlot(single, 1, 0));
    single.mId.mName = "Wrapped";
    single.mValues[kFx1SelectorName] = 0.5f;
    PresetData duo = lead;
    ASSERT_TRUE(ConvertPresetToTesserineSlot(duo, 1, 1));
    duo.mId.mName = "Duo";

    std::vector<int32_t> collected;
    const fs::path bundle = mDir / "player.bundle";
    ASSERT_TRUE(PresetData::Export(bundle, {single, duo}, [&](PresetData& p, std::vector<FileToExport>&) {
                    collected.push_back(p.mId.mInstrumentId);
                }).first);
    EXPECT_EQ(collected, (std::vector<int32_t> {lead.mId.mInstrumentId, kPresetPlayerInstrumentId}))
        << "the files are collected for the converted preset";
    ZipFile zip;
    ZipFile::ReadFromFile(zip, bundle.string());
    const std::string own = GetInstrumentBaseName(kOwnInstrumentId) + "/User/Basics/Lead";
    const std::string player = GetInstrumentBaseName(kPresetPlayerInstrumentId) + "/User/Basics/Duo";
    ASSERT_EQ(zip.GetData().count(own), 1u);
    ASSERT_EQ(zip.GetData().count(player), 1u);

    std::vector<PresetData> presets;
    std::vector<PresetDataId> refused;
    ASSERT_TRUE(PresetData::Import(bundle, presets, refused));
    ASSERT_EQ(presets.size(), 2u);
    const PresetData& back = presets[own < player ? 0 : 1];
    EXPECT_EQ(back.mId.mInstrumentId, lead.mId.mInstrumentId);
    EXPECT_EQ(back.mValues, lead.mValues);
    EXPECT_EQ(back.mTextValues, lead.mTextValues);
    EXPECT_TRUE(back.mChildren.empty());
    const PresetData& multi = presets[own < player ? 1 : 0];
    EXPECT_EQ(multi.mId.mInstrumentId, static_cast<int32_t>(kPresetPlayerInstrumentId));
    EXPECT_EQ(multi.mValues.count("_Slot1_Cutoff"), 1u);
    EXPECT_EQ(multi.mChildren.size(), 2u);
}

TEST_F(PresetBundleTest, NothingIsWrittenForAnEmptyListAndOnlyRegularFilesAreImported)
{
    const auto result = PresetData::Export(mDir / "empty.bundle", {});
    EXPECT_EQ(result, std::make_pair(false, std::string("Cannot export an empty preset list")));
    EXPECT_FALSE(fs::exists(mDir / "empty.bundle"));
    std::vector<PresetData> presets;
    std::vector<PresetDataId> refused;
    EXPECT_FALSE(PresetData::Import(mDir, presets, refused));
    EXPECT_TRUE(presets.empty());
    // An empty archive is a bundle without presets.
    ASSERT_TRUE(ZipFile().WriteToFile((mDir / "none.bundle").string()));
    presets = {Preset("Mine", "Kept")};
    EXPECT_TRUE(PresetData::Import(mDir / "none.bundle", presets, refused));
    EXPECT_EQ(presets.size(), 1u);
}

TEST_F(PresetBundleTest, ImportedNamesAreTrimmedAndCutAndNamesThatAreNotPlainDropTheirPreset)
{
    PresetData playlist = Preset("  Pads ", " Warm  ");
    playlist.mId.mPlaylistPreset = 3;
    const std::string thirty(30, 'p');
    const fs::path bundle = Bundle({
        {"a", {playlist, {}}},
        {"b", {Preset(thirty, "Long"), {}}},
        {"c", {Preset(thirty, "Short", 0.5f, 66), {}}},
        {"d", {Preset("   ", "NoPack"), {}}},
        {"e", {Preset("Pads", "../../escape"), {}}},
        {"f", {Preset("a/b", "Slash"), {}}},
        {"Cover.PNG", {Preset("Pads", "Upper"), {}}},
    });
    std::vector<PresetData> presets;
    std::vector<PresetDataId> refused;
    EXPECT_FALSE(PresetData::Import(bundle, presets, refused)) << "names that are not plain are errors";
    ASSERT_EQ(presets.size(), 4u);
    EXPECT_EQ(presets[0].mId.mName, "Upper") << "an upper-case .PNG entry is a preset";
    EXPECT_EQ(presets[1].mId.mPackName, "Pads");
    EXPECT_EQ(presets[1].mId.mName, "Warm");
    EXPECT_EQ(presets[1].mId.mPlaylistPreset, 0);
    EXPECT_EQ(presets[2].mId.mPackName, std::string(24, 'p'));
    EXPECT_EQ(presets[3].mId.mPackName, std::string(20, 'p'));
}

TEST_F(PresetBundleTest, AdditionalFilesAreWrittenOnlyWhereThePlacementPutsThemAndNeverThroughDotDot)
{
    const fs::path placed = mDir / "samples";
    const fs::path absolute = mDir / "absolute.wav";
    const fs::path bundle = Bundle({
        {"1", {Preset("P", "Placed"), {{"a.wav", "A"}}}},
        {"2", {Preset("P", "Relative"), {{"b.wav", "B"}}}},
        {"3", {Preset("P", "Absolute"), {{absolute, "X"}}}},
        {"4", {Preset("P", "Escape"), {{"x.wav", "E"}}}},
        {"5", {Preset("P", "Erased"), {{"gone.wav", "G"}, {absolute, "Y"}}}},
    });
    const fs::path work = mDir / "work";
    fs::create_directories(work);
    const fs::path before = fs::current_path();
    fs::current_path(work);
    std::vector<PresetData> presets;
    std::vector<PresetDataId> refused;
    const bool read = PresetData::Import(bundle, presets, refused, [&](PresetData& preset, std::vector<FileToImport>& files) {
        if (preset.mId.mName == "Placed")
            files[0].mPath = placed / "kit" / files[0].mPath;
        if (preset.mId.mName == "Escape")
            files[0].mPath = placed / ".." / "escaped.wav";
        if (preset.mId.mName == "Erased")
            files.erase(files.begin()); // the placement drops a file it has no place for
    });
    fs::current_path(before);
    EXPECT_TRUE(read);
    EXPECT_EQ(ReadAll(placed / "kit" / "a.wav"), "A");
    EXPECT_TRUE(fs::is_empty(work)) << "a path as the bundle named it is never written";
    EXPECT_FALSE(fs::exists(absolute));
    EXPECT_FALSE(fs::exists(mDir / "escaped.wav"));
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].mName, "Escape");
    std::vector<std::string> accepted;
    for (const PresetData& p : presets)
        accepted.push_back(p.mId.mName);
    EXPECT_EQ(accepted, (std::vector<std::string> {"Placed", "Relative", "Absolute", "Erased"}));
}

TEST_F(PresetBundleTest, ABundleThatIsNoZipOrIsDamagedThrowsBeforeAnythingIsWrittenOrListed)
{
    const fs::path placed = mDir / "samples" / "a.wav";
    const fs::path good = Bundle({{"1", {Preset("P", "Placed"), {{"a.wav", std::string(64, 'A')}}}}});
    const std::string bytes = ReadAll(good);
    std::string flipped = bytes;
    flipped[flipped.find(std::string(64, 'A')) + 10] = 'B'; // the stored CRC no longer matches
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"not a zip", "a preset list, but not a bundle"},
        {"empty file", ""},
        {"cut in half", bytes.substr(0, bytes.size() / 2)},
        {"damaged entry", flipped},
    };
    auto place = [&](PresetData&, std::vector<FileToImport>& files) {
        for (FileToImport& file : files)
            file.mPath = placed;
    };
    for (const auto& [what, content] : cases)
    {
        const fs::path bundle = mDir / "damaged.bundle";
        std::ofstream(bundle, std::ios::binary | std::ios::trunc) << content;
        std::vector<PresetData> presets {Preset("Mine", "Kept")};
        std::vector<PresetDataId> refused;
        EXPECT_THROW(PresetData::Import(bundle, presets, refused, place), Korvane::CException) << what;
        ASSERT_EQ(presets.size(), 1u) << what;
        EXPECT_TRUE(refused.empty()) << what;
        EXPECT_FALSE(fs::exists(placed)) << what;
    }
    // The same bundle undamaged writes its file where the placement put it.
    std::vector<PresetData> presets;
    std::vector<PresetDataId> refused;
    ASSERT_TRUE(PresetData::Import(good, presets, refused, place));
    EXPECT_EQ(ReadAll(placed), std::string(64, 'A'));
}

TEST_F(PresetBundleTest, AFailedExportKeepsTheFileItWouldHaveReplaced)
{
    const fs::path bundle = mDir / "kept.bundle";
    std::ofstream(bundle) << "the previous bundle";
    EXPECT_FALSE(PresetData::Export(bundle, {}).first);
    EXPECT_THROW(PresetData::Export(bundle, {Preset("P", "Lead")},
                                    [](PresetData&, std::vector<FileToExport>&) { throw std::runtime_error("no"); }),
                 std::runtime_error);
    EXPECT_EQ(ReadAll(bundle), "the previous bundle");
    ASSERT_TRUE(PresetData::Export(bundle, {Preset("P", "Lead")}).first);
    ZipFile zip;
    ZipFile::ReadFromFile(zip, bundle.string());
    EXPECT_EQ(zip.GetData().count("User/P/Lead"), 1u);
}

TEST(PresetBundleNames, TheNameBaseDropsANumberedSuffixOnly)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Lead_12", "Lead"}, {"Lead_12b", "Lead"}, {"Lead_x", "Lead_x"}, {"Lead", "Lead"}, {"Pads_3_1", "Pads_3"},
    };
    for (const auto& [name, base] : cases)
        EXPECT_EQ(BasicPresetManager::GetNameBase(name), base) << name;
}
