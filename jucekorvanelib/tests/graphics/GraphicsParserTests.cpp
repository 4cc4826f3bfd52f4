#include "support/ExceptionText.h"
#include "CException.h"
#include "lookandfeel/LookTestMain.h"
#include "graphics/ADrawable.h"
#include "graphics/DrawableParsers.h"
#include "graphics/Gradient.h"

#include <gtest/gtest.h>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;

namespace
{
using Tests::ErrorOf;

TEST(Justification, NumbersAndLetters)
{
    const std::pair<const char*, int> cases[] = {{"36", 36}, {"0x24", 36}, {"0", 0},   {"12abc", 12}, {"C", 36},
                                                 {"c", 36},  {"cc", 36},   {"l", 33},  {"tl", 9},     {"br", 18},
                                                 {"tc", 12}, {"j", 96},    {"00", 0}, {"0x", 0}};
    for (const auto& [text, flags] : cases)
        EXPECT_EQ(GetJustificationFromAttribute(text, "d"), flags) << text;
}

TEST(Justification, Errors)
{
    EXPECT_EQ(ErrorOf([] { GetJustificationFromAttribute("", "lbl"); }).rfind("Bad justification type for drawable lbl: \"\".", 0), 0u);
    EXPECT_EQ(ErrorOf([] { GetJustificationFromAttribute("tlc", "lbl"); }).rfind("Bad justification type for drawable lbl: \"tlc\".", 0), 0u);
    EXPECT_EQ(ErrorOf([] { GetJustificationFromAttribute("x", "lbl"); }).rfind("Unknown justification flag 'x' for drawable lbl: \"x\".", 0), 0u);
    EXPECT_EQ(ErrorOf([] { GetJustificationFromAttribute("lr", "lbl"); }).rfind("2 horizontal flags in justification type for drawable lbl", 0), 0u);
    EXPECT_EQ(ErrorOf([] { GetJustificationFromAttribute("tb", "lbl"); }).rfind("2 vertical flags in justification type for drawable lbl", 0), 0u);
}

TEST(Sides, NumbersLettersAndErrors)
{
    EXPECT_EQ(GetSidesFromAttribute("1", "n", 3), 15u);
    EXPECT_EQ(GetSidesFromAttribute("2", "n", 3), 0u);
    EXPECT_EQ(GetSidesFromAttribute("0", "n", 3), 0u);
    EXPECT_EQ(GetSidesFromAttribute("tbl", "n", 3), 7u);
    EXPECT_EQ(GetSidesFromAttribute("a", "n", 2), 15u);
    EXPECT_EQ(GetSidesFromAttribute("TT", "n", 2), 1u);
    EXPECT_EQ(ErrorOf([] { GetSidesFromAttribute("tblr", "node", 3); }).rfind("Bad corner flag for drawable node: \"tblr\".", 0), 0u);
    EXPECT_EQ(ErrorOf([] { GetSidesFromAttribute("", "node", 3); }).rfind("Bad corner flag for drawable node", 0), 0u);
    EXPECT_EQ(ErrorOf([] { GetSidesFromAttribute("tx", "node", 3); }).rfind("Unknown Corner flag 'x' for drawable node", 0), 0u);
}

TEST(GradientColours, StopSyntax)
{
    SShared shared;
    shared.mNumericConstants["HALF"] = 0.5;
    auto one = Gradient::ParseGradientColours("red", &shared);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].position, 1.0f);
    EXPECT_EQ(one[0].colour, juce::Colours::red);
    EXPECT_EQ(Gradient::ParseGradientColours("0,red;1,blue;", &shared).size(), 2u);
    EXPECT_EQ(Gradient::ParseGradientColours(";0,red;;1,blue", &shared).size(), 2u);
    const auto three = Gradient::ParseGradientColours("0,red;HALF,#00FF00;1.0,blue", &shared);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[1].position, 0.5f);
    const auto mixed = Gradient::ParseGradientColours("0,mix(red,blue,0.5);1,blue", &shared);
    EXPECT_EQ(mixed[0].colour, juce::Colours::red.interpolatedWith(juce::Colours::blue, 0.5f));
    EXPECT_TRUE(Gradient::ParseGradientColours("", &shared).empty());
    EXPECT_THROW(Gradient::ParseGradientColours("0,red", &shared), CException); // one colour text "0,red"
    EXPECT_NE(ErrorOf([&] { Gradient::ParseGradientColours("0,red;", &shared); }).find("gradient-color attribute malformed"), std::string::npos);
    EXPECT_NE(ErrorOf([&] { Gradient::ParseGradientColours("0.1,red;1,blue", &shared); }).find("First position must be 0.0"), std::string::npos);
    EXPECT_NE(ErrorOf([&] { Gradient::ParseGradientColours("0,red;blue;1,red", &shared); })
                  .find("Bad syntax for gradient-color attribute. Expected \"rel_pos,color;rel_pos,color;...\""),
              std::string::npos);
}

TEST(GradientColours, StopsComeBackSortedAndClamped)
{
    const auto stops = Gradient::ParseGradientColours("0,#FF0000;0.8,#00FF00;2,#0000FF;0.3,#FFFFFF;1,#000000", nullptr);
    ASSERT_EQ(stops.size(), 5u);
    for (std::size_t i = 1; i < stops.size(); ++i)
        EXPECT_LE(stops[i - 1].position, stops[i].position);
    EXPECT_EQ(stops.back().position, 1.0f);
    EXPECT_EQ(stops[1].colour, juce::Colour(0xFFFFFFFF));
}

TEST(GradientNode, DirectionTypeAndFlags)
{
    SShared shared;
    LookTest::Xml xml(R"(<n gradient-color="0,red;1,blue" gradient-direction="0,0,,1,1" gradient-type="angular"
                          mirror-gradient="1" border-gradient-direction="left" border-radial-gradient="1"/>)");
    Gradient g;
    g.ReadFromNode(xml.Root(), nullptr, shared, "comp", "");
    EXPECT_EQ(g.type, kGradientAngular);
    EXPECT_TRUE(g.mirror);
    EXPECT_EQ(g.direction, (std::array<float, 4> {0, 0, 1, 1}));
    Gradient b;
    b.ReadFromNode(xml.Root(), nullptr, shared, "comp", "border-");
    EXPECT_EQ(b.type, kGradientRadial);
    EXPECT_EQ(b.direction, (std::array<float, 4> {1, 0, 0, 0}));
    EXPECT_TRUE(b.stops.empty());

    LookTest::Xml bad(R"(<n gradient-direction="Down"/>)");
    EXPECT_NE(ErrorOf([&] { g.ReadFromNode(bad.Root(), nullptr, shared, "comp", ""); })
                  .find("GradientDirection must explicit x0, y0, x1 & y1 coordinates for component comp"),
              std::string::npos);
    LookTest::Xml badType(R"(<n gradient-type="Linear"/>)");
    EXPECT_NE(ErrorOf([&] { g.ReadFromNode(badType.Root(), nullptr, shared, "comp", ""); })
                  .find("Unknown gradient-type value. Authorized values are: linear, radial & angular."),
              std::string::npos);
}

TEST(RelBounds, PlacementAndErrors)
{
    LookTest::EnsureJuce();
    ADrawable d("d");
    EXPECT_EQ(ErrorOf([&] { SetRelBounds(d, 0, 0, 10, 10); }).rfind("Parent Bounds should be defined before parsing the line", 0), 0u);
    EXPECT_EQ(ErrorOf([&] { CheckParentBounds(d); }).rfind("Parent Component WIDTH of drawable d is null(CheckParentBounds:", 0), 0u);
    d.SetSize(3, 0);
    EXPECT_NE(ErrorOf([&] { CheckParentBounds(d); }).find("Parent Component HEIGHT of drawable d is null"), std::string::npos);
    d.SetSize(300, 7);
    SetRelBounds(d, 30, 0, 300, 7);
    EXPECT_EQ(d.mRelW, 1.0f);
    EXPECT_EQ(d.mRelH, 1.0f);
    EXPECT_FLOAT_EQ(d.mRelX, 0.1f);
    SetRelBounds(d, 0, 0, 0, 0); // zero-size placement: no infinities
    EXPECT_TRUE(std::isfinite(d.mFontHeightRatio));
    EXPECT_TRUE(std::isfinite(d.mCornerSize));
}
} // namespace
