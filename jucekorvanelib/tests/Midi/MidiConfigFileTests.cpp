// Reading and writing "midiconfig" elements.

#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "Midi/MidiConfigFile.h"

#include <xml/XmlDocument.h>
#include <xml/xml_tools.h>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using Korvane::JuceKorvaneLib::Tests::LogCapture;

namespace
{
std::vector<MidiAssignmentConfig> Read(const std::string& body, const ParamNameResolver& resolver = {})
{
    const auto document =
        XmlTools::ParseStringToNewDocument("<rootnode>" + body + "</rootnode>", false);
    std::vector<MidiAssignmentConfig> configs;
    GetMidiConfigsFromXmlDocument(configs, document->root->first_node(), resolver);
    return configs;
}

std::string Write(const MidiAssignmentConfig& config, bool layoutForm)
{
    auto document = std::make_unique<XmlTools::Document>();
    XmlTools::Node* root = XmlTools::CreateDocument(document);
    AddMidiConfigToXmlDocument(*document, root, config, layoutForm);
    return XmlTools::PrintToString(*root->first_node());
}

MidiAssignmentConfig ReadOne(const std::string& assignments, const std::string& attributes = "name=\"A\"")
{
    auto configs = Read("<midiconfig " + attributes + ">" + assignments + "</midiconfig>");
    EXPECT_EQ(configs.size(), 1u);
    return configs.empty() ? MidiAssignmentConfig {} : configs.front();
}
} // namespace

TEST(MidiConfigFile, PlainCcAssignmentReadsWithDefaultsAndWritesItsThreeAttributes)
{
    const auto config = ReadOne("<assignment controller=\"7\" channel=\"2\" paramid=\"5\"/>");
    ASSERT_EQ(config.ccAssignments.count(267), 1u);
    const CCAssignment& slot = config.ccAssignments.at(267);
    EXPECT_EQ(slot.paramId, 5);
    EXPECT_EQ(slot.min, 0);
    EXPECT_EQ(slot.max, 127);
    EXPECT_EQ(slot.takeover, kTakeoverNone);
    EXPECT_EQ(slot.isRelative, 0);
    EXPECT_FALSE(config.modified);
    const std::string text = Write(config, false);
    EXPECT_NE(text.find("<assignment controller=\"7\" paramid=\"5\" channel=\"2\"/>"), std::string::npos) << text;
}

TEST(MidiConfigFile, ConfigurationAttributes)
{
    auto configs = Read("<midiconfig factory=\"1\"/><midiconfig name=\"" + std::string(200, 'n') +
                        "\" factory=\"2\" readonly=\"1\"/><other name=\"x\"/><midiconfig name=\"U\" factory=\"0\"/>");
    ASSERT_EQ(configs.size(), 2u);
    EXPECT_EQ(configs[0].GetName(), std::string(127, 'n'));
    EXPECT_TRUE(configs[0].factory);
    EXPECT_TRUE(configs[0].readOnly);
    EXPECT_FALSE(configs[1].factory);
    EXPECT_FALSE(configs[1].readOnly);
}

TEST(MidiConfigFile, NrpnTakesThePlaceOfRpnAndStoresFourteenBitRange)
{
    const auto config = ReadOne("<assignment rpn=\"3\" nrpn=\"1030\" channel=\"0\" paramid=\"9\" min=\"0.5\" "
                                "sendrpnbyaction=\"1\" editable=\"1\"/>");
    EXPECT_TRUE(config.rpnAssignments.empty());
    ASSERT_EQ(config.nrpnAssignments.count(1030), 1u);
    const RPNAssignment& slot = config.nrpnAssignments.at(1030);
    EXPECT_EQ(slot.paramId, 9);
    EXPECT_EQ(slot.min, 8192);
    EXPECT_EQ(slot.max, 16383);
    EXPECT_TRUE(slot.sendByAction);
    EXPECT_TRUE(slot.editable);
    EXPECT_EQ(config.GetRPNAssignmentsOfParam(9, true, false).size(), 1u);
}

struct FlagCase
{
    const char* attributes;
    bool relative;
    bool editable;
    bool ignore;
    bool nonExclusive;
};

class MidiConfigFileFlags : public ::testing::TestWithParam<FlagCase>
{
};

TEST_P(MidiConfigFileFlags, IntegerFlagsFollowTheirRules)
{
    const FlagCase& c = GetParam();
    const auto config =
        ReadOne(std::string("<assignment controller=\"10\" channel=\"0\" paramid=\"1\" ") + c.attributes + "/>");
    ASSERT_EQ(config.ccAssignments.count(10), 1u);
    const CCAssignment& slot = config.ccAssignments.at(10);
    EXPECT_EQ(slot.isRelative == 1, c.relative);
    EXPECT_EQ(slot.editable, c.editable);
    EXPECT_EQ(slot.ignore, c.ignore);
    EXPECT_EQ(slot.nonExclusive, c.nonExclusive);
}

INSTANTIATE_TEST_SUITE_P(Cases, MidiConfigFileFlags,
                         ::testing::Values(FlagCase {"isrelative=\"1\"", true, false, false, false},
                                           FlagCase {"isrelative=\"2\"", false, false, false, false},
                                           FlagCase {"editable=\"2\"", false, true, false, false},
                                           FlagCase {"editable=\"0\"", false, false, false, false},
                                           FlagCase {"ignore=\"1\"", false, false, true, false},
                                           FlagCase {"ignore=\"2\"", false, false, false, false},
                                           FlagCase {"non-exclusive-param-assignment=\"5\"", false, false, false, true},
                                           FlagCase {"isrelative=\" +1abc\"", true, false, false, false}));

TEST(MidiConfigFile, TakeoverWords)
{
    const std::vector<std::pair<std::string, int32_t>> words {{"none", 0}, {"hook", 1},  {"scale", 2},
                                                              {"legacy_relative", 3}, {"knob", 4}, {"global", 5}};
    for (const auto& [word, mode] : words)
    {
        const auto config =
            ReadOne("<assignment controller=\"10\" channel=\"0\" paramid=\"1\" takeover=\"" + word + "\"/>");
        ASSERT_EQ(config.ccAssignments.count(10), 1u) << word;
        EXPECT_EQ(config.ccAssignments.at(10).takeover, mode) << word;
    }
}

TEST(MidiConfigFile, BadAssignmentsAreLoggedAndSkipped)
{
    LogCapture log({"midi"});
    const auto config = ReadOne("<assignment controller=\"1\" channel=\"0\" paramid=\"1\" takeover=\"Hook\"/>"
                                "<assignment controller=\"2\" channel=\"0\" paramid=\"2\" param=\"Cutoff\"/>"
                                "<assignment controller=\"3\" channel=\"0\" param=\"Cutoff\"/>"
                                "<assignment controller=\"4\" nrpn=\"5\" channel=\"0\" paramid=\"4\"/>"
                                "<assignment controller=\"5\" channel=\"0\" paramid=\"5\"/>");
    EXPECT_EQ(config.ccAssignments.size(), 1u);
    EXPECT_EQ(config.ccAssignments.count(5), 1u);
    EXPECT_EQ(log.Count(" Unknown takeover mode : Hook"), 1);
    EXPECT_EQ(log.Count("Can't have both 'param' and 'paramid' attributes."), 1);
    EXPECT_EQ(log.Count("Can't use a param name in that context. Please use paramid instead."), 1);
    EXPECT_EQ(log.Count("We cannot have CC and RPN/NRPN assigned to the same param"), 1);
}

TEST(MidiConfigFile, ParameterNamesGoThroughTheResolver)
{
    LogCapture log({"midi"});
    const ParamNameResolver resolver = [](const std::string& name) { return name == "Cutoff" ? 42 : -1; };
    auto configs = Read("<midiconfig name=\"A\"><assignment controller=\"3\" channel=\"0\" param=\"Cutoff\"/>"
                        "<assignment controller=\"4\" channel=\"0\" param=\"Nothing\"/></midiconfig>",
                        resolver);
    ASSERT_EQ(configs.size(), 1u);
    EXPECT_EQ(configs[0].ccAssignments.size(), 1u);
    EXPECT_EQ(configs[0].ccAssignments.at(3).paramId, 42);
    EXPECT_EQ(log.Count("Can't load param name Nothing"), 1);
}

TEST(MidiConfigFile, ReservedControllersAreStoredAndLogged)
{
    LogCapture log({"midi"});
    const auto config = ReadOne("<assignment controller=\"0\" channel=\"0\" paramid=\"1\"/>"
                                "<assignment controller=\"32\" channel=\"0\" paramid=\"2\"/>"
                                "<assignment controller=\"119\" channel=\"0\" paramid=\"3\"/>"
                                "<assignment controller=\"120\" channel=\"0\" paramid=\"4\"/>"
                                "<assignment controller=\"129\" channel=\"0\" paramid=\"5\"/>");
    EXPECT_EQ(config.ccAssignments.size(), 5u);
    EXPECT_EQ(log.Count("is used internally for playlist/song selection"), 2);
    EXPECT_EQ(log.Count("CC >= 120 are used internally for VST3 Program Changes"), 2);
}

TEST(MidiConfigFile, RangesAreClampedAndMayStayInverted)
{
    const auto config = ReadOne("<assignment controller=\"1\" channel=\"0\" paramid=\"1\" max=\"1.5\" min=\"-0.2\"/>"
                                "<assignment controller=\"2\" channel=\"0\" paramid=\"2\" min=\"0.8\" max=\"0.2\"/>"
                                "<assignment controller=\"3\" channel=\"0\" paramid=\"3\" min=\"7\" max=\"-3\"/>");
    EXPECT_EQ(config.ccAssignments.at(1).min, 0);
    EXPECT_EQ(config.ccAssignments.at(1).max, 127);
    EXPECT_EQ(config.ccAssignments.at(2).min, 102);
    EXPECT_EQ(config.ccAssignments.at(2).max, 25);
    EXPECT_EQ(config.ccAssignments.at(3).min, 127);
    EXPECT_EQ(config.ccAssignments.at(3).max, 0);
}

TEST(MidiConfigFile, HalfRangeIsStableAfterOneRoundTrip)
{
    const auto first = ReadOne("<assignment controller=\"1\" channel=\"0\" paramid=\"1\" min=\"0.5\"/>");
    const std::string written = Write(first, false);
    EXPECT_NE(written.find("min=\"0.503937\""), std::string::npos) << written;
    const auto second = Read(written);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(Write(second[0], false), written);
}

TEST(MidiConfigFile, LaterAssignmentOfTheSameSlotWins)
{
    const auto config = ReadOne("<assignment controller=\"9\" channel=\"1\" paramid=\"1\"/>"
                                "<assignment controller=\"9\" channel=\"1\" paramid=\"2\"/>");
    EXPECT_EQ(config.ccAssignments.size(), 1u);
    EXPECT_EQ(config.ccAssignments.at(MidiAssignmentConfig::CCKey(9, 1)).paramId, 2);
}

namespace
{
using Pairs = std::vector<std::pair<int32_t, int32_t>>;

std::string Nrpn(int number, int paramId, bool nonExclusive = false)
{
    return "<assignment nrpn=\"" + std::to_string(number) + "\" channel=\"0\" paramid=\"" + std::to_string(paramId) +
           (nonExclusive ? "\" non-exclusive-param-assignment=\"1\"/>" : "\"/>");
}

/// Placeholder slots of a controller layout (no parameter, shared), as the product's layout has
/// hundreds of them, followed by an exclusive placeholder that the next one releases.
std::string ManyPlaceholders()
{
    std::string body;
    for (int number = 0; number < 400; ++number)
        body += Nrpn(2000 + number, -1, true);
    return body + Nrpn(1000, -1) + Nrpn(1001, -1, true);
}

/// Parameters assigned one after the other, each later moved to another number.
std::string ManyParameters()
{
    std::string body;
    for (int paramId = 0; paramId < 300; ++paramId)
        body += Nrpn(paramId, paramId);
    for (int paramId = 0; paramId < 300; ++paramId)
        body += Nrpn(5000 + paramId, paramId);
    return body;
}

struct ReleaseCase
{
    const char* behaviour;
    std::string assignments;
    int32_t paramId;
    Pairs cc, rpn, nrpn; // the parameter's assignments of each kind after the read, sorted
};

Pairs Sorted(Pairs pairs)
{
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}
} // namespace

TEST(MidiConfigFile, EachAssignmentReleasesTheParameterFromItsOtherSlotsByTheExclusiveRule)
{
    std::vector<std::pair<int32_t, int32_t>> placeholders {{1001, 0}};
    for (int number = 0; number < 400; ++number)
        placeholders.emplace_back(2000 + number, 0);
    const ReleaseCase cases[] = {
        {"an exclusive assignment takes the parameter from every kind",
         Nrpn(5, 7) + "<assignment controller=\"74\" channel=\"0\" paramid=\"7\"/>"
             "<assignment rpn=\"3\" channel=\"0\" paramid=\"7\"/>" + Nrpn(6, 7),
         7, {}, {}, {{6, 0}}},
        {"a non-exclusive slot keeps the parameter while a slot of another kind loses it",
         Nrpn(5, 7, true) + Nrpn(8, 7) + "<assignment controller=\"74\" channel=\"0\" paramid=\"7\"/>" + Nrpn(9, 7),
         7, {}, {}, {{5, 0}, {9, 0}}},
        {"a non-exclusive incoming slot keeps every slot of its kind",
         Nrpn(9, -1, true) + Nrpn(5, 7, true) + Nrpn(8, 7) + Nrpn(9, 7), 7, {}, {}, {{5, 0}, {8, 0}, {9, 0}}},
        {"RPN and NRPN slots of the same number are told apart",
         "<assignment rpn=\"5\" channel=\"0\" paramid=\"7\" non-exclusive-param-assignment=\"1\"/>" + Nrpn(5, 7) +
             Nrpn(6, 7),
         7, {}, {{5, 0}}, {{6, 0}}},
        {"a slot whose key is -1 is passed over",
         "<assignment controller=\"-1\" channel=\"0\" paramid=\"7\"/><assignment controller=\"74\" channel=\"0\" "
         "paramid=\"7\"/>",
         7, {{-1, 0}, {74, 0}}, {}, {}},
        {"hundreds of shared placeholders stay, an exclusive one goes", ManyPlaceholders(), -1, {}, {}, placeholders},
        {"a parameter moved after hundreds of others keeps only its last slot", ManyParameters(), 123, {}, {},
         {{5123, 0}}},
    };
    for (const ReleaseCase& c : cases)
    {
        const auto config = ReadOne(c.assignments);
        EXPECT_EQ(Sorted(config.GetCCAssignmentsOfParam(c.paramId, false)), c.cc) << c.behaviour;
        EXPECT_EQ(Sorted(config.GetRPNAssignmentsOfParam(c.paramId, false, false)), c.rpn) << c.behaviour;
        EXPECT_EQ(Sorted(config.GetRPNAssignmentsOfParam(c.paramId, true, false)), c.nrpn) << c.behaviour;
        // Every index reference has its slot, holding the referenced parameter.
        for (const auto& [paramId, ref] : config.assignmentsByParam)
        {
            const int32_t slotParam = ref.kind == kAssignmentCC ? config.ccAssignments.at(ref.controllerKey).paramId
                                      : ref.kind == kAssignmentRPN
                                          ? config.rpnAssignments.at(ref.controllerKey).paramId
                                          : config.nrpnAssignments.at(ref.controllerKey).paramId;
            EXPECT_EQ(slotParam, paramId) << c.behaviour << ": key " << ref.controllerKey;
        }
    }
}

TEST(MidiConfigFile, ConfigurationFormWritesOnlyAssignedCcSlots)
{
    const auto config = ReadOne("<assignment controller=\"2\" channel=\"1\" paramid=\"7\" isrelative=\"1\" "
                                "takeover=\"hook\" ignore=\"1\" editable=\"1\" non-exclusive-param-assignment=\"1\"/>"
                                "<assignment controller=\"1\" channel=\"0\" paramid=\"-1\" editable=\"1\"/>"
                                "<assignment nrpn=\"300\" channel=\"0\" paramid=\"8\" editable=\"1\"/>",
                                "name=\"Mine\" factory=\"0\" readonly=\"1\"");
    const std::string text = Write(config, false);
    for (const char* absent : {"readonly", "takeover", "ignore", "sendrpnbyaction", "non-exclusive", "editable",
                               "nrpn", "rpn=", "controller=\"1\""})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent << " in " << text;
    EXPECT_NE(text.find("<midiconfig name=\"Mine\" factory=\"0\">"), std::string::npos) << text;
    EXPECT_NE(text.find("controller=\"2\" paramid=\"7\" isrelative=\"1\" channel=\"1\""), std::string::npos) << text;
}

TEST(MidiConfigFile, LayoutFormWritesEditableSlotsOfEveryKind)
{
    const auto config = ReadOne("<assignment controller=\"1\" channel=\"0\" paramid=\"-1\" editable=\"1\"/>"
                                "<assignment controller=\"2\" channel=\"0\" paramid=\"4\"/>"
                                "<assignment nrpn=\"300\" channel=\"2\" paramid=\"8\" editable=\"1\" max=\"0.5\"/>"
                                "<assignment rpn=\"6\" channel=\"0\" paramid=\"9\" editable=\"1\"/>");
    const std::string text = Write(config, true);
    EXPECT_NE(text.find("<assignment controller=\"1\" paramid=\"-1\" channel=\"0\" editable=\"1\"/>"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("controller=\"2\""), std::string::npos) << text;
    const auto nrpn = text.find("<assignment nrpn=\"300\" paramid=\"8\" max=\"0.500031\" channel=\"2\" editable=\"1\"/>");
    const auto rpn = text.find("<assignment rpn=\"6\" paramid=\"9\" channel=\"0\" editable=\"1\"/>");
    EXPECT_NE(nrpn, std::string::npos) << text;
    EXPECT_NE(rpn, std::string::npos) << text;
    EXPECT_LT(nrpn, rpn);
}

TEST(MidiConfigFile, CcSlotsAreWrittenChannelByChannel)
{
    const auto config = ReadOne("<assignment controller=\"5\" channel=\"3\" paramid=\"1\"/>"
                                "<assignment controller=\"100\" channel=\"0\" paramid=\"2\"/>"
                                "<assignment controller=\"6\" channel=\"0\" paramid=\"3\"/>");
    const std::string text = Write(config, false);
    const auto first = text.find("controller=\"6\"");
    const auto second = text.find("controller=\"100\"");
    const auto third = text.find("controller=\"5\"");
    ASSERT_NE(third, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
}

TEST(MidiConfigFile, LenientNumbers)
{
    EXPECT_EQ(ParseLenientInt("  -12xyz"), -12);
    EXPECT_EQ(ParseLenientInt("abc"), 0);
    EXPECT_DOUBLE_EQ(ParseLenientDouble(" +0.25e1x"), 2.5);
    EXPECT_DOUBLE_EQ(ParseLenientDouble("1e"), 1.0);
    EXPECT_DOUBLE_EQ(ParseLenientDouble("0x10"), 0.0);
    EXPECT_DOUBLE_EQ(ParseLenientDouble("inf"), 0.0);
    EXPECT_DOUBLE_EQ(ParseLenientDouble(".5"), 0.5);
}
