// Colour lists of attributes and the MD5 comparison of files with streams.

#include "BuilderTestLayouts.h"

#include "Utils/XMLUtils.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;

namespace
{
TEST(BuilderAttributeLists, ColourListKeepsTheOrderAndSubstitutesConstants)
{
    SShared shared;
    shared.mStringConstants["ACCENT"] = "FF00FF00";
    auto document = BuilderTest::Parse(R"(<n colors="FFFF0000;ACCENT,FF0000FF"/>)");
    const auto colours = XMLUtils::GetColourListAttribute("colors", document->root, nullptr, shared, ";,");
    EXPECT_EQ(colours, (std::vector<uint32_t> {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}));
    EXPECT_TRUE(XMLUtils::GetColourListAttribute("missing", document->root, nullptr, shared, ";").empty());
}

TEST(BuilderAttributeLists, StreamDigestIsLowerCaseHex)
{
    std::istringstream empty("");
    EXPECT_EQ(XMLUtils::StreamMd5Hex(empty), "d41d8cd98f00b204e9800998ecf8427e");
    std::istringstream abc("abc");
    EXPECT_EQ(XMLUtils::StreamMd5Hex(abc), "900150983cd24fb0d6963f7d28e17f72");
    // More than one block of 8192 bytes.
    std::istringstream large(std::string(20000, 'a'));
    EXPECT_EQ(XMLUtils::StreamMd5Hex(large).size(), 32u);
}

TEST(BuilderAttributeLists, FileMatchesStreamComparesSizeThenDigest)
{
    BuilderTest::TempFolder folder;
    const std::string path = folder.Write("sample.wav", "RIFF-data");
    std::istringstream same("RIFF-data");
    EXPECT_TRUE(XMLUtils::FileMatchesStream(path, same, 9));
    std::istringstream other("RIFF-date");
    EXPECT_FALSE(XMLUtils::FileMatchesStream(path, other, 9));
    std::istringstream any("RIFF-data");
    EXPECT_FALSE(XMLUtils::FileMatchesStream(path, any, 10));
    std::istringstream none("x");
    EXPECT_ANY_THROW(XMLUtils::FileMatchesStream(folder.path + "/missing.wav", none, 1));
    EXPECT_ANY_THROW(XMLUtils::FileMatchesStream(folder.path, none, 1));
}
} // namespace
