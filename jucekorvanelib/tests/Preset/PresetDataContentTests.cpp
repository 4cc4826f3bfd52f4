// Whole-record operations on presets: the save skeleton, content comparison, usage-event
// descriptions, macro clean-ups and the preset player's version stamp.

#include "Preset/vocabulary/InstrumentNames.h"
#include "Preset/records/PresetData.h"
#include "Preset/files/PresetFolders.h"

#include <testing/LogCapture.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace Korvane::JuceKorvaneLib;

namespace
{
PresetDataId ContentId(const std::string& name, int32_t instrument = 0, int32_t mode = 0)
{
    PresetDataId id;
    id.mName = name;
    id.mPackName = "Pack";
    id.mInstrumentId = instrument;
    id.mMode = mode;
    return id;
}

PresetData ContentSource(std::size_t children, int32_t mode)
{
    PresetData source;
    source.mId = ContentId("Source", 60, mode);
    source.mValues["A"] = 0.5f;
    source.mTextValues["T"] = "t";
    for (std::size_t i = 0; i < children; ++i)
        source.mChildren.push_back(ContentId("Child" + std::to_string(i), 12, 1));
    return source;
}

std::string ContentTarget(int32_t id)
{
    std::string text(4, '\0');
    std::memcpy(text.data(), &id, 4);
    return text;
}
} // namespace

TEST(PresetDataCopyWithIdInSlotTest, TheSkeletonTakesTheNewIdWhereTheSlotSays)
{
    struct Case
    {
        const char* what;
        std::size_t sourceChildren;
        int32_t sourceMode;
        int32_t newMode;
        unsigned slot;
        unsigned instrument;
        int32_t instrumentOut;
        int32_t modeOut;
        std::size_t childrenOut;
        int32_t childInstrument; // of the last child
        int32_t childMode;
    };
    const std::vector<Case> cases {
        {"own synthesizer", 2, 1, 1, 0, 48, 48, 1, 2, 12, 1},
        {"voices made to 12", 2, 0, 1, 0, 13, 13, 1, 12, 13, 0},
        {"26 always multi of 10", 12, 0, 0, 0, 26, 26, 1, 10, 26, 0},
        {"60 keeps its children", 3, 0, 1, 0, 60, 60, 1, 2, 12, 1},
        {"single gets no count", 2, 0, 0, 0, 13, 13, 0, 2, 12, 1},
    };
    for (const Case& c : cases)
    {
        PresetData source = ContentSource(c.sourceChildren, c.sourceMode);
        PresetDataId id = ContentId("New", 5, c.newMode);
        id.mRuntimeFlag1 = id.mRuntimeFlag2 = true;
        const PresetData copy = PresetData::CopyWithIdInSlot(id, source, c.slot, c.instrument);
        EXPECT_TRUE(copy.mValues.empty() && copy.mTextValues.empty()) << c.what;
        EXPECT_EQ(copy.mId.mName, "New") << c.what;
        EXPECT_EQ(copy.mId.mInstrumentId, c.instrumentOut) << c.what;
        EXPECT_EQ(copy.mId.mMode, c.modeOut) << c.what;
        EXPECT_FALSE(copy.mId.mRuntimeFlag1 || copy.mId.mRuntimeFlag2) << c.what;
        ASSERT_EQ(copy.mChildren.size(), c.childrenOut) << c.what;
        EXPECT_EQ(copy.mChildren.back().mInstrumentId, c.childInstrument) << c.what;
        EXPECT_EQ(copy.mChildren.back().mMode, c.childMode) << c.what;
    }

    // A slot of a single source: the preset player's preset with the id in that child too.
    const PresetData part = PresetData::CopyWithIdInSlot(ContentId("Part", 48), ContentSource(2, 0), 2, 48);
    EXPECT_EQ(part.mId.mName, "Part");
    EXPECT_EQ(part.mId.mInstrumentId, 60);
    EXPECT_EQ(part.mChildren[1].mName, "Part");
    EXPECT_EQ(part.mChildren[0].mName, "Child0");
    // A multi source keeps its own id.
    EXPECT_EQ(PresetData::CopyWithIdInSlot(ContentId("Part"), ContentSource(2, 1), 1, 48).mId.mName, "Source");
    EXPECT_THROW(PresetData::CopyWithIdInSlot(ContentId("Part"), ContentSource(2, 0), 3, 48), std::out_of_range);
}

TEST(PresetDataIsSameContentTest, ValuesMatchWithinAToleranceAndEverythingElseExactly)
{
    PresetData a = ContentSource(2, 1);
    PresetData b = a;
    EXPECT_TRUE(PresetData::IsSameContent(a, b));
    b.mValues["A"] = 0.500009f;
    EXPECT_TRUE(PresetData::IsSameContent(a, b));
    {
        QnxTest::LogCapture log({"preset"});
        b.mValues["A"] = 0.50002f;
        EXPECT_FALSE(PresetData::IsSameContent(a, b));
        EXPECT_TRUE(log.Contains("Preset are different A : 0.5 =/= A : 0.50002")) << log.All();
    }
    const auto differs = [&](void (*change)(PresetData&)) {
        PresetData c = a;
        change(c);
        return !PresetData::IsSameContent(a, c);
    };
    EXPECT_TRUE(differs([](PresetData& p) { p.mValues["Extra"] = 0.0f; }));
    EXPECT_TRUE(differs([](PresetData& p) { p.mTextValues["T"] = "u"; }));
    EXPECT_TRUE(differs([](PresetData& p) { p.mChildren.pop_back(); }));
    EXPECT_TRUE(differs([](PresetData& p) { p.mChildren[0].mName = "Other"; }));
    EXPECT_TRUE(differs([](PresetData& p) { p.mChildGroups = {{ContentId("G")}}; }));
    EXPECT_TRUE(differs([](PresetData& p) { p.mId.mComment = "c"; }));
}

TEST(PresetDataIdEventJsonTest, UserPresetsTellTheirNamesAndFactoryPresetsOnlyTheirPath)
{
    PresetDataId user = ContentId("Lead", 102);
    user.mType = "Keys";
    const nlohmann::json event = PresetDataId::ToEventJson(user, true);
    EXPECT_EQ(event, (nlohmann::json {{"path", GetPresetFolderPath(user)},
                                      {"preset_name", "Lead"},
                                      {"type_name", "Keys"},
                                      {"instrument_name", ""},
                                      {"preset_modified", "1"}}));
    PresetDataId factory = user;
    factory.mIsFactory = true;
    EXPECT_EQ(PresetDataId::ToEventJson(factory, false), (nlohmann::json {{"path", GetPresetFolderPath(factory)}}));
}

TEST(PresetDataMacroTest, RemovalKeepsWhatItsFlagsProtect)
{
    PresetData preset;
    preset.mId.mInstrumentId = 60;
    preset.mValues["__Macro1"] = 0.3f;
    preset.mTextValues["__Macro1_Name"] = "Bright";
    preset.mTextValues["Macro1_Mapped3"] = ContentTarget(7);
    preset.mValues["Macro1_Amount3"] = 0.5f;
    preset.mTextValues["Macro1_Mapped4"] = ContentTarget(-1);
    preset.mValues["Macro1_Env4_PointX2"] = 1.0f;
    preset.mValues["Macro1_Amount5"] = 0.5f;
    preset.mTextValues["__Mapped__3"] = ContentTarget(9);
    preset.mValues["Macro3_Amount1"] = 0.1f;
    preset.mValues["_Slot1_Macro1_Amount1"] = 0.2f;

    PresetData unmapped = preset;
    EXPECT_TRUE(unmapped.RemoveMacrosParameters(0, true, 0, false));
    EXPECT_EQ(unmapped.mValues.count("__Macro1"), 1u);
    EXPECT_EQ(unmapped.mTextValues.count("__Macro1_Name"), 1u);
    EXPECT_EQ(unmapped.mTextValues.count("Macro1_Mapped3"), 1u);
    EXPECT_EQ(unmapped.mValues.count("Macro1_Amount3"), 1u);
    EXPECT_EQ(unmapped.mTextValues.count("Macro1_Mapped4"), 0u);
    EXPECT_EQ(unmapped.mValues.count("Macro1_Env4_PointX2"), 0u);
    EXPECT_EQ(unmapped.mValues.count("Macro1_Amount5"), 0u);
    EXPECT_EQ(unmapped.mTextValues.count("__Mapped__3"), 1u);
    EXPECT_EQ(unmapped.mValues.count("_Slot1_Macro1_Amount1"), 1u);

    PresetData single = preset;
    EXPECT_TRUE(single.RemoveMacrosParameters(0, false, 2, true));
    EXPECT_EQ(single.mValues.count("Macro3_Amount1"), 0u);
    EXPECT_EQ(single.mValues.count("__Macro1"), 1u);
    EXPECT_EQ(single.mTextValues.count("__Mapped__3"), 1u);
    EXPECT_FALSE(single.RemoveMacrosParameters(0, false, 4, true)) << "index 4 is refused";

    PresetData part = preset;
    EXPECT_TRUE(part.RemoveMacrosParameters(1, false, 0, false));
    EXPECT_EQ(part.mValues.count("_Slot1_Macro1_Amount1"), 0u);
    EXPECT_EQ(part.mValues.size(), preset.mValues.size() - 1);

    PresetData all = preset;
    EXPECT_TRUE(all.RemoveMacrosParameters(0, false, 0, false));
    EXPECT_EQ(all.mValues, (std::map<std::string, float> {{"_Slot1_Macro1_Amount1", 0.2f}}));
    EXPECT_TRUE(all.mTextValues.empty());
    EXPECT_FALSE(all.RemoveMacrosParameters(0, false, 0, false)) << "nothing left to erase";
}

TEST(PresetDataMacroTest, DefaultNamesAndRangesBackInsideZeroToOne)
{
    PresetData preset;
    EXPECT_TRUE(preset.SetDefaultMacroNames(5, true));
    EXPECT_TRUE(preset.mTextValues.empty());
    EXPECT_TRUE(preset.SetDefaultMacroNames(2, true));
    EXPECT_EQ(preset.mTextValues, (std::map<std::string, std::string> {{"__Macro3_Name", "Time"}}));
    EXPECT_TRUE(preset.SetDefaultMacroNames(0, false));
    EXPECT_EQ(preset.mTextValues.at("__Macro1_Name"), "Brightness");
    EXPECT_EQ(preset.mTextValues.at("__Macro4_Name"), "Movement");

    struct Case
    {
        const char* what;
        float lo;
        float pointX2;
        bool secondMapping;
        bool changed;
        float value;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Case> cases {
        {"range -0.5..1", -0.5f, 1.0f, false, true, 0.25f},
        {"two mappings", -0.5f, 1.0f, true, false, 0.5f},
        {"bent envelope", -0.5f, 0.8f, false, false, 0.5f},
        {"inside", 0.2f, 1.0f, false, false, 0.5f},
        {"NaN start", nan, 1.0f, false, true, 0.5f},
    };
    for (const Case& c : cases)
    {
        PresetData p;
        p.mId.mInstrumentId = 60;
        p.mValues["_Slot1___Macro2"] = 0.5f;
        p.mTextValues["_Slot1_Macro2_Mapped1"] = ContentTarget(3);
        if (c.secondMapping)
            p.mTextValues["_Slot1_Macro2_Mapped2"] = ContentTarget(4);
        p.mValues["_Slot1_Macro2_MinValue1"] = c.lo;
        p.mValues["_Slot1_Macro2_Env1_PointX2"] = c.pointX2;
        EXPECT_EQ(p.NormalizeMacroRanges(), c.changed) << c.what;
        EXPECT_FLOAT_EQ(p.mValues.at("_Slot1___Macro2"), c.value) << c.what;
        if (c.changed)
        {
            EXPECT_EQ(p.mValues.at("_Slot1_Macro2_MinValue1"), 0.0f) << c.what;
            EXPECT_EQ(p.mValues.count("_Slot1_Macro2_MaxValue1"), 0u) << "absent stays absent";
        }
    }
    // Only the preset player's parts are visited beside the preset's own macros.
    PresetData other;
    other.mId.mInstrumentId = 12;
    other.mValues["_Slot1_Macro2_MinValue1"] = -1.0f;
    EXPECT_FALSE(other.NormalizeMacroRanges());
}

TEST(PresetPlayerVersionTest, OnlyThePresetPlayersFactoryPresetsGetAFirstVersion)
{
    PresetDataId user = ContentId("User", 60);
    StampPresetPlayerVersion(60, user, false);
    EXPECT_TRUE(user.mTSVersionFirst.empty() && user.mTSVersionLast.empty());
    StampPresetPlayerVersion(60, user, true);
    EXPECT_TRUE(user.mTSVersionFirst.empty());
    EXPECT_EQ(user.mTSVersionLast, "3.1.1.1188");

    PresetDataId factory = ContentId("Factory", 60);
    factory.mIsFactory = true;
    factory.mTSVersionFirst = "2.0";
    StampPresetPlayerVersion(60, factory, true);
    EXPECT_EQ(factory.mTSVersionFirst, "2.0");
    EXPECT_EQ(factory.mTSVersionLast, "3.1.1.1188");
    PresetDataId fresh = ContentId("Fresh", 60);
    fresh.mIsFactory = true;
    StampPresetPlayerVersion(60, fresh, false);
    EXPECT_EQ(fresh.mTSVersionFirst, "3.1.1.1188");

    PresetDataId elsewhere = ContentId("Other", 48);
    elsewhere.mIsFactory = true;
    StampPresetPlayerVersion(48, elsewhere, true);
    EXPECT_TRUE(elsewhere.mTSVersionFirst.empty() && elsewhere.mTSVersionLast.empty());
}
