// The pre-processing walk of layouts: conditions, loops, with-blocks, arrays, replacements,
// groups, items and template instances, on small layouts.

#include "BuilderTestSupport.h"

#include "DeclarativeUI/Builder/ComponentTemplate.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using BuilderTest::ErrorText;

namespace
{
class PreprocessTest : public ::testing::Test
{
protected:
    /// Walks the first element of the text and answers "name:title" of each delivered node.
    std::string Walk(const std::string& xml, uint32_t flags = 3, const char* filter = nullptr)
    {
        mDocument = BuilderTest::Parse(xml);
        std::vector<std::string> seen;
        UIBuilderUtils::PreprocessNode(*mDocument->root, mShared, filter, filter ? std::strlen(filter) : 0,
                                       [&](const BuilderTest::Node& node) {
                                           const std::string title = XMLUtils::GetAttributeString(
                                               "title", &node, nullptr, mShared.mStringConstants, "");
                                           seen.push_back(std::string(node.name(), node.name_size()) + ":" + title);
                                       },
                                       flags);
        return BuilderTest::Describe(seen);
    }

    SShared mShared;
    std::unique_ptr<XmlDocument> mDocument;
};
} // namespace

TEST_F(PreprocessTest, IfWalksOnOneOrWithPositiveOrNegativeOnAnyPositiveValue)
{
    mShared.mNumericConstants["TWO"] = 2;
    mShared.mNumericConstants["ONE"] = 1;
    mShared.mNumericConstants["NEG"] = -1;
    mShared.mNumericConstants["ALMOST"] = 0.9;
    struct Case { const char* condition; bool signedTest; bool walks; };
    const Case cases[] = {
        {"ONE", false, true},  {"TWO", false, false}, {"TWO", true, true},     {"NEG", true, false},
        {"NEG", false, false}, {"ALMOST", true, false}, {"ALMOST", false, false}, {"ONE", true, true},
    };
    for (const auto& c : cases)
    {
        const std::string xml = std::string("<c><if constant=\"") + c.condition + "\"" +
                                (c.signedTest ? " positive_or_negative=\"\"" : "") + "><k title=\"x\"/></if></c>";
        EXPECT_EQ(Walk(xml), c.walks ? "k:x" : "") << c.condition << " " << c.signedTest;
    }
    mShared.mStringConstants["COND"] = "ONE";
    EXPECT_EQ(Walk("<c><if constant=\"COND\"><k title=\"s\"/></if></c>"), "k:s");
    EXPECT_EQ(ErrorText([&] { Walk("<c><if><k/></if></c>"); }), "Attribute (constant) required not defined");
}

TEST_F(PreprocessTest, ForCountsNumbersAndLettersAndRemovesItsVariables)
{
    EXPECT_EQ(Walk(R"(<c><for src="I" from="1" to="4" inclusive="0"><k title="kI"/></for></c>)"), "k:k1 k:k2 k:k3");
    EXPECT_EQ(Walk(R"(<c><for src="I" from="0" to="5" inc="2"><k title="kI"/></for></c>)"), "k:k0 k:k2 k:k4");
    EXPECT_EQ(Walk(R"(<c><for src="I" from="3" to="1"><k title="kI"/></for></c>)"), "k:k3 k:k2 k:k1");
    EXPECT_EQ(Walk(R"(<c><for src="L" from="a" to="C" src2="N" from2="10" to2="12"><k title="L_N"/></for></c>)"),
              "k:a_10 k:b_11 k:c_12");
    EXPECT_EQ(mShared.mStringConstants.count("L"), 0u);
    EXPECT_EQ(mShared.mNumericConstants.count("N"), 0u);
    // Integer loop variables are arithmetic constants inside component walks.
    EXPECT_EQ(Walk(R"(<c><for src="I" from="1" to="2"><if constant="I==2"><k title="two"/></if></for></c>)"),
              "k:two");
    EXPECT_EQ(Walk(R"(<c><for src="I" from="1" to="1" inclusive="false"><k/></for></c>)"), "");
}

TEST_F(PreprocessTest, ForRejectsStepsThatNeverReachTheEnd)
{
    EXPECT_EQ(ErrorText([&] { Walk(R"(<c><for src="I" from="0" to="4" inc="0"><k/></for></c>)"); }),
              "<for>: inc of I must be a positive integer (got 0).");
    EXPECT_EQ(ErrorText([&] { Walk(R"(<c><for src="I" from="4" to="0" inc="-1"><k/></for></c>)"); }),
              "<for>: inc of I must be a positive integer (got -1).");
    EXPECT_EQ(ErrorText([&] { Walk(R"(<c><for from="0" to="4"><k/></for></c>)"); }), "<for>: requires at least one src.");
    EXPECT_EQ(ErrorText([&] { Walk(R"(<c><for src="I" from="0" to="2" src2="J" from2="0"><k/></for></c>)"); }),
              "<for>: src2 needs from2 and to2.");
    EXPECT_EQ(ErrorText([&] { Walk(R"(<c><for src="I" from="0" to="2" src2="J" from2="0" to2="3"><k/></for></c>)"); }),
              "<for>: All src must have the same number of values (4 values for J conflicts with 3 for previous srcs.");
}

TEST_F(PreprocessTest, ForVariablesMayNotOverlapExistingConstants)
{
    mShared.mStringConstants["PARAM_IDX"] = "0";
    EXPECT_EQ(ErrorText([&] { Walk(R"(<c><for src="IDX" from="0" to="1"><k/></for></c>)"); }),
              "Conflict in constant names in <for> node (one is a substring of the other): IDX vs PARAM_IDX ");
    EXPECT_EQ(ErrorText([&] { Walk(R"(<c><for src="PARAM_IDX" from="0" to="1"><k/></for></c>)"); }),
              "<for>: constant PARAM_IDX must not exist !!");
    mShared.mNumericConstants["PW"] = 0;
    EXPECT_EQ(ErrorText([&] { Walk(R"(<c><for src="PW" from="0" to="1"><k/></for></c>)"); }),
              "<for>: Arithmetic constant \"PW\" already exists !");
}

TEST_F(PreprocessTest, WithDefinesConstantsOnlyInsideItsElement)
{
    EXPECT_EQ(Walk(R"(<c><with src="NAME" string="knob" src2="SIZE" double2="10*2"><k title="NAME_SIZE"/></with></c>)"),
              "k:knob_20.000000");
    EXPECT_EQ(mShared.mStringConstants.count("NAME"), 0u);
    EXPECT_EQ(mShared.mNumericConstants.count("SIZE"), 0u);
    EXPECT_EQ(Walk(R"(<c><with src="A" string="a" src3="C" string3="c"><k title="A C"/></with></c>)"), "k:a C");
    EXPECT_EQ(ErrorText([&] { Walk(R"(<c><with src="A" string="a" src2="B" string2="b" double2="1"/></c>)"); }),
              "<with>: src2 can't have both string2 and double2.");
    EXPECT_EQ(ErrorText([&] { Walk(R"(<c><with src="A"/></c>)"); }), "<with>: src needs string or double.");
}

TEST_F(PreprocessTest, ArrayAndReplaceDuplicateWithAliases)
{
    mShared.mStringConstants["IDX"] = "";
    mShared.mStringConstants["OFF"] = "";
    EXPECT_EQ(Walk(R"(<c><array><replace src="IDX" from="3" to="0"/><k title="kIDX"/></array></c>)"),
              "k:k3 k:k2 k:k1 k:k0");
    EXPECT_EQ(Walk(R"(<c><replace src="IDX" from="0" to="3" src2="OFF" from2="10"/><k title="IDX-OFF"/></c>)"),
              "k:0-10 k:1-11 k:2-12 k:3-13");
    EXPECT_EQ(Walk(R"(<c><replace src="IDX" from="A" to="c"/><k title="IDX"/></c>)"), "k:A k:B k:C");
    EXPECT_EQ(Walk(R"(<c><replace><item src="IDX" dest="x"/><item src="IDX" dest="y"/></replace><k title="IDX"/></c>)"),
              "k:x k:y");
    EXPECT_EQ(ErrorText([&] { Walk(R"(<c><replace src="IDX" from="0" to="3" src2="OFF" from2="x"/><k/></c>)"); }),
              "Can't use letters in array node because it would go after Z.");
    EXPECT_EQ(ErrorText([&] { Walk(R"(<c><replace src="NOPE" from="0" to="1"/><k/></c>)"); }),
              "Constants NOPE has not be defined in constants");
    // Replacement children are handed on as written: an "if" among them is not evaluated.
    EXPECT_EQ(Walk(R"(<c><array><replace src="IDX" from="0" to="0"/><if constant="0"/></array></c>)"), "if:");
    EXPECT_EQ(ErrorText([&] { Walk(R"(<c><array><replace src="IDX" from="0" to="0"/></array></c>)", 4); }),
              "<array> and <replace> nodes are not supported in this context. Use <for> instead.");
    EXPECT_EQ(ErrorText([&] { Walk(R"(<c><replace/><for src="Q" from="0" to="0"/></c>)"); }),
              "Can't mix <for> and <replace> inside the same node");
}

TEST_F(PreprocessTest, GroupsAreUnitsOfTheirOwn)
{
    mShared.mStringConstants["IDX"] = "";
    EXPECT_EQ(Walk(R"(<c><group><replace src="IDX" from="1" to="2"/><k title="gIDX"/></group></c>)"),
              "group: k:g1 k:g2");
    EXPECT_EQ(ErrorText([&] { Walk(R"(<c><group><replace src="IDX" from="1" to="2"/></group><k/></c>)"); }),
              "Group failed in c: as soon as there is a group, we cant have different children - move it to a group "
              "wihtout replace");
}

TEST_F(PreprocessTest, FilterDeliversOnlyTheNamedChildren)
{
    EXPECT_EQ(Walk(R"(<c><for src="I" from="1" to="3"><param title="pI"/><other title="o"/></for></c>)", 0, "param"),
              "param:p1 param:p2 param:p3");
    EXPECT_EQ(Walk(R"(<c><template: title="t"/><attribute/><message text="hi"/></c>)"), "template::t");
}

TEST_F(PreprocessTest, TemplatesBindTheirAttributesAndRefuseSelfInstantiation)
{
    mDocument = BuilderTest::Parse(R"(<templates>
        <template id="knob"><attribute name="label" type="string"/><attribute name="x" type="double" default="10"/>
          <k title="${label}" x="${x}"/></template>
        <template id="knob"><k title="second"/></template>
        <template id="loop"><template:loop/></template>
        <template id="outer"><attribute name="label" type="string"/><template:knob label="inner"/><k title="${label}"/></template>
      </templates>)");
    auto templates = std::move(mDocument);
    ComponentTemplate::ReadDefinition(*templates->root, mShared, [](const BuilderTest::Node&) {});
    std::string x;
    mDocument = BuilderTest::Parse(R"(<c><template:knob label="cutoff"/></c>)");
    UIBuilderUtils::PreprocessNode(*mDocument->root, mShared, nullptr, 0, [&](const BuilderTest::Node& node) {
        x = std::to_string(static_cast<int>(mShared.mNumericConstants.at("${x}"))) + ":" +
            XMLUtils::GetAttributeString("title", &node, nullptr, mShared.mStringConstants, "");
    }, 3);
    EXPECT_EQ(x, "10:cutoff");
    EXPECT_EQ(mShared.mNumericConstants.count("${x}"), 0u);
    EXPECT_EQ(Walk(R"(<c><template:outer label="o"/></c>)"), "k:inner k:o");
    EXPECT_EQ(ErrorText([&] { Walk(R"(<c><template:loop/></c>)"); }), "template: 'loop' instantiates itself");
    EXPECT_FALSE(mShared.mTemplateExpansion);
    EXPECT_EQ(ErrorText([&] { Walk(R"(<c><template:none/></c>)"); }),
              "template: invalid id: 'none' not found in the component template map");
    EXPECT_EQ(ErrorText([&] { Walk(R"(<c><template:knob/></c>)"); }),
              "template:: attribute label must be defined or have a default value");
    mShared.mStringConstants["${label}"] = "taken";
    EXPECT_EQ(ErrorText([&] { Walk(R"(<c><template:knob label="a"/></c>)"); }),
              "template:: attribute ${label} is already defined in the map, probably declared twice in the definition node");
}

TEST_F(PreprocessTest, TemplateDefinitionsAndInstancesRefuseWhatTheyCannotBind)
{
    auto definitions = BuilderTest::Parse(R"(<templates>
        <template id="chip"><attribute name="id" type="string" default="declared"/>
          <attribute name="tint" type="color" default="#FF102030"/><k title="${id}"/></template>
        <frobnicator/>
        <template id="after"/></templates>)");
    EXPECT_EQ(ErrorText([&] { ComponentTemplate::ReadDefinition(*definitions->root, mShared, [](const BuilderTest::Node&) {}); }),
              "templates can only have template children");
    EXPECT_EQ(mShared.mTemplates.count("chip"), 1u) << "the definitions before the bad child stay";
    EXPECT_EQ(mShared.mTemplates.count("after"), 0u);

    // The instance's "id" is never a value, even for a declared attribute "id"; undeclared ones
    // are never bound; a colour attribute is a colour constant during the expansion only.
    std::string tint;
    mDocument = BuilderTest::Parse(R"(<c><template:chip id="given" extra="7"/></c>)");
    const std::string seen = [&] {
        std::vector<std::string> titles;
        UIBuilderUtils::PreprocessNode(*mDocument->root, mShared, nullptr, 0, [&](const BuilderTest::Node& node) {
            titles.push_back(XMLUtils::GetAttributeString("title", &node, nullptr, mShared.mStringConstants, ""));
            EXPECT_EQ(mShared.mNumericConstants.count("${extra}") + mShared.mStringConstants.count("${extra}"), 0u);
            tint = juce::String::toHexString(static_cast<int>(mShared.mColourConstants.at("${tint}").getARGB())).toStdString();
        }, 3);
        return BuilderTest::Describe(titles);
    }();
    EXPECT_EQ(seen, "declared");
    EXPECT_EQ(tint, "ff102030");
    EXPECT_EQ(mShared.mColourConstants.count("${tint}"), 0u);

    const struct
    {
        const char* xml;
        const char* message;
    } cases[] = {
        {R"(<templates><template id="t"><attribute name="a" type="int"/></template></templates>)",
         "<attribute>: type int is not supported. Supported types: 'double', 'string', 'color'"},
        {R"(<templates><template id="t"><attribute type="string"/></template></templates>)",
         "Attribute (name) required not defined"},
    };
    for (const auto& c : cases)
    {
        auto bad = BuilderTest::Parse(c.xml);
        EXPECT_NE(ErrorText([&] { ComponentTemplate::ReadDefinition(*bad->root, mShared, [](const BuilderTest::Node&) {}); })
                      .find(c.message),
                  std::string::npos)
            << c.xml;
    }
    EXPECT_EQ(ErrorText([&] { Walk(R"(<c><template:chip id="x" tint=""/></c>)"); }), "template:: attribute has no value");
}

TEST_F(PreprocessTest, DeepNestingIsAnErrorNotAStackOverflow)
{
    std::string xml;
    for (int i = 0; i < 400; ++i)
        xml += "<if constant=\"1\">";
    xml += "<k/>";
    for (int i = 0; i < 400; ++i)
        xml += "</if>";
    EXPECT_NE(ErrorText([&] { Walk("<c>" + xml + "</c>"); }).find("Layout nested too deeply"), std::string::npos);
    EXPECT_EQ(mShared.mWalkDepth, 0);
}

TEST_F(PreprocessTest, ReplacementItemsAliasesAndPublishedNumbers)
{
    mShared.mStringConstants["IDX"] = "";
    mShared.mStringConstants["LBL"] = "";
    mShared.mStringConstants["POS"] = "";
    struct Case { const char* xml; uint32_t flags; const char* expected; };
    const Case cases[] = {
        // Numbered pairs of an item; items of one k see the aliases set by earlier items.
        {R"(<c><replace src="IDX" from="1" to="2"><item src="LBL" dest="lIDX" src2="POS" dest2="pLBL"/></replace>
            <k title="IDX LBL POS"/></c>)", 3, "k:1 l1 pl1 k:2 l2 pl2"},
        // A decreasing range moves further aliases upward with k.
        {R"(<c><replace src="IDX" from="2" to="0" src2="POS" from2="10"/><k title="IDX/POS"/></c>)", 3,
         "k:2/8 k:1/9 k:0/10"},
        // Upper-case main letters with a lower-case further alias.
        {R"(<c><replace src="IDX" from="B" to="d" src2="LBL" from2="x"/><k title="IDX-LBL"/></c>)", 3,
         "k:B-x k:C-y k:D-z"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Walk(c.xml, c.flags), c.expected) << c.xml;
    // Aliases keep the value of the last duplicate; numeric ones are published with bit 0 only.
    mShared.mNumericConstants.erase("IDX");
    Walk(R"(<c><replace src="IDX" from="0" to="3"/><k/></c>)", 0);
    EXPECT_EQ(mShared.mStringConstants.at("IDX"), "3");
    EXPECT_EQ(mShared.mNumericConstants.count("IDX"), 0u);
    Walk(R"(<c><replace src="IDX" from="0" to="3" src2="LBL" from2="a"/><k/></c>)", 1);
    EXPECT_DOUBLE_EQ(mShared.mNumericConstants.at("IDX"), 3);
    EXPECT_EQ(mShared.mNumericConstants.count("LBL"), 0u); // "d" is not a number
}

TEST_F(PreprocessTest, ReplacementAndLoopFailuresAreNamed)
{
    mShared.mStringConstants["IDX"] = "";
    mShared.mStringConstants["LBL"] = "";
    struct Case { const char* xml; const char* expected; };
    const Case cases[] = {
        {R"(<c><replace><item src="IDX"/></replace><k/></c>)", "Attribute (dest) required not defined"},
        {R"(<c><replace><item dest="x"/></replace><k/></c>)", "Attribute (src) required not defined"},
        {R"(<c><replace><item src="IDX" dest="1" src2="LBL"/></replace><k/></c>)",
         "Attribute (dest2) required not defined"},
        {R"(<c><replace src="IDX" from="3" to="0" src2="LBL" from2="b"/><k/></c>)",
         "Can't use letters in array node because it would go before A."},
        // Ranges at the ends of the integer range neither overflow nor try to build billions of copies.
        {R"(<c><replace src="IDX" from="-2147483648" to="2147483647"/><k/></c>)",
         "<replace>: the range of IDX from -2147483648 to 2147483647 makes more than 100000 duplicates."},
        {R"(<c><for src="I" from="0" to="2147483647"><k/></for></c>)",
         "<for>: I from 0 to 2147483647 makes more than 100000 iterations."},
        {R"(<c><for src="I" from="0" to="4294967296"><k/></for></c>)", "Range end out of the integer range: 4294967296"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorText([&] { Walk(c.xml); }), c.expected) << c.xml;
    EXPECT_EQ(mShared.mStringConstants.count("I"), 0u);
}
