// The road from the authored parameter XML: the content loader names the processor library, the
// hosting loads it from the resources folder, binds the parameters by their processor names and
// brings the derived values back.

#include "hosting/HostingLogCapture.h"
#include "hosting/HostingTestHost.h"
#include "testing/UniqueFolder.h"

#include <KorvaneProcessor/content/ContentLoader.h>
#include <KorvaneProcessor/hosting/PlugInsMixer.h>
#include <KorvaneProcessor/datamanager/ProcessDataManager.h>
#include <KorvaneProcessor/content/ProcessorDescriptors.h>
#include <Processor/QuartonyxEditorParameterNames.h>
#include <Resources.h>
#include <controller/QuartonyxContentLoader.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>

using namespace Korvane::WrapperLib;
using namespace Korvane::Processor::QuartonyxEditor;

namespace
{
class HostingAuthoredXmlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A folder of its own per test: the loader reads each document path once per process.
        mFolder = QnxTest::UniqueTempFolder("qnx_xml_e2e_");
        std::filesystem::create_directories(mFolder);
        std::filesystem::copy_file(QNX_PROCESSOR_LIBRARY, mFolder / "libquartonyxeditorProcessor.so",
                                   std::filesystem::copy_options::overwrite_existing);
        // A private copy of the document: the loader reads each path once per process.
        std::filesystem::copy_file(std::string(QNX_SOURCE_DIR) + "/resources/Quartonyx Connect.xml",
                                   mFolder / "Quartonyx Connect.xml", std::filesystem::copy_options::overwrite_existing);
        Korvane::Resources::GetInstance()->SetResourcesFolder(mFolder.string());
        ProcessorDescriptors::DestroyInstance();
        InstrumentParamDescArray::DestroyInstance();
    }
    void TearDown() override
    {
        mMixer.reset();
        mData.reset();
        mManager.reset();
        ProcessorDescriptors::DestroyInstance();
        InstrumentParamDescArray::DestroyInstance();
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }
    /// The plug-in id of the parameter bound to a processor parameter name.
    uint32_t IdOf(const std::string& processorName)
    {
        ParameterDescriptors& table = InstrumentParamDescArray::GetDescriptors(48);
        for (uint32_t i = 0; i < table.mVstParamDescriptors.size(); ++i)
            if (table.mVstParamDescriptors[i].mProcessorParamName == processorName)
                return i;
        for (uint32_t i = 0; i < table.mInternalParamDescriptors.size(); ++i)
            if (table.mInternalParamDescriptors[i].mProcessorParamName == processorName)
                return i | 0x80000000u;
        ADD_FAILURE() << "no parameter bound to " << processorName;
        return 0xFFFFFFFFu;
    }
    /// Reads the product's description, loads the library it names and hands slot 0 its state.
    void Start()
    {
        Korvane::QuartonyxEditor::QuartonyxContentLoader loader(48, true, {});
        ASSERT_EQ(loader.Load((mFolder / "Quartonyx Connect.xml").string(), ""), 1);
        ASSERT_EQ(ProcessorDescriptors::GetInstance()->GetCount(), 1u);

        mManager = std::make_unique<PlugInsManager>();
        mHost.mManager = mManager.get();
        ASSERT_TRUE(mManager->Init(&mHost));
        ASSERT_TRUE(mManager->LoadPlugInsFactories());
        mData = std::make_unique<ProcessDataManager>(ProcessDataManager::TimerMode::kManual);
        mData->SetUp(&mHost, mManager.get());
        mMixer = std::make_unique<PlugInsMixer>(*mManager, *mData);
        mMixer->SetSampleRate(0, false, 48000.0f);
        EXPECT_TRUE(mManager->SendSlotParametersToEngine(0, 48, true));
    }
    bool Push(uint32_t id, float value) { return mData->PushParamDataFromProcessorNotify(id, &value, sizeof(value)); }
    void Block()
    {
        mHost.mProcessing = true;
        HostingTest::TestHostBlock block(512);
        ASSERT_TRUE(mMixer->Process(block.data, mRunState));
    }

    std::filesystem::path mFolder;
    HostingTest::TestHost mHost;
    std::unique_ptr<PlugInsManager> mManager;
    std::unique_ptr<ProcessDataManager> mData;
    std::unique_ptr<PlugInsMixer> mMixer;
    SlotRunState mRunState;
};
} // namespace

TEST_F(HostingAuthoredXmlTest, DrivesTheEditorProcessorNamedByTheProductDescription)
{
    ASSERT_NO_FATAL_FAILURE(Start());

    ASSERT_TRUE(Push(IdOf("Instance State"), 1.0f));
    const uint32_t a = IdOf("Steiner_Cutoff_A");
    const uint32_t b = IdOf("Steiner_Cutoff_B");
    ASSERT_TRUE(Push(a, 0.3f));
    ASSERT_TRUE(Push(b, 0.7f));
    Block();
    mData->OnTimer();
    ASSERT_TRUE(Push(IdOf("Morph"), 0.5f));
    Block();
    mData->OnTimer();
    EXPECT_NEAR(mHost.mValues[IdOf("Steiner_Cutoff")], 0.5f, 1e-6);
    EXPECT_NEAR(mHost.mValues[IdOf("Steiner_Cutoff_M")], 0.5f, 1e-6);

    // A knob turned between A and B once the hold-off has passed: the morph of the moved layers
    // reproduces the new current value (d = 0.2 at m = 0.5 moves each layer by d (1 - m) / D =
    // d m / D = 0.2, D = m² + (1 - m)²: A to 0.5 and B to 0.9; the processor itself holds them
    // as half of that plus a quarter).
    for (int i = 0; i < 6; ++i)
        Block();
    mData->OnTimer();
    ASSERT_TRUE(Push(IdOf("Steiner_Cutoff"), 0.7f));
    Block();
    mData->OnTimer();
    EXPECT_NEAR(mHost.mValues[IdOf("Steiner_Cutoff_M")], 0.7f, 1e-6);
    EXPECT_NEAR(mHost.mValues[a], 0.5f, 1e-6);
    EXPECT_NEAR(mHost.mValues[b], 0.9f, 1e-6);
}

TEST_F(HostingAuthoredXmlTest, TheProcessorsCurrentValueIsTheBlendOfTheLayersAwayFromTheMiddleToo)
{
    // The current value a plain instance derives from the layers, A + (B - A) m, is the one the
    // processor derives beside the synthesizer: a preset sounds the same either way.
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(Push(IdOf("Instance State"), 1.0f));
    const uint32_t a = IdOf("Steiner_Cutoff_A");
    const uint32_t b = IdOf("Steiner_Cutoff_B");
    struct Case
    {
        float a, b, morph, current;
    };
    const Case cases[] = {
        {0.2f, 0.6f, 0.25f, 0.3f}, {0.9f, 0.1f, 0.8f, 0.26f}, {0.0f, 1.0f, 0.1f, 0.1f},
        {0.7f, 0.3f, 0.0f, 0.7f},  {0.7f, 0.3f, 1.0f, 0.3f},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(Push(a, c.a));
        ASSERT_TRUE(Push(b, c.b));
        ASSERT_TRUE(Push(IdOf("Morph"), c.morph));
        // Blocks enough for the periodic read-back of every value.
        for (int i = 0; i < 6; ++i)
            Block();
        mData->OnTimer();
        EXPECT_NEAR(mHost.mValues[IdOf("Steiner_Cutoff_M")], c.current, 1e-6) << c.a << " " << c.b << " " << c.morph;
        EXPECT_NEAR(mHost.mValues[IdOf("Steiner_Cutoff")], c.current, 1e-6) << c.a << " " << c.b << " " << c.morph;
        // The layers come back as they were set, not in the processor's own encoding.
        EXPECT_NEAR(mHost.mValues[a], c.a, 1e-6);
        EXPECT_NEAR(mHost.mValues[b], c.b, 1e-6);
    }
}

TEST_F(HostingAuthoredXmlTest, StateSentBeforeActivationIsThereOnceTheInstanceIsActive)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // The controller's values at start-up, handed over while the instance is still inactive.
    mHost.mValues[IdOf("Steiner_Cutoff_A")] = 0.4f;
    mHost.mValues[IdOf("Steiner_Cutoff_B")] = 0.6f;
    mHost.mValues[IdOf("Morph")] = 0.5f;
    EXPECT_TRUE(mManager->SendSlotParametersToEngine(0, 48, true));

    // The controller activates the instance only after the whole state was sent.
    ASSERT_TRUE(Push(IdOf("Instance State"), 1.0f));
    mData->OnTimer();
    EXPECT_NEAR(mHost.mValues[IdOf("Steiner_Cutoff_M")], 0.5f, 1e-6);
    EXPECT_NEAR(mHost.mValues[IdOf("Steiner_Cutoff")], 0.5f, 1e-6);
}

TEST_F(HostingAuthoredXmlTest, InstanceStateReadsBackAsTheControllerSetIt)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const uint32_t state = IdOf("Instance State");
    ASSERT_TRUE(Push(state, 1.0f));
    mHost.mValues[state] = 1.0f;
    Block();
    mData->OnTimer();

    // Deactivated while blocks run: the periodic read-back must not report it active again.
    mHost.mValues[state] = 0.5f;
    ASSERT_TRUE(Push(state, 0.5f));
    for (int i = 0; i < 6; ++i)
        Block();
    mData->OnTimer();
    EXPECT_FLOAT_EQ(mHost.mValues[state], 0.5f);
}
