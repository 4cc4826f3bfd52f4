// Values the processors report come back into the controller's parameters on the message
// thread: a value that drifted away from the processor's is restored with the processor's
// origin, an unchanged one is not announced again, and a slot's second list waits for the slot
// to be active.

#include "controller/ControllerTestSupport.h"
#include "hosting/HostingTestHost.h"

#include <KorvaneProcessor/hosting/PlugInHandler.h>
#include <KorvaneProcessor/hosting/PlugInsManager.h>
#include <KorvaneProcessor/datamanager/ProcessDataManager.h>
#include <Params/BaseParameter.h>

#include <chrono>
#include <mutex>
#include <thread>

using namespace ControllerTest;
using namespace Steinberg;

namespace
{
class OriginRecorder : public IParamListener
{
public:
    void onParamChanged(uint32_t id, const ParamValue& value, int origin) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mSeen.push_back({id, value.IsFloat() ? value.GetFloat() : -1.0f, origin});
    }
    int CountOrigin(int origin) const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        int n = 0;
        for (const auto& s : mSeen)
            n += s.origin == origin ? 1 : 0;
        return n;
    }
    float Last() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mSeen.empty() ? -1.0f : mSeen.back().value;
    }
    struct Seen
    {
        uint32_t id;
        float value;
        int origin;
    };
    mutable std::mutex mMutex;
    std::vector<Seen> mSeen;
};

class EditorProcessorOutputTest : public ControllerFixture
{
protected:
    TestController* Start()
    {
        TestController* c = Open();
        if (c == nullptr)
            return nullptr;
        Vst::ProcessSetup setup {Vst::kRealtime, Vst::kSample32, 512, 44100.0};
        EXPECT_EQ(c->setupProcessing(setup), kResultOk);
        EXPECT_EQ(c->setActive(true), kResultOk);
        c->setProcessing(true);
        OnMessageThread([&] { c->SetParamValue(kOriginController, Id("Instance State"), 1.0f); });
        return c;
    }
    /// Audio beyond the read-back period (30 ms), then the outputs applied on the message thread.
    void RunAndApply(TestController* c)
    {
        for (int i = 0; i < 6; ++i)
        {
            StereoBlock block(512);
            ASSERT_EQ(c->process(block.mData), kResultOk);
        }
        OnMessageThread([&] { c->ApplyProcessorOutputs(); });
    }
    /// The host's change: the controller's value, then the processor's in the next block, both
    /// settled.
    void HostSets(TestController* c, uint32_t id, float value)
    {
        c->setParamNormalized(id, value);
        HostingTest::TestParameterChanges list;
        list.Add(id, value);
        StereoBlock first(64);
        first.mData.inputParameterChanges = &list;
        ASSERT_EQ(c->process(first.mData), kResultOk);
        RunAndApply(c);
        ASSERT_NEAR(c->GetParamFloatValue(id), value, 1e-6f);
    }
    /// Changes the controller's value without telling anyone, as if it had drifted.
    void Drift(TestController* c, uint32_t id, float value)
    {
        OnMessageThread([&] { c->FindParamInterface(id)->SetValue(ParamValue(value), kOriginSilent, kNeverNotify); });
    }
};
} // namespace

TEST_F(EditorProcessorOutputTest, ADriftedValueIsRestoredOnceAndAnUnchangedOneIsNotAnnounced)
{
    TestController* c = Start();
    ASSERT_NE(c, nullptr);
    const uint32_t morph = Id("Morph");
    // The host's change reaches both the controller and the processor.
    HostSets(c, morph, 0.4f);
    OriginRecorder recorder;
    OnMessageThread([&] { c->AddParamListener(morph, &recorder); });

    RunAndApply(c);
    EXPECT_EQ(recorder.CountOrigin(kOriginProcessor), 0) << "the processor reports the value the controller holds";

    Drift(c, morph, 0.9f);
    RunAndApply(c);
    EXPECT_GE(recorder.CountOrigin(kOriginProcessor), 1);
    EXPECT_NEAR(c->GetParamFloatValue(morph), 0.4f, 1e-6f);
    EXPECT_NEAR(recorder.Last(), 0.4f, 1e-6f);
    const int restored = recorder.CountOrigin(kOriginProcessor);
    RunAndApply(c);
    EXPECT_EQ(recorder.CountOrigin(kOriginProcessor), restored) << "nothing more once the values agree";

    OnMessageThread([&] { recorder.StopListeningToParam(morph); });
    c->setActive(false);
}

// A host hands the processor a performed edit some blocks after the controller made it, and may
// call the processor without frames in between: what the processor reads back meanwhile (its
// value before the edit) never undoes the edit on the controller's side.
TEST_F(EditorProcessorOutputTest, AnEditHandedOnLateByTheHostIsNeverUndone)
{
    TestController* c = Start();
    ASSERT_NE(c, nullptr);
    const uint32_t morph = Id("Morph");
    HostSets(c, morph, 0.4f);

    RecordingHandler host; // keeps each performed value until the test hands it on
    ScopedComponentHandler hostSet = HandTo(c, host);
    // Each block is longer than the read-back period: every one reads the processor's values back.
    auto block = [&](HostingTest::TestParameterChanges* changes, bool zeroFrameCalls) {
        if (zeroFrameCalls)
            for (int i = 0; i < 3; ++i)
            {
                StereoBlock empty(0);
                ASSERT_EQ(c->process(empty.mData), kResultOk);
            }
        StereoBlock audio(2048);
        audio.mData.inputParameterChanges = changes;
        ASSERT_EQ(c->process(audio.mData), kResultOk);
        OnMessageThread([&] { c->ApplyProcessorOutputs(); });
    };
    float value = 0.4f;
    for (const bool zeroFrameCalls : {false, true})
        for (int late = 1; late <= 3; ++late)
        {
            SCOPED_TRACE(std::string(zeroFrameCalls ? "calls without frames, " : "") + std::to_string(late)
                         + " block(s) late");
            value += 0.05f;
            OnMessageThread([&] { c->SetParamValue(kOriginUser, morph, value); });
            ASSERT_NEAR(host.mLastValue, value, 1e-6);
            for (int b = 0; b < late; ++b)
            {
                block(nullptr, zeroFrameCalls);
                EXPECT_NEAR(c->GetParamFloatValue(morph), value, 1e-6f) << "undone after block " << b + 1;
            }
            HostingTest::TestParameterChanges handedOn;
            handedOn.Add(morph, static_cast<float>(host.mLastValue));
            block(&handedOn, zeroFrameCalls);
            for (int b = 0; b < 2; ++b)
                block(nullptr, zeroFrameCalls);
            EXPECT_NEAR(c->GetParamFloatValue(morph), value, 1e-6f);
        }
    hostSet.Reset();
    c->setActive(false);
}

TEST_F(EditorProcessorOutputTest, NothingIsAppliedWithoutProcessorsAndTheSlotFlagsFollowTheInstruments)
{
    auto* bare = new TestController(); // never initialised: no processors
    bare->ApplyProcessorOutputs();     // no manager: nothing, no fault
    EXPECT_FALSE(bare->IsSlotActive(0));
    bare->release();

    TestController* c = Start();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->IsSlotActive(0)) << "slot 0 holds the product's instrument";
    EXPECT_FALSE(c->IsSlotActive(1));
    EXPECT_FALSE(c->IsSlotActive(2));
    EXPECT_TRUE(c->ReadsSecondEngineValueList(0));
    EXPECT_FALSE(c->ReadsSecondEngineValueList(1));
    EXPECT_FALSE(c->IsSlotActive(7)) << "out of range";
    c->setActive(false);
}

// A value the controller derives itself where the processors report none (a morph link's blend in
// an instance whose editor processor is not the active one, in a host that runs no blocks)
// reaches the host as the processors' reports do: the host is asked to read the values again at
// the output tick's next turn, and a tick that has come to rest runs again for it. A value the
// parameter holds already asks nothing, also when a tick runs.
TEST_F(EditorProcessorOutputTest, AValueDerivedWhileTheOutputTickRestsIsToldToTheHost)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    RecordingHandler handler;
    ScopedComponentHandler installed = HandTo(c, handler);
    ProcessDataManager* data = c->GetProcessors().DataManager();
    ASSERT_NE(data, nullptr);
    const uint32_t morph = Id("Morph");
    // Polled on the message thread, where the tick runs, for up to 20 s (a loaded machine).
    constexpr std::chrono::seconds kBound(20);
    const auto rested = [&] { return data->IsTickResting() && !data->isTimerRunning(); };
    struct Step
    {
        const char* what;
        float value;
        bool told;
    };
    for (const Step& step : {Step {"a new value", 0.7f, true}, Step {"the same value again", 0.7f, false},
                             Step {"another value", 0.2f, true}})
    {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(WaitFor(rested, kBound)) << "the tick rests while nothing happens";
        OnMessageThread([&] {
            handler.mRestarts.clear();
            EXPECT_TRUE(c->SetDerivedParamValue(morph, step.value));
        });
        if (step.told)
            EXPECT_TRUE(WaitFor([&] { return !handler.mRestarts.empty(); }, kBound)) << "the host is asked to read the values";
        else
        {
            // A tick of its own runs and comes to rest again: it finds nothing to tell.
            data->Wake();
            EXPECT_TRUE(WaitFor(rested, kBound)) << "the woken tick rests again";
        }
        OnMessageThread([&] {
            EXPECT_EQ(handler.mRestarts, step.told ? std::vector<Steinberg::int32> {Steinberg::Vst::kParamValuesChanged}
                                                   : std::vector<Steinberg::int32> {});
            EXPECT_FLOAT_EQ(static_cast<float>(c->getParamNormalized(morph)), step.value);
        });
    }
}
