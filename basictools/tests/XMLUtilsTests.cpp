#include "CException.h"
#include "xml/XMLUtils.h"
#include "xml/XmlAttributeRange.h"
#include "xml/XmlNodeRange.h"
#include "XmlTestSupport.h"
#include "xml/xml_tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace Korvane;
using XmlTestSupport::ErrorText;
using XmlTestSupport::MessageOf;

namespace
{

class XMLUtilsReaders : public ::testing::Test
{
protected:
    std::unique_ptr<XmlDocument> mDocument = XmlTools::ParseStringToNewDocument(
        R"(<rootnode>
             <style width="PW/2" both="1" only-style="7" neg="-1"/>
             <knob both="2" int="127" over="128" minus="-5" f="2.5" empty="" bad="1 +"/>
           </rootnode>)",
        false);
    const XmlTools::Node* mStyle = mDocument->root->first_node("style");
    const XmlTools::Node* mKnob = mDocument->root->first_node("knob");
    const ConstantsMap mConstants = {{"PW", 800.0}};
};
} // namespace

TEST_F(XMLUtilsReaders, FindsAttributeOnElementThenFallback)
{
    EXPECT_STREQ(XMLUtils::FindAttributeWithFallback("both", mKnob, mStyle)->value(), "2");
    EXPECT_STREQ(XMLUtils::FindAttributeWithFallback("only-style", mKnob, mStyle)->value(), "7");
    EXPECT_EQ(XMLUtils::FindAttributeWithFallback("only-style", mKnob, nullptr), nullptr);
    EXPECT_EQ(XMLUtils::FindAttributeWithFallback("nowhere", mKnob, mStyle), nullptr);
    EXPECT_STREQ(XMLUtils::FindAttributeWithFallback("", mKnob, mStyle)->name(), "both");
    EXPECT_EQ(ErrorText([&] { XMLUtils::FindAttributeWithFallback("size", nullptr, mStyle); }),
              "Node null when accessing to attribute size");
}

TEST_F(XMLUtilsReaders, ReadsTypedValuesWithinTheirBounds)
{
    EXPECT_EQ(XMLUtils::ReadUIntAttribute("width", mKnob, mStyle, 9, mConstants, 1000), 400u);
    EXPECT_EQ(XMLUtils::ReadUIntAttribute("absent", mKnob, mStyle, 5000, mConstants, 10), 5000u);
    EXPECT_EQ(XMLUtils::ReadIntAttribute("int", mKnob, mStyle, 0, mConstants, 127), 127);
    EXPECT_EQ(XMLUtils::ReadIntAttribute("minus", mKnob, mStyle, 0, mConstants, 127), -5);
    EXPECT_FLOAT_EQ(XMLUtils::ReadFloatAttribute("f", mKnob, mStyle, mConstants, 0.f, 3.f), 2.5f);
    EXPECT_FLOAT_EQ(XMLUtils::ReadFloatAttribute("absent", mKnob, mStyle, mConstants, 9.f, 3.f), 9.f);
    EXPECT_EQ(XMLUtils::ReadRequiredUIntAttribute("only-style", mKnob, mStyle, mConstants, 7, ""), 7u);
    EXPECT_FLOAT_EQ(XMLUtils::ReadRequiredFloatAttribute("width", mKnob, mStyle, mConstants, 400.f, "ctx"), 400.f);
}

TEST_F(XMLUtilsReaders, ReportsBadValuesWithTheSpecifiedTexts)
{
    struct Case { std::function<void()> read; const char* expected; };
    const Case cases[] = {
        {[&] { XMLUtils::ReadIntAttribute("over", mKnob, mStyle, 0, mConstants, 127); },
         "attribute over too big: 128 (max 127)"},
        {[&] { XMLUtils::ReadUIntAttribute("neg", mKnob, mStyle, 0, mConstants, 127); },
         "attribute neg too small: -1 (min 0)"},
        {[&] { XMLUtils::ReadFloatAttribute("f", mKnob, mStyle, mConstants, 0.f, 2.f); },
         "attribute f too big: 2.500000 (max 2.000000)"},
        {[&] { XMLUtils::ReadRequiredUIntAttribute("over", mKnob, mStyle, mConstants, 1, ""); },
         ": attribute over too big: 128 (max 1)"},
        {[&] { XMLUtils::ReadRequiredFloatAttribute("f", mKnob, mStyle, mConstants, 1.f, "knob"); },
         "knob: attribute f too big: 2.500000 (max 1.000000)"},
        {[&] { XMLUtils::ReadRequiredUIntAttribute("absent", mKnob, mStyle, mConstants, 1, "knob"); },
         "knob: Attribute (absent) required not defined"},
        {[&] { XMLUtils::ReadRequiredFloatAttribute("absent", mKnob, mStyle, mConstants, 1.f, ""); },
         "Attribute (absent) required not defined"},
        {[&] { XMLUtils::ReadIntAttribute("empty", mKnob, mStyle, 3, mConstants, 127); },
         "Unexpected end in expression:\n\n^\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorText(c.read), c.expected);
    EXPECT_THROW(XMLUtils::ReadIntAttribute("bad", mKnob, mStyle, 0, mConstants, 127), CException);
}

TEST(XMLUtilsNarrowing, BoundsAreCheckedBeforeTheValueIsNarrowed)
{
    const auto document = XmlTools::ParseStringToNewDocument(
        "<k byte=\"300\" neg=\"-1\" nan=\"0/0\" huge=\"4294967296*4294967296\" ok=\"255\"/>", false);
    const XMLUtils::Node* k = document->root;
    const ConstantsMap none;
    EXPECT_EQ(ErrorText([&] { XMLUtils::ReadBoundedIntAttribute<unsigned char>("byte", k, nullptr, 0, none, 255); }),
              "attribute byte too big: 300 (max 255)");
    EXPECT_EQ(XMLUtils::ReadBoundedIntAttribute<unsigned char>("ok", k, nullptr, 0, none, 255), 255);
    EXPECT_EQ(ErrorText([&] { XMLUtils::ReadBoundedIntAttribute<unsigned long>("neg", k, nullptr, 0, none, 10ul); }),
              "attribute neg too small: -1 (min 0)");
    EXPECT_EQ(ErrorText([&] { XMLUtils::ReadIntAttribute("nan", k, nullptr, 0, none, 10); }),
              "attribute nan is not a number");
    EXPECT_EQ(ErrorText([&] { XMLUtils::ReadIntAttribute("huge", k, nullptr, 0, none, 2147483647); }),
              "attribute huge too big: 18446744073709551616 (max 2147483647)");
}

TEST(XMLUtilsConversions, WrapTruncateAndSaturate)
{
    EXPECT_EQ(XMLUtils::Detail::Convert<unsigned>(4294967297.0), 1u);
    EXPECT_EQ(XMLUtils::Detail::Convert<unsigned>(-1.0), 4294967295u);
    EXPECT_EQ(XMLUtils::Detail::Convert<int>(-2.9), -2);
    EXPECT_EQ(XMLUtils::Detail::Convert<unsigned char>(257.0), 1);
    EXPECT_EQ(XMLUtils::Detail::Convert<int>(NAN), 0);
    EXPECT_EQ(XMLUtils::Detail::Convert<unsigned long>(1e300), 9223372036854775807ul);
    EXPECT_TRUE(std::isnan(XMLUtils::Detail::Convert<float>(NAN)));
}

TEST(StringsOverlap, EmptyContainedOrEqualNamesOverlap)
{
    EXPECT_TRUE(StringsOverlap("", "abc"));
    EXPECT_TRUE(StringsOverlap("abc", ""));
    EXPECT_TRUE(StringsOverlap("abc", "abc"));
    EXPECT_TRUE(StringsOverlap("b", "abc"));
    EXPECT_TRUE(StringsOverlap("xabcx", "abc"));
    EXPECT_FALSE(StringsOverlap("abd", "abc"));
}

TEST(XmlRanges, WalkNamedChildrenAndAttributes)
{
    const auto document = XmlTools::ParseStringToNewDocument(
        R"(<r a="1" b="2" a="3">text<k>1</k><s/><k>2</k><kk/></r>)", false);
    std::vector<std::string> names;
    for (auto* node : XmlNodeRange(document->root, "k", 1))
        names.emplace_back(node->value());
    EXPECT_EQ(names, (std::vector<std::string> {"1", "2"}));
    names.clear();
    for (auto* node : XmlNodeRange(document->root, "", 0))
        names.emplace_back(node->name());
    EXPECT_EQ(names, (std::vector<std::string> {"k", "s", "k", "kk"}));
    EXPECT_TRUE(XmlNodeRange(document->root, "none").empty());
    EXPECT_TRUE(XmlNodeRange(nullptr, "k").empty());

    std::vector<std::string> values;
    for (auto* attribute : XmlAttributeRange(document->root, "a", 1))
        values.emplace_back(attribute->value());
    EXPECT_EQ(values, (std::vector<std::string> {"1", "3"}));
    values.clear();
    for (auto* attribute : XmlAttributeRange(document->root, nullptr, 0))
        values.emplace_back(attribute->value());
    EXPECT_EQ(values, (std::vector<std::string> {"1", "2", "3"}));
}
