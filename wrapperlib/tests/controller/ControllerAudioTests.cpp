// The controller's audio side: bus arrangements, latency, the set-up's rate limit and fade
// steps, and blocks that carry no audio or that the engine must not render.

#include "controller/ControllerTestSupport.h"
#include "hosting/HostingTestHost.h"

#include <KorvaneProcessor/hosting/PlugInHandler.h>
#include <KorvaneProcessor/hosting/PlugInsManager.h>
#include <Processor/QuartonyxEditorParameterNames.h>
#include <VST3/presets/PresetPreviewPlayer.h>

#include "pluginterfaces/vst/vstspeaker.h"

using namespace ControllerTest;
using namespace Steinberg;
using namespace Korvane::Processor::QuartonyxEditor;

TEST(ControllerBusArrangements, OnlyAbsentOrStereoFirstArrangementsAreAccepted)
{
    using namespace Vst::SpeakerArr;
    struct Case
    {
        std::vector<Vst::SpeakerArrangement> inputs, outputs;
        bool accepted;
    };
    const std::vector<Case> cases {
        {{}, {kStereo}, true},
        {{kStereo}, {kStereo}, true},
        {{kStereo}, {kMono}, false},
        {{kMono}, {kStereo}, false},
        {{}, {}, true},
        {{}, {k51}, false},
        {{kStereo, kMono}, {kStereo, k51}, true}, // only the first arrangement of each list counts
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        EXPECT_EQ(ControllerBuses::AcceptsBusArrangements(c.inputs.data(), static_cast<int32>(c.inputs.size()),
                                                          c.outputs.data(), static_cast<int32>(c.outputs.size())),
                  c.accepted)
            << "case " << i;
    }
}

namespace
{
class ControllerAudioTest : public ControllerFixture
{
protected:
    Vst::ProcessSetup Setup(double rate, int32 sampleSize = Vst::kSample32)
    {
        return Vst::ProcessSetup {Vst::kRealtime, sampleSize, 512, rate};
    }
};
} // namespace

namespace
{
/// A product that plays preset audio previews.
class PreviewController : public TestController
{
protected:
    bool UsesPresetPreviewPlayer() const override { return true; }
};
} // namespace

// The preset manager may give a demo's address as soon as the instance is initialised, before
// the host sets processing up.
TEST_F(ControllerAudioTest, APreviewAddressGivenBeforeTheHostsSetUpIsKept)
{
    auto* c = new PreviewController();
    c->SetResourceFileNames("Quartonyx Connect");
    mControllers.push_back(c);
    ASSERT_EQ(c->initialize(nullptr), kResultOk);
    OnMessageThread([&] { c->GetAudioOutput().SetPresetPreviewUrl("http://demo/a.mp3"); });
    Vst::ProcessSetup setup = Setup(44100.0);
    ASSERT_EQ(c->setupProcessing(setup), kResultOk);
    ASSERT_NE(c->GetAudioOutput().GetPreviewPlayer(), nullptr);
    EXPECT_EQ(c->GetAudioOutput().GetPreviewPlayer()->GetPreviewUrl(), "http://demo/a.mp3");
}

TEST_F(ControllerAudioTest, TheSetUpCapsTheRateAndDerivesTheFadeStepsFromTheWorkingRate)
{
    TestController* controller = Open();
    ASSERT_NE(controller, nullptr);
    struct Case
    {
        double offered;
        int32 sampleSize;
        tresult result;
        double working;
        bool supported;
    };
    const std::vector<Case> cases {
        {48000.0, Vst::kSample32, kResultOk, 48000.0, true},
        {768000.0, Vst::kSample32, kResultOk, 384000.0, false},
        {384000.0, Vst::kSample32, kResultOk, 384000.0, true},
        // A refused sample size is reported, yet the rate and fades still follow the offer.
        {96000.0, Vst::kSample64, kResultFalse, 96000.0, true},
    };
    for (const Case& c : cases)
    {
        Vst::ProcessSetup setup = Setup(c.offered, c.sampleSize);
        EXPECT_EQ(controller->setupProcessing(setup), c.result) << c.offered;
        EXPECT_DOUBLE_EQ(controller->GetProcessors().GetWorkingSampleRate(), c.working) << c.offered;
        EXPECT_EQ(controller->GetProcessors().IsSampleRateSupported(), c.supported) << c.offered;
        const auto steps = controller->GetProcessors().GetFadeSteps();
        EXPECT_FLOAT_EQ(steps[0], static_cast<float>(200.0 / c.working)) << c.offered;
        EXPECT_FLOAT_EQ(steps[1], static_cast<float>(0.5 / c.working)) << c.offered;
    }
    Drain();
}

TEST_F(ControllerAudioTest, WithoutProcessorsBlocksAreSilentTheLatencyIsZeroAndSetUpStillAnswers)
{
    auto* bare = new TestController(); // never initialised: no processors
    bare->SetResourceFileNames("Quartonyx Connect");
    EXPECT_EQ(bare->getLatencySamples(), 0u);
    Vst::ProcessSetup setup = Setup(44100.0);
    EXPECT_EQ(bare->setupProcessing(setup), kResultOk);
    StereoBlock block(64);
    std::fill(block.mLeft.begin(), block.mLeft.end(), 9.0f);
    std::fill(block.mRight.begin(), block.mRight.end(), -0.5f);
    EXPECT_EQ(bare->process(block.mData), kResultOk);
    for (int i = 0; i < 64; ++i)
    {
        ASSERT_EQ(block.mLeft[static_cast<std::size_t>(i)], 0.0f) << i;
        ASSERT_EQ(block.mRight[static_cast<std::size_t>(i)], 0.0f) << i;
    }
    EXPECT_EQ(bare->setActive(true), kResultOk);
    EXPECT_EQ(bare->setActive(false), kResultOk);
    bare->release();
}

TEST_F(ControllerAudioTest, AnEmptyBlockStillDeliversTheHostsParameterChanges)
{
    TestController* controller = Open();
    ASSERT_NE(controller, nullptr);
    Vst::ProcessSetup setup = Setup(44100.0);
    ASSERT_EQ(controller->setupProcessing(setup), kResultOk);
    ASSERT_EQ(controller->setActive(true), kResultOk);
    controller->setProcessing(true);
    OnMessageThread([&] { controller->SetParamValue(kOriginController, Id("Instance State"), 1.0f); });
    PlugInHandler* handler = controller->GetProcessors().Manager()->GetHandler(0);
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(controller->getLatencySamples(), 0u) << "the product's processor adds no latency";

    for (const bool noOutputs : {false, true})
    {
        const float target = noOutputs ? 0.25f : 0.75f;
        HostingTest::TestParameterChanges list;
        list.Add(Id("Morph"), target);
        StereoBlock block(0);
        block.mData.inputParameterChanges = &list;
        if (noOutputs)
        {
            block.mData.numSamples = 32;
            block.mData.numOutputs = 0;
            block.mData.outputs = nullptr;
        }
        ASSERT_EQ(controller->process(block.mData), kResultOk);
        float value = -1.0f;
        // Read on the message thread, whose timer hands queued edits to the idle processor.
        OnMessageThread([&] { EXPECT_TRUE(handler->GetParameterValue(kMorphIndex, &value)); });
        EXPECT_NEAR(value, target, 1e-6f) << (noOutputs ? "block without outputs" : "block of no samples");
    }
    EXPECT_EQ(controller->setActive(false), kResultOk);
}

// The audio processor the controller answers the host is its entry, not its own base: every
// call reaches the controller as through its own interface (one object, one reference count),
// and the host's block runs the controller's.
TEST_F(ControllerAudioTest, TheAudioProcessorAnsweredToTheHostIsTheControllersOwnThroughItsEntry)
{
    TestController* controller = Open();
    ASSERT_NE(controller, nullptr);
    Vst::IAudioProcessor* own = controller;
    Vst::IAudioProcessor* entry = nullptr;
    ASSERT_EQ(controller->queryInterface(Vst::IAudioProcessor::iid, reinterpret_cast<void**>(&entry)), kResultOk);
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(entry, own) << "answered through the entry";
    void* again = nullptr;
    ASSERT_EQ(entry->queryInterface(Vst::IAudioProcessor::iid, &again), kResultOk);
    EXPECT_EQ(again, entry);
    void* component = nullptr;
    void* ownComponent = nullptr;
    ASSERT_EQ(entry->queryInterface(Vst::IComponent::iid, &component), kResultOk);
    ASSERT_EQ(controller->queryInterface(Vst::IComponent::iid, &ownComponent), kResultOk);
    EXPECT_EQ(component, ownComponent) << "the entry's queryInterface is the controller's";
    const uint32 count = controller->addRef();
    EXPECT_EQ(entry->addRef(), count + 1) << "one count";
    EXPECT_EQ(entry->release(), count);
    EXPECT_EQ(controller->release(), count - 1);
    // The references the queries took.
    static_cast<Vst::IAudioProcessor*>(again)->release();
    static_cast<Vst::IComponent*>(component)->release();
    static_cast<Vst::IComponent*>(ownComponent)->release();
    entry->release(); // the controller's own reference keeps it, and the entry with it

    Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
    Vst::SpeakerArrangement mono = Vst::SpeakerArr::kMono;
    EXPECT_EQ(entry->setBusArrangements(&stereo, 1, &stereo, 1), own->setBusArrangements(&stereo, 1, &stereo, 1));
    EXPECT_EQ(entry->setBusArrangements(&mono, 1, &mono, 1), own->setBusArrangements(&mono, 1, &mono, 1));
    Vst::SpeakerArrangement arrangement = 0;
    Vst::SpeakerArrangement ownArrangement = 0;
    EXPECT_EQ(entry->getBusArrangement(Vst::kOutput, 0, arrangement), own->getBusArrangement(Vst::kOutput, 0, ownArrangement));
    EXPECT_EQ(arrangement, ownArrangement);
    for (const int32 size : {Vst::kSample32, Vst::kSample64})
        EXPECT_EQ(entry->canProcessSampleSize(size), own->canProcessSampleSize(size)) << size;
    EXPECT_EQ(entry->getLatencySamples(), own->getLatencySamples());
    EXPECT_EQ(entry->getTailSamples(), own->getTailSamples());

    Vst::ProcessSetup setup = Setup(500000.0);
    ASSERT_EQ(entry->setupProcessing(setup), kResultOk);
    EXPECT_EQ(controller->GetProcessors().GetWorkingSampleRate(), ControllerProcessors::kMaxSampleRate)
        << "the controller's set-up ran";
    setup = Setup(44100.0);
    ASSERT_EQ(entry->setupProcessing(setup), kResultOk);
    ASSERT_EQ(controller->setActive(true), kResultOk);
    ASSERT_EQ(entry->setProcessing(true), kResultOk);
    EXPECT_TRUE(controller->GetProcessors().State().mIsProcessing.load());
    HostingTest::TestParameterChanges list;
    list.Add(Id("Morph"), 0.75f);
    StereoBlock block(0);
    block.mData.inputParameterChanges = &list;
    ASSERT_EQ(entry->process(block.mData), kResultOk);
    PlugInHandler* handler = controller->GetProcessors().Manager()->GetHandler(0);
    ASSERT_NE(handler, nullptr);
    float value = -1.0f;
    OnMessageThread([&] { EXPECT_TRUE(handler->GetParameterValue(kMorphIndex, &value)); });
    EXPECT_NEAR(value, 0.75f, 1e-6f) << "the host's block ran the controller's";
    ASSERT_EQ(entry->setProcessing(false), kResultOk);
    EXPECT_FALSE(controller->GetProcessors().State().mIsProcessing.load());
    EXPECT_EQ(controller->setActive(false), kResultOk);
}

#include <VST3/host/EngineValueStreams.h>

// Stream parameters of one instrument bound to the streams of slot 2: a parameter missing from
// the slot stops the walk, a stream number used twice is an error after the earlier bindings.
TEST(ControllerEngineValueStreams, BindingFollowsTheStreamParametersInOrder)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<bool, int32_t>> params; // (internal, stream number), numbered per kind
        std::vector<uint32_t> missing;                // slot-relative indexes the slot lacks
        std::vector<std::pair<uint32_t, std::size_t>> bound;
        bool duplicate;
    };
    constexpr uint32_t kSlotBase = 2 * 1000000u;
    const std::vector<Case> cases {
        {"distinct numbers", {{false, 0}, {false, 1}, {true, 2}},
         {}, {{kSlotBase + 0, 0}, {kSlotBase + 1, 1}, {kSlotBase | 0x80000000u, 2}}, false},
        {"0, 1, 1", {{false, 0}, {false, 1}, {false, 1}}, {}, {{kSlotBase + 0, 0}, {kSlotBase + 1, 1}}, true},
        {"missing second", {{false, 3}, {false, 4}, {false, 5}}, {1}, {{kSlotBase + 0, 3}}, false},
    };
    for (const Case& c : cases)
    {
        ParameterDescriptors table;
        uint32_t counts[2] = {0, 0};
        for (std::size_t i = 0; i < c.params.size(); ++i)
        {
            ParamDescriptor d;
            d.mName = "stream " + std::to_string(i);
            d.mIsStream = true;
            d.mStreamIndex = c.params[i].second;
            const bool internal = c.params[i].first;
            table.AddDescriptor(internal ? ParameterDescriptors::Target::kInternal : ParameterDescriptors::Target::kVst,
                                d, counts[internal ? 1 : 0]++ | (internal ? 0x80000000u : 0u));
        }
        std::vector<std::pair<uint32_t, std::size_t>> bound;
        const auto exists = [&](uint32_t id) {
            const uint32_t index = (id & 0x7fffffffu) - kSlotBase;
            return std::find(c.missing.begin(), c.missing.end(), index) == c.missing.end();
        };
        bool duplicate = false;
        try
        {
            BindEngineValueStreams(table, 2, exists, [&](uint32_t id, std::size_t n) { bound.emplace_back(id, n); });
        }
        catch (const std::exception& e)
        {
            duplicate = true;
            EXPECT_EQ(std::string(e.what()).rfind("Multiple streams define the same id for their \"stream\" attribute.", 0),
                      0u)
                << c.name << ": " << e.what();
        }
        EXPECT_EQ(duplicate, c.duplicate) << c.name;
        EXPECT_EQ(bound, c.bound) << c.name;
    }
}

#include <VST3/slots/SlotTables.h>

TEST(ControllerSlotTables, SwappingExchangesOneSlotAndMovesOptionalValuesToTheOtherSide)
{
    SlotTables current(0), stored(1);
    EXPECT_EQ(current.mSlots[2].mFirst[66], -1);
    EXPECT_FALSE(stored.mSlots[0].mOptional[13].mSet);
    current.mSlots[1].mFirst[0] = 5;
    current.mSlots[1].mThird[21] = 7;
    stored.mSlots[1].mSecond[33] = 9;
    current.mSlots[1].mOptional[0] = {11, true};                               // set here only
    stored.mSlots[1].mOptional[1] = {12, true};                                // set there only
    current.mSlots[1].mOptional[2] = {13, true};
    stored.mSlots[1].mOptional[2] = {14, true};                                // set on both sides
    current.mSlots[0].mFirst[0] = 1;                                           // another slot

    SwapSlotTables(current, stored, 1, 0); // flag 0: nothing
    EXPECT_EQ(current.mSlots[1].mFirst[0], 5);

    SwapSlotTables(current, stored, 1, 1);
    EXPECT_EQ(stored.mSlots[1].mFirst[0], 5);
    EXPECT_EQ(current.mSlots[1].mFirst[0], -1);
    EXPECT_EQ(stored.mSlots[1].mThird[21], 7);
    EXPECT_EQ(current.mSlots[1].mSecond[33], 9);
    EXPECT_TRUE(stored.mSlots[1].mOptional[0].mSet);
    EXPECT_EQ(stored.mSlots[1].mOptional[0].mValue, 11);
    EXPECT_FALSE(current.mSlots[1].mOptional[0].mSet);
    EXPECT_TRUE(current.mSlots[1].mOptional[1].mSet);
    EXPECT_EQ(current.mSlots[1].mOptional[1].mValue, 12);
    EXPECT_FALSE(stored.mSlots[1].mOptional[1].mSet);
    EXPECT_EQ(current.mSlots[1].mOptional[2].mValue, 14);
    EXPECT_EQ(stored.mSlots[1].mOptional[2].mValue, 13);
    EXPECT_EQ(current.mSlots[0].mFirst[0], 1) << "other slots stay";
    EXPECT_EQ(stored.mSlots[0].mFirst[0], -1);

    SwapSlotTables(current, stored, 3, 1); // beyond the tables: nothing, no fault
}
