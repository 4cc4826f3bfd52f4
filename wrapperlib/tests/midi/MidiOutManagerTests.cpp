// Controller definition files, selection of controllers and ports, and the send thread.

#include "midi/MidiOutTestSupport.h"

#include "Midi/KeyboardDriveGate.h"
#include "Midi/KeyboardOutputMidiManager.h"
#include "Midi/MidiControllerFileReader.h"
#include "Midi/MidiConfigManager.h"
#include "VST3/keyboard/KeyboardMidiOutput.h"

#include "testing/LogCapture.h"

#include <CException.h>
#include <Processor/QuartonyxEditorParameterNames.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <tuple>

#include <gtest/gtest.h>
#include <testing/HostileInputs.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

using namespace Korvane::WrapperLib;
using MidiOutTest::Bytes;

namespace
{
std::string File(const std::string& controllers, const std::string& extra = {},
                 const std::string& defaultName = "Synth")
{
    return "<?xml version=\"1.0\"?>\n<rootnode>\n<defaultcontroller name=\"" + defaultName + "\"/>\n" + extra +
           controllers + "</rootnode>\n";
}

const char* const kSynth =
    "<controller name=\"Synth\" midiname=\"Quartonyx VST\" synth=\"1\" patchid_global=\"0x10\">\n"
    "  <actions type=\"nrpn\">\n"
    "    <param param=\"Cutoff\" itemid=\"29\"/>\n"
    "    <param param=\"Resonance\" itemid=\"1054\" transmitfromcc=\"1\"/>\n"
    "    <control control=\"70+4\" itemid=\"5\"/>\n"
    "  </actions>\n"
    "  <action type=\"ping\" version=\"3\" param=\"Ping\" itemid=\"1\" subcommandid=\"0x20\"/>\n"
    "  <action type=\"set_value\" version=\"1\" init=\"1\" itemid=\"9\" onvalue=\"1\"/>\n"
    "  <action type=\"set_value\" version=\"1\" on_close=\"1\" itemid=\"9\" onvalue=\"0\"/>\n"
    "  <flags display_values=\"1\" send_third_line=\"true\"/>\n"
    "</controller>\n";

class MidiOutManagerTest : public ::testing::Test, public MidiOutTest::CaptureFixtureBase
{
protected:
    MidiOutManagerTest()
    {
        mCutoff = mOwner.AddParam("Cutoff", 0.5f);
        mResonance = mOwner.AddParam("Resonance", 0.25f);
        mPing = mOwner.AddParam("Ping");
        mOwner.AddParam("Mode");
    }
    bool Load(const std::string& text) { return mManager.LoadControllersFile(mFolder.Write("c.prefmidi.xml", text), mOwner.Resolver()); }
    void ExpectLoadError(const std::string& text, const std::string& fragment)
    {
        try
        {
            Load(text);
            ADD_FAILURE() << "no error for " << fragment;
        }
        catch (const Korvane::CException& e)
        {
            EXPECT_NE(std::string(e.what()).find(fragment), std::string::npos) << e.what();
        }
    }

    MidiOutTest::TempFolder mFolder;
    MidiOutTest::FakeOwner mOwner;
    OutputMidiManager mManager {&mOwner, 0};
    uint32_t mCutoff = 0, mResonance = 0, mPing = 0;
};
} // namespace

TEST_F(MidiOutManagerTest, LoadsDefinitionsAndOpensThePortOfTheDefault)
{
    ASSERT_TRUE(Load(File(kSynth)));
    const SMidiController& synth = mManager.FindController("Synth");
    EXPECT_TRUE(synth.mSynth);
    EXPECT_EQ(synth.mPatchIdGlobal, 16);
    EXPECT_EQ(synth.mInputNames, synth.mOutputNames);
    EXPECT_EQ(synth.mParamActions.size(), 3u);
    EXPECT_EQ(synth.mParamActions.at(mResonance).mCcMode, kCcModeTransmitFromCc);
    EXPECT_EQ(synth.mControlActions.at(74).mParamId, -1);
    EXPECT_EQ(synth.mParamActions.at(mCutoff).mIndex, 255);
    EXPECT_EQ(synth.mFlags, kMidiFlagDisplayValues | kMidiFlagSendThirdLine);
    EXPECT_EQ(mManager.GetCurrentControllerName(), "Synth");
    EXPECT_EQ(mBackend->mLastOpened, "Quartonyx VST");
    EXPECT_EQ(mOwner.mChangedNames, std::vector<std::string> {"Synth"});
    // the init action went out on opening
    EXPECT_EQ(mBackend->mCapture->Take(), (std::vector<Bytes> {{0xF0, 0x00, 0x20, 0x6B, 0x02, 0x02, 0x03, 0x09, 0x01, 0xF7}}));

    mManager.RebuildParamLookup();
    EXPECT_EQ(mOwner.mListened.size(), 3u);
}

TEST_F(MidiOutManagerTest, FileLevelRules)
{
    EXPECT_FALSE(Load("<rootnode><defaultcontroller name=\"X\"/></rootnode>"));
    EXPECT_TRUE(mManager.GetControllers().empty());
    EXPECT_FALSE(mManager.LoadControllersFile(mFolder.Path() + "/missing.xml", mOwner.Resolver()));

    // a default controller without a definition still exists, and a preference wins
    ASSERT_TRUE(Load(File(kSynth, "", "Nothing")));
    EXPECT_EQ(mManager.GetControllers().size(), 2u);
    EXPECT_EQ(mManager.GetCurrentControllerName(), "Nothing");
    EXPECT_FALSE(mManager.HasOpenOutput());
    mOwner.mPreference = "Synth";
    ASSERT_TRUE(Load(File(kSynth, "<standalone openallports=\"1\" excludedmidioutputs=\"A,B\"/>\n", "Nothing")));
    EXPECT_EQ(mManager.GetCurrentControllerName(), "Synth");
    EXPECT_TRUE(mManager.GetOpenAllPorts());
    EXPECT_EQ(mManager.GetExcludedMidiOutputs(), (std::vector<std::string> {"A", "B"}));

    // two definitions of one name: the first is found
    ASSERT_TRUE(Load(File("<controller name=\"Synth\" midiname=\"one\"/><controller name=\"Synth\" midiname=\"two\"/>")));
    EXPECT_EQ(mManager.FindController("Synth").mOutputNames.front(), "one");
}

TEST_F(MidiOutManagerTest, MidiForwardValues)
{
    const std::pair<const char*, int> cases[] = {{"0", 0}, {"1", 1}, {"all", 1}, {"parts", 2}};
    for (const auto& [text, mode] : cases)
    {
        ASSERT_TRUE(Load(File(std::string("<controller name=\"Synth\" midiname=\"x\" midiforward=\"") + text + "\"/>")));
        EXPECT_EQ(mManager.FindController("Synth").mMidiForwardMode, mode) << text;
    }
    ExpectLoadError(File("<controller name=\"Synth\" midiname=\"x\" midiforward=\"ALL\"/>"), "expected (0/1/all/parts), got 'ALL'.");
    ExpectLoadError(File("<controller name=\"Synth\" midiname=\"x\" midiforward=\"\"/>"), "got ''.");
}

TEST_F(MidiOutManagerTest, ConfigurationErrorsNameTheController)
{
    const std::pair<std::string, std::string> cases[] = {
        {"<controller name=\"C\" midiname=\"a\" midiname=\"b\" inputname=\"i\"/>", "as much midi input names"},
        {"<controller name=\"C\" midiname=\"a\"><action type=\"blink\" version=\"1\" init=\"1\"/></controller>", "C: Unknown midi message type 'blink'"},
        {"<controller name=\"C\" midiname=\"a\"><action type=\"set_value\" version=\"x\" init=\"1\" itemid=\"1\"/></controller>", "C: Bad version for action node: 'x'"},
        {"<controller name=\"C\" midiname=\"a\"><action type=\"set_value\" version=\"4\" init=\"1\" itemid=\"1\"/></controller>", "Max version is 3"},
        {"<controller name=\"C\" midiname=\"a\"><action type=\"ping\" version=\"1\" init=\"1\" itemid=\"1\"/></controller>", "C: Action 'ping' not supported by protocol version 1"},
        {"<controller name=\"C\" midiname=\"a\"><action type=\"set_value\" version=\"1\" itemid=\"1\"/></controller>", "single action node requires"},
        {"<controller name=\"C\" midiname=\"a\"><action type=\"lcd\" version=\"2\" init=\"1\"/></controller>", "C: lcd action can't be done at init."},
        {"<controller name=\"C\" midiname=\"a\"><action type=\"nrpn\" param=\"Nope\" itemid=\"1\"/></controller>", "C: bad parameter name: Nope"},
        {"<controller name=\"C\" midiname=\"a\"><action type=\"nrpn\" param=\"Cutoff\" itemid=\"1\"/><action type=\"nrpn\" param=\"Cutoff\" itemid=\"2\"/></controller>", "C: param Cutoff has been assigned twice."},
        {"<controller name=\"C\" midiname=\"a\"><actions type=\"nrpn\" param=\"Cutoff\"/></controller>", "actions node can't have"},
        {"<controller name=\"C\" midiname=\"a\"><actions type=\"nrpn\"><control control=\"3\" itemid=\"1\"/><control control=\"1+2\" itemid=\"2\"/></actions></controller>", "C: cc 3 has been assigned twice."},
        {"<controller name=\"C\" midiname=\"a\"><action type=\"set_value\" version=\"1\" init=\"1\" itemid=\"1\" onvalue=\"128\"/></controller>", "C: onvalue must be between 0 and 127."},
        {"<controller name=\"C\" midiname=\"a\"><action type=\"set_value\" version=\"1\" init=\"1\" itemid=\"1\" transmitfromcc=\"1\" onlyfromcc=\"0\"/></controller>", "can't have both transmitfromcc and onlyfromcc."},
        {"<controller name=\"C\" midiname=\"a\"><action type=\"set_value\" version=\"1\" init=\"1\"/></controller>", "C: action on init : must have either an itemid"},
        {"<controller name=\"C\" midiname=\"a\"><action type=\"set_value\" version=\"1\" init=\"1\"><item itemid=\"0\"/></action></controller>", "cannot have itemid=0"},
        {"<controller name=\"C\" midiname=\"a\"><action type=\"set_value\" version=\"1\" init=\"1\"><item all_items_off=\"2\"/></action></controller>", "noitem=1 is the only syntax"},
        {"<controller name=\"C\" midiname=\"a\"><action type=\"set_value\" version=\"1\" init=\"1\" itemid=\"1\" index=\"2\"/></controller>", "C: action set_value does not support 'index' attribute"},
        {"<controller name=\"C\" midiname=\"a\"><action type=\"set_value\" version=\"1\" param=\"Mode\" itemid=\"1\" senddiscreteval=\"1\"/></controller>", "senddiscreteval"},
    };
    for (const auto& [controller, fragment] : cases)
        ExpectLoadError(File(controller, "", "C"), fragment);
}

// An integer attribute that is empty, not a number, not all a number or beyond its range is a
// configuration error naming the file and the line, as every other one: no conversion error
// leaves the loader.
TEST_F(MidiOutManagerTest, IntegerAttributesThatAreNoIntegerNameTheFileAndLine)
{
    try
    {
        mManager.LoadControllersFile(QnxTest::HostileInputPath("midictrl_integer_attribute_not_a_number.xml"),
                                     mOwner.Resolver());
        ADD_FAILURE() << "no error";
    }
    catch (const Korvane::CException& e)
    {
        EXPECT_NE(std::string(e.what()).find(QnxTest::HostileInputPath("midictrl_integer_attribute_not_a_number.xml") +
                                             ":1: controller: patchid_setvalues: expected an integer, got ''"),
                  std::string::npos)
            << e.what();
    }

    const std::string action = "<action type=\"set_value\" init=\"1\" ";
    const std::pair<std::string, std::string> cases[] = {
        {"patchid_setvalues=\"x\"/>", "controller: patchid_setvalues: expected an integer, got 'x'"},
        {"patchid_global=\"99999999999\"/>", "controller: patchid_global: expected an integer, got '99999999999'"},
        {"patchid_global=\"12abc\"/>", "controller: patchid_global: expected an integer, got '12abc'"},
        {">\n" + action + "version=\"1\" itemid=\"1\" subcommandid=\"0x\"/></controller>",
         "action: subcommandid: expected an integer, got '0x'"},
        {">\n" + action + "version=\"99999999999999999999\" itemid=\"1\"/></controller>",
         "C: Bad version for action node: '99999999999999999999'"},
        {">\n" + action + "version=\"1\" itemid=\"1\" onvalue=\"\"/></controller>", "C: Bad onvalue: "},
        {">\n" + action + "version=\"1\" itemid=\"2147483648\"/></controller>", "C: Bad itemid: 2147483648"},
        {">\n" + action + "version=\"1\"><item itemid=\"one\"/></action></controller>", "C: Bad itemid: one"},
        {">\n<actions type=\"set_property\" version=\"3\" index=\"-\"><param param=\"Ping\" itemid=\"3\"/>"
         "</actions></controller>",
         "C: Bad index: '-'"},
        {">\n<actions type=\"set_property\" version=\"3\"><param param=\"Ping\" itemid=\"3\" index=\"\"/>"
         "</actions></controller>",
         "C: Bad index: ''"},
    };
    for (const auto& [rest, refusal] : cases)
    {
        // The controller starts on line 4 of the file; its actions on line 5.
        const std::string line = rest[0] == '>' ? "5" : "4";
        ExpectLoadError(File("<controller name=\"C\" midiname=\"a\" " + rest + "\n", "", "C"),
                        mFolder.Path() + "/c.prefmidi.xml:" + line + ": " + refusal);
    }

    // An included file names itself and its own line.
    const std::string included = mFolder.Write("more.prefmidi.xml", File("\n<controller name=\"K\" midiname=\"k\" patchid_global=\"\"/>"));
    ExpectLoadError(File(kSynth, "<include controllers=\"more.prefmidi.xml\"/>\n"),
                    included + ":5: controller: patchid_global: expected an integer, got ''");
}

// Internal parameters have the top bit set: their ids read as negative numbers, yet they carry
// actions; only -1 means an unknown name.
TEST_F(MidiOutManagerTest, InternalParametersCarryActions)
{
    const uint32_t internalId = 0x80000005u;
    const auto resolver = [this, internalId](const std::string& name) {
        return name == "Cutoff_A" ? static_cast<int32_t>(internalId) : mOwner.Resolve(name);
    };
    const std::string path = mFolder.Write(
        "c.prefmidi.xml",
        File("<controller name=\"Synth\" midiname=\"x\" synth=\"1\"><actions type=\"nrpn\">"
             "<param param=\"Cutoff_A\" itemid=\"24\"/></actions></controller>"));
    ASSERT_NO_THROW(mManager.LoadControllersFile(path, resolver));
    ASSERT_EQ(mManager.FindController("Synth").mParamActions.count(internalId), 1u);
    EXPECT_EQ(mManager.FindController("Synth").mParamActions.at(internalId).mItemId, 24u);
}

TEST_F(MidiOutManagerTest, TriggersItemsAndValueStrings)
{
    ASSERT_TRUE(Load(File("<controller name=\"Synth\" midiname=\"x\">"
                          "<action type=\"set_value\" version=\"1\" init=\"1\" param=\"Cutoff\" itemid=\"2\"/>"
                          "<action type=\"set_led_color_string\" version=\"3\" param=\"Resonance\" itemid=\"4\">"
                          "<value string=\"0x41FF\"/><value string=\"0x123\"/><value string=\"#00FF00\"/></action>"
                          "<actions type=\"set_property\" version=\"3\" index=\"7\"><param param=\"Ping\" itemid=\"3\" index=\"2\"/>"
                          "<param param=\"Mode\"><multiple_item itemid=\"5\"/><multiple_item all_items_off=\"1\"/></param></actions>"
                          "</controller>")));
    const SMidiController& synth = mManager.FindController("Synth");
    EXPECT_EQ(synth.mInitActions.size(), 1u);
    EXPECT_EQ(synth.mParamActions.count(mCutoff), 0u); // "init" wins over "param"
    EXPECT_EQ(synth.mParamActions.at(mResonance).mValueStrings, (std::vector<std::string> {"\x41\xFF", "", "#00FF00"}));
    EXPECT_EQ(synth.mParamActions.at(mPing).mIndex, 2);
    const SMidiControllerAction& mode = synth.mParamActions.at(3);
    EXPECT_EQ(mode.mIndex, 7);
    EXPECT_TRUE(mode.mMultipleItems);
    EXPECT_EQ(mode.mItemIds, (std::vector<int32_t> {5, 0}));
}

TEST_F(MidiOutManagerTest, IncludesAndControllerNames)
{
    mFolder.Write("more.prefmidi.xml", File("<controller name=\"Keys\" midiname=\"Keys Port\"/><controller name=\"Synth\" midiname=\"late\"/>", "<include controllers=\"c.prefmidi.xml\"/>", "Keys"));
    const std::string main = mFolder.Write("c.prefmidi.xml", File(kSynth, "<include controllers=\"more.prefmidi.xml\"/>"));
    ASSERT_TRUE(mManager.LoadControllersFile(main, mOwner.Resolver()));
    EXPECT_EQ(mManager.GetControllers().size(), 3u);
    EXPECT_EQ(mManager.FindController("Synth").mOutputNames.front(), "Quartonyx VST");
    EXPECT_EQ(mManager.FindController("Keys").mOutputNames.front(), "Keys Port");
    // the default controller is listed again as a controller; included names once; cycles end
    EXPECT_EQ(OutputMidiManager::ParseControllerNames(main), (std::vector<std::string> {"Synth", "Synth", "Keys"}));
}

TEST_F(MidiOutManagerTest, PortSelectionRules)
{
    SMidiController definition;
    definition.mName = "Sub";
    definition.mOutputNames = {"Port"};
    definition.mInputNames = {"Port"};
    definition.mSubstringMatch = true;
    std::string in, out;
    ASSERT_TRUE(mManager.SetCurrentController(definition, {"Port A", "Other", "Port B"}, in, out));
    EXPECT_EQ(out, "Port B"); // the last match wins
    EXPECT_EQ(in, "Port B");

    SMidiController closed = definition;
    closed.mOpenOutput = false;
    in.clear();
    out.clear();
    EXPECT_FALSE(mManager.SetCurrentController(closed, {"Port A"}, in, out));
    EXPECT_FALSE(mManager.HasOpenOutput());

    // an unknown name selects the empty definition
    mManager.SelectController("Nobody");
    EXPECT_EQ(mManager.GetCurrentControllerName(), "");
    EXPECT_FALSE(mManager.HasOpenOutput());
}

TEST_F(MidiOutManagerTest, OriginRulesOfParameterChanges)
{
    ASSERT_TRUE(Load(File(kSynth)));
    mBackend->mCapture->Take();
    mManager.onParamChanged(mCutoff, 0.5f, 0);
    mManager.onParamChanged(mCutoff, 0.5f, 6);
    EXPECT_TRUE(mBackend->mCapture->Take().empty());
    mManager.onParamChanged(mCutoff, 0.5f, 1);
    auto sent = mBackend->mCapture->Take();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[1], (Bytes {0xB0, 0x63, 0x00}));
    EXPECT_EQ(sent[0], (Bytes {0xB0, 0x62, 29}));
    // mode 0 converts through the descriptor: 0.5 -> 4095
    EXPECT_EQ(sent[2], (Bytes {0xB0, 0x26, 0x7F}));
    EXPECT_EQ(sent[3], (Bytes {0xB0, 0x06, 0x1F}));

    // The echo of the host's edit being applied goes nowhere.
    mOwner.mAutomationId = static_cast<int32_t>(mCutoff);
    mManager.onParamChanged(mCutoff, 0.5f, 1);
    EXPECT_TRUE(mBackend->mCapture->Take().empty());
    mOwner.mAutomationId = -1;

    // a value that came by MIDI CC is not echoed, and holds back the action for 50 ms (the
    // time it came is set back instead of waiting)
    mManager.onParamChanged(mCutoff, 0.5f, 5);
    mManager.onParamChanged(mCutoff, 0.5f, 1);
    EXPECT_TRUE(mBackend->mCapture->Take().empty());
    MidiActionTime& incoming = mManager.FindController("Synth").mParamActions.at(mCutoff).mLastIncomingTime;
    incoming.SetNs(MidiActionTime::NowNs() - 25'000'000);
    mManager.onParamChanged(mCutoff, 0.5f, 1);
    EXPECT_TRUE(mBackend->mCapture->Take().empty()) << "25 ms after the CC";
    incoming.SetNs(MidiActionTime::NowNs() - 51'000'000);
    mManager.onParamChanged(mCutoff, 0.5f, 1);
    EXPECT_EQ(mBackend->mCapture->Take().size(), 4u) << "51 ms after the CC";
    // transmit-from-CC actions echo
    mManager.onParamChanged(mResonance, 0.5f, 5);
    EXPECT_EQ(mBackend->mCapture->Take().size(), 4u);

    // a control action bound to a parameter is sent like a parameter action
    mManager.FindController("Synth").mControlActions.at(74).mParamId = static_cast<int32_t>(mPing) + 1;
    mManager.onParamChanged(mPing + 1, 1.0f, 1);
    EXPECT_EQ(mBackend->mCapture->Take().size(), 4u);
}

TEST_F(MidiOutManagerTest, SendThreadDrainsTheQueues)
{
    ASSERT_TRUE(Load(File(kSynth)));
    // origin 6 is ignored by the base rules: use a definition action and the notes queue
    mBackend->mCapture->Take();
    for (std::size_t i = 0; i < OutputMidiManager::kQueueCapacity; ++i)
        ASSERT_TRUE(mManager.AddParameterPacketOnGUIMidiOutputQueue(mCutoff, 0.5f));
    EXPECT_FALSE(mManager.AddParameterPacketOnGUIMidiOutputQueue(mCutoff, 0.5f));

    mManager.SetForwardingActive(true);
    ASSERT_TRUE(mManager.AddMidiNoteOnAudioMidiOutputQueue(60, 100, 1, 0, 2));
    mManager.NotifySendThread();
    ASSERT_TRUE(mBackend->mCapture->WaitFor(1));
    EXPECT_EQ(mBackend->mCapture->Take(), (std::vector<Bytes> {{0x92, 60, 100}}));
    // all-notes-off only in the per-part mode
    EXPECT_FALSE(mManager.SendAllNotesOffOnAudioMidiOutputQueue(3));
}

namespace
{
/// A manager whose work uses a member of its own, gone with it: a send thread that outlived it
/// would hand its queued values to the base's checks or to freed memory.
class RecordingManager : public OutputMidiManager
{
public:
    explicit RecordingManager(std::vector<uint32_t>& seen) : mSeen(std::make_unique<Seen>(seen)) {}
    ~RecordingManager() override
    {
        Close();
        mSeen.reset();
    }
    using OutputMidiManager::SetOutputPort;
    void onParamChanged(uint32_t id, const ParamValue&, int) override
    {
        std::lock_guard<std::mutex> lock(mSeen->mLock);
        mSeen->mIds.push_back(id);
    }

private:
    struct Seen
    {
        explicit Seen(std::vector<uint32_t>& ids) : mIds(ids) {}
        std::mutex mLock;
        std::vector<uint32_t>& mIds;
    };
    std::unique_ptr<Seen> mSeen;
};
} // namespace

// A manager closed with values queued (the send thread woken or not) hands each to its own
// override before its members go; without an output it says how many it drops.
TEST(MidiOutManagerLifetime, AManagerClosedWithValuesQueuedSendsOrLogsEachOfThem)
{
    auto port = std::make_shared<MidiOutTest::CapturePort>("out");
    for (int round = 0; round < 20; ++round)
    {
        std::vector<uint32_t> seen;
        {
            RecordingManager manager(seen);
            manager.SetOutputPort(port);
            for (uint32_t id = 1; id <= 3; ++id)
                ASSERT_TRUE(manager.AddParameterPacketOnGUIMidiOutputQueue(id, 0.5f));
            if (round % 2 != 0)
                manager.NotifySendThread();
        }
        EXPECT_EQ(seen, (std::vector<uint32_t> {1, 2, 3})) << "round " << round;
    }
    QnxTest::LogCapture log({"midi"});
    std::vector<uint32_t> seen;
    {
        RecordingManager manager(seen);
        ASSERT_TRUE(manager.AddParameterPacketOnGUIMidiOutputQueue(1, 0.5f));
        ASSERT_TRUE(manager.AddParameterPacketOnGUIMidiOutputQueue(2, 0.5f));
    }
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(log.Contains("closes with 2 queued value(s) it cannot send")) << "no output: the drop is said";
}

// The keyboard's manager ends its send thread before its own part of the object goes: the
// thread, busy with a note it was woken for, never calls the object's functions while the
// destructors hand them back to the base (a race ThreadSanitizer reports in the Thread build).
TEST(MidiOutManagerLifetime, TheKeyboardManagerEndsItsSendThreadBeforeItsOwnPartGoes)
{
    for (int round = 0; round < 20; ++round)
    {
        std::vector<std::string> selected;
        {
            KeyboardOutputMidiManager manager(nullptr, [&selected](const std::string& name) { selected.push_back(name); });
            ASSERT_TRUE(manager.AddMidiNoteOnAudioMidiOutputQueue(60, 100, 1, 1, 0));
            manager.NotifySendThread();
            // The thread has taken the note: it runs, and is about to look for more and wait.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (manager.HasQueuedAudioOutput() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            ASSERT_FALSE(manager.HasQueuedAudioOutput()) << "the send thread took no note within 5 s, round " << round;
        }
        EXPECT_TRUE(selected.empty()) << "round " << round;
    }
}

namespace
{
/// A manager that records on which thread each queued value reached it, can hold the send thread
/// where it is about to wait, and can hold the first value it is handed until Close asked the
/// thread to stop.
class HeldManager : public OutputMidiManager
{
public:
    ~HeldManager() override { Close(); }
    using OutputMidiManager::SetIdleRecheck;
    using OutputMidiManager::SetOutputPort;

    void onParamChanged(uint32_t id, const ParamValue&, int) override
    {
        if (mHoldFirstValue.exchange(false))
        {
            mFirstValueHeld.set_value();
            // Held until Close has asked the thread to stop (bounded: a test that fails goes on).
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!IsSendThreadStopping() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
        }
        std::lock_guard<std::mutex> lock(mLock);
        mSeen.emplace_back(id, std::this_thread::get_id());
        mSeenSignal.notify_all();
    }
    void BeforeSendThreadWaits() override
    {
        if (!mHoldAtWait.exchange(false))
            return;
        mHeldAtWait.set_value();
        // The racy instant: a wake comes while the thread has tested its flag and does not wait
        // yet. Held until that wake returned, or for a second when the wake waits for this.
        mWakeDone.wait_for(std::chrono::seconds(1));
    }
    bool WaitForSeen(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(mLock);
        return mSeenSignal.wait_for(lock, std::chrono::seconds(10), [&] { return mSeen.size() >= count; });
    }
    std::vector<std::pair<uint32_t, std::thread::id>> Seen()
    {
        std::lock_guard<std::mutex> lock(mLock);
        return mSeen;
    }

    std::atomic<bool> mHoldAtWait {false};
    std::promise<void> mHeldAtWait;
    std::shared_future<void> mWakeDone;
    std::atomic<bool> mHoldFirstValue {false};
    std::promise<void> mFirstValueHeld;

private:
    std::mutex mLock;
    std::condition_variable mSeenSignal;
    std::vector<std::pair<uint32_t, std::thread::id>> mSeen;
};
} // namespace

// A wake from another thread that comes while the send thread has found nothing to do and is
// about to wait is not lost: the value goes out without a further wake.
TEST(MidiOutSendThread, AWakeAtTheInstantTheThreadGoesToWaitIsNotLost)
{
    auto port = std::make_shared<MidiOutTest::CapturePort>("out");
    HeldManager manager;
    // Only the audio side's wakes may rely on the look again: this one must not need it.
    manager.SetIdleRecheck(std::chrono::hours(1));
    std::promise<void> wakeDone;
    manager.mWakeDone = wakeDone.get_future().share();
    manager.mHoldAtWait = true;
    auto held = manager.mHeldAtWait.get_future();
    manager.SetOutputPort(port);
    ASSERT_EQ(held.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    std::thread producer([&] {
        manager.AddParameterPacketOnGUIMidiOutputQueue(7, 0.5f);
        manager.NotifySendThread();
        wakeDone.set_value();
    });
    EXPECT_TRUE(manager.WaitForSeen(1)) << "the wake was lost";
    producer.join();
}

// Close does not wait for a whole drain: the thread stops after the value it is sending, and
// Close sends the rest, in order, on the closing thread.
TEST(MidiOutSendThread, CloseStopsADrainAfterTheValueBeingSent)
{
    auto port = std::make_shared<MidiOutTest::CapturePort>("out");
    HeldManager manager;
    auto held = manager.mFirstValueHeld.get_future();
    manager.mHoldFirstValue = true;
    for (uint32_t id = 1; id <= 3; ++id)
        ASSERT_TRUE(manager.AddParameterPacketOnGUIMidiOutputQueue(id, 0.5f));
    manager.SetOutputPort(port);
    manager.NotifySendThread();
    ASSERT_EQ(held.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    manager.Close();
    const auto seen = manager.Seen();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].first, 1u);
    EXPECT_NE(seen[0].second, std::this_thread::get_id()) << "the first value was the send thread's";
    for (std::size_t i = 1; i < seen.size(); ++i)
    {
        EXPECT_EQ(seen[i].first, i + 1);
        EXPECT_EQ(seen[i].second, std::this_thread::get_id()) << "value " << i + 1 << " was left to Close";
    }
}

TEST(MidiOutValueStrings, HexDecoding)
{
    EXPECT_EQ(MidiControllerFileReader::DecodeValueString("0x41FF"), std::string("\x41\xFF"));
    EXPECT_EQ(MidiControllerFileReader::DecodeValueString("0x123"), "");
    EXPECT_EQ(MidiControllerFileReader::DecodeValueString("red"), "red");
}

namespace
{
/// The names the product file's definitions act on, each resolved to a parameter of an owner: the
/// processor's parameters and the editor controller's own (the keyboards' screens and lights,
/// the lights with items).
struct ShippedDefinitions
{
    ShippedDefinitions()
    {
        for (uint32_t i = 0; i < Korvane::Processor::QuartonyxEditor::kParameterCount; ++i)
            ids[Korvane::Processor::QuartonyxEditor::ParameterName(i)] = static_cast<int32_t>(i);
        ids["Ping"] = static_cast<int32_t>(Korvane::Processor::QuartonyxEditor::kParameterCount);
        // The modulation matrix's connections and amount request live in the editor's controller.
        for (int slot = 0; slot < 64; ++slot)
            ids["Matrix_ConnectionMap_" + std::to_string(slot)] = static_cast<int32_t>(ids.size());
        ids["RequestAmountModulationConnectionAmt"] = static_cast<int32_t>(ids.size());
        // So do the calibration's three triggers.
        for (const char* name : {"Calibration_Vco", "Calibration_Vcf", "Calibration_All"})
            ids[name] = static_cast<int32_t>(ids.size());
        // The keyboards' screens and lights are the editor's own parameters, the lights with items.
        for (std::size_t id = 0; id < ids.size(); ++id)
            owner.AddParam("processor " + std::to_string(id));
        owner.AddParam("Hardware Display");
        ids["Hardware Display"] = static_cast<int32_t>(ids.size());
        for (const char* name : {"HardwareDisplayLEDControl1", "HardwareDisplayLEDControl2", "HardwareDisplayLEDControl3",
                                 "HardwareDisplayLEDControl4", "HardwarePartLEDControl", "HardwareSaveLEDControl",
                                 "HardwareUndoLEDControl", "HardwareRedoLEDControl", "HWOctaveMinusLEDColor",
                                 "HWOctavePlusLEDColor", "HWTransposeMinusLEDColor", "HWTransposePlusLEDColor"})
        {
            owner.AddParam(name);
            owner.mDescriptors.back().mItemList = &ledItems;
            ids[name] = static_cast<int32_t>(ids.size());
        }
    }
    ShippedDefinitions(const ShippedDefinitions&) = delete;
    ShippedDefinitions& operator=(const ShippedDefinitions&) = delete;

    bool LoadInto(OutputMidiManager& manager) const
    {
        const std::string path = std::string(QNX_SOURCE_DIR) + "/resources/controllers/controllers.prefmidi.xml";
        return manager.LoadControllersFile(path, [this](const std::string& name) {
            auto found = ids.find(name);
            return found == ids.end() ? -1 : found->second;
        });
    }

    std::map<std::string, int32_t> ids;
    const std::vector<std::string> ledItems {"Off", "On", "Pressed", "Blinking"};
    MidiOutTest::FakeOwner owner;
};
} // namespace

TEST(MidiOutAuthoredDefinitions, TheProductFileLoadsAgainstTheProcessorNames)
{
    MidiOutTest::CaptureFixtureBase ports;
    ShippedDefinitions shipped;
    const std::map<std::string, int32_t>& ids = shipped.ids;
    OutputMidiManager manager(&shipped.owner, 1);
    ASSERT_TRUE(shipped.LoadInto(manager));
    const SMidiController& synth = manager.FindController("Quartonyx VST");
    EXPECT_TRUE(synth.mSynth);
    EXPECT_FALSE(synth.mSleepBetweenMessages);
    ASSERT_EQ(synth.mParamActions.size(), 2u * Korvane::Processor::QuartonyxEditor::kPanelCount + 1 + 64 + 1 + 3);
    // layer A of panel parameter k is NRPN k, layer B 1024 + k
    using namespace Korvane::Processor::QuartonyxEditor;
    EXPECT_EQ(synth.mParamActions.at(kFirstA + 24).mItemId, 24u);
    EXPECT_EQ(synth.mParamActions.at(kFirstB + 151).mItemId, 1024u + 151u);
    EXPECT_EQ(synth.mParamActions.at(kParameterCount).mItemId, 16000u);
    EXPECT_EQ(synth.mParamActions.at(ids.at("Matrix_ConnectionMap_5")).mItemId, 4096u + 5u);
    EXPECT_EQ(synth.mParamActions.at(ids.at("RequestAmountModulationConnectionAmt")).mItemId, 16004u);
    EXPECT_EQ(synth.mParamActions.at(ids.at("Calibration_Vco")).mItemId, 16009u);
    EXPECT_EQ(synth.mParamActions.at(ids.at("Calibration_All")).mItemId, 16011u);
    for (const auto& [id, action] : synth.mParamActions)
        EXPECT_EQ(action.mKind, kMidiActionNrpn);
    for (const char* keyboard : {"Clavix Solo mk3", "Clavix mk3", "Pellorn 3", "Clavix mkII"})
    {
        const SMidiController& definition = manager.FindController(keyboard);
        EXPECT_EQ(definition.mName, keyboard);
        EXPECT_FALSE(definition.mSynth) << keyboard;
        EXPECT_EQ(definition.mParamActions.count(ids.at("Hardware Display")), 1u) << keyboard;
    }
}

// On Linux a USB keyboard's ports carry the card's name, the model's, with more behind it: the
// driver's "<card> MIDI <n>", or "<card> <jack>" when the device names its jacks; the virtual
// ports of the simulators carry the bare name. Each shipped keyboard takes every such port of its
// own, and no other keyboard takes it: a port is one keyboard's whatever the definitions' order.
TEST(MidiOutAuthoredDefinitions, EachKeyboardTakesTheSystemsNamesOfItsPortsAndNoOtherKeyboardDoes)
{
    std::vector<std::string> keyboards;
    {
        MidiOutTest::CaptureFixtureBase ports;
        ShippedDefinitions shipped;
        OutputMidiManager manager(&shipped.owner, 1);
        ASSERT_TRUE(shipped.LoadInto(manager));
        for (const SMidiController& definition : manager.GetControllers())
            if (!definition.mSynth)
                keyboards.push_back(definition.mName);
    }
    ASSERT_EQ(keyboards, (std::vector<std::string> {"Clavix Solo mk3", "Clavix mk3", "Pellorn 3", "Clavix mkII"}));
    for (const std::string& keyboard : keyboards)
        for (const char* suffix : {"", " MIDI 1", " MIDI 2", " Keys"})
        {
            const std::string port = keyboard + suffix;
            SCOPED_TRACE(port);
            MidiOutTest::CaptureFixtureBase ports({"Midi Through Port-0", "Quartonyx VST", port});
            ShippedDefinitions shipped;
            KeyboardOutputMidiManager manager(&shipped.owner, nullptr);
            ASSERT_TRUE(shipped.LoadInto(manager));
            EXPECT_EQ(manager.GetConnectedKeyboardNames(), std::vector<std::string> {keyboard});
            // Chosen as the plug-in starts, it opens that port for its screens and lights.
            manager.SelectController(keyboard);
            EXPECT_EQ(manager.GetCurrentControllerName(), keyboard);
            EXPECT_TRUE(manager.HasOpenOutput());
            EXPECT_EQ(ports.mBackend->mLastOpened, port);
            EXPECT_EQ(manager.GetCurrentOutputName(), port);
            // The host's input device names the same keyboard.
            manager.SelectController("");
            EXPECT_TRUE(manager.SelectControllerByInputName(port));
            EXPECT_EQ(manager.GetCurrentControllerName(), keyboard);
            EXPECT_EQ(manager.GetCurrentOutputName(), port);
        }
}

// Ports that are no shipped keyboard's: a model without a definition, a name that only begins like
// a model's, the synthesizer's own ports and the system's.
TEST(MidiOutAuthoredDefinitions, PortsOfNoShippedKeyboardFindNone)
{
    for (const char* port : {"Clavix MIDI 1", "Clavix", "Clavix mk MIDI 1", "Clavix Solo MIDI 1", "Pellorn MIDI 1",
                             "Clavix mk2 MIDI 1", "Quartonyx VST MIDI 1", "Midi Through Port-0"})
    {
        SCOPED_TRACE(port);
        MidiOutTest::CaptureFixtureBase ports({"Quartonyx VST", port});
        ShippedDefinitions shipped;
        KeyboardOutputMidiManager manager(&shipped.owner, nullptr);
        ASSERT_TRUE(shipped.LoadInto(manager));
        EXPECT_EQ(manager.GetConnectedKeyboardNames(), std::vector<std::string> {});
        EXPECT_FALSE(manager.SelectControllerByInputName(port));
        EXPECT_FALSE(manager.HasOpenOutput());
    }
}

// A Clavix mk3 beside the product's port, its keyboard output loaded with the shipped definitions,
// and the one screen its tests show.
class KeyboardOutputScreenTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(shipped.LoadInto(manager)); }
    void Show() { manager.onParamChanged(display, ParamValue(screen.data(), screen.size()), 2); }

    MidiOutTest::CaptureFixtureBase ports {{"Quartonyx VST", "Clavix mk3 MIDI 1"}};
    ShippedDefinitions shipped;
    KeyboardOutputMidiManager manager {&shipped.owner, nullptr};
    const uint32_t display = static_cast<uint32_t>(shipped.ids.at("Hardware Display"));
    const Bytes screen {0x10, 0x00, 'I', 'n', 'i', 't', 0x00};
    const Bytes enter {0xF0, 0x00, 0x20, 0x6B, 0x7F, 0x42, 0x00, 0x02, 0x7E, 0x01, 0xF7};
};

// The keyboard's output of an instance that the keyboard does not follow (muted) reaches the
// keyboard with nothing: not the screens its start shows, not the opening message that takes
// the keyboard into its plug-in mode, not the current values the keyboard asks for, not the
// closing message that takes the keyboard out of the mode the holder's instance drives it in.
// Followed again, it takes the keyboard into its plug-in mode, then its screens reach it.
TEST_F(KeyboardOutputScreenTest, AMutedKeyboardOutputSendsTheKeyboardNothing)
{

    manager.SetMuted(true);
    manager.SelectController("Clavix mk3");
    ASSERT_TRUE(manager.HasOpenOutput());
    Show();
    manager.SendCurrentValues();
    EXPECT_EQ(ports.mBackend->mCapture->Take(), std::vector<Bytes> {}) << "muted, the keyboard got messages";

    manager.SetMuted(false);
    std::vector<Bytes> sent = ports.mBackend->mCapture->Take();
    EXPECT_EQ(sent, std::vector<Bytes> {enter}) << "followed again, the keyboard enters its plug-in mode";
    Show();
    sent = ports.mBackend->mCapture->Take();
    ASSERT_EQ(sent.size(), 1u) << "followed, the screen reaches the keyboard";
    EXPECT_TRUE(std::search(sent[0].begin(), sent[0].end(), screen.begin(), screen.end()) != sent[0].end());

    manager.SetMuted(true);
    manager.SetMuted(true);
    manager.SelectController("");
    EXPECT_FALSE(manager.HasOpenOutput());
    EXPECT_EQ(ports.mBackend->mCapture->Take(), std::vector<Bytes> {}) << "muted, the closing message went out";
}

// Another program that takes the synthesizer holds the keyboard outputs of this one off before it
// shows its preset: from the hold-off on, nothing of this one's reaches the keyboard (a screen
// sent late by its message thread would end on the keyboard over the new holder's) until its
// instance looked again who holds the synthesizer. Still the keyboard's then, it takes the
// keyboard into its plug-in mode again and says that it left a message unsent.
TEST_F(KeyboardOutputScreenTest, AKeyboardOutputHeldOffSendsNothingUntilItsInstanceLookedAgain)
{
    auto gate = std::make_shared<KeyboardDriveGate>();
    gate->HoldOff();
    manager.SetDriveGate(gate);
    manager.SelectController("Clavix mk3");
    ASSERT_TRUE(manager.HasOpenOutput());
    ports.mBackend->mCapture->Take();
    Show();
    ASSERT_EQ(ports.mBackend->mCapture->Take().size(), 1u) << "a gate's hold-offs before it was set hold nothing off";

    gate->HoldOff();
    Show();
    manager.SendCurrentValues();
    EXPECT_EQ(ports.mBackend->mCapture->Take(), std::vector<Bytes> {}) << "held off, the keyboard got messages";
    const uint64_t looked = gate->GetHoldOffs();
    gate->HoldOff();
    EXPECT_TRUE(manager.FollowHoldOffs(looked));
    Show();
    EXPECT_EQ(ports.mBackend->mCapture->Take(), std::vector<Bytes> {}) << "a look older than the last hold-off let it send";

    EXPECT_TRUE(manager.FollowHoldOffs(gate->GetHoldOffs()));
    EXPECT_EQ(ports.mBackend->mCapture->Take(), std::vector<Bytes> {enter})
        << "followed again, the keyboard enters its plug-in mode again";
    Show();
    EXPECT_EQ(ports.mBackend->mCapture->Take().size(), 1u) << "followed, the screen reaches the keyboard";
    EXPECT_FALSE(manager.FollowHoldOffs(gate->GetHoldOffs())) << "nothing was left since";

    // Muted, it leaves its messages to the instance the keyboard follows, held off or not.
    manager.SetMuted(true);
    ports.mBackend->mCapture->Take();
    gate->HoldOff();
    Show();
    EXPECT_FALSE(manager.FollowHoldOffs(gate->GetHoldOffs()));
    EXPECT_EQ(ports.mBackend->mCapture->Take(), std::vector<Bytes> {});
}

// The keyboard's output answers from the keyboard's own manager while it has one, else from the
// product's, which holds the keyboard's definition until then; with neither it answers nothing.
// Choosing through it moves only the manager it answers from.
TEST(MidiOutAuthoredDefinitions, TheKeyboardOutputAnswersFromItsOwnManagerElseTheProducts)
{
    MidiOutTest::CaptureFixtureBase ports({"Quartonyx VST", "Clavix mk3 MIDI 1"});
    ShippedDefinitions shipped;
    OutputMidiManager product(&shipped.owner, 1);
    ASSERT_TRUE(shipped.LoadInto(product));
    product.SelectController("Quartonyx VST");
    OutputMidiManager* productOutput = nullptr;
    KeyboardMidiOutput output([&productOutput] { return productOutput; });

    EXPECT_FALSE(output.HasOutput());
    EXPECT_EQ(output.GetCurrentName(), "");
    EXPECT_EQ(output.GetCurrentCapabilities(), 0u);
    EXPECT_FALSE(output.SelectByInputName("Clavix mk3 MIDI 1"));
    EXPECT_FALSE(output.GetPortChoices().has_value());
    EXPECT_EQ(output.GetPortNames(), (std::pair<std::string, std::string> {}));

    productOutput = &product;
    EXPECT_TRUE(output.HasOutput());
    EXPECT_EQ(output.GetCurrentName(), "Quartonyx VST");
    EXPECT_EQ(output.GetCurrentCapabilities(), 0u);
    EXPECT_TRUE(output.GetPortChoices().has_value());

    auto own = std::make_unique<KeyboardOutputMidiManager>(&shipped.owner, nullptr);
    ASSERT_TRUE(shipped.LoadInto(*own));
    const KeyboardOutputMidiManager& keyboard = *own;
    output.Replace(std::move(own));
    EXPECT_EQ(output.GetCurrentName(), "") << "the keyboard's own manager has chosen nothing yet";
    ASSERT_TRUE(output.SelectByInputName("Clavix mk3 MIDI 1"));
    EXPECT_EQ(output.GetCurrentName(), "Clavix mk3");
    EXPECT_EQ(keyboard.GetCurrentControllerName(), "Clavix mk3");
    EXPECT_EQ(product.GetCurrentControllerName(), "Quartonyx VST") << "the product's choice moved";
    EXPECT_EQ(output.GetCurrentCapabilities(), kMidiFlagDisplayValues);
    EXPECT_EQ(output.GetPortNames().first, keyboard.GetFirstPortName());

    output.Replace(nullptr);
    EXPECT_EQ(output.GetCurrentName(), "Quartonyx VST");
    EXPECT_EQ(output.GetCurrentCapabilities(), 0u);
}

namespace
{
/// A MIDI assignment with one CC table and one RPN and NRPN table.
class FakeAssignment : public IMidiAssignmentLinks
{
public:
    std::string GetConfigName(bool) const override { return mName; }
    bool FindCCParam(bool, int32_t key, int32_t& paramId) const override
    {
        auto found = mCc.find(key);
        if (found == mCc.end())
            return false;
        paramId = found->second;
        return true;
    }
    void SetCCState(int32_t controller, int32_t state) override { mStates[controller] = state; }
    std::vector<SRpnAssignmentEntry> GetRpnEntries(bool, bool nrpn) const override { return nrpn ? mNrpn : mRpn; }

    std::string mName = "Synth";
    std::map<int32_t, int32_t> mCc;
    std::map<int32_t, int32_t> mStates;
    std::vector<SRpnAssignmentEntry> mRpn, mNrpn;
};
} // namespace

TEST_F(MidiOutManagerTest, AssignmentLinksBindControlsAndAddRpnActions)
{
    ASSERT_TRUE(Load(File(kSynth)));
    FakeAssignment assignment;
    assignment.mCc[74] = static_cast<int32_t>(mResonance);
    mManager.UpdateMidiAssignmentLinks(assignment, -1);
    EXPECT_EQ(mManager.FindController("Synth").mControlActions.at(74).mParamId, static_cast<int32_t>(mResonance));
    EXPECT_EQ(assignment.mStates[74], 4);
    assignment.mCc.clear();
    mManager.UpdateMidiAssignmentLinks(assignment, 74);
    EXPECT_EQ(mManager.FindController("Synth").mControlActions.at(74).mParamId, -1);
    EXPECT_EQ(assignment.mStates[74], 0);

    assignment.mNrpn = {{16384 + 300, 3}, {77, static_cast<int32_t>(mCutoff)}};
    mManager.AddMidiAssignmentRpnActions(assignment);
    const SMidiController& synth = mManager.FindController("Synth");
    EXPECT_EQ(synth.mParamActions.at(3).mItemId, 16384u + 300u);
    EXPECT_EQ(synth.mParamActions.at(3).mKind, kMidiActionNrpn);
    EXPECT_EQ(synth.mParamActions.at(mCutoff).mItemId, 29u); // the file's action stays
}

namespace
{
/// A layout of the assignment manager with one RPN or NRPN slot per entry.
Korvane::JuceKorvaneLib::MidiAssignmentConfig Layout(const std::string& name,
                                                      std::vector<std::tuple<bool, int32_t, int32_t, bool>> slots)
{
    Korvane::JuceKorvaneLib::MidiAssignmentConfig layout;
    layout.SetName(name);
    layout.factory = true; // layouts come with the product
    for (const auto& [nrpn, key, paramId, sendByAction] : slots)
    {
        auto& slot = (nrpn ? layout.nrpnAssignments : layout.rpnAssignments)[key];
        slot.paramId = paramId;
        slot.sendByAction = sendByAction;
    }
    return layout;
}

const char* const kOther = "<controller name=\"Other\" midiname=\"Other Port\">\n"
                           "  <action type=\"set_value\" version=\"1\" param=\"Mode\" itemid=\"3\"/>\n"
                           "</controller>\n";
} // namespace

TEST_F(MidiOutManagerTest, TheDefinitionNamedLikeTheCurrentLayoutGetsItsActionsSentBack)
{
    ASSERT_TRUE(Load(File(std::string(kSynth) + kOther)));
    const uint32_t mode = 3;
    Korvane::JuceKorvaneLib::MidiConfigManager assignment;
    assignment.AddMIDIConfig({"Synth", true},
                             Layout("Synth", {{false, 16384 * 2 + 7, static_cast<int32_t>(mode), true},
                                              {true, 300, static_cast<int32_t>(mResonance), false},
                                              {true, 301, static_cast<int32_t>(mCutoff), true}}),
                             true);
    assignment.AddMIDIConfig({"Other", true}, Layout("Other", {{true, 5, static_cast<int32_t>(mPing), true}}), true);
    assignment.SelectMIDILayout("Synth");

    mManager.MatchAssignmentConfig(assignment);
    const SMidiController& synth = mManager.FindController("Synth");
    ASSERT_EQ(synth.mParamActions.count(mode), 1u);
    EXPECT_EQ(synth.mParamActions.at(mode).mKind, kMidiActionRpn);
    EXPECT_EQ(synth.mParamActions.at(mode).mItemId, 16384u * 2u + 7u);
    EXPECT_EQ(synth.mParamActions.at(mResonance).mItemId, 1054u); // not sent by action: the file's stays
    EXPECT_EQ(synth.mParamActions.at(mCutoff).mItemId, 29u);      // the file's action wins
    EXPECT_EQ(synth.mParamActions.size(), 4u);
    EXPECT_EQ(mManager.FindController("Other").mParamActions.count(mPing), 0u); // not the current layout

    // A layout that names no definition changes nothing.
    assignment.AddMIDIConfig({"Nobody", true}, Layout("Nobody", {{true, 9, static_cast<int32_t>(mPing), true}}), true);
    assignment.SelectMIDILayout("Nobody");
    mManager.MatchAssignmentConfig(assignment);
    EXPECT_EQ(mManager.FindController("Synth").mParamActions.size(), 4u);
    EXPECT_EQ(mManager.FindController("Other").mParamActions.size(), 1u);
}

TEST_F(MidiOutManagerTest, TheParamLookupListensOnceToEveryActedOnParameterAfterEachRebuild)
{
    ASSERT_TRUE(Load(File(std::string(kSynth) + kOther)));
    const auto sorted = [this] {
        std::vector<uint32_t> ids = mOwner.mListened;
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    mManager.RebuildParamLookup();
    // Cutoff, Resonance, Ping of Synth and Mode of Other: all definitions, not only the current one.
    EXPECT_EQ(sorted(), (std::vector<uint32_t> {mCutoff, mResonance, mPing, 3}));
    mManager.RebuildParamLookup();
    EXPECT_EQ(mOwner.mListened.size(), 4u) << "a second rebuild registers nothing twice";

    // A control bound by the MIDI assignment and a parameter without action yet.
    const uint32_t extra = mOwner.AddParam("Extra");
    FakeAssignment assignment;
    assignment.mCc[74] = static_cast<int32_t>(extra);
    mManager.UpdateMidiAssignmentLinks(assignment, -1);
    mOwner.mListened.clear();
    mManager.RebuildParamLookup();
    EXPECT_TRUE(mOwner.mListened.empty()) << "the bound control is listened to already";

    mManager.GetControllers().pop_back(); // "Other" goes: nothing new to listen to
    mManager.RebuildParamLookup();
    EXPECT_TRUE(mOwner.mListened.empty());
    mManager.GetControllers().front().mParamActions.emplace(3u, SMidiControllerAction {});
    mManager.RebuildParamLookup();
    EXPECT_EQ(mOwner.mListened, std::vector<uint32_t> {3}) << "a parameter dropped and acted on again is listened to again";
}
