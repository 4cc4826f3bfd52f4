// The instrument table and the instrument names built from it.

#include "Preset/InstrumentNames.h"
#include "Preset/InstrumentTable.h"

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
            EXPECT_EQ(GetInstrumentIdByName(GetInstrumentName(id, true)), id);
}
