// Refreshing slots after a preset load (the mapping manager, the MIDI takeover state, the parts
// and the preset browser follow), the filter results sent to the controller keyboard, and the
// message listener's jobs for processor swaps and the preset preview.

#include "controller/ControllerTestSupport.h"
#include <VST3/collaborators/ControllerLookupTypes.h>

#include <Midi/OutputHWManager.h>
#include <PresetBrowser/controller/PresetBrowserController.h>
#include <VST3/controller/BaseControllerMessageListener.h>
#include <VST3/slots/ControllerSlotSwitch.h>
#include <VST3/keyboard/KeyboardBrowsing.h>
#include <VST3/presets/PresetLoadSets.h>
#include <Preset/PresetManager.h>
#include <testing/LogCapture.h>

#include <chrono>
#include <thread>

using namespace ControllerTest;
using namespace Korvane::WrapperLib::InternalParamIds;
using Korvane::JuceKorvaneLib::BrowserPresetRecord;
using Korvane::JuceKorvaneLib::MidiAssignmentConfig;
using Korvane::JuceKorvaneLib::PresetBrowserController;

namespace
{
/// Records which slots the controller made current.
class RecordingMapping : public ParamMappingMgr
{
public:
    void UpdateCurrentSlot(uint32_t slot, const std::function<void()>& completion) override
    {
        mUpdated.push_back(slot);
        ParamMappingMgr::UpdateCurrentSlot(slot, completion);
    }
    std::vector<uint32_t> mUpdated;
};

/// Counts the hooks of a preset load.
class HookController : public TestController
{
public:
    void OnMidiControllerStateReset() override { ++mStateResets; }
    void OnPartInstrumentMissing() override { ++mMissing; }
    bool UsesPresetPreviewPlayer() const override { return mPreview; }
    int mStateResets = 0;
    int mMissing = 0;
    bool mPreview = false;
};

/// A browser whose search state and result list the test sets; it records what it is told.
class RefreshRecordingBrowser : public PresetBrowserController, public IControllerPresetBrowser
{
public:
    bool IsSearching() const override { return mSearching; }
    std::vector<BrowserPresetRecord> GetResultList() const override { return mResults; }
    bool SendResultListToHardware() override
    {
        mSentItself += mSendsItself ? 1 : 0;
        return mSendsItself;
    }
    void OnSlotChanged(uint32_t slot) override { mChangedSlots.push_back(slot); }

    bool mSearching = false;
    bool mSendsItself = false;
    int mSentItself = 0;
    std::vector<BrowserPresetRecord> mResults {{7, "Pad"}, {9, "Lead"}};
    std::vector<uint32_t> mChangedSlots;
};

class RefreshRecordingKeyboard : public OutputHWManager
{
public:
    void ShowResultList(const std::vector<BrowserPresetRecord>& results) override { mShown.push_back(results.size()); }
    std::vector<std::size_t> mShown;
};

class ControllerSlotRefreshTest : public ControllerFixture
{
protected:
    /// Opens a hook-counting controller with a recording mapping manager and browser.
    HookController* OpenWithHooks()
    {
        auto* controller = new HookController();
        controller->SetResourceFileNames("Quartonyx Connect");
        auto mapping = std::make_unique<RecordingMapping>();
        mMapping = mapping.get();
        controller->SetParamMappingMgr(std::move(mapping));
        mControllers.push_back(controller);
        if (controller->initialize(nullptr) != Steinberg::kResultOk)
            return nullptr;
        OnMessageThread([&] {
            auto browser = std::make_unique<RefreshRecordingBrowser>();
            mBrowser = browser.get();
            controller->GetPresetManager()->SetPresetBrowserController(std::move(browser));
        });
        return controller;
    }
    static PresetManager& Manager(BaseController& c)
    {
        return dynamic_cast<PresetManager&>(*c.GetPresetManager());
    }

    RecordingMapping* mMapping = nullptr;
    RefreshRecordingBrowser* mBrowser = nullptr;
};
} // namespace

TEST_F(ControllerSlotRefreshTest, OnlyFlaggedSlotsWithAnInstrumentAreAnnouncedAndEachRunsTheCompletion)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    struct Case
    {
        int32_t slot;
        std::vector<uint32_t> flagged;
        int announced;      // announcements of Morph (slot 0)
        int completions;
        bool slot2StillFlagged;
    };
    const Case cases[] = {
        {0, {0}, 1, 1, false},   // 0 stands for every slot
        {-1, {0, 2}, 1, 1, true}, // slot 2 holds no instrument: not refreshed
        {-1, {}, 0, 0, false},   // nothing flagged
        {2, {0, 2}, 0, 0, true},  // one slot only: slot 0 waits
        {1, {1}, 0, 0, false},
    };
    OnMessageThread([&] {
        RecordingListener morph;
        c->AddParamListener(Id("Morph"), &morph);
        for (const Case& k : cases)
        {
            for (uint32_t slot = 0; slot < kSlotCount; ++slot)
                c->RefreshSlotParams(slot, kOriginSilent); // clears every flag
            morph.mSeen.clear();
            for (uint32_t slot : k.flagged)
                c->GetLoadSets().MarkSlotForRefresh(slot);
            int completions = 0;
            c->RefreshSlots(k.slot, kOriginController, [&] { ++completions; });
            EXPECT_EQ(static_cast<int>(morph.mSeen.size()), k.announced) << k.slot;
            EXPECT_EQ(completions, k.completions) << k.slot;
            EXPECT_EQ(c->GetLoadSets().IsSlotRefreshPending(2), k.slot2StillFlagged) << k.slot;
        }
        morph.StopListeningToParam(Id("Morph"));
    });
}

TEST_F(ControllerSlotRefreshTest, APresetLoadBringsMappingsTakeoverPartsAndBrowserInLine)
{
    HookController* c = OpenWithHooks();
    ASSERT_NE(c, nullptr);
    struct Case
    {
        int32_t slot;
        int32_t partMode;
        std::vector<int32_t> instruments;
        uint32_t mappingSlot;
        int stateResets;
        int missing;
        int activePart;
        int missingLogs;
    };
    const Case cases[] = {
        {0, 0, {48}, 0, 1, 0, 1, 0},
        {-1, 0, {}, 0, 1, 0, 1, 0},            // the whole preset: as slot 0
        {1, 0, {48, 48, 0}, 1, 0, 0, 1, 0},
        {1, 0, {48, 0, 0}, 1, 0, 1, 1, 0},    // the part has no instrument
        {2, 0, {48, 48}, 2, 0, 1, 1, 1},      // the manager lists fewer slots
        {2, 1, {48, 0, 48}, 2, 0, 0, 2, 0},   // multi: only the second part set
        {1, 1, {48, 48, 48}, 1, 0, 0, 1, 0},  // multi: both set
        {1, 1, {48, 48, 0}, 1, 0, 0, 1, 0},
    };
    for (const Case& k : cases)
    {
        QnxTest::LogCapture log({"preset"});
        OnMessageThread([&] {
            c->mStateResets = c->mMissing = 0;
            mMapping->mUpdated.clear();
            mBrowser->mChangedSlots.clear();
            Manager(*c).SetPartMode(k.partMode);
            Manager(*c).SetSlotInstruments(k.instruments);
            Manager(*c).SelectActivePart(1);
            float value = 0.5f;
            c->ApplyTakeover(0, 20, 0, 1, value, 0.3f);
            c->RefreshSlots(k.slot, kOriginSilentInternal);
            EXPECT_EQ(mMapping->mUpdated, std::vector<uint32_t> {k.mappingSlot}) << k.slot;
            EXPECT_EQ(c->mStateResets, k.stateResets) << k.slot;
            EXPECT_EQ(c->mMissing, k.missing) << k.slot;
            EXPECT_EQ(Manager(*c).GetActivePart(), k.activePart) << k.slot;
            EXPECT_EQ(mBrowser->mChangedSlots, std::vector<uint32_t> {k.mappingSlot}) << k.slot;
            const float lastIncoming = c->GetTakeoverState(0, MidiAssignmentConfig::CCKey(20, 0)).lastIncoming;
            if (k.stateResets == 1)
                EXPECT_FLOAT_EQ(lastIncoming, -1.0f) << "the controllers start afresh";
            else
                EXPECT_NE(lastIncoming, -1.0f) << k.slot;
        });
        EXPECT_EQ(log.Count("Cannot get instrument on slot 2 - only 2 slots availables"), k.missingLogs) << k.slot;
    }
}

TEST_F(ControllerSlotRefreshTest, OtherOriginsLeaveTheRestAloneAndALoadWithoutBrowserThrows)
{
    HookController* c = OpenWithHooks();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        mMapping->mUpdated.clear(); // the update of the start-up preset
        c->RefreshSlots(0, kOriginController);
        EXPECT_TRUE(mMapping->mUpdated.empty());
        EXPECT_TRUE(mBrowser->mChangedSlots.empty());
        EXPECT_EQ(c->mStateResets, 0);

        c->GetPresetManager()->SetPresetBrowserController(nullptr);
        try
        {
            c->RefreshSlots(0, kOriginSilentInternal);
            ADD_FAILURE() << "no exception";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ(e.what(), "The preset Browser Controller hasn't been created yet");
        }
        EXPECT_NO_THROW(c->RefreshSlots(0, kOriginController));
    });
}

TEST_F(ControllerSlotRefreshTest, FilterResultsGoToTheKeyboardOnceTheSearchEnded)
{
    HookController* c = OpenWithHooks();
    ASSERT_NE(c, nullptr);
    struct Case
    {
        bool searching;
        bool sendsItself;
        bool stopTimer;
        std::vector<std::size_t> shown;
        int sentItself;
        bool timerRunning;
        bool done;
    };
    const Case cases[] = {
        {true, false, true, {}, 0, true, false},   // still searching: wait for the next tick
        {false, false, false, {2}, 0, true, false}, // asked by the keyboard output: the timer stays
        {false, true, false, {}, 1, true, false},   // the browser sends them itself
        {false, false, true, {2}, 0, false, true},
    };
    for (const Case& k : cases)
    {
        auto keyboard = std::make_unique<RefreshRecordingKeyboard>();
        RefreshRecordingKeyboard* shown = keyboard.get();
        OnMessageThread([&] {
            c->SetOutputHWManager(std::move(keyboard));
            mBrowser->mSearching = k.searching;
            mBrowser->mSendsItself = k.sendsItself;
            mBrowser->mSentItself = 0;
            c->GetMessageListener()->StartTimer(BaseControllerMessageListener::kTimerFilterResults, 100000);
            const bool doneBefore = c->GetKeyboardBrowsing().IsHardwareFilterBrowseDone();
            c->GetKeyboardBrowsing().SendHardwareFilterResults(k.stopTimer);
            EXPECT_EQ(shown->mShown, k.shown) << k.searching << k.sendsItself << k.stopTimer;
            EXPECT_EQ(mBrowser->mSentItself, k.sentItself);
            EXPECT_EQ(c->GetMessageListener()->IsTimerRunning(BaseControllerMessageListener::kTimerFilterResults),
                      k.timerRunning);
            EXPECT_EQ(c->GetKeyboardBrowsing().IsHardwareFilterBrowseDone(), doneBefore || k.done);
            c->GetMessageListener()->StopTimer(BaseControllerMessageListener::kTimerFilterResults);
        });
    }
    OnMessageThread([&] {
        c->GetPresetManager()->SetPresetBrowserController(nullptr);
        EXPECT_THROW(c->GetKeyboardBrowsing().SendHardwareFilterResults(true), std::runtime_error);
    });
}

TEST_F(ControllerSlotRefreshTest, TheSwapAndPreviewTimersStopThemselvesWhenNothingIsLeft)
{
    HookController* c = OpenWithHooks();
    ASSERT_NE(c, nullptr);
    BaseControllerMessageListener* listener = c->GetMessageListener();
    OnMessageThread([&] {
        listener->StartTimer(BaseControllerMessageListener::kTimerProcessorSwaps, 100000);
        c->GetSlotSwitches().OnTimer();
        EXPECT_FALSE(listener->IsTimerRunning(BaseControllerMessageListener::kTimerProcessorSwaps));

        // Without a preview player nothing starts.
        c->GetAudioOutput().PlayPresetPreview(true);
        EXPECT_FALSE(listener->IsTimerRunning(BaseControllerMessageListener::kTimerPreview));
    });

    c->mPreview = true;
    Steinberg::Vst::ProcessSetup setup {Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, 256, 48000.0};
    ASSERT_EQ(c->setupProcessing(setup), Steinberg::kResultOk);
    ASSERT_NE(c->GetAudioOutput().GetPreviewPlayer(), nullptr);
    OnMessageThread([&] {
        c->GetAudioOutput().SetPresetPreviewUrl("file:///nonexistent/demo.mp3"); // fails at once, no network
        c->GetAudioOutput().PlayPresetPreview(true);
        EXPECT_TRUE(listener->IsTimerRunning(BaseControllerMessageListener::kTimerPreview));
    });
    EXPECT_TRUE(WaitFor([&] { return !listener->IsTimerRunning(BaseControllerMessageListener::kTimerPreview); }))
        << "an idle player stops timer 4";
}

TEST_F(ControllerSlotRefreshTest, ALookupInOneSlotFindsOnlyThatSlotsParametersAndLogsAMiss)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        const uint32_t instrument = c->GetSlotInstrument(0);
        ASSERT_TRUE(c->SetSlotInstrument(2, instrument));
        const uint32_t morph = Id("Morph");
        const uint32_t internal = c->GetReservedInternalParamId(kReservedInternalMidiAssign, 0);
        ASSERT_NE(internal, kNoParamId);
        struct Case
        {
            uint32_t id;
            uint32_t slot;
            bool found;
        };
        const Case cases[] = {
            {morph, 0, true},
            {MakeSlotId(morph, 2), 2, true},
            {MakeSlotId(morph, 2), 1, false}, // an id of slot 2 in slot 1's view
            {MakeSlotId(morph, 1), 1, false}, // slot 1 is empty
            {internal, 0, true},
            {MakeSlotId(internal, 2), 2, true},
            {MakeSlotId(internal, 2), 0, false},
            {c->GetHostParameterCount(), 0, false}, // one past slot 0's host list
        };
        for (const Case& k : cases)
        {
            QnxTest::LogCapture log({"internal"});
            BaseParameter* found = c->FindParamInterface(k.id, c->GetLiveSlotData(k.slot));
            EXPECT_EQ(found, k.found ? c->FindParamInterface(k.id) : nullptr) << k.id << " in " << k.slot;
            EXPECT_EQ(log.Count("Param not found (wrong id) "), k.found ? 0 : 1) << k.id << " in " << k.slot;
            if (!k.found)
            {
                EXPECT_NE(log.All().find("inParamId = " + std::to_string(k.id)), std::string::npos);
            }
        }
        EXPECT_TRUE(c->SetSlotInstrument(2, 0));
    });
}
