// The synthesizer's MIDI output manager: only the connected instance talks, each edit leaves
// once, NRPN held back during the start-up exchange is said so, the expressive parameters go out
// as channel messages; and the controller's decoding of the synthesizer's reports.

#include "../../wrapperlib/tests/midi/MidiOutTestSupport.h"

#include "ProductInstrument.h"
#include "SynthLogCapture.h"

#include "controller/PresetConverter.h"
#include "controller/QuartonyxController.h"
#include "controller/QuartonyxOutputMidiManager.h"

#include "KorvaneProcessor/content/ProcessorDescriptors.h"
#include "Midi/BasicMidiAssignmentManager.h"
#include "Params/InstrumentParamDescArray.h"

#include <PresetMemory.h>
#include <SimulatorClock.h>
#include <SimulatorCore.h>

#include <gtest/gtest.h>

#include <atomic>

using namespace Korvane;
using namespace Korvane::QuartonyxEditor;
using MidiOutTest::Bytes;
using WrapperLib::ParamValue;

namespace
{
/// The manager with a port handed in directly (the registry's port in the plug-in). The most
/// derived class stops the send thread, whose virtual calls would otherwise meet the bases'
/// destructors.
class TestableManager : public QuartonyxOutputMidiManager
{
public:
    using QuartonyxOutputMidiManager::QuartonyxOutputMidiManager;
    using OutputMidiManager::SetOutputPort;
    ~TestableManager() override { Close(); }
};

const char* const kFile =
    "<?xml version=\"1.0\"?>\n<rootnode>\n<defaultcontroller name=\"Quartonyx VST\"/>\n"
    "<controller name=\"Quartonyx VST\" midiname=\"Quartonyx VST\" synth=\"1\" midiforward=\"1\">\n"
    "  <actions type=\"nrpn\">\n"
    "    <param param=\"Cutoff_A\" itemid=\"24\"/>\n"
    "    <param param=\"Panel\" itemid=\"300\"/>\n"
    "    <param param=\"Live\" itemid=\"301\"/>\n"
    "    <param param=\"Ping\" itemid=\"16000\"/>\n"
    "  </actions>\n"
    "</controller>\n</rootnode>\n";

class SynthOutputManagerTest : public ::testing::Test
{
protected:
    SynthOutputManagerTest()
    {
        mLayer = mOwner.AddParam("Cutoff_A");
        mPanel = mOwner.AddParam("Panel");
        mLive = mOwner.AddParam("Live");
        mPing = mOwner.AddParam("Ping");
        mPitchBend = mOwner.AddParam("PitchBend");
        mPolyPressure = mOwner.AddParam("PolyphonicAfterTouch");
        mOwner.mDescriptors[mLive].mFlags |= WrapperLib::kRealtimeMidi;
        mManager.LoadControllersFile(mFolder.Write("c.prefmidi.xml", kFile), mOwner.Resolver());
        mManager.SetQueuedParamIds({mLayer});
        mManager.SetOutputPort(mPort);
        mManager.SetInstanceConnected(true);
    }
    /// The NRPN numbers of `sent`, one per four control changes.
    static std::vector<int> Nrpns(const std::vector<Bytes>& sent)
    {
        std::vector<int> numbers;
        for (std::size_t i = 0; i + 3 < sent.size(); i += 4)
            numbers.push_back(sent[i + 1][2] << 7 | sent[i][2]);
        return numbers;
    }
    /// The NRPN numbers of what was sent since the last look.
    std::vector<int> SentNrpns() { return Nrpns(mPort->Take()); }

    juce::ScopedJuceInitialiser_GUI mJuce;
    MidiOutTest::TempFolder mFolder;
    MidiOutTest::FakeOwner mOwner;
    std::atomic<bool> mBusy {false};
    TestableManager mManager {&mOwner, nullptr, [this] { return mBusy.load(); }};
    std::shared_ptr<MidiOutTest::CapturePort> mPort = std::make_shared<MidiOutTest::CapturePort>("Quartonyx VST");
    uint32_t mLayer = 0, mPanel = 0, mLive = 0, mPing = 0, mPitchBend = 0, mPolyPressure = 0;
};
} // namespace

TEST_F(SynthOutputManagerTest, UserEditsLeaveOnceAndOnlyByTheirOwnPath)
{
    // A user edit (origin 12 and up) of a panel parameter goes out at once; other origins do not.
    for (const int origin : {0, 2, 3, 5, 11})
        mManager.onParamChanged(mPanel, ParamValue(0.5f), origin);
    EXPECT_TRUE(SentNrpns().empty());
    mManager.onParamChanged(mPanel, ParamValue(0.5f), 12);
    EXPECT_EQ(SentNrpns(), std::vector<int>({300}));
    // A layer goes only through the send queue: an edit of it is not sent directly as well.
    mManager.onParamChanged(mLayer, ParamValue(0.25f), 12);
    EXPECT_TRUE(SentNrpns().empty());
    // The queue's next entry (the ping) marks the end of what the layer's entry sent.
    ASSERT_TRUE(mManager.QueueForSynth(mLayer, 0.25f));
    ASSERT_TRUE(mManager.QueueForSynth(mPing, 1.0f));
    ASSERT_TRUE(mPort->WaitFor(8));
    const std::vector<Bytes> sent = mPort->Take();
    ASSERT_EQ(Nrpns(sent), std::vector<int>({24, 16000})) << "one NRPN, then the marker";
    // 0.25 is the step 4096 of 16384.
    EXPECT_EQ(sent[2], Bytes({0xB0, 0x26, 4096 & 0x7F}));
    EXPECT_EQ(sent[3], Bytes({0xB0, 0x06, 4096 >> 7}));
    // A real-time parameter is not echoed from the editor; busy (a preset loads) sends nothing.
    mManager.onParamChanged(mLive, ParamValue(0.5f), 12);
    mBusy = true;
    mManager.onParamChanged(mPanel, ParamValue(0.5f), 12);
    EXPECT_TRUE(SentNrpns().empty());
}

// An undo or redo step sets what it gives back with the controller's own origin (2), which
// otherwise never goes out: the stepped parameter goes out as the edit did, a layer included (the
// links queue only the editor's edits of it), once; the controller's other writes meanwhile do not.
TEST_F(SynthOutputManagerTest, AnUndoStepGoesOutAsTheEditDid)
{
    struct Case
    {
        const char* what;
        uint32_t id;
        std::vector<int> sent;
    };
    for (const Case& c : {Case {"panel", mPanel, {300}}, Case {"layer", mLayer, {24}}, Case {"real-time", mLive, {}}})
    {
        mOwner.mUndoStepId = static_cast<int32_t>(c.id);
        mManager.onParamChanged(mPing, ParamValue(0.5f), 2);
        mManager.onParamChanged(c.id, ParamValue(0.5f), 2);
        EXPECT_EQ(SentNrpns(), c.sent) << c.what;
        mOwner.mUndoStepId = -1;
        mManager.onParamChanged(c.id, ParamValue(0.5f), 2);
        EXPECT_TRUE(SentNrpns().empty()) << c.what << ": the controller's own write, outside a step";
    }
    mOwner.mUndoStepId = static_cast<int32_t>(mPanel);
    mBusy = true;
    mManager.onParamChanged(mPanel, ParamValue(0.5f), 2);
    EXPECT_TRUE(SentNrpns().empty()) << "nothing while a preset loads";
}

TEST_F(SynthOutputManagerTest, AnInstanceThatIsNotConnectedStaysSilent)
{
    mManager.SetInstanceConnected(false);
    mManager.onParamChanged(mPanel, ParamValue(0.5f), 12);
    mManager.onParamChanged(mPitchBend, ParamValue(0.5f), 12);
    EXPECT_FALSE(mManager.QueueForSynth(mPing, 1.0f));
    EXPECT_TRUE(mPort->Take().empty());
    // Connected again, a layer queued as a marker goes out alone: nothing of the silent time was
    // kept in the send queue.
    mManager.SetInstanceConnected(true);
    ASSERT_TRUE(mManager.QueueForSynth(mLayer, 0.25f));
    ASSERT_TRUE(mPort->WaitFor(4));
    EXPECT_EQ(SentNrpns(), std::vector<int>({24}));
}

TEST_F(SynthOutputManagerTest, NrpnHeldBackDuringTheStartupExchangeIsLoggedThenFlowsAgain)
{
    SynthLogCapture log;
    mManager.SetNrpnSendingAllowed(false);
    mManager.onParamChanged(mPanel, ParamValue(0.5f), 12);
    EXPECT_TRUE(SentNrpns().empty());
    EXPECT_EQ(mManager.GetWithheldCount(), 1);
    EXPECT_EQ(log.Count("NRPN sending is forbidden"), 1);
    mManager.SetNrpnSendingAllowed(true);
    mManager.onParamChanged(mPanel, ParamValue(0.5f), 12);
    EXPECT_EQ(SentNrpns(), std::vector<int>({300}));
}

TEST_F(SynthOutputManagerTest, HostOriginsPassOnlyForTheSynthesizerAndAutomationHoldsBackOnlyItsOwnEcho)
{
    EXPECT_FALSE(mManager.IgnoreChange(mPanel, 0));
    EXPECT_FALSE(mManager.IgnoreChange(mPanel, 6));
    EXPECT_FALSE(mManager.IgnoreChange(mPanel, 12));
    mOwner.mAutomationId = static_cast<int32_t>(mPanel);
    EXPECT_TRUE(mManager.IgnoreChange(mPanel, 12));
    EXPECT_FALSE(mManager.IgnoreChange(mLive, 12)) << "only the edited parameter's own echo is held back";
    // A layer waiting in the send queue goes out while the message thread applies a host edit:
    // the processors derive it from that very edit.
    ASSERT_TRUE(mManager.QueueForSynth(mLayer, 0.25f));
    ASSERT_TRUE(mPort->WaitFor(4));
    EXPECT_EQ(SentNrpns(), std::vector<int>({24}));
}

TEST_F(SynthOutputManagerTest, PitchBendGoesOutAsAChannelMessageCentredOn8192)
{
    struct Case
    {
        float value;
        Bytes bytes;
    };
    const std::vector<Case> cases = {{0.5f, {0xE0, 0x00, 0x40}}, {1.0f, {0xE0, 0x7F, 0x7F}}, {0.0f, {0xE0, 0x00, 0x00}}};
    for (const Case& c : cases)
    {
        mManager.onParamChanged(mPitchBend, ParamValue(c.value), 6);
        const std::vector<Bytes> sent = mPort->Take();
        ASSERT_EQ(sent.size(), 1u) << c.value;
        EXPECT_EQ(sent[0], c.bytes) << c.value;
    }
}

TEST_F(SynthOutputManagerTest, KeyPressureCarriesTheNoteOfTheLatestAudioEntry)
{
    // Before any audio entry a key pressure from the editor goes to note 0.
    mManager.onParamChanged(mPolyPressure, ParamValue(1.0f), 12);
    std::vector<Bytes> sent = mPort->Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Bytes({0xA0, 0x00, 0x7F}));
    // The audio side queues key pressures with their notes: each leaves on its own key.
    for (const uint8_t note : {60, 72})
    {
        WrapperLib::OutputParameterEntry entry;
        entry.mPacket = Processor::ParameterPacket {static_cast<int32_t>(mPolyPressure), 0, 0.5f};
        entry.mChannelOrNote = note;
        ASSERT_TRUE(mManager.AddParameterPacketOnAudioMidiOutputQueue(entry));
        mManager.NotifySendThread();
        ASSERT_TRUE(mPort->WaitFor(1));
        sent = mPort->Take();
        ASSERT_EQ(sent.size(), 1u) << int(note);
        EXPECT_EQ(sent[0], Bytes({0xA0, note, 0x3F}));
    }
    // A later editor change follows the last key the audio side named.
    mManager.onParamChanged(mPolyPressure, ParamValue(0.0f), 12);
    sent = mPort->Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Bytes({0xA0, 72, 0x00}));
}

TEST(SynthControllerDecodingTest, LoadedPresetSlotsAndSplitPoints)
{
    struct Slot
    {
        float value;
        int bank;
        int program;
    };
    const std::vector<Slot> slots = {{0.25f, 127, 127},
                                     {0.5f, 0, 0},
                                     {0.5f + 100.0f / 8192.0f, 1, 4},
                                     {static_cast<float>(std::ceil((0.5 + 767.0 / 8192.0) * 16383.0) / 16383.0), 7, 95}};
    for (const Slot& s : slots)
    {
        int bank = -1;
        int program = -1;
        QuartonyxController::DecodePresetSlot(s.value, bank, program);
        EXPECT_EQ(bank, s.bank) << s.value;
        EXPECT_EQ(program, s.program) << s.value;
    }
    // The two split points stay 36 steps apart, within 0..1.
    EXPECT_FLOAT_EQ(QuartonyxController::InternalToSplitPoint(0.0f, 128, 128), 36.0f / 128.0f);
    EXPECT_FLOAT_EQ(QuartonyxController::SplitPointToInternal(0.0f, 128, 128), 0.0f);
    EXPECT_FLOAT_EQ(QuartonyxController::SplitPointToInternal(64.0f / 128.0f, 128, 128), 28.0f / 128.0f);
    EXPECT_FLOAT_EQ(QuartonyxController::InternalToSplitPoint(1.0f, 128, 128), 1.0f);
}

// An instance that closes with layers still queued (the send thread not woken for them) sends
// each through its own checks while its members live, or says how many it drops.
TEST_F(SynthOutputManagerTest, AManagerDestroyedWithLayersQueuedSendsOrLogsEachOfThem)
{
    for (const bool connected : {true, false})
    {
        SCOPED_TRACE(connected ? "connected" : "not connected");
        SynthLogCapture log;
        auto manager = std::make_unique<TestableManager>(&mOwner, nullptr, [] { return false; });
        manager->LoadControllersFile(mFolder.Write("closing.prefmidi.xml", kFile), mOwner.Resolver());
        manager->SetQueuedParamIds({mLayer});
        manager->SetOutputPort(mPort);
        manager->SetInstanceConnected(connected);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(manager->AddParameterPacketOnGUIMidiOutputQueue(mLayer, 0.25f * static_cast<float>(i + 1)));
        manager.reset();
        if (connected)
            EXPECT_EQ(SentNrpns(), std::vector<int>({24, 24, 24}));
        else
        {
            EXPECT_TRUE(SentNrpns().empty());
            EXPECT_EQ(log.Count("closes with 3 queued value(s) it cannot send"), 1);
        }
    }
}

// Every parameter word of the product's layout means the same value by NRPN and in a preset, both
// ways: each item of every list and switch and a few values of every knob go out as the
// manager's NRPN, which the simulated synthesizer keeps in the word's top 14 bits; that word, read
// as the plug-in reads the synthesizer's preset, is the value. The word the plug-in writes into a
// preset for the value, sent back by the synthesizer as that word's NRPN, reads as the value too.
TEST(SynthParameterWordTest, EveryWordMeansTheSameValueByNrpnAndInAPreset)
{
    constexpr uint32_t kInstrument = 7063;
    WrapperLib::ProcessorDescriptors::DestroyInstance();
    WrapperLib::InstrumentParamDescArray::DestroyInstance();
    ASSERT_EQ(QnxTest::LoadProductInstrument(kInstrument), 1);
    const std::string file = std::string(QNX_SOURCE_DIR) + "/resources/controllers/controllers.prefmidi.xml";
    juce::ScopedJuceInitialiser_GUI juce;
    // The owner holds the product's descriptors of the parameters that the layout names.
    MidiOutTest::FakeOwner owner;
    const auto resolve = [&owner, kInstrument](const std::string& name) -> int32_t {
        if (const int32_t id = owner.Resolve(name); id != -1)
            return id;
        const auto product = WrapperLib::InstrumentParamDescArray::FindParamIdByName(kInstrument, name);
        if (!product)
            return -1;
        const uint32_t id = owner.AddParam(name);
        owner.mDescriptors[id] = WrapperLib::InstrumentParamDescArray::GetDescriptors(kInstrument).GetDescriptor(*product);
        return static_cast<int32_t>(id);
    };
    JuceKorvaneLib::BasicMidiAssignmentManager assignments;
    ASSERT_TRUE(assignments.LoadFallbackMIDIConfigs(file, resolve, false));
    PresetConverter converter([&owner](uint32_t id) { return &owner.GetParamDescriptor(id); });
    ASSERT_TRUE(converter.BuildParameterMap(assignments.GetCurrentMIDIConfig(true)));
    TestableManager manager(&owner, nullptr, [] { return false; });
    manager.LoadControllersFile(file, resolve);
    const auto port = std::make_shared<MidiOutTest::CapturePort>("Quartonyx VST");
    manager.SetOutputPort(port);
    manager.SetInstanceConnected(true);
    manager.SetSignedFractionWords(converter.SignedFractionWords());
    Simulator::SteadyClock clock;
    Simulator::SimulatorCore synthesizer(clock, Simulator::SimulatorOptions());

    int lists = 0, knobs = 0;
    for (const auto& [nrpn, name] : converter.GetParameterMap())
    {
        if (name.empty())
            continue;
        const auto id = static_cast<uint32_t>(owner.Resolve(name));
        const WrapperLib::ParamDescriptor& descriptor = owner.GetParamDescriptor(id);
        if ((descriptor.mFlags & WrapperLib::kSavedInPreset) == 0)
            continue;
        std::vector<float> values {0.0f, 0.25f, 0.3f, 0.5f, 0.75f, 1.0f};
        float wordTolerance = 1.0f / 16383.0f + 1e-6f;
        if (descriptor.mIsDiscrete && descriptor.mItemList != nullptr && descriptor.mItemList->size() > 1)
        {
            values.clear();
            const std::size_t items = descriptor.mItemList->size();
            for (std::size_t k = 0; k < items; ++k)
                values.push_back(static_cast<float>(k) / static_cast<float>(items - 1));
            wordTolerance = 0.25f / static_cast<float>(items - 1);
            ++lists;
        }
        else
            ++knobs;
        const std::size_t offset = static_cast<std::size_t>(Simulator::NrpnMap::WordOffset(static_cast<int>(nrpn)));
        // A knob whose word holds its 14-bit data comes back exactly at a step (0, the quarters,
        // the centre, the top); between two steps (0.3) it comes back at the nearer one.
        const bool stepped = !descriptor.mIsDiscrete && PresetConverter::UsesNormalisedWord(descriptor);
        for (const float value : values)
        {
            SCOPED_TRACE(name + " at " + std::to_string(value));
            const float tolerance = stepped ? (value == 0.3f ? 0.5f / 16384.0f + 1e-7f : 0.0f) : wordTolerance;
            manager.onParamChanged(id, ParamValue(value), 12);
            const std::vector<Bytes> sent = port->Take();
            ASSERT_EQ(sent.size(), 4u) << "one NRPN";
            ASSERT_EQ(static_cast<uint32_t>(sent[1][2] << 7 | sent[0][2]), nrpn);
            for (const Bytes& message : sent)
                synthesizer.HandleMidi(message.data(), message.size());
            uint16_t held = 0;
            synthesizer.WithMemory([&](Simulator::PresetMemory& memory) {
                const auto& data = memory.Slot(127, 127)->data;
                held = static_cast<uint16_t>(data[offset] | data[offset + 1] << 8);
            });
            EXPECT_NEAR(PresetConverter::WordValue(descriptor, held), value, tolerance)
                << "NRPN " << (sent[3][2] << 7 | sent[2][2]) << ", word " << held;

            JuceKorvaneLib::PresetData preset;
            preset.mValues[name] = value;
            std::vector<uint8_t> bytes;
            std::string sequence;
            std::string error;
            ASSERT_TRUE(converter.PresetDataToHardware(preset, bytes, sequence, "", error)) << error;
            const auto word = static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
            EXPECT_NEAR(manager.IncomingNrpnValue(nrpn, id, static_cast<uint16_t>(word >> 2)), value, tolerance)
                << "word " << word;
        }
    }
    EXPECT_EQ(lists, 24) << "the lists and switches of both layers";
    EXPECT_GT(knobs, 250);
    WrapperLib::ProcessorDescriptors::DestroyInstance();
    WrapperLib::InstrumentParamDescArray::DestroyInstance();
}
