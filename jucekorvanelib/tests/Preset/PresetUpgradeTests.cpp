// Presets of older releases: the sound taxonomy derived from legacy types and words, the
// version-gated migration of their values, and the fixed repairs of factory content.

#include "Preset/records/PresetData.h"
#include "Preset/records/PresetDataId.h"
#include "Preset/vocabulary/PresetVocabulary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Korvane::JuceKorvaneLib;

namespace
{
PresetDataId Legacy(const std::string& type, std::vector<std::string> words, int32_t instrument = 3,
                    bool factory = false)
{
    PresetDataId id;
    id.mName = "Some Sound";
    id.mLegacyType = type;
    id.mLegacyList = std::move(words);
    id.mInstrumentId = instrument;
    id.mIsFactory = factory;
    return id;
}

std::string Target(uint32_t value)
{
    std::string text(4, '\0');
    for (std::size_t i = 0; i < 4; ++i)
        text[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return text;
}
} // namespace

TEST(PresetTaxonomy, TypesAndSubtypesComeFromTheLegacyTypeWordsAndInstrument)
{
    struct Case
    {
        const char* what;
        PresetDataId id;
        const char* type;
        const char* subtype;
    };
    PresetDataId named = Legacy("Bass", {"Short", "Dark"});
    named.mName = "Default";
    PresetDataId unknownType = Legacy("Bass", {});
    unknownType.mType = "Glitter";
    PresetDataId setSubtype = Legacy("Pad", {"Dark"}, 3, true);
    setSubtype.mType = "Piano";
    setSubtype.mSubtype = "Grand Piano";
    PresetDataId woodwind = Legacy("Unknown", {}, 3, true);
    woodwind.mType = "Brass & Winds";
    woodwind.mSubtype = "Woodwind";
    PresetDataId acousticWoodwind = woodwind;
    acousticWoodwind.mInstrumentId = 97;
    PresetDataId arp = Legacy("Sequence", {"Bright"});
    arp.mName = "Big ARPeggio";
    const std::vector<Case> cases {
        {"first word the table holds", Legacy("Bass", {"Short", "Dark"}), "Bass", "Plucked Bass"},
        {"named Default", named, "Bass", ""},
        {"brass with words", Legacy("Brass", {"Bright"}), "Brass & Winds", "Synth Brass"},
        {"brass without words", Legacy("Brass", {}), "Brass & Winds", ""},
        {"factory brass", Legacy("Brass", {"Bright"}, 3, true), "Brass & Winds", "Brass Synth"},
        {"factory woodwind", woodwind, "Brass & Winds", "Winds Synth"},
        {"factory woodwind, acoustic", acousticWoodwind, "Brass & Winds", "Winds Acoustic"},
        {"unknown type", unknownType, "Custom", "Glitter"},
        {"subtype set: only aliased and remapped", setSubtype, "Piano", "Acoustic Grand"},
        {"sound effects", Legacy("SFX", {"Long", "Noise"}), "Sound Effects", "Noise"},
        {"keys", Legacy("Keys", {"Funky"}), "Keys", "Plucked Keys"},
        {"sequence named arp", arp, "Sequence", "Arpeggio"},
        {"instrument rule", Legacy("Bass", {"Short"}, 23), "Electric Piano", "Clavinet"},
        {"factory ambient pad", Legacy("Pad", {"Ambient"}, 3, true), "Pad", "Classic Synth Pad"},
        {"factory ambient pad, soundtrack", Legacy("Pad", {"Quiet", "Soundtrack"}, 3, true), "Pad", "Atmosphere"},
        {"type alias", Legacy("Percussive", {}), "Drums", ""},
    };
    for (const Case& c : cases)
    {
        PresetDataId id = c.id;
        EXPECT_TRUE(id.FillTypeAndSubtypeV2());
        EXPECT_EQ(id.mType, c.type) << c.what;
        EXPECT_EQ(id.mSubtype, c.subtype) << c.what;
    }
}

TEST(PresetTaxonomy, FactoryWordsAreAliasedSortedAndSortedIntoCharacteristics)
{
    PresetDataId id = Legacy("Lead", {"Pop/Rock", "Quiet", "Pop"}, 3, true);
    id.FillTypeAndSubtypeV2();
    EXPECT_EQ(id.mLegacyList, std::vector<std::string>({"Pop"}));
    EXPECT_EQ(id.mCharacteristics, (std::map<std::string, std::vector<std::string>> {{"Genres", {"Pop"}}}));

    PresetDataId user = Legacy("Lead", {"Dark", "Vintage Factory", "Sparkle"});
    user.FillTypeAndSubtypeV2();
    EXPECT_EQ(user.mLegacyList.size(), 3u) << "a user preset keeps its words";
    EXPECT_EQ(user.mCharacteristics,
              (std::map<std::string, std::vector<std::string>> {{"Styles", {"Dark"}},
                                                                {"Characteristics", {"Vintage Factory", "Sparkle"}}}));

    PresetDataId factory = Legacy("Lead", {"Vintage Factory", "Long Release"}, 3, true);
    factory.FillTypeAndSubtypeV2();
    EXPECT_EQ(factory.mCharacteristics.at("Characteristics"), std::vector<std::string>({"Long"}));

    // Characteristics already there are left alone.
    PresetDataId kept = Legacy("Lead", {"Dark"});
    kept.mCharacteristics = {{"Mood", {"Calm"}}};
    kept.FillTypeAndSubtypeV2();
    EXPECT_EQ(kept.mCharacteristics.size(), 1u);
}

TEST(PresetTaxonomy, PianoVariationsNameTheSubtypeAndAVariationPastTheListNamesNone)
{
    InstrumentVariations::Get().Set(28, {"Piano Grand", "Piano Upright", "Piano Bright"});
    struct Case
    {
        int32_t index;
        const char* subtype;
    };
    for (const Case& c : {Case {0, "Acoustic Grand"}, Case {1, "Acoustic Upright"}, Case {2, ""}, Case {7, ""},
                          Case {-1, ""}})
    {
        PresetDataId id = Legacy("Keys", {"Funky"}, 28);
        id.mVariationIdx = c.index;
        EXPECT_NO_THROW(id.FillTypeAndSubtypeV2());
        EXPECT_EQ(id.mType, "Piano");
        EXPECT_EQ(id.mSubtype, c.subtype) << c.index;
    }
    InstrumentVariations::Get().Clear();
}

TEST(PresetTaxonomy, FilterAndFixTypeFollowTheVocabulary)
{
    PresetDataId id;
    id.mInstrumentId = 3;
    id.mCharacteristics = {{"Genres", {"Pop", "Polka"}}, {"Mine", {"Anything"}}};
    EXPECT_TRUE(id.FilterCharacteristics());
    EXPECT_EQ(id.mCharacteristics.at("Genres"), std::vector<std::string>({"Pop"}));
    EXPECT_EQ(id.mCharacteristics.at("Mine"), std::vector<std::string>({"Anything"}));

    id.mType = "Pad";
    id.mSubtype = "Sub Bass";
    EXPECT_TRUE(id.FixTypeFromSubtype());
    EXPECT_EQ(id.mType, "Bass");
    EXPECT_FALSE(id.FixTypeFromSubtype()) << "the type lists its subtype and no other type does";
}

TEST(PresetTaxonomy, EffectPresetsTakeTheTypeOfTheirEffect)
{
    struct Case
    {
        int32_t instrument;
        const char* type;
        const char* subtype;
    };
    const Case cases[] = {
        {24, "Filter", "Sequenced Filter"}, {31, "Filter", "Sequenced Filter"}, {32, "Filter", "Sequenced Filter"},
        {29, "EQ", "Classic EQ"},           {30, "EQ", "Classic EQ"},           {33, "EQ", "Classic EQ"},
        {40, "Dynamics", "Compressor"},     {41, "Dynamics", "Compressor"},     {42, "Dynamics", "Compressor"},
        {43, "Reverb", "Room"},             {44, "Delay", "Tape Delay"},        {45, "Delay", "Digital Delay"},
        {46, "Delay", "Analog Delay"},      {47, "Reverb", "Spring"},           {49, "Reverb", "Plate"},
        {54, "Modulation", "Chorus"},       {61, "Modulation", "Chorus"},       {55, "Modulation", "Flanger"},
        {56, "Modulation", "Phaser"},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(UsesEffectVocabulary(c.instrument)) << c.instrument;
        PresetDataId id = Legacy("Bass", {"Dark"}, c.instrument);
        id.FillTypeAndSubtypeV2();
        EXPECT_EQ(id.mType, c.type) << c.instrument;
        EXPECT_EQ(id.mSubtype, c.subtype) << c.instrument;
        const auto& types = GetPresetVocabulary(true).mTypes;
        ASSERT_EQ(types.count(c.type), 1u) << c.type;
        EXPECT_NE(std::find(types.at(c.type).begin(), types.at(c.type).end(), c.subtype), types.at(c.type).end());
    }

    // An effect without a rule keeps its words' type and guesses no subtype from them; an
    // instrument guesses from its words.
    PresetDataId delay = Legacy("Delay", {"Dark"}, 20);
    delay.FillTypeAndSubtypeV2();
    EXPECT_EQ(delay.mType, "Delay");
    EXPECT_EQ(delay.mSubtype, "");
    PresetDataId bass = Legacy("Bass", {"Dark"}, 3);
    bass.FillTypeAndSubtypeV2();
    EXPECT_EQ(bass.mSubtype, "Sub Bass");
}

TEST(PresetTaxonomy, ASubtypeThatSeveralEffectTypesListKeepsItsType)
{
    ASSERT_TRUE(UsesEffectVocabulary(44));
    struct Case
    {
        const char* type;
        const char* subtype;
        const char* fixed;
    };
    const Case cases[] = {
        {"Pitch", "Doubler", "Pitch"}, {"Delay", "Doubler", "Delay"},      {"Stereo", "Enhancer", "Stereo"},
        {"Filter", "Doubler", "Delay"}, {"Reverb", "Tape Delay", "Delay"},
    };
    for (const Case& c : cases)
    {
        PresetDataId id;
        id.mInstrumentId = 44;
        id.mType = c.type;
        id.mSubtype = c.subtype;
        EXPECT_EQ(id.FixTypeFromSubtype(), std::string(c.type) != c.fixed) << c.type << " " << c.subtype;
        EXPECT_EQ(id.mType, c.fixed) << c.type << " " << c.subtype;
        EXPECT_FALSE(id.FixTypeFromSubtype()) << "a second call changes nothing";
    }
}

namespace
{
PresetData Preset(int32_t instrument, const std::string& version, bool factory = false)
{
    PresetData preset;
    preset.mId.mInstrumentId = instrument;
    preset.mId.mInstrumentVersion = version;
    preset.mId.mIsFactory = factory;
    return preset;
}
} // namespace

TEST(PresetMigration, VersionsCompareAsTextAndGateTheRescales)
{
    struct Case
    {
        const char* version;
        bool gain;
        bool depth;
    };
    // "0.90.1.2234" sorts before "0.90.1.B"; an empty version before everything.
    for (const Case& c : {Case {"", true, true}, Case {"0.90.1.B", true, true}, Case {"0.90.1.2234", true, true},
                          Case {"0.90.3.B", false, true}, Case {"0.90.6", false, false}})
    {
        PresetData p = Preset(51, c.version);
        p.mValues["FX1_Compressor_InputGain"] = 0.6f;
        p.mValues["Vibrato_Depth"] = 0.5f;
        p.UpgradeFromVersion(0);
        EXPECT_NEAR(p.mValues["FX1_Compressor_InputGain"], c.gain ? 0.7f : 0.6f, 1e-6f) << c.version;
        EXPECT_NEAR(p.mValues["Vibrato_Depth"], c.depth ? 0.8936f : 0.5f, 1e-3f) << c.version;
        EXPECT_EQ(p.mId.mInstrumentVersion, c.version) << "the version text stays";
    }
    // A second run applies the rescale again.
    PresetData twice = Preset(51, "0.90.1.B");
    twice.mValues["FX1_Compressor_InputGain"] = 0.6f;
    twice.UpgradeFromVersion(0);
    twice.UpgradeFromVersion(0);
    EXPECT_NEAR(twice.mValues["FX1_Compressor_InputGain"], 0.9f, 1e-6f);
}

TEST(PresetMigration, AlgorithmStepsMoveToTheThirtyOneStepScaleInTheirSlot)
{
    PresetData p = Preset(60, "9");
    p.mChildren.resize(2);
    p.mChildren[1].mInstrumentId = 25;
    p.mValues["_Slot2_Algorithm"] = 16.0f / 32.0f;
    p.mValues["Algorithm"] = 0.25f;
    p.UpgradeFromVersion(2);
    EXPECT_NEAR(p.mValues["_Slot2_Algorithm"], 16.0f * 0.032258064f, 1e-7f);
    EXPECT_FLOAT_EQ(p.mValues["Algorithm"], 0.25f) << "the unprefixed value belongs to the multi";

    for (const float v : {1.0f, 0.0f})
    {
        PresetData single = Preset(25, "9");
        single.mValues["Algorithm"] = v;
        single.UpgradeFromVersion(0);
        EXPECT_FLOAT_EQ(single.mValues["Algorithm"], v);
    }
    PresetData absent = Preset(25, "9");
    absent.UpgradeFromVersion(0);
    EXPECT_EQ(absent.mValues.count("Algorithm"), 1u) << "read with creation";
    EXPECT_THROW(absent.UpgradeFromVersion(1), std::out_of_range);
}

TEST(PresetMigration, MacroNamesMoveAndSinglesInAMultiLoseSlotZeroMappings)
{
    struct Case
    {
        const char* version;
        bool moved;
    };
    for (const Case& c : {Case {"4.90.0", false}, Case {"4.9", true}, Case {"4.10.1", true}})
    {
        PresetData p = Preset(60, c.version);
        p.mValues["Macro2"] = 0.3f;
        p.mTextValues["Macro2_Name"] = "Cutoff";
        p.UpgradeFromVersion(0);
        EXPECT_EQ(p.mValues.count("__Macro2"), c.moved ? 1u : 0u) << c.version;
        EXPECT_EQ(p.mTextValues.count("__Macro2_Name"), c.moved ? 1u : 0u) << c.version;
        EXPECT_EQ(p.mValues.count("Macro2"), c.moved ? 0u : 1u) << c.version;
    }

    PresetData multi = Preset(60, "6");
    multi.mId.mMode = 1;
    multi.mId.mInstrumentPart1 = 48;
    multi.mChildren.resize(1);
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 36; ++j)
            multi.mTextValues["Macro" + std::to_string(i) + "_Mapped" + std::to_string(j)] = Target(5);
    multi.UpgradeFromVersion(1);
    EXPECT_EQ(multi.mTextValues.size(), 144u) << "a child slot never does it";
    multi.UpgradeFromVersion(0);
    EXPECT_TRUE(multi.mTextValues.empty());
}

TEST(PresetMigration, MappingTargetsAreConvertedAndRenumbered)
{
    // Host-visible targets of instrument 38 in range become internal ones.
    PresetData user = Preset(38, "10.0.0");
    user.mTextValues["__Mapped__1"] = Target(370);
    user.mTextValues["__Mapped__2"] = Target(400);
    user.mTextValues["__Mapped__3"] = Target(0xFFFFFFFFu);
    PresetData factory = user;
    factory.mId.mIsFactory = true;
    user.UpgradeFromVersion(0);
    EXPECT_EQ(user.mTextValues["__Mapped__1"], Target(1u | 0x80000000u));
    EXPECT_EQ(user.mTextValues["__Mapped__2"], Target(400));
    EXPECT_EQ(user.mTextValues["__Mapped__3"], Target(0xFFFFFFFFu));
    factory.UpgradeFromVersion(0);
    EXPECT_EQ(factory.mTextValues["__Mapped__1"], Target(370)) << "factory presets keep theirs";

    PresetData remap = Preset(25, "1.8.0.B");
    remap.mTextValues["Macro1_Mapped3"] = Target(11390u | 0x80000000u);
    remap.mTextValues["Macro1_Mapped4"] = Target(11390u);
    remap.UpgradeFromVersion(0);
    EXPECT_EQ(remap.mTextValues["Macro1_Mapped3"], Target(0x80000000u));
    EXPECT_EQ(remap.mTextValues["Macro1_Mapped4"], Target(11390u));

    PresetData shift = Preset(68, "0.90.0.B");
    shift.mTextValues["Macro2_Mapped1"] = Target(135);
    shift.mTextValues["Macro2_Mapped2"] = Target(91);
    shift.mTextValues["Macro2_Mapped3"] = std::string("ab"); // too short to be a target
    shift.UpgradeFromVersion(0);
    EXPECT_EQ(shift.mTextValues["Macro2_Mapped1"], Target(138));
    EXPECT_EQ(shift.mTextValues["Macro2_Mapped2"], Target(91));
    EXPECT_EQ(shift.mTextValues["Macro2_Mapped3"], "ab");
}

TEST(PresetMigration, TheDryWetOfTheNinthEffectDoublesInMultisOfTheAffectedReleases)
{
    struct Case
    {
        float selector;
        const char* version;
        float dryWet;
    };
    for (const Case& c : {Case {0.7f, "5.4.2.B", 1.0f}, Case {0.76f, "5.4.1.B", 1.0f}, Case {0.77f, "5.4.2.B", 0.6f},
                          Case {0.7f, "5.4.4", 0.6f}, Case {0.7f, "5.4.0", 0.6f}})
    {
        PresetData p = Preset(60, c.version);
        p.mId.mMode = 1;
        p.mValues["FX1_SELECTOR"] = c.selector;
        p.mValues["FX1_Dry_Wet"] = 0.6f;
        p.UpgradeFromVersion(0);
        EXPECT_FLOAT_EQ(p.mValues["FX1_Dry_Wet"], c.dryWet) << c.selector << " " << c.version;
        EXPECT_EQ(p.mValues.count("FX2_Dry_Wet"), 0u) << "looked up, never created";
    }
}

TEST(PresetMigration, WithChildrenEveryIdentityGetsItsTaxonomyAndEverySlotItsMigration)
{
    PresetData p = Preset(60, "9");
    p.mId.mLegacyType = "Bass";
    p.mChildren.resize(2);
    p.mChildren[0].mLegacyType = "Lead";
    p.mChildren[1].mInstrumentId = 25;
    p.mValues["_Slot2_Algorithm"] = 0.5f;
    EXPECT_TRUE(p.UpgradeWithChildren());
    EXPECT_EQ(p.mId.mType, "Bass");
    EXPECT_EQ(p.mChildren[0].mType, "Lead");
    EXPECT_NEAR(p.mValues["_Slot2_Algorithm"], 16.0f * 0.032258064f, 1e-7f);
}

TEST(PresetFactoryRepairs, FixedRulesRunOnlyForFactoryPresets)
{
    PresetData eq = Preset(28, "1", true);
    eq.UpgradeFromVersion(0);
    EXPECT_FLOAT_EQ(eq.mValues["Equalizer Low Shelf Active"], 1.0f);
    EXPECT_FLOAT_EQ(eq.mValues["Equalizer High Shelf Gain"], 0.5f);
    PresetData user = Preset(28, "1", false);
    user.UpgradeFromVersion(0);
    EXPECT_TRUE(user.mValues.empty()) << "nothing read, nothing created";

    // Instrument 3: the last free modulation slot is routed when none is.
    PresetData mod = Preset(3, "1", true);
    mod.mValues["MODULATION02_INPUT"] = 0.8f;
    mod.mValues["MODULATION06_INPUT"] = 0.8f;
    mod.UpgradeFromVersion(0);
    EXPECT_FLOAT_EQ(mod.mValues["MODULATION06_INPUT"], 0.53333336f);
    EXPECT_FLOAT_EQ(mod.mValues["MODULATION06_OUTPUT"], 0.31428573f);
    EXPECT_FLOAT_EQ(mod.mValues["MODULATION02_INPUT"], 0.8f);

    // Instrument 2 takes the next free filter input on every run.
    PresetData filter = Preset(2, "1", true);
    filter.UpgradeFromVersion(0);
    EXPECT_FLOAT_EQ(filter.mValues["IN_FM2_FILTRE1"], 0.5974843f);
    filter.UpgradeFromVersion(0);
    EXPECT_FLOAT_EQ(filter.mValues["IN_FM3_FILTRE1"], 0.5974843f);

    // Instrument 59: the first empty pedal from the fourth down gets the stereo panner.
    PresetData rig = Preset(59, "1", true);
    const float types[] = {0.2f, 0.0f, 0.0f, 0.4f};
    for (int p = 1; p <= 4; ++p)
        rig.mValues["PedalRig_Pedal" + std::to_string(p) + "_ModuleType"] = types[p - 1];
    rig.UpgradeFromVersion(0);
    EXPECT_FLOAT_EQ(rig.mValues["PedalRig_Pedal3_ModuleType"], 0.6f);
    EXPECT_FLOAT_EQ(rig.mValues["PedalRig_Pedal2_ModuleType"], 0.0f);

    // Instrument 27: the fifth function generator, and the switch only when no envelope had one.
    PresetData env = Preset(27, "1", true);
    env.mValues["ModEnvelope_3_FunctionGenerator_Destination"] = 0.2f;
    env.mValues["Tarvessa_ModEnvelopes_OnOff"] = 0.0f;
    env.UpgradeFromVersion(0);
    EXPECT_FLOAT_EQ(env.mValues["ModEnvelope_5_FunctionGenerator_Destination"], 0.35714287f);
    EXPECT_FLOAT_EQ(env.mValues["Tarvessa_ModEnvelopes_OnOff"], 0.0f);

    // Instrument 36: only outside the pack named "Factory".
    PresetData pack = Preset(36, "9", true);
    pack.mId.mPackName = "Factory";
    pack.UpgradeFromVersion(0);
    EXPECT_TRUE(pack.mValues.empty());
    pack.mId.mPackName = "Expansion";
    pack.mValues["Param2_ModDest"] = 0.08695652f;
    pack.UpgradeFromVersion(0);
    EXPECT_FLOAT_EQ(pack.mValues["GroupModulations_Src2_Out1_Amount"], 0.501f);
    EXPECT_EQ(pack.mValues.count("Param1_ModDest"), 1u);
    EXPECT_FLOAT_EQ(pack.mValues["Param1_ModDest"], 0.0f) << "step 4 does not run";
}
