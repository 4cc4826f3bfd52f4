// Attribute readers of layout nodes (fallback to the style, constant substitution, numeric bounds,
// connection endpoints), colour lists, and the MD5 comparison of files with streams.

#include "BuilderTestLayouts.h"

#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"
#include "Utils/XMLUtils.h"

#include <gtest/gtest.h>

#include <cmath>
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

/// Constant tables and one named sender and receiver, "knob".
class EndpointShared : public BasicShared
{
public:
    Signals* GetSignalsOwner(const std::string& name) override { return name == "knob" ? &signals : nullptr; }
    Slots* GetSlotsOwner(const std::string& name) override { return name == "knob" ? &slots : nullptr; }
    Signals signals;
    Slots slots;
};

TEST(BuilderAttributeReaders, TextsComeFromTheNodeOrItsStyleWithConstantsSubstituted)
{
    const std::map<std::string, std::string> constants {{"A", "B"}, {"B", "x"}, {"COLOR", "red"}};
    auto document = BuilderTest::Parse(R"(<n><k own="mine" both="node" whole="A" plus="A+" tail="COLOR_dark"
        plain="nothing here" empty=""/><style both="style" styled="COLOR" other="o"/></n>)");
    const BuilderTest::Node* k = document->root->first_node("k");
    const BuilderTest::Node* style = document->root->first_node("style");
    struct Case { const char* name; const char* expected; };
    const Case cases[] = {
        {"own", "mine"},        {"both", "node"},   {"styled", "red"},         {"whole", "B"},
        {"plus", "x+"},         {"tail", "red_dark"}, {"plain", "nothing here"}, {"empty", ""},
        {"missing", "default A"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XMLUtils::GetAttributeString(c.name, k, style, constants, "default A"), c.expected) << c.name;
    EXPECT_EQ(XMLUtils::GetRawAttributeString("styled", k, style, "d"), "COLOR");
    EXPECT_EQ(XMLUtils::GetRawAttributeString("missing", k, style, "d"), "d");
    EXPECT_EQ(XMLUtils::GetRequiredAttributeString("tail", k, nullptr, constants), "red_dark");
    // The style is looked up one level deep only, and an empty name answers the first attribute.
    EXPECT_EQ(XMLUtils::FindAttributeWithFallback("styled", k, nullptr), nullptr);
    EXPECT_EQ(XMLUtils::GetRawAttributeString("", k, style), "mine");
    EXPECT_EQ(BuilderTest::ErrorText([&] { XMLUtils::GetRequiredAttributeString("missing", k, style, constants, "knob"); }),
              "knob: Attribute (missing) required not defined");
    EXPECT_EQ(BuilderTest::ErrorText([&] { XMLUtils::GetRequiredAttributeString("missing", k, style, constants); }),
              "Attribute (missing) required not defined");
    EXPECT_EQ(BuilderTest::ErrorText([&] { XMLUtils::GetRawAttributeString("x", nullptr, style); }),
              "Node null when accessing to attribute x");
}

TEST(BuilderAttributeReaders, NumbersAreExpressionsCheckedAgainstTheirMaximum)
{
    ConstantsMap table;
    table["W"] = 40;
    table["ON"] = 1.2;
    auto document = BuilderTest::Parse(
        R"(<k big="1000" w="W/2" nan="0/0" on="ON" yes="true" no="0" odd="yes" byte="300" neg="-1" uses="W+1"/>)");
    const BuilderTest::Node* k = document->root;
    EXPECT_DOUBLE_EQ(XMLUtils::ReadDoubleAttribute("w", k, nullptr, table, 0, 20), 20);
    EXPECT_DOUBLE_EQ(XMLUtils::ReadDoubleAttribute("missing", k, nullptr, table, 5000, 1), 5000);
    EXPECT_TRUE(std::isnan(XMLUtils::ReadDoubleAttribute("nan", k, nullptr, table, 0, 1)));
    EXPECT_DOUBLE_EQ(XMLUtils::ReadNodeDoubleAttribute("w", k, nullptr, table, 1e308), 20);
    EXPECT_EQ(XMLUtils::ReadOptionalDoubleAttribute("big", k, nullptr), (std::pair<bool, double> {true, 1000}));
    EXPECT_EQ(XMLUtils::ReadOptionalDoubleAttribute("none", k, nullptr), (std::pair<bool, double> {false, 0}));
    EXPECT_EQ(XMLUtils::ReadBoundedIntAttributeNoConstants("big", k, nullptr, 0, 2147483647), 1000);
    EXPECT_EQ(XMLUtils::ReadBoundedIntAttributeNoConstants("none", k, nullptr, 7, 1), 7);
    struct Bool { const char* name; bool expected; };
    for (const Bool& b : {Bool {"on", true}, Bool {"yes", true}, Bool {"no", false}, Bool {"none", true}})
        EXPECT_EQ(XMLUtils::ReadBoolAttribute(b.name, k, nullptr, true, table), b.expected) << b.name;
    struct Failure { std::function<void()> read; const char* expected; };
    const Failure failures[] = {
        {[&] { XMLUtils::ReadDoubleAttribute("big", k, nullptr, table, 0, 999); },
         "attribute big too big: 1000.000000 (max 999.000000)"},
        {[&] { XMLUtils::ReadNodeDoubleAttribute("big", k, nullptr, table, 999, "knob"); },
         "knob: attribute big too big: 1000.000000 (max 999.000000)"},
        {[&] { XMLUtils::ReadNodeDoubleAttribute("big", k, nullptr, table, 999); },
         ": attribute big too big: 1000.000000 (max 999.000000)"},
        {[&] { XMLUtils::ReadNodeDoubleAttribute("none", k, nullptr, table, 999, "knob"); },
         "knob: Attribute (none) required not defined"},
        // Bounds are tested before narrowing: 300 never passes as 44, -1 never as a large unsigned.
        {[&] { XMLUtils::ReadBoundedIntAttribute<unsigned char>("byte", k, nullptr, 0, table, 255); },
         "attribute byte too big: 300 (max 255)"},
        {[&] { XMLUtils::ReadBoundedIntAttribute<unsigned long>("neg", k, nullptr, 0, table, 10); }, ""},
        {[&] { XMLUtils::ReadBoundedIntAttributeNoConstants("uses", k, nullptr, 0, 100); }, ""},
        {[&] { XMLUtils::ReadBoolAttribute("odd", k, nullptr, false, table); }, ""},
    };
    for (const auto& f : failures)
    {
        const std::string error = BuilderTest::ErrorText(f.read);
        if (f.expected[0] != '\0')
            EXPECT_EQ(error, f.expected);
        else
            EXPECT_NE(error, "");
    }
}

TEST(BuilderAttributeReaders, ConnectionEndpointsNeedBothOfTheirAttributes)
{
    EndpointShared shared;
    shared.mStringConstants["KNOB"] = "knob";
    auto document = BuilderTest::Parse(R"(<c>
        <connect signal="MouseClick" src="KNOB" slot="SetText" dest="knob"/>
        <connect/>
        <connect signal="MouseClick"/><connect src="knob"/><connect slot="SetText"/><connect dest="knob"/>
        <connect signal="MouseClick" src="nobody" slot="SetText" dest="nobody"/></c>)");
    std::vector<const BuilderTest::Node*> nodes;
    for (const BuilderTest::Node* n = document->root->first_node(); n != nullptr; n = n->next_sibling())
        nodes.push_back(n);
    std::string name, owner;
    EXPECT_EQ(XMLUtils::GetSignalFromNode(shared, *nodes[0], name, owner), &shared.signals);
    EXPECT_EQ(name + "@" + owner, "MouseClick@knob");
    EXPECT_EQ(XMLUtils::GetSlotFromNode(shared, *nodes[0], name, owner), &shared.slots);
    EXPECT_EQ(name + "@" + owner, "SetText@knob");
    EXPECT_EQ(XMLUtils::GetSignalFromNode(shared, *nodes[1], name, owner), nullptr);
    EXPECT_EQ(XMLUtils::GetSlotFromNode(shared, *nodes[1], name, owner), nullptr);
    using BuilderTest::ErrorText;
    EXPECT_EQ(ErrorText([&] { XMLUtils::GetSignalFromNode(shared, *nodes[2], name, owner); }),
              "connect: can't have attribute signal without attribute src.");
    EXPECT_EQ(ErrorText([&] { XMLUtils::GetSignalFromNode(shared, *nodes[3], name, owner); }),
              "connect: can't have attribute src without attribute signal.");
    EXPECT_EQ(ErrorText([&] { XMLUtils::GetSlotFromNode(shared, *nodes[4], name, owner); }),
              "connect: can't have attribute slot without attribute dest.");
    EXPECT_EQ(ErrorText([&] { XMLUtils::GetSlotFromNode(shared, *nodes[5], name, owner); }),
              "connect: can't have attribute dest without attribute slot.");
    EXPECT_EQ(ErrorText([&] { XMLUtils::GetSignalFromNode(shared, *nodes[6], name, owner); }),
              "connect: Connector src (nobody) not found on component or listener");
    EXPECT_EQ(ErrorText([&] { XMLUtils::GetSlotFromNode(shared, *nodes[6], name, owner); }),
              "connect: Connector dest (nobody) not found on component or listener");
    EXPECT_EQ(XMLUtils::GetConstStringAlias(shared, "KNOB"), "knob");
    EXPECT_EQ(ErrorText([&] { XMLUtils::GetConstStringAlias(shared, "NONE"); }), "String constant is missing : NONE");
}
} // namespace
