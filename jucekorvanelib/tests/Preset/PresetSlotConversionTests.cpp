// The preset player's two-part presets: a single put into a slot and taken out again, slots
// replaced and cleared, child positions moved, the part fields and effect selectors derived from
// the children, and every refusal leaving the record as it was.

#include "Preset/vocabulary/InstrumentTable.h"
#include "Preset/files/PresetArchive.h"
#include "Preset/records/PresetData.h"
#include "Preset/records/PresetSlotConversions.h"

#include <testing/LogCapture.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Korvane::JuceKorvaneLib;

namespace
{
constexpr int32_t kOwn = static_cast<int32_t>(kOwnInstrumentId);
constexpr int32_t kPlayer = static_cast<int32_t>(kPresetPlayerInstrumentId);
const std::string kMapping = std::string(kHardwareMappedPrefix) + "3";
const std::string kUnmapped = std::string(kHardwareMappedPrefix) + "4";

int32_t MappingNumber(const PresetData& preset, const std::string& name)
{
    int32_t number = 0;
    EXPECT_TRUE(ReadHardwareMappingNumber(preset.mTextValues.at(name), number)) << name;
    return number;
}

/// A single of this synthesizer with a value, a text, a mapped and an unmapped hardware entry and
/// one child of its own.
PresetData Single(const std::string& name = "Lead")
{
    PresetData preset;
    preset.mId.mInstrumentId = kOwn;
    preset.mId.mName = name;
    preset.mId.mPackName = "Basics";
    preset.mId.mVariationIdx = 2;
    preset.mId.mInstrumentVersion = "1.4";
    preset.mValues["Cutoff"] = 0.25f;
    preset.mTextValues["Osc1_Sample"] = "kick";
    preset.mTextValues[kMapping] = WriteHardwareMappingNumber(5);
    preset.mTextValues[kUnmapped] = WriteHardwareMappingNumber(-1);
    PresetDataId child;
    child.mName = "inner";
    preset.mChildren = {child};
    preset.mChildGroups = {{}};
    return preset;
}

std::string Archived(PresetData preset)
{
    return WritePresetDataToString(preset);
}
} // namespace

TEST(PresetSlotConversion, ASinglePutIntoASlotTakesItsPrefixAndSlotTwoNumbersItsMappingsTwentyHigher)
{
    struct Case
    {
        uint32_t slot;
        int32_t mode;
        int32_t mapping;
    };
    for (const Case& c : {Case {1, 0, 5}, Case {2, 1, 25}})
    {
        SCOPED_TRACE(c.slot);
        const PresetData single = Single();
        PresetData preset = single;
        QnxTest::LogCapture log({"preset"});
        ASSERT_TRUE(ConvertPresetToTesserineSlot(preset, c.slot, c.mode));
        const std::string prefix = "_Slot" + std::to_string(c.slot) + "_";
        EXPECT_EQ(preset.mValues, (std::map<std::string, float> {{prefix + "Cutoff", 0.25f}}));
        ASSERT_EQ(preset.mTextValues.size(), 3u);
        EXPECT_EQ(preset.mTextValues.at(prefix + "Osc1_Sample"), "kick");
        EXPECT_EQ(MappingNumber(preset, prefix + kMapping), c.mapping);
        EXPECT_EQ(MappingNumber(preset, prefix + kUnmapped), -1);

        EXPECT_EQ(preset.mId.mInstrumentId, kPlayer);
        EXPECT_EQ(preset.mId.mMode, c.mode);
        EXPECT_EQ(preset.mId.mInstrumentVersion, std::to_string(GetInstrumentInfo(kPresetPlayerInstrumentId).mVersion));
        EXPECT_TRUE(log.Contains("VERSION_STRING not defined !"));
        ASSERT_EQ(preset.mChildren.size(), 2u);
        ASSERT_EQ(preset.mChildGroups.size(), 2u);
        EXPECT_EQ(preset.mChildren[c.slot - 1].mName, "Lead");
        EXPECT_EQ(preset.mChildren[c.slot - 1].mInstrumentId, kOwn);
        EXPECT_EQ(preset.mChildren[2 - c.slot].mName, "");
        ASSERT_EQ(preset.mChildGroups[c.slot - 1].size(), 1u);
        EXPECT_EQ(preset.mChildGroups[c.slot - 1][0].mName, "inner");
        EXPECT_TRUE(preset.mChildGroups[2 - c.slot].empty());
        EXPECT_EQ(c.slot == 1 ? preset.mId.mInstrumentPart1 : preset.mId.mInstrumentPart2, kOwn);
        EXPECT_EQ(c.slot == 1 ? preset.mId.mInstrumentPart1VariationIdx : preset.mId.mInstrumentPart2VariationIdx, 2);
        EXPECT_EQ(c.slot == 1 ? preset.mId.mInstrumentPart2 : preset.mId.mInstrumentPart1, 0);
    }

    // Children beyond the two slots go: the multi has exactly two, the second a default record.
    PresetData many = Single();
    many.mChildren.resize(3);
    many.mChildGroups.resize(3);
    ASSERT_TRUE(ConvertPresetToTesserineSlot(many, 1, 0));
    ASSERT_EQ(many.mChildren.size(), 2u);
    EXPECT_EQ(many.mChildGroups.size(), 2u);
    EXPECT_EQ(many.mChildGroups[0].size(), 3u);
    EXPECT_EQ(many.mChildren[1].mLegacyType, "Unknown");
    EXPECT_EQ(many.mChildren[1].mVariationIdx, -1);
}

TEST(PresetSlotConversion, ASlotTakenOutGivesBackItsSingleAndDropsEverythingElse)
{
    PresetData multi = Single();
    ASSERT_TRUE(ConvertPresetToTesserineSlot(multi, 2, 1));
    multi.mValues["_Slot1_Cutoff"] = 0.9f;
    multi.mValues[kFx1SelectorName] = 0.5f;
    multi.mValues[kFx2SelectorName] = 0.5f;
    multi.mTextValues["_Slot1_" + kMapping] = WriteHardwareMappingNumber(7);
    multi.mChildren[0].mName = "Other";

    ASSERT_TRUE(ConvertTesserineSlotToPluginSingle(multi, 2, false));
    EXPECT_EQ(multi.mValues, (std::map<std::string, float> {{"Cutoff", 0.25f}}));
    ASSERT_EQ(multi.mTextValues.size(), 3u);
    EXPECT_EQ(multi.mTextValues.at("Osc1_Sample"), "kick");
    EXPECT_EQ(MappingNumber(multi, kMapping), 5);
    EXPECT_EQ(MappingNumber(multi, kUnmapped), -1);
    EXPECT_EQ(multi.mId.mName, "Lead");
    EXPECT_EQ(multi.mId.mInstrumentId, kOwn);
    EXPECT_EQ(multi.mId.mInstrumentVersion, "1.4");
    ASSERT_EQ(multi.mChildren.size(), 1u);
    EXPECT_EQ(multi.mChildren[0].mName, "inner");
    EXPECT_EQ(multi.mChildGroups.size(), 1u);

    // The round trip through slot 1 gives the single back.
    PresetData again = Single();
    ASSERT_TRUE(ConvertPresetToTesserineSlot(again, 1, 0));
    ASSERT_TRUE(ConvertTesserineSlotToPluginSingle(again, 1, false));
    const PresetData original = Single();
    EXPECT_EQ(again.mValues, original.mValues);
    EXPECT_EQ(again.mTextValues, original.mTextValues);
    EXPECT_EQ(again.mId, original.mId);
    EXPECT_EQ(again.mId.mInstrumentId, kOwn);
    ASSERT_EQ(again.mChildren.size(), 1u);
    EXPECT_EQ(again.mChildren[0].mName, "inner");
}

TEST(PresetSlotConversion, TheKeepNameFlagKeepsTheMultisNameOnlyForAnIncompleteMulti)
{
    struct Case
    {
        const char* what;
        bool keepName;
        int32_t mode;
        int32_t part2;
        const char* name;
    };
    for (const Case& c : {Case {"complete multi", true, 1, kOwn, "Lead"}, Case {"empty part 2", true, 1, 0, "Multi"},
                          Case {"single mode", true, 0, kOwn, "Multi"}, Case {"no keep", false, 1, 0, "Lead"}})
    {
        SCOPED_TRACE(c.what);
        PresetData multi = Single();
        ASSERT_TRUE(ConvertPresetToTesserineSlot(multi, 1, c.mode));
        multi.mId.mName = "Multi";
        multi.mId.mInstrumentPart2 = c.part2;
        ASSERT_TRUE(ConvertTesserineSlotToPluginSingle(multi, 1, c.keepName));
        EXPECT_EQ(multi.mId.mName, c.name);
    }
}

TEST(PresetSlotConversion, RefusalsAreLoggedAndLeaveThePresetAsItWas)
{
    PresetData multi = Single();
    ASSERT_TRUE(ConvertPresetToTesserineSlot(multi, 1, 1));
    multi.mChildren.resize(1);
    multi.mChildGroups.resize(1);
    PresetData singleMode = Single();
    ASSERT_TRUE(ConvertPresetToTesserineSlot(singleMode, 1, 0));
    PresetData player = Single();
    player.mId.mInstrumentId = kPlayer;
    PresetData voices = Single();
    voices.mId.mInstrumentId = 13;

    struct Case
    {
        const char* message;
        PresetData preset;
        std::function<bool(PresetData&)> operation;
    };
    const std::vector<Case> cases = {
        {"Cannot load a preset on slot 0 ", Single(), [](PresetData& p) { return ConvertPresetToTesserineSlot(p, 0, 1); }},
        {"Cannot convert on slot bigger than 2 (tesserine slots nb)", Single(),
         [](PresetData& p) { return ConvertPresetToTesserineSlot(p, 3, 1); }},
        {"Cannot convert slot 0 (Not supported) - ", multi,
         [](PresetData& p) { return ConvertTesserineSlotToPluginSingle(p, 0, false); }},
        {"Can convert ONLY tesserine - ", Single(), [](PresetData& p) { return ConvertTesserineSlotToPluginSingle(p, 1, false); }},
        {"Cannot convert slot 2 as the current slot is a Single - ", singleMode,
         [](PresetData& p) { return ConvertTesserineSlotToPluginSingle(p, 2, false); }},
        {"Trying to extract slot 2 to single when preset only has 1 children - ", multi,
         [](PresetData& p) { return ConvertTesserineSlotToPluginSingle(p, 2, false); }},
        {"Cannot load a preset on slot 0 ", multi,
         [](PresetData& p) { return ReplaceTesserineSlotWithPluginSingle(p, Single(), 0); }},
        {"Cannot convert on slot bigger than 2 (tesserine slots nb)", multi,
         [](PresetData& p) { return ReplaceTesserineSlotWithPluginSingle(p, Single(), 3); }},
        {"Cannot replace a slot in a preset that is not an tesserine preset.", Single(),
         [](PresetData& p) { return ReplaceTesserineSlotWithPluginSingle(p, Single(), 1); }},
        {"Must replace an tesserine slot with a single instrument preset data source.", multi,
         [player](PresetData& p) { return ReplaceTesserineSlotWithPluginSingle(p, player, 1); }},
        {"Tesserine presets must have eMode_Multi.", singleMode,
         [](PresetData& p) { return ReplaceTesserineSlotWithPluginSingle(p, Single(), 1); }},
        {"This preset is a Single - cannot remove slot - ", multi, [](PresetData& p) { return RemoveSlot(p, 0); }},
        {"Can remove slot ONLY on tesserine - ", Single(), [](PresetData& p) { return RemoveSlot(p, 1); }},
        {"Trying to remove slot 2 when preset only has 1 children - ", multi, [](PresetData& p) { return RemoveSlot(p, 2); }},
        {"Do not convert when src and dest are identical", voices,
         [](PresetData& p) { return ConvertPresetChildXToChildY(p, 1, 1); }},
        {"Cannot convert slot when no instrument specified - ", multi,
         [](PresetData& p) { return ConvertPresetChildXToChildY(p, 0, 1); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        PresetData preset = c.preset;
        QnxTest::LogCapture log({"preset"});
        EXPECT_FALSE(c.operation(preset));
        const std::string line = log.LineWith(c.message);
        ASSERT_FALSE(line.empty()) << log.All();
        if (std::string(c.message) != "Do not convert when src and dest are identical")
        {
            EXPECT_NE(line.find(PresetData::ToDebugString(c.preset.mId)), std::string::npos) << line;
        }
        EXPECT_EQ(Archived(preset), Archived(c.preset));
        EXPECT_EQ(preset.mChildren.size(), c.preset.mChildren.size());
        EXPECT_EQ(preset.mChildGroups.size(), c.preset.mChildGroups.size());
    }
}

TEST(PresetSlotConversion, ReplacingOrRemovingASlotLeavesTheOtherSlotAndTheMode)
{
    PresetData multi = Single();
    ASSERT_TRUE(ConvertPresetToTesserineSlot(multi, 1, 1));
    ASSERT_TRUE(ReplaceTesserineSlotWithPluginSingle(multi, Single("Bass"), 2));
    multi.mValues["Master"] = 1.0f;

    PresetData pad = Single("Pad");
    pad.mId.mInstrumentId = 13;
    pad.mId.mVariationIdx = 4;
    pad.mValues = {{"Attack", 0.5f}};
    pad.mTextValues = {{kMapping, WriteHardwareMappingNumber(5)}};
    ASSERT_TRUE(ReplaceTesserineSlotWithPluginSingle(multi, pad, 2));
    EXPECT_EQ(multi.mId.mMode, 1);
    EXPECT_EQ(multi.mChildren[0].mName, "Lead");
    EXPECT_EQ(multi.mChildren[1].mName, "Pad");
    EXPECT_EQ(multi.mId.mInstrumentPart1, kOwn);
    EXPECT_EQ(multi.mId.mInstrumentPart2, 13);
    EXPECT_EQ(multi.mId.mInstrumentPart2VariationIdx, 4);
    EXPECT_EQ(multi.mValues, (std::map<std::string, float> {{"Master", 1.0f}, {"_Slot1_Cutoff", 0.25f}, {"_Slot2_Attack", 0.5f}}));
    EXPECT_EQ(multi.mTextValues.count("_Slot2_Osc1_Sample"), 0u) << "the slot's former parameters go";
    EXPECT_EQ(MappingNumber(multi, "_Slot2_" + kMapping), 5) << "a replacement copies mappings as they are";
    EXPECT_EQ(MappingNumber(multi, "_Slot1_" + kMapping), 5);

    ASSERT_TRUE(RemoveSlot(multi, 2));
    ASSERT_EQ(multi.mChildren.size(), 2u);
    EXPECT_EQ(multi.mChildren[1].mName, "");
    EXPECT_TRUE(multi.mChildGroups[1].empty());
    EXPECT_EQ(multi.mId.mInstrumentPart2, 0);
    EXPECT_EQ(multi.mId.mInstrumentPart2VariationIdx, -1);
    EXPECT_EQ(multi.mId.mInstrumentPart1, kOwn);
    EXPECT_EQ(multi.mValues, (std::map<std::string, float> {{"Master", 1.0f}, {"_Slot1_Cutoff", 0.25f}}));
    EXPECT_EQ(multi.mTextValues.size(), 3u);
}

TEST(PresetSlotConversion, AChildsValuesMoveToAnotherPositionAndEverythingElseIsDropped)
{
    PresetData voices;
    voices.mId.mInstrumentId = 13;
    voices.mValues = {{"Voice0_Level", 0.1f}, {"Voice1_Level", 0.2f}, {"Voice2_Level", 0.3f}, {"Master", 1.0f}};
    voices.mTextValues = {{"Voice1_Wave", "saw"}, {"Voice2_Wave", "sine"}};
    ASSERT_TRUE(ConvertPresetChildXToChildY(voices, 0, 1));
    EXPECT_EQ(voices.mValues, (std::map<std::string, float> {{"Voice2_Level", 0.2f}}));
    EXPECT_EQ(voices.mTextValues, (std::map<std::string, std::string> {{"Voice2_Wave", "saw"}}));

    PresetData programs;
    programs.mId.mInstrumentId = 7;
    programs.mValues = {{"PROG2_Level", 0.3f}, {"PROG1_Level", 0.2f}};
    ASSERT_TRUE(ConvertPresetChildXToChildY(programs, 1, 0));
    EXPECT_EQ(programs.mValues, (std::map<std::string, float> {{"PROG1_Level", 0.3f}}));
}

TEST(PresetSlotConversion, PartFieldsAndEffectSelectorsComeFromTheChildren)
{
    PresetData multi;
    multi.mId.mInstrumentId = kPlayer;
    PresetDataId first;
    first.mInstrumentId = kOwn;
    first.mVariationIdx = -1;
    multi.mChildren = {first};
    multi.mChildGroups = {{}};
    multi.mId.mInstrumentPart2 = 9;
    ASSERT_TRUE(UpdateInstrumentPartsFromChildren(multi));
    EXPECT_EQ(multi.mId.mInstrumentPart1, kOwn);
    EXPECT_EQ(multi.mId.mInstrumentPart1VariationIdx, 0) << "a negative variation counts as 0";
    EXPECT_EQ(multi.mId.mInstrumentPart2, 0);
    EXPECT_EQ(multi.mId.mInstrumentPart2VariationIdx, -1) << "a missing child has none";
    EXPECT_EQ(GetSlotInstrumentId(multi, 0), kPlayer);
    EXPECT_EQ(GetSlotInstrumentId(multi, 1), kOwn);
    EXPECT_EQ(GetSlotInstrumentId(multi, 2), 0);

    ASSERT_TRUE(SetFxSelectorsFromChildren(multi));
    EXPECT_EQ(multi.mValues.at(kFx1SelectorName), 5.0f * (1.0f / 12.0f));
    EXPECT_EQ(multi.mValues.at(kFx2SelectorName), 7.0f * (1.0f / 12.0f));
    multi.mChildren[0].mInstrumentId = 0;
    ASSERT_TRUE(SetFxSelectorsFromChildren(multi));
    EXPECT_EQ(multi.mValues.at(kFx1SelectorName), 0.0f);
    EXPECT_EQ(multi.mValues.at(kFx2SelectorName), 0.0f);

    // Only the preset player's multis with children take them.
    PresetData single = Single();
    const std::string before = Archived(single);
    EXPECT_FALSE(UpdateInstrumentPartsFromChildren(single));
    EXPECT_FALSE(SetFxSelectorsFromChildren(single));
    EXPECT_EQ(Archived(single), before);
    PresetData empty;
    empty.mId.mInstrumentId = kPlayer;
    EXPECT_FALSE(SetFxSelectorsFromChildren(empty));
    EXPECT_TRUE(empty.mValues.empty());
}
