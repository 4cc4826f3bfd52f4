// The instrument table and the instrument names built from it.

#include "Preset/vocabulary/InstrumentNames.h"
#include "Preset/vocabulary/InstrumentTable.h"

#include <gtest/gtest.h>

using namespace Korvane::JuceKorvaneLib;

TEST(InstrumentTable, RowZeroIsEmptyAndIdsBeyondTheTableReadAsIt)
{
    for (uint32_t id : {0u, kInstrumentCount, 5000u, 0xFFFFFFFFu})
    {
        const InstrumentInfo& row = GetInstrumentInfo(id);
        EXPECT_TRUE(row.mName.empty()) << id;
        EXPECT_EQ(row.mVersion, 0) << id;
        EXPECT_NE(row.mCategory, kInstrumentCategoryEffect) << id;
        EXPECT_TRUE(GetInstrumentName(id, true).empty()) << id;
        EXPECT_TRUE(GetInstrumentBaseName(id).empty()) << id;
    }
}

TEST(InstrumentTable, OwnAndPresetPlayerRows)
{
    EXPECT_EQ(GetInstrumentName(kOwnInstrumentId, true), "Quartonyx Connect");
    EXPECT_EQ(GetInstrumentName(kOwnInstrumentId, false), "Quartonyx Connect");
    EXPECT_NE(GetInstrumentInfo(kOwnInstrumentId).mCategory, kInstrumentCategoryEffect);
    // The preset player has a version of 2 but its name never shows it.
    ASSERT_GE(GetInstrumentInfo(kPresetPlayerInstrumentId).mVersion, 2);
    EXPECT_EQ(GetInstrumentName(kPresetPlayerInstrumentId, true), GetInstrumentBaseName(kPresetPlayerInstrumentId));
}

TEST(InstrumentTable, NameRuleOfARow)
{
    const InstrumentInfo three {"Dyna", 3, "dyna", 1, " V", "dyna"};
    const InstrumentInfo one {"Solo", 1, "solo", 1, " ", "solo"};
    struct Case
    {
        const InstrumentInfo* row;
        uint32_t id;
        bool withVersion;
        const char* expected;
    };
    const Case cases[] = {
        {&three, 7, true, "Dyna V3"}, {&three, 7, false, "Dyna V"},   {&one, 7, true, "Solo "},
        {&one, 7, false, "Solo "},    {&three, 15, true, "Dyna V"},   {&three, 22, true, "Dyna V"},
        {&three, 66, true, "Dyna V"}, {&three, 0, true, ""},          {&three, 102, true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComposeInstrumentName(*c.row, c.id, c.withVersion), c.expected) << c.id << " " << c.withVersion;
}

TEST(InstrumentTable, IdByFullDisplayName)
{
    struct Case
    {
        const char* name;
        uint32_t id;
    };
    const Case cases[] = {
        {"Quartonyx Connect", kOwnInstrumentId},
        {"Tesserine", kPresetPlayerInstrumentId},
        {"quartonyx connect", 0}, // case counts
        {"Quartonyx Connect ", 0},
        {"Nowhere", 0},
        {"", 0}, // the empty row 0 comes first
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetInstrumentIdByName(c.name), c.id) << '"' << c.name << '"';
    // Every named row is found again by its own full name.
    for (uint32_t id = 1; id < kInstrumentCount; ++id)
        if (!GetInstrumentName(id, true).empty())
        {
            EXPECT_EQ(GetInstrumentIdByName(GetInstrumentName(id, true)), id);
        }
}

TEST(InstrumentTable, KindsOfInstrumentsAndTheirShares)
{
    // category -> rows: shells and hosts, instruments, pianos, organs, the preset player,
    // effects, hardware editors.
    const std::pair<int32_t, int> shares[] = {{0, 6}, {1, 42}, {2, 9}, {3, 4}, {4, 2}, {5, 36}, {6, 3}};
    for (const auto& [category, rows] : shares)
    {
        int count = 0;
        for (uint32_t id = 0; id < kInstrumentCount; ++id)
            count += GetInstrumentInfo(id).mCategory == category ? 1 : 0;
        EXPECT_EQ(count, rows) << "category " << category;
    }
    EXPECT_EQ(GetInstrumentInfo(kOwnInstrumentId).mCategory, 6);
    EXPECT_EQ(GetInstrumentInfo(kPresetPlayerInstrumentId).mCategory, 4);
    // Instruments with stereo and mono variations are effects.
    for (uint32_t id : {20u, 29u, 30u, 33u, 40u, 41u, 42u, 44u, 45u, 46u, 54u, 55u, 56u, 61u, 63u, 64u, 79u, 90u, 93u,
                        95u, 99u, 100u})
        EXPECT_EQ(GetInstrumentInfo(id).mCategory, kInstrumentCategoryEffect) << id;
}

TEST(InstrumentTable, ANewerVersionKeepsTheKindAndComesWithAHigherVersion)
{
    const std::pair<uint32_t, uint32_t> newer[] = {{1, 60}, {3, 94},  {4, 72},  {6, 68},  {7, 58},
                                                   {9, 88}, {16, 28}, {17, 59}, {18, 38}, {28, 73}};
    for (const auto& [old, next] : newer)
    {
        EXPECT_EQ(GetInstrumentInfo(old).mCategory, GetInstrumentInfo(next).mCategory) << old;
        EXPECT_LT(GetInstrumentInfo(old).mVersion, GetInstrumentInfo(next).mVersion) << old;
        EXPECT_NE(GetInstrumentName(old, true), GetInstrumentName(next, true)) << old;
    }
}

TEST(InstrumentTable, EveryRowIsWellFormed)
{
    int versionless = 0;
    for (uint32_t id = 1; id < kInstrumentCount; ++id)
    {
        const InstrumentInfo& row = GetInstrumentInfo(id);
        EXPECT_FALSE(row.mName.empty()) << id;
        EXPECT_TRUE(row.mSuffix.empty() || row.mSuffix == " " || row.mSuffix == " V") << id;
        for (char ch : row.mIdentifier)
            EXPECT_TRUE((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) << id << " " << row.mIdentifier;
        for (char ch : row.mFolder)
            EXPECT_TRUE((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-') << id << " " << row.mFolder;
        EXPECT_FALSE(row.mIdentifier.empty() || row.mFolder.empty()) << id;
        if (row.mVersion == 0)
        {
            ++versionless;
            EXPECT_EQ(row.mCategory, 0) << id; // a host
        }
    }
    EXPECT_EQ(versionless, 1);
    EXPECT_EQ(GetInstrumentInfo(kOwnInstrumentId).mFolder, "quartonyx-connect");
}
