// The processor hosting inside the plug-in controller: host MIDI controllers resolved on the audio
// side through the controller's assignments, the controller's mapping manager on the audio side,
// and values read back from the processor against the controller's later edits.

#include "controller/ControllerTestSupport.h"
#include "hosting/HostingTestHost.h"
#include "testing/JoinedThread.h"

#include <KorvaneProcessor/hosting/PlugInsManager.h>
#include <KorvaneProcessor/datamanager/ProcessDataManager.h>
#include <Midi/OutputHWManager.h>
#include <PresetBrowser/controller/PresetBrowserController.h>
#include <Processor/QuartonyxEditorMorph.h>
#include <Processor/QuartonyxEditorParameterNames.h>

#include <atomic>
#include <cmath>

using namespace ControllerTest;
using namespace Steinberg;
using namespace Korvane::Processor::QuartonyxEditor;

namespace
{
class HostingControllerTest : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        mController = Open();
        ASSERT_NE(mController, nullptr);
        Vst::ProcessSetup setup {Vst::kRealtime, Vst::kSample32, 512, 44100.0};
        ASSERT_EQ(mController->setupProcessing(setup), kResultOk);
        mController->setProcessing(true);
        // The product's controller makes its instance the active one; this one does it by hand.
        OnMessageThread([&] { mController->SetParamValue(kOriginController, Id("Instance State"), 1.0f); });
        ASSERT_NE(mController->GetProcessors().Manager(), nullptr);
        ASSERT_NE(mController->GetProcessors().DataManager(), nullptr);
    }

    /// A "+1" of a relative knob: the controller's value one above its centre.
    static constexpr float kPlusOne = 65.0f / 127.0f;
    /// Controller 74 on channel 1 learnt for `id` as a relative knob; answers the host parameter
    /// that carries the controller (its helper).
    uint32_t LearnRelativeKnob(uint32_t id)
    {
        const uint32_t first = InstrumentParamDescArray::GetFirstMIDICCHelperVstIndex(mController->GetSlotInstrument(0));
        EXPECT_NE(first, kNoParamId);
        OnMessageThread([&] {
            ASSERT_TRUE(mController->SetMIDICCAssigned(static_cast<int32_t>(id), 74, 0, false, true));
            mController->SetCCRelative(true, 74, 0, false);
        });
        return first + 74;
    }

    /// One host block with `changes` after the host's copies of the edits performed since the last
    /// (`host` a recording handler that keeps them in `mPending`).
    template <typename Host>
    void HostBlock(Host& host, std::vector<std::pair<uint32_t, float>> changes = {}, bool copies = true)
    {
        std::vector<std::pair<uint32_t, float>> all;
        if (copies)
            OnMessageThread([&] { all.swap(host.mPending); });
        all.insert(all.end(), changes.begin(), changes.end());
        Block(all);
    }

    /// One host block of 512 samples, with the given host changes at its start.
    void Block(const std::vector<std::pair<uint32_t, float>>& changes = {})
    {
        HostingTest::TestParameterChanges list;
        for (const auto& [id, value] : changes)
            list.Add(id, value);
        StereoBlock block(512);
        block.mData.inputParameterChanges = &list;
        ASSERT_EQ(mController->process(block.mData), kResultOk);
    }
    /// The host's edit: the controller's value first, then the change in the next block.
    void HostEdit(uint32_t id, float value)
    {
        OnMessageThread([&] { ASSERT_EQ(mController->setParamNormalized(id, value), kResultOk); });
    }
    /// Runs the process data manager's delivery on the message thread.
    void Tick()
    {
        OnMessageThread([&] { mController->GetProcessors().DataManager()->OnTimer(); });
    }
    /// Morph at 0 (the host's edit and its block), then the Steiner Cutoff's layers `a` and `b`
    /// set on the controller and taken by the processor past its hold-off after a layer change.
    void SetCutoffLayersAtMorph0(float a, float b)
    {
        HostEdit(Id("Morph"), 0.0f);
        Block({{Id("Morph"), 0.0f}});
        OnMessageThread([&] {
            mController->SetParamValue(kOriginController, Id("Steiner_Cutoff_A"), a);
            mController->SetParamValue(kOriginController, Id("Steiner_Cutoff_B"), b);
        });
        for (int i = 0; i < 6; ++i)
            Block();
        Tick();
    }
    float Controller(uint32_t id)
    {
        float value = -1.0f;
        OnMessageThread([&] { value = mController->GetParamFloatValue(id); });
        return value;
    }
    float Processor(uint32_t index)
    {
        float value = -1.0f;
        PlugInHandler* handler = mController->GetProcessors().Manager()->GetHandler(0);
        EXPECT_NE(handler, nullptr);
        if (handler != nullptr)
        {
            EXPECT_TRUE(handler->GetParameterValue(index, &value));
        }
        return value;
    }
    /// The processor's index of a panel parameter's current value.
    static uint32_t CurrentIndex(const char* name)
    {
        const auto& names = kPanelBaseNames;
        const auto found = std::find_if(names.begin(), names.end(), [name](const char* n) { return std::string(n) == name; });
        EXPECT_NE(found, names.end()) << name;
        return kFirstCurrent + static_cast<uint32_t>(found - names.begin());
    }

    TestController* mController = nullptr;
};

/// A table of cases (`Case`, with a PrintTo), each run with the processor's road first and second.
template <typename Case>
class HostingControllerCaseOrderTest : public HostingControllerTest,
                                       public ::testing::WithParamInterface<std::tuple<Case, bool>>
{
};
} // namespace

TEST_F(HostingControllerTest, HostMidiControllersReachTheAssignedParameterAndTheMappingManagerIsConsulted)
{
    const uint32_t morph = Id("Morph");
    const uint32_t first = InstrumentParamDescArray::GetFirstMIDICCHelperVstIndex(mController->GetSlotInstrument(0));
    ASSERT_NE(first, kNoParamId);
    const uint32_t helper = first + 1 * 130 + 20; // controller 20 on channel 2
    EXPECT_EQ(mController->GetMidiAssignmentManager(),
              static_cast<Korvane::JuceKorvaneLib::IMidiAssignmentManager*>(mController));
    OnMessageThread([&] {
        // The controller's value is taken at once (the pick-up mode is not what this checks).
        mController->SetGlobalTakeoverMode(Korvane::JuceKorvaneLib::kTakeoverNone);
        ASSERT_TRUE(mController->SetMIDICCAssigned(static_cast<int32_t>(morph), 20, 1, false, true));
    });

    mController->GetParamMappingMgr().RequestReset();
    Block({{helper, 0.75f}});
    EXPECT_NEAR(Processor(kMorphIndex), 0.75f, 1e-6f) << "the helper's value went to the assigned parameter";
    EXPECT_FALSE(mController->GetParamMappingMgr().TakeResetRequest()) << "the audio side took the reset request";

    // A controller nobody is assigned to changes nothing.
    Block({{first + 1 * 130 + 21, 0.25f}});
    EXPECT_NEAR(Processor(kMorphIndex), 0.75f, 1e-6f);
}

// A host hands every parameter its value at its first block (JUCE's hosting): the helpers come at
// 0, the value the host reads from them, which is no controller position. The processor leaves
// the assigned parameter where it is; a new position moves it.
// The keyboard's browse encoder (controller 28, "+1" 65, "-1" 63) assigned to Browse Preset: the
// host hands each block's message to the processor, and tells this side the helper's latest value
// when its message thread comes to it: once for the messages of many blocks, before the block
// that carries the message, or not at all before the delivery's tick. Every message is one step
// of the keyboard's browsing, whatever the order.
TEST_F(HostingControllerTest, EveryBrowseEncoderMessageIsOneStepHoweverTheHostTellsOfIt)
{
    class TurnKeyboard : public Korvane::WrapperLib::OutputHWManager
    {
    public:
        void OnBrowsePresetTurn(int32_t steps, float) override { mTurns.push_back(steps); }
        std::vector<int32_t> mTurns;
    };
    const uint32_t first = InstrumentParamDescArray::GetFirstMIDICCHelperVstIndex(mController->GetSlotInstrument(0));
    ASSERT_NE(first, kNoParamId);
    const uint32_t helper = first + 28;
    constexpr float kMinusOne = 63.0f / 127.0f;
    TurnKeyboard* keyboard = nullptr;
    OnMessageThread([&] {
        auto output = std::make_unique<TurnKeyboard>();
        keyboard = output.get();
        mController->SetOutputHWManager(std::move(output));
        ASSERT_NE(mController->GetPresetManager(), nullptr);
        mController->GetPresetManager()->SetPresetBrowserController(
            std::make_unique<Korvane::JuceKorvaneLib::PresetBrowserController>());
        ASSERT_TRUE(mController->SetMIDICCAssigned(static_cast<int32_t>(Id("Browse Preset")), 28, 0, false, true));
    });
    Tick();
    // b / d: a block with a "+1" / "-1"; + / -: the host tells this side "+1" / "-1"; t: a tick.
    struct Case
    {
        const char* events;
        std::vector<int32_t> turns;
    };
    const Case cases[] = {
        {"bb+", {1, 1}},         // two blocks told as one (the message thread was held)
        {"b+b+", {1, 1}},        // two single turns: the second "+1" the value the helper had
        {"+bt", {1}},            // told before the block that brings it
        {"bbt", {1, 1}},         // never told: the tick takes them
        {"d-b+", {-1, 1}},       // down, then up
        {"bd+t", {}},            // up and down told as one: back on the row it was on
    };
    for (const Case& c : cases)
    {
        OnMessageThread([&] { keyboard->mTurns.clear(); });
        for (const char* e = c.events; *e != '\0'; ++e)
            switch (*e)
            {
            case 'b': Block({{helper, kPlusOne}}); break;
            case 'd': Block({{helper, kMinusOne}}); break;
            case '+': HostEdit(helper, kPlusOne); break;
            case '-': HostEdit(helper, kMinusOne); break;
            default: Tick(); break;
            }
        Tick();
        std::vector<int32_t> turns;
        OnMessageThread([&] { turns = keyboard->mTurns; });
        EXPECT_EQ(turns, c.turns) << c.events;
    }
}

TEST_F(HostingControllerTest, AHelperHandedAtItsValueMovesNoParameterOnTheAudioSide)
{
    const uint32_t morph = Id("Morph");
    const uint32_t first = InstrumentParamDescArray::GetFirstMIDICCHelperVstIndex(mController->GetSlotInstrument(0));
    ASSERT_NE(first, kNoParamId);
    const uint32_t helper = first + 1 * 130 + 20; // controller 20 on channel 2
    OnMessageThread([&] {
        // A new position is taken at once (no pick-up first).
        mController->SetGlobalTakeoverMode(Korvane::JuceKorvaneLib::kTakeoverNone);
        ASSERT_TRUE(mController->SetMIDICCAssigned(static_cast<int32_t>(morph), 20, 1, false, true));
    });
    HostEdit(morph, 0.4f);
    Block({{morph, 0.4f}});
    ASSERT_NEAR(Processor(kMorphIndex), 0.4f, 1e-6f);

    std::vector<std::pair<uint32_t, float>> handed;
    for (uint32_t i = 0; i < 16 * 130; ++i)
        handed.emplace_back(first + i, 0.0f);
    Block(handed);
    EXPECT_NEAR(Processor(kMorphIndex), 0.4f, 1e-6f) << "the hand-over moved Morph through controller 20";

    Block({{helper, 0.75f}});
    EXPECT_NEAR(Processor(kMorphIndex), 0.75f, 1e-6f) << "a new position moves it";
}

// Two knobs of a keyboard, learnt to VCO 1 PW and VCO 2 PW, turned together: one host block
// carries both helpers' changes, and the controller hears of both after it or before it. Each
// case learns a new pair of knobs to the two parameters, which takes them from the pair before
// (a parameter has one controller); that pair is turned in the same blocks. Under each pick-up
// mode each new knob takes its own parameter, the panel as the processor (the first turns, which
// catch nothing under a pick-up, the turns that cross the parameters and those after them), and
// the knobs freed drive nothing.
TEST_F(HostingControllerTest, TwoKnobsTurnedInOneBlockEachDriveTheirOwnParameterOnBothSides)
{
    using namespace Korvane::JuceKorvaneLib;
    const uint32_t pw1 = Id("Vco1_Pw");
    const uint32_t pw2 = Id("Vco2_Pw");
    const uint32_t pw1Index = CurrentIndex("Vco1_Pw");
    const uint32_t pw2Index = CurrentIndex("Vco2_Pw");
    const uint32_t first = InstrumentParamDescArray::GetFirstMIDICCHelperVstIndex(mController->GetSlotInstrument(0));
    ASSERT_NE(first, kNoParamId);
    struct Turn
    {
        float knob1, knob2; ///< the positions
        float pw1, pw2;     ///< the parameters after the turn
    };
    struct Case
    {
        const char* name;
        int32_t takeover; ///< the global mode
        std::vector<Turn> turns;
    };
    const std::vector<Case> cases = {
        {"none", kTakeoverNone, {{0.3f, 0.7f, 0.3f, 0.7f}, {0.6f, 0.4f, 0.6f, 0.4f}}},
        // From 0.5: the first turns catch nothing, the next ones cross both parameters.
        {"hook", kTakeoverHook, {{0.3f, 0.7f, 0.5f, 0.5f}, {0.6f, 0.4f, 0.6f, 0.4f}, {0.2f, 0.9f, 0.2f, 0.9f}}},
        {"scale", kTakeoverScale, {{0.3f, 0.7f, 0.5f, 0.5f}, {0.9f, 0.1f, 0.9f, 0.1f}, {0.2f, 0.8f, 0.2f, 0.8f}}},
    };
    int32_t knob = 70; // controllers on channel 1, two per case
    for (const bool controllerFirst : {false, true})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (controllerFirst ? ", the controller first" : ", the block first"));
            const int32_t knob1 = knob, knob2 = knob + 1;
            knob += 2;
            OnMessageThread([&] {
                mController->SetGlobalTakeoverMode(c.takeover);
                ASSERT_TRUE(mController->SetMIDICCAssigned(static_cast<int32_t>(pw1), knob1, 0, false, true));
                ASSERT_TRUE(mController->SetMIDICCAssigned(static_cast<int32_t>(pw2), knob2, 0, false, true));
            });
            ASSERT_EQ(mController->GetCurrentMIDIConfig(false).GetCCAssignmentsOfParam(static_cast<int32_t>(pw1), false),
                      (std::vector<std::pair<int32_t, int32_t>> {{knob1, 0}}));
            HostEdit(pw1, 0.5f);
            HostEdit(pw2, 0.5f);
            Block({{pw1, 0.5f}, {pw2, 0.5f}});
            Tick();
            for (const Turn& t : c.turns)
            {
                SCOPED_TRACE(testing::Message() << "knobs at " << t.knob1 << " and " << t.knob2);
                // The knobs freed turned the other way round.
                std::vector<std::pair<uint32_t, float>> changes = {
                    {first + static_cast<uint32_t>(knob1), t.knob1}, {first + static_cast<uint32_t>(knob2), t.knob2}};
                if (knob1 > 70)
                    changes.insert(changes.begin(), {{first + static_cast<uint32_t>(knob1 - 2), t.knob2},
                                                     {first + static_cast<uint32_t>(knob2 - 2), t.knob1}});
                const auto atTheController = [&] {
                    OnMessageThread([&] {
                        for (const auto& [helper, position] : changes)
                            ASSERT_EQ(mController->setParamNormalized(helper, position), kResultOk);
                    });
                };
                if (controllerFirst)
                    atTheController();
                Block(changes);
                if (!controllerFirst)
                    atTheController();
                for (int i = 0; i < 3; ++i)
                    Block();
                Tick();
                EXPECT_NEAR(Controller(pw1), t.pw1, 1e-5f) << "the panel's VCO 1 PW";
                EXPECT_NEAR(Controller(pw2), t.pw2, 1e-5f) << "the panel's VCO 2 PW";
                EXPECT_NEAR(Processor(pw1Index), t.pw1, 1e-5f) << "the processor's VCO 1 PW";
                EXPECT_NEAR(Processor(pw2Index), t.pw2, 1e-5f) << "the processor's VCO 2 PW";
            }
        }
}

// The same two knobs turned together while learn is on, VCO 2 PW selected (the second knob's):
// the controller's side learns them in turn, the first taking VCO 2 PW from the second, the
// second taking it back. The first knob ends free; the turn that learnt it, which the audio side
// never takes now, does not stay waiting there. The panel and the processor agree, and once
// learn is off the freed knob drives nothing and the second one VCO 2 PW, on both sides.
TEST_F(HostingControllerTest, TwoKnobsTurnedTogetherWhileLearningLeaveOneAssignmentAndNoTurnWaiting)
{
    using namespace Korvane::JuceKorvaneLib;
    const uint32_t pw1 = Id("Vco1_Pw");
    const uint32_t pw2 = Id("Vco2_Pw");
    const uint32_t pw1Index = CurrentIndex("Vco1_Pw");
    const uint32_t pw2Index = CurrentIndex("Vco2_Pw");
    const uint32_t first = InstrumentParamDescArray::GetFirstMIDICCHelperVstIndex(mController->GetSlotInstrument(0));
    ASSERT_NE(first, kNoParamId);
    const auto agree = [&](const char* when) {
        EXPECT_NEAR(Controller(pw1), Processor(pw1Index), 1e-5f) << "VCO 1 PW " << when;
        EXPECT_NEAR(Controller(pw2), Processor(pw2Index), 1e-5f) << "VCO 2 PW " << when;
    };
    int32_t knob = 70; // controllers on channel 1, two per order
    for (const bool controllerFirst : {false, true})
    {
        SCOPED_TRACE(controllerFirst ? "the controller first" : "the block first");
        const int32_t knob1 = knob, knob2 = knob + 1;
        knob += 2;
        const uint32_t helper1 = first + static_cast<uint32_t>(knob1);
        const uint32_t helper2 = first + static_cast<uint32_t>(knob2);
        OnMessageThread([&] {
            mController->SetGlobalTakeoverMode(kTakeoverScale);
            ASSERT_TRUE(mController->SetMIDICCAssigned(static_cast<int32_t>(pw1), knob1, 0, false, true));
            ASSERT_TRUE(mController->SetMIDICCAssigned(static_cast<int32_t>(pw2), knob2, 0, false, true));
        });
        HostEdit(pw1, 0.5f);
        HostEdit(pw2, 0.5f);
        Block({{pw1, 0.5f}, {pw2, 0.5f}});
        Tick();
        OnMessageThread([&] {
            mController->SetMidiAssignMode(true);
            mController->SetLastSelectedParameterId(pw2, false, true);
        });
        const auto turn = [&](float position1, float position2) {
            const auto atTheController = [&] {
                OnMessageThread([&] {
                    ASSERT_EQ(mController->setParamNormalized(helper1, position1), kResultOk);
                    ASSERT_EQ(mController->setParamNormalized(helper2, position2), kResultOk);
                });
            };
            if (controllerFirst)
                atTheController();
            Block({{helper1, position1}, {helper2, position2}});
            if (!controllerFirst)
                atTheController();
            for (int i = 0; i < 3; ++i)
                Block();
            Tick();
        };
        turn(0.3f, 0.9f);
        EXPECT_EQ(mController->GetAssignedParamId(knob1, 0), -1);
        EXPECT_EQ(mController->GetAssignedParamId(knob2, 0), static_cast<int32_t>(pw2));
        EXPECT_FALSE(mController->HasLearningTurns()) << "a learning turn stays waiting on the audio side";
        agree("after the learns");

        OnMessageThread([&] { mController->SetMidiAssignMode(false); });
        const float pw1Before = Controller(pw1);
        turn(0.8f, 0.2f); // knob 2 crosses VCO 2 PW, from its learning turn
        EXPECT_NEAR(Controller(pw1), pw1Before, 1e-5f) << "the freed knob drove VCO 1 PW";
        EXPECT_NEAR(Controller(pw2), 0.2f, 1e-5f);
        agree("after the turn");
    }
}

// The host moves Morph, then edits a panel parameter that the morph change also derives. The
// values the processor derived before it saw the edit are dropped, whether they arrive at the
// controller before or after the block that carries the edit; the other derived values arrive.
class HostingControllerEditOrderTest : public HostingControllerTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(HostingControllerEditOrderTest, AHostEditAfterAMorphChangeWinsOverValuesDerivedBeforeIt)
{
    const bool tickBeforeEditBlock = GetParam();
    const uint32_t morph = Id("Morph");
    const uint32_t cutoff = Id("Steiner_Cutoff");
    const uint32_t ladder = Id("Ladder_Cutoff");
    constexpr uint32_t kCutoff = 24;
    constexpr uint32_t kLadder = 32;

    HostEdit(morph, 1.0f);
    Block({{morph, 1.0f}});
    for (int i = 0; i < 4; ++i) // long enough for the engine values to be read back too
        Block();
    ASSERT_NE(Processor(kFirstCurrent + kCutoff), 0.5f) << "the morph change moved the cutoff";

    HostEdit(cutoff, 0.5f);
    if (tickBeforeEditBlock)
    {
        Tick();
        EXPECT_FLOAT_EQ(Controller(cutoff), 0.5f) << "a derived value from before the edit overwrote it";
    }
    Block({{cutoff, 0.5f}});
    for (int i = 0; i < 4; ++i)
        Block();
    Tick();
    Tick();

    EXPECT_FLOAT_EQ(Controller(cutoff), 0.5f);
    EXPECT_FLOAT_EQ(Processor(kFirstCurrent + kCutoff), 0.5f);
    EXPECT_FLOAT_EQ(Controller(ladder), Processor(kFirstCurrent + kLadder)) << "other derived values still arrive";
    EXPECT_FLOAT_EQ(Controller(morph), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(DeliveryBeforeOrAfterTheEditsBlock, HostingControllerEditOrderTest, ::testing::Bool());

// The controller performs its edit of a current value at Morph 0 (a panel drag); the host hands its
// copy of the edit on in a later block, behind its own next Morph, which it tells the controller
// before or after that block. The copy is no edit of the current value at the new Morph: the
// processor's layers stay where the edit left them, and processor and controller show them
// blended.
class HostingControllerPerformedCopyTest : public HostingControllerTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(HostingControllerPerformedCopyTest, TheHostsCopyBehindItsNextMorphLeavesTheLayersWhereTheEditPutThem)
{
    const bool toldFirst = GetParam();
    const uint32_t morph = Id("Morph");
    const uint32_t cutoff = Id("Steiner_Cutoff");
    constexpr uint32_t kCutoff = 24;
    RecordingHandler handler;
    ScopedComponentHandler installed = HandTo(mController, handler);

    SetCutoffLayersAtMorph0(0.2f, 0.8f);
    OnMessageThread([&] { mController->SetParamValue(kOriginController, cutoff, 0.3f); });
    ASSERT_FLOAT_EQ(static_cast<float>(handler.mLastValue), 0.3f) << "the edit was performed on the host";
    for (int i = 0; i < 6; ++i)
        Block();
    Tick();
    for (int i = 0; i < 6; ++i) // past the hold-off again, whatever the layers' read-back set off
        Block();
    Tick();
    const float a = Processor(kFirstA + kCutoff);
    const float b = Processor(kFirstB + kCutoff);
    ASSERT_NE(a, 0.2f) << "the edit at Morph 0 moved layer A";

    if (toldFirst)
        HostEdit(morph, 0.5f);
    Block({{morph, 0.5f}, {cutoff, 0.3f}});
    if (!toldFirst)
        HostEdit(morph, 0.5f);
    for (int i = 0; i < 6; ++i)
        Block();
    Tick();
    Tick();

    EXPECT_FLOAT_EQ(Processor(kMorphIndex), 0.5f);
    EXPECT_FLOAT_EQ(Processor(kFirstA + kCutoff), a) << "layer A";
    EXPECT_FLOAT_EQ(Processor(kFirstB + kCutoff), b) << "layer B";
    EXPECT_NE(Processor(kFirstCurrent + kCutoff), 0.3f) << "the current value is the layers' at the new Morph";
    EXPECT_FLOAT_EQ(Controller(cutoff), Processor(kFirstCurrent + kCutoff));
}

INSTANTIATE_TEST_SUITE_P(MorphToldBeforeOrAfterTheCopysBlock, HostingControllerPerformedCopyTest, ::testing::Bool());

// The host moves Morph, and hands the processor every value it holds as it does at its first
// block (a JUCE host, Ardour's hand-over of its values), telling each to the controller from its
// own thread or on the message thread, before or after the block, before or after the tick that
// reads the derived values back: the current value it holds is the one from before the Morph
// move, which the plug-in has replaced with the value the layers give at the new Morph. It is no
// edit of the current value: the layers stay where they were, and processor and controller show
// them blended at the new Morph, whatever the order.
namespace
{
enum class HeldStep
{
    kTellMorph,           ///< the host tells its Morph on the message thread
    kTellMorphFromHost,   ///< the host tells its Morph from its own thread
    kTellHeld,            ///< the host tells the current value it holds, on the message thread
    kTellHeldFromHost,    ///< the same from its own thread
    kBlockMorph,          ///< a block that hands Morph
    kBlockMorphThenHeld,  ///< one block: Morph, then the current value it holds
    kBlockHeld,           ///< a block that hands the current value it holds
    kTick,                ///< the message thread reads the processor's values back
};

struct HeldCase
{
    const char* name;
    std::vector<HeldStep> steps;
};

void PrintTo(const HeldCase& c, std::ostream* os)
{
    *os << c.name;
}

class HostingControllerHeldValuesTest : public HostingControllerTest, public ::testing::WithParamInterface<HeldCase>
{
};
} // namespace

TEST_P(HostingControllerHeldValuesTest, TheHostsHeldCurrentValueHandedOnAfterAMorphMoveLeavesTheLayers)
{
    const uint32_t morph = Id("Morph");
    const uint32_t cutoff = Id("Steiner_Cutoff");
    const uint32_t cutoffA = Id("Steiner_Cutoff_A");
    const uint32_t cutoffB = Id("Steiner_Cutoff_B");
    constexpr uint32_t kCutoff = 24;
    constexpr float kMorph = 0.5f;
    SetCutoffLayersAtMorph0(0.4f, 0.6f);
    const float held = Controller(cutoff); // what the host holds, read from the controller
    const float a = Processor(kFirstA + kCutoff);
    const float b = Processor(kFirstB + kCutoff);
    const float layerA = Controller(cutoffA);
    const float layerB = Controller(cutoffB);
    ASSERT_FLOAT_EQ(held, Processor(kFirstCurrent + kCutoff));

    for (const HeldStep step : GetParam().steps)
        switch (step)
        {
        case HeldStep::kTellMorph: HostEdit(morph, kMorph); break;
        case HeldStep::kTellMorphFromHost: ASSERT_EQ(mController->setParamNormalized(morph, kMorph), kResultOk); break;
        case HeldStep::kTellHeld: HostEdit(cutoff, held); break;
        case HeldStep::kTellHeldFromHost: ASSERT_EQ(mController->setParamNormalized(cutoff, held), kResultOk); break;
        case HeldStep::kBlockMorph: Block({{morph, kMorph}}); break;
        case HeldStep::kBlockMorphThenHeld: Block({{morph, kMorph}, {cutoff, held}}); break;
        case HeldStep::kBlockHeld: Block({{cutoff, held}}); break;
        case HeldStep::kTick: Tick(); break;
        }
    for (int i = 0; i < 6; ++i)
        Block();
    Tick();
    Tick();

    EXPECT_FLOAT_EQ(Processor(kMorphIndex), kMorph);
    EXPECT_FLOAT_EQ(Processor(kFirstA + kCutoff), a) << "layer A";
    EXPECT_FLOAT_EQ(Processor(kFirstB + kCutoff), b) << "layer B";
    EXPECT_FLOAT_EQ(Controller(cutoffA), layerA) << "the controller's layer A";
    EXPECT_FLOAT_EQ(Controller(cutoffB), layerB) << "the controller's layer B";
    EXPECT_NE(Processor(kFirstCurrent + kCutoff), held) << "the current value is the layers' at the new Morph";
    EXPECT_FLOAT_EQ(Controller(cutoff), Processor(kFirstCurrent + kCutoff));
    // The host's copy is no word of its own the controller lacks: a request to read the values
    // again (a JUCE host learns the new current value only so) is not held back for it.
    bool holds = false;
    OnMessageThread([&] {
        holds = mController->GetHostLink().Outputs().HoldsHostWords(
            [&](uint32_t id) { return mController->getParamNormalized(id); });
    });
    EXPECT_TRUE(holds) << "a word of the host's that never comes holds the read-again back";
}

INSTANTIATE_TEST_SUITE_P(
    HostTickAndBlockOrders, HostingControllerHeldValuesTest,
    ::testing::Values(
        HeldCase {"toldFromTheHostsThreadThenOneBlock",
                  {HeldStep::kTellMorphFromHost, HeldStep::kTellHeldFromHost, HeldStep::kBlockMorphThenHeld}},
        HeldCase {"toldOnTheMessageThreadThenOneBlock",
                  {HeldStep::kTellMorph, HeldStep::kTellHeld, HeldStep::kBlockMorphThenHeld}},
        HeldCase {"oneBlockThenToldFromTheHostsThread",
                  {HeldStep::kBlockMorphThenHeld, HeldStep::kTellMorphFromHost, HeldStep::kTellHeldFromHost}},
        HeldCase {"theHeldValueInTheBlockAfterTheMorphsUntold",
                  {HeldStep::kTellMorph, HeldStep::kBlockMorph, HeldStep::kBlockHeld}},
        HeldCase {"theHeldValueHandedAfterTheTickToldAfter",
                  {HeldStep::kTellMorph, HeldStep::kBlockMorph, HeldStep::kTick, HeldStep::kBlockHeld,
                   HeldStep::kTellHeld}},
        HeldCase {"theHeldValueToldAfterTheTickHandedAfter",
                  {HeldStep::kTellMorph, HeldStep::kBlockMorph, HeldStep::kTick, HeldStep::kTellHeld,
                   HeldStep::kBlockHeld}},
        HeldCase {"theMorphHandedBeforeItIsToldTheHeldValueToldAndHandedAfterTheTick",
                  {HeldStep::kBlockMorph, HeldStep::kTellMorphFromHost, HeldStep::kTick,
                   HeldStep::kTellHeldFromHost, HeldStep::kBlockHeld}}),
    [](const ::testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

// The controller performs an edit of the cutoff (0.6); the host tells it back, in order or late:
// JUCE's hosting tells an edit performed off its message thread on a timer, after an edit of its
// own (0.2) made meanwhile. Its own edit back to 0.6, told before or after the block that hands
// it to the processor, is the host's word. Controller and processor end at the host's last word.
namespace
{
struct TellingStep
{
    enum Kind
    {
        kPerform, ///< the controller performs `value` on the host
        kTell,    ///< the host tells the controller `value`
        kBlock,   ///< a host block that hands the processor `value`
    };
    Kind kind;
    float value;
};

struct TellingCase
{
    const char* name;
    std::vector<TellingStep> steps;
    float expected;
};

void PrintTo(const TellingCase& c, std::ostream* os)
{
    *os << c.name;
}

class HostingControllerTellingOrderTest : public HostingControllerTest, public ::testing::WithParamInterface<TellingCase>
{
};
} // namespace

TEST_P(HostingControllerTellingOrderTest, TheHostsLastWordHoldsOnBothSidesWhateverOrderItsTellingsCome)
{
    const TellingCase& c = GetParam();
    const uint32_t cutoff = Id("Steiner_Cutoff");
    constexpr uint32_t kCutoff = 24;
    RecordingHandler handler;
    ScopedComponentHandler installed = HandTo(mController, handler);
    HostEdit(cutoff, 0.4f);
    Block({{cutoff, 0.4f}});
    Tick();
    ASSERT_FLOAT_EQ(Controller(cutoff), 0.4f);
    for (const TellingStep& step : c.steps)
    {
        switch (step.kind)
        {
        case TellingStep::kPerform:
            OnMessageThread([&] { mController->SetParamValue(kOriginController, cutoff, step.value); });
            ASSERT_FLOAT_EQ(static_cast<float>(handler.mLastValue), step.value) << "performed on the host";
            break;
        case TellingStep::kTell:
            HostEdit(cutoff, step.value);
            break;
        case TellingStep::kBlock:
            Block({{cutoff, step.value}});
            break;
        }
    }
    for (int i = 0; i < 4; ++i)
    {
        Block();
        Tick();
    }
    EXPECT_FLOAT_EQ(Controller(cutoff), c.expected) << "the controller";
    EXPECT_FLOAT_EQ(Processor(kFirstCurrent + kCutoff), c.expected) << "the processor";
    OnMessageThread([&] { EXPECT_FLOAT_EQ(static_cast<float>(mController->getParamNormalized(cutoff)), c.expected); });
}

INSTANTIATE_TEST_SUITE_P(
    PerformedAndHostEdits, HostingControllerTellingOrderTest,
    ::testing::Values(
        TellingCase {"toldBackInOrder",
                     {{TellingStep::kPerform, 0.6f}, {TellingStep::kTell, 0.6f}, {TellingStep::kBlock, 0.6f},
                      {TellingStep::kTell, 0.2f}, {TellingStep::kBlock, 0.2f}},
                     0.2f},
        TellingCase {"toldBackAfterTheHostsEditsBlock",
                     {{TellingStep::kPerform, 0.6f}, {TellingStep::kBlock, 0.6f}, {TellingStep::kTell, 0.2f},
                      {TellingStep::kBlock, 0.2f}, {TellingStep::kTell, 0.6f}},
                     0.2f},
        TellingCase {"toldBackBeforeTheHostsEditsBlock",
                     {{TellingStep::kPerform, 0.6f}, {TellingStep::kBlock, 0.6f}, {TellingStep::kTell, 0.2f},
                      {TellingStep::kTell, 0.6f}, {TellingStep::kBlock, 0.2f}},
                     0.2f},
        TellingCase {"toldBackWhenTheHostHandedOnlyItsEdit",
                     {{TellingStep::kPerform, 0.6f}, {TellingStep::kTell, 0.2f}, {TellingStep::kBlock, 0.2f},
                      {TellingStep::kTell, 0.6f}},
                     0.2f},
        TellingCase {"hostsEditBackToldBeforeItsBlock",
                     {{TellingStep::kPerform, 0.6f}, {TellingStep::kBlock, 0.6f}, {TellingStep::kTell, 0.2f},
                      {TellingStep::kBlock, 0.2f}, {TellingStep::kTell, 0.6f}, {TellingStep::kBlock, 0.6f}},
                     0.6f},
        TellingCase {"hostsEditBackHandedBeforeItIsTold",
                     {{TellingStep::kPerform, 0.6f}, {TellingStep::kBlock, 0.6f}, {TellingStep::kTell, 0.2f},
                      {TellingStep::kBlock, 0.2f}, {TellingStep::kBlock, 0.6f}, {TellingStep::kTell, 0.6f}},
                     0.6f},
        TellingCase {"toldBackLateThenTheHostsEditBack",
                     {{TellingStep::kPerform, 0.6f}, {TellingStep::kBlock, 0.6f}, {TellingStep::kTell, 0.2f},
                      {TellingStep::kBlock, 0.2f}, {TellingStep::kTell, 0.6f}, {TellingStep::kTell, 0.6f},
                      {TellingStep::kBlock, 0.6f}},
                     0.6f},
        TellingCase {"aLaterPerformedEditToldBackFirst",
                     {{TellingStep::kPerform, 0.6f}, {TellingStep::kPerform, 0.7f}, {TellingStep::kBlock, 0.7f},
                      {TellingStep::kTell, 0.6f}, {TellingStep::kTell, 0.7f}},
                     0.7f}),
    [](const ::testing::TestParamInfo<TellingCase>& info) { return std::string(info.param.name); });

// A controller turned on a keyboard reaches the processor in the host's block and the controller
// through the host's change of the same helper, in either order: the processor's read-back of the
// assigned parameter may arrive first. The turn is one undo step back to the value before it, and
// marks the preset modified, whichever road brings it first.
class HostingControllerHostMidiOrderTest : public HostingControllerTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(HostingControllerHostMidiOrderTest, AKeyboardTurnIsOneUndoStepWhicheverRoadArrivesFirst)
{
    const bool readBackFirst = GetParam();
    const uint32_t cutoff = Id("Steiner_Cutoff");
    const uint32_t first = InstrumentParamDescArray::GetFirstMIDICCHelperVstIndex(mController->GetSlotInstrument(0));
    ASSERT_NE(first, kNoParamId);
    const uint32_t helper = first + 74; // controller 74 on channel 1
    OnMessageThread([&] {
        // The turn is taken at once (no pick-up first).
        mController->SetGlobalTakeoverMode(Korvane::JuceKorvaneLib::kTakeoverNone);
        ASSERT_TRUE(mController->SetMIDICCAssigned(static_cast<int32_t>(cutoff), 74, 0, false, true));
        mController->SetUndoEnabled(true, false);
    });
    for (int i = 0; i < 4; ++i)
        Block();
    Tick();
    const float before = Controller(cutoff);
    std::size_t stepsBefore = 0;
    OnMessageThread([&] { stepsBefore = mController->GetUndoSystemImpl().GetTransactionCount(); });
    const float turned = before < 0.5f ? 0.75f : 0.25f;
    const auto turnAtTheController = [&] {
        OnMessageThread([&] { ASSERT_EQ(mController->setParamNormalized(helper, turned), kResultOk); });
    };

    if (!readBackFirst)
        turnAtTheController();
    Block({{helper, turned}});
    for (int i = 0; i < 4; ++i)
        Block();
    Tick();
    Tick();
    if (readBackFirst)
    {
        ASSERT_NEAR(Controller(cutoff), turned, 1e-6f) << "the processor's read-back came first";
        turnAtTheController();
    }
    for (int i = 0; i < 4; ++i)
        Block();
    Tick();

    ASSERT_NEAR(Controller(cutoff), turned, 1e-6f);
    std::size_t steps = 0;
    bool modified = false;
    OnMessageThread([&] {
        steps = mController->GetUndoSystemImpl().GetTransactionCount();
        modified = mController->GetPresetManager() != nullptr && mController->GetPresetManager()->IsModified();
    });
    EXPECT_EQ(steps, stepsBefore + 1) << "the turn is one undo step";
    EXPECT_TRUE(modified) << "the turn changed the sound";
    OnMessageThread([&] { mController->GetUndoSystemImpl().Undo(); });
    EXPECT_NEAR(Controller(cutoff), before, 1e-6f) << "undo goes back to the value before the turn";
}

INSTANTIATE_TEST_SUITE_P(ReadBackBeforeOrAfterTheControllersChange, HostingControllerHostMidiOrderTest,
                         ::testing::Bool());

// A keyboard knob learnt to the Steiner Cutoff, the learning turn and the turns after it handed
// to the controller and to the processor in one order or the other, as a host does (the host
// hands each edit the controller performs back in its next block). The controller decides each
// turn from the cutoff it shows, the processor from its mirror; both start from the learning
// turn, so that the panel and the synthesizer show the same cutoff after every turn, under a
// pick-up mode as under a relative controller, whether the host hands each edit back to the
// controller at once or not.
namespace
{
/// Keeps what the controller performs on the host, for the host's next block. With a controller
/// to hand them back to, it also sets each edit on the controller at once, as a JUCE-based host
/// does on the message thread (its parameter's listeners hear the edit).
class PerformedEdits : public RecordingHandler
{
public:
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override
    {
        mPending.emplace_back(id, static_cast<float>(value));
        const Steinberg::tresult answer = RecordingHandler::performEdit(id, value);
        if (mHandsBack != nullptr)
            mHandsBack->setParamNormalized(id, static_cast<double>(static_cast<float>(value)));
        return answer;
    }
    std::vector<std::pair<uint32_t, float>> mPending;
    Steinberg::Vst::IEditController* mHandsBack = nullptr;
};

struct LearnCase
{
    const char* name;
    int32_t globalTakeover;
    bool relative;        ///< made relative after the learn
    float learning;       ///< the knob's position when it is learnt
    std::vector<float> turns;
    float start = 0.5f;           ///< the cutoff before the learn
    std::vector<float> expected {}; ///< the cutoff after each turn, when the case names it
};

class HostingControllerLearnTest : public HostingControllerTest,
                                   public ::testing::WithParamInterface<std::tuple<LearnCase, bool, bool, bool>>
{
};
} // namespace

TEST_P(HostingControllerLearnTest, PanelAndSynthesizerAgreeFromTheLearningTurnOn)
{
    const LearnCase& c = std::get<0>(GetParam());
    const bool learntProcessorFirst = std::get<1>(GetParam());
    const bool turnedProcessorFirst = std::get<2>(GetParam());
    const uint32_t cutoff = Id("Steiner_Cutoff");
    constexpr uint32_t kCutoff = 24;
    const uint32_t first = InstrumentParamDescArray::GetFirstMIDICCHelperVstIndex(mController->GetSlotInstrument(0));
    ASSERT_NE(first, kNoParamId);
    const uint32_t helper = first + 74; // controller 74 on channel 1
    PerformedEdits host;
    if (std::get<3>(GetParam()))
        host.mHandsBack = mController;
    ScopedComponentHandler installed = HandTo(mController, host);
    OnMessageThread([&] { mController->SetGlobalTakeoverMode(c.globalTakeover); });
    HostEdit(cutoff, c.start);
    HostBlock(host, {{cutoff, c.start}});
    for (int i = 0; i < 4; ++i)
        HostBlock(host);
    Tick();
    ASSERT_FLOAT_EQ(Processor(kFirstCurrent + kCutoff), c.start);
    OnMessageThread([&] {
        mController->SetMidiAssignMode(true);
        mController->SetLastSelectedParameterId(cutoff, false, true);
    });

    // The turn that learns, then each turn after it, reaching both sides in the case's order.
    const auto turn = [&](float position, bool processorFirst) {
        const auto atTheController = [&] {
            OnMessageThread([&] { ASSERT_EQ(mController->setParamNormalized(helper, position), kResultOk); });
        };
        if (!processorFirst)
            atTheController();
        // The copies of the controller's edits come in the host's next block.
        HostBlock(host, {{helper, position}}, false);
        if (processorFirst)
            atTheController();
        for (int i = 0; i < 4; ++i)
            HostBlock(host);
        Tick();
        Tick();
    };
    turn(c.learning, learntProcessorFirst);
    ASSERT_EQ(mController->GetAssignedParamId(74, 0), static_cast<int32_t>(cutoff));
    OnMessageThread([&] {
        mController->SetMidiAssignMode(false);
        if (c.relative)
            mController->SetCCRelative(true, 74, 0, false);
    });
    EXPECT_FLOAT_EQ(Controller(cutoff), c.start) << "the panel's cutoff took the learning turn";
    EXPECT_FLOAT_EQ(Processor(kFirstCurrent + kCutoff), c.start) << "the processor's cutoff took the learning turn";
    for (std::size_t i = 0; i < c.turns.size(); ++i)
    {
        turn(c.turns[i], turnedProcessorFirst);
        EXPECT_FLOAT_EQ(Controller(cutoff), Processor(kFirstCurrent + kCutoff)) << "after turn " << i + 1;
        if (i < c.expected.size())
        {
            EXPECT_NEAR(Controller(cutoff), c.expected[i], 1e-6f)
                << "after turn " << i + 1 << " (processor " << Processor(kFirstCurrent + kCutoff) << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    LearntKnob, HostingControllerLearnTest,
    ::testing::Combine(
        ::testing::Values(
            // Hook: learnt below the cutoff, the next turn crosses it: caught there.
            LearnCase {"hook", Korvane::JuceKorvaneLib::kTakeoverHook, false, 0.3f, {0.7f, 0.72f, 0.6f}},
            // Hook: learnt within a step of the cutoff, not caught by the learning turn (which
            // moves nothing); 0.6 stays on its side, 0.3 crosses.
            LearnCase {"hookAtOnce", Korvane::JuceKorvaneLib::kTakeoverHook, false, 0.505f, {0.6f, 0.3f}, 0.5f,
                       {0.5f, 0.3f}},
            // No pick-up: the learning turn moves nothing; the next turns set the cutoff.
            LearnCase {"none", Korvane::JuceKorvaneLib::kTakeoverNone, false, 0.3f, {0.6f, 0.2f}, 0.5f, {0.6f, 0.2f}},
            // Scale: learnt away from the cutoff, the next turns bring it along.
            LearnCase {"scale", Korvane::JuceKorvaneLib::kTakeoverScale, false, 0.3f, {0.4f, 0.5f, 0.45f, 0.9f}},
            // Relative, learnt under no pick-up: the learning turn leaves the cutoff, the steps
            // go from it.
            LearnCase {"relative", Korvane::JuceKorvaneLib::kTakeoverNone, true, 0.3f, {0.6f, 0.6f, 0.4f}},
            // Scale, with the cutoff at its bottom: learnt at 10, then the knob thrown to the top
            // (no room left: the cutoff stays, though the turn performs it), to the bottom (the
            // cutoff's own value: caught) and to the middle and on (followed).
            LearnCase {"scaleJumps", Korvane::JuceKorvaneLib::kTakeoverScale, false, 10.0f / 127.0f,
                       {127.0f / 127.0f, 0.0f, 64.0f / 127.0f, 70.0f / 127.0f, 64.0f / 127.0f}, 0.0f,
                       {0.0f, 0.0f, 64.0f / 127.0f, 70.0f / 127.0f, 64.0f / 127.0f}},
            // Scale, the first turn after a learn at 10: from 10 to 20 the cutoff at its bottom
            // takes the knob's step over the room left to it, 10/127 / (107/127) = 10/107.
            LearnCase {"scaleFirstTurn", Korvane::JuceKorvaneLib::kTakeoverScale, false, 10.0f / 127.0f,
                       {20.0f / 127.0f}, 0.0f, {10.0f / 107.0f}}),
        ::testing::Bool(), ::testing::Bool(), ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<LearnCase, bool, bool, bool>>& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "LearntProcessorFirst" : "LearntControllerFirst")
            + (std::get<2>(info.param) ? "TurnedProcessorFirst" : "TurnedControllerFirst")
            + (std::get<3>(info.param) ? "EditsHandedBack" : "EditsInTheNextBlock");
    });

// A keyboard knob assigned as a relative controller (64 the centre, 0 about half the range down)
// turned through a row of positions; each turn reaches the processor in the host's block and the
// controller through the host's change of the helper, in either order. The processor steps from
// its mirror and reads its value back; when that read-back comes before the host's change, the
// change is the same turn, not another step from the value it brought. Each step is taken once,
// from the same base, on the panel and in the processor alike.
class HostingControllerRelativeOrderTest : public HostingControllerTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(HostingControllerRelativeOrderTest, EachRelativeStepIsTakenOnceWhicheverRoadArrivesFirst)
{
    const bool readBackFirst = GetParam();
    const uint32_t cutoff = Id("Steiner_Cutoff");
    constexpr uint32_t kCutoff = 24;
    const uint32_t first = InstrumentParamDescArray::GetFirstMIDICCHelperVstIndex(mController->GetSlotInstrument(0));
    ASSERT_NE(first, kNoParamId);
    const uint32_t helper = first + 74; // controller 74 on channel 1
    PerformedEdits host;
    host.mHandsBack = mController; // as a JUCE-based host does
    ScopedComponentHandler installed = HandTo(mController, host);
    const auto hostBlock = [&](std::vector<std::pair<uint32_t, float>> changes, bool copies) {
        HostBlock(host, std::move(changes), copies);
    };
    OnMessageThread([&] {
        mController->SetGlobalTakeoverMode(Korvane::JuceKorvaneLib::kTakeoverScale);
        ASSERT_TRUE(mController->SetMIDICCAssigned(static_cast<int32_t>(cutoff), 74, 0, false, true));
        mController->SetCCRelative(true, 74, 0, false);
    });
    HostEdit(cutoff, 60.0f / 127.0f);
    hostBlock({{cutoff, 60.0f / 127.0f}}, true);
    for (int i = 0; i < 4; ++i)
        hostBlock({}, true);
    Tick();
    ASSERT_FLOAT_EQ(Processor(kFirstCurrent + kCutoff), 60.0f / 127.0f);
    ASSERT_FLOAT_EQ(Controller(cutoff), 60.0f / 127.0f);

    // The user's row: up by 6 and 16, to the top (and held there), half the range down, to the
    // bottom, then the centre (no move).
    const std::vector<std::pair<int, int>> row = {{70, 66}, {80, 82}, {127, 127}, {127, 127}, {100, 127},
                                                  {0, 63},  {0, 0},   {64, 0}};
    for (const auto& [position, expected] : row)
    {
        const float v = static_cast<float>(position) / 127.0f;
        const auto atTheController = [&] {
            OnMessageThread([&] { ASSERT_EQ(mController->setParamNormalized(helper, v), kResultOk); });
        };
        if (!readBackFirst)
            atTheController();
        hostBlock({{helper, v}}, false);
        for (int i = 0; i < 4; ++i)
            hostBlock({}, true);
        Tick();
        Tick();
        if (readBackFirst)
            atTheController();
        for (int i = 0; i < 4; ++i)
            hostBlock({}, true);
        Tick();
        Tick();
        EXPECT_NEAR(Controller(cutoff), static_cast<float>(expected) / 127.0f, 1e-5f) << "the panel after " << position;
        EXPECT_NEAR(Processor(kFirstCurrent + kCutoff), static_cast<float>(expected) / 127.0f, 1e-5f)
            << "the processor after " << position;
    }
}

INSTANTIATE_TEST_SUITE_P(ReadBackBeforeOrAfterTheControllersChange, HostingControllerRelativeOrderTest,
                         ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "ReadBackFirst" : "HelperChangeFirst");
                         });

// The host tells two edits of the parameter and hands the processor only the last (coalesced):
// the edit that waits for its hand-over holds the parameter's read-backs. A relative knob's turn
// the processor steps, read back before the host's change of the helper reaches the controller:
// that read-back is held with the rest, so the controller steps the turn itself rather than wait
// for it. The turn is one step on the panel and in the processor alike, never lost.
TEST_F(HostingControllerTest, ARelativeTurnIsTakenWhileACoalescedHostEditHoldsTheReadBacks)
{
    const uint32_t cutoff = Id("Steiner_Cutoff");
    constexpr uint32_t kCutoff = 24;
    PerformedEdits host;
    host.mHandsBack = mController; // as a JUCE-based host does
    ScopedComponentHandler installed = HandTo(mController, host);
    const auto settle = [&] {
        for (int i = 0; i < 4; ++i)
            HostBlock(host);
        Tick();
        Tick();
    };
    OnMessageThread([&] { mController->SetGlobalTakeoverMode(Korvane::JuceKorvaneLib::kTakeoverScale); });
    const uint32_t helper = LearnRelativeKnob(cutoff);
    HostEdit(cutoff, 0.3f);
    HostEdit(cutoff, 60.0f / 127.0f);
    HostBlock(host, {{cutoff, 60.0f / 127.0f}});
    settle();
    ASSERT_FLOAT_EQ(Processor(kFirstCurrent + kCutoff), 60.0f / 127.0f);
    ASSERT_FLOAT_EQ(Controller(cutoff), 60.0f / 127.0f);

    HostBlock(host, {{helper, kPlusOne}}, false);
    settle(); // the processor's step read back first
    OnMessageThread([&] { ASSERT_EQ(mController->setParamNormalized(helper, kPlusOne), kResultOk); });
    settle();
    EXPECT_NEAR(Controller(cutoff), 61.0f / 127.0f, 1e-5f) << "the panel";
    EXPECT_NEAR(Processor(kFirstCurrent + kCutoff), 61.0f / 127.0f, 1e-5f) << "the processor";
}

// The same relative knob's "+1" (65) sent fast: JUCE's hosting hands the processor each message
// in a block of its own, and the controller only the helper's latest value when its message
// thread comes to it, which may be once for many messages (a busy editor), before or after the
// processor's read-back of them. Each case is a row of events: 'b' a host block with the "+1",
// 't' the read-back delivered, 'c' the controller's change of the helper, 's' the host's copies
// handed back and the read-backs delivered. Every "+1" is one step, on the panel and in the
// processor alike.
namespace
{
struct FastStepCase
{
    const char* name;
    const char* events;
    int steps;
};
void PrintTo(const FastStepCase& c, std::ostream* os)
{
    *os << c.name;
}
class HostingControllerFastRelativeTest : public HostingControllerTest, public ::testing::WithParamInterface<FastStepCase>
{
};
} // namespace

TEST_P(HostingControllerFastRelativeTest, EveryPlusOneIsOneStepWhateverTheControllerHears)
{
    const FastStepCase& c = GetParam();
    const uint32_t cutoff = Id("Steiner_Cutoff");
    constexpr uint32_t kCutoff = 24;
    const float plusOne = kPlusOne;
    PerformedEdits host;
    host.mHandsBack = mController; // as a JUCE-based host does
    ScopedComponentHandler installed = HandTo(mController, host);
    const auto settle = [&] {
        for (int i = 0; i < 4; ++i)
            HostBlock(host);
        Tick();
        Tick();
    };
    OnMessageThread([&] { mController->SetGlobalTakeoverMode(Korvane::JuceKorvaneLib::kTakeoverScale); });
    const uint32_t helper = LearnRelativeKnob(cutoff);
    HostEdit(cutoff, 40.0f / 127.0f);
    HostBlock(host, {{cutoff, 40.0f / 127.0f}});
    settle();
    ASSERT_FLOAT_EQ(Processor(kFirstCurrent + kCutoff), 40.0f / 127.0f);
    ASSERT_FLOAT_EQ(Controller(cutoff), 40.0f / 127.0f);

    for (const char* e = c.events; *e != '\0'; ++e)
    {
        if (*e == 'b')
            HostBlock(host, {{helper, plusOne}}, false);
        else if (*e == 't')
            Tick();
        else if (*e == 'c')
            OnMessageThread([&] { ASSERT_EQ(mController->setParamNormalized(helper, plusOne), kResultOk); });
        else
            settle();
    }
    settle();
    const float expected = static_cast<float>(40 + c.steps) / 127.0f;
    EXPECT_NEAR(Controller(cutoff), expected, 1e-5f) << "the panel";
    EXPECT_NEAR(Processor(kFirstCurrent + kCutoff), expected, 1e-5f) << "the processor";
}

// The host may run no block after the knob's last message (a host that runs blocks only for the
// MIDI it has): the block that takes a "+1" reads the processor's value back at its end, and the
// controller, which takes a relative knob's steps from that read-back, shows each step with no
// block after it.
TEST_F(HostingControllerTest, TheBlockThatTakesARelativeStepReadsItBack)
{
    const uint32_t cutoff = Id("Steiner_Cutoff");
    const float plusOne = kPlusOne;
    PerformedEdits host;
    host.mHandsBack = mController;
    ScopedComponentHandler installed = HandTo(mController, host);
    const uint32_t helper = LearnRelativeKnob(cutoff);
    HostEdit(cutoff, 40.0f / 127.0f);
    HostBlock(host, {{cutoff, 40.0f / 127.0f}});
    for (int i = 0; i < 4; ++i)
        HostBlock(host);
    Tick();
    ASSERT_FLOAT_EQ(Controller(cutoff), 40.0f / 127.0f);
    for (int step = 1; step <= 6; ++step)
    {
        HostBlock(host, {{helper, plusOne}}, false);
        OnMessageThread([&] { ASSERT_EQ(mController->setParamNormalized(helper, plusOne), kResultOk); });
        Tick();
        EXPECT_NEAR(Controller(cutoff), static_cast<float>(40 + step) / 127.0f, 1e-5f) << "after step " << step;
    }
}

// An instance that does not hold the synthesizer: its processor keeps the panel's values to
// itself (it answers no read of them), so the controller steps a relative knob's parameter
// itself, once for each change of the helper it hears.
TEST_F(HostingControllerTest, ARelativeKnobStepsOnThePanelWhenTheProcessorAnswersNoRead)
{
    const uint32_t cutoff = Id("Steiner_Cutoff");
    const float plusOne = kPlusOne;
    PerformedEdits host;
    host.mHandsBack = mController;
    ScopedComponentHandler installed = HandTo(mController, host);
    OnMessageThread([&] { mController->SetParamValue(kOriginController, Id("Instance State"), 0.0f); });
    const uint32_t helper = LearnRelativeKnob(cutoff);
    HostEdit(cutoff, 40.0f / 127.0f);
    for (int i = 0; i < 8; ++i)
        HostBlock(host);
    Tick();
    ASSERT_FLOAT_EQ(Controller(cutoff), 40.0f / 127.0f);
    for (int step = 1; step <= 3; ++step)
    {
        HostBlock(host, {{helper, plusOne}}, false);
        OnMessageThread([&] { ASSERT_EQ(mController->setParamNormalized(helper, plusOne), kResultOk); });
        for (int i = 0; i < 4; ++i)
            HostBlock(host);
        Tick();
        EXPECT_NEAR(Controller(cutoff), static_cast<float>(40 + step) / 127.0f, 1e-5f) << "after step " << step;
    }
}

// A listener that writes a parameter derived from the one it hears, as the product's morph link
// writes a current value's layers when a controller's turn edits it: the layer goes to the
// processor as the controller's edit.
namespace
{
class DerivedLayerWriter : public IParamListener
{
public:
    DerivedLayerWriter(TestController& controller, uint32_t layer) : mController(controller), mLayer(layer) {}
    void onParamChanged(uint32_t, const ParamValue& value, int origin) override
    {
        if (origin == kOriginHostMidi && value.IsFloat())
            mController.SetParamValue(kOriginController, mLayer, value.GetFloat());
    }

private:
    TestController& mController;
    uint32_t mLayer;
};
} // namespace

// The relative knob's read-back of the current value is the controller's edit, and the listener
// writes layer A from it while the read-backs of that delivery are applied; the processor's own
// layer A, read in the same read before that write (it lags: the listener's earlier writes held
// its inverse morph back), comes after it in the delivery and must not replace it.
TEST_F(HostingControllerTest, AnEditMadeWhileReadBacksAreAppliedSupersedesTheirOlderValues)
{
    const uint32_t cutoff = Id("Steiner_Cutoff");
    const uint32_t layerA = Id("Steiner_Cutoff_A");
    const float plusOne = kPlusOne;
    PerformedEdits host;
    host.mHandsBack = mController;
    ScopedComponentHandler installed = HandTo(mController, host);
    DerivedLayerWriter writer(*mController, layerA);
    const uint32_t helper = LearnRelativeKnob(cutoff);
    OnMessageThread([&] { mController->AddParamListener(cutoff, &writer); });
    HostEdit(cutoff, 40.0f / 127.0f);
    HostBlock(host, {{cutoff, 40.0f / 127.0f}});
    for (int i = 0; i < 8; ++i)
        HostBlock(host);
    Tick();
    // One step heard at once, then twelve while the message thread is held up.
    HostBlock(host, {{helper, plusOne}}, false);
    Tick();
    for (int i = 0; i < 12; ++i)
        HostBlock(host, {{helper, plusOne}}, false);
    Tick();
    EXPECT_NEAR(Controller(cutoff), 53.0f / 127.0f, 1e-5f);
    EXPECT_NEAR(Controller(layerA), 53.0f / 127.0f, 1e-5f) << "the processor's older layer replaced the edit's";
    OnMessageThread([&] { writer.StopListeningToParam(cutoff); });
}

INSTANTIATE_TEST_SUITE_P(
    FastPlusOnes, HostingControllerFastRelativeTest,
    ::testing::Values(
        // One "+1", heard before and after its read-back.
        FastStepCase {"OneHeardBeforeItsReadBack", "bc", 1}, FastStepCase {"OneHeardAfterItsReadBack", "btc", 1},
        // Each "+1" heard, in turn with its block or after its read-back.
        FastStepCase {"EachHeard", "bcbcbcbc", 4}, FastStepCase {"EachHeardAfterItsReadBack", "btcbtcbtc", 3},
        // Ten in ten blocks, the controller hearing only the last, before or after the
        // read-backs.
        FastStepCase {"TenHeardOnceBeforeTheReadBacks", "bbbbbbbbbbc", 10},
        FastStepCase {"TenHeardOnceAfterTheReadBacks", "bbbbbbbbbbtc", 10},
        // Twenty-one while the message thread is held up: read-backs delivered halfway, the
        // controller hearing twice.
        FastStepCase {"TwentyOneHeardTwice", "bbbbbbbbbbbcbbbbbtbbbbbc", 21},
        // A pause between bursts: the host's copies of earlier edits handed back meanwhile.
        FastStepCase {"TwoBurstsWithCopiesBetween", "bbbbcsbbbbbbtc", 10}),
    [](const ::testing::TestParamInfo<FastStepCase>& info) { return std::string(info.param.name); });

// The same two roads for a knob under the scale pick-up, from a value the host set: the
// processor's read-back of a turn may come before the controller's own change of the helper,
// which then decides the same turn from the value before the read-back (the processor's base),
// not a second scaled step from the read-back. The panel and the processor agree after each turn.
class HostingControllerPickUpOrderTest : public HostingControllerTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(HostingControllerPickUpOrderTest, EachScaledTurnIsTakenOnceWhicheverRoadArrivesFirst)
{
    const bool readBackFirst = GetParam();
    const uint32_t cutoff = Id("Steiner_Cutoff");
    constexpr uint32_t kCutoff = 24;
    const uint32_t first = InstrumentParamDescArray::GetFirstMIDICCHelperVstIndex(mController->GetSlotInstrument(0));
    ASSERT_NE(first, kNoParamId);
    const uint32_t helper = first + 74; // controller 74 on channel 1
    PerformedEdits host;
    host.mHandsBack = mController;
    ScopedComponentHandler installed = HandTo(mController, host);
    const auto hostBlock = [&](std::vector<std::pair<uint32_t, float>> changes, bool copies) {
        HostBlock(host, std::move(changes), copies);
    };
    const auto settle = [&] {
        for (int i = 0; i < 4; ++i)
            hostBlock({}, true);
        Tick();
        Tick();
    };
    OnMessageThread([&] {
        mController->SetGlobalTakeoverMode(Korvane::JuceKorvaneLib::kTakeoverScale);
        ASSERT_TRUE(mController->SetMIDICCAssigned(static_cast<int32_t>(cutoff), 74, 0, false, true));
    });
    const auto turn = [&](int position) {
        const float v = static_cast<float>(position) / 127.0f;
        const auto atTheController = [&] {
            OnMessageThread([&] { ASSERT_EQ(mController->setParamNormalized(helper, v), kResultOk); });
        };
        if (!readBackFirst)
            atTheController();
        hostBlock({{helper, v}}, false);
        settle();
        if (readBackFirst)
            atTheController();
        settle();
    };
    // The knob at 20, then the host puts the cutoff at 0.5: the knob's turns scale towards it.
    turn(20);
    HostEdit(cutoff, 0.5f);
    hostBlock({{cutoff, 0.5f}}, true);
    settle();
    ASSERT_FLOAT_EQ(Controller(cutoff), 0.5f);
    // Scaled by the room each has left (0.5 + 10/127 x 0.8 x 0.5 / (97/127) first), caught on the
    // way up to 90, then driven directly.
    const std::vector<std::pair<int, float>> row = {{30, 0.5412371f},        {40, 0.5834222f},
                                                    {30, 0.3889481f},        {90, 90.0f / 127.0f},
                                                    {100, 100.0f / 127.0f}, {127, 1.0f},
                                                    {110, 110.0f / 127.0f}};
    for (const auto& [position, expected] : row)
    {
        turn(position);
        EXPECT_NEAR(Controller(cutoff), expected, 1e-5f) << "the panel after " << position;
        EXPECT_NEAR(Processor(kFirstCurrent + kCutoff), expected, 1e-5f) << "the processor after " << position;
    }
}

INSTANTIATE_TEST_SUITE_P(ReadBackBeforeOrAfterTheControllersChange, HostingControllerPickUpOrderTest,
                         ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "ReadBackFirst" : "HelperChangeFirst");
                         });

// A knob's turn whose read-back comes first, then a value derived again for the parameter (a morph
// link's derivation from the layers the turn moved, one rounding step off the read-back), then the
// host's change of the helper: that change is the same turn, taken once, by a relative knob and by
// one that picks the parameter up by scaling alike.
class HostingControllerDerivedAfterReadBackTest : public HostingControllerTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(HostingControllerDerivedAfterReadBackTest, TheHelperChangeAfterARederivedValueIsTheSameTurn)
{
    const bool relative = GetParam();
    const uint32_t cutoff = Id("Steiner_Cutoff");
    constexpr uint32_t kCutoff = 24;
    const uint32_t helper = InstrumentParamDescArray::GetFirstMIDICCHelperVstIndex(mController->GetSlotInstrument(0)) + 74;
    PerformedEdits host;
    host.mHandsBack = mController;
    ScopedComponentHandler installed = HandTo(mController, host);
    const auto settle = [&] {
        for (int i = 0; i < 4; ++i)
            HostBlock(host, {}, true);
        Tick();
        Tick();
    };
    OnMessageThread([&] {
        mController->SetGlobalTakeoverMode(Korvane::JuceKorvaneLib::kTakeoverScale);
        ASSERT_TRUE(mController->SetMIDICCAssigned(static_cast<int32_t>(cutoff), 74, 0, false, true));
        if (relative)
            mController->SetCCRelative(true, 74, 0, false);
    });
    const auto turn = [&](float v, bool rederived) {
        HostBlock(host, {{helper, v}}, false);
        settle(); // the processor's read-back first
        if (rederived)
            OnMessageThread([&] {
                const float readBack = mController->GetParamFloatValue(cutoff);
                ASSERT_TRUE(mController->SetDerivedParamValue(cutoff, std::nextafter(readBack, 2.0f)));
            });
        OnMessageThread([&] { ASSERT_EQ(mController->setParamNormalized(helper, v), kResultOk); });
        settle();
    };
    if (!relative)
        turn(20.0f / 127.0f, false); // the knob's position
    HostEdit(cutoff, relative ? 60.0f / 127.0f : 0.5f);
    HostBlock(host, {{cutoff, relative ? 60.0f / 127.0f : 0.5f}}, true);
    settle();
    // One step up; scaled by the room left, 0.5 + 10/127 x 0.8 x 0.5 / (97/127).
    turn(relative ? kPlusOne : 30.0f / 127.0f, true);
    const float expected = relative ? 61.0f / 127.0f : 0.5412371f;
    EXPECT_NEAR(Processor(kFirstCurrent + kCutoff), expected, 1e-5f) << "the processor";
    EXPECT_NEAR(Controller(cutoff), expected, 1e-5f) << "the panel";
}

INSTANTIATE_TEST_SUITE_P(RelativeOrScaled, HostingControllerDerivedAfterReadBackTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Relative" : "Scaled");
                         });

// A relative knob learnt on the Steiner Cutoff, a blended value, with its layers set at Morph 0.5.
class HostingControllerMorphedKnobTest : public HostingControllerTest
{
protected:
    static constexpr uint32_t kCutoff = 24;
    /// Blocks past the processor's hold-off after a layer change, then the controller's ticks.
    void Settle(PerformedEdits& host)
    {
        for (int i = 0; i < 6; ++i)
            HostBlock(host);
        Tick();
        Tick();
    }
    /// Learns the knob, moves Morph to 0.5 and the cutoff's layers to `a` and `b`, settled; answers
    /// the knob's helper parameter.
    uint32_t LearnAtMorphHalf(PerformedEdits& host, float a, float b)
    {
        morph = Id("Morph");
        cutoff = Id("Steiner_Cutoff");
        cutoffA = Id("Steiner_Cutoff_A");
        cutoffB = Id("Steiner_Cutoff_B");
        const uint32_t helper = LearnRelativeKnob(cutoff);
        HostEdit(morph, 0.5f);
        HostBlock(host, {{morph, 0.5f}});
        OnMessageThread([&] {
            mController->SetParamValue(kOriginController, cutoffA, a);
            mController->SetParamValue(kOriginController, cutoffB, b);
        });
        Settle(host);
        return helper;
    }
    uint32_t morph = 0;
    uint32_t cutoff = 0;
    uint32_t cutoffA = 0;
    uint32_t cutoffB = 0;
};

// A relative knob stepped by the processor (two turns, so that the processor answers the reads of
// its parameter), then Morph moved, by each road that reaches the processor: in a block of its
// own, in the block that brings the knob's next turn (a host that runs blocks only for its MIDI),
// or as the panel's edit handed to the processor while no block runs. The processor derives the
// current value from the layers at the new Morph, and the next turn steps from that value, not
// from the one the last turn left before the move.
namespace
{
enum class MorphRoad
{
    kBlockOfItsOwn,
    kTheTurnsBlock,
    kHandedWithoutBlocks,
};
class HostingControllerRelativeAfterMorphTest : public HostingControllerMorphedKnobTest,
                                                 public ::testing::WithParamInterface<MorphRoad>
{
};
} // namespace

TEST_P(HostingControllerRelativeAfterMorphTest, TheTurnAfterAMorphMoveStepsFromTheDerivedValue)
{
    const MorphRoad road = GetParam();
    const float plusOne = kPlusOne;
    const float minusOne = 63.0f / 127.0f;
    PerformedEdits host;
    host.mHandsBack = mController;
    ScopedComponentHandler installed = HandTo(mController, host);
    const auto settle = [&] { Settle(host); };
    const uint32_t helper = LearnAtMorphHalf(host, 0.7f, 0.3f);
    const auto turn = [&](float v, std::vector<std::pair<uint32_t, float>> before) {
        before.emplace_back(helper, v);
        HostBlock(host, std::move(before), false);
        OnMessageThread([&] { ASSERT_EQ(mController->setParamNormalized(helper, v), kResultOk); });
        settle();
    };
    turn(plusOne, {});
    turn(plusOne, {});
    const float stepped = Processor(kFirstCurrent + kCutoff);
    ASSERT_FLOAT_EQ(Controller(cutoff), stepped);
    const float derived = Korvane::Processor::QuartonyxEditor::Morph(Processor(kFirstA + kCutoff),
                                                                     Processor(kFirstB + kCutoff), 0.8f);
    ASSERT_GT(std::fabs(derived - stepped), 0.05f) << "Morph moves the current value";

    std::vector<std::pair<uint32_t, float>> withTheTurn;
    if (road == MorphRoad::kBlockOfItsOwn)
    {
        HostEdit(morph, 0.8f);
        HostBlock(host, {{morph, 0.8f}});
        settle();
        EXPECT_FLOAT_EQ(Processor(kFirstCurrent + kCutoff), derived);
    }
    else if (road == MorphRoad::kTheTurnsBlock)
    {
        HostEdit(morph, 0.8f);
        withTheTurn.emplace_back(morph, 0.8f);
    }
    else
    {
        OnMessageThread([&] { mController->SetParamValue(kOriginUser, morph, 0.8f); });
        for (int i = 0; i < 3; ++i) // the first may still see the blocks before it
            Tick();
        EXPECT_FLOAT_EQ(Processor(kFirstCurrent + kCutoff), derived) << "the processor took the panel's Morph";
        OnMessageThread([&] { withTheTurn.swap(host.mPending); }); // the host's copy of the panel's edit
    }
    turn(minusOne, std::move(withTheTurn));
    const float expected = derived - 1.0f / 127.0f;
    EXPECT_FLOAT_EQ(Processor(kMorphIndex), 0.8f);
    EXPECT_NEAR(Processor(kFirstCurrent + kCutoff), expected, 1e-5f) << "the processor (before the move: " << stepped << ")";
    EXPECT_NEAR(Controller(cutoff), expected, 1e-5f) << "the panel";
}

INSTANTIATE_TEST_SUITE_P(MorphRoads, HostingControllerRelativeAfterMorphTest,
                         ::testing::Values(MorphRoad::kBlockOfItsOwn, MorphRoad::kTheTurnsBlock,
                                           MorphRoad::kHandedWithoutBlocks),
                         [](const ::testing::TestParamInfo<MorphRoad>& info) {
                             return std::string(info.param == MorphRoad::kBlockOfItsOwn   ? "InABlockOfItsOwn"
                                                : info.param == MorphRoad::kTheTurnsBlock ? "InTheTurnsBlock"
                                                                                          : "HandedWithoutBlocks");
                         });

// A relative knob stepped by the processor turned fast: "+1" after "+1", each in a block of its
// own, or several in one block after a Morph move. A block's output is delivered before the next
// block begins, unless the message thread is held longer than that wait: then a turn's read-back
// is applied, and the layers the controller's morph link writes for it queued, only after the
// next turn's block has stepped further (the second turn's layers come with the third turn). The
// next turn steps from the value the processor took last, not from the one those layers give;
// the steps of one block each step once, from the value Morph derives.
namespace
{
enum class FastTurns
{
    kTheLayersOfAnEarlierTurnQueued,
    kThreeStepsInTheMorphsBlock,
};
class HostingControllerFastRelativeTurnsTest : public HostingControllerMorphedKnobTest,
                                               public ::testing::WithParamInterface<FastTurns>
{
};
} // namespace

TEST_P(HostingControllerFastRelativeTurnsTest, EveryTurnStepsOnceFromTheValueTakenLast)
{
    const FastTurns kind = GetParam();
    constexpr float kStep = 1.0f / 127.0f;
    const float plusOne = kPlusOne;
    PerformedEdits host;
    host.mHandsBack = mController;
    ScopedComponentHandler installed = HandTo(mController, host);
    const auto settle = [&] { Settle(host); };
    const uint32_t helper = LearnAtMorphHalf(host, 0.6f, 0.2f);
    // Two turns heard in full, so that the processor steps the next ones.
    const auto turn = [&] {
        HostBlock(host, {{helper, plusOne}}, false);
        OnMessageThread([&] { ASSERT_EQ(mController->setParamNormalized(helper, plusOne), kResultOk); });
    };
    turn();
    settle();
    turn();
    settle();
    const float start = Processor(kFirstCurrent + kCutoff);
    ASSERT_FLOAT_EQ(Controller(cutoff), start);

    float expected = 0.0f;
    if (kind == FastTurns::kTheLayersOfAnEarlierTurnQueued)
    {
        ProcessDataManager& data = *mController->GetProcessors().DataManager();
        const uint64_t late = data.GetAudioSideCounts().Get(AudioSideCounts::kLateDelivery);
        // The message thread held here: the host's blocks run on a thread of their own, and the
        // host tells this side of each turn as it comes, before the turn's read-back.
        OnMessageThread([&] {
            const auto heldTurn = [&] {
                QnxTest::JoinedThread audio([&] { HostBlock(host, {{helper, plusOne}}, false); });
                audio.Join();
                ASSERT_EQ(mController->setParamNormalized(helper, plusOne), kResultOk);
            };
            heldTurn();
            // The layers the morph link writes for this turn's read-back (the processor keeps
            // a layer in its own units).
            const auto layer = [&](uint32_t index) {
                return (Processor(index) - Korvane::Processor::QuartonyxEditor::kLayerOffset)
                    / Korvane::Processor::QuartonyxEditor::kLayerScale;
            };
            const float layerA = layer(kFirstA + kCutoff);
            const float layerB = layer(kFirstB + kCutoff);
            ASSERT_NEAR(Processor(kFirstCurrent + kCutoff), start + kStep, 1e-5f);
            heldTurn();
            ASSERT_NEAR(Processor(kFirstCurrent + kCutoff), start + 2 * kStep, 1e-5f);
            EXPECT_EQ(data.GetAudioSideCounts().Get(AudioSideCounts::kLateDelivery), late + 1)
                << "the second turn's block waited for the first one's delivery, bounded, and went on";
            // The first turn's read-back applied only now: the morph link's layers for it.
            mController->SetParamValue(kOriginController, cutoffA, layerA);
            mController->SetParamValue(kOriginController, cutoffB, layerB);
            heldTurn();
        });
        expected = start + 3 * kStep;
    }
    else
    {
        const float derived = Korvane::Processor::QuartonyxEditor::Morph(Processor(kFirstA + kCutoff),
                                                                         Processor(kFirstB + kCutoff), 0.8f);
        ASSERT_GT(std::fabs(derived - start), 0.05f) << "Morph moves the current value";
        HostEdit(morph, 0.8f);
        HostingTest::TestParameterChanges list;
        list.Add(morph, 0.8f);
        list.mQueues.emplace_back(helper, std::vector<std::pair<int32_t, double>> {{0, plusOne}, {128, plusOne}, {256, plusOne}});
        StereoBlock block(512);
        block.mData.inputParameterChanges = &list;
        ASSERT_EQ(mController->process(block.mData), kResultOk);
        OnMessageThread([&] { ASSERT_EQ(mController->setParamNormalized(helper, plusOne), kResultOk); });
        expected = derived + 3 * kStep;
    }
    EXPECT_NEAR(Processor(kFirstCurrent + kCutoff), expected, 1e-5f) << "the processor (from " << start << ")";
    settle();
    EXPECT_NEAR(Processor(kFirstCurrent + kCutoff), expected, 1e-5f) << "the processor, settled";
    EXPECT_NEAR(Controller(cutoff), expected, 1e-5f) << "the panel";
}

INSTANTIATE_TEST_SUITE_P(FastTurns, HostingControllerFastRelativeTurnsTest,
                         ::testing::Values(FastTurns::kTheLayersOfAnEarlierTurnQueued, FastTurns::kThreeStepsInTheMorphsBlock),
                         [](const ::testing::TestParamInfo<FastTurns>& info) {
                             return std::string(info.param == FastTurns::kTheLayersOfAnEarlierTurnQueued
                                                    ? "TheLayersOfAnEarlierTurnQueued"
                                                    : "ThreeStepsInTheMorphsBlock");
                         });

// A knob that drives another parameter (the Clavix configuration's knob 1 on the Steiner Cutoff,
// which takes the value at once) is learnt to VCO 1 PW. The turn that learns reaches the
// processor in the host's block and the controller through the host's change of the helper, in
// either order (JUCE's hosting hands the block its change first). The turn learns: the Steiner
// Cutoff, which the knob no longer drives, stays where it was on the panel and in the processor,
// the preset stays unmodified, and the turn is the knob's first on VCO 1 PW on both sides.
namespace
{
struct OldOwnerCase
{
    const char* name;
    int32_t ownerTakeover;  ///< the old owner's slot
    int32_t globalTakeover; ///< the learnt slot's (the global mode)
    float learning;         ///< the knob's position when it is learnt
    float learnt;           ///< VCO 1 PW after the learning turn (from 0.5)
    std::vector<float> turns;
};
void PrintTo(const OldOwnerCase& c, std::ostream* os)
{
    *os << c.name;
}

using HostingControllerLearnOldOwnerTest = HostingControllerCaseOrderTest<OldOwnerCase>;
} // namespace

TEST_P(HostingControllerLearnOldOwnerTest, TheLearningTurnLeavesTheKnobsFormerParameterAlone)
{
    const OldOwnerCase& c = std::get<0>(GetParam());
    const bool processorFirst = std::get<1>(GetParam());
    const uint32_t cutoff = Id("Steiner_Cutoff");
    const uint32_t pw = Id("Vco1_Pw");
    const uint32_t cutoffIndex = CurrentIndex("Steiner_Cutoff");
    const uint32_t pwIndex = CurrentIndex("Vco1_Pw");
    const uint32_t first = InstrumentParamDescArray::GetFirstMIDICCHelperVstIndex(mController->GetSlotInstrument(0));
    ASSERT_NE(first, kNoParamId);
    const uint32_t helper = first + 74; // controller 74 on channel 1
    PerformedEdits host;
    ScopedComponentHandler installed = HandTo(mController, host);
    const auto hostBlock = [&](std::vector<std::pair<uint32_t, float>> changes, bool copies) {
        HostBlock(host, std::move(changes), copies);
    };
    OnMessageThread([&] {
        mController->SetGlobalTakeoverMode(c.globalTakeover);
        ASSERT_TRUE(mController->SetMIDICCAssigned(static_cast<int32_t>(cutoff), 74, 0, false, true));
        mController->SetTakeoverOnAllChannels(c.ownerTakeover, 74);
    });
    HostEdit(cutoff, 0.5f);
    HostEdit(pw, 0.5f);
    hostBlock({{cutoff, 0.5f}, {pw, 0.5f}}, true);
    for (int i = 0; i < 4; ++i)
        hostBlock({}, true);
    Tick();
    ASSERT_FLOAT_EQ(Processor(cutoffIndex), 0.5f);
    ASSERT_FLOAT_EQ(Processor(pwIndex), 0.5f);
    std::size_t stepsBefore = 0;
    OnMessageThread([&] {
        ASSERT_NE(mController->GetPresetManager(), nullptr);
        mController->GetPresetManager()->SetModified(false); // as after a load
        mController->SetUndoEnabled(true, false);
        stepsBefore = mController->GetUndoSystemImpl().GetTransactionCount();
        mController->SetMidiAssignMode(true);
        mController->SetLastSelectedParameterId(pw, false, true);
    });

    const auto turn = [&](float position) {
        const auto atTheController = [&] {
            OnMessageThread([&] { ASSERT_EQ(mController->setParamNormalized(helper, position), kResultOk); });
        };
        if (!processorFirst)
            atTheController();
        hostBlock({{helper, position}}, false);
        if (processorFirst)
            atTheController();
        for (int i = 0; i < 4; ++i)
            hostBlock({}, true);
        Tick();
        Tick();
    };
    turn(c.learning);
    ASSERT_EQ(mController->GetAssignedParamId(74, 0), static_cast<int32_t>(pw)) << "the turn learnt the knob";
    EXPECT_FLOAT_EQ(Controller(cutoff), 0.5f) << "the panel's Steiner Cutoff took the learning turn";
    EXPECT_FLOAT_EQ(Processor(cutoffIndex), 0.5f) << "the processor's Steiner Cutoff took the learning turn";
    EXPECT_FLOAT_EQ(Controller(pw), c.learnt) << "VCO 1 PW after the learning turn";
    EXPECT_FLOAT_EQ(Processor(pwIndex), c.learnt) << "the processor's VCO 1 PW after the learning turn";
    // Only VCO 1 PW taking the turn changes the sound: then it is one undo step, else none.
    const bool took = c.learnt != 0.5f;
    bool modified = !took;
    std::size_t steps = 0;
    OnMessageThread([&] {
        modified = mController->GetPresetManager()->IsModified();
        steps = mController->GetUndoSystemImpl().GetTransactionCount();
    });
    EXPECT_EQ(modified, took) << "the preset's modified mark after the learning turn";
    EXPECT_EQ(steps, stepsBefore + (took ? 1u : 0u)) << "undo steps of the learning turn";

    OnMessageThread([&] { mController->SetMidiAssignMode(false); });
    for (std::size_t i = 0; i < c.turns.size(); ++i)
    {
        turn(c.turns[i]);
        EXPECT_FLOAT_EQ(Controller(cutoff), 0.5f) << "turn " << i + 1 << " reached the Steiner Cutoff";
        EXPECT_FLOAT_EQ(Processor(cutoffIndex), 0.5f) << "turn " << i + 1 << " reached the processor's Steiner Cutoff";
        EXPECT_FLOAT_EQ(Controller(pw), Processor(pwIndex)) << "VCO 1 PW after turn " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(
    LearntAwayFromItsParameter, HostingControllerLearnOldOwnerTest,
    ::testing::Combine(
        ::testing::Values(
            // The Clavix configuration: the knob set the cutoff at once; the learnt slot scales
            // (the default pick-up): the learning turn moves nothing, the next ones bring VCO 1
            // PW along.
            OldOwnerCase {"knobToScale", Korvane::JuceKorvaneLib::kTakeoverKnob, Korvane::JuceKorvaneLib::kTakeoverScale,
                          10.0f / 127.0f, 0.5f, {0.2f, 0.9f}},
            // Without pick-up anywhere: the learning turn moves VCO 1 PW neither (learning is no
            // edit), the next turns set it.
            OldOwnerCase {"noneToNone", Korvane::JuceKorvaneLib::kTakeoverNone, Korvane::JuceKorvaneLib::kTakeoverNone,
                          10.0f / 127.0f, 0.5f, {0.2f, 0.9f}},
            // Hook on both: the learning turn lands within a step of the cutoff (it would catch
            // it) and of VCO 1 PW, and catches neither.
            OldOwnerCase {"hookAtTheValue", Korvane::JuceKorvaneLib::kTakeoverHook, Korvane::JuceKorvaneLib::kTakeoverHook,
                          0.503f, 0.5f, {0.6f, 0.3f}}),
        ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<OldOwnerCase, bool>>& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "ProcessorFirst" : "ControllerFirst");
    });

// The audio side leaves a controller's parameter alone only while a learn waits for the
// controller: armed (the mode on, a parameter selected) the processor's Steiner Resonance does
// not take its knob's turn, which the controller's side learns; once the learn no longer waits
// (the mode off, or the selection cleared) the knob drives it on the audio side again.
class HostingControllerLearnWaitTest : public HostingControllerTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(HostingControllerLearnWaitTest, TheProcessorLeavesTheKnobsParameterOnlyWhileALearnWaits)
{
    const std::string ending = GetParam();
    const uint32_t resonance = Id("Steiner_Resonance");
    const uint32_t resonanceIndex = CurrentIndex("Steiner_Resonance");
    const uint32_t first = InstrumentParamDescArray::GetFirstMIDICCHelperVstIndex(mController->GetSlotInstrument(0));
    ASSERT_NE(first, kNoParamId);
    const uint32_t helper = first + 71; // controller 71 on channel 1
    OnMessageThread([&] {
        mController->SetGlobalTakeoverMode(Korvane::JuceKorvaneLib::kTakeoverNone);
        ASSERT_TRUE(mController->SetMIDICCAssigned(static_cast<int32_t>(resonance), 71, 0, false, true));
    });
    HostEdit(resonance, 0.5f);
    Block({{resonance, 0.5f}});
    ASSERT_FLOAT_EQ(Processor(resonanceIndex), 0.5f);

    OnMessageThread([&] {
        mController->SetMidiAssignMode(true);
        mController->SetLastSelectedParameterId(Id("Vco1_Pw"), false, true);
    });
    Block({{helper, 0.3f}});
    EXPECT_FLOAT_EQ(Processor(resonanceIndex), 0.5f) << "a turn the controller's side learns reached the processor";

    OnMessageThread([&] {
        if (ending == "modeOff")
            mController->SetMidiAssignMode(false);
        else
            mController->ClearMidiAssignTarget();
    });
    Block({{helper, 0.8f}});
    EXPECT_FLOAT_EQ(Processor(resonanceIndex), 0.8f) << "the knob no longer drives its parameter on the audio side";
}

INSTANTIATE_TEST_SUITE_P(LearnEnding, HostingControllerLearnWaitTest, ::testing::Values("modeOff", "selectionCleared"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// A keyboard knob assigned to the Steiner Cutoff, and the host's own change of the cutoff (its
// automation, its generic editor) between the knob's turns. The host's change moves the
// parameter, not the knob: the knob's position stays what it was on both sides, so that its next
// turn is decided alike by the controller and by the processor, in whichever order the host hands
// them the host's change and the turn. A turn to 0 is a move like any other; the knob sending
// its position again is none. A host that writes back the values it reads from the helpers (at
// its first block, when it syncs its copy) moves nothing either, and leaves a caught knob caught.
// A turn whose copy the host never hands the controller (replaced by the next turn's) reaches the
// panel by the processor's value read back, and leaves the knob caught on the controller's side.
namespace
{
struct HostChangeStep
{
    enum Kind
    {
        kTurn,      ///< the knob turned to `value`
        kHostSets,  ///< the host sets the cutoff to `value`
        kWriteBack, ///< the host hands every helper the value it reads from it, to both sides
        /// the knob turned to `value`, which the host hands the processor only: its copy for the
        /// controller was replaced by the next turn's before it told it (JUCE's host hands the
        /// controller a helper's latest value only, at its timer)
        kTurnReplaced,
        /// the synthesizer's own knob sets the cutoff's layer A (the current value at Morph 0) to
        /// `value`: the processor derives the cutoff from it and reports it back, and the host
        /// hands the processor no copy of it
        kSynthSets,
        /// the knob turned to `value`: the processor takes it from the host's block, and its value
        /// read back reaches the controller before the host hands the controller its copy of the
        /// turn (JUCE's host tells the controller at its timer)
        kTurnReadBackFirst,
    };
    Kind kind;
    float value;
    float expected; ///< the cutoff after the step, on both sides
};

struct HostChangeCase
{
    const char* name;
    int32_t globalTakeover;
    std::vector<HostChangeStep> steps;
};

void PrintTo(const HostChangeCase& c, std::ostream* os)
{
    *os << c.name;
}

class HostingControllerHostChangeTest
    : public HostingControllerTest,
      public ::testing::WithParamInterface<std::tuple<HostChangeCase, bool, bool>>
{
};
} // namespace

TEST_P(HostingControllerHostChangeTest, TheKnobsNextTurnIsDecidedAlikeOnBothSides)
{
    const HostChangeCase& c = std::get<0>(GetParam());
    const bool processorFirst = std::get<1>(GetParam());
    const uint32_t cutoff = Id("Steiner_Cutoff");
    const uint32_t cutoffA = Id("Steiner_Cutoff_A");
    constexpr uint32_t kCutoff = 24;
    const uint32_t first = InstrumentParamDescArray::GetFirstMIDICCHelperVstIndex(mController->GetSlotInstrument(0));
    ASSERT_NE(first, kNoParamId);
    const uint32_t helper = first + 74; // controller 74 on channel 1
    PerformedEdits host;
    if (std::get<2>(GetParam()))
        host.mHandsBack = mController;
    ScopedComponentHandler installed = HandTo(mController, host);
    const auto hostBlock = [&](std::vector<std::pair<uint32_t, float>> changes, bool copies) {
        HostBlock(host, std::move(changes), copies);
    };
    // One change of the host, at the controller and in the host's next block, in the case's order;
    // then the copies of the edits it made the controller perform, and the deliveries.
    // (A write-back answers as the controller decides: an RPN number and data of 0 name nothing.)
    const auto handOver = [&](const std::vector<std::pair<uint32_t, float>>& changes, bool toProcessorFirst,
                              bool writeBack = false) {
        const auto atTheController = [&] {
            OnMessageThread([&] {
                for (const auto& [id, value] : changes)
                {
                    const tresult answer = mController->setParamNormalized(id, value);
                    if (!writeBack)
                    {
                        ASSERT_EQ(answer, kResultOk);
                    }
                }
            });
        };
        if (!toProcessorFirst)
            atTheController();
        hostBlock(changes, false);
        if (toProcessorFirst)
            atTheController();
        for (int i = 0; i < 4; ++i)
            hostBlock({}, true);
        Tick();
        Tick();
    };
    OnMessageThread([&] {
        mController->SetGlobalTakeoverMode(c.globalTakeover);
        ASSERT_TRUE(mController->SetMIDICCAssigned(static_cast<int32_t>(cutoff), 74, 0, false, true));
    });
    handOver({{cutoff, 0.5f}}, processorFirst);
    ASSERT_FLOAT_EQ(Controller(cutoff), 0.5f);
    ASSERT_FLOAT_EQ(Processor(kFirstCurrent + kCutoff), 0.5f);
    for (std::size_t i = 0; i < c.steps.size(); ++i)
    {
        const HostChangeStep& step = c.steps[i];
        switch (step.kind)
        {
        case HostChangeStep::kTurn:
            handOver({{helper, step.value}}, processorFirst);
            break;
        case HostChangeStep::kHostSets:
            handOver({{cutoff, step.value}}, processorFirst);
            break;
        case HostChangeStep::kSynthSets:
            OnMessageThread([&] { mController->SetParamValue(kOriginUser, cutoffA, step.value); });
            for (int round = 0; round < 2; ++round) // past the processor's hold-off after a layer change
            {
                for (int b = 0; b < 6; ++b)
                    hostBlock({}, true);
                Tick();
                Tick();
            }
            break;
        case HostChangeStep::kTurnReadBackFirst:
            hostBlock({{helper, step.value}}, false);
            for (int b = 0; b < 4; ++b)
                hostBlock({}, true);
            Tick();
            Tick();
            OnMessageThread([&] { ASSERT_EQ(mController->setParamNormalized(helper, step.value), kResultOk); });
            for (int b = 0; b < 4; ++b)
                hostBlock({}, true);
            Tick();
            Tick();
            break;
        case HostChangeStep::kTurnReplaced:
            hostBlock({{helper, step.value}}, false);
            for (int b = 0; b < 4; ++b)
                hostBlock({}, true);
            Tick();
            Tick();
            break;
        case HostChangeStep::kWriteBack:
        {
            std::vector<std::pair<uint32_t, float>> read;
            OnMessageThread([&] {
                for (uint32_t h = first; h < first + 16 * 130; ++h)
                    read.emplace_back(h, static_cast<float>(mController->getParamNormalized(h)));
            });
            handOver(read, processorFirst, true);
            break;
        }
        }
        EXPECT_NEAR(Controller(cutoff), step.expected, 1e-6f)
            << "controller after step " << i + 1 << " (processor " << Processor(kFirstCurrent + kCutoff) << ")";
        EXPECT_NEAR(Processor(kFirstCurrent + kCutoff), step.expected, 1e-6f) << "processor after step " << i + 1;
        // Both sides took the same turns of the knob: its pick-up starts from the same position.
        // (A turn the controller never heard of leaves its side without the knob's position.)
        if (step.kind == HostChangeStep::kTurnReplaced)
            continue;
        OnMessageThread([&] {
            const auto& atTheController = mController->GetTakeoverState(
                Korvane::JuceKorvaneLib::IMidiAssignmentManager::kHostParameterTable, 74);
            const auto& atTheProcessor = mController->GetTakeoverState(
                Korvane::JuceKorvaneLib::IMidiAssignmentManager::kAudioProcessingTable, 74);
            EXPECT_EQ(atTheController.lastIncoming, atTheProcessor.lastIncoming) << "the knob's position after step " << i + 1;
            EXPECT_EQ(atTheController.hooked, atTheProcessor.hooked) << "caught after step " << i + 1;
        });
    }
}

INSTANTIATE_TEST_SUITE_P(
    KnobAndHost, HostingControllerHostChangeTest,
    ::testing::Combine(
        ::testing::Values(
            // Scale: caught at the cutoff, the host moves it to 0.3, the knob goes to 0 (no room
            // left below the knob: the cutoff stays) and then to 10, from 0: the step over the
            // room, 10/127 x 0.8 x 0.7 / (117/127) = 0.047863.
            HostChangeCase {"scaleTurnToZero",
                            Korvane::JuceKorvaneLib::kTakeoverScale,
                            {{HostChangeStep::kTurn, 0.5f, 0.5f},
                             {HostChangeStep::kTurn, 0.55f, 0.55f},
                             {HostChangeStep::kHostSets, 0.3f, 0.3f},
                             {HostChangeStep::kTurn, 0.0f, 0.3f},
                             {HostChangeStep::kTurn, 10.0f / 127.0f, 0.3f + 0.8f * (10.0f / 127.0f) * 0.7f / (117.0f / 127.0f)}}},
            // No pick-up: the knob's 0 after the host's change takes the cutoff there.
            HostChangeCase {"noneTurnToZero",
                            Korvane::JuceKorvaneLib::kTakeoverNone,
                            {{HostChangeStep::kTurn, 0.55f, 0.55f},
                             {HostChangeStep::kHostSets, 0.3f, 0.3f},
                             {HostChangeStep::kTurn, 0.0f, 0.0f}}},
            // No pick-up: the knob sending its position again after the host's change did not
            // move; its next turn takes the cutoff.
            HostChangeCase {"noneSamePosition",
                            Korvane::JuceKorvaneLib::kTakeoverNone,
                            {{HostChangeStep::kTurn, 0.55f, 0.55f},
                             {HostChangeStep::kHostSets, 0.3f, 0.3f},
                             {HostChangeStep::kTurn, 0.55f, 0.3f},
                             {HostChangeStep::kTurn, 0.6f, 0.6f}}},
            // Hook: the host's change lets the knob go, which approaches the cutoff anew from where
            // it stands (0.55): a turn on its side of the cutoff (0.4) moves nothing, the next
            // (0) crosses the cutoff and catches it.
            HostChangeCase {"hookTurnToZero",
                            Korvane::JuceKorvaneLib::kTakeoverHook,
                            {{HostChangeStep::kTurn, 0.5f, 0.5f},
                             {HostChangeStep::kTurn, 0.55f, 0.55f},
                             {HostChangeStep::kHostSets, 0.3f, 0.3f},
                             {HostChangeStep::kTurn, 0.4f, 0.3f},
                             {HostChangeStep::kTurn, 0.0f, 0.0f}}},
            // The host writes back what it reads, before any turn (its first block), after a turn
            // and after its own change: nothing moves, under no pick-up as under hook, where the
            // knob stays caught until the host's change and is caught again by crossing.
            HostChangeCase {"noneWriteBack",
                            Korvane::JuceKorvaneLib::kTakeoverNone,
                            {{HostChangeStep::kWriteBack, 0.0f, 0.5f},
                             {HostChangeStep::kTurn, 0.55f, 0.55f},
                             {HostChangeStep::kWriteBack, 0.0f, 0.55f},
                             {HostChangeStep::kHostSets, 0.3f, 0.3f},
                             {HostChangeStep::kWriteBack, 0.0f, 0.3f},
                             {HostChangeStep::kTurn, 0.6f, 0.6f}}},
            // The host's copy of a turn replaced by the next turn's before the controller hears
            // of it: the processor's value read back brings the turn to the panel, and the knob
            // stays caught on both sides, so that its next turn moves the cutoff on both (under
            // scale and hook; no pick-up as the guard).
            HostChangeCase {"scaleTurnReplaced",
                            Korvane::JuceKorvaneLib::kTakeoverScale,
                            {{HostChangeStep::kTurn, 0.5f, 0.5f},
                             {HostChangeStep::kTurn, 1.0f, 1.0f},
                             {HostChangeStep::kTurnReplaced, 50.0f / 127.0f, 50.0f / 127.0f},
                             {HostChangeStep::kTurn, 20.0f / 127.0f, 20.0f / 127.0f},
                             {HostChangeStep::kTurn, 30.0f / 127.0f, 30.0f / 127.0f}}},
            HostChangeCase {"hookTurnReplaced",
                            Korvane::JuceKorvaneLib::kTakeoverHook,
                            {{HostChangeStep::kTurn, 0.5f, 0.5f},
                             {HostChangeStep::kTurn, 0.8f, 0.8f},
                             {HostChangeStep::kTurnReplaced, 0.3f, 0.3f},
                             {HostChangeStep::kTurn, 0.6f, 0.6f}}},
            HostChangeCase {"noneTurnReplaced",
                            Korvane::JuceKorvaneLib::kTakeoverNone,
                            {{HostChangeStep::kTurn, 0.8f, 0.8f},
                             {HostChangeStep::kTurnReplaced, 0.3f, 0.3f},
                             {HostChangeStep::kTurn, 0.6f, 0.6f}}},
            // The synthesizer's own knob moves the cutoff after the knob caught it: the knob lets
            // it go, goes away from it (nothing moves) and then past it, which catches it again,
            // upwards and downwards; a knob resting where it drove the cutoff, sent there again
            // and then past the synthesizer's value, catches it too. Under scale the turn away
            // tells where the knob stands, and the turn past scales the cutoff onto the knob.
            HostChangeCase {"hookSynthSetsThenPast",
                            Korvane::JuceKorvaneLib::kTakeoverHook,
                            {{HostChangeStep::kTurn, 0.5f, 0.5f},
                             {HostChangeStep::kTurn, 40.0f / 127.0f, 40.0f / 127.0f},
                             {HostChangeStep::kSynthSets, 70.0f / 127.0f, 70.0f / 127.0f},
                             {HostChangeStep::kTurn, 0.0f, 70.0f / 127.0f},
                             {HostChangeStep::kTurn, 110.0f / 127.0f, 110.0f / 127.0f},
                             {HostChangeStep::kSynthSets, 30.0f / 127.0f, 30.0f / 127.0f},
                             {HostChangeStep::kTurn, 1.0f, 30.0f / 127.0f},
                             {HostChangeStep::kTurn, 10.0f / 127.0f, 10.0f / 127.0f},
                             {HostChangeStep::kTurn, 0.0f, 0.0f},
                             {HostChangeStep::kSynthSets, 70.0f / 127.0f, 70.0f / 127.0f},
                             {HostChangeStep::kTurn, 0.0f, 70.0f / 127.0f},
                             {HostChangeStep::kTurn, 110.0f / 127.0f, 110.0f / 127.0f}}},
            HostChangeCase {"scaleSynthSetsThenPast",
                            Korvane::JuceKorvaneLib::kTakeoverScale,
                            {{HostChangeStep::kTurn, 0.5f, 0.5f},
                             {HostChangeStep::kTurn, 40.0f / 127.0f, 40.0f / 127.0f},
                             {HostChangeStep::kSynthSets, 70.0f / 127.0f, 70.0f / 127.0f},
                             {HostChangeStep::kTurn, 0.0f, 70.0f / 127.0f},
                             {HostChangeStep::kTurn, 110.0f / 127.0f, 110.0f / 127.0f}}},
            // Under scale the first turn after the synthesizer's change counts: from where the
            // knob stands (40), its turn to 50 scales the cutoff up from 70 by the room each has
            // left, 10/127 x 0.8 x 57/77, on both sides, whichever side hears the turn first;
            // also when the processor's value read back reaches the controller before the
            // host's copy of the turn (the controller, caught until then, lets the cutoff go as
            // the processor did, and does not take the knob's 50 as its own).
            HostChangeCase {"scaleSynthSetsThenTurn",
                            Korvane::JuceKorvaneLib::kTakeoverScale,
                            {{HostChangeStep::kTurn, 0.5f, 0.5f},
                             {HostChangeStep::kTurn, 40.0f / 127.0f, 40.0f / 127.0f},
                             {HostChangeStep::kSynthSets, 70.0f / 127.0f, 70.0f / 127.0f},
                             {HostChangeStep::kTurn, 50.0f / 127.0f,
                              70.0f / 127.0f + 0.8f * (10.0f / 127.0f) * (57.0f / 127.0f) / (77.0f / 127.0f)}}},
            HostChangeCase {"scaleSynthSetsThenTurnReadBackFirst",
                            Korvane::JuceKorvaneLib::kTakeoverScale,
                            {{HostChangeStep::kTurn, 0.5f, 0.5f},
                             {HostChangeStep::kTurn, 40.0f / 127.0f, 40.0f / 127.0f},
                             {HostChangeStep::kSynthSets, 70.0f / 127.0f, 70.0f / 127.0f},
                             {HostChangeStep::kTurnReadBackFirst, 50.0f / 127.0f,
                              70.0f / 127.0f + 0.8f * (10.0f / 127.0f) * (57.0f / 127.0f) / (77.0f / 127.0f)},
                             // Down to 40, still approaching: the cutoff's room over the knob's,
                             // a quarter of the way.
                             {HostChangeStep::kTurnReadBackFirst, 40.0f / 127.0f,
                              (70.0f / 127.0f + 0.8f * (10.0f / 127.0f) * (57.0f / 127.0f) / (77.0f / 127.0f)) * 0.75f}}},
            HostChangeCase {"hookWriteBack",
                            Korvane::JuceKorvaneLib::kTakeoverHook,
                            {{HostChangeStep::kWriteBack, 0.0f, 0.5f},
                             {HostChangeStep::kTurn, 0.5f, 0.5f},
                             {HostChangeStep::kWriteBack, 0.0f, 0.5f},
                             {HostChangeStep::kTurn, 0.55f, 0.55f},
                             {HostChangeStep::kHostSets, 0.3f, 0.3f},
                             {HostChangeStep::kWriteBack, 0.0f, 0.3f},
                             {HostChangeStep::kTurn, 0.4f, 0.3f},
                             {HostChangeStep::kTurn, 0.2f, 0.2f}}}),
        ::testing::Bool(), ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<HostChangeCase, bool, bool>>& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "ProcessorFirst" : "ControllerFirst")
            + (std::get<2>(info.param) ? "EditsHandedBack" : "EditsInTheNextBlock");
    });

// Two knobs learnt to VCO 1 PW and VCO 2 PW, the host's state saved, and the state restored into
// an instance whose values have moved since (a new session starts from the preset the host
// loads first). The host hands the restored values to the controller only: no block carries
// them. The processor then decides each turn of either knob from the restored values, as the
// controller does, so that the panel and the synthesizer hold the same two values after every
// turn, and the turn of one knob leaves the other parameter where it is on both sides.
namespace
{
struct RestoreCase
{
    const char* name;
    int32_t globalTakeover;
    bool relative;
    std::vector<std::pair<bool, float>> turns; ///< knob (false: VCO 1 PW's, true: VCO 2 PW's), position
};
void PrintTo(const RestoreCase& c, std::ostream* os)
{
    *os << c.name;
}

using HostingControllerRestoreTest = HostingControllerCaseOrderTest<RestoreCase>;
} // namespace

TEST_P(HostingControllerRestoreTest, BothSidesDecideTheLearntKnobsFromTheRestoredValues)
{
    const RestoreCase& c = std::get<0>(GetParam());
    const bool processorFirst = std::get<1>(GetParam());
    const uint32_t pw1 = Id("Vco1_Pw");
    const uint32_t pw2 = Id("Vco2_Pw");
    const uint32_t pw1Index = CurrentIndex("Vco1_Pw");
    const uint32_t pw2Index = CurrentIndex("Vco2_Pw");
    const uint32_t first = InstrumentParamDescArray::GetFirstMIDICCHelperVstIndex(mController->GetSlotInstrument(0));
    ASSERT_NE(first, kNoParamId);
    const uint32_t helpers[2] = {first + 71, first + 76}; // controllers 71 and 76 on channel 1
    PerformedEdits host;
    ScopedComponentHandler installed = HandTo(mController, host);
    const auto hostBlock = [&](std::vector<std::pair<uint32_t, float>> changes, bool copies) {
        HostBlock(host, std::move(changes), copies);
    };
    const auto settle = [&] {
        for (int i = 0; i < 4; ++i)
            hostBlock({}, true);
        Tick();
        Tick();
    };
    // The layers and the current value: the restore derives the current value from the layers.
    const auto setBoth = [&](float one, float two) {
        OnMessageThread([&] {
            for (const char* layer : {"_A", "_B"})
            {
                mController->SetParamValue(kOriginController, Id(std::string("Vco1_Pw") + layer), one);
                mController->SetParamValue(kOriginController, Id(std::string("Vco2_Pw") + layer), two);
            }
        });
        HostEdit(pw1, one);
        HostEdit(pw2, two);
        hostBlock({{pw1, one}, {pw2, two}}, true);
        settle();
        ASSERT_FLOAT_EQ(Processor(pw1Index), one);
        ASSERT_FLOAT_EQ(Processor(pw2Index), two);
    };
    OnMessageThread([&] {
        mController->SetGlobalTakeoverMode(c.globalTakeover);
        ASSERT_TRUE(mController->SetMIDICCAssigned(static_cast<int32_t>(pw1), 71, 0, false, true));
        ASSERT_TRUE(mController->SetMIDICCAssigned(static_cast<int32_t>(pw2), 76, 0, false, true));
        if (c.relative)
        {
            mController->SetCCRelative(true, 71, 0, false);
            mController->SetCCRelative(true, 76, 0, false);
        }
    });
    setBoth(0.0f, 1.0f);
    auto saved = owned(new MemoryStream());
    ASSERT_EQ(mController->getState(saved), kResultOk);
    const std::string state = Bytes(*saved);

    // The instance before the restore holds other values, on both sides.
    setBoth(0.5f, 0.5f);
    ASSERT_EQ(mController->setState(StreamOf(state)), kResultOk);
    settle();
    ASSERT_FLOAT_EQ(Controller(pw1), 0.0f) << "the restore";
    ASSERT_FLOAT_EQ(Controller(pw2), 1.0f) << "the restore";
    ASSERT_EQ(mController->GetAssignedParamId(71, 0), static_cast<int32_t>(pw1)) << "the restored assignment";
    ASSERT_EQ(mController->GetAssignedParamId(76, 0), static_cast<int32_t>(pw2)) << "the restored assignment";
    EXPECT_FLOAT_EQ(Processor(pw1Index), 0.0f) << "the restored value reached the processor";
    EXPECT_FLOAT_EQ(Processor(pw2Index), 1.0f) << "the restored value reached the processor";

    for (std::size_t i = 0; i < c.turns.size(); ++i)
    {
        const auto [second, position] = c.turns[i];
        const uint32_t helper = helpers[second ? 1 : 0];
        const float otherBefore = Controller(second ? pw1 : pw2);
        const auto atTheController = [&] {
            OnMessageThread([&] { ASSERT_EQ(mController->setParamNormalized(helper, position), kResultOk); });
        };
        if (!processorFirst)
            atTheController();
        hostBlock({{helper, position}}, false);
        if (processorFirst)
            atTheController();
        settle();
        EXPECT_FLOAT_EQ(Controller(pw1), Processor(pw1Index)) << "VCO 1 PW after turn " << i + 1;
        EXPECT_FLOAT_EQ(Controller(pw2), Processor(pw2Index)) << "VCO 2 PW after turn " << i + 1;
        EXPECT_FLOAT_EQ(Controller(second ? pw1 : pw2), otherBefore)
            << "turn " << i + 1 << " moved the other knob's parameter";
    }
}

INSTANTIATE_TEST_SUITE_P(
    RestoredKnobs, HostingControllerRestoreTest,
    ::testing::Combine(
        ::testing::Values(
            // The user's turns under the default scale pick-up: each knob to the middle, then to
            // the ends, one after the other.
            RestoreCase {"scale", Korvane::JuceKorvaneLib::kTakeoverScale, false,
                         {{false, 64.0f / 127.0f}, {true, 64.0f / 127.0f}, {false, 1.0f}, {true, 0.0f},
                          {false, 30.0f / 127.0f}, {true, 100.0f / 127.0f}}},
            RestoreCase {"hook", Korvane::JuceKorvaneLib::kTakeoverHook, false,
                         {{false, 64.0f / 127.0f}, {true, 64.0f / 127.0f}, {false, 0.0f}, {false, 0.3f}}},
            // Relative rows: one step up from the restored value, not from the value before.
            RestoreCase {"relative", Korvane::JuceKorvaneLib::kTakeoverNone, true,
                         {{false, 65.0f / 127.0f}, {true, 63.0f / 127.0f}, {false, 70.0f / 127.0f}}}),
        ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<RestoreCase, bool>>& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "ProcessorFirst" : "ControllerFirst");
    });

// States restored into the instance while the host runs blocks on its audio thread, as a host
// does that reloads a project or undoes in place while it plays. A restore moves the controller's
// values on the message thread; each block takes the restored values as the copy queued for it,
// and reads none of the controller's objects (the Thread build reports a block that does). The
// last restored value is the one a relative knob steps from.
// A block may start while the message thread holds slot 0's word to hand it queued edits: the
// block skips the slot, and the host's changes in it, which the host hands no block again, reach
// the processor with the slot's next block, before that block's own (a knob's turn, the host's
// edit of a parameter), in the order the host gave them.
TEST_F(HostingControllerTest, TheHostsChangesInABlockThatSkipsTheSlotReachTheProcessorWithTheNext)
{
    const uint32_t cutoff = Id("Steiner_Cutoff");
    const uint32_t resonance = Id("Steiner_Resonance");
    constexpr uint32_t kCutoff = 24;
    HostEdit(cutoff, 0.3f);
    Block({{cutoff, 0.3f}});
    Tick();
    ASSERT_FLOAT_EQ(Processor(kFirstCurrent + kCutoff), 0.3f);
    SlotLockWord& word =
        mController->GetProcessors().Manager()->GetLockWord(PlugInsManager::SlotList::kMain, 0);
    ASSERT_TRUE(word.TakeForController()); // as the message thread's hand-over of queued edits does
    HostEdit(cutoff, 0.7f);
    HostEdit(resonance, 0.6f);
    Block({{cutoff, 0.7f}, {resonance, 0.6f}});
    word.ReleaseFromController();
    HostEdit(resonance, 0.2f);
    Block({{resonance, 0.2f}});
    Tick();
    EXPECT_FLOAT_EQ(Processor(kFirstCurrent + kCutoff), 0.7f) << "the skipped block's change";
    EXPECT_FLOAT_EQ(Processor(CurrentIndex("Steiner_Resonance")), 0.2f)
        << "the next block's own change comes after it";
    EXPECT_FLOAT_EQ(Controller(cutoff), 0.7f);
}

TEST_F(HostingControllerTest, StatesRestoredWhileBlocksRunReachTheBlocksAsCopies)
{
    const uint32_t pw = Id("Vco1_Pw");
    PerformedEdits host;
    host.mHandsBack = mController;
    ScopedComponentHandler installed = HandTo(mController, host);
    const uint32_t helper = LearnRelativeKnob(pw);
    const auto setPw = [&](float value) {
        OnMessageThread([&] {
            for (const char* layer : {"_A", "_B"})
                mController->SetParamValue(kOriginController, Id(std::string("Vco1_Pw") + layer), value);
        });
        HostEdit(pw, value);
        HostBlock(host, {{pw, value}});
        for (int i = 0; i < 4; ++i)
            HostBlock(host);
        Tick();
    };
    std::string states[2];
    for (int i = 0; i < 2; ++i)
    {
        setPw(i == 0 ? 0.25f : 0.75f);
        auto saved = owned(new MemoryStream());
        ASSERT_EQ(mController->getState(saved), kResultOk);
        states[i] = Bytes(*saved);
    }
    std::atomic<bool> stop {false};
    std::atomic<int> blocks {0};
    {
        QnxTest::JoinedThread audio(
            [&] {
                while (!stop.load())
                {
                    Block();
                    ++blocks;
                }
            },
            [&] { stop.store(true); });
        for (int i = 0; i < 6; ++i)
        {
            const int before = blocks.load();
            ASSERT_EQ(mController->setState(StreamOf(states[i % 2])), kResultOk);
            // Each restore meets blocks: the next one waits for two blocks after it.
            ASSERT_TRUE(WaitFor([&] { return blocks.load() > before + 1; })) << "blocks ran on";
        }
    }
    ASSERT_FLOAT_EQ(Controller(pw), 0.75f) << "the last restore";
    for (int i = 0; i < 4; ++i)
        HostBlock(host);
    Tick();
    HostBlock(host, {{helper, kPlusOne}}, false);
    OnMessageThread([&] { ASSERT_EQ(mController->setParamNormalized(helper, kPlusOne), kResultOk); });
    Tick();
    EXPECT_NEAR(Controller(pw), 0.75f + 1.0f / 127.0f, 1e-3) << "stepped from the last restored value";
}
