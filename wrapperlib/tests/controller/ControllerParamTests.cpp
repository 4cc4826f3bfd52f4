// Host parameter access, the order of a value change, undo of user edits, interface queries
// and the compatibility class.

#include "controller/ControllerTestSupport.h"
#include <VST3/collaborators/ControllerInstances.h>

#include <VST3/host/PluginCompatibility.h>
#include <VST3/host/PluginIdentity.h>

#include "pluginterfaces/vst/ivstmessage.h"

#include <cmath>
#include <limits>
#include <thread>

using namespace ControllerTest;
using namespace Steinberg;

namespace
{
class ControllerParamTest : public ControllerFixture
{
};
} // namespace

TEST_F(ControllerParamTest, HostValuesOutsideTheRangeAndNaNAreRefused)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const uint32_t morph = Id("Morph");
    for (double bad : {std::nan(""), -0.01, 1.0000001, 1.01, std::numeric_limits<double>::infinity()})
        EXPECT_EQ(c->setParamNormalized(morph, bad), kResultFalse) << bad;
    EXPECT_EQ(c->setParamNormalized(morph, -1.0), kResultOk) << "the helpers' no-value mark";
    EXPECT_DOUBLE_EQ(c->getParamNormalized(morph), 0.0);
    EXPECT_EQ(c->setParamNormalized(999999, 0.5), kResultFalse);
    EXPECT_EQ(c->setParamNormalized(morph, 1.0), kResultOk);
    EXPECT_DOUBLE_EQ(c->getParamNormalized(morph), 1.0);
}

TEST_F(ControllerParamTest, HostAutomationNeverRecordsUndoWhileUserEditsDoAndUndoRestores)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const uint32_t morph = Id("Morph");
    ASSERT_EQ(c->setParamNormalized(morph, 0.5), kResultOk);
    Drain();
    EXPECT_EQ(c->GetUndoSystem()->GetTransactionCount(), 0u);

    OnMessageThread([&] { EXPECT_TRUE(c->SetParamValue(kOriginUser, morph, 0.75f)); });
    EXPECT_EQ(c->GetUndoSystem()->GetTransactionCount(), 1u);
    EXPECT_EQ(c->GetUndoSystem()->GetTransactionName(1).rfind("Morph: ", 0), 0u);
    OnMessageThread([&] { c->GetUndoSystem()->Undo(); });
    EXPECT_DOUBLE_EQ(c->getParamNormalized(morph), 0.5);
    OnMessageThread([&] { c->GetUndoSystem()->Redo(); });
    EXPECT_DOUBLE_EQ(c->getParamNormalized(morph), 0.75);
}

TEST_F(ControllerParamTest, ChangesFromOtherThreadsArePostedInOrderAndTheCallerKeepsZero)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const uint32_t cutoffA = Id("Steiner_Cutoff_A");
    std::thread worker([&] {
        for (float v : {0.1f, 0.2f, 0.3f})
        {
            Korvane::WrapperLib::ParamValue value(v);
            EXPECT_TRUE(c->PostParamValue(kOriginController, cutoffA, value));
            EXPECT_TRUE(value == 0.0f);
        }
#if defined(KORVANE_THREAD_ASSERTS)
        // SetParamValue is the message thread's: called here it raises, and applies nothing.
        Korvane::WrapperLib::ParamValue stray(0.9f);
        EXPECT_THROW(c->SetParamValue(kOriginController, cutoffA, stray), std::logic_error);
#endif
    });
    worker.join();
    Drain();
    float value = 0.0f;
    OnMessageThread([&] { c->FindParamFloatValue(cutoffA, value); });
    EXPECT_FLOAT_EQ(value, 0.3f);
}

TEST_F(ControllerParamTest, OriginsDecideStoringAndNotifying)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const uint32_t cutoffA = Id("Steiner_Cutoff_A");
    OnMessageThread([&] {
        c->GetPresetManager()->SetModified(false);
        EXPECT_FALSE(c->SetParamValue(kOriginNotify, cutoffA, 0.4f)); // notify only
        float v = -1.0f;
        c->FindParamFloatValue(cutoffA, v);
        EXPECT_NE(v, 0.4f);
        EXPECT_FALSE(c->GetPresetManager()->IsModified()); // a value shown is no edit
        EXPECT_TRUE(c->SetParamValue(kOriginSilent, cutoffA, 0.6f));
        c->FindParamFloatValue(cutoffA, v);
        EXPECT_FLOAT_EQ(v, 0.6f);
        EXPECT_FALSE(c->GetPresetManager()->IsModified());
        EXPECT_TRUE(c->SetParamValue(kOriginUser, cutoffA, 0.7f));
        EXPECT_TRUE(c->GetPresetManager()->IsModified());
        // An id of a slot that does not exist, and a data value for a float parameter.
        EXPECT_FALSE(c->SetParamValue(kOriginUser, 5u * 1000000u, 0.5f));
        Korvane::WrapperLib::ParamValue data("abc", 3);
        EXPECT_FALSE(c->SetParamValue(kOriginUser, cutoffA, data));
    });
}

TEST_F(ControllerParamTest, RefusedInterfaceQueriesAnswerNull)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    void* obj = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(c->queryInterface(Vst::IMessage::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    ASSERT_EQ(c->queryInterface(Vst::IEditController::iid, &obj), kResultOk);
    EXPECT_NE(obj, nullptr);
    static_cast<FUnknown*>(obj)->release();
}

TEST_F(ControllerParamTest, TwoInstancesKeepTheirOwnValuesAndTheRegistryCountsThem)
{
    TestController* a = Open();
    TestController* b = Open();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(ControllerInstances::GetInitializedCount(), 2u);
    const uint32_t morph = Id("Morph");
    a->setParamNormalized(morph, 0.25);
    b->setParamNormalized(morph, 0.75);
    Drain();
    EXPECT_DOUBLE_EQ(a->getParamNormalized(morph), 0.25);
    EXPECT_DOUBLE_EQ(b->getParamNormalized(morph), 0.75);
    Close();
    EXPECT_EQ(ControllerInstances::GetInitializedCount(), 0u);
}

TEST(ControllerCompatibility, TextNamesBothIdsAndANullStreamIsRefused)
{
    const std::string text = PluginCompatibility::GetCompatibilityText();
    EXPECT_EQ(text.rfind("[{\"New\": \"", 0), 0u);
    EXPECT_NE(text.find("4B6F72764156495351746E7850726F63"), std::string::npos); // "KorvAVISQtnxProc"
    EXPECT_NE(text.find("\"Old\": [\"565354" "51746E78" "71756172746F6E7978\"],},]"),
              std::string::npos);
    auto* object = PluginCompatibility::Create(nullptr);
    auto* compatibility = static_cast<IPluginCompatibility*>(object);
    EXPECT_EQ(compatibility->getCompatibilityJSON(nullptr), kResultFalse);
    void* obj = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(compatibility->queryInterface(Vst::IEditController::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(compatibility->release(), 0u);
}

TEST_F(ControllerParamTest, TerminateWaitsForTheAudioBlockInProgress)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    Vst::ProcessSetup setup {Vst::kRealtime, Vst::kSample32, 256, 48000.0};
    ASSERT_EQ(c->setupProcessing(setup), kResultOk);
    c->setProcessing(true);
    std::atomic<bool> run {true};
    std::atomic<int> blocks {0};
    std::thread audio([&] {
        StereoBlock block(256);
        while (run)
        {
            c->process(block.mData);
            ++blocks;
        }
    });
    // Blocks run while the instance terminates, and go on after it.
    EXPECT_TRUE(WaitFor([&] { return blocks.load() >= 3; }));
    EXPECT_EQ(c->terminate(), kResultOk);
    const int atTerminate = blocks.load();
    EXPECT_TRUE(WaitFor([&] { return blocks.load() >= atTerminate + 3; })) << "no block after terminate";
    run = false;
    audio.join();
    // Initialise again after terminate: the instance works as before.
    EXPECT_EQ(c->initialize(nullptr), kResultOk);
    EXPECT_EQ(c->setParamNormalized(Id("Morph"), 0.5), kResultOk);
}
