// The layout vocabularies: the number lists of the rulers, names built from other names, the
// ordered keyword and role tables, and the gradient directions read through their words.

#include "DeclarativeUI/Builder/SShared.h"
#include "graphics/DrawableNames.h"
#include "graphics/Gradient.h"
#include "widgets/envelopes/CurveWidgetNames.h"
#include "widgets/displays/DisplayNames.h"
#include "widgets/envelopes/EnvelopeWidgetNames.h"
#include "widgets/WidgetUnitNames.h"
#include "widgets/filterScreen/FilterScreenNames.h"
#include "widgets/highlight/HighlightNames.h"
#include "widgets/sequencers/SequencerNames.h"

#include <CException.h>
#include <gtest/gtest.h>

#include <rapidxml.hpp>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;

TEST(WidgetVocabulary, NumberListsTakeOnlyUnsignedNumbersSeparatedByCommas)
{
    struct Case
    {
        const char* text;
        std::optional<std::vector<float>> expected;
    };
    const Case cases[] = {
        {"1", std::vector<float> {1.0f}},
        {"0.5,2, 4.25,  8", std::vector<float> {0.5f, 2.0f, 4.25f, 8.0f}},
        {"1,\t3", std::vector<float> {1.0f, 3.0f}},
        {"", std::nullopt},
        {"1,", std::nullopt},
        {" 1", std::nullopt},
        {"-1,2", std::nullopt},
        {"+1", std::nullopt},
        {"1 ,2", std::nullopt},
        {"1.,2", std::nullopt},
        {".5", std::nullopt},
        {"1;2", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EnvelopeWidgetNames::ParseNumberList(c.text), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(EnvelopeWidgetNames::ExclusiveZoomAttributesMessage("Ruler"),
              "TimeRuler 'Ruler': max-zoom-factor and min-time-interval are mutually exclusive.");
}

TEST(WidgetVocabulary, NamesBuiltFromOtherNamesAndConstantsWithExactValues)
{
    namespace Noise = WidgetUnitNames::SliderNoise;
    EXPECT_EQ(Noise::CenterNoise(), "center-" + std::string(Noise::kNoise));
    EXPECT_EQ(Noise::CenterNoiseTexture(), "center-" + std::string(Noise::kNoiseTexture));
    EXPECT_EQ(Noise::CenterNoiseAlpha(), "center-noise-alpha");
    EXPECT_EQ(&Noise::CenterNoise(), &Noise::CenterNoise()) << "built once";

    uint32_t bits = 0;
    std::memcpy(&bits, &WidgetUnitNames::FilterScreen::kPhaserConstant, sizeof bits);
    EXPECT_EQ(bits, 0xC03F573Eu);

    // Names that differ from their neighbours' habits are kept as written.
    EXPECT_EQ(EnvelopeWidgetNames::DraggablePointLook::kDiplayPtImg, "diplay-pt-img");
    EXPECT_EQ(CurveWidgetNames::ParamEQ::kDBLines, "dB-lines");
    EXPECT_EQ(EnvelopeWidgetNames::TimeRuler::kMaxTime, "max_time");
    EXPECT_EQ(CurveWidgetNames::EnvelopeMixer::kSegmentHighlightSlots.back(), "segment-4-hl");
    EXPECT_NEAR(CurveWidgetNames::EnvelopeMixer::kToDiamond.scale * CurveWidgetNames::EnvelopeMixer::kFromDiamond.scale,
                1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(CurveWidgetNames::EnvelopeMixer::kToDiamond.angle,
                    -CurveWidgetNames::EnvelopeMixer::kFromDiamond.angle);
}

TEST(WidgetVocabulary, OrderedTablesKeepTheirPositions)
{
    struct Case
    {
        std::string_view found;
        std::string_view expected;
    };
    namespace Flex = WidgetUnitNames::Flex;
    const Case cases[] = {
        {Flex::kJustifyValues[3], "space-between"},
        {Flex::kAlignContentValues[4], "space-between"},
        {Flex::kWrapValues[2], "wrapReverse"},
        {WidgetUnitNames::PianoRoll::kRoles[6], "TrackLength"},
        {WidgetUnitNames::LfoShapeScreen::kRoles[4], "Unipolar"},
        {WidgetUnitNames::LfoShapeScreen::kUnipolar, "unipolar"},
        {EnvelopeWidgetNames::ADSREnvelope::kRoles[15], "feedback_value"},
        {EnvelopeWidgetNames::SampleLoader::kRoles[1], "sample-short-name"},
        {CurveWidgetNames::XYPad::kRoles[2], "XYPad Lock"},
        {CurveWidgetNames::CurveSmallView::kRoles[3], "Quantization"},
        {WidgetUnitNames::Highlight::kContainerRoles[3], "highlighted-region"},
        {WidgetUnitNames::MultiBandEQ::kRoles[1], "Scale"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.found, c.expected);
}

TEST(WidgetVocabulary, GradientDirectionWordsGiveTheirPointsAndOtherTextsNeedFourParts)
{
    SShared shared;
    const auto read = [&shared](const std::string& attributes) {
        std::string text = "<drawable " + attributes + "/>";
        rapidxml::xml_document<char> document;
        document.parse<0>(text.data());
        Gradient gradient;
        gradient.ReadFromNode(document.first_node(), nullptr, shared, "Panel", "");
        return gradient.direction;
    };
    for (const auto& direction : DrawableNames::GradientKeys::kDirections)
        EXPECT_EQ(read("gradient-direction=\"" + std::string(direction.word) + "\""), direction.points);
    EXPECT_EQ(read(""), (std::array<float, 4> {0.0f, 0.0f, 0.0f, 1.0f})) << "down by default";
    EXPECT_EQ(read("gradient-direction=\"0.5,0,1,1\""), (std::array<float, 4> {0.5f, 0.0f, 1.0f, 1.0f}));
    for (const char* bad : {"1,2,3", "1,2,3,4,5", "Down"})
    {
        try
        {
            read(std::string("gradient-direction=\"") + bad + "\"");
            ADD_FAILURE() << bad << " was accepted";
        }
        catch (const CException& e)
        {
            EXPECT_NE(std::string(e.what()).find("GradientDirection must explicit x0, y0, x1 & y1 coordinates for "
                                                 "component Panel"),
                      std::string::npos)
                << bad;
        }
    }
}
