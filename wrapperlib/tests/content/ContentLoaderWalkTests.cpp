// Sections, reserved parameters, blocks, conditions, included files and block indices.

#include "content/ContentLoaderTestSupport.h"

#include <CException.h>

#include <map>

using namespace ContentLoaderTesting;

namespace
{
class ContentLoaderWalk : public LoaderTest
{
protected:
    std::vector<std::string> VstNames(std::size_t count)
    {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < count && i < Table().mVstParamDescriptors.size(); ++i)
            names.push_back(Table().mVstParamDescriptors[i].mName);
        return names;
    }
};

TEST_F(ContentLoaderWalk, ReservedParametersFollowTheSections)
{
    ASSERT_EQ(LoadText(Doc("<param name=\"Cutoff\"/>", "<param name=\"Hidden\"/>")), 1);
    ParameterDescriptors& t = Table();
    // Cutoff + the two mandatory controls, the 94 reserved, the 2080 MIDI CC helpers.
    ASSERT_EQ(t.mVstParamDescriptors.size(), 3u + 94u + 2080u);
    EXPECT_EQ(t.mFirstMIDIHelper, 97u);
    EXPECT_EQ(t.mVstParamDescriptors[3].mName, "VST_ProgramChange_0");
    EXPECT_EQ(t.mVstParamDescriptors[18].mName, "VST_ProgramChange_15");
    EXPECT_EQ(t.mVstParamDescriptors[18].GetItems().size(), 128u);
    EXPECT_EQ(t.mVstParamDescriptors[97].mName, "MIDI CC helper 0 [1]");
    EXPECT_EQ(t.mVstParamDescriptors.back().mName, "MIDI CC helper 129 [16]");
    EXPECT_EQ(t.mVstParamDescriptors.back().mVstFlags, 1024u);
    EXPECT_TRUE(t.IsReservedParam(3));
    EXPECT_FALSE(t.IsReservedParam(2));

    const ParamDescriptor* mpe = Find("MPE_PitchBend_3");
    ASSERT_NE(mpe, nullptr);
    EXPECT_EQ(mpe->mProcessorTarget, 0);
    EXPECT_EQ(mpe->mProcessorInstance, 0);
    EXPECT_FLOAT_EQ(mpe->mMapping.mMin, -1.0f);
    EXPECT_EQ(t.mChannelControllerParams.at({3, 129}), *t.FindParamId("MPE_PitchBend_3"));
    EXPECT_EQ(t.mVst3ControllerParams.at(120), *t.FindParamId("VST3_CtrlAllSoundsOff"));

    ASSERT_EQ(t.mInternalParamDescriptors.size(), 1u + 60u);
    EXPECT_EQ(t.mInternalParamDescriptors[0].mName, "Hidden");
    EXPECT_EQ(t.mInternalParamDescriptors[1].mName, "CPU");
    EXPECT_EQ(Find("__HW_Mapped__19")->mDefaultValue.GetSize(), 4u);
    EXPECT_EQ(Find("PluginHostType")->GetItems().at(38), "Studio One");
    EXPECT_EQ(Find("PolyBudget")->GetItems().size(), 1001u);
    EXPECT_EQ(t.mInternalParamDescriptors.back().mName, "WarnSafetyClip");
}

TEST_F(ContentLoaderWalk, OtherInstrumentsHaveNoMidiHelpersAndOptionalMappingSlots)
{
    // The plug-in's own instrument names the processors; other instruments only use them.
    ASSERT_EQ(LoadText(Doc("", "")), 1);
    mInstrumentId = NextInstrumentId();
    ASSERT_EQ(LoadText(Doc("", "", "", "version=\"1.0.0\" tesserine_params=\"0\""), false), 1);
    EXPECT_EQ(Table().mVstParamDescriptors.size(), 2u + 94u);
    EXPECT_EQ(Table().mFirstMIDIHelper, 0xFFFFFFFFu);
    EXPECT_EQ(Table().mInternalParamDescriptors.size(), 20u);
}

TEST_F(ContentLoaderWalk, DeclaredLoaderParameters)
{
    {
        LogCapture log;
        ASSERT_EQ(LoadText(Doc("", "<param name=\"CPU\"/>")), 1);
        EXPECT_TRUE(log.Contains("Internal parameter CPU is automatically added on the ContentLoader"));
        EXPECT_EQ(Table().mInternalParamDescriptors.size(), 60u);
    }
    TearDown();
    SetUp();
    LogCapture log;
    EXPECT_EQ(LoadText(Doc("", "<param name=\"GUI Visible\"/>")), 2);
    EXPECT_TRUE(log.Contains("GUI Visible: duplicate parameter name."));
}

TEST_F(ContentLoaderWalk, SectionsAreRequiredOnce)
{
    LogCapture log;
    EXPECT_EQ(LoadText("<rootnode version=\"1.0.0\"><processor instance=\"E\" libname=\"e\" libpath=\".\"/>"
                       "<vst/><vst/><internal/></rootnode>"),
              2);
    EXPECT_TRUE(log.Contains("Only one vst node is allowed"));
}

TEST_F(ContentLoaderWalk, BlocksBuildNamesDisplayNamesAndGroups)
{
    struct Case
    {
        std::string vst;
        std::vector<std::string> names;
        std::vector<std::string> displays;
    };
    const Case cases[] = {
        {"<block name=\"Osc\" nbblock=\"3\"><param name=\"Level\"/></block>",
         {"Osc1_Level", "Osc2_Level", "Osc3_Level"},
         {"Osc1 Level", "Osc2 Level", "Osc3 Level"}},
        {"<block name=\"Osc\" nbblock=\"3\" firstblock=\"0\"><param name=\"Level\"/></block>",
         {"Osc0_Level", "Osc1_Level", "Osc2_Level"},
         {}},
        {"<block name=\"Osc\"><param name=\"Level\"/></block>", {"Osc_Level"}, {}},
        {"<block name=\"Osc\" nbblock=\"2\" underscore=\"false\"><param name=\"Level\"/></block>",
         {"Osc1Level", "Osc2Level"},
         {}},
        {"<block name=\"Osc\" nbblock=\"1\"><block name=\"Env\" nbblock=\"2\" underscore=\"false\"><param "
         "name=\"Level\"/></block></block>",
         {"Osc_Env1Level", "Osc_Env2Level"},
         {}},
        {"<block name=\"Osc\" nbblock=\"2\" display_name=\"Oscillator\" block0_name=\"First\"><param "
         "name=\"Cutoff\"/></block>",
         {"First_Cutoff", "Osc2_Cutoff"},
         {"Oscillator1 Cutoff", "Oscillator2 Cutoff"}},
        {"<block name=\"Osc\" nbblock=\"0\"><param name=\"Level\"/></block>", {}, {}},
        {"<block name=\"Osc\" nbblock=\"2\"><param name=\"\"/></block>", {"Osc1", "Osc2"}, {}},
        {"<block name=\"\" group_name=\"G\"><param name=\"Level\"/></block>", {"Level"}, {"Level"}},
    };
    for (const Case& c : cases)
    {
        SetUp();
        ASSERT_EQ(LoadText(Doc(c.vst, "")), 1) << c.vst;
        const std::size_t n = c.names.size();
        std::vector<std::string> names = VstNames(n);
        EXPECT_EQ(names, c.names) << c.vst;
        EXPECT_EQ(Table().mVstParamDescriptors[n].mName, "VST3_CtrlAllSoundsOff") << c.vst;
        for (std::size_t i = 0; i < c.displays.size(); ++i)
            EXPECT_EQ(Table().mVstParamDescriptors[i].mDisplayName, c.displays[i]) << c.vst;
        TearDown();
    }
}

TEST_F(ContentLoaderWalk, GroupsAndNameLists)
{
    const char* lists = "<item_list name=\"Srcs\"><item text=\"Vco1\"/><item text=\"Noise\"/></item_list>";
    ASSERT_EQ(LoadText(Doc("<block name=\"Mix\" group_name=\"Mixer\"><block name=\"S\" nbblock=\"2\" "
                           "name_list=\"Srcs\"><param name=\"Level\"/></block></block>",
                           "", lists)),
              1);
    const ParamDescriptor& first = Table().mVstParamDescriptors[0];
    EXPECT_EQ(first.mName, "Mix_Vco1_Level");
    EXPECT_EQ(first.mParentGroupName, "Mixer");
    EXPECT_EQ(first.mGroupName, "Vco1");
    EXPECT_EQ(Table().mVstParamDescriptors[1].mName, "Mix_Noise_Level");

    struct Case
    {
        const char* vst;
        const char* message;
    };
    const Case bad[] = {
        {"<block name=\"S\" nbblock=\"3\" name_list=\"Srcs\"><param name=\"L\"/></block>",
         "item_list Srcs has 2 values but block S expects 3"},
        {"<block name=\"S\" nbblock=\"2\" name_list=\"Nope\"><param name=\"L\"/></block>",
         "can't find item_list Nope for block S"},
        {"<block name=\"S\" nbblock=\"-1\"><param name=\"L\"/></block>", "Bad nbblock in block S: -1"},
        {"<block nbblock=\"1\"><param name=\"L\"/></block>", "Attribute (name) required not defined"},
        {"<constant name=\"x\"/>", "Node not enabled constant under parent vst"},
        {"<param name=\"A\" automatable=\"0\"/><param name=\"B\"/>",
         "Parameter B can't be automatable because the previous parameter  is non automatable."},
        // Sizes that would ask for unbounded memory are refused while counting.
        {"<block name=\"S\" nbblock=\"100000000\"><param name=\"L\"/></block>", "Too many parameters"},
    };
    for (const Case& c : bad)
    {
        SetUp();
        LogCapture log;
        EXPECT_EQ(LoadText(Doc(c.vst, "", lists)), 2) << c.vst;
        EXPECT_TRUE(log.Contains(c.message)) << c.message << "\n" << log.All();
        TearDown();
    }
}

TEST_F(ContentLoaderWalk, ConditionsKeepOrDropTheirContent)
{
    const char* constants = "<constants><double name=\"One\" value=\"1\"/><double name=\"Zero\" value=\"0\"/>"
                            "<double name=\"Part\" value=\"0.6\"/><double name=\"Two\" value=\"2\"/>"
                            "<string name=\"Flag\" value=\"One\"/></constants>";
    ASSERT_EQ(LoadText(Doc("<if constant=\"One\"><param name=\"A\"/></if><if constant=\"Zero\"><param name=\"B\"/></if>"
                           "<if constant=\"Part\"><param name=\"C\"/></if><if constant=\"Flag\"><param name=\"D\"/></if>",
                           "", constants)),
              1);
    EXPECT_EQ(VstNames(2), (std::vector<std::string> {"A", "D"}));

    TearDown();
    SetUp();
    LogCapture log;
    EXPECT_EQ(LoadText(Doc("<if constant=\"Two\"><param name=\"A\"/></if>", "", constants)), 2);
    EXPECT_TRUE(log.Contains("<if>: constant must evaluate to 0 or 1."));
}

TEST_F(ContentLoaderWalk, IncludedFilesAreReadFromTheIncludingFolder)
{
    Write("parts/osc.xml", "<rootnode><constants><double name=\"Oscs\" value=\"2\"/></constants>"
                           "<item_list name=\"Shapes\"><item text=\"Saw\"/></item_list>"
                           "<block name=\"Osc\" nbblock=\"Oscs\"><param name=\"Shape\"><item_list name=\"Shapes\"/>"
                           "</param></block></rootnode>");
    Write("parts/main.xml", Doc("<xmlfile_parameters filename=\"osc.xml\"/><param name=\"After\"/>", ""));
    ASSERT_EQ(LoadPath((mFolder / "parts/main.xml").string()), 1);
    EXPECT_EQ(VstNames(3), (std::vector<std::string> {"Osc1_Shape", "Osc2_Shape", "After"}));
    EXPECT_EQ(Table().mVstParamDescriptors[0].GetItems().front(), "Saw");
}

TEST_F(ContentLoaderWalk, IncludeCyclesAndEscapesAreErrors)
{
    struct Case
    {
        std::map<std::string, std::string> files;
        const char* message;
    };
    const std::string include = "<xmlfile_parameters filename=\"";
    const Case cases[] = {
        {{{"main.xml", Doc(include + "main.xml\"/>", "")}}, "includes itself."},
        {{{"main.xml", Doc(include + "a.xml\"/>", "")},
          {"a.xml", "<rootnode>" + include + "b.xml\"/></rootnode>"},
          {"b.xml", "<rootnode>" + include + "a.xml\"/></rootnode>"}},
         "includes itself."},
        {{{"main.xml", Doc(include + "a.xml\"/>", "")}, {"a.xml", "<rootnode>" + include + "a.xml\"/></rootnode>"}},
         "includes itself."},
        {{{"main.xml", Doc(include + "../outside.xml\"/>", "")}, {"../outside.xml", "<rootnode/>"}},
         "is outside the resources folder."},
        {{{"main.xml", Doc(include + "missing.xml\"/>", "")}}, "not found."},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SetUp();
        const std::string folder = "case" + std::to_string(n++) + "/inner/";
        for (const auto& [name, text] : c.files)
            Write(folder + name, text);
        LogCapture log;
        EXPECT_EQ(LoadPath((mFolder / (folder + "main.xml")).string()), 2) << c.message;
        EXPECT_TRUE(log.Contains(c.message)) << c.message << "\n" << log.All();
        TearDown();
    }
}

TEST_F(ContentLoaderWalk, WalkThatDisagreesWithTheCountFailsInsteadOfGrowingTheTable)
{
    // While counting, "a.xml" is read before "b.xml" defines the string constant S, so its
    // condition reads the number S (0); the walk then reads the string S (1).
    Write("m/a.xml", "<rootnode><if constant=\"S\"><param name=\"Extra\"/></if></rootnode>");
    Write("m/b.xml", "<rootnode><constants><string name=\"S\" value=\"1\"/></constants></rootnode>");
    Write("m/main.xml", Doc("", "<xmlfile_parameters filename=\"a.xml\"/><xmlfile_parameters filename=\"b.xml\"/>",
                            "<constants><double name=\"S\" value=\"0\"/></constants>"));
    LogCapture log;
    EXPECT_EQ(LoadPath((mFolder / "m/main.xml").string()), 2);
    EXPECT_TRUE(log.Contains("The internal section added 1 parameters but 0 were counted.")) << log.All();
}

TEST_F(ContentLoaderWalk, BlockIndexTokens)
{
    EXPECT_EQ(ContentLoader::ExpandIdxTokens("Envelope IDX_Env of oscillator IDX_Osc", "Osc2_Env3_Attack", 0),
              "Envelope 3 of oscillator 2");
    EXPECT_EQ(ContentLoader::ExpandIdxTokens("Envelope IDX_Env of oscillator IDX_Osc", "Osc2_Env3_Attack", -1),
              "Envelope 2 of oscillator 1");
    EXPECT_EQ(ContentLoader::ExpandIdxTokens("plain", "Osc2", 0), "plain");
    EXPECT_THROW(ContentLoader::ExpandIdxTokens("Bad IDX_", "Osc2", 0), Korvane::CException);
    EXPECT_THROW(ContentLoader::ExpandIdxTokens("IDX_Lfo", "Osc2", 0), Korvane::CException);
    EXPECT_THROW(ContentLoader::ExpandIdxTokens("IDX_Osc", "Osc", 0), Korvane::CException);

    ASSERT_EQ(LoadText(Doc("<block name=\"Osc\" nbblock=\"2\"><param name=\"Level\" display_name=\"Level IDX_Osc\" "
                           "singleid=\"IDX_Osc\"/></block>",
                           "")),
              1);
    EXPECT_EQ(Table().mVstParamDescriptors[1].mDisplayName, "Osc2 Level 2");
    EXPECT_EQ(Table().mVstParamDescriptors[1].mSingleId, 1);
}
} // namespace
