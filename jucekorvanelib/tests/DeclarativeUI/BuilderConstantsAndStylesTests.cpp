// The "constants" entries (string, double, colour, parameter-chosen values, __SKIN__, __SIZE__)
// with their overlap rule, and predefined styles with inheritance.

#include "BuilderTestSupport.h"

#include "DeclarativeUI/Builder/LayoutXmlStore.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Preset/manager/IPresetManager.h"
#include "Utils/XMLUtils.h"

#include <gtest/gtest.h>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using BuilderTest::ErrorText;

namespace
{
class FakePresetManager : public IPresetManager
{
public:
    void SetGuiValue(const std::string& key, const std::string& value, bool, int slot) override
    {
        stored = key + "=" + value + "@" + std::to_string(slot);
    }
    std::string stored;
};

class ConstantsTest : public ::testing::Test, public ILayoutReaderHost
{
protected:
    ConstantsTest()
    {
        mShared.mPresetManager = &mPresets;
        mShared.mParamIdLookup = [](const std::string&, const std::string& name, bool&) {
            return name == "Size" ? 7u : 0xFFFFFFFFu;
        };
    }
    void ReadXmlFileNode(const BuilderTest::Node& node) override { xmlFiles.push_back(std::string(node.name(), node.name_size())); }
    void ReadPredefinedStylesFile(const BuilderTest::Node&) override { ++styleFiles; }
    void OnSizeParameterChosen() override { ++sizeChosen; }
    DiscreteParameter DescribeDiscreteParameter(uint32_t id) override
    {
        // Four values, normalised value 0.6: index 2.
        return {4, 2, "P" + std::to_string(id)};
    }

    /// Reads every entry of a constants section; answers the reader's overall result.
    bool Read(const std::string& xml)
    {
        mDocuments.push_back(BuilderTest::Parse(xml));
        bool ok = true;
        UIBuilderUtils::PreprocessNode(*mDocuments.back()->root, mShared, nullptr, 0, [&](const BuilderTest::Node& e) {
            ok = UIBuilderUtils::ReadConstantsEntry(e, mShared, *this) && ok;
        }, 0);
        return ok;
    }
    void Styles(const std::string& xml)
    {
        mDocuments.push_back(BuilderTest::Parse(xml));
        UIBuilderUtils::BuildPredefinedStylesNode(*mDocuments.back()->root, mShared, mStore, *this);
    }
    std::string Attributes(const std::string& style)
    {
        std::string out;
        for (auto* a = mShared.mPredefinedStyles.at(style)->first_attribute(); a; a = a->next_attribute())
            out += std::string(a->name(), a->name_size()) + "=" + std::string(a->value(), a->value_size()) + " ";
        return out;
    }

    SShared mShared;
    FakePresetManager mPresets;
    LayoutXmlStore mStore;
    std::vector<std::unique_ptr<XmlDocument>> mDocuments;
    std::vector<std::string> xmlFiles;
    int styleFiles = 0;
    int sizeChosen = 0;
};
} // namespace

TEST_F(ConstantsTest, StringsDoublesAndColoursAreDefinedInOrder)
{
    EXPECT_TRUE(Read(R"(<constants>
        <string name="PREFIX" value="osc"/>
        <string name="LABEL" value="PREFIX_1"/>
        <double name="WIDTH" value="10*3"/>
        <double name="HALF" value="WIDTH/2"/>
        <color name="RED" value="#FF0000"/>
        <color name="PINK" value="RED/50"/>
        <xmlfile filename="other.xml"/>
      </constants>)"));
    EXPECT_EQ(mShared.mStringConstants.at("LABEL"), "osc_1");
    EXPECT_DOUBLE_EQ(mShared.mNumericConstants.at("HALF"), 15);
    EXPECT_EQ(mShared.mColourConstants.at("PINK").getARGB(), 0x80FF0000u);
    EXPECT_EQ(xmlFiles, std::vector<std::string>{"xmlfile"});
}

TEST_F(ConstantsTest, NamesFollowTheOverlapAndReservationRules)
{
    mShared.mNumericConstants["PW"] = 0;
    ASSERT_TRUE(Read(R"(<constants><string name="WIDTH_MAX" value="1"/><color name="BLUE" value="#0000FF"/>
                        <double name="D" value="1"/></constants>)"));
    struct Case { const char* entry; const char* expected; };
    const Case cases[] = {
        {R"(<string name="WIDTH" value="2"/>)", "Conflict in constant names (one is a substring of the other): WIDTH vs WIDTH_MAX "},
        {R"(<string name="WIDTH_MAX" value="2"/>)", "Conflict in constant names (one is a substring of the other): WIDTH_MAX vs WIDTH_MAX "},
        {R"(<string name="IDX" value="2"/>)", "Constant IDX conflicts with macro BLOCK_IDX reserved by ParamBlockSelector."},
        {R"(<color name="BLUEISH" value="#000001"/>)", "Conflict in color constant names (one is a substring of the other): BLUEISH vs BLUE "},
        {R"(<double name="PW" value="2"/>)", "Arithmetic constant \"PW\" already exists !"},
        {R"(<double name="D" value="2" ignore-if-exists="true"/>)", "Arithmetic constant \"D\" already exists !"},
        {R"(<double name="A+B" value="2"/>)", "Invalid arithmetic constant name \"A+B\": contains reserved characters ( ()*/\\%+-<>=!&|)"},
        {R"(<double name="9lives" value="2"/>)", "Constants can't begin with a '-' or a number: 9lives"},
        {R"(<string value="2"/>)", "Attribute (name) required not defined"},
        {R"(<string name="NOVALUE"/>)", "Attribute (value) required not defined"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorText([&] { Read(std::string("<constants>") + c.entry + "</constants>"); }), c.expected) << c.entry;
    EXPECT_TRUE(Read(R"(<constants><double name="D" value="5" ignore-if-exists="1"/></constants>)"));
    EXPECT_DOUBLE_EQ(mShared.mNumericConstants.at("D"), 1);
    EXPECT_FALSE(Read(R"(<constants><unknown name="Z"/><string name="AFTER" value="x"/></constants>)"));
    EXPECT_EQ(mShared.mStringConstants.at("AFTER"), "x");
}

TEST_F(ConstantsTest, LoopVariablesInsideConstantsAreStringsOnly)
{
    EXPECT_TRUE(Read(R"(<constants><for src="I" from="1" to="2">
        <if constant="I==2"><string name="SEEN" value="I"/></if></for></constants>)"));
    EXPECT_EQ(mShared.mStringConstants.at("SEEN"), "2");
    EXPECT_NE(ErrorText([&] { Read(R"(<constants><for src="J" from="1" to="1"><double name="DJ" value="J"/></for></constants>)"); }),
              "");
}

TEST_F(ConstantsTest, ParameterChoosesAmongTheValues)
{
    EXPECT_TRUE(Read(R"(<constants><string name="MODE" param="7"><v val="zero"/><v val="one"/><v val="two"/><v val="three"/></string>
                        <double name="MODE_N" param="7"><v val="0"/><v val="10"/><v val="20"/><v val="30"/></double></constants>)"));
    EXPECT_EQ(mShared.mStringConstants.at("MODE"), "two");
    EXPECT_DOUBLE_EQ(mShared.mNumericConstants.at("MODE_N"), 20);
    EXPECT_EQ(ErrorText([&] { Read(R"(<constants><string name="SHORT" param="7"><v val="a"/><v val="b"/><v val="c"/></string></constants>)"); }),
              "Number of values node of constant SHORT doesn't match with nb of discrete values of param P7 : 3 vs 4 ");
}

TEST_F(ConstantsTest, SkinAndSizeEntries)
{
    EXPECT_TRUE(Read(R"(<constants><string name="__SKIN__" value="dark"/></constants>)"));
    EXPECT_EQ(mShared.mStringConstants.count("__SKIN__"), 0u); // no skins: ignored
    mShared.mSkins = {{"dark", "Dark", ""}, {"light", "Light", ""}};
    EXPECT_EQ(ErrorText([&] { Read(R"(<constants><string name="__SKIN__" value="blue"/></constants>)"); }),
              "[UIBuilder] Default value for __SKIN__ macro is not a valid skin (blue)");
    SShared fresh;
    mShared.mStringConstants.erase("__SKIN__");
    mShared.mCurrentSkin.clear();
    EXPECT_TRUE(Read(R"(<constants><string name="__SKIN__" value="light"/><string name="__SKIN__" value="dark"/></constants>)"));
    EXPECT_EQ(mShared.mStringConstants.at("__SKIN__"), "light");
    EXPECT_EQ(mPresets.stored, "__SKIN__=light@0");
    EXPECT_TRUE(Read(R"(<constants><string name="__SIZE__" param="Size"/></constants>)"));
    EXPECT_EQ(mShared.mSizeParamId, 7);
    EXPECT_EQ(sizeChosen, 1);
    EXPECT_EQ(mShared.mStringConstants.count("__SIZE__"), 0u);
}

TEST_F(ConstantsTest, StylesInheritAndAreLookedUpByNameOrConstant)
{
    Styles(R"(<predefined-styles>
        <predefined-style title="Base" w="10" h="20"><multiple_params param="a"/></predefined-style>
        <predefined-style title="Big:Base" w="30"><multiple_params param="b"/></predefined-style>
        <predefined-style title=":Odd" w="1"/>
        <predef-xml-file filename="x.xml"/>
      </predefined-styles>)");
    EXPECT_EQ(Attributes("Big"), "h=20 w=30 ");
    EXPECT_EQ(Attributes(":Odd"), "title=:Odd w=1 ");
    int children = 0;
    for (auto* c = mShared.mPredefinedStyles.at("Big")->first_node(); c; c = c->next_sibling())
        ++children;
    EXPECT_EQ(children, 2);
    EXPECT_EQ(styleFiles, 1);
    mShared.mStringConstants["STYLE"] = "Big";
    auto doc = BuilderTest::Parse(R"(<k predefined-style="STYLE" other="Nope"/>)");
    EXPECT_EQ(UIBuilderUtils::GetPredefinedStyleOf(*doc->root, mShared), mShared.mPredefinedStyles.at("Big"));
    EXPECT_EQ(ErrorText([&] {
                  UIBuilderUtils::GetPredefinedStyle(doc->root->first_attribute("other"), mShared.mPredefinedStyles,
                                                     mShared.mStringConstants);
              }),
              "Style Nope not existing");
    EXPECT_EQ(ErrorText([&] { Styles(R"(<s><predefined-style title="X:Missing"/></s>)"); }),
              "Style    Missing not found in predefined styles so X can't inherits from");
    EXPECT_EQ(ErrorText([&] { Styles(R"(<s><predefined-style title="Base"/></s>)"); }),
              "Style    Base already found    in predefined styles");
    EXPECT_EQ(ErrorText([&] { Styles(R"(<s><bogus/></s>)"); }), "predefined-styles    - Node not existing    bogus");
}

TEST_F(ConstantsTest, StyleSectionsHandleTheirOwnConditionsAndLoops)
{
    mShared.mNumericConstants["TWO"] = 2;
    mShared.mNumericConstants["NEG"] = -1;
    Styles(R"(<s><if constant="1"><predefined-style title="A"/></if><if constant="0"><predefined-style title="B"/></if>
                 <if constant="TWO" positive_or_negative="1"><predefined-style title="C"/></if>
                 <for src="N" from="1" to="2"><predefined-style title="LoopN" w="N"/></for></s>)");
    EXPECT_EQ(mShared.mPredefinedStyles.count("A") + mShared.mPredefinedStyles.count("B") + mShared.mPredefinedStyles.count("C"), 2u);
    EXPECT_EQ(Attributes("Loop2"), "title=Loop2 w=2 ");
    EXPECT_EQ(ErrorText([&] { Styles(R"(<s><if constant="TWO"/></s>)"); }), "<if>: constant must evaluate to 0 or 1.");
    EXPECT_EQ(ErrorText([&] { Styles(R"(<s><if constant="NEG" positive_or_negative=""/></s>)"); }),
              "<if>: constant must evaluate to 0 or 1.");
    UIBuilderUtils::CleanPredefinedStylesFromNode(*mDocuments.front()->root, mShared);
    EXPECT_EQ(mShared.mPredefinedStyles.count("A"), 0u);
}
