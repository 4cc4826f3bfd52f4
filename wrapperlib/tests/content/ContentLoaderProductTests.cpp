// The product's parameter XML: it loads, and it binds exactly the editor processor's parameters.

#include "content/ContentLoaderTestSupport.h"

#include <Processor/QuartonyxEditorParameterNames.h>
#include <controller/QuartonyxContentLoader.h>

#include <cmath>
#include <deque>
#include <map>
#include <set>

using namespace ContentLoaderTesting;

namespace
{
const std::string kProductXml = std::string(QNX_SOURCE_DIR) + "/resources/Quartonyx Connect.xml";

class ContentLoaderProduct : public LoaderTest
{
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        // The product file is read once for the tests of this fixture, and again when another
        // test has reset the process's descriptor tables meanwhile. A path is read once per
        // process, so each reading is of a copy under a path of its own, into an instrument of its
        // own. The processors it registered are kept here (each test starts with none).
        static uint32_t productId = 0;
        if (productId == 0 || InstrumentParamDescArray::FindDescriptors(productId) == nullptr)
        {
            productId = NextInstrumentId();
            static const std::string copy = QnxTest::UniqueTempFolder("qnx-product-xml-");
            std::filesystem::create_directories(copy);
            const std::string path = copy + "/product-" + std::to_string(productId) + ".xml";
            std::filesystem::copy_file(kProductXml, path, std::filesystem::copy_options::overwrite_existing);
            ProcessorDescriptors::DestroyInstance();
            Korvane::QuartonyxEditor::QuartonyxContentLoader loader(productId, true, {"Clavix 61"});
            ASSERT_EQ(loader.Load(path, ""), 1);
            ProductProcessors() = ProcessorDescriptors::GetInstance()->GetDescriptors();
        }
        mInstrumentId = productId;
    }
    static std::deque<ProcessorDescriptor>& ProductProcessors()
    {
        static std::deque<ProcessorDescriptor> processors;
        return processors;
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(mFolder, ec);
    }

    /// Parameters the document declares (not the reserved ones the loader adds).
    std::vector<const ParamDescriptor*> Declared()
    {
        std::vector<const ParamDescriptor*> list;
        ParameterDescriptors& t = Table();
        for (uint32_t id = 0; id < t.mVstParamDescriptors.size(); ++id)
            if (!t.IsReservedParam(id) && id < t.mFirstMIDIHelper)
                list.push_back(&t.mVstParamDescriptors[id]);
        for (uint32_t i = 0; i < t.mInternalParamDescriptors.size(); ++i)
            if (!t.IsReservedParam(i | 0x80000000u))
                list.push_back(&t.mInternalParamDescriptors[i]);
        return list;
    }

    const ParamDescriptor& Get(const std::string& name)
    {
        const ParamDescriptor* d = Find(name);
        EXPECT_NE(d, nullptr) << name;
        return d != nullptr ? *d : Table().mFallbackDescriptor;
    }
};

TEST_F(ContentLoaderProduct, BindsEveryProcessorParameterExactlyOnce)
{
    namespace Names = Korvane::Processor::QuartonyxEditor;
    const auto processorNames = Names::AllParameterNames();
    const std::set<std::string> expected(processorNames.begin(), processorNames.end());
    ASSERT_EQ(expected.size(), Names::kParameterCount);

    std::map<std::string, int> bound;
    for (const ParamDescriptor* d : Declared())
    {
        if (d->mProcessorTarget == kNotSentToEngine)
            continue;
        EXPECT_EQ(d->mProcessorTarget, kToProcessor) << d->mName;
        EXPECT_EQ(d->mProcessorInstance, 0) << d->mName;
        EXPECT_EQ(expected.count(d->mProcessorParamName), 1u) << "not a processor parameter: " << d->mProcessorParamName;
        ++bound[d->mProcessorParamName];
    }
    for (const std::string& name : expected)
        EXPECT_EQ(bound[name], 1) << name;

    const auto& records = ProductProcessors();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].mLibPath, "./libquartonyxeditorProcessor.so");
    EXPECT_TRUE(records[0].mIsMainProcessor);
}

TEST_F(ContentLoaderProduct, HostSeesTheAutomatableParametersFirst)
{
    ParameterDescriptors& t = Table();
    bool readOnlySeen = false;
    std::size_t automatable = 0;
    for (uint32_t id = 0; id + 94 < t.mFirstMIDIHelper; ++id)
    {
        const bool canAutomate = (t.mVstParamDescriptors[id].mVstFlags & kVstCanAutomate) != 0;
        EXPECT_FALSE(canAutomate && readOnlySeen) << t.mVstParamDescriptors[id].mName;
        readOnlySeen = readOnlySeen || !canAutomate;
        automatable += canAutomate ? 1 : 0;
    }
    // Morph, the 152 current values and the ten automation counterparts of their own.
    EXPECT_EQ(automatable, 1u + 152u + 10u);
    EXPECT_EQ(t.mVstParamDescriptors.size(), t.mFirstMIDIHelper + 2080u);
    EXPECT_EQ(t.mVst3ControllerParams.at(129), *t.FindParamId("VST3_PitchBend"));
    EXPECT_EQ(t.mVst3ControllerParams.at(1), *t.FindParamId("VST3_CtrlModWheel"));
    EXPECT_TRUE(Get("VST3_CtrlModWheel").mIsMidiControllerParam);
}

TEST_F(ContentLoaderProduct, NamesTheControllerAndTheMatrixLookUp)
{
    for (const char* name :
         {"Instance State", "Hardware_Type", "Activate Instance", "Deactivate Instance", "LoadingPreset", "SavingPreset",
          "Ping", "Split_Point", "Split_Point_Internal", "Midi_Input_Channel", "Midi_Lower_Input_Channel", "Timbrality",
          "Seq_Mode", "MIDI Assign", "Memory_Protect", "MPE_Aftertouch_0", "MPE_PitchBend_0", "MPE_Brightness_0",
          "IsStandalone", "FirstLaunch", "MatrixAssign", "CnxCounter", "SendAmountModulationConnectionAmt",
          "RequestAmountModulationConnectionAmt", "Matrix_ConnectionMap_63", "Matrix_ConnectionAmt_63_B",
          "VST3_CtrlAllSoundsOff", "VST3_CtrlAllNotesOff", "Morph", "PresetLoading", "Panic"})
        EXPECT_NE(Find(name), nullptr) << name;

    EXPECT_EQ(Get("Instance State").GetItems().size(), 3u);
    EXPECT_FLOAT_EQ(Get("Instance State").mDefaultValue.GetFloat(), 0.5f); // inactive
    EXPECT_EQ(Get("Hardware_Type").GetItems().size(), 3u);                // 0.5 is the 12-voice model
    EXPECT_EQ(Get("Split_Point").GetItems().size(), 128u);
    EXPECT_EQ(Get("Split_Point_Internal").GetItems().size(), 128u);
    EXPECT_EQ(Get("MatrixAssign").mDefaultValue.GetSize(), 4u);
    // A free matrix slot is stored just below one half.
    EXPECT_FLOAT_EQ(Get("Matrix_ConnectionMap_0").mDefaultValue.GetFloat(), 8191.0f / 16384.0f);
    // The matrix's amounts are named by the slot numbers the panel shows (from 1), for the host too.
    for (const auto& [name, shown] : {std::pair<const char*, const char*> {"Matrix_ConnectionAmt_0", "Matrix Amount 1"},
                                      {"Matrix_ConnectionAmt_5_A", "Matrix Amount 6 A"},
                                      {"Matrix_ConnectionAmt_63_B", "Matrix Amount 64 B"}})
        EXPECT_EQ(Get(name).mDisplayName, shown) << name;
    EXPECT_EQ(Get("PresetLoading").mFlags & (kSavedInState | kSavedInPreset | kIgnoreOnLoad),
              uint64_t {kIgnoreOnLoad});
    EXPECT_EQ(Get("MIDI Controller").GetItems().front(), "Clavix 61");
}

// The calibration's and the screen capture's parameters are events of the synthesizer: none is
// saved, and none is announced again when the parameters are refreshed (else every editor opening
// would show a calibration's end and start a capture's time-out).
TEST_F(ContentLoaderProduct, TheCalibrationAndCaptureParametersAreEventsNotState)
{
    for (const char* name : {"Calibration_Start", "Calibration_Progress", "Calibration_End", "Calibration_Vco",
                             "Calibration_Vcf", "Calibration_All", "Screenshot_Trigger", "Screenshot_Stream"})
    {
        const ParamDescriptor& d = Get(name);
        EXPECT_EQ(d.mFlags & (kSavedInState | kSavedInPreset | kIgnoreOnLoad), uint64_t {kIgnoreOnLoad}) << name;
        EXPECT_TRUE(d.mDefaultValue.IsFloat()) << name;
        EXPECT_FLOAT_EQ(d.mDefaultValue.GetFloat(), 0.0f) << name;
    }
}

TEST_F(ContentLoaderProduct, PanelParametersSpeakTheSynthesizersUnits)
{
    const ParamDescriptor& cutoff = Get("Steiner_Cutoff");
    EXPECT_EQ(cutoff.mUnit, "Hz");
    EXPECT_EQ(cutoff.mMapping.GetAlternative(), 5); // exponential
    EXPECT_FLOAT_EQ(cutoff.mMapping.MapPosition(0.0f), 20.0f);
    EXPECT_NEAR(cutoff.mMapping.MapPosition(1.0f), 20000.0f, 1.0f);
    EXPECT_FLOAT_EQ(cutoff.mDefaultValue.GetFloat(), 1.0f);
    EXPECT_EQ(Get("Steiner_Cutoff_M").mMapping.GetAlternative(), 5); // the morph layers share the curve

    const ParamDescriptor& coarse = Get("Vco1_Coarse");
    EXPECT_EQ(coarse.mUnit, "st");
    EXPECT_FLOAT_EQ(coarse.mMapping.MapPosition(0.0f), -24.0f);
    EXPECT_FLOAT_EQ(coarse.mDefaultValue.GetFloat(), 0.5f);

    const ParamDescriptor& rate = Get("Lfo1_Rate");
    EXPECT_EQ(rate.mUnit, "Hz");
    EXPECT_EQ(rate.mMapping.GetAlternative(), 16);
    EXPECT_NEAR(rate.mMapping.MapPosition(rate.mDefaultValue.GetFloat()), 1.0f, 1e-3f);
    EXPECT_NEAR(rate.mMapping.MapPosition(1.0f), 88.4658f, 1e-2f);

    EXPECT_EQ(Get("Env1_Attack").mUnit, "ms");
    EXPECT_EQ(Get("Master_BendRange").GetItems().size(), 25u);
    EXPECT_EQ(Get("Mixer_Noise_ToLadder").mDisplayName, "Mixer Noise to Ladder");
    EXPECT_EQ(Get("Mixer_Vco1_Level_B").mDisplayName, "Mixer VCO 1 Level B");
    EXPECT_EQ(Get("Matrix_ConnectionAmt_63").mParentGroupName, "Modulation Matrix");
    EXPECT_EQ(Get("Vco1_Coarse_A").mFlags & kMidiAssignable, 0u);
    EXPECT_NE(Get("Vco1_Coarse").mFlags & kMidiAssignable, 0u);
}
} // namespace
