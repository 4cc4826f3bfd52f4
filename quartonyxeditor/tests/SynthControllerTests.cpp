// The synthesizer controller in process, on the product's resources, beside the simulated
// synthesizer: which instance is active and when, the start-up exchange, the keep-alive, the
// synthesizer's knobs and preset reports, the split points.

#include "HeldTransferLock.h"
#include "SynthControllerFixture.h"
#include "SynthLogCapture.h"

#include "controller/QuartonyxController.h"
#include "controller/QuartonyxOutputMidiManager.h"
#include "hardware/QuartonyxPresetBrowserController.h"
#include "synth/GlobalSettings.h"

#include "KorvaneProcessor/datamanager/ProcessDataManager.h"
#include "KorvaneProcessor/content/ProcessorDescriptors.h"
#include "Preset/manager/IPresetManager.h"
#include "Preset/files/PresetArchive.h"
#include "Preset/manager/PresetLoader.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "Params/InstrumentParamDescArray.h"
#include "VST3/controller/BaseController.h"
#include "VST3/host/ControllerProcessors.h"
#include "KorvaneProcessor/hosting/IProcessingHost.h"
#include "KorvaneProcessor/hosting/PlugInsManager.h"
#include "VST3/collaborators/ParamEditPath.h"
#include "VST3/presets/PresetPreviewPlayer.h"
#include "VST3/slots/ControllerSlotSwitch.h"
#include "vst3/MessageThread.h"

#include <AudioBlockRegion.h>
#include <CLog.h>
#include <Processor/QuartonyxEditorMorph.h>
#include <Resources.h>
#include <testing/HostileInputs.h>

#include <utf8.h>

#include "pluginterfaces/vst/ivsthostapplication.h"
#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace Korvane;
using namespace Korvane::QuartonyxEditor;
using SynthTest::AfterStartupExchange;
using SynthTest::SynthControllerTest;
using Utils::InstanceState;

TEST_F(SynthControllerTest, UserActivationMakesExactlyOneInstanceActive)
{
    QuartonyxController* a = Open();
    QuartonyxController* b = Open();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->GetInstanceState(), InstanceState::Inactive);
    EXPECT_EQ(b->GetInstanceState(), InstanceState::Inactive);
    EXPECT_FLOAT_EQ(Value(a, "Instance State"), 0.5f);

    // Only a user's change (origin 11 and up) activates.
    Set(a, "Activate Instance", 1.0f, 10);
    EXPECT_EQ(a->GetInstanceState(), InstanceState::Inactive);
    Set(a, "Activate Instance", 1.0f, 11);
    EXPECT_EQ(a->GetInstanceState(), InstanceState::ActiveDisconnected) << "no synthesizer attached";
    EXPECT_FLOAT_EQ(Value(a, "Instance State"), 0.0f);

    Set(b, "Activate Instance", 1.0f, 12);
    EXPECT_EQ(b->GetInstanceState(), InstanceState::ActiveDisconnected);
    EXPECT_EQ(a->GetInstanceState(), InstanceState::Inactive);
    // Connect's release clears the value: a click is one Connect, at its press.
    Set(a, "Activate Instance", 0.0f, 11);
    EXPECT_EQ(a->GetInstanceState(), InstanceState::Inactive) << "the release of Connect connected";
    EXPECT_EQ(b->GetInstanceState(), InstanceState::ActiveDisconnected);

    // Deactivation needs exactly 1.0 and a connected instance.
    Set(b, "Deactivate Instance", 0.99f, 11);
    Set(b, "Deactivate Instance", 1.0f, 11);
    EXPECT_EQ(b->GetInstanceState(), InstanceState::ActiveDisconnected);

    // The split points stay 36 steps apart.
    Set(a, "Split_Point_Internal", 0.0f, 11);
    const float steps = static_cast<float>(a->GetParamDescriptor(Id(a, "Split_Point")).mItemList->size());
    EXPECT_FLOAT_EQ(Value(a, "Split_Point"), 36.0f / steps);
}

TEST_F(SynthControllerTest, TheConnectedInstanceExchangesPingsAndFollowsTheSynthesizer)
{
    QuartonyxController* a = Open();
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(mSynth.Connect());
    EXPECT_EQ(a->GetInstanceState(), InstanceState::Inactive) << "connection alone activates nothing";

    Set(a, "Activate Instance", 1.0f, 11);
    EXPECT_EQ(a->GetInstanceState(), InstanceState::ActiveConnected);
    // 500 ms later the edit buffer is fetched (nothing restored by a host), then the pings start.
    ASSERT_TRUE(WaitFor([&] { return a->IsStartupExchangeDone(); }, 4000));
    EXPECT_EQ(a->GetStartupMode(), 1);
    EXPECT_TRUE(WaitFor([&] { return mSynth.core->GetStats().pings >= 1; }, 2500));

    // A knob turned on the synthesizer arrives in the plug-in.
    EXPECT_EQ(mSynth.Command("knob 24 8192"), "ok");
    EXPECT_TRUE(WaitFor([&] { return a->GetParamFloatValue(Id(a, "Steiner_Cutoff_A")) == 0.5f; },
                        2000));

    // Deactivated, the instance stops pinging; activated again it sends its preset and pings anew
    // (the keep-alive thread is started again after it was joined).
    Set(a, "Deactivate Instance", 1.0f, 11);
    EXPECT_EQ(a->GetInstanceState(), InstanceState::Inactive);
    EXPECT_TRUE(WaitFor([&] { return !a->IsKeepAliveRunning(); }, 2500));
    const int64_t pings = mSynth.core->GetStats().pings;
    const std::vector<std::string> inactive = [&] {
        // The next start-up exchange (its first SysEx) comes after whatever the inactive instance
        // sent: until it, no ping (NRPN 16000: 63 7D, 62 00) arrives, neither while the instance
        // is inactive nor before its exchange.
        const HardwareTest::SimulatorLog log(*mSynth.core);
        Set(a, "Activate Instance", 1.0f, 11);
        EXPECT_EQ(a->GetInstanceState(), InstanceState::ActiveConnected);
        EXPECT_TRUE(WaitFor([&] { return log.Count("IN  F0") > 0; }, 4000)) << "no start-up exchange";
        std::vector<std::string> lines = log.Lines();
        lines.erase(std::find_if(lines.begin(), lines.end(), [](const std::string& line) { return line.rfind("IN  F0", 0) == 0; }),
                    lines.end());
        return lines;
    }();
    EXPECT_EQ(std::count(inactive.begin(), inactive.end(), "IN  B0 63 7D"), 0) << "a ping before the start-up exchange";
    ASSERT_TRUE(WaitFor([&] { return a->GetStartupMode() == 2; }, 4000));
    EXPECT_TRUE(WaitFor([&] { return a->IsKeepAliveRunning() && mSynth.core->GetStats().pings > pings; }, 2500));

    // The synthesizer reports a loaded program: its slot is decoded from the announcement.
    EXPECT_EQ(mSynth.Command("load 1 4"), "ok");
    EXPECT_TRUE(WaitFor(
        [&] {
            int bank = -1;
            int program = -1;
            QuartonyxController::DecodePresetSlot(a->GetParamFloatValue(Id(a, "LoadingPreset")), bank, program);
            return bank == 1 && program == 4;
        },
        3000));

    // The synthesizer's Memory Protect switch reaches the preset transfer, which then refuses
    // writes to the memory.
    EXPECT_EQ(mSynth.Command("protect on"), "ok");
    EXPECT_TRUE(WaitFor([&] { return a->GetQuartonyxBrowser()->GetHardwarePresetIO()->IsMemoryProtected(); }, 2000));
    EXPECT_EQ(mSynth.Command("protect off"), "ok");
    EXPECT_TRUE(WaitFor([&] { return !a->GetQuartonyxBrowser()->GetHardwarePresetIO()->IsMemoryProtected(); }, 2000));
}

// A knob of the synthesizer arrives as a 14-bit NRPN: its parameter takes value ÷ 16384, from 0
// over the centre 8192 (exactly 0.5) to the top 16383 (exactly 1). An instance that is not the
// active connected one takes nothing.
TEST_F(SynthControllerTest, TheSynthesizersKnobsReachTheirParametersScaledOverFourteenBits)
{
    QuartonyxController* a = OpenActiveConnected();
    ASSERT_NE(a, nullptr);
    const uint32_t cutoff = Id(a, "Steiner_Cutoff_A");
    const std::pair<int, float> cases[] = {{16383, 1.0f}, {0, 0.0f}, {8192, 0.5f}, {8191, 8191.0f / 16384.0f},
                                           {4096, 0.25f},  {12288, 0.75f}};
    for (const auto& knob : cases)
    {
        const int value = knob.first;
        const float expected = knob.second;
        ASSERT_EQ(mSynth.Command("knob 24 " + std::to_string(value)), "ok");
        EXPECT_TRUE(WaitFor([&] { return std::abs(a->GetParamFloatValue(cutoff) - expected) < 1e-6f; }, 2000))
            << value << " reads " << Value(a, "Steiner_Cutoff_A");
    }
    Set(a, "Deactivate Instance", 1.0f, 11);
    ASSERT_EQ(a->GetInstanceState(), InstanceState::Inactive);
    // Another instance takes the synthesizer; once it has the marker (NRPN 2) sent after the knob,
    // every listener of the port had the knob, and a drain of the first instance after that has
    // handed on whatever of it reached that instance.
    QuartonyxController* b = Open();
    ASSERT_NE(b, nullptr);
    Set(b, "Activate Instance", 1.0f, 11);
    ASSERT_EQ(b->GetInstanceState(), InstanceState::ActiveConnected);
    ASSERT_TRUE(WaitFor([&] { return b->IsStartupExchangeDone(); }, 4000));
    ASSERT_EQ(mSynth.Command("knob 24 4096"), "ok");
    ASSERT_EQ(mSynth.Command("knob 2 8192"), "ok");
    const uint32_t marker = Id(b, "Vco1_SquareMix_A");
    ASSERT_TRUE(WaitFor([&] { return b->GetParamFloatValue(marker) == 0.5f; }, 2000));
    EXPECT_EQ(Value(b, "Steiner_Cutoff_A"), 0.25f);
    // (The first instance's ticks may rest: then nothing of the knob waits in its ring.)
    const uint64_t drains = a->GetIncomingMidiDrains();
    WrapperLib::ProcessDataManager* firstData = a->GetProcessors().DataManager();
    ASSERT_NE(firstData, nullptr);
    ASSERT_TRUE(WaitFor([&] { return a->GetIncomingMidiDrains() > drains || firstData->IsTickResting(); }, 5000));
    EXPECT_EQ(Value(a, "Steiner_Cutoff_A"), 0.75f);
}

// A connected synthesizer that sends nothing, in a host that runs no blocks, leaves the output tick
// to rest (nothing of the drain's is due); a knob of the synthesizer wakes it and reaches its
// parameter.
TEST_F(SynthControllerTest, AQuietConnectedSynthesizerLetsTheOutputTickRestAndAKnobWakesIt)
{
    QuartonyxController* a = OpenActiveConnected();
    ASSERT_NE(a, nullptr);
    WrapperLib::ProcessDataManager* data = a->GetProcessors().DataManager();
    ASSERT_NE(data, nullptr);
    const auto rested = [&] { return data->IsTickResting() && !data->isTimerRunning(); };
    ASSERT_TRUE(WaitFor(rested, 20000)) << "the tick runs on with nothing to do";
    const uint32_t cutoff = Id(a, "Steiner_Cutoff_A");
    ASSERT_EQ(mSynth.Command("knob 24 8192"), "ok");
    EXPECT_TRUE(WaitFor([&] { return a->GetParamFloatValue(cutoff) == 0.5f; }, 2000)) << "the knob did not wake the tick";
    EXPECT_TRUE(WaitFor(rested, 20000)) << "the woken tick rests again";
}

// JUCE's hosting tells the controller a host's value from its own thread, then hands the value
// to the processors in its next block: the editor processor's reports of the block (the layers it
// derived, the current value it was handed, in either order or alone) can reach the message
// thread before the tell does. After a knob of the synthesizer (no edit of the panel's or the
// host's), the host's edit of the current value still goes to the synthesizer once, by its morph
// link, and is not taken for the processors' own move, whichever comes first.
struct HostTellBehindReports
{
    const char* name;
    std::vector<const char*> reported; // in the order the processors report them
};

class SynthHostTellOrderTest : public SynthControllerTest, public ::testing::WithParamInterface<HostTellBehindReports>
{
};

TEST_P(SynthHostTellOrderTest, AHostEditGoesToTheSynthesizerOnceWhateverItsBlocksReportsComeBefore)
{
    QuartonyxController* a = OpenActiveConnected();
    ASSERT_NE(a, nullptr);
    // The start-up exchange writes the panel's sound back to the synthesizer after it is done
    // (queued by the same call on the message thread that marks it done, which a call there
    // waits for); edits made during that write go out again once it has ended, so the count
    // below starts after it.
    OnMessageThread([] {});
    ASSERT_TRUE(WaitFor([&] { return !a->GetQuartonyxBrowser()->GetEditBufferWriter().IsBusy(); }, 20000))
        << "the start-up write never ended";
    const uint32_t current = Id(a, "Steiner_Cutoff");
    ASSERT_EQ(mSynth.Command("knob 24 8192"), "ok");
    ASSERT_TRUE(WaitFor([&] { return a->GetParamFloatValue(current) == 0.5f; }, 2000));
    const HardwareTest::SimulatorLog log(*mSynth.core);
    OnMessageThread([&] {
        // The message thread is held: the host's tell waits behind this call.
        std::thread host([&] { EXPECT_EQ(a->setParamNormalized(current, 0.8), Steinberg::kResultOk); });
        host.join();
        WrapperLib::ProcessDataManager* data = a->GetProcessors().DataManager();
        ASSERT_NE(data, nullptr);
        for (const char* name : GetParam().reported)
            ASSERT_TRUE(data->PushParameterOutput(0, Processor::ParameterPacket {static_cast<int32_t>(Id(a, name)), 0, 0.8f}));
        data->OnTimer();
    });
    // A later edit marks the end: the output sends in order, so what the first one queued
    // (NRPN 24 at 0.8: 06 66) is in the synthesizer's log before this one (0.25: 06 20).
    OnMessageThread([&] { EXPECT_EQ(a->setParamNormalized(current, 0.25), Steinberg::kResultOk); });
    ASSERT_TRUE(WaitFor([&] { return log.Count("IN  B0 06 20") == 1; }, 3000)) << "the later edit was not sent";
    EXPECT_EQ(log.Count("IN  B0 06 66"), 1) << "the host's edit of 0.8 went to the synthesizer other than once";
    EXPECT_EQ(Value(a, "Steiner_Cutoff_A"), 0.25f);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, SynthHostTellOrderTest,
    ::testing::Values(HostTellBehindReports {"LayerAlone", {"Steiner_Cutoff_A"}},
                      HostTellBehindReports {"CurrentThenLayer", {"Steiner_Cutoff", "Steiner_Cutoff_A"}},
                      HostTellBehindReports {"CurrentAlone", {"Steiner_Cutoff"}},
                      HostTellBehindReports {"LayerThenCurrent", {"Steiner_Cutoff_A", "Steiner_Cutoff"}}),
    [](const ::testing::TestParamInfo<HostTellBehindReports>& info) { return std::string(info.param.name); });

// The host's tells of Morph and of a morphed knob from its own thread while the message thread is
// busy, then something that needs the knob's host word at once before the message thread comes to
// them: the processors' report of the knob (its block had the host's values) or a state read. The
// tells then run in the order told, Morph's included, and end where the same tells told on the
// message thread end: taken alone, the knob's word would be applied at the Morph of before, and
// the Morph move told before it would then derive the knob anew over it (or, knob first, the
// state read's pass in parameter order would apply the knob after the Morph move).
TEST_F(SynthControllerTest, AKnobsWordNeededAtOnceRunsTheHostsTellsBeforeItInTheirOrder)
{
    enum class Needed
    {
        kNothing, // told on the message thread: what the others end with
        kReport,
        kStateRead,
    };
    struct Result
    {
        float a = -1.0f, b = -1.0f, knob = -1.0f, morph = -1.0f;
    };
    // Each case in an instance of its own: what one told the host stays its copy in the next.
    const auto tellAndNeed = [&](bool morphFirst, Needed needed) {
        QuartonyxController* a = Open();
        if (a == nullptr)
        {
            ADD_FAILURE() << "no controller";
            return Result {};
        }
        const uint32_t morph = Id(a, "Morph");
        const uint32_t width = Id(a, "Vco1_Pw");
        Set(a, "Morph", 0.5f, 12);
        Set(a, "Vco1_Pw_A", 0.2f, 12);
        Set(a, "Vco1_Pw_B", 0.5f, 12);
        OnMessageThread([&] { a->GetProcessors().DataManager()->OnTimer(); });
        const auto tell = [&] {
            for (const uint32_t id : morphFirst ? std::vector<uint32_t> {morph, width} : std::vector<uint32_t> {width, morph})
                EXPECT_EQ(a->setParamNormalized(id, id == morph ? 0.0 : 0.9), Steinberg::kResultOk);
        };
        if (needed == Needed::kNothing)
            OnMessageThread(tell);
        else
            OnMessageThread([&] {
                std::thread host(tell);
                host.join();
                if (needed == Needed::kStateRead)
                {
                    Steinberg::MemoryStream saved;
                    EXPECT_EQ(a->getState(&saved), Steinberg::kResultOk);
                    return;
                }
                WrapperLib::ProcessDataManager* data = a->GetProcessors().DataManager();
                ASSERT_NE(data, nullptr);
                ASSERT_TRUE(data->PushParameterOutput(0, Processor::ParameterPacket {static_cast<int32_t>(width), 0, 0.9f}));
                data->OnTimer();
            });
        OnMessageThread([] {}); // the message thread has taken what waited
        return Result {Value(a, "Vco1_Pw_A"), Value(a, "Vco1_Pw_B"), Value(a, "Vco1_Pw"), Value(a, "Morph")};
    };
    for (const bool morphFirst : {true, false})
    {
        const Result inTurn = tellAndNeed(morphFirst, Needed::kNothing);
        // Morph first: the edit at Morph 0 is layer A's alone; knob first: at Morph 0.5 it clips
        // layer B at 1, layer A takes the rest, and Morph 0 then shows layer A.
        EXPECT_NEAR(inTurn.knob, morphFirst ? 0.9f : 0.8f, 1e-4f);
        for (const Needed needed : {Needed::kReport, Needed::kStateRead})
        {
            const Result got = tellAndNeed(morphFirst, needed);
            const std::string where = std::string(morphFirst ? "Morph first" : "knob first") +
                                      (needed == Needed::kReport ? ", report" : ", state read");
            EXPECT_NEAR(got.a, inTurn.a, 1e-5f) << "layer A, " << where;
            EXPECT_NEAR(got.b, inTurn.b, 1e-5f) << "layer B, " << where;
            EXPECT_NEAR(got.knob, inTurn.knob, 1e-5f) << "knob, " << where;
            EXPECT_EQ(got.morph, inTurn.morph) << where;
        }
    }
}

// Of what the synthesizer sends, only control changes reach parameters: the same four messages
// that, as control changes, set a parameter through its NRPN (99, 98, 6, 38) set nothing as notes,
// aftertouch or pitch bend. A real NRPN to a second parameter marks each drain.
TEST_F(SynthControllerTest, OnlyTheSynthesizersControlChangesReachParameters)
{
    QuartonyxController* a = OpenActiveConnected();
    ASSERT_NE(a, nullptr);
    const uint32_t marker = Id(a, "Vco1_SquareMix_A"); // NRPN 2
    // Sent by the synthesizer, so that they reach the instance on the port's input thread, the
    // one thread that hands incoming MIDI to an instance.
    const auto nrpn = [&](uint8_t status, uint8_t number, uint8_t msb, uint8_t lsb) {
        for (const auto& pair : {std::pair<uint8_t, uint8_t>{99, 0}, {98, number}, {6, msb}, {38, lsb}})
        {
            char line[32];
            if (status >= 0xC0 && status < 0xE0)
                std::snprintf(line, sizeof line, "send %02X %02X", status, pair.first);
            else
                std::snprintf(line, sizeof line, "send %02X %02X %02X", status, pair.first, pair.second);
            ASSERT_EQ(mSynth.Command(line), "ok");
        }
    };
    struct Case
    {
        uint8_t status;
        bool sets;
    };
    const Case cases[] = {{0x90, false}, {0x80, false}, {0xA0, false}, {0xD0, false},
                          {0xE0, false}, {0xB0, true}};
    uint8_t mark = 10;
    for (const Case& c : cases)
    {
        const float before = Value(a, "Vco1_Pw_A");
        const uint8_t msb = static_cast<uint8_t>(before > 0.5f ? 16 : 100);
        nrpn(c.status, 3, msb, 5); // Vco1_Pw_A
        mark = static_cast<uint8_t>(mark + 7);
        nrpn(0xB0, 2, mark, 0);
        const float marked = static_cast<float>(mark << 7) / 16384.0f;
        ASSERT_TRUE(WaitFor([&] { return std::abs(a->GetParamFloatValue(marker) - marked) < 1e-6f; }, 2000))
            << "the marker after " << std::hex << static_cast<int>(c.status);
        const float expected = c.sets ? static_cast<float>(msb << 7 | 5) / 16384.0f : before;
        EXPECT_NEAR(Value(a, "Vco1_Pw_A"), expected, 1e-6f) << std::hex << static_cast<int>(c.status);
    }
}

// Instance-state changes within half a second of each other give one start-up exchange and tell
// the listeners once, of the last state.
// The start-up exchange fetches the edit buffer and writes the panel's values back; its end, the
// keep-alive's first ping (NRPN 16000: 63 7D), comes after that write's last packet, so that what
// the synthesizer changes once the exchange is over is not overwritten by it.
TEST_F(SynthControllerTest, TheFirstPingFollowsTheWriteBackOfTheFetchedEditBuffer)
{
    QuartonyxController* a = Open();
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(mSynth.Connect());
    const HardwareTest::SimulatorLog log(*mSynth.core);
    Set(a, "Activate Instance", 1.0f, 11);
    ASSERT_TRUE(WaitFor([&] { return log.Count("IN  B0 63 7D") > 0; }, 6000)) << "no ping";
    EXPECT_EQ(a->GetStartupMode(), 1) << "the edit buffer was fetched";
    const std::vector<std::string> lines = log.Lines();
    const auto written = std::find(lines.begin(), lines.end(), "memory: preset written to bank 127 program 127");
    const auto ping = std::find(lines.begin(), lines.end(), "IN  B0 63 7D");
    ASSERT_NE(written, lines.end()) << "the fetched preset was not written back";
    EXPECT_LT(written - lines.begin(), ping - lines.begin()) << "the first ping came while the write ran";
}

TEST_F(SynthControllerTest, StateChangesInQuickSuccessionGiveOneExchangeAndOneNotification)
{
    struct Listener : Utils::IInstanceStateListener
    {
        std::vector<InstanceState> told;
        void InstanceStateChanged(InstanceState state) override { told.push_back(state); }
    } listener;
    QuartonyxController* a = Open();
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(mSynth.Connect());
    OnMessageThread([&] { a->AddInstanceStateListener(&listener); });
    OnMessageThread([&] {
        a->SetParamValue(11, Id(a, "Activate Instance"), 1.0f);
        a->SetParamValue(11, Id(a, "Deactivate Instance"), 1.0f);
        a->SetParamValue(11, Id(a, "Activate Instance"), 1.0f);
    });
    ASSERT_TRUE(WaitFor([&] { return a->IsStartupExchangeDone(); }, 4000));
    // A second start-up callback would fall due one delay after the first: a timer of that delay
    // started after the first runs after it, on the same thread.
    AfterStartupExchange marker;
    OnMessageThread([&] { marker.startTimer(QuartonyxController::kStartupDelayMs); });
    EXPECT_TRUE(WaitFor([&] { return marker.ran.load(); }, 4000)) << "the marker";
    OnMessageThread([&] { marker.stopTimer(); });
    std::vector<InstanceState> told;
    OnMessageThread([&] {
        told = listener.told;
        a->RemoveInstanceStateListener(&listener);
    });
    EXPECT_EQ(told, std::vector<InstanceState>({InstanceState::ActiveConnected}));
    // A second exchange would have sent the preset back (mode 2).
    EXPECT_EQ(a->GetStartupMode(), 1) << "the edit buffer is fetched, once";
}

TEST(SynthControllerSkinTest, TheModelGivesTheSkinOnlyWhenNoneWasChosen)
{
    struct Case
    {
        const char* chosen; // null: no skin in the preferences
        Utils::HardwareType type;
        const char* expected;
    };
    const Case cases[] = {{nullptr, Utils::HardwareType::SixVoice, "qx6"},
                          {nullptr, Utils::HardwareType::TwelveVoice, "qx12"},
                          {nullptr, Utils::HardwareType::None, "qx6"},
                          {"qx6", Utils::HardwareType::TwelveVoice, "qx6"},
                          {"custom", Utils::HardwareType::SixVoice, "custom"}};
    for (const Case& c : cases)
    {
        WrapperLib::Preferences preferences;
        if (c.chosen != nullptr)
            preferences.SetString(QuartonyxController::kSkinPreference, c.chosen);
        QuartonyxController::ChooseDefaultSkin(preferences, c.type);
        std::string skin;
        ASSERT_TRUE(preferences.GetString(QuartonyxController::kSkinPreference, skin));
        EXPECT_EQ(skin, c.expected) << (c.chosen ? c.chosen : "none") << " " << static_cast<int>(c.type);
    }
}

TEST_F(SynthControllerTest, TheMidiControllerChoicesAreTheControllersOfTheBundle)
{
    QuartonyxController* a = Open();
    ASSERT_NE(a, nullptr);
    std::vector<std::string> items;
    OnMessageThread([&] { items = a->GetParamDescriptor(Id(a, "MIDI Controller")).GetItems(); });
    EXPECT_NE(std::find(items.begin(), items.end(), "Quartonyx VST"), items.end());
}

TEST_F(SynthControllerTest, TheProductLinksFollowTheAttachedModel)
{
    QuartonyxController* a = Open();
    ASSERT_NE(a, nullptr);
    for (const uint16_t productId : {0x0406, 0x0407})
    {
        std::string json;
        OnMessageThread([&] {
            a->SetHardwareType(productId);
            ASSERT_TRUE(a->GetProductLinks(json));
        });
        const nlohmann::json links = nlohmann::json::parse(json);
        const std::string model = productId == 0x0407 ? "qx12" : "qx6";
        ASSERT_EQ(links.size(), 4u) << json;
        EXPECT_EQ(links.at("support").get<std::string>().find("/support"), links.at("support").get<std::string>().size() - 8);
        for (const char* key : {"overview", "resources", "store"})
            EXPECT_NE(links.at(key).get<std::string>().find("/" + model), std::string::npos) << key << " " << json;
        EXPECT_EQ(links.at("overview").get<std::string>().find("qx12") != std::string::npos, productId == 0x0407);
    }
}

TEST_F(SynthControllerTest, OpeningTheEditorKeepsTheConnectionAndTheEditsFlowing)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display";
    const std::filesystem::path resources = std::string(QNX_SOURCE_DIR) + "/resources";
    for (const char* layout : {"Quartonyx Connect_gui.xml", "Quartonyx Connect_library.xml", "Quartonyx Connect_librarian.xml",
                               "Quartonyx Connect_midi.xml"})
        std::filesystem::copy_file(resources / layout, mFolder / layout);
    std::filesystem::copy(resources / "fonts", mFolder / "fonts");
    std::filesystem::copy(resources / "images", mFolder / "images");
    // The tutorials' layout that the panel includes.
    std::filesystem::copy(resources / "gui_xml", mFolder / "gui_xml", std::filesystem::copy_options::recursive);
    QuartonyxController* a = Open();
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(mSynth.Connect());
    Set(a, "Activate Instance", 1.0f, 11);
    ASSERT_TRUE(WaitFor([&] { return a->IsStartupExchangeDone(); }, 4000));
    ASSERT_TRUE(WaitFor([&] { return a->GetOutputMidiManager()->IsNrpnSendingAllowed(); }, 3000));

    bool built = false;
    OnMessageThread([&] { built = a->LoadGui(false); });
    ASSERT_TRUE(built) << a->GetGuiState().GuiError();
    // The state is applied again for the new view: still the connected instance, and the edits
    // made in the new view are not held back waiting for a preset report.
    EXPECT_EQ(a->GetInstanceState(), InstanceState::ActiveConnected);
    EXPECT_TRUE(a->GetOutputMidiManager()->IsNrpnSendingAllowed());
    EXPECT_TRUE(a->GetOutputMidiManager()->IsInstanceConnected());
    std::string skin;
    OnMessageThread([&] { a->GetSlotPreferences(0).GetString(QuartonyxController::kSkinPreference, skin); });
    EXPECT_EQ(skin, a->GetQuartonyxBrowser()->GetCurrentHwType() == Utils::HardwareType::TwelveVoice ? "qx12" : "qx6");
    // Building again keeps the skin the preferences hold.
    OnMessageThread([&] { a->GetSlotPreferences(0).SetString(QuartonyxController::kSkinPreference, "custom"); });
    OnMessageThread([&] { built = a->LoadGui(false); });
    ASSERT_TRUE(built) << a->GetGuiState().GuiError();
    OnMessageThread([&] { a->GetSlotPreferences(0).GetString(QuartonyxController::kSkinPreference, skin); });
    EXPECT_EQ(skin, "custom");
    EXPECT_EQ(a->GetInstanceState(), InstanceState::ActiveConnected);
}

namespace
{
/// Counts the reloads of the memory view's list.
class ReloadCounter : public JuceKorvaneLib::IPlaylistController::IView
{
public:
    void ItemsReloaded() override { ++reloads; }
    void CurrentItemChanged(int32_t) override {}
    void AutoScrollToIndex(int32_t) override {}
    void CuedItemChanged(int32_t) override {}
    int reloads = 0;
};
} // namespace

TEST_F(SynthControllerTest, ALibraryLoadRunsInTheBackgroundAndOneUndoGivesTheSoundBefore)
{
    QuartonyxController* a = Open();
    ASSERT_NE(a, nullptr);
    JuceKorvaneLib::IPresetManager* presets = a->GetPresetManager();
    ASSERT_NE(presets, nullptr);
    const float before = Value(a, "Ladder_Cutoff");
    std::string nameBefore;
    OnMessageThread([&] { nameBefore = presets->GetCurrentPreset().mId.mName; });
    // As a double click on a result row asks for it.
    const std::string file =
        std::string(QNX_SOURCE_DIR) + "/resources/library/Quartonyx Connect/Factory/Factory 3.0/Acid Line";
    OnMessageThread([&] { a->GetQuartonyxBrowser()->GetHooks().mRequestPresetLoad({file, false, 1, 48, 0, 0}); });
    ASSERT_TRUE(WaitFor(
        [&] { return presets->GetCurrentPreset().mId.mName == "Acid Line" && !presets->IsPresetLoading(); }, 4000));
    EXPECT_EQ(presets->GetPresetLoader().GetExecutingLoadMode(), 1) << "the background loader's request";
    EXPECT_NEAR(Value(a, "Ladder_Cutoff"), 0.4f, 1e-6f);
    ASSERT_NE(before, Value(a, "Ladder_Cutoff"));
    OnMessageThread([&] {
        ASSERT_TRUE(a->GetUndoSystem()->CanUndo());
        a->GetUndoSystem()->Undo();
        EXPECT_EQ(presets->GetCurrentPreset().mId.mName, nameBefore);
    });
    EXPECT_FLOAT_EQ(Value(a, "Ladder_Cutoff"), before);
}

namespace
{
/// The last value the simulated synthesizer received for one NRPN number (-1 before any).
class NrpnWatch
{
public:
    NrpnWatch(Simulator::SimulatorCore& core, int number) : mCore(core), mNumber(number)
    {
        mCore.SetLogger([this](const std::string& line) { Take(line); });
    }
    ~NrpnWatch() { mCore.SetLogger(nullptr); }
    int Last() const
    {
        std::lock_guard<std::mutex> guard(mLock);
        return mLast;
    }
    /// Every value received for the number watched (or for `number`), in order.
    std::vector<int> All(int number = -1) const
    {
        std::lock_guard<std::mutex> guard(mLock);
        std::vector<int> values;
        for (const auto& [received, value] : mReceived)
            if (received == (number == -1 ? mNumber : number))
                values.push_back(value);
        return values;
    }

private:
    // "IN  B0 <controller> <value>": 63/62 select the number, 26 then 06 carry the value.
    void Take(const std::string& line)
    {
        unsigned status = 0, controller = 0, value = 0;
        if (std::sscanf(line.c_str(), "IN  %2x %2x %2x", &status, &controller, &value) != 3 || (status & 0xF0) != 0xB0)
            return;
        std::lock_guard<std::mutex> guard(mLock);
        if (controller == 0x63)
            mSelected = static_cast<int>(value) << 7 | (mSelected & 0x7F);
        else if (controller == 0x62)
            mSelected = (mSelected & ~0x7F) | static_cast<int>(value);
        else if (controller == 0x26)
            mLow = static_cast<int>(value);
        else if (controller == 0x06)
        {
            mReceived.emplace_back(mSelected, static_cast<int>(value) << 7 | mLow);
            if (mSelected == mNumber)
                mLast = mReceived.back().second;
        }
    }

    Simulator::SimulatorCore& mCore;
    const int mNumber;
    mutable std::mutex mLock;
    int mSelected = -1;
    int mLow = 0;
    int mLast = -1;
    std::vector<std::pair<int, int>> mReceived; ///< (number, value)
};

/// A host's component handler that takes every edit: the host parameters' values (the morph
/// position among them) reach the processors, as they do in a host, also while no block runs.
class AcceptingHost : public Steinberg::Vst::IComponentHandler
{
public:
    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue) override
    {
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
    {
        QUERY_INTERFACE(iid, obj, Steinberg::FUnknown::iid, Steinberg::Vst::IComponentHandler)
        QUERY_INTERFACE(iid, obj, Steinberg::Vst::IComponentHandler::iid, Steinberg::Vst::IComponentHandler)
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

/// An AcceptingHost handed to a controller for the scope (on the message thread, by `run`) and
/// taken back however the test ends (a failed ASSERT returns early).
class HandedHost
{
public:
    using Run = std::function<void(const std::function<void()>&)>;
    HandedHost(QuartonyxController* controller, Run run) : mController(controller), mRun(std::move(run))
    {
        mRun([this] { mController->setComponentHandler(&mHost); });
    }
    ~HandedHost()
    {
        mRun([this] { mController->setComponentHandler(nullptr); });
    }
    HandedHost(const HandedHost&) = delete;
    HandedHost& operator=(const HandedHost&) = delete;

private:
    QuartonyxController* mController;
    Run mRun;
    AcceptingHost mHost;
};

/// A user's drag of a knob of slot 12 from `from` to `to` in two moves, as a step of its own.
void DragAsOneStep(QuartonyxController* a, uint32_t id, float from, float to)
{
    a->GetUndoSystem()->EndTransaction(false);
    a->BeginParamEdit(12, id);
    a->SetParamValue(12, id, (from + to) / 2.0f);
    a->SetParamValue(12, id, to);
    a->EndParamEdit(12, id);
    a->GetUndoSystem()->EndTransaction(false);
}
} // namespace

// The synthesizer's cutoff knob (layer A, NRPN 24) turned while the panel drags the same knob:
// one step of the history holds the drag (the current value, which sets the layer) and the
// knob's own change of the layer. Its undo gives the layer back, then the current value, which
// sets the layer again; its redo the same in the order the edits ended. The synthesizer hears
// only where each step ends: the cutoff from before the drag, then the drag's end, no value
// passed on the way.
TEST_F(SynthControllerTest, AnUndoOrRedoStepReachesTheSynthesizerOnlyWithTheValuesItEndsOn)
{
    QuartonyxController* a = OpenActiveConnected();
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(WaitFor([&] { return a->GetOutputMidiManager()->IsNrpnSendingAllowed(); }, 3000));
    ASSERT_FLOAT_EQ(Value(a, "Morph"), 0.0f) << "layer A takes the whole drag";
    NrpnWatch cutoff(*mSynth.core, 24);
    ASSERT_EQ(mSynth.Command("knob 24 4000"), "ok");
    ASSERT_TRUE(WaitFor([&] { return WrapperLib::NormalisedTo14Bit(Value(a, "Steiner_Cutoff_A")) == 4000; }, 4000));
    const uint32_t current = Id(a, "Steiner_Cutoff");
    const uint16_t dragEnd = WrapperLib::NormalisedTo14Bit(0.35f);
    OnMessageThread([&] {
        // The drag is a step of its own, whatever the time since the knob's.
        a->GetUndoSystem()->EndTransaction(false);
        a->BeginParamEdit(12, current);
        a->SetParamValue(12, current, 0.3f);
    });
    ASSERT_TRUE(WaitFor([&] { return cutoff.Last() == WrapperLib::NormalisedTo14Bit(0.3f); }, 2000));
    ASSERT_EQ(mSynth.Command("knob 24 12000"), "ok");
    ASSERT_TRUE(WaitFor([&] { return WrapperLib::NormalisedTo14Bit(Value(a, "Steiner_Cutoff_A")) == 12000; }, 4000));
    OnMessageThread([&] {
        a->SetParamValue(12, current, 0.35f);
        a->EndParamEdit(12, current);
    });
    ASSERT_TRUE(WaitFor([&] { return cutoff.Last() == dragEnd; }, 2000));

    struct Step
    {
        bool undo;
        int endsOn;
    };
    for (const Step& step : {Step {true, 4000}, Step {false, dragEnd}})
    {
        SCOPED_TRACE(step.undo ? "undo" : "redo");
        const size_t before = cutoff.All().size();
        OnMessageThread([&] { step.undo ? a->GetUndoSystem()->Undo() : a->GetUndoSystem()->Redo(); });
        // Two keep-alive pings after the step (NRPN 16000, queued once a second behind what
        // was queued before): what the step sent has arrived by then.
        const size_t pings = cutoff.All(16000).size();
        EXPECT_TRUE(WaitFor([&] { return cutoff.All().size() > before && cutoff.All(16000).size() >= pings + 2; }, 5000));
        const std::vector<int> all = cutoff.All();
        const std::vector<int> sent(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        EXPECT_EQ(sent, std::vector<int>({step.endsOn})) << "the synthesizer heard a value the step passed on its way";
        EXPECT_EQ(WrapperLib::NormalisedTo14Bit(Value(a, "Steiner_Cutoff_A")), step.endsOn);
        EXPECT_EQ(a->GetOutputMidiManager()->GetHeldUndoStepCount(), 0u);
    }
}

// With no synthesizer the link moves the layers of a dragged knob as the processor of the
// instance that holds it does, each by the weight the morph position gives it (as far as their
// range lets them). The drag's undo gives back the sound from before it, both layers
// as they were, whatever the morph position: at morph 100 % the knob reads its value from before
// the drag, not the dragged one. Its redo gives the drag back, layers included. Each step's
// values hold as it leaves them and once the processors' output since has been delivered (the
// processors' tick, which a user's next move always comes after): the editor processor, told the
// host's parameters through the host, derives the knob's value as the link does.
TEST_F(SynthControllerTest, AnUndoneDragWithNoSynthesizerGivesBothLayersBack)
{
    QuartonyxController* a = Open();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->GetInstanceState(), InstanceState::ActiveConnected);
    // A host that takes the edits, as a user's does: without one no edit of a host parameter (the
    // morph position, the knob) reaches the processors, and the editor processor's report of the
    // knob, at the morph position it last heard of, would replace the link's at its next tick.
    const HandedHost host(a, [&](const std::function<void()>& call) { OnMessageThread(call); });
    const uint32_t current = Id(a, "Steiner_Cutoff");
    const auto deliverProcessorOutput = [&] { OnMessageThread([&] { a->GetProcessors().DataManager()->OnTimer(); }); };
    // The knob and its layers as a step leaves them, then once the processors' output is in.
    const auto expectValues = [&](const std::string& step, float knob, float layerA, float layerB) {
        for (const bool delivered : {false, true})
        {
            SCOPED_TRACE(step + (delivered ? ", the processors' output delivered" : ", as the step left it"));
            if (delivered)
                deliverProcessorOutput();
            EXPECT_NEAR(Value(a, "Steiner_Cutoff"), knob, 1e-4f);
            EXPECT_NEAR(Value(a, "Steiner_Cutoff_A"), layerA, 1e-4f) << "layer A";
            EXPECT_NEAR(Value(a, "Steiner_Cutoff_B"), layerB, 1e-4f) << "layer B";
        }
    };
    struct Case
    {
        float morph;
        float layerB; ///< set before the drag; negative: the Init value
        float dragged;
    };
    const Case cases[] = {
        {0.0f, -1.0f, 0.7f},  // the Init cutoff dragged down at morph 0
        {1.0f, -1.0f, 0.6f},  // at morph 100 %
        {0.5f, 0.4f, 0.9f},   // layers apart, between them
        {0.5f, 0.1f, 0.05f},  // layer B meets the end of its range on the way
        {0.25f, 0.9f, 0.2f},  // both move, A by three times B's share
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("morph " + std::to_string(c.morph) + ", dragged to " + std::to_string(c.dragged));
        Set(a, "Morph", c.morph, 12);
        if (c.layerB >= 0.0f)
            Set(a, "Steiner_Cutoff_B", c.layerB, 12);
        deliverProcessorOutput();
        const float layerA = Value(a, "Steiner_Cutoff_A");
        const float layerB = Value(a, "Steiner_Cutoff_B");
        const float before = Value(a, "Steiner_Cutoff");
        OnMessageThread([&] { DragAsOneStep(a, current, before, c.dragged); });
        ASSERT_NEAR(Value(a, "Steiner_Cutoff"), c.dragged, 1e-4f);
        const float draggedA = Value(a, "Steiner_Cutoff_A");
        const float draggedB = Value(a, "Steiner_Cutoff_B");
        ASSERT_TRUE(draggedA != layerA || draggedB != layerB) << "the drag moved no layer";
        expectValues("drag", c.dragged, draggedA, draggedB);
        OnMessageThread([&] {
            ASSERT_TRUE(a->GetUndoSystem()->CanUndo());
            a->GetUndoSystem()->Undo();
        });
        expectValues("undo: the sound from before the drag", before, layerA, layerB);
        OnMessageThread([&] {
            ASSERT_TRUE(a->GetUndoSystem()->CanRedo());
            a->GetUndoSystem()->Redo();
        });
        expectValues("redo: the drag", c.dragged, draggedA, draggedB);
        OnMessageThread([&] { a->GetUndoSystem()->Undo(); });
        // Morph 100 % is layer B alone: the one from before the drag, not the dragged value.
        Set(a, "Morph", 1.0f, 12);
        expectValues("undone again, at morph 100 %", layerB, layerA, layerB);
    }
}

// With the synthesizer the link moves the layers of a dragged knob as its processor does, each
// by the weight the morph position gives it; where one meets the end of its range on the way the
// other makes up for it. The drag's undo gives back both layers as they were, on the panel and in
// the synthesizer, not layers worked out again from the knob's value (between morph 0 and 1 a
// layer clamped on the way comes back elsewhere); its redo gives the dragged layers back.
TEST_F(SynthControllerTest, AnUndoneDragWithTheSynthesizerGivesBothLayersBackToItToo)
{
    QuartonyxController* a = OpenActiveConnected();
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(WaitFor([&] { return a->GetOutputMidiManager()->IsNrpnSendingAllowed(); }, 3000));
    // Without a host the morph position never reaches the editor processor, whose reports of a
    // layer's change would then give the knob the morph of another position.
    const HandedHost host(a, [&](const std::function<void()>& call) { OnMessageThread(call); });
    const PresetConverter* converter = a->GetQuartonyxBrowser()->GetPresetConverter();
    ASSERT_TRUE(converter != nullptr && converter->IsMapComplete());
    const auto nrpnOf = [&](const std::string& name) {
        for (const auto& [nrpn, mapped] : converter->GetParameterMap())
            if (mapped == name)
                return static_cast<int>(nrpn);
        return -1;
    };
    const int nrpnA = nrpnOf("Steiner_Cutoff_A");
    const int nrpnB = nrpnOf("Steiner_Cutoff_B");
    ASSERT_TRUE(nrpnA >= 0 && nrpnB >= 0);
    // The synthesizer's edit buffer holds both layers' words, within a step of rounding.
    const auto holds = [&](float layerA, float layerB) {
        const auto near = [](const std::string& peeked, float layer) {
            return std::abs(std::atoi(peeked.c_str()) - static_cast<int>(WrapperLib::NormalisedTo14Bit(layer))) <= 1;
        };
        return near(mSynth.Command("peek " + std::to_string(nrpnA)), layerA) &&
               near(mSynth.Command("peek " + std::to_string(nrpnB)), layerB);
    };
    const auto held = [&] {
        return "the synthesizer holds A " + mSynth.Command("peek " + std::to_string(nrpnA)) + ", B " +
               mSynth.Command("peek " + std::to_string(nrpnB));
    };
    const uint32_t current = Id(a, "Steiner_Cutoff");
    struct Case
    {
        const char* what;
        float morph, layerA, layerB, dragged;
    };
    const Case cases[] = {
        {"A meets the top on the way up", 0.37f, 0.9f, 0.2f, 0.75f},
        {"B meets the bottom on the way down", 0.37f, 0.8f, 0.05f, 0.4f},
        {"B meets the top, near morph 100 %", 0.8f, 0.3f, 0.95f, 0.95f},
        {"neither meets an end", 0.37f, 0.5f, 0.4f, 0.55f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Set(a, "Morph", c.morph, 12);
        Set(a, "Steiner_Cutoff_A", c.layerA, 12);
        Set(a, "Steiner_Cutoff_B", c.layerB, 12);
        ASSERT_TRUE(WaitFor([&] { return holds(c.layerA, c.layerB); }, 4000)) << held();
        const float before = Value(a, "Steiner_Cutoff");
        ASSERT_NEAR(before, Processor::QuartonyxEditor::MorphLayers(c.layerA, c.layerB, c.morph), 1e-5f);
        OnMessageThread([&] { DragAsOneStep(a, current, before, c.dragged); });
        ASSERT_NEAR(Value(a, "Steiner_Cutoff"), c.dragged, 1e-4f);
        const float draggedA = Value(a, "Steiner_Cutoff_A");
        const float draggedB = Value(a, "Steiner_Cutoff_B");
        ASSERT_TRUE(WaitFor([&] { return holds(draggedA, draggedB); }, 4000)) << "the drag: " << held();

        OnMessageThread([&] {
            ASSERT_TRUE(a->GetUndoSystem()->CanUndo());
            a->GetUndoSystem()->Undo();
        });
        EXPECT_FLOAT_EQ(Value(a, "Steiner_Cutoff"), before);
        EXPECT_FLOAT_EQ(Value(a, "Steiner_Cutoff_A"), c.layerA) << "layer A worked out again, not given back";
        EXPECT_FLOAT_EQ(Value(a, "Steiner_Cutoff_B"), c.layerB) << "layer B worked out again, not given back";
        EXPECT_TRUE(WaitFor([&] { return holds(c.layerA, c.layerB); }, 4000)) << "the undo: " << held();

        OnMessageThread([&] {
            ASSERT_TRUE(a->GetUndoSystem()->CanRedo());
            a->GetUndoSystem()->Redo();
        });
        EXPECT_NEAR(Value(a, "Steiner_Cutoff"), c.dragged, 1e-4f);
        EXPECT_FLOAT_EQ(Value(a, "Steiner_Cutoff_A"), draggedA);
        EXPECT_FLOAT_EQ(Value(a, "Steiner_Cutoff_B"), draggedB);
        EXPECT_TRUE(WaitFor([&] { return holds(draggedA, draggedB); }, 4000)) << "the redo: " << held();
        // The next case's edits are steps of their own.
        OnMessageThread([&] { a->GetUndoSystem()->EndTransaction(false); });
    }
}

// The host's automation of the knob, with no synthesizer, moves the layers as a drag does but is
// no step of the history: nothing of it, layers included, is there to undo.
TEST_F(SynthControllerTest, HostAutomationWithNoSynthesizerMakesNoUndoStep)
{
    QuartonyxController* a = Open();
    ASSERT_NE(a, nullptr);
    const float layerA = Value(a, "Steiner_Cutoff_A");
    OnMessageThread([&] { ASSERT_FALSE(a->GetUndoSystem()->CanUndo()); });
    Set(a, "Steiner_Cutoff", 0.3f, 0);
    ASSERT_NE(Value(a, "Steiner_Cutoff_A"), layerA) << "the automation did not move the layer";
    OnMessageThread([&] { EXPECT_FALSE(a->GetUndoSystem()->CanUndo()); });
}

// With no synthesizer a keyboard knob learnt to a morphed knob (VCO 1 Pulse Width) moves its
// layers as the host's automation of it does, an absolute knob (its position, no pick-up) and a
// relative one (a "+1": a step of a 127th) alike: Morph moved away and back gives the knob's
// value again, from the layers. The knob's edit, with the host's MIDI origin, once moved the
// panel's value alone, the layers left to the editor processor (which derives them only in a
// block, and not within its hold-off after a write of them): Morph moved away gave the layers'
// old blend back. No block runs here. At Morph 0.5 both
// layers take the whole change (the same split as beside the synthesizer); at Morph 0 layer A
// is the value.
TEST_F(SynthControllerTest, WithNoSynthesizerALearntKnobMovesTheLayersAsTheHostsAutomation)
{
    QuartonyxController* a = Open();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->GetInstanceState(), InstanceState::ActiveConnected);
    const HandedHost host(a, [&](const std::function<void()>& call) { OnMessageThread(call); });
    const uint32_t width = Id(a, "Vco1_Pw");
    const uint32_t first = WrapperLib::InstrumentParamDescArray::GetFirstMIDICCHelperVstIndex(a->GetSlotInstrument(0));
    ASSERT_NE(first, WrapperLib::kNoParamId);
    const uint32_t helper = first + 74; // controller 74 on channel 1
    OnMessageThread([&] {
        a->SetGlobalTakeoverMode(JuceKorvaneLib::kTakeoverNone);
        ASSERT_TRUE(a->SetMIDICCAssigned(static_cast<int32_t>(width), 74, 0, false, true));
    });
    enum class By
    {
        Automation,
        AbsoluteKnob,
        RelativeKnob
    };
    struct Case
    {
        const char* what;
        By by;
        float morph;
        int position; ///< the knob's (0..127): a relative one's 65 is "+1", 66 "+2"
        float edited; ///< the value the edit gives, from A 0.2 and B 0.6
    };
    // Each knob case sends another position than the one before: the host hands a controller's
    // message as a change of its helper parameter.
    const Case cases[] = {
        {"the host's automation at Morph 0", By::Automation, 0.0f, 0, 60.0f / 127.0f},
        {"the host's automation at Morph 0.5", By::Automation, 0.5f, 0, 60.0f / 127.0f},
        {"an absolute knob at Morph 0", By::AbsoluteKnob, 0.0f, 60, 60.0f / 127.0f},
        {"an absolute knob at Morph 0.5", By::AbsoluteKnob, 0.5f, 70, 70.0f / 127.0f},
        {"a relative knob at Morph 0", By::RelativeKnob, 0.0f, 65, 0.2f + 1.0f / 127.0f},
        {"a relative knob at Morph 0.5", By::RelativeKnob, 0.5f, 66, 0.4f + 2.0f / 127.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        OnMessageThread([&] { a->SetCCRelative(c.by == By::RelativeKnob, 74, 0, false); });
        Set(a, "Morph", c.morph, 12);
        Set(a, "Vco1_Pw_A", 0.2f, 12);
        Set(a, "Vco1_Pw_B", 0.6f, 12);
        OnMessageThread([&] { a->GetProcessors().DataManager()->OnTimer(); });
        ASSERT_NEAR(Value(a, "Vco1_Pw"), Processor::QuartonyxEditor::MorphLayers(0.2f, 0.6f, c.morph), 1e-5f);
        if (c.by == By::Automation)
            Set(a, "Vco1_Pw", c.edited, 0);
        else
            OnMessageThread([&] {
                const float position = static_cast<float>(c.position) / 127.0f;
                ASSERT_EQ(a->setParamNormalized(helper, position), Steinberg::kResultOk);
            });
        ASSERT_NEAR(Value(a, "Vco1_Pw"), c.edited, 1e-4f) << "the edit did not reach the knob";
        const float layerA = Value(a, "Vco1_Pw_A");
        const float layerB = Value(a, "Vco1_Pw_B");
        EXPECT_NEAR(Processor::QuartonyxEditor::MorphLayers(layerA, layerB, c.morph), c.edited, 1e-4f)
            << "the layers (A " << layerA << ", B " << layerB << ") do not give the edited value";
        if (c.morph == 0.5f)
        {
            EXPECT_NEAR(layerA, 0.2f + (c.edited - 0.4f), 1e-4f);
            EXPECT_NEAR(layerB, 0.6f + (c.edited - 0.4f), 1e-4f);
        }
        Set(a, "Morph", c.morph == 0.0f ? 1.0f : 0.0f, 12);
        Set(a, "Morph", c.morph, 12);
        OnMessageThread([&] { a->GetProcessors().DataManager()->OnTimer(); });
        EXPECT_NEAR(Value(a, "Vco1_Pw"), c.edited, 1e-4f) << "Morph moved away and back lost the edit";
    }
}

// A menu choice of a layer (LFO 1 Sync's "Tempo Sync", NRPN 59) reaches the synthesizer through
// the links' queue; its undo and redo reach it as well.
TEST_F(SynthControllerTest, AnUndoneMenuChoiceLeavesTheSynthesizerAsBefore)
{
    QuartonyxController* a = OpenActiveConnected();
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(WaitFor([&] { return a->GetOutputMidiManager()->IsNrpnSendingAllowed(); }, 3000));
    ASSERT_FLOAT_EQ(Value(a, "Lfo1_Sync_A"), 0.0f) << "the synthesizer's sound is free running";
    NrpnWatch sync(*mSynth.core, 59);
    Set(a, "Lfo1_Sync_A", 1.0f, 12);
    // The second item of two: the whole of the word's positive fraction, 8191 of 14 bits.
    ASSERT_TRUE(WaitFor([&] { return sync.Last() == 8191; }, 2000)) << "the choice did not reach the synthesizer";
    OnMessageThread([&] {
        ASSERT_TRUE(a->GetUndoSystem()->CanUndo());
        a->GetUndoSystem()->Undo();
    });
    EXPECT_FLOAT_EQ(Value(a, "Lfo1_Sync_A"), 0.0f);
    EXPECT_TRUE(WaitFor([&] { return sync.Last() == 0; }, 2000)) << "the undo did not reach the synthesizer";
    OnMessageThread([&] { a->GetUndoSystem()->Redo(); });
    EXPECT_TRUE(WaitFor([&] { return sync.Last() == 8191; }, 2000)) << "the redo did not reach the synthesizer";
}

// A value means the same to both sides whichever way it travels: a knob, a switch, a list of each
// layer and a signed knob, set in the plug-in, reach the synthesizer's word by NRPN, and the
// synthesizer's preset reads back as that value (a list on its item); the synthesizer's NRPN of
// that value sets the plug-in's parameter to it; and the word the plug-in writes into a preset for
// the value holds that NRPN's 14 bits, so the synthesizer's NRPN of that word gives the value too.
TEST_F(SynthControllerTest, AValueMeansTheSameByNrpnAndInTheSynthesizersPreset)
{
    QuartonyxController* a = OpenActiveConnected();
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(WaitFor([&] { return a->GetOutputMidiManager()->IsNrpnSendingAllowed(); }, 3000));
    const PresetConverter* converter = a->GetQuartonyxBrowser()->GetPresetConverter();
    ASSERT_TRUE(converter != nullptr && converter->IsMapComplete());
    struct Case
    {
        const char* name;
        int nrpn;
        float value;
        float away; ///< another value, set before the synthesizer's NRPN comes
    };
    const Case cases[] = {
        {"AudioMods_Sync_A", 10, 1.0f, 0.0f},             // "Osc Sync" On
        {"AudioMods_Sync_A", 10, 0.0f, 1.0f},             // Off
        {"Steiner_Slope_A", 27, 1.0f / 3.0f, 1.0f},       // "Steiner Mode" Band Pass
        {"Steiner_Slope_B", 1051, 2.0f / 3.0f, 0.0f},     // High Pass
        {"Steiner_Slope_A", 27, 1.0f, 0.0f},              // Notch
        {"Master_BendRange_A", 74, 0.5f, 1.0f},           // 12 of 0 .. 24
        {"Lfo1_Polarity_A", 25, 1.0f, 0.0f},              // a switch of the LFOs
        {"Steiner_Cutoff_A", 24, 0.3f, 0.9f},             // a knob
        {"Steiner_Resonance_B", 1050, 0.75f, 0.1f},       // a knob of layer B
        {"Vco1_SawTriMix_A", 1, 0.25f, 0.8f},             // a signed knob: -50 %
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.value));
        ASSERT_EQ(converter->GetParameterMap().at(static_cast<uint32_t>(c.nrpn)), c.name);
        const uint32_t id = Id(a, c.name);
        const auto& descriptor = a->GetParamDescriptor(id);
        // A list comes back on its item, a knob within one of 16383 steps.
        const float tolerance = descriptor.mIsDiscrete ? 1e-3f : 1.0f / 16383.0f + 1e-6f;
        const int offset = Simulator::NrpnMap::WordOffset(c.nrpn);
        ASSERT_GE(offset, 0);

        // The plug-in's edit: its NRPN sets the synthesizer's word, which its preset reads as the value.
        int sent = -1;
        {
            NrpnWatch watch(*mSynth.core, c.nrpn);
            // What the synthesizer holds of the parameter once the NRPN `other` has gone: the NRPN
            // it last received, when its word holds it.
            const auto received = [&](int other) {
                const int last = watch.Last();
                const auto data = mSynth.Slot(127, 127).data;
                const auto word = static_cast<uint16_t>(data[static_cast<std::size_t>(offset)] |
                                                        data[static_cast<std::size_t>(offset) + 1] << 8);
                return last >= 0 && last != other && static_cast<int>(word >> 2) == last ? last : -1;
            };
            Set(a, c.name, c.away, 12);
            int away = -1;
            ASSERT_TRUE(WaitFor([&] { return (away = received(-1)) >= 0; }, 2000)) << "no NRPN for the other value";
            Set(a, c.name, c.value, 12);
            ASSERT_TRUE(WaitFor([&] { return (sent = received(away)) >= 0; }, 2000))
                << "the edit did not reach the synthesizer";
        }
        const auto edit = mSynth.Slot(127, 127).data;
        JuceKorvaneLib::PresetData fetched;
        converter->HardwareToPresetData(edit.data(), edit.size(), "", fetched);
        ASSERT_EQ(fetched.mValues.count(c.name), 1u);
        EXPECT_NEAR(fetched.mValues.at(c.name), c.value, tolerance) << "the synthesizer's preset, NRPN " << sent;

        // The synthesizer's NRPN of what it holds sets the plug-in's parameter to the value.
        Set(a, c.name, c.away, 12);
        ASSERT_EQ(mSynth.Command("knob " + std::to_string(c.nrpn) + " " + std::to_string(sent)), "ok");
        EXPECT_TRUE(WaitFor([&] { return std::abs(a->GetParamFloatValue(id) - c.value) <= tolerance; }, 2000))
            << "the synthesizer's NRPN " << sent << " reads " << Value(a, c.name);

        // The plug-in's preset word holds the NRPN's 14 bits (within a step of rounding): the
        // synthesizer's NRPN of it is the value as well.
        JuceKorvaneLib::PresetData preset;
        preset.mValues[c.name] = c.value;
        std::vector<uint8_t> bytes;
        std::string sequence;
        std::string error;
        ASSERT_TRUE(converter->PresetDataToHardware(preset, bytes, sequence, "", error)) << error;
        const auto word = static_cast<uint16_t>(bytes[static_cast<std::size_t>(offset)] |
                                                bytes[static_cast<std::size_t>(offset) + 1] << 8);
        EXPECT_LE(std::abs(static_cast<int>(word >> 2) - sent), 1) << "word " << word << ", NRPN " << sent;
        Set(a, c.name, c.away, 12);
        ASSERT_EQ(mSynth.Command("knob " + std::to_string(c.nrpn) + " " + std::to_string(word >> 2)), "ok");
        EXPECT_TRUE(WaitFor([&] { return std::abs(a->GetParamFloatValue(id) - c.value) <= tolerance; }, 2000))
            << "the synthesizer's NRPN of word " << word << " reads " << Value(a, c.name);
    }
}

// Connect brings the synthesizer's sound in. An instance nobody has touched starts its history
// there: undo has nothing to take back, and an edit right after Connect is the first step. What
// the user made before the synthesizer was there (Connect pressed without it, or before Connect)
// is not lost: the synthesizer's sound came in as one step, whose undo gives the user's sound
// back on the panel, with its "*", and to the synthesizer; its redo the synthesizer's again.
namespace
{
struct ConnectCase
{
    const char* name;
    bool edited;
    bool connectFirst; ///< Connect pressed while no synthesizer is there, which comes later
};

class SynthConnectHistoryTest : public SynthControllerTest, public ::testing::WithParamInterface<ConnectCase>
{
};
} // namespace

TEST_P(SynthConnectHistoryTest, ConnectingKeepsWhatTheUserMadeBeforeAsOneUndoStep)
{
    const ConnectCase& c = GetParam();
    HardwareTest::InProcessSynth& synth = mSynth;
    // The synthesizer's edit buffer holds VCO 1 Pulse Width at 2548 of 16383; the user's edit
    // is 75 % (12287 or 12288).
    constexpr int kSynthWord = 2548;
    constexpr int kEditWord = 12287;
    const float synthSound = static_cast<float>(kSynthWord) / 16383.0f;
    // What the synthesizer's edit buffer holds is the word, within a step of rounding.
    const auto holds = [&](int word) { return std::abs(std::atoi(synth.Command("peek 3").c_str()) - word) <= 1; };
    QuartonyxController* a = Open();
    ASSERT_NE(a, nullptr);
    JuceKorvaneLib::IPresetManager* presets = a->GetPresetManager();
    ASSERT_NE(presets, nullptr);
    ASSERT_EQ(synth.Command("poke 3 " + std::to_string(kSynthWord)), "ok");
    if (c.connectFirst)
    {
        Set(a, "Activate Instance", 1.0f, 11);
        ASSERT_EQ(a->GetInstanceState(), InstanceState::ActiveDisconnected) << "no synthesizer yet";
    }
    if (c.edited)
    {
        Set(a, "Vco1_Pw", 0.75f, 12);
        bool recorded = false;
        OnMessageThread([&] { recorded = a->GetUndoSystem()->CanUndo(); });
        ASSERT_TRUE(recorded) << "the edit before the synthesizer is a step";
    }
    ASSERT_TRUE(synth.Connect());
    if (!c.connectFirst)
        Set(a, "Activate Instance", 1.0f, 11);
    ASSERT_TRUE(WaitFor([&] { return a->GetInstanceState() == InstanceState::ActiveConnected; }, 4000));
    ASSERT_TRUE(WaitFor([&] { return a->IsStartupExchangeDone(); }, 4000));
    ASSERT_EQ(a->GetStartupMode(), 1) << "the synthesizer's sound was read";
    EXPECT_NEAR(Value(a, "Vco1_Pw"), synthSound, 1e-3f) << "the panel shows the synthesizer's sound";
    // The exchange's write-back of the fetched sound has ended before the steps below.
    ASSERT_TRUE(a->GetQuartonyxBrowser()->GetEditBufferWriter().WaitUntilIdle(std::chrono::milliseconds(4000)));
    if (c.edited)
    {
        OnMessageThread([&] {
            EXPECT_FALSE(presets->IsModified()) << "the synthesizer's sound as it came";
            ASSERT_TRUE(a->GetUndoSystem()->CanUndo()) << "the user's sound before Connect is lost";
            a->GetUndoSystem()->Undo();
        });
        EXPECT_NEAR(Value(a, "Vco1_Pw"), 0.75f, 1e-3f) << "one undo gives the user's edit back";
        OnMessageThread([&] { EXPECT_TRUE(presets->IsModified()) << "with its mark"; });
        EXPECT_TRUE(WaitFor([&] { return holds(kEditWord); }, 4000))
            << "the synthesizer holds " << synth.Command("peek 3") << ", not the user's edit";
        OnMessageThread([&] {
            ASSERT_TRUE(a->GetUndoSystem()->CanRedo());
            a->GetUndoSystem()->Redo();
        });
        EXPECT_NEAR(Value(a, "Vco1_Pw"), synthSound, 1e-3f) << "redo gives the synthesizer's sound again";
        EXPECT_TRUE(WaitFor([&] { return holds(kSynthWord); }, 4000))
            << "the synthesizer holds " << synth.Command("peek 3");
    }
    else
        OnMessageThread([&] {
            EXPECT_FALSE(a->GetUndoSystem()->CanUndo()) << "the history starts at the synthesizer's sound";
            EXPECT_FALSE(a->GetUndoSystem()->CanRedo());
            EXPECT_EQ(a->GetUndoSystem()->GetTransactionCount(), 0u);
        });
    // An edit right after Connect (or the redo) is a step of its own: its undo goes back to the
    // synthesizer's sound.
    ASSERT_TRUE(WaitFor([&] { return a->GetUndoSystem()->WillStartNewTransaction(); }, 4000));
    Set(a, "Vco1_Pw", 0.8f, 12);
    OnMessageThread([&] {
        ASSERT_TRUE(a->GetUndoSystem()->CanUndo()) << "an edit right after Connect is a step";
        a->GetUndoSystem()->Undo();
        EXPECT_EQ(a->GetUndoSystem()->CanUndo(), c.edited) << "only the user's own sound lies before";
    });
    EXPECT_NEAR(Value(a, "Vco1_Pw"), synthSound, 1e-3f) << "undo goes back to the synthesizer's sound";
}

INSTANTIATE_TEST_SUITE_P(BeforeTheSynthesizer, SynthConnectHistoryTest,
                         ::testing::Values(ConnectCase {"NothingEditedThenConnect", false, false},
                                           ConnectCase {"NothingEditedConnectThenTheSynthesizer", false, true},
                                           ConnectCase {"EditedThenConnect", true, false},
                                           ConnectCase {"ConnectEditedThenTheSynthesizer", true, true}),
                         [](const ::testing::TestParamInfo<ConnectCase>& info) { return std::string(info.param.name); });

namespace
{
/// What the toolbar would show of the modified flag: the flag at the manager's last notice.
class ModifiedMark : public JuceKorvaneLib::IPresetManager::IListener
{
public:
    explicit ModifiedMark(JuceKorvaneLib::IPresetManager& presets) : mPresets(presets) { mPresets.AddListener(this); }
    ~ModifiedMark() override { mPresets.RemoveListener(this); }
    void OnPresetManagerStateChanged() override { mShown = mPresets.IsModified(); }
    void OnCurrentPresetChanged() override { mShown = mPresets.IsModified(); }
    void OnPresetManagerNotification() override { mShown = mPresets.IsModified(); }
    void OnCurrentPresetModified(const JuceKorvaneLib::PresetDataId&, int, int) override
    {
        mShown = mPresets.IsModified();
    }
    JuceKorvaneLib::IPresetManager& mPresets;
    bool mShown = false;
};
} // namespace

// The mark follows whether the sound differs from the loaded preset: undoing every edit gives
// the preset back unmarked, redoing marks it again, undoing a load gives back the mark of the
// sound before it; and what shows the mark is told each time.
TEST_F(SynthControllerTest, TheModifiedMarkFollowsTheUndoHistory)
{
    QuartonyxController* a = Open();
    ASSERT_NE(a, nullptr);
    JuceKorvaneLib::IPresetManager* presets = a->GetPresetManager();
    ASSERT_NE(presets, nullptr);
    std::unique_ptr<ModifiedMark> mark;
    OnMessageThread([&] {
        presets->SetCurrentPresetModified(false); // as a preset just loaded
        mark = std::make_unique<ModifiedMark>(*presets);
    });
    Set(a, "Vco1_Pw", 0.75f, 12);
    OnMessageThread([&] {
        ASSERT_TRUE(presets->IsModified());
        a->GetUndoSystem()->Undo();
        EXPECT_FALSE(presets->IsModified()) << "every edit undone: the loaded preset";
        EXPECT_FALSE(mark->mShown);
        a->GetUndoSystem()->Redo();
        EXPECT_TRUE(presets->IsModified());
        EXPECT_TRUE(mark->mShown);
    });
    const std::string file =
        std::string(QNX_SOURCE_DIR) + "/resources/library/Quartonyx Connect/Factory/Factory 3.0/Acid Line";
    OnMessageThread([&] { a->GetQuartonyxBrowser()->GetHooks().mRequestPresetLoad({file, false, 1, 48, 0, 0}); });
    ASSERT_TRUE(WaitFor(
        [&] { return presets->GetCurrentPreset().mId.mName == "Acid Line" && !presets->IsPresetLoading(); }, 4000));
    OnMessageThread([&] {
        ASSERT_TRUE(a->GetUndoSystem()->CanUndo());
        a->GetUndoSystem()->Undo();
        EXPECT_TRUE(presets->IsModified()) << "the sound before the load was edited";
        EXPECT_TRUE(mark->mShown) << "the mark shows it";
        mark.reset();
    });
}

// A preset the synthesizer reported (a program it loaded) and then edited stays modified when its
// last report is only announced again: by each opening of the editor (every value of the panel
// refreshed into the new view) or by a host handing the value back. Only a report that comes in
// from the synthesizer loads its edit buffer again, as an unmodified preset.
TEST_F(SynthControllerTest, AnAnnouncedAgainPresetReportLeavesTheEditedSoundModified)
{
    QuartonyxController* a = OpenActiveConnected();
    ASSERT_NE(a, nullptr);
    JuceKorvaneLib::IPresetManager* presets = a->GetPresetManager();
    QuartonyxPresetBrowserController* browser = a->GetQuartonyxBrowser();
    ASSERT_NE(presets, nullptr);
    ASSERT_NE(browser, nullptr);
    std::unique_ptr<ModifiedMark> mark;
    OnMessageThread([&] { mark = std::make_unique<ModifiedMark>(*presets); });
    const auto edited = [&](float pulseWidth) {
        Set(a, "Vco1_Pw", pulseWidth, 12);
        return WaitFor([&] { return presets->IsModified() && mark->mShown; }, 2000);
    };
    // The synthesizer loads its program 6 of bank 1 and reports it: the plug-in loads it.
    const auto loadedOnSynthesizer = [&] {
        EXPECT_EQ(mSynth.Command("load 0 5"), "ok");
        return WaitFor([&] { return !presets->IsModified() && !mark->mShown && !browser->IsReadingEditBuffer()
                                    && !presets->IsPresetLoading(); },
                       4000);
    };
    ASSERT_TRUE(edited(0.25f));
    ASSERT_TRUE(loadedOnSynthesizer()) << "the synthesizer's program was not loaded";
    int bank = -1;
    int program = -1;
    QuartonyxController::DecodePresetSlot(Value(a, "LoadingPreset"), bank, program);
    ASSERT_EQ(bank * 96 + program, 5) << "the report names the program";
    ASSERT_TRUE(edited(0.75f));
    const std::string name = presets->GetCurrentPreset().mId.mName;

    const uint32_t report = Id(a, "LoadingPreset");
    const std::pair<const char*, std::function<void()>> announcements[] = {
        {"the editor's opening", [&] { a->RefreshSlotParams(0, WrapperLib::kOriginController); }},
        {"the host handing the value back",
         [&] { a->SetParamValue(WrapperLib::kOriginHostAutomation, report, a->GetParamFloatValue(report)); }},
    };
    for (const auto& [what, announce] : announcements)
    {
        OnMessageThread(announce);
        // A read of the edit buffer that the announcement asked for runs on the writer before
        // this one, and its answer on the message thread before this one's.
        std::atomic<bool> read {false};
        OnMessageThread([&] { ASSERT_TRUE(browser->ReadEditBuffer([&](bool, JuceKorvaneLib::PresetData) { read = true; })); });
        ASSERT_TRUE(WaitFor([&] { return read.load() && !presets->IsPresetLoading(); }, 4000)) << what;
        OnMessageThread([&] {
            EXPECT_TRUE(presets->IsModified()) << what << " reloaded the synthesizer's sound";
            EXPECT_TRUE(mark->mShown) << what;
            EXPECT_EQ(presets->GetCurrentPreset().mId.mName, name) << what;
            EXPECT_NEAR(a->GetParamFloatValue(Id(a, "Vco1_Pw")), 0.75f, 1e-6f) << what;
        });
    }
    // The synthesizer reporting the same program again loads it again.
    EXPECT_TRUE(loadedOnSynthesizer()) << "a new report of the same program loads nothing";
    OnMessageThread([&] { mark.reset(); });
}

// A step is named by its control as the panel names it (a layer's menu "Steiner Mode A", not
// the parameter "Steiner_Slope_A"), its values as the readout shows them: an item, a number in
// the readout's precision with its unit.
TEST_F(SynthControllerTest, AStepIsNamedByItsControlWithItsValuesAsShown)
{
    QuartonyxController* a = Open();
    ASSERT_NE(a, nullptr);
    ASSERT_FLOAT_EQ(Value(a, "Steiner_Slope_A"), 0.0f);
    Set(a, "Steiner_Slope_A", 0.625f, 12);
    Set(a, "Vco1_Pw", 0.75f, 12);
    std::string name;
    OnMessageThread([&] {
        ASSERT_EQ(a->GetUndoSystem()->GetTransactionCount(), 1u) << "two edits at once are one step";
        name = a->GetUndoSystem()->GetTransactionName(1);
    });
    // The readout's format, with the readout's precision ("VCO 1 Pulse Width: 50 %").
    EXPECT_EQ(name, "Steiner Mode A: Low Pass > High Pass | VCO 1 Pulse Width: 50 % > 73 %") << name;
}

TEST_F(SynthControllerTest, AStoredPresetReloadsTheOpenMemoryViewAndEditsKeepAnUndoHistory)
{
    // The instance that holds the synthesizer: only it reads the memory.
    QuartonyxController* a = OpenActiveConnected();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->GetUndoSystem()->IsEnabled()) << "each edit is an undo step";
    EXPECT_TRUE(a->IsUndoEnabled()) << "a preset change is one undo step";

    QuartonyxHardwareController* memory = a->GetQuartonyxBrowser()->GetHardwareController();
    ASSERT_NE(memory, nullptr);
    ReloadCounter view;
    OnMessageThread([&] { memory->AddView(&view); });
    Set(a, "SavingPreset", 0.25f, 11);
    EXPECT_EQ(view.reloads, 0) << "no memory list open: nothing to read";

    // The memory is read on the librarian's worker; the view is rebuilt when the read is back.
    // Until the view has been rebuilt `count` times and no read runs, a minute at most.
    const auto settled = [&](int count) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool done = false;
        while (!done && std::chrono::steady_clock::now() < end)
            OnMessageThread([&] { done = view.reloads >= count && !memory->IsTransferRunning(); });
        return done;
    };
    OnMessageThread([&] { memory->SetPlaylist("Quartonyx"); });
    ASSERT_TRUE(settled(2)) << "shown unread, then as read";
    const int opened = view.reloads;
    Set(a, "SavingPreset", 0.5f, 11);
    ASSERT_TRUE(settled(opened + 1));
    EXPECT_EQ(view.reloads, opened + 1) << "the open list is read again, once";
    OnMessageThread([&] { memory->RemoveView(&view); });
}

namespace
{
/// The maker's standalone program as the host that initialises the controller.
class StandaloneHostApplication : public Steinberg::Vst::IHostApplication
{
public:
    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override
    {
        const std::string text = QuartonyxController::kStandaloneHostName;
        for (std::size_t i = 0; i <= text.size(); ++i)
            name[i] = static_cast<Steinberg::char16>(i < text.size() ? text[i] : 0);
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID, Steinberg::TUID, void** object) override
    {
        *object = nullptr;
        return Steinberg::kNotImplemented;
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Vst::IHostApplication::iid) ||
            Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid))
        {
            *object = this;
            return Steinberg::kResultOk;
        }
        *object = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};
} // namespace

// The session a host restores is what the user saved, in the maker's standalone program as in any
// host: the panel shows it and the synthesizer's edit buffer receives it, whether it comes before
// the start-up exchange (which then sends instead of fetching) or after the synthesizer's sound
// was fetched. Without a restored session the standalone program takes the synthesizer's sound.
TEST_F(SynthControllerTest, InTheStandaloneProgramARestoredSessionIsWhatThePanelShowsAndTheSynthesizerReceives)
{
    // The controller holds its host context until the fixture terminates it, after this body.
    static StandaloneHostApplication host;
    // Steiner Cutoff A is NRPN 24.
    const auto editBufferCutoff = [&] { return SynthValue(24); };
    const auto openStandalone = [&] {
        auto* c = new QuartonyxController();
        c->SetResourceFileNames("Quartonyx Connect");
        mControllers.push_back(c);
        EXPECT_EQ(c->initialize(&host), Steinberg::kResultOk);
        return c;
    };
    const auto stateWithCutoff = [&](QuartonyxController* c, float cutoff, Steinberg::MemoryStream& saved) {
        const float kept = Value(c, "Steiner_Cutoff_A");
        Set(c, "Steiner_Cutoff_A", cutoff, 2);
        OnMessageThread([&] { ASSERT_EQ(c->getState(&saved), Steinberg::kResultOk); });
        Set(c, "Steiner_Cutoff_A", kept, 2);
        saved.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
    };

    // Restored before the exchange: the exchange sends the session.
    QuartonyxController* a = openStandalone();
    EXPECT_EQ(a->GetInstanceState(), InstanceState::ActiveDisconnected) << "the standalone program's instance is active";
    const float first = 0.25f;
    const float second = 0.75f;
    Steinberg::MemoryStream early;
    Steinberg::MemoryStream late;
    stateWithCutoff(a, first, early);
    stateWithCutoff(a, second, late);
    EXPECT_EQ(a->setState(&early), Steinberg::kResultOk);
    EXPECT_NEAR(Value(a, "Steiner_Cutoff_A"), first, 1e-6f);
    ASSERT_TRUE(mSynth.Connect());
    ASSERT_TRUE(WaitFor([&] { return a->IsStartupExchangeDone(); }, 4000));
    EXPECT_EQ(a->GetStartupMode(), 2) << "the restored session was not sent";
    EXPECT_NEAR(Value(a, "Steiner_Cutoff_A"), first, 1e-6f) << "the synthesizer's sound replaced the session";
    EXPECT_TRUE(WaitFor([&] { return std::abs(editBufferCutoff() - first) < 1e-4f; }, 4000))
        << "the synthesizer holds " << editBufferCutoff();

    // Restored after the synthesizer's sound was fetched: the session is applied and sent.
    ASSERT_EQ(a->terminate(), Steinberg::kResultOk);
    mControllers.erase(std::find(mControllers.begin(), mControllers.end(), a));
    a->release();
    QuartonyxController* b = openStandalone();
    ASSERT_TRUE(mSynth.Connect());
    ASSERT_TRUE(WaitFor([&] { return b->IsStartupExchangeDone(); }, 4000))
        << "instance state " << static_cast<int>(b->GetInstanceState());
    ASSERT_EQ(b->GetStartupMode(), 1) << "without a session the synthesizer's sound is fetched";
    EXPECT_NEAR(Value(b, "Steiner_Cutoff_A"), first, 1e-4f);
    EXPECT_EQ(b->setState(&late), Steinberg::kResultOk);
    EXPECT_NEAR(Value(b, "Steiner_Cutoff_A"), second, 1e-6f) << "the saved session is not applied";
    EXPECT_TRUE(WaitFor([&] { return std::abs(editBufferCutoff() - second) < 1e-4f; }, 4000))
        << "the synthesizer holds " << editBufferCutoff();
    EXPECT_EQ(b->GetInstanceState(), InstanceState::ActiveConnected);
    EXPECT_TRUE(WaitFor([&] { return b->GetParamFloatValue(Id(b, "Instance State")) == 1.0f; }, 2000));
}

namespace
{
/// The instance state a saved state keeps ("" when it keeps none).
std::string SavedInstanceState(Steinberg::MemoryStream& saved)
{
    std::istringstream in(std::string(saved.getData(), static_cast<std::size_t>(saved.getSize())));
    Korvane::JuceKorvaneLib::PresetData read;
    Korvane::JuceKorvaneLib::ReadPresetDataFromStream(read, in);
    const auto entry = read.mTextValues.find(QuartonyxController::kStateInstanceState);
    return entry == read.mTextValues.end() ? std::string() : entry->second;
}
} // namespace

// A session saved where no synthesizer ever was is what the user made: restored by a plug-in host
// beside the synthesizer, its instance takes the synthesizer, whose edit buffer receives the
// session, whether it was saved before any Connect (the instance Inactive, nobody holding the
// synthesizer) or after a Connect that found none, and whether the synthesizer is found before
// the restore or after it. The state read back then says what the restored one said: active, or
// Inactive (a host that compares it with the one it restored finds no change).
TEST_F(SynthControllerTest, ASessionSavedWhereNoSynthesizerWasIsWhatTheSynthesizerTakesOnItsRestore)
{
    struct Case
    {
        const char* saved;
        bool connectedBeforeSaving;
        bool foundBeforeRestore;
        float cutoff;
    };
    const Case cases[] = {
        {"before any Connect", false, false, 0.2f},
        {"before any Connect", false, true, 0.3f},
        {"after a Connect that found no synthesizer", true, false, 0.4f},
        {"after a Connect that found no synthesizer", true, true, 0.6f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("saved ") + c.saved +
                     (c.foundBeforeRestore ? ", restored beside the synthesizer found" : ", restored before the synthesizer is found"));
        ASSERT_TRUE(mSynth.Disconnect());
        QuartonyxController* saver = Open();
        ASSERT_NE(saver, nullptr);
        if (c.connectedBeforeSaving)
            Set(saver, "Activate Instance", 1.0f, 11);
        ASSERT_EQ(saver->GetInstanceState(), c.connectedBeforeSaving ? InstanceState::ActiveDisconnected : InstanceState::Inactive);
        Steinberg::MemoryStream session;
        SaveWithCutoff(saver, c.cutoff, session);
        Close(saver);

        // The synthesizer's own sound differs from the session's.
        mSynth.Command("poke 24 12000");
        QuartonyxController* restored = Open();
        ASSERT_NE(restored, nullptr);
        if (c.foundBeforeRestore)
        {
            ASSERT_TRUE(mSynth.Connect());
        }
        EXPECT_EQ(restored->setState(&session), Steinberg::kResultOk);
        EXPECT_NEAR(Value(restored, "Steiner_Cutoff_A"), c.cutoff, 1e-6f);
        if (!c.foundBeforeRestore)
        {
            ASSERT_TRUE(mSynth.Connect());
        }
        EXPECT_TRUE(WaitFor([&] { return restored->GetInstanceState() == InstanceState::ActiveConnected; }, 4000))
            << "instance state " << static_cast<int>(restored->GetInstanceState());
        EXPECT_TRUE(WaitFor([&] { return restored->IsStartupExchangeDone(); }, 4000));
        EXPECT_EQ(restored->GetStartupMode(), 2) << "the synthesizer's sound was taken instead of the session";
        EXPECT_NEAR(Value(restored, "Steiner_Cutoff_A"), c.cutoff, 1e-6f) << "the panel lost the session";
        EXPECT_TRUE(WaitFor([&] { return std::abs(SynthValue(24) - c.cutoff) < 1e-4f; }, 4000))
            << "the synthesizer holds " << SynthValue(24);
        Steinberg::MemoryStream readBack;
        OnMessageThread([&] { ASSERT_EQ(restored->getState(&readBack), Steinberg::kResultOk); });
        // Saved active it says active (connected now); saved Inactive it says Inactive still.
        const std::string readState = SavedInstanceState(readBack);
        ASSERT_FALSE(readState.empty());
        EXPECT_EQ(RestoredStateAsksForActivation(std::stof(readState), 3), c.connectedBeforeSaving)
            << "read back " << readState << ", restored " << SavedInstanceState(session);
        Close(restored);
    }
}

// A session holds two instances: one that held the synthesizer and one that left it to that one.
// Restored in either order, the one that held it holds it again and the synthesizer ends with its
// sound; the other stays Inactive.
TEST_F(SynthControllerTest, OfTwoRestoredInstancesTheOneThatHeldTheSynthesizerTakesItInEitherOrder)
{
    QuartonyxController* holder = OpenActiveConnected();
    ASSERT_NE(holder, nullptr);
    QuartonyxController* other = Open();
    ASSERT_NE(other, nullptr);
    Steinberg::MemoryStream held;
    Steinberg::MemoryStream left;
    SaveWithCutoff(holder, 0.25f, held);
    SaveWithCutoff(other, 0.75f, left);
    Close(other);
    Close(holder);
    for (const bool holderFirst : {true, false})
    {
        SCOPED_TRACE(holderFirst ? "the holder restored first" : "the holder restored last");
        held.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
        left.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
        QuartonyxController* first = Open();
        QuartonyxController* second = Open();
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        // The device link came back with the new instances: it finds the synthesizer again.
        ASSERT_TRUE(mSynth.Connect());
        EXPECT_EQ(first->setState(holderFirst ? &held : &left), Steinberg::kResultOk);
        EXPECT_EQ(second->setState(holderFirst ? &left : &held), Steinberg::kResultOk);
        QuartonyxController* restoredHolder = holderFirst ? first : second;
        QuartonyxController* restoredOther = holderFirst ? second : first;
        EXPECT_TRUE(WaitFor([&] { return restoredHolder->GetInstanceState() == InstanceState::ActiveConnected; }, 4000));
        EXPECT_EQ(restoredOther->GetInstanceState(), InstanceState::Inactive);
        EXPECT_TRUE(WaitFor([&] { return restoredHolder->IsStartupExchangeDone(); }, 4000));
        EXPECT_TRUE(WaitFor([&] { return std::abs(SynthValue(24) - 0.25f) < 1e-4f; }, 8000))
            << "the synthesizer holds " << SynthValue(24);
        Close(second);
        Close(first);
    }
}

// A session saved by an instance that left the synthesizer to another one (new beside the holder,
// or one that lost it to the other's Connect) leaves the synthesizer alone when it is reopened by
// itself: its panel was never the synthesizer's sound (the Init it shows would overwrite it). It
// stays Inactive until its Connect, and the synthesizer keeps its sound.
TEST_F(SynthControllerTest, ASessionSavedBesideTheHolderLeavesTheSynthesizerAloneWhenReopenedAlone)
{
    for (const bool lostToConnect : {false, true})
    {
        SCOPED_TRACE(lostToConnect ? "saved after losing the synthesizer to another's Connect"
                                   : "saved new beside the holder");
        QuartonyxController* holder = nullptr;
        QuartonyxController* other = nullptr;
        if (lostToConnect)
        {
            other = OpenActiveConnected();
            ASSERT_NE(other, nullptr);
            holder = Open();
            ASSERT_NE(holder, nullptr);
            Set(holder, "Activate Instance", 1.0f, 11);
            ASSERT_TRUE(WaitFor([&] { return holder->GetInstanceState() == InstanceState::ActiveConnected; }, 4000));
        }
        else
        {
            holder = OpenActiveConnected();
            ASSERT_NE(holder, nullptr);
            other = Open();
            ASSERT_NE(other, nullptr);
        }
        ASSERT_EQ(other->GetInstanceState(), InstanceState::Inactive);
        Steinberg::MemoryStream left;
        SaveWithCutoff(other, 0.75f, left);
        Close(other);
        Close(holder);

        mSynth.Command("poke 24 12000");
        const float own = SynthValue(24);
        QuartonyxController* restored = Open();
        ASSERT_NE(restored, nullptr);
        ASSERT_TRUE(mSynth.Connect());
        EXPECT_EQ(restored->setState(&left), Steinberg::kResultOk);
        EXPECT_FALSE(WaitFor([&] { return restored->GetInstanceState() != InstanceState::Inactive; }, 1500))
            << "the reopened session took the synthesizer: " << static_cast<int>(restored->GetInstanceState());
        EXPECT_NEAR(SynthValue(24), own, 1e-4f) << "the synthesizer's sound was overwritten";
        Close(restored);
    }
}

TEST_F(SynthControllerTest, AStateWhoseMidiConfigurationNameIsNotUtf8IsRestoredAndSavedAgain)
{
    QuartonyxController* controller = Open();
    ASSERT_NE(controller, nullptr);
    const std::string hostile = QnxTest::ReadHostileInput("state_midiconfig_name_not_utf8.state");
    ASSERT_FALSE(hostile.empty());
    Steinberg::MemoryStream restored;
    restored.write(const_cast<char*>(hostile.data()), static_cast<Steinberg::int32>(hostile.size()), nullptr);
    restored.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
    OnMessageThread([&] { EXPECT_EQ(controller->setState(&restored), Steinberg::kResultOk); });
    const std::string name = controller->GetCurrentMIDIConfigName();
    EXPECT_TRUE(utf8::is_valid(name.begin(), name.end())) << name;
    // Every later save answers with the instance's state, the configuration in it.
    for (int save = 0; save < 2; ++save)
    {
        Steinberg::MemoryStream saved;
        OnMessageThread([&] { EXPECT_EQ(controller->getState(&saved), Steinberg::kResultOk) << save; });
        Steinberg::int64 size = 0;
        saved.seek(0, Steinberg::IBStream::kIBSeekEnd, &size);
        EXPECT_GT(size, 1000) << save;
        const std::string text(saved.getData(), static_cast<std::size_t>(size));
        EXPECT_NE(text.find("midiconfig name=\""), std::string::npos) << save;
    }
}

namespace
{
/// A listener whose every call fails.
class ThrowingListener : public WrapperLib::IParamListener
{
public:
    void onParamChanged(uint32_t, const WrapperLib::ParamValue&, int) override
    {
        throw std::runtime_error("listener failed");
    }
};
} // namespace

// A listener that throws while the host's edit of one parameter is applied leaves no host edit
// behind it: the next edits of other parameters still reach the synthesizer.
TEST_F(SynthControllerTest, AListenerThatThrowsDuringAHostEditHoldsBackNoLaterEdit)
{
    QuartonyxController* a = OpenActiveConnected();
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(WaitFor([&] { return a->GetOutputMidiManager()->IsNrpnSendingAllowed(); }, 3000));
    const HardwareTest::SimulatorLog log(*mSynth.core);
    const auto received = [&] { return log.Count("IN  B"); };

    ThrowingListener thrower;
    const uint32_t automated = Id(a, "Steiner_Cutoff");
    OnMessageThread([&] {
        a->AddParamListener(automated, &thrower);
        try
        {
            a->SetParamValue(WrapperLib::kOriginHostAutomation, automated, 0.3f);
        }
        catch (const std::exception&)
        {
        }
        thrower.StopListeningToParam(automated);
        EXPECT_FALSE(a->GetEditPath().IsApplyingHostEdit(automated)) << "the host edit ended with the call";
    });
    for (const char* other : {"Vco1_Pw", "Steiner_Resonance"})
    {
        const int before = received();
        Set(a, other, 0.7f, 12);
        EXPECT_TRUE(WaitFor([&] { return received() > before; }, 2000)) << other << " did not reach the synthesizer";
    }
}

namespace
{
/// Hands each line the process-wide logger writes while it lives to `onLine`, on the writing
/// thread, with the category's every level on.
class LogLineHook final : public CLog::Output
{
public:
    LogLineHook(const std::string& category, std::function<void(const std::string&)> onLine)
        : mOnLine(std::move(onLine))
    {
        CLog* log = CLog::GetInstance();
        log->SetLogInRelease(true);
        log->SetCategoryLevel(category, 0);
        mPrevious = log->GetOutput();
        log->SetOutput(this);
    }
    ~LogLineHook() override
    {
        CLog::GetInstance()->SetOutput(mPrevious);
        CLog::GetInstance()->SetLogInRelease(false);
    }
    void WriteLine(const std::string& line) override { mOnLine(line); }

private:
    std::function<void(const std::string&)> mOnLine;
    CLog::Output* mPrevious = nullptr;
};
} // namespace

// The processor hosting forwards the blocks' notes to the product's MIDI output. A host that
// releases an instance without terminate: the hosting ends (waiting for a block still inside the
// mixer) before the output goes with the product's members, not in the base's destructor, after
// them, while a block could still reach the output through the hosting.
TEST_F(SynthControllerTest, ReleasedWithoutTerminateTheHostingEndsBeforeTheMidiOutputGoes)
{
    auto* controller = new QuartonyxController();
    controller->SetResourceFileNames("Quartonyx Connect");
    ASSERT_EQ(controller->initialize(nullptr), Steinberg::kResultOk);
    ASSERT_NE(controller->GetProcessors().DataManager(), nullptr);
    ASSERT_NE(controller->GetOutputMidiManager(), nullptr);
    std::atomic<int> hostingWhenBaseGoes {-1};
    {
        LogLineHook hook("exit", [&](const std::string& line) {
            if (line.find("[~BaseController]") != std::string::npos && hostingWhenBaseGoes.load() < 0)
                hostingWhenBaseGoes = controller->GetProcessors().DataManager() != nullptr ? 1 : 0;
        });
        EXPECT_EQ(controller->release(), 0u);
    }
    EXPECT_EQ(hostingWhenBaseGoes.load(), 0) << "the hosting still ran when the product's members had gone";
}

// Whether a state is loading is asked off the message thread too (the MIDI send thread asks it
// whether an output action is due, the audio thread whether a slot switch may run): a state
// restored meanwhile changes it under those reads (ThreadSanitizer reports a plain flag).
TEST_F(SynthControllerTest, WhetherAStateIsRestoringIsAskedFromOtherThreadsWhileOneLoads)
{
    QuartonyxController* a = Open();
    ASSERT_NE(a, nullptr);
    Steinberg::MemoryStream state;
    ASSERT_EQ(a->getState(&state), Steinberg::kResultOk);
    std::atomic<bool> stop {false};
    std::thread asker([&] {
        while (!stop.load())
        {
            (void)a->IsRestoringState();
            std::this_thread::yield();
        }
    });
    for (int round = 0; round < 3; ++round)
    {
        state.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
        EXPECT_EQ(a->setState(&state), Steinberg::kResultOk);
    }
    stop = true;
    asker.join();
    EXPECT_FALSE(a->IsRestoringState());
}

// Connect while the synthesizer stalls: the start-up read goes unanswered; the exchange is not
// over (the header says the synthesizer does not answer, edits do not go out over a sound the
// panel does not show, a later exchange would still read). Once the synthesizer answers, the read
// is asked again and the panel takes the synthesizer's sound; only then is the exchange over.
TEST_F(SynthControllerTest, AConnectTheSynthesizerLeavesUnansweredReadsItsSoundOnceItAnswers)
{
    QuartonyxController* a = Open();
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(mSynth.Connect());
    ASSERT_EQ(mSynth.Command("poke 24 4096"), "ok");
    ASSERT_EQ(mSynth.Command("fault stall on"), "ok");
    Set(a, "Activate Instance", 1.0f, 11);
    const auto status = [&] { return ExchangeStatusText(a); };
    EXPECT_EQ(status(), SynthExchangeStatus::kReadingText) << "said connected before the exchange";
    ASSERT_TRUE(WaitFor([&] { return status() == "The synthesizer does not answer: its sound is not read yet"; }, 20000))
        << status();
    EXPECT_FALSE(a->IsStartupExchangeDone());
    EXPECT_FALSE(a->GetOutputMidiManager()->IsNrpnSendingAllowed());

    ASSERT_EQ(mSynth.Command("fault stall off"), "ok");
    ASSERT_TRUE(WaitFor([&] { return a->IsStartupExchangeDone(); }, 20000)) << "the read was not asked again";
    EXPECT_EQ(a->GetStartupMode(), 1);
    EXPECT_TRUE(WaitFor([&] { return a->GetParamFloatValue(Id(a, "Steiner_Cutoff_A")) == 0.25f; }, 5000))
        << "the panel did not take the synthesizer's sound";
    EXPECT_TRUE(a->GetOutputMidiManager()->IsNrpnSendingAllowed());
    EXPECT_TRUE(WaitFor([&] { return status().empty(); }, 5000)) << status();
}

// Connect while the synthesizer stalls, then the stall ends: both the read of its sound and the
// request of its settings went out unanswered during the stall and are asked again; the header
// tells the connection (its own text) only once both are in, and then the panel holds the
// synthesizer's sound and its settings. Through the stall, its first asks again included, it
// says what runs or what is owed, never nothing.
TEST_F(SynthControllerTest, AConnectIsToldOnlyOnceTheSoundAndTheSettingsAreIn)
{
    SynthLogCapture log;
    QuartonyxController* a = Open();
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(mSynth.Connect());
    ASSERT_EQ(mSynth.Command("poke 24 4096"), "ok");
    ASSERT_EQ(mSynth.Command("global 0 5"), "ok"); // MIDI input channel 6 of 16
    ASSERT_EQ(mSynth.Command("fault stall on"), "ok");
    const auto status = [&] { return ExchangeStatusText(a); };
    const auto watched = [&](auto read) {
        decltype(read(a->GetExchangeStatus().GetWatch())) value {};
        OnMessageThread([&] { value = read(a->GetExchangeStatus().GetWatch()); });
        return value;
    };
    Set(a, "Activate Instance", 1.0f, 11);
    EXPECT_EQ(status(), SynthExchangeStatus::kReadingText) << "said connected before the exchange";
    ASSERT_TRUE(WaitFor(
        [&] {
            return watched([](const SynthAnswerWatch& w) { return w.IsKept(SynthAnswerWatch::Exchange::GlobalSettings); }) &&
                   watched([](const SynthAnswerWatch& w) { return w.GetAskCount(); }) >= 2;
        },
        20000))
        << "the read and the settings' request were not left unanswered and asked again";
    EXPECT_EQ(status(), "The synthesizer does not answer: its sound is not read yet");

    ASSERT_EQ(mSynth.Command("fault stall off"), "ok");
    const std::string own = "[Exchange Status] (the connection's own)";
    ASSERT_TRUE(log.WaitFor(own, std::chrono::seconds(20))) << status();
    const std::vector<std::string> lines = log.Lines();
    const auto first = [&](const std::string& text) {
        return std::find_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_LT(first("The synthesizer answers again"), first(own)) << "said connected while the synthesizer stalled";
    EXPECT_LT(first("[Global Settings] the synthesizer's settings are read"), first(own))
        << "said connected before the synthesizer's settings were read";
    // The values read reach the parameters through the message thread, after the lines above.
    float cutoff = 0.0f;
    float channel = 0.0f;
    WaitFor(
        [&] {
            OnMessageThread([&] {
                cutoff = a->GetParamFloatValue(Id(a, "Steiner_Cutoff_A"));
                channel = a->GetParamFloatValue(Id(a, "Midi_Input_Channel"));
            });
            return cutoff == 0.25f && channel == 5.0f / 15.0f;
        },
        10000);
    EXPECT_FLOAT_EQ(cutoff, 0.25f) << "the synthesizer's sound";
    EXPECT_FLOAT_EQ(channel, 5.0f / 15.0f) << "the synthesizer's settings";
}

// Two instances in one host, the synthesizer held by the second: a MIDI channel chosen on the
// first one's (inactive) panel never reaches the synthesizer. The holder, reading its settings
// again after that change, finds its channel unchanged, and both panels show it: the inactive one
// hears the holder's replies and shows the synthesizer's own values, and asks, owes and counts
// nothing of that exchange.
TEST_F(SynthControllerTest, AnInactiveInstanceLeavesTheSynthesizersSettingsAloneAndShowsThem)
{
    QuartonyxController* a = OpenActiveConnected();
    ASSERT_NE(a, nullptr);
    QuartonyxController* b = Open();
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(mSynth.Command("global 0 5"), "ok"); // MIDI input channel 6 of 16
    Set(b, "Activate Instance", 1.0f, 11);
    ASSERT_EQ(a->GetInstanceState(), InstanceState::Inactive);
    ASSERT_TRUE(WaitFor([&] { return b->IsStartupExchangeDone(); }, 4000));
    const float six = 5.0f / 15.0f;
    ASSERT_TRUE(WaitFor([&] { return b->GetParamFloatValue(Id(b, "Midi_Input_Channel")) == six; }, 10000))
        << "the holder did not read the synthesizer's settings";

    Set(a, "Midi_Input_Channel", 9.0f / 15.0f, 11);
    ASSERT_NE(a->GetGlobalSettings(), nullptr);
    ASSERT_TRUE(a->GetGlobalSettings()->WaitUntilIdle(std::chrono::seconds(5)));
    // The holder's request leaves after whatever the inactive one sent: its reply tells the result.
    bool asked = false;
    OnMessageThread([&] { asked = b->GetGlobalSettings()->RequestAgain(); });
    ASSERT_TRUE(asked);
    ASSERT_TRUE(b->GetGlobalSettings()->WaitUntilIdle(std::chrono::seconds(10)));
    uint8_t held = 0;
    mSynth.core->WithMemory([&](Korvane::Simulator::PresetMemory& memory) { held = memory.GetGlobal(0); });
    EXPECT_EQ(held, 5) << "the inactive instance changed the synthesizer's MIDI channel";
    EXPECT_TRUE(WaitFor([&] { return a->GetParamFloatValue(Id(a, "Midi_Input_Channel")) == six; }, 5000))
        << "the inactive panel does not show the synthesizer's channel";
    EXPECT_FLOAT_EQ(Value(b, "Midi_Input_Channel"), six);
    OnMessageThread([&] {
        EXPECT_FALSE(a->GetGlobalSettings()->IsPassPending());
        EXPECT_FALSE(a->GetGlobalSettings()->RequestAgain());
        EXPECT_EQ(a->GetExchangeStatus().GetWatch().GetAskCount(), 0u);
    });
}

// Another exchange keeps the transfer lock past the settings' wait for it, so that neither the
// request of the synthesizer's settings nor a setting changed here goes out. Neither counts as
// unanswered: the header says the link is busy, the exchange is asked again a period later (the
// link still busy, it stays so), and it goes once the link is free.
TEST_F(SynthControllerTest, SettingsTheTransferLockKeepsBackSayTheLinkIsBusyAndGoOnceItIsFree)
{
    QuartonyxController* a = OpenActiveConnected();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->GetGlobalSettings(), nullptr);
    ASSERT_TRUE(WaitFor([&] { return a->GetExchangeStatus().GetText().empty(); }, 20000)) << ExchangeStatusText(a);
    SysexSettings shortWait = GetSysexSettings();
    shortWait.transferLockWaitMs = 300;
    SetSysexSettings(shortWait);
    const auto synthChannel = [&] {
        uint8_t channel = 0;
        mSynth.core->WithMemory([&](Korvane::Simulator::PresetMemory& memory) { channel = memory.GetGlobal(0); });
        return channel;
    };
    struct Case
    {
        const char* name;
        std::function<void()> start;
        const char* busy;
        std::function<bool()> gone; ///< what the exchange brought, once the link was free
    };
    const std::vector<Case> cases {
        {"the settings' read",
         [&] {
             ASSERT_EQ(mSynth.Command("global 0 5"), "ok"); // changed on the synthesizer itself
             OnMessageThread([&] { ASSERT_TRUE(a->GetGlobalSettings()->RequestAgain()); });
         },
         "The link to the synthesizer is busy: its settings are not read yet",
         [&] { return a->GetParamFloatValue(Id(a, "Midi_Input_Channel")) == 5.0f / 15.0f; }},
        {"a setting's send", [&] { Set(a, "Midi_Input_Channel", 9.0f / 15.0f, 11); },
         "The link to the synthesizer is busy: the settings changed here are not on it yet",
         [&] { return synthChannel() == 9; }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        HardwareTest::SimulatorLog simulator(*mSynth.core);
        {
            HeldTransferLock other(std::chrono::seconds(60));
            ASSERT_TRUE(other.Held());
            test.start();
            ASSERT_TRUE(WaitFor([&] { return a->GetExchangeStatus().GetText() == test.busy; }, 20000))
                << ExchangeStatusText(a);
            OnMessageThread([&] {
                EXPECT_TRUE(a->GetExchangeStatus().GetWatch().IsAnswering()) << "what never went out counted as unanswered";
            });
            // Asked again while the link is still held: still busy, never "does not answer".
            uint64_t asks = 0;
            OnMessageThread([&] { asks = a->GetExchangeStatus().GetWatch().GetAskCount(); });
            ASSERT_TRUE(WaitFor([&] { return a->GetExchangeStatus().GetWatch().GetAskCount() > asks &&
                                             a->GetExchangeStatus().GetText() == test.busy; }, 20000))
                << ExchangeStatusText(a);
            EXPECT_FALSE(other.Released());
            EXPECT_EQ(simulator.Count("IN  F0 "), 0) << "a message went to the synthesizer without the lock";
        }
        EXPECT_TRUE(WaitFor([&] { return a->GetExchangeStatus().GetText().empty(); }, 20000)) << ExchangeStatusText(a);
        EXPECT_TRUE(WaitFor(test.gone, 20000)) << "the exchange did not go once the link was free";
        bool kept = true;
        OnMessageThread([&] { kept = a->GetExchangeStatus().GetWatch().HasKept(); });
        EXPECT_FALSE(kept);
    }
}

// A later Connect, in an instance another one took the synthesizer from, writes the panel's
// sound: while the synthesizer stalls, the header says that it sends the panel's sound (not that
// it reads the synthesizer's), then that the synthesizer does not answer, never "Synthesizer
// connected" (no text of its own) before the write is answered; once it answers, the
// connection's own text.
TEST_F(SynthControllerTest, ATakeOverConnectIsConnectedOnlyOnceItsWriteIsAnswered)
{
    QuartonyxController* a = OpenActiveConnected();
    ASSERT_NE(a, nullptr);
    QuartonyxController* b = Open();
    ASSERT_NE(b, nullptr);
    Set(b, "Activate Instance", 1.0f, 11);
    ASSERT_EQ(a->GetInstanceState(), InstanceState::Inactive);
    ASSERT_TRUE(WaitFor([&] { return b->IsStartupExchangeDone(); }, 4000));
    const auto status = [&] { return ExchangeStatusText(a); };
    ASSERT_EQ(mSynth.Command("fault stall on"), "ok");
    Set(a, "Activate Instance", 1.0f, 11);
    ASSERT_EQ(a->GetInstanceState(), InstanceState::ActiveConnected);
    const std::string notAnswering = SynthExchangeStatus::kNotAnsweringText;
    std::vector<std::string> seen;
    ASSERT_TRUE(WaitFor(
        [&] {
            const std::string text = status();
            if (seen.empty() || seen.back() != text)
                seen.push_back(text);
            return text.rfind(notAnswering, 0) == 0;
        },
        20000))
        << status();
    EXPECT_EQ(seen.front(), SynthExchangeStatus::kWritingText) << "said connected, or reading, before the write";
    for (const std::string& text : seen)
        EXPECT_TRUE(text == SynthExchangeStatus::kWritingText || text.rfind(notAnswering, 0) == 0) << "'" << text << "'";

    ASSERT_EQ(mSynth.Command("fault stall off"), "ok");
    EXPECT_TRUE(WaitFor([&] { return status().empty(); }, 20000)) << status();
}

// Connect while the synthesizer stalls, then a library preset loaded before it answers: once it
// answers, the preset's write reaches it whole, and the panel keeps the preset as the library's
// (its bank and type) while the synthesizer holds it. The read asked again after the write once
// brought the preset back as the synthesizer's copy ("User", its category) over the user's.
TEST_F(SynthControllerTest, ALibraryLoadBeforeAnUnansweredConnectsReadIsWhatThePanelAndSynthesizerKeep)
{
    QuartonyxController* a = Open();
    ASSERT_NE(a, nullptr);
    JuceKorvaneLib::IPresetManager* presets = a->GetPresetManager();
    ASSERT_NE(presets, nullptr);
    ASSERT_TRUE(mSynth.Connect());
    ASSERT_EQ(mSynth.Command("fault stall on"), "ok");
    Set(a, "Activate Instance", 1.0f, 11);
    const auto status = [&] { return ExchangeStatusText(a); };
    ASSERT_TRUE(WaitFor([&] { return status() == "The synthesizer does not answer: its sound is not read yet"; }, 20000))
        << status();
    const std::string file =
        std::string(QNX_SOURCE_DIR) + "/resources/library/Quartonyx Connect/Factory/Factory 3.0/Acid Line";
    OnMessageThread([&] { a->GetQuartonyxBrowser()->GetHooks().mRequestPresetLoad({file, false, 1, 48, 0, 0}); });
    ASSERT_TRUE(WaitFor(
        [&] { return presets->GetCurrentPreset().mId.mName == "Acid Line" && !presets->IsPresetLoading(); }, 4000));

    ASSERT_EQ(mSynth.Command("fault stall off"), "ok");
    ASSERT_TRUE(WaitFor([&] { return a->IsStartupExchangeDone() && status().empty(); }, 20000)) << status();
    // Whatever the synthesizer still sends has come in: a knob it turns reaches the panel.
    ASSERT_EQ(mSynth.Command("knob 24 4096"), "ok");
    ASSERT_TRUE(WaitFor([&] { return a->GetParamFloatValue(Id(a, "Steiner_Cutoff_A")) == 0.25f; }, 5000));
    OnMessageThread([&] {
        const JuceKorvaneLib::PresetDataId& id = presets->GetCurrentPreset().mId;
        EXPECT_EQ(id.mName, "Acid Line");
        EXPECT_EQ(id.mPackName, "Factory 3.0") << "the panel holds the synthesizer's copy of the preset";
        EXPECT_TRUE(id.mIsFactory);
    });
}

// Connect over a slow link, and a library preset loaded (the header's Next, a row) while the read
// of the synthesizer's sound still runs: the load is the user's later action. The read's end
// leaves it on the panel and sends it to the synthesizer, which then holds it; the read's sound
// once replaced it on both, as if the click had never been made.
TEST_F(SynthControllerTest, APresetLoadedWhileConnectReadsTheSynthesizersSoundStandsAndReachesIt)
{
    HardwareTest::SimulatorLog simulator(*mSynth.core);
    QuartonyxController* a = Open();
    ASSERT_NE(a, nullptr);
    JuceKorvaneLib::IPresetManager* presets = a->GetPresetManager();
    ASSERT_NE(presets, nullptr);
    ASSERT_TRUE(mSynth.Connect());
    ASSERT_EQ(mSynth.Command("poke 24 4096"), "ok");
    ASSERT_EQ(mSynth.Command("fault delay 20"), "ok");
    Set(a, "Activate Instance", 1.0f, 11);
    const auto status = [&] { return ExchangeStatusText(a); };
    ASSERT_EQ(status(), SynthExchangeStatus::kReadingText);
    // The read is on its way: the synthesizer has begun to answer it.
    ASSERT_TRUE(WaitFor([&] { return simulator.Count("OUT F0") > 0; }, 5000));
    const std::string file =
        std::string(QNX_SOURCE_DIR) + "/resources/library/Quartonyx Connect/Factory/Factory 3.0/Acid Line";
    OnMessageThread([&] {
        auto* browser = a->GetQuartonyxBrowser();
        browser->GetHooks().mRequestPresetLoad({file, false, 1, 48, 0, 0, browser->NewLoadRequest()});
    });
    ASSERT_TRUE(WaitFor(
        [&] { return presets->GetCurrentPreset().mId.mName == "Acid Line" && !presets->IsPresetLoading(); }, 4000));
    ASSERT_EQ(status(), SynthExchangeStatus::kReadingText) << "the read ended before the load: no case";

    ASSERT_TRUE(WaitFor([&] { return a->IsStartupExchangeDone() && status().empty(); }, 20000)) << status();
    ASSERT_EQ(mSynth.Command("fault delay 0"), "ok");
    const float cutoff = a->GetParamFloatValue(Id(a, "Steiner_Cutoff_A"));
    EXPECT_NE(cutoff, 0.25f) << "the panel holds the sound the read brought";
    OnMessageThread([&] { EXPECT_EQ(presets->GetCurrentPreset().mId.mName, "Acid Line"); });
    const auto held = [&] { return std::atoi(mSynth.Command("peek 24").c_str()); };
    EXPECT_TRUE(WaitFor([&] { return std::abs(held() - std::lround(cutoff * 16383.0f)) <= 1; }, 5000))
        << "the synthesizer holds " << held() << ", the panel " << cutoff;
}

// A transfer with the memory that the synthesizer leaves unanswered (the Librarian's read during a
// stall) makes the header say that the synthesizer does not answer, where it said "Synthesizer
// connected" beside the Librarian's "Loading failed"; once the stall ends, the look whether it
// answers again gives the connection's own text back.
TEST_F(SynthControllerTest, AnUnansweredMemoryReadIsToldInTheHeaderUntilTheSynthesizerAnswersAgain)
{
    QuartonyxController* a = OpenActiveConnected();
    ASSERT_NE(a, nullptr);
    const auto status = [&] { return ExchangeStatusText(a); };
    ASSERT_TRUE(WaitFor([&] { return status().empty(); }, 20000)) << status();
    // The read's sound goes back to the synthesizer after the start-up exchange, whatever the
    // header says: a stall that met that write would leave it unanswered too.
    ASSERT_TRUE(SettleEditBufferWrites(*a->GetQuartonyxBrowser())) << "the write of the sound read";
    ASSERT_TRUE(status().empty()) << status();
    QuartonyxHardwareController* memory = a->GetQuartonyxBrowser()->GetHardwareController();
    ASSERT_NE(memory, nullptr);
    ASSERT_EQ(mSynth.Command("fault stall on"), "ok");
    auto complete = std::make_shared<std::optional<bool>>();
    OnMessageThread([&] {
        EXPECT_TRUE(memory->ReadMemoryAgain(
            [complete](std::vector<JuceKorvaneLib::SPlaylistItem>, bool all) { *complete = all; }));
    });
    ASSERT_TRUE(WaitFor([&] { return complete->has_value(); }, 20000)) << "the read did not end";
    EXPECT_FALSE(**complete);
    EXPECT_EQ(status(), SynthExchangeStatus::kNotAnsweringText);

    ASSERT_EQ(mSynth.Command("fault stall off"), "ok");
    EXPECT_TRUE(WaitFor([&] { return status().empty(); }, 10000)) << status();
}

// The synthesizer reports a program it loaded while it stalls: the read of that sound goes
// unanswered and the panel keeps its sound, the header saying the synthesizer's is not read yet;
// once it answers, the read is asked again and the panel takes the program.
TEST_F(SynthControllerTest, AReportedProgramWhoseReadGoesUnansweredIsReadOnceTheSynthesizerAnswers)
{
    QuartonyxController* a = OpenActiveConnected();
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(mSynth.Command("poke 24 4096"), "ok");
    ASSERT_EQ(mSynth.Command("store 1 5 Quarter Cutoff"), "ok");
    ASSERT_EQ(mSynth.Command("poke 24 0"), "ok");
    const float before = a->GetParamFloatValue(Id(a, "Steiner_Cutoff_A"));
    ASSERT_NE(before, 0.25f);
    const auto status = [&] { return ExchangeStatusText(a); };
    ASSERT_EQ(mSynth.Command("fault stall on"), "ok");
    ASSERT_EQ(mSynth.Command("load 1 5"), "ok");
    ASSERT_TRUE(WaitFor([&] { return status() == "The synthesizer does not answer: its sound is not read yet"; }, 20000))
        << status();
    EXPECT_EQ(a->GetParamFloatValue(Id(a, "Steiner_Cutoff_A")), before);

    ASSERT_EQ(mSynth.Command("fault stall off"), "ok");
    EXPECT_TRUE(WaitFor([&] { return a->GetParamFloatValue(Id(a, "Steiner_Cutoff_A")) == 0.25f; }, 20000))
        << "the reported program was not read again";
    EXPECT_TRUE(WaitFor([&] { return status().empty(); }, 5000)) << status();
}

// Opening the editor applies the state again, and the exchange that follows writes the panel's
// sound to the synthesizer. A slot the memory view asked the synthesizer to load just before
// (its load waiting on the edit buffer's writer behind another transfer, or gone out with its
// report not read yet) is what both keep: the exchange writes nothing over it, and the report's
// read brings the slot's sound to the panel, not the panel's own sound back.
TEST_F(SynthControllerTest, AnExchangeDueWhileASlotLoadWaitsLeavesTheSlotsSoundToPanelAndSynthesizer)
{
    struct Listener : Utils::IInstanceStateListener
    {
        std::atomic<int> told {0};
        void InstanceStateChanged(InstanceState) override { ++told; }
    } listener;
    QuartonyxController* a = OpenActiveConnectedAtRest();
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(mSynth.Command("poke 24 4096"), "ok");
    ASSERT_EQ(mSynth.Command("store 1 5 Quarter Cutoff"), "ok");
    ASSERT_EQ(mSynth.Command("poke 24 0"), "ok");
    ASSERT_NE(Value(a, "Steiner_Cutoff_A"), 0.25f);
    QuartonyxPresetBrowserController* browser = a->GetQuartonyxBrowser();
    QuartonyxHardwareController* memory = browser->GetHardwareController();
    ASSERT_NE(memory, nullptr);
    OnMessageThread([&] { a->AddInstanceStateListener(&listener); });
    HardwareTest::SimulatorLog simulator(*mSynth.core);
    {
        // The writer's first transfer waits for the link, the load behind it.
        HeldTransferLock other;
        ASSERT_TRUE(other.Held());
        bool queued = false;
        OnMessageThread([&] {
            queued = browser->SelectPresetLoadedByHardware(127, 127);
            // As the memory view's click: the slot waits for its preset, its load is asked.
            memory->SetSelectionInProgress(true);
            queued = queued && browser->QueueProgramLoad(1, 5, {});
            // As the editor's opening: the exchange falls due one delay later.
            a->SetInstanceState(InstanceState::ActiveConnected);
        });
        ASSERT_TRUE(queued);
        ASSERT_TRUE(WaitFor([&] { return listener.told.load() > 0; }, 4000)) << "the exchange did not run";
        EXPECT_EQ(simulator.Count("IN  C0 05"), 0) << "the load went out before the exchange";
    }
    ASSERT_TRUE(WaitFor([&] { return !memory->IsSelectionInProgress(); }, 20000)) << "the slot's preset never came";
    OnMessageThread([&] { a->RemoveInstanceStateListener(&listener); });
    EXPECT_EQ(simulator.Count("IN  C0 05"), 1);
    EXPECT_EQ(mSynth.Slot(127, 127).metadata, mSynth.Slot(1, 5).metadata)
        << "the synthesizer's sound is not the slot it loaded";
    EXPECT_EQ(Value(a, "Steiner_Cutoff_A"), 0.25f) << "the panel does not hold the slot's sound";
    EXPECT_EQ(browser->GetPresetManager()->GetCurrentPreset().mId.mName, "Quarter Cutoff");
}

// The MIDI manager's takeover reset flag, which every block with a transport reads, lies in the
// page of the controller's processing flags, which every block reads anyway: not in the manager's
// part of the instance, a page that blocks would meet for that flag alone. The instance is a
// mapping of its own, so its pages are the same in every process.
TEST_F(SynthControllerTest, TheTakeoverResetFlagLiesInThePageOfTheProcessingFlags)
{
    QuartonyxController* controller = Open();
    ASSERT_NE(controller, nullptr);
    constexpr std::uintptr_t kPage = 4096;
    const auto page = [](const void* at) { return reinterpret_cast<std::uintptr_t>(at) / kPage; };
    const WrapperLib::BaseController& base = *controller;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(controller) % kPage, 0u) << "a mapping of its own";
    EXPECT_EQ(page(&base.GetTakeoverResetFlag()), page(&base.GetProcessors().State()));
}

// The mapping manager's reset request, which every block with host changes reads, lies where the
// controller placed it: in the page of the processing flags, not in the manager's own.
TEST_F(SynthControllerTest, TheMappingResetRequestLiesInThePageOfTheProcessingFlags)
{
    QuartonyxController* controller = Open();
    ASSERT_NE(controller, nullptr);
    constexpr std::uintptr_t kPage = 4096;
    const auto page = [](const void* at) { return reinterpret_cast<std::uintptr_t>(at) / kPage; };
    WrapperLib::ParamMappingMgr& mapping = controller->GetParamMappingMgr();
    EXPECT_EQ(page(&mapping.ResetRequestFlag()), page(&controller->GetProcessors().State()));
    EXPECT_NE(page(&mapping.ResetRequestFlag()), page(&mapping)) << "not in the manager";
}

// The gate between the hosting and the controller, which a block's read-back asks whether a
// slot's second list is read, is made in the region of the objects a block reads, beside the
// processor manager, not on a page of its own on the heap; its question answers as the controller.
TEST_F(SynthControllerTest, TheHostingsGateLiesInTheRegionAndAnswersAsTheController)
{
    QuartonyxController* controller = Open();
    ASSERT_NE(controller, nullptr);
    WrapperLib::BaseController& base = *controller;
    ASSERT_NE(base.GetProcessors().Manager(), nullptr);
    const WrapperLib::IProcessingHost& gate = base.GetProcessors().HostFor(base);
    ASSERT_NE(&gate, static_cast<const WrapperLib::IProcessingHost*>(&base));
    EXPECT_TRUE(Korvane::AudioBlockRegion::Holds(&gate));
    const auto at = [](const void* object) { return reinterpret_cast<std::uintptr_t>(object) / 4096; };
    const std::uintptr_t manager = at(base.GetProcessors().Manager());
    EXPECT_LT(std::max(at(&gate), manager) - std::min(at(&gate), manager), 16u) << "within a few pages";
    const WrapperLib::IProcessingHost::SecondListQuestion question = gate.GetSecondListQuestion();
    for (uint32_t slot = 0; slot < 3; ++slot)
        EXPECT_EQ(question(slot), base.ReadsSecondEngineValueList(slot)) << slot;
}

// The controller's own question, which the gate asks for a read-back, reads the slot switches'
// flags alone: its context is the switches, not the controller (whose table of functions and
// first page a read-back met for it), and it answers as ReadsSecondEngineValueList as the flags
// change.
TEST_F(SynthControllerTest, TheSecondListQuestionReadsTheSlotSwitchesFlagsAlone)
{
    QuartonyxController* controller = Open();
    ASSERT_NE(controller, nullptr);
    WrapperLib::BaseController& base = *controller;
    const WrapperLib::IProcessingHost::SecondListQuestion question = base.GetSecondListQuestion();
    EXPECT_EQ(question.mContext, static_cast<const void*>(&base.GetSlotSwitches()));
    WrapperLib::ControllerSlotSwitch& switches = base.GetSlotSwitches();
    for (uint32_t slot = 0; slot < 3; ++slot)
    {
        const bool was = switches.IsSlotActive(slot);
        for (const bool active : {!was, was})
        {
            OnMessageThread([&] { switches.SetSlotActiveFlag(slot, active); });
            EXPECT_EQ(question(slot), active) << slot;
            EXPECT_EQ(question(slot), base.ReadsSecondEngineValueList(slot)) << slot;
        }
    }
}

// The objects every idle block reads (the processor manager, the mixer, slot 0's handler, and
// the gate beside the manager) share no page with those only some blocks read (the slot
// switches, read in a switch or a read-back, and the preview player): the idle block meets the
// four in two pages, not in three beside the others.
TEST_F(SynthControllerTest, TheObjectsEveryBlockReadsShareNoPageWithTheSwitchesOrThePlayer)
{
    QuartonyxController* controller = OpenProcessing();
    ASSERT_NE(controller, nullptr);
    WrapperLib::BaseController& base = *controller;
    auto& processors = base.GetProcessors();
    ASSERT_NE(processors.Manager(), nullptr);
    ASSERT_NE(processors.Mixer(), nullptr);
    const void* handler = processors.Manager()->GetHandler(0);
    ASSERT_NE(handler, nullptr) << "slot 0 holds the synthesizer";
    const WrapperLib::PresetPreviewPlayer* player = base.GetAudioOutput().GetPreviewPlayer();
    ASSERT_NE(player, nullptr);
    const auto page = [](const void* at) { return reinterpret_cast<std::uintptr_t>(at) / 4096; };
    const std::set<std::uintptr_t> everyBlock {page(processors.Manager()), page(processors.Mixer()), page(handler),
                                               page(&processors.HostFor(base))};
    for (const void* other : {static_cast<const void*>(&base.GetSlotSwitches()), static_cast<const void*>(player)})
    {
        EXPECT_TRUE(Korvane::AudioBlockRegion::Holds(other));
        EXPECT_EQ(everyBlock.count(page(other)), 0u);
    }
}

// The host output changes' waiting words, which every block reads to learn that nothing waits,
// lie in the page of the processing flags too: not in the changes' own part of the instance,
// past most of the host link's tables, a page that blocks met for those words alone.
TEST_F(SynthControllerTest, TheHostOutputsWaitingWordsLieInThePageOfTheProcessingFlags)
{
    QuartonyxController* controller = Open();
    ASSERT_NE(controller, nullptr);
    constexpr std::uintptr_t kPage = 4096;
    const auto page = [](const void* at) { return reinterpret_cast<std::uintptr_t>(at) / kPage; };
    WrapperLib::BaseController& base = *controller;
    const auto& words = base.GetHostLink().Outputs().GetWaitingWords();
    EXPECT_EQ(page(&words), page(&base.GetProcessors().State()));
    EXPECT_EQ(page(&words.mWords.back()), page(&base.GetProcessors().State()));
}

// What a block reads of the preset preview player to learn that no preview plays lies in the page
// of the processing flags too, beside the player's address: a block with no preview meets no
// page of the player's.
TEST_F(SynthControllerTest, ThePreviewPlayersBlockWordsLieInThePageOfTheProcessingFlags)
{
    QuartonyxController* controller = OpenProcessing();
    ASSERT_NE(controller, nullptr);
    WrapperLib::BaseController& base = *controller;
    const WrapperLib::PresetPreviewPlayer* player = base.GetAudioOutput().GetPreviewPlayer();
    ASSERT_NE(player, nullptr) << "the product plays previews";
    constexpr std::uintptr_t kPage = 4096;
    const auto page = [](const void* at) { return reinterpret_cast<std::uintptr_t>(at) / kPage; };
    const auto& words = player->GetBlockWords();
    EXPECT_EQ(page(&words), page(&base.GetProcessors().State()));
    EXPECT_EQ(page(&words.mStopRequested), page(&base.GetProcessors().State()));
    EXPECT_NE(page(&words), page(player));
}

// The audio processor the host calls every block lies in the page of the processing flags too:
// the host's read of its table lands in a line the block reads anyway.
TEST_F(SynthControllerTest, TheAudioProcessorAnsweredToTheHostLiesInThePageOfTheProcessingFlags)
{
    QuartonyxController* controller = Open();
    ASSERT_NE(controller, nullptr);
    WrapperLib::BaseController& base = *controller;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    ASSERT_EQ(base.queryInterface(Steinberg::Vst::IAudioProcessor::iid, reinterpret_cast<void**>(&processor)),
              Steinberg::kResultOk);
    constexpr std::uintptr_t kPage = 4096;
    const auto page = [](const void* at) { return reinterpret_cast<std::uintptr_t>(at) / kPage; };
    EXPECT_EQ(page(processor), page(&base.GetProcessors().State()));
    processor->release();
}

// The processor's reports that wait for the message thread, more than one tick takes (a block's
// output of a host's automation pass): a width of Vco1 at 0.5 for a tick's share, then at 0.9.
// A state read takes them all, and a restore the host makes after them wins over them.
class StateReadAfterReportsTest : public SynthControllerTest
{
protected:
    QuartonyxController* OpenAtKnownLayers()
    {
        QuartonyxController* c = Open();
        if (c == nullptr)
            return nullptr;
        Set(c, "Morph", 0.0f, 12);
        Set(c, "Vco1_Pw_A", 0.2f, 12);
        OnMessageThread([&] { c->GetProcessors().DataManager()->OnTimer(); });
        return c;
    }
    /// Message thread.
    void Report(QuartonyxController* c, float last)
    {
        WrapperLib::ProcessDataManager* data = c->GetProcessors().DataManager();
        ASSERT_NE(data, nullptr);
        const auto width = static_cast<int32_t>(Id(c, "Vco1_Pw"));
        for (uint32_t n = 0; n < WrapperLib::ProcessDataManager::kMaxDeliveriesPerTick; ++n)
            ASSERT_TRUE(data->PushParameterOutput(0, Processor::ParameterPacket {width, 0, 0.5f}));
        ASSERT_TRUE(data->PushParameterOutput(0, Processor::ParameterPacket {width, 0, last}));
    }
    /// Message thread.
    std::map<std::string, float> Values(QuartonyxController* c, Steinberg::MemoryStream& stream)
    {
        stream.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
        JuceKorvaneLib::PresetData read;
        EXPECT_EQ(c->readState(&stream, read), 0);
        stream.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
        return read.mValues;
    }
    void ExpectSame(const std::map<std::string, float>& expected, const std::map<std::string, float>& read,
                    const char* what)
    {
        EXPECT_EQ(expected.size(), read.size()) << what;
        for (const auto& [name, value] : read)
            EXPECT_EQ(expected.count(name) != 0 ? expected.at(name) : -1.0f, value) << name << ": " << what;
    }
    /// Message thread: the host's save of the reports in two parts (component, then controller;
    /// a tick between them when `tick`), both holding the last report. The first part's values;
    /// the second part stays in `controller` for a restore.
    std::map<std::string, float> SaveInTwoParts(QuartonyxController* c, bool tick, Steinberg::MemoryStream& controller)
    {
        Steinberg::MemoryStream component;
        EXPECT_EQ(c->getState(&component), Steinberg::kResultOk);
        if (tick)
            c->GetProcessors().DataManager()->OnTimer();
        EXPECT_EQ(c->getState(&controller), Steinberg::kResultOk);
        std::map<std::string, float> first = Values(c, component);
        EXPECT_NEAR(first.at("Vco1_Pw"), 0.9f, 1e-5f);
        ExpectSame(first, Values(c, controller), "the second part");
        return first;
    }
};

// The host reads a save in two parts, and a tick runs between them: both hold the reports.
TEST_F(StateReadAfterReportsTest, BothPartsOfASaveReadAroundATickHoldTheReports)
{
    QuartonyxController* c = OpenAtKnownLayers();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        Report(c, 0.9f);
        Steinberg::MemoryStream controller;
        SaveInTwoParts(c, true, controller);
    });
}

// With the editor open no tick runs while the host saves and restores (its thread is the message
// thread): the two parts of the save hold the reports, and restores with reports between them
// (the values before each restore, waiting) read back as the state restored.
TEST_F(StateReadAfterReportsTest, RestoresWithNoTickBetweenThemReadBackAsTheSave)
{
    QuartonyxController* c = OpenAtKnownLayers();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        Report(c, 0.9f);
        Steinberg::MemoryStream controller;
        const std::map<std::string, float> saved = SaveInTwoParts(c, false, controller);
        for (const float before : {0.1f, 0.3f, 0.7f})
        {
            EXPECT_EQ(c->setParamNormalized(Id(c, "Vco1_Pw"), before), Steinberg::kResultOk);
            Report(c, before);
            controller.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
            EXPECT_EQ(c->setState(&controller), Steinberg::kResultOk);
        }
        Steinberg::MemoryStream again;
        EXPECT_EQ(c->getState(&again), Steinberg::kResultOk);
        ExpectSame(saved, Values(c, again), "read back after the restores");
    });
}
