#include "StringFunctions.h"

#include <gtest/gtest.h>

#include <set>
#include <unordered_map>

using namespace Korvane;

namespace
{
std::vector<std::string> Split(const std::string& source, const std::string& separator, bool whole,
                               unsigned limit = kSplitNoLimit)
{
    std::vector<std::string> pieces;
    SplitString(source.data(), source.size(), pieces, separator.data(), separator.size(), whole, limit);
    // Views follow the same rules.
    std::vector<std::string_view> views;
    SplitStringView(source.data(), source.size(), views, separator.data(), separator.size(), whole, limit);
    EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()), pieces) << source;
    return pieces;
}
using Pieces = std::vector<std::string>;
} // namespace

TEST(SplitString, CharacterSetFormMergesSeparatorRuns)
{
    EXPECT_EQ(Split("a\t\tb c ", "\t ", false), (Pieces {"a", "b", "c"}));
    EXPECT_EQ(Split("", " ", false), Pieces {});
    EXPECT_EQ(Split("   ", " ", false), Pieces {});
    EXPECT_EQ(Split("a b c", " ", false, 2), (Pieces {"a", "b"}));
    EXPECT_EQ(Split("a b", " ", false, 0), Pieces {});
    EXPECT_EQ(Split("a b", "", false), (Pieces {"a b"}));
}

TEST(SplitString, WholeSeparatorFormKeepsEmptyPieces)
{
    EXPECT_EQ(Split(",a", ",", true), (Pieces {"a"}));
    EXPECT_EQ(Split(",,a", ",", true), (Pieces {"", "a"}));
    EXPECT_EQ(Split("a,,", ",", true), (Pieces {"a", "", ""}));
    EXPECT_EQ(Split("", ",", true), (Pieces {""}));
    EXPECT_EQ(Split("a,b", ",", true, 1), (Pieces {"a"}));
    EXPECT_EQ(Split(", a, b, ", ", ", true), (Pieces {"a", "b", ""}));
    // An empty separator cannot advance: the whole source is one piece and the call ends.
    EXPECT_EQ(Split("abc", "", true), (Pieces {"abc"}));
}

TEST(ReplaceAll, ReplacesLeftToRightWithoutRescanningInsertedText)
{
    std::string text = "aaaa";
    EXPECT_TRUE(ReplaceAll(text, "aa", "a"));
    EXPECT_EQ(text, "aa");
    text = "x";
    EXPECT_TRUE(ReplaceAll(text, "x", "xx"));
    EXPECT_EQ(text, "xx");
    text = "abc";
    EXPECT_FALSE(ReplaceAll(text, "z", "y"));
    EXPECT_EQ(text, "abc");
    EXPECT_FALSE(ReplaceAll(text, "", "y")); // an empty pattern ends at once
    bool replaced = true;
    EXPECT_EQ(ReplaceAllCopy("a-b-c", "-", "+", replaced), "a+b+c");
    EXPECT_TRUE(replaced);
    EXPECT_EQ(ReplaceAllCopy("abc", "-", "+", replaced), "abc");
    EXPECT_FALSE(replaced);
}

TEST(LookupOrSubstitute, AnswersValueOrSubstitutedText)
{
    const std::map<std::string, std::string> table {{"W", "10"}, {"H", "20"}};
    EXPECT_EQ(LookupOrSubstitute("W", table), "10");
    EXPECT_EQ(LookupOrSubstitute("W+H", table), "10+20");
    EXPECT_EQ(LookupOrSubstitute("Z", table), "Z");
    EXPECT_EQ(LookupOrSubstitute("WW", table), "1010");
    const std::map<std::string, std::string> chained {{"W", "10"}, {"1010", "big"}};
    EXPECT_EQ(LookupOrSubstitute("WW", chained), "big");
}

TEST(SubstituteConstants, FormatsLikeStreamAndSkipsExcluded)
{
    const std::unordered_map<std::string, double> table {{"MEGA", 1000000.0}, {"HALF", 0.5}, {"PI", 3.14159265}};
    EXPECT_EQ(SubstituteConstants("MEGA*HALF+PI", table, {"PI"}), "1e+06*0.5+PI");
    EXPECT_EQ(SubstituteConstants("PI", table, {}), "3.14159");
    // Whole names only, in one pass.
    const std::unordered_map<std::string, double> layout {{"W", 10.0}, {"PW", 3.0}, {"FILL", 1.0}, {"HALF", 0.5}};
    EXPECT_EQ(SubstituteConstants("PW/2+W*FILL+WIDTH-HALF", layout, {"FILL"}), "3/2+10*FILL+WIDTH-0.5");
    EXPECT_EQ(SubstituteConstants("", layout, {}), "");
}

TEST(Trim, TrimCharAndSixPassWhitespace)
{
    EXPECT_EQ(TrimChar("ccc", 'c'), "");
    EXPECT_EQ(TrimChar("", 'c'), "");
    EXPECT_EQ(TrimChar("cabcc", 'c'), "ab");
    EXPECT_EQ(TrimWhitespace("  x y\r\n"), "x y");
    EXPECT_EQ(TrimWhitespace(" \t x y \r\n"), " x y "); // one pass per kind, in a fixed order
    EXPECT_EQ(TrimWhitespace(" \t x"), " x"); // passes do not revisit earlier kinds
}

TEST(MakeValidUtf8, KeepsUtf8AndReplacesEveryOtherSequence)
{
    const std::string replacement = "\xEF\xBF\xBD";
    struct Case
    {
        std::string text;
        std::string valid;
    };
    for (const Case& c : {Case {"", ""}, Case {"Keys \xC3\xA9t\xC3\xA9", "Keys \xC3\xA9t\xC3\xA9"},
                          Case {"M\xFF", "M" + replacement}, Case {"\xC3", replacement},
                          Case {"a\xED\xA0\x80" "b", "a" + replacement + "b"}})
        EXPECT_EQ(MakeValidUtf8(c.text), c.valid) << c.text;
}

TEST(IsFloatString, AcceptsWholeSinglePrecisionNumbersOnly)
{
    for (const char* yes : {"1.5", ".5", "-2", "1e3", "3."})
        EXPECT_TRUE(IsFloatString(yes)) << yes;
    for (const char* no : {"", " 1.5", "1.5x", "x", "1e50"})
        EXPECT_FALSE(IsFloatString(no)) << no;
}

TEST(NaturalLess, OrdersDigitRunsByValue)
{
    struct Case { const char* a; const char* b; bool less; };
    const Case cases[] = {
        {"a2", "a10", true},   {"a10", "a2", false},  {"file9", "file10", true},
        {"rel1.9", "rel1.10", true}, {"ab", "abc", true}, {"abc", "abc", false},
        {"a", "B", false},     {"x99999999999999999999", "x100000000000000000000", true},
        {"x100000000000000000000", "x99999999999999999999", false},
        {"a\xc3\xa9", "az", true}, // bytes above 127 compare as signed
    };
    for (const auto& c : cases)
        EXPECT_EQ(NaturalLess(c.a, c.b), c.less) << c.a << " < " << c.b;
}

TEST(RandomHexFromPattern, FillsEveryPercentWithIndependentHexDigits)
{
    EXPECT_EQ(RandomHexFromPattern("no-digits"), "no-digits");
    const std::string id = RandomHexFromPattern("tag-%%%%-%%%%");
    ASSERT_EQ(id.size(), 13u);
    EXPECT_EQ(id.substr(0, 4), "tag-");
    EXPECT_EQ(id[8], '-');
    // Every digit position takes all 16 values over many draws, and ids do not repeat.
    std::set<std::string> ids;
    std::vector<std::set<char>> seen(32);
    for (int i = 0; i < 400; ++i)
    {
        const std::string value = RandomHexFromPattern(std::string(32, '%'));
        ids.insert(value);
        for (std::size_t k = 0; k < value.size(); ++k)
        {
            ASSERT_NE(std::string("0123456789abcdef").find(value[k]), std::string::npos);
            seen[k].insert(value[k]);
        }
    }
    EXPECT_EQ(ids.size(), 400u);
    for (const auto& s : seen)
        EXPECT_EQ(s.size(), 16u);
}

TEST(HexStringToBytes, ReadsDigitPairs)
{
    EXPECT_EQ(HexStringToBytes("F07E"), std::string("\xF0\x7E"));
    EXPECT_EQ(HexStringToBytes("zz"), std::string(1, '\0'));
    EXPECT_EQ(HexStringToBytes("ABC"), "");
    EXPECT_EQ(HexStringToBytes(""), "");
    EXPECT_EQ(HexStringToBytes("0a"), std::string("\x0a"));
}
