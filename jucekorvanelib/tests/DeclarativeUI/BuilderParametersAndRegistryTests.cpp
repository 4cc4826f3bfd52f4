// Parameter attributes of widget nodes, the element hash and the creator registry.

#include "BuilderTestSupport.h"

#include "DeclarativeUI/Builder/ElementHash.h"
#include "DeclarativeUI/Builder/ElementRegistry.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using BuilderTest::ErrorText;

namespace
{
class ParametersTest : public ::testing::Test
{
protected:
    ParametersTest()
    {
        mShared.mParamIdLookup = [](const std::string&, const std::string& name, bool& internal) -> uint32_t {
            if (name.rfind("Osc", 0) == 0)
                return 100u + static_cast<uint32_t>(name.back() - '0') + (internal ? 0x80000000u : 0u);
            return 0xFFFFFFFFu;
        };
    }
    SParameterAttribute Read(const std::string& xml)
    {
        mDocuments.push_back(BuilderTest::Parse(xml));
        return ParametersAttributes::GetParametersAttributes(*mDocuments.back()->root, "Knob", mShared, "param");
    }
    SShared mShared;
    std::vector<std::unique_ptr<XmlDocument>> mDocuments;
};
} // namespace

TEST_F(ParametersTest, NodeWithoutParametersAnswersNone)
{
    const auto a = Read("<knob title=\"k\"/>");
    EXPECT_EQ(a.id, SParameterAttribute::kNoParameter);
    EXPECT_TRUE(a.ids.empty());
    EXPECT_TRUE(a.name.empty());
    EXPECT_EQ(a.tooltipPopup, 2);
}

TEST_F(ParametersTest, SingleParameterNumbersAndUnknownNames)
{
    EXPECT_EQ(Read(R"(<knob param="Osc1"/>)").id, 101u);
    EXPECT_EQ(Read(R"(<knob param="Osc2" internal="1"/>)").id, 0x80000066u);
    EXPECT_EQ(Read(R"(<knob param="42"/>)").id, 42u);
    // A name that is no number, or a negative or oversized number, binds nothing.
    EXPECT_EQ(Read(R"(<knob param="Filter"/>)").id, SParameterAttribute::kNoParameter);
    EXPECT_EQ(Read(R"(<knob param="-5"/>)").id, SParameterAttribute::kNoParameter);
    EXPECT_EQ(Read(R"(<knob param="7Filter"/>)").id, SParameterAttribute::kNoParameter);
    EXPECT_EQ(Read(R"(<knob param="99999999999"/>)").id, SParameterAttribute::kNoParameter);
    mShared.mStrictParameters = true;
    EXPECT_EQ(ErrorText([&] { Read(R"(<knob param="Filter"/>)"); }), "Param id not found Filter");
}

TEST_F(ParametersTest, MultiParamRangeListsEveryIndex)
{
    mShared.mStringConstants["PARAM_IDX"] = "";
    const auto a = Read(R"(<knob multi-param="OscPARAM_IDX" param-idx-min="0" param-idx-max="2"/>)");
    EXPECT_EQ(a.ids, (std::vector<uint32_t>{100, 101, 102}));
    EXPECT_EQ(a.name, "Osc2");
    EXPECT_EQ(mShared.mStringConstants.at("PARAM_IDX"), "2");
    EXPECT_TRUE(Read(R"(<knob multi-param="OscPARAM_IDX" param-idx-min="3" param-idx-max="1"/>)").ids.empty());
    EXPECT_EQ(ErrorText([&] { Read(R"(<knob multi-param="x" param-idx-max="1"/>)"); }),
              "Attribute (param-idx-min) required not defined");
    mShared.mStringConstants.erase("PARAM_IDX");
    EXPECT_EQ(ErrorText([&] { Read(R"(<knob multi-param="x" param-idx-min="0" param-idx-max="1"/>)"); }),
              "PARAM_IDX need to be defined as string when using multi-param");
}

TEST_F(ParametersTest, MultipleParamsOverrideTheStyleByTitle)
{
    auto style = BuilderTest::Parse(R"(<predefined-style title="S"><multiple_params title="A" param="Osc1"/>
        <multiple_params title="B" param="Osc2"/></predefined-style>)");
    mShared.mPredefinedStyles["S"] = style->root;
    auto a = Read(R"(<knob predefined-style="S" param-tooltip="0"><multiple_params title="B" param="Osc3"/></knob>)");
    EXPECT_EQ(a.ids, (std::vector<uint32_t>{101, 103}));
    EXPECT_EQ(a.names, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(a.id, 101u);
    EXPECT_FALSE(a.tooltip);
    EXPECT_EQ(ErrorText([&] { Read(R"(<k><multiple_params param="Osc1"/><multiple_params title="T" param="Osc2"/></k>)"); }),
              "Component Knob : You cannot add multiple_params with a title after multiple_params without title.");
    EXPECT_EQ(Read(R"(<k><multiple_params title="T" param="Osc1"/><multiple_params param="Osc2"/></k>)").ids.size(), 2u);
    EXPECT_EQ(ErrorText([&] { Read(R"(<k><multiple_params title="T" param="Osc1"/><multiple_params title="T" param="Osc2"/></k>)"); }),
              "Component Knob : There are multiple_params nodes sharing the same title, this seems to be a typo.");
    EXPECT_EQ(Read(R"(<k param-tooltip-popup="true"/>)").tooltipPopup, 1);
}

TEST_F(ParametersTest, RangeListsAndSingleParameterCombine)
{
    mShared.mStringConstants["PARAM_IDX"] = "";
    // The single parameter names the record; the range comes first in the ids, then the children.
    const auto a = Read(R"(<knob param="Osc9" multi-param="OscPARAM_IDX" param-idx-min="1" param-idx-max="2">
        <multiple_params param="Osc5"/></knob>)");
    EXPECT_EQ(a.name, "Osc9");
    EXPECT_EQ(a.id, 109u);
    EXPECT_EQ(a.ids, (std::vector<uint32_t>{101, 102, 105}));
    EXPECT_EQ(a.names, (std::vector<std::string>{"Osc1", "Osc2"}));
    EXPECT_DOUBLE_EQ(mShared.mNumericConstants.at("PARAM_MIN"), 1);
    EXPECT_DOUBLE_EQ(mShared.mNumericConstants.at("PARAM_MAX"), 2);
    // Children are pre-processed, and nested "params" groups bring their own style.
    auto style = BuilderTest::Parse(R"(<predefined-style title="G"><multiple_params title="G" param="Osc7"/></predefined-style>)");
    mShared.mPredefinedStyles["G"] = style->root;
    const auto b = Read(R"(<knob><for src="N" from="1" to="3"><multiple_params title="tN" param="OscN"/></for>
        <params predefined-style="G"><multiple_params title="t1" param="Osc8"/></params></knob>)");
    EXPECT_EQ(b.ids, (std::vector<uint32_t>{108, 102, 103, 107}));
    EXPECT_EQ(b.names, (std::vector<std::string>{"t1", "t2", "t3", "G"}));
    EXPECT_TRUE(b.name.empty());
    EXPECT_EQ(b.id, 108u);
    EXPECT_EQ(ErrorText([&] { Read(R"(<k multi-param="OscPARAM_IDX" param-idx-min="0" param-idx-max="2147483647"/>)"); }),
              "Component Knob : multi-param range 0 to 2147483647 names more than 100000 parameters.");
    EXPECT_EQ(ErrorText([&] { Read(R"(<k><multiple_params title="x"/></k>)"); }), "Attribute (param) required not defined");
}

TEST_F(ParametersTest, TooltipOptionsComeFromTheNodeThenItsStyle)
{
    auto style = BuilderTest::Parse(
        R"(<predefined-style title="T" param-tooltip="1" param-tooltip-popup="ON" param-tooltip-desc="0"/>)");
    mShared.mPredefinedStyles["T"] = style->root;
    mShared.mNumericConstants["ON"] = 1;
    mShared.mNumericConstants["HALF"] = 0.4;
    mShared.mStringConstants["FLAG"] = "HALF";
    struct Case { const char* attributes; bool tooltip; int popup; bool description; };
    const Case cases[] = {
        {"", true, 2, true},
        {R"(predefined-style="T")", true, 1, false},
        {R"(predefined-style="T" param-tooltip="0" param-tooltip-popup="false" param-tooltip-desc="true")", false, 0, true},
        {R"(param-tooltip-popup="FLAG")", true, 0, true}, // a constant that names a constant rounding to 0
    };
    for (const auto& c : cases)
    {
        const auto a = Read(std::string("<knob ") + c.attributes + "/>");
        EXPECT_EQ(a.tooltip, c.tooltip) << c.attributes;
        EXPECT_EQ(a.tooltipPopup, c.popup) << c.attributes;
        EXPECT_EQ(a.tooltipDescription, c.description) << c.attributes;
    }
    EXPECT_NE(ErrorText([&] { Read(R"(<knob param-tooltip-popup="maybe"/>)"); }), "");
}

TEST(ElementHash, IsTheSignedByteDjb2)
{
    EXPECT_EQ(ElementHash(""), 5381u);
    EXPECT_EQ(ElementHash("a"), 5381u * 33u + 97u);
    // Bytes above 127 count as negative values.
    EXPECT_EQ(ElementHash("\xC3"), 5381u * 33u - 61u);
    static_assert(ElementHash("knob") != ElementHash("fader"));
}

TEST(ElementRegistry, AHashHitIsConfirmedByTheName)
{
    // "Ab" and "BA" collide (65*33+98 == 66*33+65).
    ASSERT_EQ(ElementHash("Ab"), ElementHash("BA"));
    ElementRegistry<std::function<int()>> registry;
    registry.Register("Ab", [] { return 1; });
    EXPECT_EQ(registry.Find("BA"), nullptr);
    registry.Register("BA", [] { return 2; });
    EXPECT_EQ((*registry.Find("Ab"))(), 1);
    EXPECT_EQ((*registry.Find("BA"))(), 2);
    EXPECT_EQ(registry.Find(""), nullptr);
    EXPECT_EQ(registry.Find("ab"), nullptr);
    EXPECT_EQ(ErrorText([&] { registry.Register("Ab", [] { return 3; }); }), "Element Ab registered twice");
}
