// The preset library's fixed vocabulary: the word lists and their translations, the instrument
// table's side maps and variation enumeration, folder names and factory packs, the validator's
// findings.

#include "Preset/vocabulary/InstrumentNames.h"
#include "Preset/vocabulary/InstrumentTable.h"
#include "Preset/vocabulary/PresetLibraryNames.h"
#include "Preset/files/PresetPackValidation.h"
#include "Preset/files/PresetValidation.h"
#include "Preset/vocabulary/PresetVocabulary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace Korvane::JuceKorvaneLib;

namespace PresetVocabularyTests
{
std::vector<std::string> Keys(const WordListMap& map)
{
    std::vector<std::string> keys;
    for (const auto& [key, words] : map)
        keys.push_back(key);
    return keys;
}
} // namespace PresetVocabularyTests

TEST(PresetVocabulary, ListsHaveTheirSizesAndOrders)
{
    EXPECT_EQ(PresetVocabularyTests::Keys(InstrumentTypes()),
              (std::vector<std::string> {"Bass", "Brass & Winds", "Custom", "Drums", "Electric Piano", "Keys", "Lead",
                                         "Organ", "Pad", "Piano", "Sequence", "Sound Effects", "Strings", "Template",
                                         "Vocal"}));
    EXPECT_EQ(InstrumentTypeOrder().size(), 15u);
    EXPECT_EQ(InstrumentTypeOrder().front(), "Bass");
    EXPECT_EQ(InstrumentTypeOrder().back(), "Template");
    EXPECT_EQ(EffectTypes().size(), 18u);
    EXPECT_EQ(InstrumentTypes().at("Lead").size(), 9u);
    EXPECT_EQ(InstrumentTypes().at("Drums").size(), 11u);
    EXPECT_TRUE(InstrumentTypes().at("Template").empty());
    EXPECT_TRUE(EffectTypes().at("Custom").empty());

    const struct
    {
        const WordListMap& map;
        const char* category;
        std::size_t size;
    } sizes[] = {
        {InstrumentCharacteristics(), "Characteristics", 46}, {InstrumentCharacteristics(), "Styles", 25},
        {InstrumentCharacteristics(), "Genres", 51},          {EffectCharacteristics(), "Characteristics", 39},
        {EffectCharacteristics(), "Styles", 27},              {EffectCharacteristics(), "Genres", 51},
    };
    for (const auto& c : sizes)
        EXPECT_EQ(c.map.at(c.category).size(), c.size) << c.category;
    EXPECT_EQ(InstrumentCharacteristics().size(), 3u);

    const auto& words = InstrumentCharacteristics().at("Characteristics");
    EXPECT_NE(std::find(words.begin(), words.end(), " Ad Libs"), words.end());
    EXPECT_EQ(std::find(words.begin(), words.end(), "Ad Libs"), words.end());
    EXPECT_EQ(LegacyCharacteristics().size(), 23u);
    EXPECT_EQ(LegacyCharacteristics().front(), "Vintage Factory");
    EXPECT_EQ(CharacteristicAliases().size(), 14u);
    EXPECT_EQ(LegacyTypeAliases().size(), 6u);
    EXPECT_EQ(HardwareCategories().size(), 11u);
    EXPECT_EQ(GetHardwareCategoryName(8), "SFX");
    EXPECT_EQ(GetHardwareCategoryName(11), "");
    EXPECT_EQ(GetHardwareCategoryName(-1), "");
}

TEST(PresetVocabulary, TranslatesTheOlderGeneration)
{
    EXPECT_EQ(FindTypeOfSubtype(44, "Doubler"), std::make_pair(std::string("Delay"), true));
    EXPECT_EQ(FindTypeOfSubtype(44, "Enhancer"), std::make_pair(std::string("Other"), true));
    EXPECT_EQ(FindTypeOfSubtype(48, "Vocoder"), std::make_pair(std::string("Vocal"), true));
    EXPECT_EQ(FindTypeOfSubtype(500, "Vocoder"), std::make_pair(std::string("Vocal"), true));
    EXPECT_EQ(FindTypeOfSubtype(48, "Nothing"), std::make_pair(std::string(), false));

    EXPECT_EQ(TranslateLegacyType("SFX"), "Sound Effects");
    EXPECT_EQ(TranslateLegacyType("Pad"), "Pad");
    EXPECT_EQ(TranslateLegacySubtype("Piano", "Grand Piano"), "Acoustic Grand");
    EXPECT_EQ(TranslateLegacySubtype("Lead", "Grand Piano"), "Grand Piano");
    EXPECT_EQ(TranslateLegacyCharacteristics({"Long", "Sequence", "Sequence/Loop"}),
              std::vector<std::string> {"Sequence/Loop"});
    EXPECT_EQ(TranslateLegacyCharacteristics({"Hip Hop / Trap", "Warm"}),
              (std::vector<std::string> {"Hip Hop/Trap", "Warm"}));
    EXPECT_EQ(FindLegacySubtype("Bass", {"Soft", "Digital", "Dark"}), "Digital Bass");
    EXPECT_EQ(FindLegacySubtype("Bass", {"Soft"}), "");
    EXPECT_EQ(FindLegacySubtype("Keys", {"Dark"}), "");
}

TEST(InstrumentTableLookups, SideMapsAndNames)
{
    EXPECT_EQ(SupersededInstruments().size(), 10u);
    EXPECT_EQ(SupersededInstruments().at(28), 73u);
    EXPECT_EQ(InstrumentShortNames().size(), 10u);
    EXPECT_EQ(InstrumentRenames().size(), 3u);
    EXPECT_EQ(DefaultFxSlots().size(), 12u);
    for (const auto& [name, slots] : DefaultFxSlots())
    {
        EXPECT_GE(slots.first, 4) << name;
        EXPECT_LE(slots.second, 7) << name;
    }
    EXPECT_EQ(InstrumentVariations::Table().size(), 24u);

    const std::vector<uint32_t> effects = GetInstrumentIdsOfCategory();
    EXPECT_FALSE(effects.empty());
    for (const uint32_t id : effects)
        EXPECT_EQ(GetInstrumentInfo(id).mCategory, kInstrumentCategoryEffect);

    EXPECT_EQ(GetInstrumentNameForAlias(InstrumentShortNames().at(60)), GetInstrumentInfo(60).mName);
    EXPECT_EQ(GetInstrumentNameForAlias("Tesserine"), "Tesserine");

    // Every full name answers its first id; other spellings answer 0.
    for (uint32_t id = 0; id < kInstrumentCount; ++id)
    {
        const std::string name = GetInstrumentName(id, true);
        EXPECT_LE(GetInstrumentIdByName(name), id) << name;
        EXPECT_EQ(GetInstrumentName(GetInstrumentIdByName(name), true), name);
    }
    EXPECT_EQ(GetInstrumentIdByName("Quartonyx Connect"), 48u);
    EXPECT_EQ(GetInstrumentIdByName("quartonyx connect"), 0u);
    EXPECT_EQ(GetInstrumentIdByName(""), 0u);
    EXPECT_EQ(GetInstrumentIdByName("Emberline Lead "), 0u) << "its only row carries the version 2";
    EXPECT_EQ(GetInstrumentIdByName("Emberline Lead 2"), 25u);
}

TEST(InstrumentTableLookups, VariationEnumeration)
{
    EXPECT_EQ(GetInstrumentVariationCount({}), 1);
    EXPECT_EQ(GetInstrumentVariationCount({"48", "48"}), 2);
    EXPECT_EQ(GetInstrumentVariationCount({"48x", " 20"}), 3);
    EXPECT_THROW(GetInstrumentVariationCount({"x48"}), std::invalid_argument);
    EXPECT_THROW(GetInstrumentVariationCount({"99999999999"}), std::out_of_range);

    const InstrumentVariationEntry entry = GetInstrumentVariationEntry({"60", "48"}, 60, 1);
    EXPECT_EQ(entry.mIndex, 2);
    EXPECT_EQ(entry.mName, GetInstrumentInfo(60).mName) << "variations are not counted";
    EXPECT_EQ(GetInstrumentVariationEntry({"60"}, 0, 0).mIndex, 0);
    EXPECT_EQ(GetInstrumentVariationEntry({"60"}, 0, 0).mName, "");
    EXPECT_EQ(GetInstrumentVariationEntry({"60"}, 48, 0).mName, "");
    EXPECT_EQ(GetInstrumentVariationEntry({"200"}, 200, 0).mIndex, 1);
}

TEST(PresetLibraryNames, FactoryPacksByInstrument)
{
    EXPECT_EQ(FactoryPackLists(48).size(), 5u);
    EXPECT_EQ(FactoryPackLists(22).size(), 7u);
    EXPECT_EQ(FactoryPackLists(66).size(), 2u);
    EXPECT_EQ(FactoryPackLists(60).size(), 8u);
    EXPECT_EQ(FactoryPackLists(60)[6], FactoryPackLists(66)[1]);
    EXPECT_EQ(FactoryPackLists(44), (std::vector<std::string> {"Factory", "Mono", "Stereo", "MonoToStereo"}));
    EXPECT_EQ(FactoryPackLists(2), (std::vector<std::string> {"Factory", "Vintage Factory"}));
    EXPECT_EQ(FactoryPackLists(102), (std::vector<std::string> {"Factory", "Vintage Factory"}));
    EXPECT_EQ(PresetRootFolders(), (std::vector<std::string> {"Factory", "User"}));
}

TEST(PresetValidation, TablesAndNames)
{
    EXPECT_EQ(ValidationMessages().size(), 45u);
    EXPECT_EQ(ValidationMessages().count(39), 0u);
    EXPECT_EQ(ValidationMessages().at(0), "Comment shoud start with a capital letter ");
    EXPECT_EQ(ValidationMessages().at(27), "The preset name shouldn't contain the word \"Moog\"");
    EXPECT_EQ(ValidationFixMessages().size(), 5u);
    EXPECT_EQ(SoundDesignerNames().size(), 254u);
    EXPECT_EQ(SoundDesignerNames().count("Korvane"), 1u);
    EXPECT_EQ(TributeNames().size(), 66u);
    for (const std::string& name : TributeNames())
        EXPECT_EQ(name.substr(name.size() - 8), " Tribute");
    EXPECT_EQ(AcceptedPackNames().at(26).size(), 32u);
    EXPECT_EQ(AcceptedPackNames().at(22).size(), 5u);
}

TEST(PresetValidation, RemovingAFixedFindingUpdatesTheSamePresetOnly)
{
    PresetCheckResultContainer results;
    results.mRootFolder = "/lib";
    PresetData preset;
    preset.mId.mName = "Old";
    for (const int32_t code : {10, 11, 15, 20})
        results.AddEntry(code, "m" + std::to_string(code), preset, 7);
    results.AddEntry(20, "other", preset, 8);
    results.AddEntry(12, "c", preset, 9);

    PresetCheckResult fixed = results.mResultsByCode.at(10)[0];
    fixed.mPreset.mId.mName = "New";
    results.RemoveEntry(fixed);
    results.UpdateFixedPreset(fixed, "/lib/new");

    EXPECT_EQ(results.mResultsByCode.count(10), 0u) << "an emptied code leaves the map";
    EXPECT_EQ(results.mResultsByCode.at(11)[0].mFilePath, "/lib/new");
    EXPECT_EQ(results.mResultsByCode.at(11)[0].mTargetPath, "/lib/new");
    EXPECT_EQ(results.mResultsByCode.at(11)[0].mPreset.mId.mName, "New");
    EXPECT_EQ(results.mResultsByCode.at(20)[1].mPreset.mId.mName, "Old") << "another preset stays";
    EXPECT_EQ(results.mResultsByCode.at(12)[0].mPreset.mId.mName, "Old");
}

TEST(PresetValidation, CheckUnitRange)
{
    PresetData preset;
    const struct
    {
        float value;
        bool reported;
    } cases[] = {{1.000005f, false}, {-0.000005f, false}, {0.5f, false}, {1.00002f, true},
                 {-0.5f, true},      {std::numeric_limits<float>::quiet_NaN(), false}};
    PresetCheckResultContainer results;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        preset.mValues["P" + std::to_string(i)] = cases[i].value;
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const std::size_t before = results.mResultsByCode[kFindingMacroRange].size();
        results.CheckUnitRange(preset, "P" + std::to_string(i), "Macro 1", 3);
        EXPECT_EQ(results.mResultsByCode[kFindingMacroRange].size() - before, cases[i].reported ? 1u : 0u) << i;
    }
    results.CheckUnitRange(preset, "Absent", "Macro 1", 3);
    ASSERT_EQ(results.mResultsByCode[kFindingMacroRange].size(), 2u);
    EXPECT_EQ(results.mResultsByCode[kFindingMacroRange][1].mMessage, "P4 -0.500000 in Macro 1");
    EXPECT_EQ(results.mResultsByCode[kFindingMacroRange][1].mIndex, 3);
}
