// The controller's slot switches on their own: a fake of what they reach of the controller (a
// processor manager of three empty slots, the processing and loading marks, the switch timer)
// and calls on one thread. No controller, no message thread, no audio thread.

#include <KorvaneProcessor/hosting/PlugInHandler.h>
#include <KorvaneProcessor/hosting/PlugInsManager.h>
#include <KorvaneProcessor/content/ProcessorDescriptors.h>
#include <VST3/slots/ControllerSlotSwitch.h>

#include "hosting/HostingTestHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Korvane::WrapperLib;
using SlotList = PlugInsManager::SlotList;

namespace
{
class FakeSlotSwitchHost : public SlotSwitchHost
{
public:
    PlugInsManager* mManager = nullptr;
    bool mMixer = false;
    bool mProcessing = false;
    bool mRestoring = false;
    bool mPresetLoading = false;
    std::vector<std::string> mTimerCalls;
    SlotRunState mRun;

    ISlotBank* GetSlotBank() const override { return mManager; }
    bool HasMixer() const override { return mMixer; }
    bool IsProcessing() const override { return mProcessing; }
    bool IsRestoringState() const override { return mRestoring; }
    bool IsPresetLoadingFlag() const override { return mPresetLoading; }
    void RunSwitchTimer(bool run) override { mTimerCalls.push_back(run ? "run" : "stop"); }
    uint32_t GetSlotInstrument(uint32_t slot) const override { return slot == 0 ? 48 : 0; }
    std::string GetInstrumentName(uint32_t) const override { return "no such instrument"; }
    BaseParameter* FindParamInterface(uint32_t) const override { return nullptr; }
    SlotRunState& GetRunState() override { return mRun; }
};

class SlotSwitchesAlone : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProcessorDescriptors::DestroyInstance();
        ASSERT_TRUE(mManager.Init(&mProcessingHost));
        ASSERT_EQ(mManager.GetSlotCount(), 3u);
        mHost.mManager = &mManager;
    }
    void TearDown() override { ProcessorDescriptors::DestroyInstance(); }
    PlugInHandler* Standby(uint32_t slot)
    {
        mManager.GetPendingList()[slot].mHandler = std::make_unique<PlugInHandler>("standby", nullptr);
        return mManager.GetPendingList()[slot].mHandler.get();
    }
    PlugInHandler* Playing(uint32_t slot) { return mManager.GetSlot(SlotList::kMain, slot).mHandler.get(); }

    HostingTest::TestHost mProcessingHost;
    PlugInsManager mManager;
    FakeSlotSwitchHost mHost;
    ControllerSlotSwitch mSwitches {mHost};
};
} // namespace

TEST_F(SlotSwitchesAlone, TheSetUpTakesSlotZerosInstrumentOnlyWhenItPlaysAndMarksTheManagersSlotsInUse)
{
    mSwitches.SetUp();
    EXPECT_EQ(mSwitches.GetSlotProcessorInstrument(0), 0) << "slot 0 plays no instance";
    for (uint32_t s = 0; s < SlotSwitchOver::kSlots; ++s)
    {
        EXPECT_EQ(mSwitches.Records().GetRecord(s).mInUse.load(), 1) << s;
        EXPECT_EQ(mSwitches.Records().GetRecord(s).mAlternateInUse.load(), 1) << s;
    }

    mManager.GetSlot(SlotList::kMain, 0).mHandler = std::make_unique<PlugInHandler>("playing", nullptr);
    mSwitches.SetUp();
    EXPECT_EQ(mSwitches.GetSlotProcessorInstrument(0), 48);
    EXPECT_EQ(mSwitches.GetSlotProcessorInstrument(1), 0);
    EXPECT_EQ(mSwitches.GetSlotProcessorInstrument(3), 0) << "no such slot";

    mHost.mManager = nullptr;
    mSwitches.SetUp();
    EXPECT_EQ(mSwitches.GetSlotProcessorInstrument(0), 0);
    for (uint32_t s = 0; s < SlotSwitchOver::kSlots; ++s)
        EXPECT_EQ(mSwitches.Records().GetRecord(s).mInUse.load(), 0) << s;
}

TEST_F(SlotSwitchesAlone, WithoutProcessorsNothingIsSwitchedAndTheTimerStops)
{
    mHost.mManager = nullptr;
    EXPECT_FALSE(mSwitches.RequestSlotInstruments({48, 0, 0}, false));
    EXPECT_FALSE(mSwitches.RequestSlotInstrument(0, 48, false));
    EXPECT_FALSE(mSwitches.SwitchInstruments({48, 7, 0}, 0));
    EXPECT_FALSE(mSwitches.SwitchSlotInstrument(1, 7, 0));
    EXPECT_TRUE(mHost.mTimerCalls.empty());
    mSwitches.OnTimer();
    EXPECT_EQ(mHost.mTimerCalls, std::vector<std::string> {"stop"});
    mSwitches.TearDown();
    EXPECT_EQ(mHost.mTimerCalls, (std::vector<std::string> {"stop", "stop"}));
}

TEST_F(SlotSwitchesAlone, ARequestWhileTheHostDoesNotProcessSwitchesAtOnce)
{
    mSwitches.SetUp();
    PlugInHandler* incoming = Standby(1);
    EXPECT_FALSE(mSwitches.RequestSlotInstrument(3, 7, false)) << "no such slot";
    EXPECT_TRUE(mSwitches.RequestSlotInstrument(1, 7, false));
    EXPECT_EQ(Playing(1), incoming);
    EXPECT_EQ(mSwitches.Records().GetRecord(1).mCurrentInstrument, 7);
    EXPECT_EQ(mHost.mTimerCalls, std::vector<std::string> {}) << "nothing is left for the timer";
    EXPECT_FALSE(mSwitches.IsSlotSwitching());
}

TEST_F(SlotSwitchesAlone, ARequestWhileTheHostProcessesWaitsForABlockAndLeavesTheRestToTheTimer)
{
    mSwitches.SetUp();
    mHost.mProcessing = true;
    PlugInHandler* incoming = Standby(0);
    EXPECT_TRUE(mSwitches.RequestSlotInstrument(0, 5, false));
    EXPECT_EQ(mSwitches.Records().GetRecord(0).mSwitchState.load(), SlotSwitchOver::kSwitchRequested);
    EXPECT_EQ(mHost.mTimerCalls, std::vector<std::string> {"run"});
    // The host stopped processing before any block took it: the timer's tick makes the switch.
    mHost.mProcessing = false;
    mSwitches.OnTimer();
    EXPECT_EQ(Playing(0), incoming);
    EXPECT_EQ(mHost.mTimerCalls, (std::vector<std::string> {"run", "stop"}));
}

TEST_F(SlotSwitchesAlone, ASwitchToWhatASlotPlaysOrToAnInstrumentWithoutProcessorDoesNothing)
{
    mManager.GetSlot(SlotList::kMain, 0).mHandler = std::make_unique<PlugInHandler>("playing", nullptr);
    mSwitches.SetUp();
    EXPECT_FALSE(mSwitches.SwitchSlotInstrument(0, 48, 0)) << "slot 0 plays instrument 48 already";
    EXPECT_EQ(mManager.GetPendingList()[0].mHandler, nullptr);
    EXPECT_FALSE(mSwitches.SwitchSlotInstrument(1, 9, 0)) << "no processor is described for instrument 9";
    EXPECT_EQ(mSwitches.GetSlotProcessorInstrument(1), 0);
    EXPECT_FALSE(mSwitches.SwitchInstruments({48, 0, 0}, 0)) << "nothing changes";
}

TEST_F(SlotSwitchesAlone, TheLoadMuteIsAskedOnlyWhileTheHostProcessesAndNoStateIsApplied)
{
    mSwitches.SetUp();
    struct Case
    {
        const char* what;
        bool processing;
        bool restoring;
        bool presetLoading;
    };
    const Case refused[] = {{"the host does not process", false, false, false},
                            {"a host state is restored", true, true, false},
                            {"a preset state is applied", true, false, true}};
    for (const Case& c : refused)
    {
        mHost.mProcessing = c.processing;
        mHost.mRestoring = c.restoring;
        mHost.mPresetLoading = c.presetLoading;
        EXPECT_EQ(mSwitches.BeginLoadMute(), ControllerSlotSwitch::LoadMute::kNotMuted) << c.what;
        EXPECT_EQ(mSwitches.Records().GetRecord(0).mMuteState.load(), SlotSwitchOver::kPlaying) << c.what;
    }
    // A slot already muted is not muted again.
    mHost.mProcessing = true;
    mHost.mRestoring = false;
    mHost.mPresetLoading = false;
    mSwitches.RequestSlotMute(0, true);
    EXPECT_EQ(mSwitches.BeginLoadMute(), ControllerSlotSwitch::LoadMute::kNotMuted);
    mSwitches.EndLoadMute();
    EXPECT_EQ(mSwitches.Records().GetRecord(0).mMuteState.load(), SlotSwitchOver::kPlaying);
}

TEST_F(SlotSwitchesAlone, GivingSlotZerosProcessingBackTakesFlagThreeFromItsParameter)
{
    mSwitches.SetSlotActiveFlag(3, true);
    ASSERT_TRUE(mSwitches.IsSlotActive(3));
    mSwitches.LockSlotProcessing(true, 0);
    EXPECT_TRUE(mSwitches.IsSlotActive(3)) << "taking the lock leaves the flag";
    mSwitches.LockSlotProcessing(false, 1);
    EXPECT_TRUE(mSwitches.IsSlotActive(3)) << "another slot leaves the flag";
    mSwitches.LockSlotProcessing(false, 0);
    EXPECT_FALSE(mSwitches.IsSlotActive(3)) << "the instrument has no such parameter";
    mSwitches.SetSlotActiveFlag(7, true);
    EXPECT_FALSE(mSwitches.IsSlotActive(7)) << "no such flag";
}

TEST_F(SlotSwitchesAlone, TheBlockStartHandsTheFlagsToTheRunState)
{
    mSwitches.SetUp();
    mSwitches.SetSlotActiveFlag(3, true);
    mManager.mLayeringFlag = 1;
    mSwitches.ServeSlotSwitches();
    EXPECT_EQ(mHost.mRun.mSlotActive3, 1);
    EXPECT_EQ(mHost.mRun.mLayeringFlag, 1);
    EXPECT_FALSE(mSwitches.IsSlotSwitching()) << "nothing was asked for";
    mSwitches.AdvanceSlotRamps(64);
    EXPECT_FALSE(mSwitches.IsSlotSwitching());
}

// A block start and a ramp step with nothing to do are left out; each thing that gives them work
// has them run in the very block that follows it.
TEST_F(SlotSwitchesAlone, IdleBlocksLeaveTheStepsOutAndEachPendingThingHasThemRunInTheNextBlock)
{
    struct Case
    {
        const char* what;
        std::function<void(ControllerSlotSwitch&, SlotRunState&)> before; ///< before the block start
        std::function<void(SlotRunState&)> during;                        ///< the mixer's part
        bool served;
        std::function<void(ControllerSlotSwitch&, const SlotRunState&)> check;
    };
    const auto nothing = [](ControllerSlotSwitch&, SlotRunState&) {};
    const auto noMixer = [](SlotRunState&) {};
    const auto noCheck = [](ControllerSlotSwitch&, const SlotRunState&) {};
    PlugInHandler* incoming = nullptr;
    const Case cases[] = {
        {"nothing", nothing, noMixer, false, noCheck},
        {"a switch mode left while the manager lets switches through",
         [](ControllerSlotSwitch&, SlotRunState& run) { run.mSwitchMode = 1; }, noMixer, false,
         [](ControllerSlotSwitch&, const SlotRunState& run) { EXPECT_EQ(run.mSwitchMode, 1); }},
        {"a mute asked for", [](ControllerSlotSwitch& s, SlotRunState&) { s.RequestSlotMute(1, true); }, noMixer, true,
         [](ControllerSlotSwitch& s, const SlotRunState& run) {
             EXPECT_EQ(s.Records().GetRecord(1).mMuteState.load(), SlotSwitchOver::kRampingDown);
             EXPECT_EQ(run.mFadeState[1], 1);
             EXPECT_LT(run.mFadeGain[1], 1.0f) << "the ramp ran in the same block";
         }},
        {"a fade the mixer started", nothing,
         [](SlotRunState& run) {
             run.mFadeGain[2] = 1.0f;
             run.mFadeState[2] = 1;
         },
         true,
         [](ControllerSlotSwitch& s, const SlotRunState& run) {
             EXPECT_EQ(s.Records().GetRecord(2).mMuteState.load(), SlotSwitchOver::kRampingDown);
             EXPECT_LT(run.mFadeGain[2], 1.0f);
         }},
        {"the loader's slot-active flag", [](ControllerSlotSwitch& s, SlotRunState&) { s.SetSlotActiveFlag(3, true); },
         noMixer, true, [](ControllerSlotSwitch&, const SlotRunState& run) { EXPECT_EQ(run.mSlotActive3, 1); }},
        {"the loader's slot-active flag given the value it had",
         [](ControllerSlotSwitch& s, SlotRunState&) { s.SetSlotActiveFlag(3, false); }, noMixer, false,
         [](ControllerSlotSwitch&, const SlotRunState& run) { EXPECT_EQ(run.mSlotActive3, 0); }},
        {"the manager's layering flag", [this](ControllerSlotSwitch&, SlotRunState&) { mManager.mLayeringFlag = 1; },
         noMixer, true, [](ControllerSlotSwitch&, const SlotRunState& run) { EXPECT_EQ(run.mLayeringFlag, 1); }},
        {"switches held back after a switch",
         [this](ControllerSlotSwitch&, SlotRunState& run) {
             run.mSwitchMode = 1;
             mManager.mPresetTransitionKind = 0;
         },
         noMixer, true, [](ControllerSlotSwitch&, const SlotRunState& run) { EXPECT_EQ(run.mSwitchMode, 0); }},
        {"a deactivation", [](ControllerSlotSwitch& s, SlotRunState& run) { s.Records().Deactivate(run); }, noMixer,
         true, noCheck},
        {"a switch asked for",
         [&](ControllerSlotSwitch& s, SlotRunState&) {
             incoming = Standby(1);
             // No wait for a block: the switch stays asked for.
             s.Records().Request(mManager, {0, 7, 0}, 1u, true, std::chrono::microseconds(0));
             ASSERT_EQ(s.Records().GetRecord(1).mSwitchState.load(), SlotSwitchOver::kSwitchRequested);
         },
         noMixer, true,
         [&](ControllerSlotSwitch& s, const SlotRunState& run) {
             EXPECT_EQ(s.Records().GetRecord(1).mSwitchState.load(), SlotSwitchOver::kSwitchExchanged);
             EXPECT_EQ(Playing(1), incoming);
             EXPECT_EQ(run.mRunState[1], 1);
         }},
    };
    for (const Case& c : cases)
    {
        FakeSlotSwitchHost host;
        host.mManager = &mManager;
        ControllerSlotSwitch switches {host};
        switches.SetUp();
        mManager.mLayeringFlag = 0;
        mManager.mPresetTransitionKind = 1;
        SlotRunState& run = host.mRun;
        auto block = [&](const std::function<void(SlotRunState&)>& mixer) {
            switches.ServeSlotSwitches(mManager, run);
            mixer(run);
            switches.AdvanceSlotRamps(mManager, run, 64);
        };
        block(noMixer);
        const uint64_t starts = switches.GetServedBlockStarts();
        const uint64_t ramps = switches.GetServedRampSteps();
        block(noMixer);
        ASSERT_EQ(switches.GetServedBlockStarts(), starts) << c.what << ": a block at rest serves nothing";
        ASSERT_EQ(switches.GetServedRampSteps(), ramps) << c.what;

        c.before(switches, run);
        block(c.during);
        EXPECT_EQ(switches.GetServedBlockStarts() + switches.GetServedRampSteps() > starts + ramps, c.served) << c.what;
        if (c.served)
        {
            EXPECT_EQ(switches.GetServedRampSteps(), ramps + 1) << c.what << ": the ramps follow a served block start";
        }
        c.check(switches, run);
    }
}

// The run state's note, which an idle block start reads before anything of the switches, is
// raised by their changes from the set-up to the tear-down only: the set-up raises it, so that a
// change made before it is served too.
TEST_F(SlotSwitchesAlone, TheRunStatesNoteIsRaisedFromTheSetUpToTheTearDown)
{
    SlotRunState& run = mHost.mRun;
    mSwitches.SetUp();
    mSwitches.ServeSlotSwitches();
    mSwitches.AdvanceSlotRamps(64);
    ASSERT_FALSE(run.mSwitchNote.load()) << "the block start took it";
    mSwitches.RequestSlotMute(1, true);
    EXPECT_TRUE(run.mSwitchNote.load()) << "a mute asked for";
    mSwitches.ServeSlotSwitches();
    mSwitches.AdvanceSlotRamps(64);
    EXPECT_EQ(mSwitches.Records().GetRecord(1).mMuteState.load(), SlotSwitchOver::kRampingDown);

    mSwitches.TearDown();
    run.mSwitchNote = false;
    mSwitches.RequestSlotMute(2, true);
    EXPECT_FALSE(run.mSwitchNote.load()) << "torn down: the run state may go";
    const uint64_t starts = mSwitches.GetServedBlockStarts();
    mSwitches.SetUp();
    EXPECT_TRUE(run.mSwitchNote.load());
    mSwitches.ServeSlotSwitches();
    EXPECT_EQ(mSwitches.GetServedBlockStarts(), starts + 1);
    EXPECT_EQ(mSwitches.Records().GetRecord(2).mMuteState.load(), SlotSwitchOver::kRampingDown)
        << "the mute asked for before the set-up is served";
}
