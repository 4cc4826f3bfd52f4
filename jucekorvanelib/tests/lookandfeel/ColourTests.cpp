#include "lookandfeel/AColour.h"
#include "CException.h"

#include <gtest/gtest.h>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;

namespace
{
struct ColourCase
{
    const char* text;
    juce::uint32 argb;
};

SShared MakeShared()
{
    SShared shared;
    shared.mColourConstants["accent"] = juce::Colour(0x80112233);
    shared.mColourConstants["red"] = juce::Colour(0xFF010203);
    shared.mColourConstants["panel"] = juce::Colour(0xFF445566);
    shared.mStringConstants["SKIN_BG"] = "panel";
    return shared;
}

class ColourParse : public ::testing::TestWithParam<ColourCase>
{
};

TEST_P(ColourParse, GivesTheColour)
{
    const SShared shared = MakeShared();
    EXPECT_EQ(AColour::ParseColour(shared, GetParam().text).getARGB(), GetParam().argb) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ColourParse,
    ::testing::Values(ColourCase {"#123456", 0xFF123456}, ColourCase {"0x123456", 0xFF123456},
                      ColourCase {"0X123456", 0xFF123456}, ColourCase {"123456", 0xFF123456},
                      ColourCase {"#80FFEEDD", 0x80FFEEDD}, ColourCase {"blue", 0xFF0000FF},
                      ColourCase {"white", 0xFFFFFFFF}, ColourCase {"red ", 0xFFFF0000},
                      ColourCase {"red", 0xFF010203} /* a constant wins over a toolkit name */,
                      ColourCase {"panel", 0xFF445566}, ColourCase {"SKIN_BG", 0xFF445566},
                      ColourCase {"accent/50", 0x40112233}, ColourCase {"accent/200", 0x80112233},
                      ColourCase {"accent//50", 0x40112233}, ColourCase {"accent/-3", 0x00112233},
                      ColourCase {"SKIN_BG/50", 0x80445566},
                      ColourCase {"mix(#FF0000,#0000FF,1.5)", 0xFF0000FF},
                      ColourCase {"mix(#FF0000,#0000FF,-0.5)", 0xFFFF0000},
                      ColourCase {"mix(#FF0000,#0000FF,99999999999999999999999999999999999999999999)", 0xFF0000FF}));

TEST(ColourParse, MixInterpolatesLikeTheToolkit)
{
    const SShared shared = MakeShared();
    const auto expected = juce::Colour(0xFFFF0000).interpolatedWith(juce::Colour(0xFF0000FF), 0.25f);
    EXPECT_EQ(AColour::ParseColour(shared, "mix(#FF0000,#0000FF,0.25)"), expected);
    const auto inner = juce::Colour(0xFFFF0000).interpolatedWith(juce::Colour(0xFF00FF00), 0.5f);
    EXPECT_EQ(AColour::ParseColour(shared, "mix(mix(#FF0000,#00FF00,0.5),#0000FF,0.3)"),
              inner.interpolatedWith(juce::Colour(0xFF0000FF), 0.3f));
}

class ColourRejected : public ::testing::TestWithParam<std::pair<const char*, const char*>>
{
};

TEST_P(ColourRejected, ThrowsACExceptionNamingTheText)
{
    const SShared shared = MakeShared();
    const auto [text, message] = GetParam();
    try
    {
        AColour::ParseColour(shared, text);
        FAIL() << "accepted " << text;
    }
    catch (const CException& e)
    {
        EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
    catch (const std::exception& e)
    {
        FAIL() << "standard exception escaped for " << text << ": " << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ColourRejected,
    ::testing::Values(
        std::make_pair("#12345G", "Attribute color malformed #12345G"),
        std::make_pair("#-FFFFF", "Attribute color malformed #-FFFFF"),
        std::make_pair("# 12345", "Attribute color malformed # 12345"),
        std::make_pair("#123", "Attribute color malformed #123"),
        std::make_pair("#12345", "Attribute color malformed #12345"),
        std::make_pair("White", "Attribute color malformed White"),
        std::make_pair("GGGGGG", "Attribute color malformed GGGGGG"),
        std::make_pair("accent/abc", "Attribute color malformed accent/abc. Expecting color formated as COLOR_NAME/"),
        std::make_pair("accent/nan", "Attribute color malformed accent/nan"),
        std::make_pair("accent/", "Expecting color formated as COLOR_NAME/alpha_value."),
        std::make_pair("accent/50/2", "Expecting color formated as COLOR_NAME/alpha_value."),
        std::make_pair("#112233/50", "#112233 is not a valid color constant name."),
        std::make_pair("mixer-bg", "Expecting color formated as mix(colorA,colorB,amountOfB)."),
        std::make_pair("mix(#FF0000,mix(#00FF00,#0000FF,0.5),0.3)", "Expecting color formated as mix("),
        std::make_pair("mix(#FF0000,#0000FF,abc)", "Expecting color formated as mix("),
        std::make_pair("mix(#FF0000,#0000FF,0.5", "Expecting color formated as mix(")));

TEST(ColourParse, DeepMixNestingIsAnErrorNotACrash)
{
    const SShared shared = MakeShared();
    std::string text = "#FF0000";
    for (int i = 0; i < 5000; ++i)
        text = "mix(" + text + ",#0000FF,0.5)";
    EXPECT_THROW(AColour::ParseColour(shared, text), CException);
}

TEST(ColourTable, DefaultsLookupAndSet)
{
    AColour::DestroyInstance();
    AColour* table = AColour::GetInstance();
    EXPECT_EQ(table->ColourTable.size(), 23u);
    EXPECT_EQ(table->GetColour("sc-hover").getARGB(), 0x00FFFFFFu);
    EXPECT_EQ(table->GetColour("window-title-bg").getARGB(), 0xFF111015u);
    EXPECT_EQ(table->GetColour("no-such-colour").getARGB(), 0xFFFF0000u);
    EXPECT_EQ(table->ColourTable.size(), 23u);
    table->SetColour("sc-hover", juce::Colours::green);
    EXPECT_EQ(table->GetColour("sc-hover"), juce::Colours::green);
    try
    {
        table->SetColour("unknown", juce::Colours::green);
        FAIL();
    }
    catch (const CException& e)
    {
        EXPECT_STREQ(e.what(), "Colour unknown not defined.(SetColour:54)");
    }
    AColour::DestroyInstance();
    EXPECT_EQ(AColour::GetInstance()->GetColour("sc-hover").getARGB(), 0x00FFFFFFu);
}

TEST(ColourAttribute, NullAttributeAndOptionalLookup)
{
    const SShared shared = MakeShared();
    EXPECT_THROW(AColour::GetColourFromAttribute(nullptr, shared), CException);
    rapidxml::xml_document<char> doc;
    char xml[] = "<style a=\"#010203\"/>";
    char node[] = "<n b=\"blue\"/>";
    rapidxml::xml_document<char> doc2;
    doc.parse<0>(xml);
    doc2.parse<0>(node);
    EXPECT_EQ(AColour::GetOptionalColourAttribute("a", doc2.first_node(), doc.first_node(), shared)->getARGB(),
              0xFF010203u);
    EXPECT_FALSE(AColour::GetOptionalColourAttribute("c", doc2.first_node(), doc.first_node(), shared).has_value());
    EXPECT_EQ(AColour::GetRequiredColourAttribute("b", doc2.first_node(), nullptr, shared, "n").getARGB(), 0xFF0000FFu);
    EXPECT_THROW(AColour::GetRequiredColourAttribute("c", doc2.first_node(), nullptr, shared, "n"), CException);
}
} // namespace
