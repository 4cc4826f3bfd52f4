// The readers of the mapping files: condition entries and envelopes, mapping nodes, the families
// and default macros of mapping.pref.xml and of the instruments' own files.

#include "params/ParamsLogCapture.h"
#include "testing/UniqueFolder.h"

#include <Macros/ParamMappingInstrumentData.h>
#include <Macros/ParamMappingMgr.h>
#include <Preset/vocabulary/InstrumentNames.h>
#include <Preset/vocabulary/InstrumentTable.h>
#include <Resources.h>
#include <xml/XmlDocument.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

using namespace Korvane;
using namespace Korvane::WrapperLib;

namespace
{
using Node = rapidxml::xml_node<char>;

/// A parsed text that stays alive with the test.
class Xml
{
public:
    explicit Xml(const std::string& text) : mDocument(std::make_unique<XmlDocument>(text, false, "<test>")) {}
    const Node* Root() const { return mDocument->root; }

private:
    std::unique_ptr<XmlDocument> mDocument;
};

/// What a throwing call raised: its text, or empty when nothing was thrown.
template <typename Call>
std::string ErrorOf(Call call)
{
    try
    {
        call();
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    return std::string();
}

/// Expects `error` to hold `expected`, or to be empty when `expected` is.
void ExpectError(const std::string& error, const std::string& expected)
{
    if (expected.empty())
    {
        EXPECT_EQ(error, "");
    }
    else
    {
        EXPECT_NE(error.find(expected), std::string::npos) << error;
    }
}

std::vector<std::string> ParamsOf(const SMappingDestination& destination)
{
    std::vector<std::string> params;
    for (const SMappingCondition& entry : destination.conditions)
        params.push_back(entry.param);
    return params;
}

/// A manager without controller whose slot 0 holds `instrument` with `macros` macros; the tests
/// read its mapping-file data.
class FileLoadingManager : public ParamMappingMgr
{
public:
    FileLoadingManager(uint32_t instrument, std::size_t macros)
    {
        mPendingSlotConfigs[0].instrumentId = instrument;
        mPendingSlotConfigs[0].macroParamIds.assign(macros, 0u);
    }
    using ParamMappingMgr::mDefaultMappings;
    using ParamMappingMgr::mInstrumentData;
    using ParamMappingMgr::mMappingFamilies;
};

/// A resources folder of its own per test.
class MappingFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = QnxTest::UniqueTempFolder("qnx_mapfile_");
        std::filesystem::create_directories(mFolder);
        Resources::GetInstance()->SetResourcesFolder(mFolder.string());
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }
    void Write(const std::filesystem::path& relative, const std::string& text)
    {
        std::filesystem::create_directories((mFolder / relative).parent_path());
        std::ofstream(mFolder / relative) << text;
    }
    /// The example file that exercises the grammar, as the main mapping file.
    void CopyExample()
    {
        std::filesystem::copy_file(std::filesystem::path(QNX_TEST_DATA_DIR) / "mapping" / "mapping.pref.xml",
                                   mFolder / "mapping.pref.xml");
    }
    /// The path of the own mapping file of an instrument.
    static std::string InstrumentFile(uint32_t id)
    {
        return JuceKorvaneLib::GetInstrumentInfo(id).mFolder + "/resources/mapping.pref.xml";
    }

    std::filesystem::path mFolder;
};
} // namespace

TEST(MappingConditionTest, PlaceholdersTakeTheSecondIndexFirstThenTheIndex)
{
    struct Case
    {
        const char* text;
        int32_t index;
        int32_t secondIndex;
        const char* expected;
    };
    const Case cases[] = {
        {"Osc_IDX2_IDX", 3, 7, "Osc_7_3"},
        {"Osc_IDX2", 3, -1, "Osc_32"}, // a loop without idx2 leaves IDX2 to the IDX replacement
        {"Osc_IDX2_IDX", -1, -1, "Osc_IDX2_IDX"},
        {"IDXIDX_IDX", 12, -1, "1212_12"},
        {"IDX2IDX", 1, 2, "21"},
        {"IDXX", 5, 9, "5X"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const std::string t = c.text;
        Xml xml("<c if=\"S_" + t + "\" value=\"1\" param=\"" + t + "\" and_if=\"A_" + t + "\" and2_if=\"B_" + t
                + "\" else_param=\"E_" + t + "\"/>");
        SMappingCondition entry;
        ASSERT_TRUE(LoadMappingCondition(xml.Root(), entry, c.index, c.secondIndex));
        const std::string e = c.expected;
        EXPECT_EQ(entry.param, e);
        EXPECT_EQ(entry.ifParam, "S_" + e);
        EXPECT_EQ(entry.andIf, "A_" + e);
        EXPECT_EQ(entry.and2If, "B_" + e);
        EXPECT_EQ(entry.elseParam, "E_" + e);
    }
}

TEST(MappingConditionTest, OnlyTheFirstComparisonIsReadAndAnEntryWithoutOneNeedsTheIfOne)
{
    struct Case
    {
        const char* attributes;
        bool accepted;
        // discrete, not discrete, value, greater than, less than
        float expected[5];
        bool sampleActive;
    };
    const Case cases[] = {
        {R"(if="S" discrete_value="2" value="0.5")", true, {2, -1, -1, -1, -1}, false},
        {R"(if="S" not_discrete_value="3" less_than="1")", true, {-1, 3, -1, -1, -1}, false},
        {R"(if="S" value="0.5" greater_than="0.1")", true, {-1, -1, 0.5f, -1, -1}, false},
        {R"(if="S" greater_than=" 1e-1" less_than="0.9")", true, {-1, -1, -1, 0.1f, -1}, false},
        {R"(if="S" less_than="0.25" sample_active="1")", true, {-1, -1, -1, -1, 0.25f}, false},
        {R"(if="S" sample_active="0")", true, {-1, -1, -1, -1, -1}, true},
        {R"(if="1")", true, {-1, -1, -1, -1, -1}, false},
        {R"(if="01")", false, {}, false},
        {R"(if="1 ")", false, {}, false},
        {R"(if="true")", false, {}, false},
        {R"(if="S")", false, {}, false},
        {R"(value="1")", false, {}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        Xml xml(std::string("<c ") + c.attributes + " param=\"P\"/>");
        SMappingCondition entry;
        ASSERT_EQ(LoadMappingCondition(xml.Root(), entry, -1, -1), c.accepted);
        if (!c.accepted)
            continue;
        EXPECT_EQ(entry.discreteValue, c.expected[0]);
        EXPECT_EQ(entry.notDiscreteValue, c.expected[1]);
        EXPECT_EQ(entry.value, c.expected[2]);
        EXPECT_EQ(entry.greaterThan, c.expected[3]);
        EXPECT_EQ(entry.lessThan, c.expected[4]);
        EXPECT_EQ(entry.sampleActive, c.sampleActive);
    }
    Xml noParam(R"(<c if="1"/>)");
    SMappingCondition entry;
    EXPECT_FALSE(LoadMappingCondition(noParam.Root(), entry, -1, -1));
    Xml notANumber(R"(<c if="S" value="high" param="P"/>)");
    EXPECT_THROW(LoadMappingCondition(notANumber.Root(), entry, -1, -1), std::invalid_argument);
}

TEST(MappingConditionTest, FurtherClausesNeedTheirIfAndTheElseNameFallsBackToTheDisplayName)
{
    Xml both(R"(<c if="1" param="P" and_if="A" and_value="1" and_not_value="2" and_less_than="3"
                   and2_if="B" and2_not_discrete_value="4" and2_value="5" and_discrete_value="6"/>)");
    SMappingCondition entry;
    ASSERT_TRUE(LoadMappingCondition(both.Root(), entry, -1, -1));
    EXPECT_EQ(entry.andIf, "A");
    EXPECT_EQ(entry.andValue, 1.0f);
    EXPECT_EQ(entry.andNotValue, 2.0f);
    EXPECT_EQ(entry.andLessThan, 3.0f);
    EXPECT_EQ(entry.andDiscreteValue, 6.0f);
    EXPECT_EQ(entry.andGreaterThan, -1.0f);
    EXPECT_EQ(entry.and2If, "B");
    EXPECT_EQ(entry.and2NotDiscreteValue, 4.0f);
    EXPECT_EQ(entry.and2Value, 5.0f);
    EXPECT_EQ(entry.and2DiscreteValue, -1.0f);

    Xml secondAlone(R"(<c if="1" param="P" and2_if="B" and2_value="5"/>)");
    SMappingCondition alone;
    ASSERT_TRUE(LoadMappingCondition(secondAlone.Root(), alone, -1, -1));
    EXPECT_EQ(alone.and2If, "");
    EXPECT_EQ(alone.and2Value, -1.0f);

    struct Case
    {
        const char* attributes;
        const char* elseDisplayName;
    };
    const Case cases[] = {
        {R"(display_name="Shown" else_param="E")", "Shown"},
        {R"(display_name="Shown" else_param="E" else_display_name="Other")", "Other"},
        {R"(display_name="Shown")", ""},
        {R"(else_param="E")", ""},
        {R"(else_display_name="Kept")", "Kept"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        Xml xml(std::string("<c if=\"1\" param=\"P\" ") + c.attributes + "/>");
        SMappingCondition names;
        ASSERT_TRUE(LoadMappingCondition(xml.Root(), names, -1, -1));
        EXPECT_EQ(names.elseDisplayName, c.elseDisplayName);
    }
}

TEST(MappingConditionTest, EnvelopesKeepTheirTextsAndAtMostThirtyOneSteps)
{
    Xml texts(R"(<e min="0" max="MAX / 2" env_ymin="0.1" env_xmid="0.5" env_ymid="Y"
                    env_step1="a" env_step2="b" env_step4="d"/>)");
    SMappingEnvelope envelope;
    envelope.max = "replaced";
    envelope.yMax = "kept";
    envelope.steps = {"earlier"};
    EXPECT_EQ(LoadMappingEnvelope(texts.Root(), envelope), 3u);
    EXPECT_EQ(envelope.min, "0");
    EXPECT_EQ(envelope.max, "MAX / 2");
    EXPECT_EQ(envelope.yMin, "0.1");
    EXPECT_EQ(envelope.xMid, "0.5");
    EXPECT_EQ(envelope.yMid, "Y");
    EXPECT_EQ(envelope.yMax, "kept");
    EXPECT_EQ(envelope.steps, (std::vector<std::string> {"earlier", "a", "b"})) << "steps stop at the first gap";

    // A condition entry starts from its destination's envelope and adds its own steps.
    struct Case
    {
        int destinationSteps;
        int conditionSteps;
        bool fails;
    };
    const Case cases[] = {{29, 2, false}, {30, 2, true}, {31, 0, false}, {32, 0, true}, {0, 31, false}, {0, 32, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.destinationSteps) + " + " + std::to_string(c.conditionSteps));
        auto steps = [](int count) {
            std::string attributes;
            for (int n = 1; n <= count; ++n)
                attributes += " env_step" + std::to_string(n) + "=\"" + std::to_string(n) + "\"";
            return attributes;
        };
        Xml xml("<node><dest name=\"D\"" + steps(c.destinationSteps) + "><condition if=\"1\" param=\"P\""
                + steps(c.conditionSteps) + "/></dest></node>");
        std::vector<SMappingDestination> destinations;
        SInstrumentMappingInfo info;
        const std::string error = ErrorOf([&] { LoadMappingNode(xml.Root(), destinations, info); });
        ExpectError(error, c.fails ? "Does not support more than 31 steps (e.g 32 points) on envelopes - you must "
                                     "modify both gui-macro.xml and macro-internal-params.xml"
                                   : "");
        if (!c.fails)
        {
            ASSERT_EQ(destinations.size(), 1u);
            ASSERT_EQ(destinations[0].conditions.size(), 1u);
            EXPECT_EQ(destinations[0].conditions[0].envelope.steps.size(),
                      static_cast<std::size_t>(c.destinationSteps + c.conditionSteps));
        }
    }
}

TEST(MappingNodeTest, EntriesComeFromTheDestThenItsConditionsAndLoopsInDocumentOrder)
{
    Xml xml(R"(<node>
        <dest name="D" if="1" param="Self" selectable="false" display_name="Dee" display_param_name="DeeText">
          <condition if="1" param="First"/>
          <for from="1" to="2" idx2="IDX * 1.5">
            <condition if="1" param="A_IDX_IDX2"/>
            <ignored/>
            <condition if="1" param="B_IDX"/>
          </for>
          <condition if="S" param="Dropped"/>
          <for from="3" to="2"><condition if="1" param="Never"/></for>
          <for from="2" to="2" idx2="-IDX * 1.35"><condition if="1" param="N_IDX2"/></for>
          <for from="0" to="0"><condition if="1" param="Plain_IDX2"/></for>
          <layout name="Clavix mk3" param="Knob 1"/>
          <layout name="Pellorn 3" param="Slider 2"/>
        </dest>
        <dest name="E"/>
      </node>)");
    std::vector<SMappingDestination> destinations {SMappingDestination {}};
    SInstrumentMappingInfo info;
    ASSERT_TRUE(LoadMappingNode(xml.Root(), destinations, info));
    ASSERT_EQ(destinations.size(), 2u) << "the list is replaced";
    const SMappingDestination& d = destinations[0];
    EXPECT_EQ(d.name, "D");
    EXPECT_FALSE(d.selectable);
    EXPECT_EQ(d.displayName, "Dee");
    EXPECT_EQ(d.displayParamName, "DeeText");
    EXPECT_EQ(ParamsOf(d), (std::vector<std::string> {"Self", "First", "A_1_1", "B_1", "A_2_3", "B_2", "N_-2",
                                                      "Plain_02"}));
    EXPECT_EQ(d.layouts, (std::vector<std::pair<std::string, std::string>> {{"Clavix mk3", "Knob 1"},
                                                                           {"Pellorn 3", "Slider 2"}}));
    EXPECT_TRUE(destinations[1].selectable);
    EXPECT_TRUE(destinations[1].conditions.empty()) << "a destination without entries is kept";

    struct Case
    {
        const char* node;
        const char* error;
    };
    const Case failures[] = {
        {R"(<node><dest name="D"><for from="1"><condition if="1" param="P"/></for></dest></node>)",
         "[XML] Mapping : For Node bad formed (from and to are mandatory)"},
        {R"(<node><dest display_name="D"/></node>)", "Attribute (name) required not defined"},
        {R"(<node><dest name="D"><layout name="C"/></dest></node>)", "Attribute (param) required not defined"},
        {R"(<node><dest name="D" selectable="yes"/></node>)", "Invalid argument for attribute selectable"},
        {R"(<node><dest name="D"><for from="1" to="1" idx2="IDX +"><condition if="1" param="P"/></for></dest></node>)",
         "IDX +"},
        // an index beyond 32 bits is refused rather than wrapped
        {R"(<node><dest name="D"><for from="1" to="1" idx2="IDX * 10000000000"><condition if="1" param="P"/></for></dest></node>)",
         "[XML] Mapping : idx2 \"IDX * 10000000000\" gives no index for IDX 1"},
    };
    for (const Case& c : failures)
    {
        SCOPED_TRACE(c.node);
        Xml bad(c.node);
        ExpectError(ErrorOf([&] { LoadMappingNode(bad.Root(), destinations, info); }), c.error);
    }
}

TEST(MappingNodeTest, DiscreteDestinationsMustComeBeforeContinuousOnes)
{
    // S: stepped, C: continuous, E: empty name without steps (sets no mark)
    struct Case
    {
        const char* order;
        bool fails;
    };
    const Case cases[] = {{"SC", false}, {"SSCC", false}, {"CS", true}, {"ES", false},
                          {"SEC", false}, {"CES", true}, {"EC", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.order);
        std::string node = "<node>";
        for (const char* kind = c.order; *kind != '\0'; ++kind)
            node += *kind == 'S' ? R"(<dest name="S" env_step1="0"/>)" : *kind == 'C' ? R"(<dest name="C"/>)"
                                                                                  : R"(<dest name=""/>)";
        Xml xml(node + "</node>");
        std::vector<SMappingDestination> destinations;
        SInstrumentMappingInfo info;
        const std::string error = ErrorOf([&] { LoadMappingNode(xml.Root(), destinations, info); });
        ExpectError(error, c.fails ? "[Mapping] Cannot define a discrete parameter after a continuous parameter on "
                                     "mapping(LoadDefaultParams:"
                                   : "");
    }
}

TEST(MappingNodeTest, TheInstrumentListsComeFromLinksNamesDisplaysLoopsAndTheDestinations)
{
    Xml xml(R"(<node>
        <dest name="Cutoff" display_name="Filter Cutoff" display_param_name="CutoffText">
          <condition if="Mode" discrete_value="1" param="Cut2" display_name="Cut Two" else_param="Cut3"/>
          <condition if="Mode" discrete_value="2" param="Cut4" else_param="Cut5" else_display_name="Five"/>
        </dest>
        <dest name="Res" display_param_name="ResText"/>
        <link name="A" linked_param="B" linked_value="0.5"/>
        <link name="C" linked_param="D" linked_value="1" linked_if_value="0" linked_param2="E" linked_value2="0"
              linked_if_value2="1"/>
        <link name="F" linked_param="G" linked_value="1" linked_param2="H"/>
        <link name="Lacking" linked_param="X"/>
        <names name="P" display_param_name="PText"/>
        <names name="Q"/>
        <display param="Knob" display_name="Knob Name"/>
        <display param="Sw" display_name="On" cond_param="Mode" cond_discrete_value="3"/>
        <display param="Lacking"/>
        <for from="1" to="2">
          <display param="Osc_IDX" display_name="Osc IDX" cond_param="Sel_IDX" cond_discrete_value="4"/>
          <display param="NoCondition_IDX" display_name="x"/>
          <bipolar name="Pan_IDX"/>
          <condition if="1" param="NotReadHere"/>
        </for>
        <for from="1"><bipolar name="Never"/></for>
        <bipolar name="Fine"/>
        <bipolar/>
      </node>)");
    std::vector<SMappingDestination> destinations;
    SInstrumentMappingInfo info;
    ParamsLogCapture log;
    ASSERT_TRUE(LoadMappingNode(xml.Root(), destinations, info));
    EXPECT_EQ(log.Count("[XML] Mapping : For Node bad formed (from and to are mandatory)"), 2)
        << "once for the display names, once for the bipolar names";

    ASSERT_EQ(info.links.size(), 3u);
    const auto link = [](const SMappingLink& l) {
        return std::make_tuple(l.name, l.linkedParam, l.linkedValue, l.linkedIfValue, l.linkedParam2, l.linkedValue2,
                               l.linkedIfValue2);
    };
    EXPECT_EQ(link(info.links[0]), std::make_tuple("A", "B", 0.5f, -1.0f, "", 1.0f, -1.0f));
    EXPECT_EQ(link(info.links[1]), std::make_tuple("C", "D", 1.0f, 0.0f, "E", 0.0f, 1.0f));
    EXPECT_EQ(link(info.links[2]), std::make_tuple("F", "G", 1.0f, -1.0f, "", 1.0f, -1.0f));

    EXPECT_EQ(info.displayParamNames,
              (std::vector<std::pair<std::string, std::string>> {{"P", "PText"}, {"Cutoff", "CutoffText"}}));
    std::vector<std::tuple<std::string, std::string, std::string, int32_t>> names;
    for (const SMappingDisplayName& n : info.displayNames)
        names.emplace_back(n.param, n.displayName, n.condParam, n.condDiscreteValue);
    EXPECT_EQ(names, (std::vector<std::tuple<std::string, std::string, std::string, int32_t>> {
                         {"Knob", "Knob Name", "", 0},
                         {"Sw", "On", "Mode", 3},
                         {"Osc_1", "Osc IDX", "Sel_1", 4},
                         {"Osc_2", "Osc IDX", "Sel_2", 4},
                         {"Cut2", "Cut Two", "", -1},
                         {"Cut3", "Cut Two", "", -1},
                         {"Cut5", "Five", "", -1},
                         {"Cutoff", "Filter Cutoff", "", -1},
                     }));
    EXPECT_EQ(info.bipolarParams, (std::vector<std::string> {"Fine", "Pan_1", "Pan_2"}));

    // A node without destinations answers false but still replaces the four lists.
    Xml bare(R"(<node><bipolar name="Only"/></node>)");
    EXPECT_FALSE(LoadMappingNode(bare.Root(), destinations, info));
    EXPECT_TRUE(destinations.empty());
    EXPECT_TRUE(info.links.empty());
    EXPECT_TRUE(info.displayParamNames.empty());
    EXPECT_TRUE(info.displayNames.empty());
    EXPECT_EQ(info.bipolarParams, (std::vector<std::string> {"Only"}));
}

TEST(MappingNodeTest, InstrumentPagesEndAtThePresetPlayerAndNeedKnownInstruments)
{
    const std::string withVersion = JuceKorvaneLib::GetInstrumentName(58, true);
    struct Case
    {
        std::vector<std::pair<std::string, bool>> instruments; // name, gives a destination
        bool result;
        std::vector<uint32_t> filledPages;
        const char* log;
    };
    const Case cases[] = {
        {{{"Tessera", true}, {"Tesserine", false}, {"Unknown name", true}}, true, {1}, nullptr},
        {{{"Tessera", true}, {withVersion, true}}, true, {1, 58}, nullptr},
        {{{"Quillon Synth", true}}, true, {7}, nullptr}, // the first row of that name
        {{{"Tessera", false}}, false, {}, "[XML] Mapping : instrument Tessera not found."},
        {{{"Unknown name", true}}, false, {}, "[XML] Mapping : bad instrument name found : Unknown name"},
        {{{"", true}}, false, {}, "[XML] Mapping : bad instrument name found : "},
        {{}, true, {}, nullptr},
    };
    for (const Case& c : cases)
    {
        std::string param = "<param>";
        for (const auto& [name, gives] : c.instruments)
            param += "<instrument name=\"" + name + "\">" + (gives ? "<dest name=\"T\"/>" : "") + "</instrument>";
        SCOPED_TRACE(param);
        Xml xml(param + "</param>");
        std::vector<std::vector<SMappingDestination>> pages(200);
        auto macros = std::make_unique<DefaultMappingMacroLists>();
        auto infos = std::make_unique<InstrumentMappingInfos>();
        ParamsLogCapture log;
        EXPECT_EQ(LoadInstrumentMappings(xml.Root(), pages, *macros, *infos), c.result);
        EXPECT_EQ(pages.size(), kMappingInstrumentCount);
        std::vector<uint32_t> filled;
        for (uint32_t id = 0; id < pages.size(); ++id)
            if (!pages[id].empty())
                filled.push_back(id);
        EXPECT_EQ(filled, c.filledPages);
        if (c.log != nullptr)
        {
            EXPECT_EQ(log.Count(c.log), 1) << log.All();
        }
    }
}

TEST(MappingNodeTest, DefaultMacrosReplaceTheirInstrumentsListAndKeepMacrosWithoutDestinations)
{
    auto macros = std::make_unique<DefaultMappingMacroLists>();
    auto infos = std::make_unique<InstrumentMappingInfos>();
    (*macros)[4].push_back({});
    (*macros)[5].push_back({});
    Xml xml(R"(<defaultmappingmacro name="M">
        <macro name="Bright" display_param_name="BrightText"><dest name="Cutoff"/><bipolar name="Pan"/></macro>
        <macro/>
      </defaultmappingmacro>)");
    LoadDefaultMappingMacros(xml.Root(), *macros, *infos, 4);
    ASSERT_EQ((*macros)[4].size(), 2u);
    EXPECT_EQ((*macros)[4][0].name, "Bright");
    EXPECT_EQ((*macros)[4][0].displayParamName, "BrightText");
    ASSERT_EQ((*macros)[4][0].destinations.size(), 1u);
    EXPECT_EQ((*macros)[4][1].name, "");
    EXPECT_TRUE((*macros)[4][1].destinations.empty());
    EXPECT_TRUE((*infos)[4].bipolarParams.empty()) << "the last macro's node gave the lists";
    EXPECT_EQ((*macros)[5].size(), 1u) << "other instruments keep theirs";

    LoadDefaultMappingMacros(nullptr, *macros, *infos, 5);
    EXPECT_TRUE((*macros)[5].empty());
    EXPECT_THROW(LoadDefaultMappingMacros(nullptr, *macros, *infos, 102), std::out_of_range);
}

TEST_F(MappingFileTest, TheExampleFileGivesItsFamiliesDefaultMacrosAndInstrumentLists)
{
    CopyExample();
    FileLoadingManager manager(JuceKorvaneLib::kOwnInstrumentId, 2);
    manager.SetMidiControllerNames({"Pellorn 3", "Clavix mk3"});
    ASSERT_TRUE(manager.LoadConfig());

    struct Expected
    {
        const char* name;
        ParamMappingType kind;
        int32_t destSlot;
        int32_t index;
        bool defaultMapping;
        std::vector<std::size_t> pageSizes; // destinations per page (kind 1: pages 1 and 60 only)
    };
    const Expected expected[] = {
        {"__HW_Mapped__", ParamMappingType::Slot, -2, -1, true, {1, 0, 0, 1}},
        {"Env1_Stage_Amount", ParamMappingType::Dest, -1, 0, false, {2}},
        {"Env1_Time", ParamMappingType::Dest, -1, 0, true, {1}},
        {"Env2_Stage_Amount", ParamMappingType::Dest, -1, 0, false, {2}}, // the inner block repeats once
        {"Env2_Time", ParamMappingType::Dest, -1, 1, true, {1}},
        {"Instrument_Knob", ParamMappingType::Instrument, -1, -1, true, {1, 0}},
        {"Macro1_Mapped", ParamMappingType::Dest, -2, 0, false, {0}},
        {"Macro2_Mapped", ParamMappingType::Dest, -2, 1, false, {0}},
    };
    const std::vector<MappingFamily>& families = manager.mMappingFamilies;
    ASSERT_EQ(families.size(), std::size(expected));
    for (std::size_t i = 0; i < families.size(); ++i)
    {
        const MappingFamily& family = families[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(family.name, e.name);
        EXPECT_EQ(family.kind, static_cast<int32_t>(e.kind));
        EXPECT_EQ(family.destSlot, e.destSlot);
        EXPECT_EQ(family.index, e.index);
        EXPECT_EQ(family.defaultMapping, e.defaultMapping);
        std::vector<std::size_t> sizes;
        if (e.kind == ParamMappingType::Instrument)
        {
            ASSERT_EQ(family.pages.size(), kMappingInstrumentCount);
            sizes = {family.pages[1].size(), family.pages[60].size()};
        }
        else
            for (const auto& page : family.pages)
                sizes.push_back(page.size());
        EXPECT_EQ(sizes, e.pageSizes);
    }
    EXPECT_EQ(families[0].prefixes, (std::array<std::string, 3> {"Live ", "Part 1 ", "Part 2 "}));
    EXPECT_EQ(families[2].prefixes, (std::array<std::string, 3> {}));
    const SMappingDestination& level = families[1].pages[0][1];
    EXPECT_EQ(ParamsOf(level), (std::vector<std::string> {"Level_A", "Level_1_1", "Level_2_3"}));
    EXPECT_EQ(level.envelope.max, "MAX / 2");
    EXPECT_EQ(level.conditions[2].envelope.yMid, "0.25") << "entries start from their destination's envelope";
    EXPECT_EQ(level.conditions[2].andGreaterThan, 0.5f);

    // Default macros: the main file's go to the instrument of slot 0, an instrument element's to
    // its instrument, whose lists stay those of its node.
    const auto& own = manager.mDefaultMappings[JuceKorvaneLib::kOwnInstrumentId];
    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(own[0].name, "Bright");
    EXPECT_EQ(own[0].displayParamName, "Macro1_Text");
    EXPECT_EQ(own[0].destinations.size(), 1u);
    EXPECT_TRUE(own[1].destinations.empty());
    ASSERT_EQ(manager.mDefaultMappings[1].size(), 1u);
    EXPECT_EQ(manager.mDefaultMappings[1][0].name, "Shape");
    const SInstrumentMappingInfo& tessera = manager.mInstrumentData[1];
    EXPECT_TRUE(tessera.bipolarParams.empty());
    ASSERT_EQ(tessera.displayNames.size(), 2u);
    EXPECT_EQ(tessera.displayNames[0].param, "Tessera_Mode");
    EXPECT_EQ(tessera.displayNames[1].displayName, "Morph");
    EXPECT_EQ(tessera.displayParamNames,
              (std::vector<std::pair<std::string, std::string>> {{"Tessera_Morph", "MorphText"}}));
    // Families of one page or per slot write into instrument 0's lists: the last one's stay.
    EXPECT_EQ(manager.mInstrumentData[0].bipolarParams,
              (std::vector<std::string> {"Env_Time", "Env_Time_1", "Env_Time_2"}));
}

TEST_F(MappingFileTest, LoadFailuresNameTheirCause)
{
    struct Case
    {
        const char* root;
        const char* error; // empty: LoadMappedParams answers false
        const char* log;
        std::size_t families; // in the list afterwards, the failed one included
    };
    const Case cases[] = {
        {R"(<param name="X" dest_slot="any"><instrument name="Tessera"/><dest name="a"/></param>)", "",
         "mapping file: 'param' node must have either 'instrument' or 'slot' or 'default_param_name' as children", 0},
        {R"(<param name="X" dest_slot="any"><other/></param>)", "", "must have either", 0},
        {R"(<param name="X" dest_slot="any"><instrument name="Nobody"/></param>)", "",
         "[XML] Mapping : bad instrument name found : Nobody", 1},
        {R"(<param name="X" dest_slot="any"><slot id="0"><dest name="a"/></slot><slot id="1"/></param>)", "", nullptr,
         1},
        {R"(<param name="X" dest_slot="1"><dest name="a"/></param><defaultmappingmacro/>)",
         "Attribute (name) required not defined", nullptr, 1},
        {R"(<block name="B"/>)", "Attribute (nbblock) required not defined", nullptr, 0},
        {R"(<block name="B" nbblock="two"/>)", "stoul", nullptr, 0},
        {R"(<param name="X"><dest name="a"/></param>)", "Attribute (dest_slot) required not defined", nullptr, 0},
        {R"(<param name="X" dest_slot="next"><dest name="a"/></param>)", "stoi", nullptr, 0},
        {R"(<param name="X" dest_slot="any" default_mapping="yes"><dest name="a"/></param>)",
         "Invalid argument for attribute default_mapping in node X", nullptr, 0},
        {R"(<param name="X" dest_slot="any"><slot id="-1"><dest name="a"/></slot></param>)", "vector", nullptr, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.root);
        Xml xml(std::string("<rootnode>") + c.root + "</rootnode>");
        FileLoadingManager manager(JuceKorvaneLib::kOwnInstrumentId, 0);
        ParamsLogCapture log;
        bool result = true;
        const std::string error = ErrorOf([&] { result = manager.LoadMappedParams(xml.Root(), "", 0); });
        ExpectError(error, c.error);
        if (*c.error == '\0')
        {
            EXPECT_FALSE(result);
        }
        if (c.log != nullptr)
        {
            EXPECT_EQ(log.Count(c.log), 1) << log.All();
        }
        EXPECT_EQ(manager.mMappingFamilies.size(), c.families);
    }
}

TEST_F(MappingFileTest, TheMainFileDecidesWhatLoadConfigRaises)
{
    struct Case
    {
        const char* file; // null: no main file
        std::vector<std::string> controllers;
        const char* error;
    };
    const Case cases[] = {
        {nullptr, {}, ""},
        {"", {}, "Error on opening mapping XML file : "},
        {"<other/>", {}, "Error on opening mapping XML file : "},
        {R"(<rootnode><param name="X" dest_slot="any"/></rootnode>)", {}, "Load mapped parameter failed on file : "},
        {R"(<rootnode><param name="X" dest_slot="any"><dest name="a"><layout name="Zeta" param="p"/>
            <layout name="Alpha" param="p"/></dest></param></rootnode>)",
         {"Beta"}, "Midi Controller name Alpha used in mapping.pref.xml not existing in controllers.pref.xml"},
        {R"(<rootnode><defaultmappingmacro name="d"><macro><dest name="a"><layout name="Zeta" param="p"/></dest>
            </macro></defaultmappingmacro></rootnode>)",
         {"Beta"}, "Midi Controller name Zeta used"},
        {R"(<rootnode><param name="X" dest_slot="any"><dest name="a"><layout name="Zeta" param="p"/></dest></param>
            </rootnode>)",
         {"Zeta"}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file != nullptr ? c.file : "no file");
        std::filesystem::remove(mFolder / "mapping.pref.xml");
        if (c.file != nullptr)
            Write("mapping.pref.xml", c.file);
        FileLoadingManager manager(JuceKorvaneLib::kOwnInstrumentId, 1);
        manager.SetMidiControllerNames(c.controllers);
        ParamsLogCapture log;
        const std::string error = ErrorOf([&] { EXPECT_TRUE(manager.LoadConfig()); });
        ExpectError(error, c.error);
        if (c.file == nullptr)
        {
            EXPECT_EQ(log.Count(" No param mapping file : " + (mFolder / "mapping.pref.xml").string()), 1) << log.All();
            EXPECT_TRUE(manager.mMappingFamilies.empty()) << "not even the generated macro family";
        }
    }
}

TEST_F(MappingFileTest, MultiPartInstrumentsReadEveryInstrumentsOwnDefaultMacrosAndGenerateNoMacroFamily)
{
    Write("mapping.pref.xml", R"(<rootnode/>)");
    Write(InstrumentFile(2), R"(<rootnode>
        <defaultmappingmacro name="Grand"><macro name="Hammer"><dest name="Hammer_Level"/>
          <bipolar name="Tilt"/></macro></defaultmappingmacro>
        <defaultmappingmacro name="Second"><macro name="Ignored"/></defaultmappingmacro>
      </rootnode>)");
    Write(InstrumentFile(3), R"(<rootnode/>)");

    for (const uint32_t mainInstrument : {1u, 50u, 60u, 48u})
    {
        SCOPED_TRACE(mainInstrument);
        FileLoadingManager manager(mainInstrument, 2);
        manager.mDefaultMappings[3].push_back({});
        ASSERT_TRUE(manager.LoadConfig());
        const bool multi = mainInstrument != 48u;
        EXPECT_EQ(manager.mMappingFamilies.size(), multi ? 0u : 2u);
        ASSERT_EQ(manager.mDefaultMappings[2].size(), multi ? 1u : 0u);
        EXPECT_EQ(manager.mDefaultMappings[3].size(), multi ? 0u : 1u) << "a file without macros empties them";
        if (multi)
        {
            EXPECT_EQ(manager.mDefaultMappings[2][0].name, "Hammer");
            EXPECT_EQ(manager.mInstrumentData[2].bipolarParams, (std::vector<std::string> {"Tilt"}));
        }
    }

    // An instrument file that is empty stops the load.
    Write(InstrumentFile(5), "");
    FileLoadingManager manager(60, 0);
    const std::string error = ErrorOf([&] { manager.LoadConfig(); });
    EXPECT_EQ(error.rfind("Error on opening mapping XML file : " + mFolder.string() + "/" + InstrumentFile(5) + "(", 0),
              0u)
        << error;
}
