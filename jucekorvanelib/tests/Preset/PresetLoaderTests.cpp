// The preset loader's first step: which requests it refuses, how it prepares a part, converts
// between the preset player's multis and singles, and what it remembers of the last load.

#include "Preset/standalone/BasicPresetManager.h"
#include "Preset/vocabulary/InstrumentTable.h"
#include "Preset/files/PresetFiles.h"
#include "Preset/manager/PresetLoader.h"
#include "Preset/records/PresetSlotConversions.h"
#include "PresetMapWrapper.h"
#include "testing/UniqueFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Korvane::JuceKorvaneLib;

namespace
{
PresetDataId LoaderTestId(const std::string& name, int32_t instrument, const std::string& version = "")
{
    PresetDataId id;
    id.mName = name;
    id.mPackName = "Pack";
    id.mInstrumentId = instrument;
    id.mInstrumentVersion = version;
    return id;
}

class PresetLoaderTest : public ::testing::Test
{
protected:
    PresetLoaderTest()
        : mFolder(QnxTest::UniqueTempFolder("qnx_loader_"))
    {
        std::filesystem::create_directories(mFolder);
    }
    ~PresetLoaderTest() override { std::filesystem::remove_all(mFolder); }

    /// Writes `preset` to a file of the test folder (a preset file is named by its preset) and
    /// answers its path.
    std::string Write(PresetData preset, const std::string& name)
    {
        const std::filesystem::path file = mFolder / name;
        EXPECT_TRUE(WritePresetFile(file, preset));
        return file.string();
    }

    static PresetToLoadInfo Request(const std::string& path, int32_t slot, int32_t target = 48)
    {
        PresetToLoadInfo info;
        info.mPath = path;
        info.mSlot = slot;
        info.mInstrument = target;
        return info;
    }

    PresetLoader& Loader() { return mManager.GetPresetLoader(); }

    std::filesystem::path mFolder;
    std::map<std::string, float> mParams;
    BasicPresetManager mManager {std::make_unique<PresetMapWrapper>(mParams)};
};
} // namespace

TEST(PresetLoaderVersion, TheMajorNumberIsComparedWithTheInstrumentTable)
{
    struct Case
    {
        int32_t instrument;
        const char* version;
        bool compatible;
    };
    const int32_t own = static_cast<int32_t>(kOwnInstrumentId);
    const int32_t player = static_cast<int32_t>(kPresetPlayerInstrumentId);
    ASSERT_EQ(GetInstrumentInfo(kPresetPlayerInstrumentId).mVersion, 2);
    const std::vector<Case> cases {
        {player, "3.0.1", false}, // newer major than the table's 2
        {player, "2.9.9", true},
        {player, "7", true},      // no point: not compared
        {player, ".5", false},    // nothing before the point: refused
        {player, "x.1", false},
        {own, "3.1.1.1188", true}, // this plug-in's own presets
        {own, "4.0", false},
        {150, "1.0", false},      // no table row: at most 0
        {150, "0.9", true},
        {-3, "1.0", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PresetLoader::IsVersionCompatible(LoaderTestId("P", c.instrument, c.version)), c.compatible)
            << c.instrument << " " << c.version;
}

TEST_F(PresetLoaderTest, RefusedRequestsAnswerTheirCodeAndEndTheRequest)
{
    PresetData newer;
    newer.mId = LoaderTestId("Newer", 48, "4.0.0");
    PresetData excluded;
    excluded.mId = LoaderTestId("Player", 60);
    excluded.mChildren = {LoaderTestId("Part", 12), LoaderTestId("Other", 48)};
    std::filesystem::create_directories(mFolder / "folder");
    const std::string newerFile = Write(newer, "Newer");
    const std::string excludedFile = Write(excluded, "Player");
    {
        std::ofstream broken(mFolder / "broken");
        broken << "not a preset";
    }
    Loader().SetExcludedInstruments({12});
    struct Case
    {
        std::string path;
        int expected;
    };
    const std::vector<Case> cases {
        {"", PresetLoader::kFileMissing},
        {(mFolder / "nowhere").string(), PresetLoader::kFileMissing},
        {(mFolder / "folder").string(), PresetLoader::kReadFailed},
        {(mFolder / "broken").string(), PresetLoader::kReadFailed},
        {newerFile, PresetLoader::kReadFailed},
        {excludedFile, PresetLoader::kReadFailed}, // a child of an excluded instrument
    };
    mManager.GetCurrentPreset().mId = LoaderTestId("Before", 48);
    for (const Case& c : cases)
    {
        PresetData record;
        EXPECT_EQ(Loader().InitPresetToLoad(Request(c.path, 0), record, false), c.expected) << c.path;
        EXPECT_FALSE(Loader().IsInProgress()) << c.path;
        EXPECT_EQ(Loader().LoadFromInfo(Request(c.path, 0)), c.expected) << c.path;
        EXPECT_EQ(mManager.GetCurrentPreset().mId.mName, "Before") << c.path;
    }
    Loader().SetExcludedInstruments({});
    PresetData record;
    EXPECT_EQ(Loader().InitPresetToLoad(Request(excludedFile, 0, 60), record, false), PresetLoader::kPrepared);
}

TEST_F(PresetLoaderTest, APartWithoutFileIsEmptiedInTheCurrentPreset)
{
    PresetData& current = mManager.GetCurrentPreset();
    current.mId = LoaderTestId("", 60);
    current.mChildren = {LoaderTestId("One", 48), LoaderTestId("Two", 48)};
    current.mChildGroups.resize(2);
    current.mValues = {{"_Slot1_A", 0.25f}, {"_Slot2_A", 0.75f}};
    PresetData record;
    ASSERT_EQ(Loader().InitPresetToLoad(Request("", 2, 60), record, false), PresetLoader::kPrepared);
    EXPECT_EQ(record.mId.mName, "Tmp");
    EXPECT_EQ(record.mId.mMode, 1);
    ASSERT_EQ(record.mChildren.size(), 2u);
    EXPECT_EQ(record.mChildren[0].mName, "One");
    EXPECT_EQ(record.mChildren[1].mName, "");
    EXPECT_EQ(record.mValues.count("_Slot2_A"), 0u);
    EXPECT_EQ(record.mValues.at("_Slot1_A"), 0.25f);
    EXPECT_TRUE(Loader().IsInProgress()) << "the load step ends the request";
    // A single has no part to empty.
    current = PresetData();
    current.mId = LoaderTestId("Single", 48);
    PresetData again;
    EXPECT_EQ(Loader().InitPresetToLoad(Request("", 2, 60), again, false), PresetLoader::kReadFailed);
    EXPECT_FALSE(Loader().IsInProgress());
}

TEST_F(PresetLoaderTest, PresetPlayerPresetsAndSinglesAreConvertedForTheirReceiver)
{
    PresetData playlist;
    playlist.mId = LoaderTestId("Live", 60);
    playlist.mId.mMode = 1;
    playlist.mId.mPlaylistPreset = 3;
    playlist.mChildren = {LoaderTestId("Bass", 48), LoaderTestId("Pad", 12)};
    playlist.mChildGroups.resize(2);
    playlist.mValues = {{"_Slot1_A", 0.3f}, {"_Slot2_A", 0.9f}};
    const std::string ownPart = Write(playlist, "Live");
    std::swap(playlist.mChildren[0], playlist.mChildren[1]);
    playlist.mId.mName = "Other";
    const std::string otherPart = Write(playlist, "Other");

    PresetData single;
    ASSERT_EQ(Loader().InitPresetToLoad(Request(ownPart, 0, 48), single, false), PresetLoader::kPrepared);
    EXPECT_EQ(single.mId.mInstrumentId, 48);
    EXPECT_EQ(single.mId.mName, "Bass");
    EXPECT_EQ(single.mValues.at("A"), 0.3f);
    PresetData refused;
    EXPECT_EQ(Loader().InitPresetToLoad(Request(otherPart, 0, 48), refused, false), PresetLoader::kReadFailed);
    EXPECT_FALSE(Loader().IsInProgress());

    // A single loaded into a preset-player receiver becomes part 1 of a multi.
    PresetData plain;
    plain.mId = LoaderTestId("Plain", 48, "3.1.1.1188");
    plain.mValues = {{"A", 0.4f}};
    const std::string plainFile = Write(plain, "Plain");
    PresetData multi;
    ASSERT_EQ(Loader().InitPresetToLoad(Request(plainFile, 0, 60), multi, false), PresetLoader::kPrepared);
    EXPECT_EQ(multi.mId.mInstrumentId, 60);
    ASSERT_EQ(multi.mChildren.size(), 2u);
    EXPECT_EQ(multi.mChildren[0].mName, "Plain");
    EXPECT_EQ(multi.mValues.at("_Slot1_A"), 0.4f);
    EXPECT_EQ(multi.mValues.count(kFx1SelectorName), 1u);
    // Into part 2 it becomes that part.
    PresetData part;
    ASSERT_EQ(Loader().InitPresetToLoad(Request(plainFile, 2, 60), part, false), PresetLoader::kPrepared);
    ASSERT_EQ(part.mChildren.size(), 2u);
    EXPECT_EQ(part.mChildren[1].mName, "Plain");
    EXPECT_EQ(part.mId.mMode, 1);
    EXPECT_EQ(part.mValues.at("_Slot2_A"), 0.4f);
}

TEST_F(PresetLoaderTest, TheLastLoadedPathFollowsWholePresetLoads)
{
    PresetData plain;
    plain.mId = LoaderTestId("Plain", 48, "3.1.1.1188");
    plain.mValues = {{"A", 0.8f}};
    const std::string file = Write(plain, "Plain");
    EXPECT_EQ(Loader().LoadFromInfo(Request(file, 0)), PresetLoader::kPrepared);
    EXPECT_EQ(Loader().GetLastLoadedPath(), file);
    EXPECT_EQ(mParams.at("A"), 0.8f);
    EXPECT_EQ(mManager.GetCurrentPreset().mId.mName, "Plain");
    EXPECT_FALSE(Loader().IsInProgress());
    // A missing file does not pass its checks: the last path stays.
    EXPECT_EQ(Loader().LoadFromInfo(Request((mFolder / "gone").string(), 0)), PresetLoader::kFileMissing);
    EXPECT_EQ(Loader().GetLastLoadedPath(), file);

    // A record without name or pack is not loaded, and the request ends.
    PresetData nameless = plain;
    nameless.mId.mPackName.clear();
    PresetData record;
    ASSERT_EQ(Loader().InitPresetToLoad(Request(file, 0), record, false), PresetLoader::kPrepared);
    EXPECT_TRUE(Loader().LoadInitializedPreset(Request(file, 0), record));
    ASSERT_EQ(Loader().InitPresetToLoad(Request(file, 0), record, false), PresetLoader::kPrepared);
    EXPECT_FALSE(Loader().LoadInitializedPreset(Request(file, 0), nameless));
    EXPECT_FALSE(Loader().IsInProgress());
}
