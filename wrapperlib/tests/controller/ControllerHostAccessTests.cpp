// What the host reaches directly: interface queries, parameter reads, the MIDI-controller
// mapping, edit gestures; registrations of GUI controllers; forwarding to the controller
// keyboard; the preview mode's state; terminate and the preferences file.

#include "controller/ControllerTestSupport.h"
#include <VST3/collaborators/ControllerInstances.h>
#include "params/ParamsLogCapture.h"
#include <VST3/collaborators/ControllerLookupTypes.h>
#include <VST3/presets/ControllerState.h>
#include <VST3/host/HostParamEvents.h>

#include <Midi/OutputHWManager.h>
#include <Params/GuiParamController.h>
#include <Params/InstrumentParamDescArray.h>
#include <Params/InternalParamIds.h>
#include <Params/VstParam.h>
#include <Params/ParameterDescriptors.h>
#include <Preset/PresetManager.h>
#include <Preset/files/PresetArchive.h>
#include <Preset/manager/PresetLoaderThread.h>
#include <PresetBrowser/controller/PresetBrowserController.h>

#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace ControllerTest;
using namespace Steinberg;

namespace
{
class ControllerHostAccessTest : public ControllerFixture
{
protected:
    uint32_t FirstHelper() const
    {
        return InstrumentParamDescArray::GetFirstMIDICCHelperVstIndex(mControllers.back()->GetSlotInstrument(0));
    }
};

/// A GUI controller that records the values it is told.
class RecordingGuiController : public GuiParamController
{
public:
    explicit RecordingGuiController(IParamManager* manager) : GuiParamController(manager, kNoParamId, -1) {}
    void onParamChanged(uint32_t id, const ParamValue& value, int) override
    {
        mSeen.emplace_back(id, value.IsFloat() ? value.GetFloat() : 0.0f);
    }
    void OnParamValueChanged(const ParamValue&) override {}
    std::vector<std::pair<uint32_t, float>> mSeen;
};

/// A controller keyboard output that records the LED refreshes.
class RecordingHWManager : public OutputHWManager
{
public:
    void SetHardwareButtonLed(bool pressed) override { mLedRefreshes.push_back(pressed ? 1 : 0); }
    std::vector<int32_t> mLedRefreshes;
};

/// A controller keyboard output that records its undo and redo lights and its end.
class LightsHWManager : public OutputHWManager
{
public:
    explicit LightsHWManager(std::vector<std::string>& log, std::string name) : mLog(log), mName(std::move(name)) {}
    ~LightsHWManager() override { mLog.push_back(mName + " gone"); }
    void SetUndoRedoLed(int32_t button, bool pressed) override
    {
        mLog.push_back(mName + (button == 1 ? " undo" : " redo") + (pressed ? " pressed" : ""));
    }
    std::vector<std::string>& mLog;
    std::string mName;
};

/// Changes a second parameter from inside the listener of a first one (a GUI reacting to the
/// host's automation).
class ChainingListener : public IParamListener
{
public:
    ChainingListener(BaseController& controller, uint32_t target) : mController(controller), mTarget(target) {}
    void onParamChanged(uint32_t, const ParamValue&, int) override
    {
        mController.SetParamValue(kOriginUser, mTarget, 0.9f);
    }
    BaseController& mController;
    uint32_t mTarget;
};

class ThrowingTerminateController : public TestController
{
protected:
    void OnBeforeTerminate() override { throw std::runtime_error("disk full"); }
};
} // namespace

TEST_F(ControllerHostAccessTest, InterfaceQueriesAnswerMidiMappingAndRefuseTheConnectionPoint)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    void* obj = nullptr;
    ASSERT_EQ(c->queryInterface(Vst::IMidiMapping::iid, &obj), kResultOk);
    ASSERT_NE(obj, nullptr);
    Vst::ParamID id = 0;
    EXPECT_EQ(static_cast<Vst::IMidiMapping*>(obj)->getMidiControllerAssignment(1, 0, 7, id), kResultOk);
    static_cast<FUnknown*>(obj)->release();

    // Component and controller are one object: nothing to connect.
    obj = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(c->queryInterface(Vst::IConnectionPoint::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
}

TEST_F(ControllerHostAccessTest, HostReadsNeverFailWhileTheStrictLookupThrows)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const uint32_t morph = Id("Morph");
    const uint32_t beyond = c->GetHostParameterCount();
    EXPECT_DOUBLE_EQ(c->getParamNormalized(kNoParamId), 0.0);
    EXPECT_DOUBLE_EQ(c->getParamNormalized(beyond), 0.0);
    EXPECT_EQ(c->FindHostParam(beyond), nullptr);
    EXPECT_EQ(c->FindHostParam(kNoParamId), nullptr);
    EXPECT_EQ(c->FindHostParam(1000000u), nullptr) << "slot 1 holds no instrument";
    ASSERT_NE(c->FindHostParam(morph), nullptr);
    // An internal id of slot 0 is never a host parameter, even with a small index.
    EXPECT_EQ(c->FindHostParam(InternalParamIds::kInternalFlag | 0u), nullptr);

    OnMessageThread([&] {
        EXPECT_NE(c->GetParamInterface(morph), nullptr);
        ParamsLogCapture log;
        for (uint32_t bad : {kNoParamId, beyond, 1000005u, 4000000u})
        {
            try
            {
                c->GetParamInterface(bad);
                ADD_FAILURE() << bad;
            }
            catch (const std::out_of_range& e)
            {
                EXPECT_EQ(std::string(e.what()), "ParamInterface " + std::to_string(bad) + " not found");
            }
        }
        EXPECT_NE(log.All().find("paraminterface is null "), std::string::npos);
        // A float parameter and unknown ids have no data.
        EXPECT_FALSE(c->GetParamDataValue(morph).mValid);
        EXPECT_FALSE(c->GetParamDataValue(kNoParamId).mValid);
        EXPECT_FALSE(c->GetParamDataValue(beyond).mValid);
    });
}

TEST_F(ControllerHostAccessTest, MidiControllersMapToTheInstrumentsParametersElseToTheirHelper)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const uint32_t first = FirstHelper();
    ASSERT_NE(first, kNoParamId);
    const ParameterDescriptors& table = InstrumentParamDescArray::GetDescriptors(c->GetSlotInstrument(0));
    Vst::ParamID id = 0;
    // The instrument's own controller parameters answer on the first bus.
    for (const auto& [controller, param] : table.mVst3ControllerParams)
    {
        ASSERT_EQ(c->getMidiControllerAssignment(0, 3, static_cast<Vst::CtrlNumber>(controller), id), kResultOk);
        EXPECT_EQ(id, param) << controller;
    }
    // Any other controller, and every controller of another bus, goes to its helper.
    for (int16 controller : {int16(7), int16(1), int16(Vst::kPitchBend)})
    {
        ASSERT_EQ(c->getMidiControllerAssignment(1, 3, controller, id), kResultOk);
        EXPECT_EQ(id, first + 3 * 130 + static_cast<uint32_t>(controller));
    }
    for (int16 controller = 0; controller < 130; ++controller)
        if (table.mVst3ControllerParams.count(controller) == 0)
        {
            ASSERT_EQ(c->getMidiControllerAssignment(0, 15, controller, id), kResultOk);
            EXPECT_EQ(id, first + 15 * 130 + static_cast<uint32_t>(controller));
        }
    id = 4242;
    EXPECT_EQ(c->getMidiControllerAssignment(1, 16, 7, id), kResultFalse);
    EXPECT_EQ(c->getMidiControllerAssignment(1, 0, 130, id), kResultFalse);
    EXPECT_EQ(c->getMidiControllerAssignment(1, -1, 7, id), kResultFalse);
    EXPECT_EQ(id, 4242u) << "a refusal leaves the id alone";

    // Listening to channel 2 only (setting 2): other channels are not mapped.
    c->GetMidiInput().SetInputChannel(2);
    EXPECT_EQ(c->getMidiControllerAssignment(1, 3, 7, id), kResultFalse);
    ASSERT_EQ(c->getMidiControllerAssignment(1, 1, 7, id), kResultOk);
    EXPECT_EQ(id, first + 130 + 7);
}

TEST_F(ControllerHostAccessTest, RegisteredGuiControllersCountMoveAndUnregister)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const uint32_t a = Id("Steiner_Cutoff_A");
    const uint32_t b = Id("Morph");
    OnMessageThread([&] {
        RecordingGuiController gui(c);
        EXPECT_EQ(c->RegisterController(kNoParamId, &gui), 0u);
        EXPECT_EQ(c->RegisterController(a, &gui), 1u);
        EXPECT_EQ(c->RegisterController(a, &gui), 2u) << "registering twice adds a second entry";
        c->SetParamValue(kOriginUser, a, 0.3f);
        EXPECT_EQ(gui.mSeen.size(), 2u);

        gui.mSeen.clear();
        c->ChangeRegisteredController(&gui, a, b);
        c->SetParamValue(kOriginUser, a, 0.4f);
        c->SetParamValue(kOriginUser, b, 0.6f);
        ASSERT_EQ(gui.mSeen.size(), 1u);
        EXPECT_EQ(gui.mSeen[0].first, b);

        // An unknown id is logged and changes nothing.
        {
            ParamsLogCapture log;
            c->UnregisterController(4000000u - 1u, &gui);
            EXPECT_NE(log.All().find("InternalParamIds::GetParamIndex(inParamId)"), std::string::npos);
        }
        gui.mSeen.clear();
        c->SetParamValue(kOriginUser, b, 0.7f);
        EXPECT_EQ(gui.mSeen.size(), 1u);

        c->UnregisterController(b, &gui);
        gui.mSeen.clear();
        c->SetParamValue(kOriginUser, b, 0.8f);
        EXPECT_TRUE(gui.mSeen.empty()) << "unregistered controllers hear nothing";
    });
}

TEST_F(ControllerHostAccessTest, EachEditIsOneHostGesture)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    RecordingHandler handler;
    ScopedComponentHandler installed = HandTo(c, handler);
    const uint32_t morph = Id("Morph");
    const std::string n = std::to_string(morph);
    OnMessageThread([&] { c->SetParamValue(kOriginSingleHostEdit, morph, 0.2f); });
    EXPECT_EQ(handler.mCalls, (std::vector<std::string> {"begin " + n, "perform " + n, "end " + n}));

    // A GUI gesture opened twice (mouse and keyboard) is still one gesture with its edits inside.
    handler.mCalls.clear();
    OnMessageThread([&] {
        c->BeginParamEdit(kOriginUser, morph);
        c->BeginParamEdit(kOriginUser, morph);
        c->SetParamValue(kOriginUser, morph, 0.3f);
        c->SetParamValue(kOriginSingleHostEdit, morph, 0.4f);
        c->EndParamEdit(kOriginUser, morph);
        c->EndParamEdit(kOriginUser, morph);
    });
    EXPECT_EQ(handler.mCalls,
              (std::vector<std::string> {"begin " + n, "perform " + n, "perform " + n, "end " + n}));
}

// A host that releases its handler (from its own thread, while closing the instance) with a
// gesture still open, as a link's gesture waits 50 ms for its end: the gesture ends at that
// handler before it goes, and its later end calls nobody.
TEST_F(ControllerHostAccessTest, AGestureOpenWhenTheHandlerGoesEndsThereAndNothingCallsItAfter)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    RecordingHandler handler;
    const uint32_t morph = Id("Morph");
    const std::string n = std::to_string(morph);
    OnMessageThread([&] { c->setComponentHandler(&handler); });
    OnMessageThread([&] { c->BeginParamEdit(kOriginUser, morph); });
    EXPECT_EQ(c->setComponentHandler(nullptr), Steinberg::kResultOk); // the host's thread
    EXPECT_EQ(handler.mCalls, (std::vector<std::string> {"begin " + n, "end " + n}));
    OnMessageThread([&] { c->EndParamEdit(kOriginUser, morph); });
    EXPECT_EQ(handler.mCalls.size(), 2u);
}

TEST_F(ControllerHostAccessTest, HostCategoriesDecideWhatReachesTheHost)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    RecordingHandler handler;
    ScopedComponentHandler installed = HandTo(c, handler);
    const uint32_t automated = Id("Morph");
    const uint32_t other = Id("Vco1_Pw");
    ChainingListener chain(*c, other);
    OnMessageThread([&] { c->AddParamListener(automated, &chain); });

    // This host takes edits during an automation pass as automation: the other parameter goes
    // to the processors only.
    c->GetHostLink().SetHostCategory(7);
    {
        ParamsLogCapture log;
        OnMessageThread([&] { c->SetParamValue(kOriginHostAutomation, automated, 0.5f); });
        EXPECT_NE(log.All().find("dont performEdit " + std::to_string(other)), std::string::npos);
    }
    for (const std::string& call : handler.mCalls)
        EXPECT_EQ(call.find(std::to_string(other)), std::string::npos) << call;

    // Elsewhere the GUI's follow-up edit is sent.
    handler.mCalls.clear();
    c->GetHostLink().SetHostCategory(0);
    OnMessageThread([&] { c->SetParamValue(kOriginHostAutomation, automated, 0.6f); });
    EXPECT_NE(std::find(handler.mCalls.begin(), handler.mCalls.end(), "perform " + std::to_string(other)),
              handler.mCalls.end());
}

TEST_F(ControllerHostAccessTest, HardwareLedFlagFollowsTheTwoOperations)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    // The keyboard outputs belong to the message thread: the one replaced is freed there.
    OnMessageThread([&] {
        c->SetHardwareLedEnabled(); // the plain keyboard output shows nothing
        auto owned = std::make_unique<RecordingHWManager>();
        RecordingHWManager* hw = owned.get();
        c->SetOutputHWManager(std::move(owned));
        c->EnableHardwareLed();
        EXPECT_TRUE(hw->IsLedEnabled());
        c->SetHardwareLedEnabled();
        EXPECT_FALSE(hw->IsLedEnabled());
        c->SetHardwareLedEnabled();
        EXPECT_FALSE(hw->IsLedEnabled());
        EXPECT_EQ(hw->mLedRefreshes, (std::vector<int32_t> {0, 0, 0}));
        EXPECT_EQ(c->ForwardToPresetManager(1, 0, 2, 0.5f, "x"), 0);
    });
}

TEST_F(ControllerHostAccessTest, KeyboardOutputShowsTheUndoHistoryOnlyWhileItIsTheControllers)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    std::vector<std::string> log;
    OnMessageThread([&] {
        ASSERT_NE(c->GetOutputHWManager(), nullptr) << "initialise makes the plain keyboard output";
        c->SetOutputHWManager(std::make_unique<LightsHWManager>(log, "first"));
        c->GetUndoSystemImpl().Clear();
        c->CreateOutputHWManager();
        c->GetUndoSystemImpl().Clear(); // heard by the new output only
        c->SetOutputHWManager(std::make_unique<LightsHWManager>(log, "second"));
    });
    Close(); // terminate lets the output go before the undo history
    EXPECT_EQ(log, (std::vector<std::string> {"first redo", "first undo", "first redo", "first undo", "first gone",
                                              "second redo", "second undo", "second gone"}));
}

TEST_F(ControllerHostAccessTest, PresetBrowserControllerIsReplacedAndDrivesPartControlSwaps)
{
    const std::string gui = (mFolder / "layout_gui.xml").string();
    std::ofstream(gui) << "<rootnode/>";
    TestController* c = Open([&](TestController& controller) { controller.SetGuiXml(gui); });
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        auto* first = c->GetPresetManager()->FindPresetBrowserController();
        ASSERT_NE(first, nullptr) << "initialise makes the preset browser controller";
        c->CreatePresetBrowserController("", {});
        auto* browser = c->GetPresetManager()->FindPresetBrowserController();
        ASSERT_NE(browser, nullptr);

        PartModeRecord& record = c->GetPartModes().Record(0, 2, false);
        record.mControlIds = {10, 11, 20, 21};
        c->GetPartModes().SetCurrentMode(2);
        struct Case
        {
            bool flag;
            uint32_t in;
            uint32_t out;
        };
        for (const Case& k : {Case {false, 10, 11}, Case {false, 20, 21}, Case {false, 11, 11}, Case {true, 11, 10},
                              Case {true, 21, 20}, Case {true, 10, 10}, Case {false, 99, 99}})
        {
            browser->mStateFlag = k.flag;
            uint32_t id = k.in;
            c->SwapPartControlId(id);
            EXPECT_EQ(id, k.out) << k.flag << " " << k.in;
        }
        // -1 reads as 0.
        record.mControlIds = {kNoParamId, 5, 6, 7};
        browser->mStateFlag = false;
        uint32_t zero = 0;
        c->SwapPartControlId(zero);
        EXPECT_EQ(zero, 5u);
    });
}

TEST_F(ControllerHostAccessTest, PartModeRecordsTravelWithTheBackgroundExchange)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        c->GetPartModes().Record(0, 1, false).mAssignedParamIds = {1, 2};
        c->GetPartModes().Record(0, 1, true).mAssignedParamIds = {3, 4};
        c->CreateBackgroundSlotParams(0, c->GetSlotInstrument(0));
        c->ExchangeBackgroundSlot(0, true);
        EXPECT_EQ(c->GetPartModes().Record(0, 1, false).mAssignedParamIds, (std::array<uint32_t, 2> {3, 4}));
        EXPECT_EQ(c->GetPartModes().Record(0, 1, true).mAssignedParamIds, (std::array<uint32_t, 2> {1, 2}));
    });
}

TEST_F(ControllerHostAccessTest, WhilePreviewingTheStateIsTheSoundFromBeforeThePreview)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const uint32_t morph = Id("Morph");
    OnMessageThread([&] { c->SetParamValue(kOriginUser, morph, 0.25f); });
    c->PreviewModeChanged(true); // from the host thread: posted
    Drain();
    EXPECT_FALSE(c->IsStateAvailable());
    OnMessageThread([&] { c->SetParamValue(kOriginUser, morph, 0.9f); }); // the previewed preset

    // No state was received: the save still succeeds and holds the sound from before.
    MemoryStream saved;
    ASSERT_EQ(c->getState(&saved), kResultOk);
    saved.seek(0, IBStream::kIBSeekSet, nullptr);
    Korvane::JuceKorvaneLib::PresetData read;
    ASSERT_EQ(c->readState(&saved, read), 0);
    EXPECT_FLOAT_EQ(read.mValues.at("Morph"), 0.25f);

    // After a state arrives, exactly that record goes back.
    c->PreviewModeChanged(false);
    Drain();
    OnMessageThread([&] { c->SetParamValue(kOriginUser, morph, 0.4f); });
    MemoryStream state;
    ASSERT_EQ(c->getState(&state), kResultOk);
    state.seek(0, IBStream::kIBSeekSet, nullptr);
    ASSERT_EQ(c->setState(&state), kResultOk);
    Drain();
    c->PreviewModeChanged(true);
    Drain();
    OnMessageThread([&] { c->SetParamValue(kOriginUser, morph, 0.8f); });
    MemoryStream again;
    ASSERT_EQ(c->getState(&again), kResultOk);
    EXPECT_EQ(Bytes(again), Bytes(state));
}

TEST_F(ControllerHostAccessTest, TerminateReportsAFailureAndStillLeavesCleanly)
{
    auto* c = new ThrowingTerminateController();
    c->SetResourceFileNames("Quartonyx Connect");
    ASSERT_EQ(c->initialize(nullptr), kResultOk);
    EXPECT_EQ(ControllerInstances::GetInitializedCount(), 1u);
    {
        ParamsLogCapture log;
        EXPECT_EQ(c->terminate(), kResultFalse);
        EXPECT_NE(log.All().find("could not terminate with exception : disk full"), std::string::npos);
    }
    EXPECT_EQ(ControllerInstances::GetInitializedCount(), 0u);
    EXPECT_EQ(c->GetHostParameterCount(), 0u);
    EXPECT_FALSE(c->IsInitialized());
    c->release();
}

TEST_F(ControllerHostAccessTest, InitialiseAfterTerminateStartsFromTheDefaultsNotTheOldState)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const uint32_t morph = Id("Morph");
    const double initial = c->getParamNormalized(morph);
    OnMessageThread([&] { c->SetParamValue(kOriginUser, morph, 0.75f); });
    MemoryStream state;
    ASSERT_EQ(c->getState(&state), kResultOk);
    state.seek(0, IBStream::kIBSeekSet, nullptr);
    ASSERT_EQ(c->setState(&state), kResultOk);
    Drain();
    ASSERT_EQ(c->terminate(), kResultOk);
    ASSERT_EQ(c->initialize(nullptr), kResultOk);
    Drain();
    EXPECT_DOUBLE_EQ(c->getParamNormalized(morph), initial);
}

TEST_F(ControllerHostAccessTest, PreferenceValuesAreSavedAtTerminateAndAppliedAtInitialise)
{
    // Morph kept in the preferences file for this test.
    {
        std::ifstream in(mFolder / "Quartonyx Connect.xml");
        std::stringstream text;
        text << in.rdbuf();
        std::string xml = text.str();
        const std::string tag = "<param name=\"Morph\" ";
        const std::size_t at = xml.find(tag);
        ASSERT_NE(at, std::string::npos);
        xml.insert(at + tag.size(), "savedinpreffile=\"1\" ");
        std::ofstream out(mFolder / "Quartonyx Connect.xml", std::ios::trunc);
        out << xml;
    }
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const uint32_t morph = Id("Morph");
    OnMessageThread([&] { c->SetParamValue(kOriginSilentInternal, morph, 0.625f); });
    const std::string file = c->GetSlotPreferences(0).GetFilePath();
    ASSERT_FALSE(file.empty());
    ASSERT_EQ(c->terminate(), kResultOk);
    ASSERT_TRUE(std::filesystem::exists(file));

    TestController* next = Open();
    ASSERT_NE(next, nullptr);
    EXPECT_DOUBLE_EQ(next->getParamNormalized(morph), 0.625);
}

TEST_F(ControllerHostAccessTest, AUserChangeOfTheMidiChannelPulsesAllSoundsOff)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const auto channel = c->GetReservedParamId(0, "MIDI Channel");
    ASSERT_TRUE(channel.has_value());
    const uint32_t allSoundsOff = Id("VST3_CtrlAllSoundsOff");
    OnMessageThread([&] {
        RecordingGuiController gui(c);
        c->RegisterController(allSoundsOff, &gui);
        c->SetParamValue(kOriginController, *channel, 0.5f); // the controller's own change: nothing
        EXPECT_TRUE(gui.mSeen.empty());
        c->SetParamValue(kOriginUser, *channel, 0.25f);
        ASSERT_EQ(gui.mSeen.size(), 2u);
        EXPECT_FLOAT_EQ(gui.mSeen[0].second, 1.0f);
        EXPECT_FLOAT_EQ(gui.mSeen[1].second, 0.0f);
    });
}

TEST_F(ControllerHostAccessTest, HostChangesOfAssignedParametersTakeoverAndUnchangedValues)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const uint32_t morph = Id("Morph");
    const uint32_t helper = FirstHelper() + 7; // controller 7 of channel 0
    OnMessageThread([&] {
        // Under "None" the controller's value is taken at once.
        c->SetGlobalTakeoverMode(Korvane::JuceKorvaneLib::kTakeoverNone);
        ASSERT_TRUE(c->SetMIDICCAssigned(static_cast<int32_t>(morph), 7, 0, false, false));
        ASSERT_EQ(c->GetAssignedParamId(7, 0), static_cast<int32_t>(morph));
        EXPECT_EQ(c->setParamNormalized(helper, 0.5), kResultOk);
        EXPECT_FLOAT_EQ(c->GetParamFloatValue(morph), 0.5f);

        // The host moves the parameter itself: the controller's helper forgets its value.
        EXPECT_EQ(c->setParamNormalized(morph, 0.3), kResultOk);
        EXPECT_FLOAT_EQ(c->GetParamFloatValue(helper), -1.0f);
        EXPECT_DOUBLE_EQ(c->getParamNormalized(helper), 0.5)
            << "the host never sees the mark: it reads the controller's last position";
        EXPECT_FLOAT_EQ(c->GetParamFloatValue(morph), 0.3f);

        // Setting the value it already has changes and tells nothing.
        RecordingGuiController gui(c);
        c->RegisterController(morph, &gui);
        EXPECT_EQ(c->setParamNormalized(morph, static_cast<double>(c->GetParamFloatValue(morph))), kResultOk);
        EXPECT_TRUE(gui.mSeen.empty());

        // With pick-up, a far controller position waits until it meets the value.
        c->SetTakeoverOnAllChannels(Korvane::JuceKorvaneLib::kTakeoverHook, 7);
        EXPECT_EQ(c->setParamNormalized(helper, 0.9), kResultOk);
        EXPECT_FLOAT_EQ(c->GetParamFloatValue(morph), 0.3f) << "no jump";
        EXPECT_EQ(c->setParamNormalized(helper, 0.3), kResultOk);
        EXPECT_EQ(c->setParamNormalized(helper, 0.6), kResultOk);
        EXPECT_NEAR(c->GetParamFloatValue(morph), 0.6f, 1e-6f) << "picked up, then followed";
    });
}

// A host that copies back each value it is handed (a JUCE-based host writes the controller's
// edit back to it) leaves the controller assigned to the parameter its position: the copy of a
// value the parameter holds is no host move that takes the parameter from the controller. The
// helper once forgot its position there, read as 0 from then on, and the controller's next turn
// to 0 passed for a repeat: the parameter stayed where it was while the processor took the turn.
TEST_F(ControllerHostAccessTest, TheHostsCopyOfAControllersValueLeavesTheControllerItsPosition)
{
    using Korvane::JuceKorvaneLib::kTakeoverKnob;
    using Korvane::JuceKorvaneLib::kTakeoverScale;
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const uint32_t morph = Id("Morph");
    const uint32_t helper = FirstHelper() + 7; // controller 7 of channel 0
    struct Case
    {
        int32_t takeover;
        double from;
    };
    const std::vector<Case> cases {{kTakeoverKnob, 0.5}, {kTakeoverKnob, 1.0 / 127.0}, {kTakeoverScale, 1.0 / 127.0},
                                   {kTakeoverScale, 0.75}};
    OnMessageThread([&] {
        ASSERT_TRUE(c->SetMIDICCAssigned(static_cast<int32_t>(morph), 7, 0, false, false));
        for (const Case& k : cases)
        {
            const std::string at = "takeover " + std::to_string(k.takeover) + " from " + std::to_string(k.from);
            c->SetTakeoverOnAllChannels(k.takeover, 7);
            // The host puts the parameter where the knob stands; the knob's turn there catches it.
            EXPECT_EQ(c->setParamNormalized(morph, k.from), kResultOk) << at;
            EXPECT_EQ(c->setParamNormalized(helper, static_cast<double>(static_cast<float>(k.from))), kResultOk) << at;
            const float held = c->GetParamFloatValue(morph);
            EXPECT_FLOAT_EQ(held, static_cast<float>(k.from)) << at;
            // The host's copy of that value, then the knob turned down to its end.
            EXPECT_EQ(c->setParamNormalized(morph, static_cast<double>(held)), kResultOk) << at;
            EXPECT_FLOAT_EQ(c->GetParamFloatValue(helper), static_cast<float>(k.from)) << at << ": the helper kept it";
            EXPECT_EQ(c->setParamNormalized(helper, 0.0), kResultOk) << at;
            EXPECT_FLOAT_EQ(c->GetParamFloatValue(morph), 0.0f) << at << ": the turn to 0 reached the parameter";
        }
    });
}

namespace
{
class RecordingBrowser : public Korvane::JuceKorvaneLib::PresetBrowserController
{
public:
    bool SelectProgram(int32_t index) override
    {
        mPrograms.push_back(index);
        return true;
    }
    std::vector<int32_t> mPrograms;
};
} // namespace

TEST_F(ControllerHostAccessTest, ProgramChangesSelectPresetsOnTheChannelsListenedTo)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const auto first = c->GetReservedParamId(0, "VST_ProgramChange_0");
    ASSERT_TRUE(first.has_value());
    OnMessageThread([&] {
        auto owned = std::make_unique<RecordingBrowser>();
        RecordingBrowser* browser = owned.get();
        c->GetPresetManager()->SetPresetBrowserController(std::move(owned));
        EXPECT_EQ(c->setParamNormalized(*first + 3, 10.0 / 127.0), kResultOk);
        EXPECT_EQ(browser->mPrograms, (std::vector<int32_t> {10}));
        // Listening to channel 1 only: a program change on channel 4 is an ordinary change.
        c->GetMidiInput().SetInputChannel(1);
        c->setParamNormalized(*first + 3, 20.0 / 127.0);
        EXPECT_EQ(c->setParamNormalized(*first, 5.0 / 127.0), kResultOk);
        EXPECT_EQ(browser->mPrograms, (std::vector<int32_t> {10, 5}));
    });
}

TEST_F(ControllerHostAccessTest, RpnValuesFollowTheValueModeAndTheRangeInShownUnits)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const uint32_t morph = Id("Morph");
    const auto& mapping = c->GetParamDescriptor(morph).mMapping;
    ASSERT_FALSE(mapping.HasOwnRange());
    ASSERT_LT(mapping.mMin, 0.5f);
    ASSERT_GT(mapping.mMax, 0.5f);

    EXPECT_FLOAT_EQ(*c->GetHostParamEvents().RpnValueToNormalized(morph, 16383), 1.0f);
    EXPECT_FLOAT_EQ(*c->GetHostParamEvents().RpnValueToNormalized(morph, 0), 0.0f);

    c->mRpnMode = 0;
    // 0x1000 is +0.5 in the parameter's own units.
    ASSERT_TRUE(c->GetHostParamEvents().RpnValueToNormalized(morph, 0x1000).has_value());
    EXPECT_FLOAT_EQ(*c->GetHostParamEvents().RpnValueToNormalized(morph, 0x1000), mapping.UnmapValue(0.5f));
    // 0x2000 is -1, below this parameter's range: refused, not clamped.
    EXPECT_FALSE(c->GetHostParamEvents().RpnValueToNormalized(morph, 0x2000).has_value());
    EXPECT_FALSE(c->GetHostParamEvents().RpnValueToNormalized(morph, 0x4000).has_value());
    c->mRpnMode = 7;
    EXPECT_FALSE(c->GetHostParamEvents().RpnValueToNormalized(morph, 0x1000).has_value());
}

TEST_F(ControllerHostAccessTest, ChangesOnlyWhenDifferentAndOfTheSameKind)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const uint32_t morph = Id("Morph");
    OnMessageThread([&] {
        RecordingGuiController gui(c);
        c->RegisterController(morph, &gui);
        ParamValue same(c->GetParamFloatValue(morph));
        EXPECT_TRUE(c->SetParamValueIfChanged(kOriginUser, morph, same));
        EXPECT_TRUE(gui.mSeen.empty());
        ParamValue data("abc", 3);
        EXPECT_FALSE(c->SetParamValueIfChanged(kOriginUser, morph, data));
        ParamValue other(0.625f);
        EXPECT_TRUE(c->SetParamValueIfChanged(kOriginUser, morph, other));
        EXPECT_EQ(gui.mSeen.size(), 1u);
    });
}

TEST_F(ControllerHostAccessTest, AValueTheHostSetsFromItsThreadIsReadBackAndSavedBeforeTheMessageThreadTakesIt)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const uint32_t morph = Id("Morph");
    const uint32_t pw = Id("Vco1_Pw");
    ASSERT_NE(c->getParamNormalized(morph), 0.25);
    MemoryStream saved;
    float inPreset = -1.0f;
    // The message thread is held inside the call: what the host's thread posts waits meanwhile.
    OnMessageThread([&] {
        std::thread host([&] {
            EXPECT_EQ(c->setParamNormalized(morph, 0.25), kResultOk);
            EXPECT_EQ(c->setParamNormalized(pw, 0.375), kResultOk);
            EXPECT_DOUBLE_EQ(c->getParamNormalized(morph), 0.25) << "the host reads its value back at once";
        });
        host.join();
        EXPECT_EQ(c->getState(&saved), kResultOk);
        inPreset = c->GetPresetManager()->GetCurrentPresetData().mValues["Vco1_Pw"];
    });
    EXPECT_FLOAT_EQ(inPreset, 0.375f) << "a preset saved right after the host's call";
    TestController* restored = Open();
    ASSERT_NE(restored, nullptr);
    saved.seek(0, IBStream::kIBSeekSet, nullptr);
    ASSERT_EQ(restored->setState(&saved), kResultOk);
    EXPECT_DOUBLE_EQ(restored->getParamNormalized(morph), 0.25) << "a state read right after the host's call";
    Drain();
    EXPECT_DOUBLE_EQ(c->getParamNormalized(morph), 0.25) << "the posted change applied nothing twice";
}

// A stepped parameter holds the item the host's value selects (the integer part of value × items,
// as the processor plays it): the controller answers that item at once, from the host's thread
// and from the message thread alike, and the state holds it; a continuous value stays as told.
TEST_F(ControllerHostAccessTest, AHostValueOfASteppedParameterAnswersAndSavesTheItemItSelects)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    struct Case
    {
        const char* name;
        double told;
        double held;
    };
    const Case cases[] = {
        {"Steiner_Slope", 0.5, 2.0 / 3.0},          // half-way between Band Pass and High Pass
        {"Steiner_Slope", 0.45, 1.0 / 3.0},
        {"Steiner_Slope", 1.0 / 6.0, 0.0},          // half-way between Low Pass and Band Pass
        {"Steiner_Slope", 0.74, 2.0 / 3.0},
        {"Steiner_Slope", 1.0, 1.0},
        {"Steiner_Slope", 0.0, 0.0},
        {"Master_BendRange", 0.45, 11.0 / 24.0},
        {"Master_BendRange", 0.5, 0.5},
        {"Master_BendRange", 23.5 / 24.0, 1.0},     // half-way between the last two items
        {"Master_BendRange", 1.0 / 48.0, 0.0},
        {"Master_BendRange", 1.0, 1.0},
        {"Master_BendRange", 0.0, 0.0},
        {"Steiner_Cutoff", 0.5964, 0.5964},         // continuous: untouched
    };
    std::vector<uint32_t> ids;
    for (const Case& k : cases)
        ids.push_back(Id(k.name));
    TestController* restored = Open();
    ASSERT_NE(restored, nullptr);
    for (const bool fromHostThread : {true, false})
        for (std::size_t i = 0; i < std::size(cases); ++i)
        {
            const Case& k = cases[i];
            const std::string at = std::string(k.name) + " told " + std::to_string(k.told)
                                   + (fromHostThread ? " from the host's thread" : " on the message thread");
            const auto set = [&] {
                EXPECT_EQ(c->setParamNormalized(ids[i], k.told), kResultOk) << at;
                EXPECT_NEAR(c->getParamNormalized(ids[i]), k.held, 1e-6) << at << ": answered at once";
            };
            MemoryStream saved;
            if (fromHostThread)
                set();
            OnMessageThread([&] {
                if (!fromHostThread)
                    set();
                EXPECT_EQ(c->getState(&saved), kResultOk) << at;
            });
            saved.seek(0, IBStream::kIBSeekSet, nullptr);
            OnMessageThread([&] { EXPECT_EQ(restored->setState(&saved), kResultOk) << at; });
            EXPECT_NEAR(restored->getParamNormalized(ids[i]), k.held, 1e-6) << at << ": the state holds it";
            Drain();
            EXPECT_NEAR(c->getParamNormalized(ids[i]), k.held, 1e-6) << at << ": once the message thread took it";
        }
}

namespace
{
/// A host's handler that reads a parameter back within each restart, as a JUCE host does when
/// asked on its own thread (and only from its loop when asked from another).
class ReadingBackHandler : public RecordingHandler
{
public:
    ReadingBackHandler(Vst::IEditController& controller, uint32_t id) : mController(controller), mId(id) {}
    tresult PLUGIN_API restartComponent(int32 flags) override
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mReads.emplace_back(std::this_thread::get_id(), mController.getParamNormalized(mId));
        }
        return RecordingHandler::restartComponent(flags);
    }
    std::vector<std::pair<std::thread::id, double>> Reads()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mReads;
    }

private:
    Vst::IEditController& mController;
    uint32_t mId;
    std::mutex mMutex;
    std::vector<std::pair<std::thread::id, double>> mReads;
};
} // namespace

// A host that runs no loop for the plug-in learns the item a stepped parameter took of its
// half-way value within its own call: the controller asks it to read the values again there, on
// the thread the host gave its handler on (where a JUCE host reads them at once), and reads back
// the item. Told from a thread other than the handler's, nothing reaches the handler there; a
// value that is an item already asks nothing.
TEST_F(ControllerHostAccessTest, AHalfWayValueOfASteppedParameterIsReadBackWithinTheHostsCallOnItsThread)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const uint32_t slope = Id("Steiner_Slope");
    struct Case
    {
        const char* name;
        bool handlerFromHostThread; ///< else given on the message thread
        bool toldOnHandlerThread;   ///< else told from another thread of the host's
        double told;
        double item;
        std::size_t readsWithinCall;
    };
    const Case cases[] = {
        {"given and told on the host's thread", true, true, 0.5, 2.0 / 3.0, 1},
        {"given and told on the message thread", false, true, 0.45, 1.0 / 3.0, 1},
        {"given on the message thread, told from another thread", false, false, 0.5, 2.0 / 3.0, 0},
        {"an item already", true, true, static_cast<double>(1.0f / 3.0f), 1.0 / 3.0, 0},
    };
    for (const Case& k : cases)
    {
        OnMessageThread([&] { c->SetParamValue(kOriginUser, slope, 0.0f); });
        ReadingBackHandler handler(*c, slope);
        std::vector<std::pair<std::thread::id, double>> withinCall;
        std::thread::id caller;
        const auto tell = [&] {
            caller = std::this_thread::get_id();
            EXPECT_EQ(c->setParamNormalized(slope, k.told), kResultOk) << k.name;
            withinCall = handler.Reads();
        };
        if (k.handlerFromHostThread)
        {
            std::thread host([&] {
                EXPECT_EQ(c->setComponentHandler(&handler), kResultOk) << k.name;
                tell();
                EXPECT_EQ(c->setComponentHandler(nullptr), kResultOk) << k.name;
            });
            host.join();
        }
        else
        {
            ScopedComponentHandler installed = HandTo(c, handler);
            if (k.toldOnHandlerThread)
                OnMessageThread(tell);
            else
            {
                std::thread other(tell);
                other.join();
            }
            Drain();
        }
        ASSERT_EQ(withinCall.size(), k.readsWithinCall) << k.name;
        EXPECT_NEAR(c->getParamNormalized(slope), k.item, 1e-6) << k.name;
        for (const auto& [thread, read] : withinCall)
        {
            EXPECT_EQ(thread, caller) << k.name << ": asked on the thread of the host's call";
            EXPECT_NEAR(read, k.item, 1e-6) << k.name << ": the host reads the item";
        }
        if (!k.toldOnHandlerThread)
        {
            for (const auto& [thread, read] : handler.Reads())
                EXPECT_NE(thread, caller) << k.name << ": nothing reaches the handler on the other thread";
        }
    }
}

TEST_F(ControllerHostAccessTest, AHostValueFromItsThreadAndAWriteOfTheMessageThreadEndOnTheLaterWhateverTheOrder)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const uint32_t pw = Id("Vco1_Pw");
    const auto value = [&] {
        float v = -1.0f;
        OnMessageThread([&] { c->FindParamFloatValue(pw, v); });
        return v;
    };
    const auto fromHostThread = [&](double v) {
        std::thread host([&] { EXPECT_EQ(c->setParamNormalized(pw, v), kResultOk); });
        host.join();
    };
    struct Case
    {
        const char* order;
        std::function<void()> writes;
        float expected;
    };
    const std::vector<Case> cases = {
        {"the host's thread, then the user on the message thread",
         [&] {
             fromHostThread(0.25);
             c->SetParamValue(kOriginUser, pw, 0.75f);
         },
         0.75f},
        {"the user, then the host's thread",
         [&] {
             c->SetParamValue(kOriginUser, pw, 0.5f);
             fromHostThread(0.125);
         },
         0.125f},
        {"the host's thread, then the host on the message thread with the value already held",
         [&] {
             fromHostThread(0.875);
             EXPECT_EQ(c->setParamNormalized(pw, 0.125), kResultOk);
         },
         0.125f},
        {"the host's thread twice, then a value from the processor",
         [&] {
             fromHostThread(0.625);
             fromHostThread(0.375);
             c->SetParamValueFromProcessor(pw, ParamValue(0.5f));
         },
         0.375f},
    };
    for (const Case& one : cases)
    {
        // Each order runs inside one call of the message thread: the posted changes come after.
        OnMessageThread(one.writes);
        Drain();
        EXPECT_FLOAT_EQ(value(), one.expected) << one.order;
        EXPECT_DOUBLE_EQ(c->getParamNormalized(pw), one.expected) << one.order;
    }
}

TEST_F(ControllerHostAccessTest, HostValuesFromItsThreadReachTheParametersInTheHostsOrderAcrossParameters)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const uint32_t morph = Id("Morph");
    const uint32_t pw = Id("Vco1_Pw");
    RecordingGuiController gui(c);
    OnMessageThread([&] {
        c->SetParamValue(kOriginUser, morph, 0.0f);
        c->SetParamValue(kOriginUser, pw, 0.5f);
        c->RegisterController(morph, &gui);
        c->RegisterController(pw, &gui);
    });
    // The message thread is held while the host's thread tells a move, an edit, the move back
    // and the edit again: each reaches the controller in its place, none merged over another.
    OnMessageThread([&] {
        std::thread host([&] {
            for (const auto& [id, value] : std::vector<std::pair<uint32_t, double>> {
                     {morph, 1.0}, {pw, 0.375}, {morph, 0.0}, {pw, 0.25}, {pw, 0.125}})
                EXPECT_EQ(c->setParamNormalized(id, value), kResultOk);
            EXPECT_DOUBLE_EQ(c->getParamNormalized(morph), 0.0) << "the host reads its latest value back";
        });
        host.join();
    });
    Drain();
    OnMessageThread([&] {
        c->UnregisterController(morph, &gui);
        c->UnregisterController(pw, &gui);
    });
    EXPECT_EQ(gui.mSeen, (std::vector<std::pair<uint32_t, float>> {
                             {morph, 1.0f}, {pw, 0.375f}, {morph, 0.0f}, {pw, 0.25f}, {pw, 0.125f}}));
    EXPECT_DOUBLE_EQ(c->getParamNormalized(pw), 0.125);
}

TEST_F(ControllerHostAccessTest, TheHostsThreadAndTheMessageThreadWriteOneParameterAtOnceWithoutARace)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const uint32_t pw = Id("Vco1_Pw");
    std::atomic<bool> started {false};
    std::thread host([&] {
        started = true;
        for (int i = 0; i < 200; ++i)
        {
            c->setParamNormalized(pw, (i % 8) / 8.0);
            (void)c->getParamNormalized(pw);
        }
    });
    while (!started)
        std::this_thread::yield();
    for (int i = 0; i < 50; ++i)
        OnMessageThread([&] {
            c->SetParamValue(kOriginUser, pw, 0.0625f * static_cast<float>(i % 16));
            MemoryStream state;
            c->getState(&state);
        });
    host.join();
    // The host's last value, set from its thread after everything else, is the one kept.
    std::thread last([&] { c->setParamNormalized(pw, 0.3125); });
    last.join();
    Drain();
    float v = -1.0f;
    OnMessageThread([&] { c->FindParamFloatValue(pw, v); });
    EXPECT_FLOAT_EQ(v, 0.3125f);
}

TEST_F(ControllerHostAccessTest, AnEditOfAnIdBeyondTheSlotsIsRefusedAndLoggedOnce)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const uint32_t beyond = 3u * 1000000u;
    const std::string refusal = "An edit of parameter " + std::to_string(beyond) + " is refused: its slot 3";
    OnMessageThread([&] {
        {
            ParamsLogCapture log;
            ParamValue any(0.5f);
            EXPECT_FALSE(c->SetParamValueIfChanged(kOriginUser, beyond, any));
            EXPECT_EQ(log.Count(refusal), 1) << log.All();
        }
        {
            ParamsLogCapture log;
            ParamValue any(0.5f);
            EXPECT_FALSE(c->SetParamValue(kOriginUser, beyond, any));
            EXPECT_EQ(log.Count(refusal), 1) << log.All();
        }
    });
}

TEST_F(ControllerHostAccessTest, UnsupportedSampleRatesWarnOnceUntilASupportedRateIsSeen)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    RecordingHandler handler;
    ScopedComponentHandler installed = HandTo(c, handler);
    auto setUp = [&](double rate) {
        Vst::ProcessSetup setup {Vst::kRealtime, Vst::kSample32, 256, rate};
        EXPECT_EQ(c->setupProcessing(setup), kResultOk);
        Drain();
    };
    auto latencyRestarts = [&] {
        return std::count(handler.mRestarts.begin(), handler.mRestarts.end(), Vst::kLatencyChanged);
    };
    setUp(384000.0);
    EXPECT_EQ(latencyRestarts(), 0);
    setUp(768000.0);
    EXPECT_EQ(latencyRestarts(), 1);
    EXPECT_FALSE(c->GetProcessors().IsSampleRateSupported());
    setUp(768000.0);
    EXPECT_EQ(latencyRestarts(), 1) << "told once";
    setUp(48000.0);
    setUp(400000.0);
    EXPECT_EQ(latencyRestarts(), 2);
    // The instance still runs, at the engine's limit.
    StereoBlock block(256);
    c->setProcessing(true);
    EXPECT_EQ(c->process(block.mData), kResultOk);
}

TEST_F(ControllerHostAccessTest, SlotParametersAreBuiltOncePerInstrumentAndDroppedWithoutOne)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const uint32_t morph = Id("Morph");
    const uint32_t instrument = c->GetSlotInstrument(0);
    const uint32_t count = c->GetHostParameterCount();
    OnMessageThread([&] {
        c->SetParamValue(kOriginUser, morph, 0.375f);
        c->CreateSlotParams(0, instrument); // the same instrument: nothing changes
        EXPECT_EQ(c->GetHostParameterCount(), count);
        EXPECT_EQ(c->getParameterCount(), static_cast<int32>(count));
        EXPECT_FLOAT_EQ(c->GetParamFloatValue(morph), 0.375f);

        c->CreateSlotParams(0, 0); // no instrument: no parameters
        EXPECT_EQ(c->GetHostParameterCount(), 0u);
        EXPECT_EQ(c->getParameterCount(), 0);
        EXPECT_EQ(c->GetSlotInstrument(0), 0u);

        c->CreateSlotParams(0, instrument); // built again, in index order, from the defaults
        EXPECT_EQ(c->getParameterCount(), static_cast<int32>(count));
        Vst::ParameterInfo info {};
        ASSERT_EQ(c->getParameterInfo(static_cast<int32>(morph), info), kResultOk);
        EXPECT_EQ(info.id, morph);
        EXPECT_FLOAT_EQ(c->GetParamFloatValue(morph), 0.0f);
    });
}

TEST_F(ControllerHostAccessTest, TheStateCarriesTheMidiAssignments)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const uint32_t morph = Id("Morph");
    const uint32_t pw = Id("Vco1_Pw");
    MemoryStream saved;
    OnMessageThread([&] { ASSERT_TRUE(c->SetMIDICCAssigned(static_cast<int32_t>(morph), 7, 0, false, false)); });
    ASSERT_EQ(c->getState(&saved), kResultOk);
    EXPECT_NE(Bytes(saved).find(ControllerState::kStateMidiConfig), std::string::npos);
    OnMessageThread([&] { ASSERT_TRUE(c->SetMIDICCAssigned(static_cast<int32_t>(pw), 7, 0, false, false)); });
    ASSERT_EQ(c->GetAssignedParamId(7, 0), static_cast<int32_t>(pw));
    saved.seek(0, IBStream::kIBSeekSet, nullptr);
    ASSERT_EQ(c->setState(&saved), kResultOk);
    EXPECT_EQ(c->GetAssignedParamId(7, 0), static_cast<int32_t>(morph));

    // A damaged configuration in an otherwise good state keeps the current assignments.
    Korvane::JuceKorvaneLib::PresetData preset;
    Korvane::JuceKorvaneLib::ReadPresetDataFromString(preset, Bytes(saved));
    preset.mTextValues[ControllerState::kStateMidiConfig] = "<config><unclosed";
    preset.mValues["Morph"] = 0.5f;
    ASSERT_EQ(c->setState(StreamOf(Korvane::JuceKorvaneLib::WritePresetDataToString(preset))), kResultOk);
    EXPECT_EQ(c->GetAssignedParamId(7, 0), static_cast<int32_t>(morph));
    EXPECT_DOUBLE_EQ(c->getParamNormalized(morph), 0.5);
}

TEST_F(ControllerHostAccessTest, ThePresetLoadersWorkerSeesTheCopyItFills)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const uint32_t morph = Id("Morph");
    auto* manager = dynamic_cast<Korvane::WrapperLib::PresetManager*>(c->GetPresetManager());
    ASSERT_NE(manager, nullptr);
    OnMessageThread([&] { c->CreateBackgroundSlotParams(0, c->GetSlotInstrument(0)); });
    VstParam* live = c->FindHostParam(morph);
    VstParam* copy = c->GetBackgroundSlot(0).mVstParameters.at(morph);
    ASSERT_NE(live, copy);

    auto lookFromWorker = [&](bool marked) {
        VstParam* seen = nullptr;
        std::thread worker([&] {
            Korvane::JuceKorvaneLib::MarkPresetLoaderThread(marked);
            seen = c->FindHostParam(morph);
        });
        worker.join();
        return seen;
    };
    EXPECT_EQ(lookFromWorker(true), live) << "no background load running";
    manager->SetFillingBackground(true);
    EXPECT_EQ(lookFromWorker(true), copy);
    EXPECT_EQ(lookFromWorker(false), live) << "other threads keep the current set";
    EXPECT_EQ(c->FindHostParam(morph), live);
    manager->SetFillingBackground(false);
}

TEST_F(ControllerHostAccessTest, InitialiseRestoresTheAccessibilityStateAndASecondInitialiseChangesNothing)
{
    const std::filesystem::path file = mFolder / "AccessibilityState.txt";
    auto* c = new TestController();
    mControllers.push_back(c);
    c->SetResourceFileNames("Quartonyx Connect");
    c->GetAccessibility().SetStateFile(file.string());
    // No file: the parameter's default decides and the file keeps it.
    ASSERT_EQ(c->initialize(nullptr), kResultOk);
    const auto id = c->GetReservedParamId(0, "EnableAccessibility");
    ASSERT_TRUE(id.has_value());
    const bool byDefault = c->GetParamFloatValue(*id) > 0.5f;
    EXPECT_EQ(AccessibilityState::IsEnabled(), byDefault);
    {
        std::ifstream in(file);
        std::string line;
        std::getline(in, line);
        EXPECT_EQ(line, byDefault ? "1" : "0");
    }
    // A plain VST3 host initialising again gets no second set-up.
    const uint32_t morph = Id("Morph");
    OnMessageThread([&] { c->SetParamValue(kOriginUser, morph, 0.5f); });
    EXPECT_EQ(c->initialize(nullptr), kResultOk);
    EXPECT_FLOAT_EQ(c->GetParamFloatValue(morph), 0.5f);
    EXPECT_EQ(ControllerInstances::GetInitializedCount(), 1u);

    // The file decides at the next start.
    ASSERT_EQ(c->terminate(), kResultOk);
    {
        std::ofstream out(file, std::ios::trunc);
        out << (byDefault ? "0" : "1");
    }
    ASSERT_EQ(c->initialize(nullptr), kResultOk);
    EXPECT_EQ(AccessibilityState::IsEnabled(), !byDefault);
    EXPECT_FLOAT_EQ(c->GetParamFloatValue(*id), byDefault ? 0.0f : 1.0f);
}

TEST_F(ControllerHostAccessTest, ControllersAndNrpnReachInternalParameters)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const uint32_t modwheel = Id("Modwheel");
    ASSERT_TRUE(InternalParamIds::IsInternalParam(modwheel)) << "an internal parameter";
    const uint32_t first = FirstHelper();
    const auto send = [&](int32_t number, int32_t value) {
        return c->setParamNormalized(first + static_cast<uint32_t>(number), static_cast<double>(value) / 127.0);
    };
    OnMessageThread([&] {
        Korvane::JuceKorvaneLib::MidiAssignmentConfig config = c->GetCurrentMIDIConfig(false);
        const std::string name = "Internal";
        std::copy(name.begin(), name.end(), config.name.begin());
        config.name[name.size()] = '\0';
        config.readOnly = false;
        Korvane::JuceKorvaneLib::RPNAssignment nrpn;
        nrpn.paramId = static_cast<int32_t>(modwheel);
        config.nrpnAssignments[Korvane::JuceKorvaneLib::MidiAssignmentConfig::RPNKey(300, 0)] = nrpn;
        c->AddMIDIConfig({name, false}, config, false);
        c->SelectMIDIConfig({name, false});
        // Controller 7's value is taken at once (no pick-up first).
        c->SetGlobalTakeoverMode(Korvane::JuceKorvaneLib::kTakeoverNone);
        ASSERT_TRUE(c->SetMIDICCAssigned(static_cast<int32_t>(modwheel), 7, 0, false, false));

        // NRPN 300 (2 * 128 + 44) with the data 64 * 128 + 0: the middle of the range.
        send(99, 2);
        send(98, 44);
        send(38, 0);
        EXPECT_EQ(send(6, 64), kResultOk);
        EXPECT_EQ(c->GetParamFloatValue(modwheel), 0.5f);

        // Controller 7 at 32/127.
        EXPECT_EQ(send(7, 32), kResultOk);
        EXPECT_NEAR(c->GetParamFloatValue(modwheel), 32.0f / 127.0f, 1e-6f);
    });
}

namespace
{
/// A browser that records the playlists and songs that MIDI selects.
class SelectionRecordingBrowser : public Korvane::JuceKorvaneLib::PresetBrowserController
{
public:
    bool SelectPlaylist(int32_t index) override
    {
        mSelections.push_back("playlist " + std::to_string(index));
        return true;
    }
    bool SelectSong(int32_t index) override
    {
        mSelections.push_back("song " + std::to_string(index));
        return true;
    }
    std::vector<std::string> mSelections;
};
} // namespace

// A host hands every parameter the value it holds (a JUCE-based host's first block): a helper
// written at its value is no controller move, whatever the controller does; a move is, and the
// parameter it changes is told to the host. An RPN/NRPN message counts each time it comes.
TEST_F(ControllerHostAccessTest, AHelperWrittenAtItsValueMovesNothingAndAMoveIsToldToTheHost)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    RecordingHandler handler;
    ScopedComponentHandler installed = HandTo(c, handler);
    const uint32_t morph = Id("Morph");
    const uint32_t modwheel = Id("Modwheel");
    const uint32_t first = FirstHelper();
    const auto helper = [&](int32_t channel, int32_t number) {
        return first + static_cast<uint32_t>(channel) * HostParamEvents::kHelperControllers + static_cast<uint32_t>(number);
    };
    const std::string performMorph = "perform " + std::to_string(morph);
    OnMessageThread([&] {
        auto owned = std::make_unique<SelectionRecordingBrowser>();
        SelectionRecordingBrowser* browser = owned.get();
        c->GetPresetManager()->SetPresetBrowserController(std::move(owned));
        Korvane::JuceKorvaneLib::MidiAssignmentConfig config = c->GetCurrentMIDIConfig(false);
        const std::string name = "Hand-over";
        std::copy(name.begin(), name.end(), config.name.begin());
        config.name[name.size()] = '\0';
        config.readOnly = false;
        Korvane::JuceKorvaneLib::RPNAssignment nrpn;
        nrpn.paramId = static_cast<int32_t>(modwheel);
        config.nrpnAssignments[Korvane::JuceKorvaneLib::MidiAssignmentConfig::RPNKey(300, 0)] = nrpn;
        c->AddMIDIConfig({name, false}, config, false);
        c->SelectMIDIConfig({name, false});
        // A move of controller 7 is taken at once (no pick-up first).
        c->SetGlobalTakeoverMode(Korvane::JuceKorvaneLib::kTakeoverNone);
        ASSERT_TRUE(c->SetMIDICCAssigned(static_cast<int32_t>(morph), 7, 0, false, false));
        c->SetParamValue(kOriginController, morph, 0.4f);
        handler.mCalls.clear();

        // Every helper at the value the host reads from it: nothing moves, nothing is selected.
        for (int32_t channel = 0; channel < 16; ++channel)
            for (int32_t number = 0; number < static_cast<int32_t>(HostParamEvents::kHelperControllers); ++number)
                EXPECT_EQ(c->setParamNormalized(helper(channel, number), c->getParamNormalized(helper(channel, number))),
                          kResultOk);
        EXPECT_FLOAT_EQ(c->GetParamFloatValue(morph), 0.4f) << "controller 7 moved Morph";
        EXPECT_TRUE(browser->mSelections.empty());
        EXPECT_TRUE(handler.mCalls.empty()) << handler.mCalls.front();

        // A move of controller 7 is one, and the host hears of Morph.
        EXPECT_EQ(c->setParamNormalized(helper(0, 7), 0.5), kResultOk);
        EXPECT_FLOAT_EQ(c->GetParamFloatValue(morph), 0.5f);
        EXPECT_NE(std::find(handler.mCalls.begin(), handler.mCalls.end(), performMorph), handler.mCalls.end());
        EXPECT_DOUBLE_EQ(handler.mLastValue, 0.5);
        handler.mCalls.clear();
        EXPECT_EQ(c->setParamNormalized(helper(0, 7), 0.5), kResultOk);
        EXPECT_TRUE(handler.mCalls.empty()) << "the same position again is no move";

        // The same NRPN message twice (300 = 2 * 128 + 44, data 64 * 128): both count.
        for (int round = 0; round < 2; ++round)
        {
            c->SetParamValue(kOriginController, modwheel, 0.0f);
            for (const auto& [number, value] : {std::pair {99, 2}, {98, 44}, {38, 0}, {6, 64}})
                c->setParamNormalized(helper(0, number), static_cast<double>(value) / 127.0);
            EXPECT_EQ(c->GetParamFloatValue(modwheel), 0.5f) << "message " << round;
        }
    });
}

// A host writes a read-only parameter (a keyboard control, a command such as "Next Preset"): the
// write is refused and changes nothing, and the host, which shows what it wrote, is asked to read
// the values again. The same value as the parameter's asks nothing.
TEST_F(ControllerHostAccessTest, AHostWriteOfAReadOnlyParameterChangesNothingAndTheHostReadsAgain)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    RecordingHandler handler;
    ScopedComponentHandler installed = HandTo(c, handler);
    std::vector<uint32_t> readOnly;
    OnMessageThread([&] {
        for (int32_t i = 0; i < c->getParameterCount(); ++i)
        {
            Steinberg::Vst::ParameterInfo info {};
            if (c->getParameterInfo(i, info) == kResultOk && (info.flags & Steinberg::Vst::ParameterInfo::kIsReadOnly) != 0)
                readOnly.push_back(info.id);
        }
    });
    ASSERT_FALSE(readOnly.empty());
    for (const uint32_t id : readOnly)
    {
        RecordingGuiController gui(c);
        double before = 0.0;
        OnMessageThread([&] {
            c->RegisterController(id, &gui);
            before = c->getParamNormalized(id);
            handler.mRestarts.clear();
            const double written = before < 0.5 ? 1.0 : 0.0;
            EXPECT_EQ(c->setParamNormalized(id, written), kResultFalse) << id;
            EXPECT_DOUBLE_EQ(c->getParamNormalized(id), before) << id;
            EXPECT_TRUE(gui.mSeen.empty()) << id << " was changed";
            EXPECT_EQ(handler.mRestarts, (std::vector<Steinberg::int32> {Steinberg::Vst::kParamValuesChanged})) << id;
            handler.mRestarts.clear();
            EXPECT_EQ(c->setParamNormalized(id, before), kResultFalse) << id;
            EXPECT_TRUE(handler.mRestarts.empty()) << id;
            c->UnregisterController(id, &gui);
        });
    }
    // From the host's own thread the request reaches the host through the message thread.
    handler.mRestarts.clear();
    const uint32_t id = readOnly.front();
    const double before = c->getParamNormalized(id);
    EXPECT_EQ(c->setParamNormalized(id, before < 0.5 ? 1.0 : 0.0), kResultFalse);
    EXPECT_TRUE(WaitFor([&] { return !handler.mRestarts.empty(); }));
    OnMessageThread([&] {
        EXPECT_EQ(handler.mRestarts, (std::vector<Steinberg::int32> {Steinberg::Vst::kParamValuesChanged}));
        EXPECT_DOUBLE_EQ(c->getParamNormalized(id), before);
    });
}

namespace
{
std::string Text128(const Steinberg::Vst::String128 text)
{
    std::string out;
    for (std::size_t i = 0; i < 128 && text[i] != 0; ++i)
        out.push_back(static_cast<char>(text[i]));
    return out;
}

void Write128(const std::string& text, Steinberg::Vst::String128 target)
{
    std::fill_n(target, 128, 0);
    for (std::size_t i = 0; i < text.size() && i < 127; ++i)
        target[i] = static_cast<Steinberg::Vst::TChar>(text[i]);
}
} // namespace

// The host reads a parameter's description from its own thread (a host's UI thread is not the
// message thread while no editor is attached to its run loop). A change of the description
// made half-way when the host reads: the read waits for the change to end and sees it whole.
// (The wait for the host's read below is meant to end unmet: the read is held off.)
TEST_F(ControllerHostAccessTest, TheHostReadsAParametersDescriptionWholeWhileTheMessageThreadChangesIt)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const uint32_t pw = Id("Vco1_Pw");
    using Info = Steinberg::Vst::ParameterInfo;
    struct Case
    {
        const char* what;
        std::function<void(Info&)> firstHalf;
        std::function<void(Info&)> secondHalf;
        std::function<std::string(const Info&)> read;
        std::string whole;
    };
    const std::vector<Case> cases {
        {"titles", [](Info& i) { Write128("Half Way", i.title); }, [](Info& i) { Write128("Half Way", i.shortTitle); },
         [](const Info& i) { return Text128(i.title) + " | " + Text128(i.shortTitle); }, "Half Way | Half Way"},
        {"units and default", [](Info& i) { Write128("ms", i.units); }, [](Info& i) { i.defaultNormalizedValue = 0.25; },
         [](const Info& i) { return Text128(i.units) + " | " + std::to_string(i.defaultNormalizedValue); },
         "ms | " + std::to_string(0.25)},
    };
    for (const Case& one : cases)
    {
        Info seen {};
        std::promise<void> read;
        std::future<void> readDone = read.get_future();
        std::thread host;
        bool heldOff = false;
        OnMessageThread([&] {
            EXPECT_TRUE(c->ChangeHostParamInfo(pw, [&](VstParam& parameter) {
                one.firstHalf(parameter.getInfo());
                host = std::thread([&] {
                    c->getParameterInfo(static_cast<Steinberg::int32>(pw), seen);
                    read.set_value();
                });
                heldOff = readDone.wait_for(std::chrono::milliseconds(300)) == std::future_status::timeout;
                one.secondHalf(parameter.getInfo());
            }));
        });
        host.join();
        EXPECT_TRUE(heldOff) << one.what << ": the host read the description while it changed";
        EXPECT_EQ(seen.id, pw) << one.what;
        EXPECT_EQ(one.read(seen), one.whole) << one.what;
    }
}

// The product's changes of a host parameter's description (a mapping's title, a unit, a
// default, the curve the text of a value comes from) beside the host's reads of it from its
// thread: every read is one of the descriptions made, never a mix.
TEST_F(ControllerHostAccessTest, TheHostsReadsOfItsListFromItsThreadSeeEachChangeOfTheProductWhole)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const uint32_t pw = Id("Vco1_Pw");
    Korvane::MappingTools::PotardMappingHolder plain;
    Korvane::MappingTools::PotardMappingHolder wide;
    wide.Emplace(Korvane::MappingTools::ExponentialPotardMapping(4.0f, 1.0f));
    wide.mMin = 20.0f;
    wide.mMax = 20000.0f;
    std::set<std::string> texts;
    OnMessageThread([&] {
        for (const auto* mapping : {&plain, &wide})
        {
            c->SetParamMapping(pw, *mapping);
            Steinberg::Vst::String128 text {};
            c->getParamStringByValue(pw, 0.5, text);
            texts.insert(Text128(text));
        }
    });
    ASSERT_EQ(texts.size(), 2u);
    Steinberg::Vst::ParameterInfo first {};
    ASSERT_EQ(c->getParameterInfo(static_cast<Steinberg::int32>(pw), first), kResultOk);
    // The host may read before the first change: the parameter's own title is whole too.
    const std::set<std::string> titles {Text128(first.title), "Alpha Alpha Alpha", "Beta"};
    std::atomic<bool> stop {false};
    std::atomic<int> reads {0};
    std::vector<std::string> wrong;
    std::thread host([&] {
        while (!stop.load())
        {
            Steinberg::Vst::ParameterInfo info {};
            c->getParameterInfo(static_cast<Steinberg::int32>(pw), info);
            Steinberg::Vst::String128 text {};
            c->getParamStringByValue(pw, 0.5, text);
            const std::string title = Text128(info.title);
            if (title != Text128(info.shortTitle) || titles.count(title) == 0 || texts.count(Text128(text)) == 0)
                wrong.push_back(title + " / " + Text128(info.shortTitle) + " / " + Text128(text));
            (void)c->normalizedParamToPlain(pw, 0.5);
            ++reads;
        }
    });
    for (int round = 0; round < 200; ++round)
        OnMessageThread([&] {
            const bool even = round % 2 == 0;
            c->SetParamTitle(pw, even ? "Alpha Alpha Alpha" : "Beta");
            c->SetParamUnitText(pw, even ? "Hz" : "%");
            c->SetParamDefaultValue(pw, even ? 0.25f : 0.75f);
            c->SetParamMapping(pw, even ? wide : plain);
        });
    // The host's reads go on until at least one ran after the last change.
    const int before = reads.load();
    EXPECT_TRUE(WaitFor([&] { return reads.load() > before + 1; }));
    stop = true;
    host.join();
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " mixed reads, the first: " << (wrong.empty() ? "" : wrong.front());
    EXPECT_GT(reads.load(), 0);
}

namespace
{
/// The product's parameters as the main instrument of a two-part multi (instrument 50), whose
/// assigned preset parameters the host's own mapping does not reach.
class MultiController : public TestController
{
protected:
    uint32_t GetMainInstrumentId() const override { return 50; }
};

/// What the host's thread is answered for one controller: the parameter id, or none.
std::optional<Vst::ParamID> AskFromHostThread(BaseController& c, int32 bus, int16 channel, int16 controller)
{
    std::optional<Vst::ParamID> answer;
    std::thread host([&] {
        Vst::ParamID id = kNoParamId;
        if (c.getMidiControllerAssignment(bus, channel, controller, id) == kResultOk)
            answer = id;
    });
    host.join();
    return answer;
}

class ControllerMultiMappingTest : public ControllerFixture
{
protected:
    MultiController* OpenMulti()
    {
        auto* controller = new MultiController();
        controller->SetResourceFileNames("Quartonyx Connect");
        mControllers.push_back(controller);
        return controller->initialize(nullptr) == kResultOk ? controller : nullptr;
    }
    /// A host parameter of slot 0 that presets keep and that is not mappable, not a helper.
    static uint32_t PresetOnlyParam(const MultiController& c)
    {
        const ParameterDescriptors& table = InstrumentParamDescArray::GetDescriptors(c.GetSlotInstrument(0));
        const uint32_t first = InstrumentParamDescArray::GetFirstMIDICCHelperVstIndex(c.GetSlotInstrument(0));
        for (uint32_t i = 0; i < table.mVstParamDescriptors.size() && i < first; ++i)
        {
            const ParamDescriptor& d = table.mVstParamDescriptors[i];
            if ((d.mFlags & kSavedInPreset) != 0 && (d.mMappingFlags & kMappable) == 0 && !d.mIsMidiControllerParam)
                return i;
        }
        return kNoParamId;
    }
};
} // namespace

// In a two-part multi a controller assigned to a parameter that presets keep and that is not
// mappable is kept from the host's mapping, unless MIDI learn is on; the host asks from its
// own thread, after the message thread's changes.
TEST_F(ControllerMultiMappingTest, TheHostsThreadIsKeptFromAssignedPresetParametersUnlessLearnIsOn)
{
    MultiController* c = OpenMulti();
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->GetSlotInstrument(0), 50u);
    const uint32_t target = PresetOnlyParam(*c);
    ASSERT_NE(target, kNoParamId);
    const uint32_t first = InstrumentParamDescArray::GetFirstMIDICCHelperVstIndex(50);
    ASSERT_NE(first, kNoParamId);
    for (int32_t controller : {20, 21})
        ASSERT_EQ(InstrumentParamDescArray::GetDescriptors(50).mVst3ControllerParams.count(controller), 0u)
            << "controller " << controller << " is the instrument's own";
    const auto helper = [first](int16 channel, int16 controller) {
        return std::optional<Vst::ParamID>(first + static_cast<uint32_t>(channel) * 130 + static_cast<uint32_t>(controller));
    };
    struct Case
    {
        const char* what;
        std::function<void()> change; // on the message thread
        std::optional<Vst::ParamID> onChannel0;
    };
    const std::vector<Case> cases {
        {"nothing assigned", [] {}, helper(0, 20)},
        {"assigned to CC 20 on channel 0", [&] { c->SetMIDICCAssigned(static_cast<int32_t>(target), 20, 0, false, true); },
         std::nullopt},
        {"assigned, with MIDI learn on", [&] { c->SetMidiAssignMode(true); }, helper(0, 20)},
        {"assigned, MIDI learn off again", [&] { c->SetMidiAssignMode(false); }, std::nullopt},
        {"assignment removed", [&] { c->SetMIDICCAssigned(static_cast<int32_t>(target), -1, -1, false, true); },
         helper(0, 20)},
    };
    for (const Case& k : cases)
    {
        OnMessageThread(k.change);
        EXPECT_EQ(AskFromHostThread(*c, 0, 0, 20), k.onChannel0) << k.what;
        EXPECT_EQ(AskFromHostThread(*c, 0, 1, 20), helper(1, 20)) << k.what << ": another channel is not assigned";
        EXPECT_EQ(AskFromHostThread(*c, 0, 0, 21), helper(0, 21)) << k.what << ": another controller is not assigned";
    }
}

// The host reads its whole mapping from its own thread (as a host stores it: every channel and
// controller of the first bus) again and again while the message thread learns and forgets a
// controller, switches MIDI learn and exchanges slot 0's parameter set with the one a preset
// load fills: every answer is one of the two the settings allow, and the reads race with no
// change (the Thread build checks the latter).
TEST_F(ControllerMultiMappingTest, TheHostsThreadReadsItsMappingWhileTheMessageThreadLearnsAndLoads)
{
    MultiController* c = OpenMulti();
    ASSERT_NE(c, nullptr);
    const uint32_t target = PresetOnlyParam(*c);
    ASSERT_NE(target, kNoParamId);
    const uint32_t first = InstrumentParamDescArray::GetFirstMIDICCHelperVstIndex(50);
    const ParameterDescriptors& table = InstrumentParamDescArray::GetDescriptors(50);
    OnMessageThread([&] { c->CreateBackgroundSlotParams(0, 50); });
    std::atomic<bool> stop {false};
    std::atomic<int> passes {0};
    std::vector<std::string> wrong;
    std::thread host([&] {
        while (!stop.load())
        {
            for (int16 channel = 0; channel < 16; ++channel)
                for (int16 controller = 0; controller < 130; ++controller)
                {
                    Vst::ParamID id = kNoParamId;
                    const tresult answer = c->getMidiControllerAssignment(0, channel, controller, id);
                    const auto own = table.mVst3ControllerParams.find(controller);
                    const Vst::ParamID expected = own != table.mVst3ControllerParams.end()
                        ? own->second
                        : first + static_cast<uint32_t>(channel) * 130 + static_cast<uint32_t>(controller);
                    // Only the learnt controller may be kept from the host.
                    const bool mayRefuse = channel == 2 && controller == 20;
                    if (!(answer == kResultOk && id == expected) && !(answer == kResultFalse && mayRefuse))
                        wrong.push_back(std::to_string(channel) + "/" + std::to_string(controller) + ": "
                                        + std::to_string(answer) + " " + std::to_string(id));
                }
            ++passes;
        }
    });
    for (int round = 0; round < 100; ++round)
        OnMessageThread([&] {
            c->SetMIDICCAssigned(static_cast<int32_t>(target), round % 2 == 0 ? 20 : -1, round % 2 == 0 ? 2 : -1,
                                 false, true);
            c->SetMidiAssignMode(round % 3 == 0);
            c->ExchangeBackgroundSlot(0, true);
        });
    // The host's reads go on until at least one whole pass ran after the last change.
    const int before = passes.load();
    EXPECT_TRUE(WaitFor([&] { return passes.load() > before + 1; }));
    stop = true;
    host.join();
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong answers, the first: " << (wrong.empty() ? "" : wrong.front());
    EXPECT_GT(passes.load(), 0);
}
