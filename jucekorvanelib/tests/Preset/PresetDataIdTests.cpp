// Preset identities: equality, metadata members, characteristics text and debug texts.

#include "Preset/records/PresetData.h"
#include "Preset/records/PresetDataId.h"

#include <gtest/gtest.h>

using namespace Korvane::JuceKorvaneLib;

TEST(PresetDataId, DefaultsAndValueConstructor)
{
    const PresetDataId id;
    EXPECT_EQ(id.mLegacyType, "Unknown");
    EXPECT_EQ(id.mLegacyCategory, "Custom");
    EXPECT_EQ(id.mVariationIdx, -1);
    EXPECT_EQ(id.mHardwareVersion, -1);
    const PresetDataId made("Pack", "Name", "Bass", "Designer", 1);
    EXPECT_EQ(made.mPackName, "Pack");
    EXPECT_EQ(made.mName, "Name");
    EXPECT_EQ(made.mType, "Bass");
    EXPECT_EQ(made.mSoundDesigner, "Designer");
    EXPECT_EQ(made.mMode, 1);
    EXPECT_EQ(made.mInstrumentId, 0);
}

TEST(PresetDataId, EqualityIgnoresTheMembersOutsideItsList)
{
    PresetDataId a("P", "N", "T", "S", 0);
    a.mCharacteristics = {{"Mood", {"Dark", "Warm"}}};
    PresetDataId b = a;
    b.mVariationIdx = 3;
    b.mLegacyType = "Other";
    b.mHardwareVersion = 2;
    b.mMetadata["x"] = "y";
    EXPECT_EQ(a, b);
    b.mCharacteristics = {{"Mood", {"Warm", "Dark"}}};
    EXPECT_NE(a, b) << "value order counts";
    b = a;
    b.mAuxByte3 = 1;
    EXPECT_NE(a, b);
}

TEST(PresetDataId, CharacteristicsText)
{
    const std::vector<std::pair<std::string, std::map<std::string, std::vector<std::string>>>> cases {
        {"Mood,Dark|Warm;Timbre,Bright;", {{"Mood", {"Dark", "Warm"}}, {"Timbre", {"Bright"}}}},
        {"Mood,;Timbre,Bright|Dark;", {{"Mood", {}}, {"Timbre", {"Bright", "Dark"}}}},
        {";;Mood,,Dark|;;", {{"Mood", {"Dark"}}}},
        {"Mood,Dark,ignored;", {{"Mood", {"Dark"}}}},
        {"Mood,Dark;Timbre,Bright;Mood,Warm|Cold;", {{"Mood", {"Warm", "Cold"}}, {"Timbre", {"Bright"}}}},
        {"Mood;Timbre,|Bright||", {{"Mood", {}}, {"Timbre", {"Bright"}}}},
        {"", {}},
    };
    for (const auto& [text, expected] : cases)
    {
        std::map<std::string, std::vector<std::string>> read;
        PresetDataId::CharacteristicsFromText(text, read);
        EXPECT_EQ(read, expected) << text;
    }
    EXPECT_EQ(PresetDataId::CharacteristicsToText(cases[1].second), "Mood,;Timbre,Bright|Dark;");
}

TEST(PresetDataId, MetadataFollowsTheKeyTable)
{
    PresetDataId id;
    id.mPlaylistPreset = -5;
    id.mInstrumentPart1 = -1;
    id.mOriginalFactory = true;
    id.mIsInitPreset = 0;
    id.mMetadata["Tags"] = "t";
    id.mMetadata["Foreign"] = "f";
    id.RefreshMetadataFromMembers();
    EXPECT_EQ(id.mMetadata.count("PlaylistPreset"), 0u);
    EXPECT_EQ(id.mMetadata.at("InstrumentPart1"), "4294967295");
    EXPECT_EQ(id.mMetadata.at("OriginalFactory"), "1");
    EXPECT_EQ(id.mMetadata.at("IsInitPreset"), "0");
    EXPECT_EQ(id.mMetadata.count("Tags"), 0u);
    EXPECT_EQ(id.mMetadata.at("Foreign"), "f");

    PresetDataId read;
    read.mMetadata = {{"PlaylistPreset", " 12abc"}, {"OriginalFactory", "2"}, {"HardwareVersion", "7"}};
    read.SetMembersFromMetadata();
    EXPECT_EQ(read.mPlaylistPreset, 12);
    EXPECT_TRUE(read.mOriginalFactory);
    EXPECT_EQ(read.mHardwareVersion, 7);
    EXPECT_EQ(read.mIsInitPreset, -1);
}

TEST(PresetDataId, EveryMetadataMemberReadsBackAmongKeysItDoesNotKnow)
{
    PresetDataId written;
    written.mPlaylistPreset = 3;
    written.mPlaylistMappingInitialized = true;
    written.mInstrumentPart1 = 48;
    written.mInstrumentPart2 = -1;
    written.mInstrumentPart1VariationIdx = 2;
    written.mInstrumentPart2VariationIdx = 0;
    written.mTSVersionFirst = "1.0";
    written.mTSVersionLast = "2.1";
    written.mOriginalPackName = "Origin";
    written.mOriginalPresetName = "First";
    written.mOriginalFactory = true;
    written.mArtist = "Artist";
    written.mSubtype = "Sub Bass";
    written.mType = "Bass";
    written.mCharacteristics = {{"Mood", {"Dark"}}, {"Styles", {"Bright", "Warm"}}};
    written.mHardwareVersion = 4;
    written.mIsInitPreset = 0;
    written.RefreshMetadataFromMembers();
    // Keys beside, before, after and between the known ones, and prefixes and extensions of them.
    for (const char* foreign : {"", "A", "Artis", "Artists", "Characteristic", "InstrumentPart", "InstrumentPart10",
                                "Type2", "Typ", "TSVersion", "zzz", "\xff"})
        written.mMetadata[foreign] = "foreign";

    PresetDataId read;
    read.mType = "stale";
    read.mArtist = "stale";
    read.mMetadata = written.mMetadata;
    read.SetMembersFromMetadata();
    EXPECT_EQ(read.mPlaylistPreset, 3);
    EXPECT_TRUE(read.mPlaylistMappingInitialized);
    EXPECT_EQ(read.mInstrumentPart1, 48);
    EXPECT_EQ(read.mInstrumentPart2, -1);
    EXPECT_EQ(read.mInstrumentPart1VariationIdx, 2);
    EXPECT_EQ(read.mInstrumentPart2VariationIdx, 0);
    EXPECT_EQ(read.mTSVersionFirst, "1.0");
    EXPECT_EQ(read.mTSVersionLast, "2.1");
    EXPECT_EQ(read.mOriginalPackName, "Origin");
    EXPECT_EQ(read.mOriginalPresetName, "First");
    EXPECT_TRUE(read.mOriginalFactory);
    EXPECT_EQ(read.mArtist, "Artist");
    EXPECT_EQ(read.mSubtype, "Sub Bass");
    EXPECT_EQ(read.mType, "Bass");
    EXPECT_EQ(read.mCharacteristics, written.mCharacteristics);
    EXPECT_EQ(read.mHardwareVersion, 4);
    EXPECT_EQ(read.mIsInitPreset, 0);

    // Keys that are absent leave their members at their defaults, whatever they held.
    read.mMetadata = {{"Artis", "x"}, {"Types", "y"}};
    read.SetMembersFromMetadata();
    EXPECT_EQ(read.mType, "");
    EXPECT_EQ(read.mArtist, "");
    EXPECT_EQ(read.mInstrumentPart1, 0);
    EXPECT_EQ(read.mInstrumentPart1VariationIdx, -1);
    EXPECT_TRUE(read.mCharacteristics.empty());
    EXPECT_FALSE(read.mOriginalFactory);
}

TEST(PresetDataId, PartInstrumentsReadBackInBothTextFormsAndRefuseWhatFitsNeither)
{
    // Earlier versions wrote the unsigned 32-bit decimal of the id.
    const std::pair<const char*, int32_t> readable[] = {
        {"-1", -1}, {"4294967295", -1}, {"4294967248", -48}, {"2147483648", INT32_MIN}, {"-2147483648", INT32_MIN},
        {"2147483647", INT32_MAX}, {"48", 48}, {" 12abc", 12},
    };
    for (const auto& [text, expected] : readable)
    {
        PresetDataId read;
        read.mMetadata = {{"InstrumentPart1", text}, {"InstrumentPart2", text}};
        read.SetMembersFromMetadata();
        EXPECT_EQ(read.mInstrumentPart1, expected) << text;
        EXPECT_EQ(read.mInstrumentPart2, expected) << text;
    }
    for (const char* text : {"4294967296", "-2147483649", "99999999999999999999"})
    {
        PresetDataId read;
        read.mMetadata = {{"InstrumentPart2", text}};
        EXPECT_THROW(read.SetMembersFromMetadata(), std::out_of_range) << text;
    }
    PresetDataId read;
    read.mMetadata = {{"InstrumentPart1", "part"}};
    EXPECT_THROW(read.SetMembersFromMetadata(), std::invalid_argument);
}

TEST(PresetData, DebugTexts)
{
    PresetData::SetInstrumentNameResolver([](int32_t id) { return id == 48 ? std::string("Quartonyx") : std::string(); });
    PresetData preset;
    preset.mId = PresetDataId("Pk", "Name", "Lead", "SD", 0);
    preset.mId.mInstrumentId = 48;
    preset.mId.mCharacteristics = {{"Mood", {"Dark", "Warm"}}};
    EXPECT_EQ(PresetData::ToDebugString(preset.mId),
              "p : Name sd : SD pk : Pk i : Quartonyx -1 t : Lead st :  m : Single c : [ [Mood, Dark, Warm] ] (User)");
    PresetDataId child;
    child.mInstrumentId = 120;
    child.mMode = 2;
    child.mIsFactory = true;
    preset.mChildren = {child};
    EXPECT_EQ(PresetData::ToDebugStringWithChildren(preset),
              PresetData::ToDebugString(preset.mId) + "\n Single - p :  sd :  pk :  i :  -1 t :  st :  m : Multi c : [] (Factory)");
    PresetData::SetInstrumentNameResolver(nullptr);
}
