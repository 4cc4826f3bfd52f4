// The "param" element: names, processor binding, host and saving flags, data, items, defaults,
// audio samples, curves and mapping roles.

#include "content/ContentLoaderTestSupport.h"

#include "actions/ISamplesManager.h"

#include <cstring>

using namespace ContentLoaderTesting;

namespace
{
class ContentLoaderParam : public LoaderTest
{
protected:
    /// Expects the vst (or internal) element to fail the read with the message.
    void ExpectFailure(const std::string& element, const std::string& message, bool internal = false,
                       const std::string& extra = "")
    {
        SetUp();
        LogCapture log;
        EXPECT_EQ(LoadText(internal ? Doc("", element, extra) : Doc(element, "", extra)), 2) << element;
        EXPECT_TRUE(log.Contains(message)) << element << "\n  expected: " << message << "\n" << log.All();
        TearDown();
    }
};

TEST_F(ContentLoaderParam, NamesAndProcessorBindingInBlocks)
{
    ASSERT_EQ(LoadText(Doc("<block name=\"Osc1\" display_name=\"Osc 1\" block_procname=\"A\">"
                           "<param name=\"Cutoff\"/><param name=\"Res\" processor_paramname=\"x\"/>"
                           "<param name=\"Off\" transmittedtoprocessor=\"0\" processor_paramname=\"y\"/>"
                           "<param name=\"Pre\" preprocessor=\"1\"/>"
                           "<param name=\"Shared\" preprocessor=\"0\" shared_by_pre_and_processor=\"1\"/></block>",
                           "")),
              1);
    const auto& d = Table().mVstParamDescriptors;
    EXPECT_EQ(d[0].mName, "Osc1_Cutoff");
    EXPECT_EQ(d[0].mDisplayName, "Osc 1 Cutoff");
    EXPECT_EQ(d[0].mProcessorParamName, "Osc1_Cutoff");
    EXPECT_EQ(d[0].mProcessorInstance, 0);
    EXPECT_EQ(d[1].mProcessorParamName, "A_x");
    EXPECT_EQ(d[2].mProcessorTarget, kNotSentToEngine);
    EXPECT_TRUE(d[2].mProcessorParamName.empty());
    EXPECT_EQ(d[3].mProcessorTarget, kToPreProcessor);
    EXPECT_EQ(d[4].mProcessorTarget, kSharedByPreAndProcessor);
}

TEST_F(ContentLoaderParam, HostAndSavingFlags)
{
    struct Case
    {
        const char* element;
        uint32_t vstFlags;
        uint64_t flags;
    };
    const Case cases[] = {
        {"<param name=\"P\"/>", 1, 0x10003},
        {"<param name=\"P\" automatable=\"0\"/>", 2, 0x10003},
        {"<param name=\"P\" midicc=\"yes\"/>", 1024, 0x10003},
        {"<param name=\"P\" bypass=\"1\"/>", 0x10001, 0x10003},
        {"<param name=\"P\" isprogramchange=\"true\"/>", 0x8000, 0x10003},
        {"<param name=\"P\" ismetervalue=\"1\"/>", 2050, 0x10008},
        {"<param name=\"P\" savedinpreffile=\"1\" savedinstate=\"1\"/>", 1, 0x1000D},
        {"<param name=\"P\" notsetmodified=\"true\" midiassignable=\"0\"/>", 1, 0x8},
        {"<param name=\"P\" savedinpreset=\"1\" savedinpreset=\"0\" hide-on-mono=\"1\" optimizesaveload=\"1\"/>", 1,
         0x11C01},
        {"<param name=\"P\" realtimemidi=\"On\" param-transfer-target=\"1\" sendatendloading=\"1\" color=\"red\"/>", 1,
         0x70003},
    };
    for (const Case& c : cases)
    {
        SetUp();
        const ParamDescriptor* d =
            LoadVstParam(c.element, "<constants><double name=\"On\" value=\"1\"/></constants>");
        ASSERT_NE(d, nullptr) << c.element;
        EXPECT_EQ(d->mVstFlags, c.vstFlags) << c.element;
        EXPECT_EQ(d->mFlags, c.flags) << c.element;
        TearDown();
    }
    SetUp();
    const ParamDescriptor* unit = LoadVstParam("<param name=\"P\" unit=\"noUnit\" stream=\"4\"/>");
    ASSERT_NE(unit, nullptr);
    EXPECT_TRUE(unit->mUnit.empty());
    EXPECT_TRUE(unit->mIsStream);
    EXPECT_EQ(unit->mStreamIndex, 4);
    TearDown();
    SetUp();
    // What a stream parameter holds is the controller's binding, never a value to keep: no state,
    // preset or preference file takes it, whatever the element says, and no edit of it is undone.
    const ParamDescriptor* stream =
        LoadInternalParam("<param name=\"S\" datasize=\"8\" stream=\"0\" savedinstate=\"1\" savedinpreset=\"1\"/>");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->mFlags & (kSavedInState | kSavedInPreset | kSavedInPrefFile | kMidiAssignable), 0u);
    EXPECT_EQ(stream->mFlags & (kNotSetModified | kHistoryIgnoreFromUI | kHistoryIgnoreFromProcessor),
              kNotSetModified | kHistoryIgnoreFromUI | kHistoryIgnoreFromProcessor);
}

TEST_F(ContentLoaderParam, InternalParametersAndAssignability)
{
    const ParamDescriptor* d = LoadInternalParam("<param name=\"P\" automatable=\"0\"/>");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->mVstFlags, 2u); // "automatable" 0 is not a vst flag the internal rule counts
    EXPECT_EQ(d->mFlags & kMidiAssignable, 0u);
    TearDown();
    SetUp();
    d = LoadInternalParam("<param name=\"P\" midiassignable=\"1\"/>", "",
                          "version=\"1.0.0\" allow-assignable-internal-param=\"1\"");
    ASSERT_NE(d, nullptr);
    EXPECT_NE(d->mFlags & kMidiAssignable, 0u);
    TearDown();
    SetUp();
    const ParamDescriptor* vst = nullptr;
    ASSERT_EQ(LoadText(Doc("<param name=\"A\"/><param name=\"B\" midiassignable=\"1\"/>", "", "",
                           "version=\"1.0.0\" midi-assignable-by-default=\"0\"")),
              1);
    vst = &Table().mVstParamDescriptors[0];
    EXPECT_EQ(vst->mFlags & kMidiAssignable, 0u);
    EXPECT_NE(Table().mVstParamDescriptors[1].mFlags & kMidiAssignable, 0u);
}

TEST_F(ContentLoaderParam, RuleViolations)
{
    struct Case
    {
        const char* element;
        const char* message;
        bool internal;
    };
    const Case cases[] = {
        {"<param display_name=\"x\"/>", "Attribute (name) required not defined", false},
        {"<param name=\"P\" processor_instance=\"Other\"/>", "Processor name not defined Other", false},
        {"<param name=\"P\" transmittedtoprocessor=\"0\" preprocessor=\"1\"/>",
         "P: `preprocessor` param MUST have transmittedtoprocessor=\"1\"", false},
        {"<param name=\"P\" preprocessor=\"1\" shared_by_pre_and_processor=\"1\"/>",
         "P: `shared_by_pre_and_processor=\"1\"` and `processor=\"1\"` are exclusive", false},
        {"<param name=\"P\" midiassignable=\"0\"/>", "An internal parameter cannot be midiassignable : P", true},
        {"<param name=\"P\" automatable=\"1\" midicc=\"1\"/>",
         "Attributes vstnoflag, bypass, automatable, midicc, and isprogramchange are exclusive.", false},
        {"<param name=\"P\" bypass=\"1\"/>", "Internal parameter P can't have vst flags.", true},
        {"<param name=\"P\" vstnoflag=\"true\"/>", "Useless parameters vstnoflag", false},
        {"<param name=\"P\" midicc=\"0\"/>", "Useless parameters IsMidiCCHelper", false},
        {"<param name=\"P\" optimizesaveload=\"1\" optimizeload=\"1\"/>",
         "P: Can't have optimizeload if optimizesaveload is present.", false},
        {"<param name=\"P\" ignoreonload=\"1\" optimizeload=\"1\"/>",
         "P: Can't have optimizeload and ignoreonload on a parameter.", false},
        {"<param name=\"P\" savedinstate=\"yes\"/>", "Invalid argument for attribute savedinstate in node P", false},
        {"<param name=\"P\"/><param name=\"P\"/>", "P: duplicate parameter name.", false},
    };
    for (const Case& c : cases)
        ExpectFailure(c.element, c.message, c.internal);
}

TEST_F(ContentLoaderParam, DataParameters)
{
    struct Case
    {
        const char* element;
        std::vector<uint8_t> bytes;
    };
    float half = 0.5f;
    std::vector<uint8_t> halves(8);
    std::memcpy(halves.data(), &half, 4);
    std::memcpy(halves.data() + 4, &half, 4);
    const Case cases[] = {
        {"<param name=\"P\" datasize=\"8\" datainittype=\"float\" datainitval=\"0.5\"/>", halves},
        {"<param name=\"P\" datasize=\"6\"/>", std::vector<uint8_t>(6, 0)},
        {"<param name=\"P\" datasize=\"3\" datainittype=\"byte\" datainitval=\"255\"/>", {255, 255, 255}},
        {"<param name=\"P\" datainittype=\"string\" datainitval=\"abc\" datasize=\"99\"/>", {'a', 'b', 'c'}},
        {"<param name=\"P\" datainittype=\"string\"/>", {}},
        {"<param name=\"P\" datasize=\"2\" datainittype=\"other\" datainitval=\"7\"/>", {0, 0}},
    };
    for (const Case& c : cases)
    {
        SetUp();
        const ParamDescriptor* d = LoadInternalParam(c.element);
        ASSERT_NE(d, nullptr) << c.element;
        ASSERT_TRUE(d->mDefaultValue.IsData()) << c.element;
        ASSERT_EQ(d->mDefaultValue.GetSize(), c.bytes.size()) << c.element;
        if (!c.bytes.empty()) // no block to compare (and none to pass to memcmp) for an empty value
        {
            EXPECT_EQ(std::memcmp(d->mDefaultValue.GetData(), c.bytes.data(), c.bytes.size()), 0) << c.element;
        }
        TearDown();
    }
    SetUp();
    const ParamDescriptor* byteWithoutSize = LoadInternalParam("<param name=\"P\" datainittype=\"byte\"/>");
    ASSERT_NE(byteWithoutSize, nullptr);
    EXPECT_TRUE(byteWithoutSize->mDefaultValue.IsFloat());
    TearDown();
    SetUp();
    const ParamDescriptor* turnedFloat =
        LoadInternalParam("<param name=\"P\" datasize=\"4\" defaultvalnorm=\"0.25\" variablesize=\"1\" "
                          "transmittedtoprocessor=\"0\"/>");
    ASSERT_NE(turnedFloat, nullptr);
    EXPECT_TRUE(turnedFloat->mDefaultValue.IsFloat());
    EXPECT_FLOAT_EQ(turnedFloat->mDefaultValue.GetFloat(), 0.25f);
    EXPECT_NE(turnedFloat->mFlags & kVariableSize, 0u);
}

TEST_F(ContentLoaderParam, DataSizesAreCheckedBeforeAllocation)
{
    struct Case
    {
        const char* element;
        const char* message;
        bool internal;
    };
    const Case cases[] = {
        {"<param name=\"P\" datasize=\"4\"/>", "Param Data not allowed in vst params P", false},
        {"<param name=\"P\" datasize=\"6\" datainittype=\"float\" datainitval=\"1\"/>",
         "P: When using datainitval, the datasize should be a multiple of 4", true},
        {"<param name=\"P\" datasize=\"4\" datainittype=\"byte\" datainitval=\"-1\"/>",
         "P: byte datainitval must be between 0 and 255.", true},
        {"<param name=\"P\" datasize=\"4\" datainittype=\"byte\" datainitval=\"256\"/>",
         "P: byte datainitval must be between 0 and 255.", true},
        {"<param name=\"P\" datasize=\"4\" variablesize=\"1\"/>",
         "P: variablesize param MUST have transmittedtoprocessor=\"0\"", true},
        {"<param name=\"P\" datasize=\"-1\"/>", "P: datasize -1 must be between 0 and", true},
        {"<param name=\"P\" datasize=\"2^62\"/>", "P: datasize 2^62 must be between 0 and", true},
        {"<param name=\"P\" datasize=\"1/0\"/>", "P: datasize 1/0 must be between 0 and", true},
    };
    for (const Case& c : cases)
        ExpectFailure(c.element, c.message, c.internal);
}

TEST_F(ContentLoaderParam, ItemsAndDefaults)
{
    const char* lists = "<item_list name=\"Five\"><item text=\"a\"/><item text=\"b\"/><item text=\"c\"/>"
                        "<item text=\"d\"/><item text=\"e\"/></item_list>"
                        "<item_list name=\"Two\"><item text=\"x\"/><item text=\"y\"/></item_list>";
    struct Case
    {
        std::string element;
        float defaultValue;
        float resetValue;
    };
    const Case cases[] = {
        {"<param name=\"P\" default_item=\"4\"><item_list name=\"Five\"/></param>", 1.0f, 1.0f},
        {"<param name=\"P\" default_item=\"2\"><item_list name=\"Five\"/></param>", 0.5f, 0.5f},
        {"<param name=\"P\"><item_list name=\"Five\"/></param>", 0.0f, 0.5f},
        {"<param name=\"P\" default_item=\"0\"><item text=\"only\"/></param>", 0.0f, 0.0f},
        {"<param name=\"P\" mapping=\"Exp(4)\" mapping-min=\"20\" mapping-max=\"20000\" defaultvalmapped=\"20000\"/>",
         1.0f, 1.0f},
        {"<param name=\"P\" defaultvalnormeval=\"1/4\" resetvalnorm=\"0.75\" resetable=\"1\"/>", 0.25f, 0.75f},
    };
    for (const Case& c : cases)
    {
        SetUp();
        const ParamDescriptor* d = LoadVstParam(c.element, lists);
        ASSERT_NE(d, nullptr) << c.element;
        EXPECT_FLOAT_EQ(d->mDefaultValue.GetFloat(), c.defaultValue) << c.element;
        EXPECT_FLOAT_EQ(d->mResetValue, c.resetValue) << c.element;
        TearDown();
    }

    const char* versioned = "<param name=\"P\"><item_list name=\"Two\" version=\"1.2.0\"/>"
                            "<item_list name=\"Five\" version=\"1.10.0\"/></param>";
    SetUp();
    const ParamDescriptor* d = LoadVstParam(versioned, lists);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->mVersionedData.size(), 2u);
    EXPECT_EQ(d->mVersionedData[1].mVersion.mMinor, 10);
    EXPECT_EQ(d->GetItems().size(), 5u);
    TearDown();

    const std::string lists2(lists);
    ExpectFailure("<param name=\"P\" default_item=\"5\"><item_list name=\"Five\"/></param>",
                  "P: default_item 5 invalid. Parameter has 5 discrete values.", false, lists2);
    ExpectFailure("<param name=\"P\"><item_list name=\"Five\" version=\"1.10.0\"/><item_list name=\"Two\" "
                  "version=\"1.2.0\"/></param>",
                  "Versionned item lists must be ordered by version number", false, lists2);
    ExpectFailure("<param name=\"P\"><item_list name=\"Two\" version=\"1.0.0\"/><item text=\"z\"/></param>",
                  "P: can't have versionned item_list and normal items in the same param.", false, lists2);
    ExpectFailure("<param name=\"P\" defaultvalnorm=\"0.1\" defaultvalmapped=\"3\"/>",
                  "Param P: can't have both defaultvalnorm and defaultvalmapped.");
}

TEST_F(ContentLoaderParam, AudioSampleParameters)
{
    const ParamDescriptor* d = LoadInternalParam(
        "<param name=\"S\" is_audio_sample_object=\"1\" transmittedtoprocessor=\"0\"/>");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->mFlags & (kIsAudioSampleObject | kVariableSize), uint64_t {kIsAudioSampleObject | kVariableSize});
    ASSERT_TRUE(d->mDefaultValue.IsData());
    const auto sample = ISamplesManager::LoadAudioSampleFromData(d->mDefaultValue.GetData(), d->mDefaultValue.GetSize());
    EXPECT_EQ(sample.mPathLength, 0u);
    EXPECT_EQ(sample.mWord, -1);
    EXPECT_EQ(sample.mFolderSlot, -1);
    TearDown();
    SetUp();
    d = LoadInternalParam("<param name=\"S\" is_audio_sample_path=\"1\"/>");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->mDefaultValue.GetSize(), 260u);
    TearDown();
    ExpectFailure("<param name=\"S\" is_audio_sample_object=\"1\"/>",
                  "S: audio sample object param MUST have processor_paramname=\"DONT_TRANSMIT_TO_ENGINE\"", true);
}

TEST_F(ContentLoaderParam, CurvesAndMappingRoles)
{
    const ParamDescriptor* d = LoadVstParam("<param name=\"P\" mapping-min=\"-1\" mapping-max=\"1\" "
                                            "mapping-precision=\"2\" mapping-precision-finetune=\"-1\" "
                                            "mapping-flipped=\"1\"/>");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->mMapping.GetAlternative(), 1);
    EXPECT_FLOAT_EQ(d->mMapping.mMin, -1.0f);
    EXPECT_EQ(d->mMapping.mPrecision, 2);
    EXPECT_EQ(d->mMapping.mFineTunePrecision, 2);
    EXPECT_TRUE(d->mMapping.mFlipped);
    TearDown();
    SetUp();
    d = LoadVstParam("<param name=\"P\"><mapping version=\"1.0.0\" mapping=\"Exp(2)\" mapping-min=\"0\" "
                     "mapping-max=\"10\"/><mapping version=\"2.0.0\" mapping-min=\"0\" mapping-max=\"5\"/></param>");
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->mVersionedData.size(), 2u);
    EXPECT_EQ(d->mVersionedData[0].mItemList, nullptr);
    EXPECT_FLOAT_EQ(d->mMapping.mMax, 5.0f);
    TearDown();
    SetUp();
    d = LoadInternalParam("<param name=\"Osc1_Amt\" is_mapping_amount_param=\"1\" mappable_param=\"Osc1_Level\" "
                          "mapping_index=\"IDX_Osc\" datasize=\"4\" is_macro_name_param=\"0\"/>");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->mMappingFlags, uint64_t {kIsMappingAmountParam});
    EXPECT_EQ(d->mMappingIndex, 1);
    EXPECT_EQ(Table().mMappingParams.size(), 1u + 40u);
    TearDown();

    ExpectFailure("<param name=\"P\" mapping-min=\"0\"/>", "P: Attribute (mapping-max) required not defined");
    ExpectFailure("<param name=\"P\" mapping=\"Nope\" mapping-min=\"0\" mapping-max=\"1\"/>",
                  "Potard Mapping not found Nope");
    ExpectFailure("<param name=\"P\" mapping-table=\"Nope\"/>", "mapping-table 'Nope' not found.");
    ExpectFailure("<param name=\"P\" mapping-min=\"0\" mapping-max=\"1\"><mapping version=\"1.0.0\"/></param>",
                  "P: can't have <mapping> child node if the param already has mapping attributes");
    ExpectFailure("<param name=\"P\" mappable=\"0\"/>", "Attribute (mapping_param) required not defined");
    ExpectFailure("<param name=\"P\" is_mapping_param=\"1\" is_mapping_amount_param=\"1\" mappable_param=\"Q\" "
                  "mapping_index=\"0\"/>",
                  "Param P can't have is_mapping_param and is_mapping_amount_param at the same time.");
    ExpectFailure("<param name=\"P\" is_macro_name_param=\"0\"/>",
                  "Parameter with is_macro_name_param must be a data parameter. (requires attribute datasize)");
}
} // namespace
