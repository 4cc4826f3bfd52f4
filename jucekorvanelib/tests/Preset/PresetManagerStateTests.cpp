// The preset manager's state: the identity and part model of the edited preset, the modified
// flag, notifications to listeners, conversions between single and multi, and the base load
// through a parameter wrapper.

#include "Preset/standalone/BasicPresetManager.h"
#include "Preset/files/PresetFiles.h"
#include "Preset/records/PresetSlotConversions.h"
#include "PresetMapWrapper.h"
#include "testing/UniqueFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace Korvane::JuceKorvaneLib;

namespace
{
/// Records what a manager tells its listeners.
class NotificationRecorder : public IPresetManager::IListener
{
public:
    void OnPresetManagerStateChanged() override { mHeard.push_back("state"); }
    void OnCurrentPresetChanged() override { mHeard.push_back("changed"); }
    void OnCurrentPresetModified(const PresetDataId& element, int part, int child) override
    {
        mHeard.push_back("modified " + element.mName + " " + std::to_string(part) + " " + std::to_string(child));
    }
    std::vector<std::string> mHeard;
};

PresetDataId NamedPresetId(const std::string& name, int32_t instrument, int32_t mode = 0)
{
    PresetDataId id;
    id.mName = name;
    id.mPackName = "Pack";
    id.mInstrumentId = instrument;
    id.mMode = mode;
    return id;
}

class PresetManagerStateTest : public ::testing::Test
{
protected:
    PresetManagerStateTest() { mManager.AddListener(&mRecorder); }
    ~PresetManagerStateTest() override { mManager.RemoveListener(&mRecorder); }
    PresetData& Current() { return mManager.GetCurrentPreset(); }

    std::map<std::string, float> mParams;
    BasicPresetManager mManager {std::make_unique<PresetMapWrapper>(mParams)};
    NotificationRecorder mRecorder;
};
} // namespace

TEST_F(PresetManagerStateTest, SetCurrentPresetIdMakesTwoPartInstrumentsSinglesWithTheIdAsFirstChild)
{
    struct Case
    {
        int32_t idInstrument;
        int32_t idMode;
        unsigned target;
        int32_t instrument;
        int32_t mode;
        std::size_t children;
    };
    const std::vector<Case> cases {
        {12, 0, 50, 50, 0, 2}, // a plain single becomes a single of the two-part instrument
        {1, 1, 60, 60, 1, 0},  // a multi of a two-part instrument only changes instrument
        {12, 0, 12, 12, 0, 0}, // another instrument: only the id is copied
    };
    for (const Case& c : cases)
    {
        Current() = PresetData();
        mManager.SetCurrentPresetId(NamedPresetId("Lead", c.idInstrument, c.idMode), c.target);
        EXPECT_EQ(Current().mId.mInstrumentId, c.instrument) << c.target;
        EXPECT_EQ(Current().mId.mMode, c.mode) << c.target;
        ASSERT_EQ(Current().mChildren.size(), c.children) << c.target;
        if (c.children == 2)
        {
            EXPECT_EQ(Current().mChildren[0].mName, "Lead");
            EXPECT_EQ(Current().mChildren[1], PresetDataId());
        }
    }
    EXPECT_TRUE(mRecorder.mHeard.empty());
    EXPECT_FALSE(mManager.IsModified());
}

TEST_F(PresetManagerStateTest, AMultiPresetMergedIntoAPartKeepsTheOtherPartAndTheModifiedFlag)
{
    PresetData current;
    current.mId = NamedPresetId("Whole", 60, 1);
    current.mChildren = {NamedPresetId("One", 48), NamedPresetId("Two", 48)};
    current.mValues = {{"_Slot1_Cutoff", 0.1f}, {"_Slot2_Cutoff", 0.2f}, {"Master", 0.3f}};
    mManager.SetCurrentPreset(current, 0);
    mManager.MarkCurrentPresetModified(0);
    mRecorder.mHeard.clear();

    PresetData part;
    part.mId = NamedPresetId("Other", 60, 1);
    part.mChildren = {NamedPresetId("Unused", 48), NamedPresetId("New Two", 13)};
    part.mValues = {{"_Slot2_Cutoff", 0.9f}};
    mManager.SetCurrentPreset(part, 2);
    EXPECT_EQ(Current().mValues.at("_Slot1_Cutoff"), 0.1f);
    EXPECT_EQ(Current().mValues.at("_Slot2_Cutoff"), 0.9f);
    EXPECT_EQ(Current().mChildren.at(1).mName, "New Two");
    EXPECT_EQ(Current().mId.mInstrumentPart2, 13);
    EXPECT_EQ(Current().mId.mName, "Whole");
    EXPECT_TRUE(mManager.IsModified());
    EXPECT_EQ(mRecorder.mHeard, (std::vector<std::string> {"changed"}));
    EXPECT_EQ(Current().mId.mInstrumentVersion, "v60") << "versions are stamped";
}

TEST_F(PresetManagerStateTest, ModificationsNameTheirElementAndInvalidIndicesChangeNothing)
{
    PresetData current;
    current.mId = NamedPresetId("Whole", 60, 1);
    current.mChildren = {NamedPresetId("One", 48, 1), NamedPresetId("Two", 48)};
    current.mChildGroups = {{NamedPresetId("Voice", 13)}, {}};
    mManager.SetCurrentPreset(current, 0);
    mRecorder.mHeard.clear();

    mManager.MarkPresetElementModified(5, 3, 0); // no part 3: flag only
    EXPECT_TRUE(mManager.IsModified());
    mManager.MarkPresetElementModified(5, 1, 0); // a multi child: its group entry
    mManager.MarkPresetElementModified(5, 2, 0); // a single child: the child itself
    mManager.MarkPresetElementModified(5, 0, 1); // the whole multi: child 1
    mManager.RenameChild("Renamed", 0, 2);       // no child 2
    mManager.RenameChild("Renamed", 0, 1);
    mManager.SetCurrentChildren({NamedPresetId("Only", 48)});
    EXPECT_EQ(mRecorder.mHeard, (std::vector<std::string> {"modified Voice 1 0", "modified Two 2 -1",
                                                           "modified Two 0 1", "modified Renamed 0 1",
                                                           "modified Whole 0 -1"}));
    EXPECT_EQ(Current().mChildren.size(), 1u);
}

TEST_F(PresetManagerStateTest, AListenerThatLeftHearsNothingMore)
{
    auto other = std::make_unique<NotificationRecorder>();
    mManager.AddListener(other.get());
    mManager.MarkCurrentPresetModified(0);
    mManager.RemoveListener(other.get());
    other.reset();
    mManager.PostNotification(IPresetManager::kStateChanged);
    EXPECT_EQ(mRecorder.mHeard, (std::vector<std::string> {"modified  0 -1", "state"}));
}

TEST_F(PresetManagerStateTest, TheBaseLoadWritesTheValuesAndMakesThePresetCurrentOrChangesNothing)
{
    PresetData preset;
    preset.mId = NamedPresetId("Lead", 48);
    preset.mValues = {{"A", 0.25f}, {"_Slot1_A", 0.75f}};
    mManager.MarkCurrentPresetModified(0);
    ASSERT_TRUE(mManager.Load(preset, PresetToLoadInfo()));
    EXPECT_EQ(mParams, (std::map<std::string, float> {{"A", 0.25f}, {"B", 0.5f}, {"_Slot1_A", 0.75f}}));
    EXPECT_EQ(Current().mId.mName, "Lead");
    EXPECT_FALSE(mManager.IsModified());
    EXPECT_EQ(mManager.GetCurrentPresetData().mValues, (std::map<std::string, float> {{"A", 0.25f}, {"B", 0.5f}, {"_Slot1_A", 0.75f}}));

    PresetData refused = preset;
    refused.mId.mName = "Refused";
    refused.mValues["refuse"] = 1.0f;
    EXPECT_FALSE(mManager.Load(refused, PresetToLoadInfo()));
    EXPECT_EQ(Current().mId.mName, "Lead");
    EXPECT_EQ(mManager.GetParamName(1), "Name of B");
    EXPECT_EQ(mManager.GetPartParamIds(0).size(), 3u);
}

TEST_F(PresetManagerStateTest, ConversionsGiveMultisTheirChildCountAndSinglesTheRemainingName)
{
    const std::vector<std::pair<int32_t, std::size_t>> childCounts {{13, 12}, {26, 10}, {7, 2}, {48, 0}};
    for (const auto& [instrument, count] : childCounts)
    {
        PresetData single;
        single.mId = NamedPresetId("Single", instrument);
        mManager.SetCurrentPreset(single, 0);
        mManager.ConvertCurrentEditedPresetFromSingleToMulti(false);
        EXPECT_EQ(Current().mChildren.size(), count) << instrument;
        EXPECT_EQ(Current().mId.mMode, 1) << instrument;
        EXPECT_EQ(Current().mChildGroups.size(), count) << instrument;
    }
    for (const auto& [removed, name] : std::vector<std::pair<int, std::string>> {{2, "A"}, {1, "B"}})
    {
        PresetData multi;
        multi.mId = NamedPresetId("Multi", 60, 1);
        multi.mChildren = {NamedPresetId("A", 48), NamedPresetId("B", 48)};
        mManager.SetCurrentPreset(multi, 0);
        ASSERT_TRUE(mManager.ConvertCurrentPresetToSingle(removed));
        EXPECT_EQ(Current().mId.mName, name);
        EXPECT_EQ(Current().mId.mMode, 0);
    }
    PresetData three;
    three.mId = NamedPresetId("Three", 13, 1);
    three.mChildren = {NamedPresetId("A", 48), NamedPresetId("B", 48), NamedPresetId("C", 48)};
    mManager.SetCurrentPreset(three, 0);
    mManager.ConvertCurrentPresetToSingle(2);
    EXPECT_EQ(Current().mId.mName, "Three");
}

TEST_F(PresetManagerStateTest, ALoadedPresetFileIsMigratedOnceWhateverItsReadOption)
{
    const std::filesystem::path folder = QnxTest::UniqueTempFolder("qnx_migrate_once_");
    const std::filesystem::path file = folder / "Old";
    PresetData old;
    old.mId = NamedPresetId("Old", 51);
    old.mId.mInstrumentVersion = "0.90.1.B";
    old.mValues["FX1_Compressor_InputGain"] = 0.6f;
    ASSERT_TRUE(WritePresetFile(file, old));
    for (int readOption : {0, 1, 2, 3})
    {
        PresetToLoadInfo info;
        info.mPath = file.string();
        info.mReadOptions = readOption;
        PresetData read;
        ASSERT_EQ(mManager.GetPresetLoader().InitPresetToLoad(info, read, false), PresetLoader::kPrepared);
        EXPECT_NEAR(read.mValues.at("FX1_Compressor_InputGain"), 0.7f, 1e-6f) << readOption;
        EXPECT_EQ(read.mId.mInstrumentVersion, "0.90.1.B") << "the stored version stays";
    }
    std::filesystem::remove_all(folder);
}
