// Texts of the plug-in compatibility class.

#include "vst3/CompatibilityText.h"

#include <gtest/gtest.h>

using namespace Korvane::Platform;

TEST(CompatibilityText, ClassIdIsThirtyTwoUppercaseDigitsInStorageOrder)
{
    EXPECT_EQ(ClassIdToHex("KorvAVISQtnxProc"), "4B6F72764156495351746E7850726F63");
}

TEST(CompatibilityText, Vst2IdUsesTheUniqueIdAndNineLowerCaseBytesOfTheName)
{
    const int32_t qtnx = ('Q' << 24) | ('t' << 16) | ('n' << 8) | 'x';
    EXPECT_EQ(Vst2ReplacementClassId(qtnx, "Quartonyx Connect"), "565354" "51746E78" "71756172746F6E7978");
    EXPECT_EQ(Vst2ReplacementClassId(qtnx, "Ab"), "565354" "51746E78" "616200000000000000");
}

TEST(CompatibilityText, JsonKeepsTheTrailingCommasHostsAccept)
{
    const std::string json = CompatibilityJson("N", "O");
    EXPECT_EQ(json, "[{\"New\": \"N\",\"Old\": [\"O\"],},]");
}
