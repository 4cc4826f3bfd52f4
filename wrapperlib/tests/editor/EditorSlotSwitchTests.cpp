// The slot switch-over: standby instances become the playing ones at a block start while the
// host processes (at once when it does not), the outgoing ones ramp down and are released on the
// message thread, and nothing the audio thread may still take is ever freed.

#include "controller/ControllerTestSupport.h"

#include <KorvaneProcessor/hosting/PlugInHandler.h>
#include <KorvaneProcessor/hosting/PlugInsManager.h>
#include <KorvaneProcessor/datamanager/ProcessDataManager.h>
#include <KorvaneProcessor/content/ProcessorDescriptors.h>
#include <VST3/slots/SlotSwitchOver.h>
#include <VST3/slots/ControllerSlotSwitch.h>

#include "hosting/HostingTestHost.h"

#include <KorvaneProcessor/datamanager/AudioSideWait.h>

#include <testing/JoinedThread.h>
#include <testing/LogCapture.h>
#include <testing/WaitUntil.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using namespace ControllerTest;
using namespace Steinberg;
using SlotList = PlugInsManager::SlotList;
using Clock = std::chrono::steady_clock;

namespace
{
/// A processor manager of three empty slots and instances without a processor: only the
/// entries and their moves matter here.
class SlotSwitchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProcessorDescriptors::DestroyInstance();
        ASSERT_TRUE(mManager.Init(&mHost));
        ASSERT_EQ(mManager.GetSlotCount(), 3u);
        for (uint32_t s = 0; s < 3; ++s)
            mSwitch.GetRecord(s).mInUse = 1;
        mSwitch.SetTimerControl([this](bool run) { mTimer = run; });
        mManager.mPresetTransitionKind = 1;
        mMix.mFadeStep = {200.0f / 48000.0f, 0.5f / 48000.0f};
    }
    void TearDown() override { ProcessorDescriptors::DestroyInstance(); }
    /// Places a new instance in a slot's standby entry; answers its address.
    PlugInHandler* Standby(uint32_t slot)
    {
        mManager.GetPendingList()[slot].mHandler = std::make_unique<PlugInHandler>("standby", nullptr);
        return mManager.GetPendingList()[slot].mHandler.get();
    }
    PlugInHandler* Playing(uint32_t slot) { return mManager.GetSlot(SlotList::kMain, slot).mHandler.get(); }
    PlugInHandler* Outgoing(uint32_t slot) { return mManager.GetSlot(SlotList::kSecond, slot).mHandler.get(); }
    int32_t SwitchState(uint32_t slot) { return mSwitch.GetRecord(slot).mSwitchState.load(); }
    /// One audio block without the mixer: block start, then the ramps.
    void Block(int32_t frames)
    {
        mSwitch.ServeBlockStart(mManager, mMix);
        mSwitch.AdvanceRamps(mManager, mMix, frames);
    }

    int32_t MuteState(uint32_t slot) { return mSwitch.GetRecord(slot).mMuteState.load(); }

    HostingTest::TestHost mHost;
    PlugInsManager mManager;
    SlotSwitchOver mSwitch;
    SlotRunState mMix;
    bool mTimer = false;
};
} // namespace

TEST_F(SlotSwitchTest, WithoutProcessingTheSwitchIsMadeAtOnceAndNothingWaits)
{
    mManager.GetSlot(SlotList::kMain, 1).mHandler = std::make_unique<PlugInHandler>("old", nullptr);
    PlugInHandler* incoming = Standby(1);
    const auto start = Clock::now();
    EXPECT_TRUE(mSwitch.Request(mManager, {0, 7, 0}, 1u, false));
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_EQ(Playing(1), incoming);
    EXPECT_EQ(Outgoing(1), nullptr) << "the old instance is released at once";
    EXPECT_EQ(SwitchState(1), SlotSwitchOver::kSwitchIdle);
    EXPECT_EQ(mSwitch.GetRecord(1).mCurrentInstrument, 7);
    EXPECT_FALSE(mTimer);
    // No slot in use: nothing to do.
    mSwitch.GetRecord(2).mInUse = 0;
    EXPECT_FALSE(mSwitch.Request(mManager, {0, 0, 9}, 2u, false));
}

TEST_F(SlotSwitchTest, AStalledAudioThreadLeavesTheSwitchWaitingAndItsStandbyInstanceAlive)
{
    PlugInHandler* incoming = Standby(0);
    const auto start = Clock::now();
    EXPECT_TRUE(mSwitch.Request(mManager, {5, 0, 0}, std::nullopt, true, std::chrono::milliseconds(50)));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(50));
    EXPECT_EQ(SwitchState(0), SlotSwitchOver::kSwitchRequested);
    EXPECT_TRUE(mTimer) << "the timer finishes the switch later";

    // The standby instance is the one the audio thread is about to take: it must stay.
    mSwitch.ReleaseRetiredHandlers(mManager);
    EXPECT_EQ(mManager.GetPendingList()[0].mHandler.get(), incoming);

    // A timer tick while audio still runs changes nothing.
    mSwitch.CompleteSwitches(mManager, true);
    EXPECT_TRUE(mTimer);
    // The host stopped processing: the tick makes the switch itself and the timer stops.
    mSwitch.CompleteSwitches(mManager, false);
    EXPECT_EQ(Playing(0), incoming);
    EXPECT_EQ(SwitchState(0), SlotSwitchOver::kSwitchIdle);
    EXPECT_FALSE(mTimer);
}

TEST_F(SlotSwitchTest, WhileTheManagerHoldsSwitchesBackTheyWaitAndTheSwitchModeIsZero)
{
    Standby(2);
    mSwitch.GetRecord(2).mSwitchState = SlotSwitchOver::kSwitchRequested;
    mManager.mPresetTransitionKind = 0;
    mMix.mSwitchMode = 2;
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(mSwitch.ServeBlockStart(mManager, mMix));
    EXPECT_EQ(SwitchState(2), SlotSwitchOver::kSwitchRequested);
    EXPECT_EQ(mMix.mSwitchMode, 0);
    EXPECT_EQ(Playing(2), nullptr);
}

TEST_F(SlotSwitchTest, AFastRampEndsInTheBlockThatCountsTwoHundredFortySamples)
{
    mManager.GetSlot(SlotList::kMain, 0).mHandler = std::make_unique<PlugInHandler>("old", nullptr);
    PlugInHandler* old = Playing(0);
    PlugInHandler* incoming = Standby(0);
    mSwitch.GetRecord(0).mSwitchState = SlotSwitchOver::kSwitchRequested;
    int blocks = 0;
    while (SwitchState(0) != SlotSwitchOver::kSwitchDone && blocks < 10)
    {
        Block(64);
        ++blocks;
        if (blocks == 1)
        {
            EXPECT_EQ(Playing(0), incoming);
            EXPECT_EQ(Outgoing(0), old) << "the old instance plays its ramp down";
            EXPECT_EQ(mMix.mRunState[0], 1);
        }
    }
    EXPECT_EQ(blocks, 4) << "64 x 4 = 256 is the first count of at least 240";
    EXPECT_EQ(mMix.mRunState[0], 0);
    EXPECT_EQ(mMix.mFadeState[0], 0);
    mSwitch.CompleteSwitches(mManager, true);
    EXPECT_EQ(Outgoing(0), nullptr);
    EXPECT_EQ(SwitchState(0), SlotSwitchOver::kSwitchIdle);
}

TEST_F(SlotSwitchTest, AMuteDuringASwitchRampPlaysTheStandbyAtOnceAndStartsNoRamp)
{
    mMix.mSwitchMode = 1;
    mMix.mRunState[1] = 1;
    PlugInHandler* standby = Standby(1);
    mSwitch.RequestMute(1, true);
    mSwitch.ServeBlockStart(mManager, mMix);
    EXPECT_EQ(mSwitch.GetRecord(1).mMuteState.load(), SlotSwitchOver::kPlaying);
    EXPECT_EQ(Playing(1), standby);
    EXPECT_EQ(mMix.mFadeState[1], 0);

    // Outside a switch ramp the mute ramps down and stays silent.
    mMix.mRunState[2] = 0;
    mSwitch.RequestMute(2, true);
    mSwitch.ServeBlockStart(mManager, mMix);
    EXPECT_EQ(mSwitch.GetRecord(2).mMuteState.load(), SlotSwitchOver::kRampingDown);
    EXPECT_EQ(mMix.mFadeState[2], 1);
    EXPECT_FLOAT_EQ(mMix.mFadeGain[2], 1.0f);
}

TEST_F(SlotSwitchTest, AfterDeactivationTheNextTickReleasesWhatTheInterruptedSwitchLeft)
{
    mManager.GetSlot(SlotList::kMain, 0).mHandler = std::make_unique<PlugInHandler>("old", nullptr);
    Standby(0);
    mSwitch.GetRecord(0).mSwitchState = SlotSwitchOver::kSwitchRequested;
    Block(64); // exchanged; the ramp is under way
    ASSERT_NE(Outgoing(0), nullptr);
    mSwitch.Deactivate(mMix);
    EXPECT_EQ(mMix.mRunState[0], 0);
    mSwitch.CompleteSwitches(mManager, false);
    EXPECT_EQ(Outgoing(0), nullptr);
    EXPECT_EQ(SwitchState(0), SlotSwitchOver::kSwitchIdle);
    EXPECT_FALSE(mTimer);
}

TEST_F(SlotSwitchTest, ASwitchStillWaitingWhenTheHostDeactivatesIsMadeAtTheNextTick)
{
    mManager.GetSlot(SlotList::kMain, 1).mHandler = std::make_unique<PlugInHandler>("old", nullptr);
    PlugInHandler* incoming = Standby(1);
    EXPECT_TRUE(mSwitch.Request(mManager, {0, 7, 0}, 1u, true, std::chrono::milliseconds(5)));
    ASSERT_EQ(SwitchState(1), SlotSwitchOver::kSwitchRequested) << "no block came";
    mSwitch.Deactivate(mMix);
    mSwitch.ReleaseRetiredHandlers(mManager);
    EXPECT_EQ(mManager.GetPendingList()[1].mHandler.get(), incoming) << "the waiting instance stays";
    mSwitch.CompleteSwitches(mManager, false);
    EXPECT_EQ(Playing(1), incoming);
    EXPECT_EQ(Outgoing(1), nullptr);
    EXPECT_EQ(mSwitch.GetRecord(1).mCurrentInstrument, 7);
    EXPECT_EQ(SwitchState(1), SlotSwitchOver::kSwitchIdle);
    EXPECT_FALSE(mTimer);
}

/// An instance that counts the ends of switch ramps it is told about.
class RampListener : public PlugInHandler
{
public:
    RampListener() : PlugInHandler("ramp", nullptr) {}
    void OnRampEnded(const Korvane::Processor::ProcessSetup* setup) override
    {
        ++mCalls;
        mSetup = setup;
    }
    int mCalls = 0;
    const Korvane::Processor::ProcessSetup* mSetup = nullptr;
};

TEST_F(SlotSwitchTest, TheEndOfSlotZerosRampIsToldToItsPlayingAndOutgoingInstances)
{
    auto oldOwned = std::make_unique<RampListener>();
    RampListener* old = oldOwned.get();
    mManager.GetSlot(SlotList::kMain, 0).mHandler = std::move(oldOwned);
    auto incomingOwned = std::make_unique<RampListener>();
    RampListener* incoming = incomingOwned.get();
    mManager.GetPendingList()[0].mHandler = std::move(incomingOwned);
    mSwitch.GetRecord(0).mSwitchState = SlotSwitchOver::kSwitchRequested;
    for (int i = 0; i < 3; ++i)
        Block(64);
    EXPECT_EQ(incoming->mCalls + old->mCalls, 0) << "the ramp is still running";
    Block(64);
    ASSERT_EQ(SwitchState(0), SlotSwitchOver::kSwitchDone);
    EXPECT_EQ(incoming->mCalls, 1);
    EXPECT_EQ(incoming->mSetup, &mManager.GetProcessSetup()) << "the playing one gets the manager's set-up";
    EXPECT_EQ(old->mCalls, 1);
    EXPECT_EQ(old->mSetup, nullptr) << "the outgoing one gets none";
}

TEST_F(SlotSwitchTest, AnOutgoingInstanceHeldByTheMessageThreadIsNotToldAndTheAudioSideDoesNotWait)
{
    auto oldOwned = std::make_unique<RampListener>();
    RampListener* old = oldOwned.get();
    mManager.GetSlot(SlotList::kMain, 0).mHandler = std::move(oldOwned);
    Standby(0);
    mSwitch.GetRecord(0).mSwitchState = SlotSwitchOver::kSwitchRequested;
    Block(64);
    ASSERT_EQ(Outgoing(0), old);
    SlotLockWord& word = mManager.GetLockWord(SlotList::kSecond, 0);
    ASSERT_TRUE(word.TakeForController());
    for (int i = 0; i < 3; ++i)
        Block(64);
    word.ReleaseFromController();
    EXPECT_EQ(SwitchState(0), SlotSwitchOver::kSwitchDone);
    EXPECT_EQ(old->mCalls, 0);
}

TEST_F(SlotSwitchTest, ASwitchHoldsTheSlotsValuesUntilTheMessageThreadNextTakesItsLock)
{
    // Without an audio thread: every switched slot is held.
    for (uint32_t s = 0; s < 3; ++s)
        Standby(s);
    ASSERT_TRUE(mSwitch.Request(mManager, {1, 2, 3}, std::nullopt, false));
    for (uint32_t s = 0; s < 3; ++s)
        EXPECT_TRUE(mManager.IsParamHeld(s)) << s;

    // Taking slot 2 alone ends its hold; slot 0 stands for every slot.
    mSwitch.LockSlotProcessing(mManager, true, 2);
    EXPECT_FALSE(mManager.IsParamHeld(2));
    EXPECT_TRUE(mManager.IsParamHeld(1));
    mSwitch.LockSlotProcessing(mManager, false, 2);
    mSwitch.LockSlotProcessing(mManager, true, 0);
    for (uint32_t s = 0; s < 3; ++s)
        EXPECT_FALSE(mManager.IsParamHeld(s)) << s;
    mSwitch.LockSlotProcessing(mManager, false, 0);
    EXPECT_FALSE(mManager.IsParamHeld(0)) << "giving the lock back sets no hold";

    // On the audio thread: a switch that moves the playing instance out holds the slot; one made
    // during a running ramp exchanges only the standby entry and holds nothing.
    Standby(1);
    mSwitch.GetRecord(1).mSwitchState = SlotSwitchOver::kSwitchRequested;
    mSwitch.ServeBlockStart(mManager, mMix);
    EXPECT_TRUE(mManager.IsParamHeld(1));
    mSwitch.LockSlotProcessing(mManager, true, 1);
    mSwitch.LockSlotProcessing(mManager, false, 1);
    Standby(1);
    mSwitch.GetRecord(1).mSwitchState = SlotSwitchOver::kSwitchRequested;
    ASSERT_NE(mMix.mRunState[1], 0) << "the first ramp still runs";
    mSwitch.ServeBlockStart(mManager, mMix);
    EXPECT_FALSE(mManager.IsParamHeld(1));
}

TEST_F(SlotSwitchTest, RequestsOfABackgroundLoadReadTheSlotsUseFromTheAlternateRecords)
{
    struct Case
    {
        uint8_t inUse;
        uint8_t alternateInUse;
        bool alternate;
        bool switched;
    };
    const Case cases[] = {
        {1, 0, false, true},
        {1, 0, true, false},
        {0, 1, true, true},
        {0, 1, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << int(c.inUse) << int(c.alternateInUse) << c.alternate);
        mSwitch.GetRecord(1).mInUse = c.inUse;
        mSwitch.GetRecord(1).mAlternateInUse = c.alternateInUse;
        PlugInHandler* incoming = Standby(1);
        EXPECT_EQ(mSwitch.Request(mManager, {0, 4, 0}, 1u, false, SlotSwitchOver::kRequestWait, c.alternate),
                  c.switched);
        EXPECT_EQ(Playing(1) == incoming, c.switched);
    }
}

// A word that its holder never gives back (a block that does not end, or the controller itself
// on the same path): the controller's wait ends at its bound, says so, and leaves the word to its
// holder, also through the scoped hold.
TEST(SlotLockWordTest, AWaitForAWordNeverGivenBackEndsAtItsBoundLogsAndLeavesTheWordToItsHolder)
{
    struct Case
    {
        const char* holder;
        int32_t word;
    };
    for (const Case& c : {Case {"audio thread", SlotLockWord::kAudio}, Case {"controller", SlotLockWord::kController}})
    {
        SCOPED_TRACE(c.holder);
        QnxTest::LogCapture log({"process"});
        SlotLockWord word;
        word.SetControllerWait(std::chrono::milliseconds(30));
        ASSERT_TRUE(c.word == SlotLockWord::kAudio ? word.TryTakeForAudio() : word.TryTakeForController());
        const auto start = Clock::now();
        EXPECT_FALSE(word.TakeForController());
        const auto waited = Clock::now() - start;
        EXPECT_GE(waited, std::chrono::milliseconds(30));
        EXPECT_LT(waited, SlotLockWord::kControllerWait) << "the word's own bound, not the default";
        EXPECT_TRUE(log.Contains(std::string("still held by the ") + c.holder + " after 30 ms")) << log.All();
        EXPECT_EQ(word.Get(), c.word);
        EXPECT_FALSE(word.IsWaiting()) << "the audio thread may try again";
        bool ran = false;
        EXPECT_FALSE(ScopedControllerSlotLock::Run(word, [&] { ran = true; }));
        EXPECT_FALSE(ran) << "nothing runs without the word";
        EXPECT_EQ(word.Get(), c.word) << "a hold that was never had gives nothing back";
    }
}

// Two controller threads wait for a word the audio thread holds. The one that gets it first
// leaves the wait while the other still waits: the audio thread must still stay off the word, or
// it takes it back between the two controller holds and the second waits a block more each time.
TEST(SlotLockWordTest, TwoControllerThreadsWaitingForOneWordKeepTheAudioThreadOffItUntilBothHadIt)
{
    SlotLockWord word;
    word.SetControllerWait(std::chrono::seconds(20));
    ASSERT_TRUE(word.TryTakeForAudio());
    std::atomic<int> taken {0};
    std::atomic<bool> firstOut {false};
    std::atomic<bool> letFirstGo {false};
    const auto waiter = [&] {
        if (!word.TakeForController())
            return;
        if (taken.fetch_add(1) == 0)
        {
            firstOut = true;
            WaitForAudioSide([&] { return letFirstGo.load(); }, std::chrono::seconds(20));
        }
        word.ReleaseFromController();
    };
    const auto stop = [&] { letFirstGo = true; };
    QnxTest::JoinedThread first(waiter, stop);
    QnxTest::JoinedThread second(waiter, stop);
    ASSERT_TRUE(WaitForAudioSide([&] { return word.GetWaiters() == 2; }, std::chrono::seconds(20)));
    word.ReleaseFromAudio();
    ASSERT_TRUE(WaitForAudioSide([&] { return firstOut.load(); }, std::chrono::seconds(20)));
    EXPECT_TRUE(word.IsWaiting()) << "the second thread still waits";
    EXPECT_FALSE(word.TryTakeForAudio());
    letFirstGo = true;
    first.Join();
    second.Join();
    EXPECT_EQ(taken.load(), 2);
    EXPECT_FALSE(word.IsWaiting());
    EXPECT_TRUE(word.TryTakeForAudio()) << "no waiter is left to keep the audio thread off";
}

// The message side meets lock words held by a block that does not end: the switch stays asked
// for, the outgoing and standby instances stay where the audio thread may still take them, and
// the timer finishes everything once the words are free.
TEST_F(SlotSwitchTest, WordsHeldByABlockThatDoesNotEndLeaveEveryStepToALaterTickAndFreeNothingUnderIt)
{
    QnxTest::LogCapture log({"process"});
    SlotLockWord& main = mManager.GetLockWord(SlotList::kMain, 1);
    SlotLockWord& second = mManager.GetLockWord(SlotList::kSecond, 1);
    main.SetControllerWait(std::chrono::milliseconds(20));
    second.SetControllerWait(std::chrono::milliseconds(20));
    auto oldOwned = std::make_unique<PlugInHandler>("old", nullptr);
    PlugInHandler* old = oldOwned.get();
    mManager.GetSlot(SlotList::kMain, 1).mHandler = std::move(oldOwned);
    PlugInHandler* incoming = Standby(1);

    // The slot's processing is held: no exchange.
    ASSERT_TRUE(main.TryTakeForAudio());
    EXPECT_TRUE(mSwitch.Request(mManager, {0, 7, 0}, 1u, false));
    EXPECT_EQ(Playing(1), old);
    EXPECT_EQ(SwitchState(1), SlotSwitchOver::kSwitchRequested);
    EXPECT_TRUE(mTimer);
    mSwitch.ReleaseRetiredHandlers(mManager);
    EXPECT_EQ(mManager.GetPendingList()[1].mHandler.get(), incoming) << "about to play: it stays";
    mSwitch.CompleteSwitches(mManager, false);
    EXPECT_EQ(Playing(1), old);
    EXPECT_EQ(SwitchState(1), SlotSwitchOver::kSwitchRequested);
    mSwitch.LockSlotProcessing(mManager, true, 1);
    EXPECT_EQ(main.Get(), SlotLockWord::kAudio) << "the slot is not locked under the block";
    EXPECT_EQ(log.Count("still held by the audio thread after 20 ms"), 3) << log.All();
    main.ReleaseFromAudio();

    // The outgoing entry's word is held: the exchange leaves that entry alone, and the replaced
    // instance waits in the standby entry for its release.
    ASSERT_TRUE(second.TryTakeForAudio());
    mSwitch.CompleteSwitches(mManager, false);
    EXPECT_EQ(Playing(1), incoming);
    EXPECT_EQ(Outgoing(1), nullptr);
    EXPECT_EQ(mManager.GetPendingList()[1].mHandler.get(), old);
    EXPECT_EQ(SwitchState(1), SlotSwitchOver::kSwitchIdle);
    EXPECT_FALSE(mTimer);
    mSwitch.ReleaseRetiredHandlers(mManager);
    EXPECT_EQ(mManager.GetPendingList()[1].mHandler, nullptr);

    // An outgoing instance whose word is held stays, and its switch stays done, until a tick
    // finds the word free.
    mManager.GetSlot(SlotList::kSecond, 1).mHandler = std::make_unique<PlugInHandler>("outgoing", nullptr);
    PlugInHandler* outgoing = Outgoing(1);
    mSwitch.GetRecord(1).mSwitchState = SlotSwitchOver::kSwitchDone;
    mSwitch.CompleteSwitches(mManager, true);
    EXPECT_EQ(Outgoing(1), outgoing);
    EXPECT_EQ(SwitchState(1), SlotSwitchOver::kSwitchDone);
    EXPECT_EQ(log.Count("still held by the audio thread after 20 ms"), 5) << log.All();
    second.ReleaseFromAudio();
    mSwitch.CompleteSwitches(mManager, true);
    EXPECT_EQ(Outgoing(1), nullptr);
    EXPECT_EQ(SwitchState(1), SlotSwitchOver::kSwitchIdle);
    EXPECT_FALSE(mTimer);
}

// A real audio thread runs blocks while the message thread keeps switching: every request ends
// with the requested instance playing and everything replaced released, without the audio
// thread ever touching a freed instance.
TEST_F(SlotSwitchTest, SwitchesWhileAnAudioThreadRunsBlocks)
{
    std::atomic<bool> stop {false};
    std::atomic<int> blocks {0};
    std::thread audio([&] {
        while (!stop.load())
        {
            Block(64);
            // The mixer would run these instances now.
            for (uint32_t s = 0; s < 3; ++s)
            {
                volatile const void* playing = Playing(s);
                (void)playing;
            }
            ++blocks;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    for (int round = 0; round < 40; ++round)
    {
        const uint32_t slot = static_cast<uint32_t>(round % 3);
        PlugInHandler* incoming = Standby(slot);
        std::array<int32_t, 3> ids {};
        ids[slot] = round + 1;
        ASSERT_TRUE(mSwitch.Request(mManager, ids, slot, true));
        mSwitch.ReleaseRetiredHandlers(mManager);
        // The timer finishes what the request did not, once the audio thread's blocks ended the ramp.
        QnxTest::WaitUntil([&] {
            if (mTimer)
                mSwitch.CompleteSwitches(mManager, true);
            return !mTimer;
        }, std::chrono::seconds(5), std::chrono::milliseconds(1));
        ASSERT_FALSE(mTimer) << "round " << round;
        EXPECT_EQ(Playing(slot), incoming) << "round " << round;
        EXPECT_EQ(Outgoing(slot), nullptr) << "round " << round;
        EXPECT_EQ(mSwitch.GetRecord(slot).mCurrentInstrument, round + 1);
    }
    stop = true;
    audio.join();
    EXPECT_GT(blocks.load(), 40);
}

namespace
{
class ControllerSlotSwitchTest : public ControllerFixture
{
protected:
    /// Opens a processing controller whose preset changes switch processors with a ramp.
    PlugInsManager* OpenSwitchingController(TestController*& c)
    {
        c = Open();
        if (c == nullptr)
            return nullptr;
        StartProcessing(c);
        PlugInsManager* manager = c->GetProcessors().Manager();
        if (manager != nullptr)
            manager->mPresetTransitionKind = 1;
        return manager;
    }
};
} // namespace

// The controller runs real blocks of the product's processor on an audio thread while the
// message thread switches slot 0 to new instances again and again.
TEST_F(ControllerSlotSwitchTest, TheProductSwitchesItsProcessorWhileTheHostProcesses)
{
    TestController* c = nullptr;
    PlugInsManager* manager = OpenSwitchingController(c);
    ASSERT_NE(manager, nullptr);

    std::atomic<bool> stop {false};
    std::atomic<bool> finite {true};
    std::thread audio([&] {
        while (!stop.load())
        {
            StereoBlock block(256);
            c->process(block.mData);
            for (float v : block.mLeft)
                if (!std::isfinite(v))
                    finite = false;
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    for (int round = 0; round < 8; ++round)
    {
        PlugInHandler* incoming = nullptr;
        OnMessageThread([&] {
            ProcessorSlot& standby = manager->GetPendingList()[0];
            ASSERT_TRUE(manager->PutProcessorInstanceInSlot(standby, 0, PlugInsManager::kMainInstrumentId));
            incoming = standby.mHandler.get();
            EXPECT_TRUE(c->RequestSlotInstruments({PlugInsManager::kMainInstrumentId, 0, 0}, false));
            c->ReleaseRetiredHandlers();
        });
        ASSERT_NE(incoming, nullptr);
        const bool done = QnxTest::WaitUntil([&] {
            bool switched = false;
            OnMessageThread([&] {
                switched = !c->GetSlotSwitches().Records().IsTimerRunning()
                    && manager->GetSlot(SlotList::kSecond, 0).mHandler == nullptr;
            });
            return switched;
        }, std::chrono::seconds(5));
        EXPECT_TRUE(done) << "round " << round;
        OnMessageThread([&] { EXPECT_EQ(manager->GetHandler(0), incoming) << "round " << round; });
    }
    stop = true;
    audio.join();
    EXPECT_TRUE(finite.load());

    // The host stops: a switch asked for now is made at once.
    c->setProcessing(false);
    ASSERT_EQ(c->setActive(false), kResultOk);
    OnMessageThread([&] {
        ProcessorSlot& standby = manager->GetPendingList()[0];
        ASSERT_TRUE(manager->PutProcessorInstanceInSlot(standby, 0, PlugInsManager::kMainInstrumentId));
        PlugInHandler* incoming = standby.mHandler.get();
        const auto start = Clock::now();
        EXPECT_TRUE(c->RequestSlotInstruments({PlugInsManager::kMainInstrumentId, 0, 0}, false));
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(100));
        EXPECT_EQ(manager->GetHandler(0), incoming);
        EXPECT_FALSE(c->GetSlotSwitches().Records().IsTimerRunning());
    });
}

// The preset manager's side of a load while the host processes: only a slot whose instrument
// changes is switched, the switched slot takes no values until the load locks it, and slot 0 is
// muted around the load.
TEST_F(ControllerSlotSwitchTest, ALoadSwitchesOnlyChangedSlotsHoldsTheirValuesAndMutesSlotZero)
{
    TestController* c = nullptr;
    PlugInsManager* manager = OpenSwitchingController(c);
    ASSERT_NE(manager, nullptr);
    const int32_t main = static_cast<int32_t>(PlugInsManager::kMainInstrumentId);

    std::atomic<bool> stop {false};
    std::thread audio([&] {
        while (!stop.load())
        {
            StereoBlock block(256);
            c->process(block.mData);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    auto waitForSwitch = [&] {
        return QnxTest::WaitUntil([&] {
            bool done = false;
            OnMessageThread([&] { done = !c->GetSlotSwitches().Records().IsTimerRunning(); });
            return done;
        }, std::chrono::seconds(5));
    };

    OnMessageThread([&] {
        EXPECT_EQ(c->GetSlotSwitches().GetSlotProcessorInstrument(0), main);
        PlugInHandler* before = manager->GetHandler(0);
        EXPECT_FALSE(c->GetSlotSwitches().SwitchInstruments({main, 0, 0}, 0)) << "the same instrument keeps its instance";
        EXPECT_FALSE(c->GetSlotSwitches().SwitchSlotInstrument(0, 999, 0)) << "an instrument without a processor";
        EXPECT_EQ(manager->GetHandler(0), before);
        EXPECT_TRUE(c->GetSlotSwitches().SwitchInstruments({0, 0, 0}, 0));
    });
    ASSERT_TRUE(waitForSwitch());
    OnMessageThread([&] {
        EXPECT_EQ(manager->GetHandler(0), nullptr);
        EXPECT_EQ(c->GetSlotSwitches().GetSlotProcessorInstrument(0), 0);
        EXPECT_TRUE(manager->IsParamHeld(0)) << "nothing reaches the slot before the load locks it";
        c->LockSlotProcessing(true, 0);
        EXPECT_FALSE(manager->IsParamHeld(0));
        c->LockSlotProcessing(false, 0);
        EXPECT_TRUE(c->GetSlotSwitches().SwitchSlotInstrument(0, main, 0));
    });
    ASSERT_TRUE(waitForSwitch());
    OnMessageThread([&] {
        EXPECT_NE(manager->GetHandler(0), nullptr);
        EXPECT_EQ(c->GetSlotSwitches().GetSlotProcessorInstrument(0), main);

        // The switch ramp left slot 0 silent: that load does not mute it, and its end lets it play.
        SlotSwitchOver::SlotRecord& record = c->GetSlotSwitches().Records().GetRecord(0);
        EXPECT_EQ(record.mMuteState.load(), SlotSwitchOver::kSilent);
        EXPECT_EQ(c->GetSlotSwitches().BeginLoadMute(), ControllerSlotSwitch::LoadMute::kNotMuted);
        c->GetSlotSwitches().EndLoadMute();
        EXPECT_EQ(record.mMuteState.load(), SlotSwitchOver::kPlaying);

        EXPECT_EQ(c->GetSlotSwitches().BeginLoadMute(), ControllerSlotSwitch::LoadMute::kSilent);
        EXPECT_EQ(record.mMuteState.load(), SlotSwitchOver::kSilent) << "silent before the load goes on";
        c->GetSlotSwitches().EndLoadMute();
        EXPECT_EQ(record.mMuteState.load(), SlotSwitchOver::kPlaying);
    });
    stop = true;
    audio.join();

    c->setProcessing(false);
    ASSERT_EQ(c->setActive(false), kResultOk);
    OnMessageThread([&] {
        EXPECT_EQ(c->GetSlotSwitches().BeginLoadMute(), ControllerSlotSwitch::LoadMute::kNotMuted)
            << "no audio thread: nothing to mute";
    });
}

// A stopped host may still flush parameter changes through blocks without audio: such a block
// does not serve switches, so a switch asked for afterwards is made at once, without waiting.
TEST_F(ControllerSlotSwitchTest, ParameterFlushesOfAStoppedHostLeaveTheSwitchToTheMessageThread)
{
    TestController* c = nullptr;
    PlugInsManager* manager = OpenSwitchingController(c);
    ASSERT_NE(manager, nullptr);
    c->setProcessing(false);
    for (const bool noOutputs : {false, true})
    {
        HostingTest::TestParameterChanges changes;
        StereoBlock flush(noOutputs ? 32 : 0);
        flush.mData.inputParameterChanges = &changes;
        if (noOutputs)
        {
            flush.mData.numOutputs = 0;
            flush.mData.outputs = nullptr;
        }
        ASSERT_EQ(c->process(flush.mData), kResultOk);
        OnMessageThread([&] {
            ProcessorSlot& standby = manager->GetPendingList()[0];
            ASSERT_TRUE(manager->PutProcessorInstanceInSlot(standby, 0, PlugInsManager::kMainInstrumentId));
            PlugInHandler* incoming = standby.mHandler.get();
            const auto start = Clock::now();
            EXPECT_TRUE(c->RequestSlotInstruments({PlugInsManager::kMainInstrumentId, 0, 0}, false));
            EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(100)) << (noOutputs ? "no outputs" : "no samples");
            EXPECT_EQ(manager->GetHandler(0), incoming);
            EXPECT_FALSE(c->GetSlotSwitches().Records().IsTimerRunning());
        });
    }
    EXPECT_EQ(c->setActive(false), kResultOk);
}

// A block that never leaves the mixer (the host's audio thread stuck inside `process`): the
// processors' tear-down waits for it only up to its bound, says so, and keeps what the block
// uses rather than freeing it under it.
TEST_F(ControllerSlotSwitchTest, ABlockThatNeverLeavesTheMixerKeepsTheProcessorsAndTerminateStillEnds)
{
    TestController* c = nullptr;
    PlugInsManager* manager = OpenSwitchingController(c);
    ASSERT_NE(manager, nullptr);
    QnxTest::LogCapture log({"process"});
    c->GetProcessors().GetMixerBlocks().SetLeaveWait(std::chrono::milliseconds(50));
    c->GetProcessors().GetMixerBlocks().Enter();
    c->setProcessing(false);
    c->terminate();
    EXPECT_TRUE(log.Contains("1 audio block(s) still inside the mixer after 50 ms")) << log.All();
    EXPECT_EQ(c->GetProcessors().Manager(), manager) << "not released under the block";
    // The block leaves: closing the controller releases the processors.
    c->GetProcessors().GetMixerBlocks().Leave();
}

// The instance goes while the block is still inside: its processors are left allocated for the
// block rather than freed under it, and said so; only the slot worker ends.
TEST_F(ControllerSlotSwitchTest, AnInstanceReleasedWhileABlockIsInsideTheMixerLeavesTheProcessorsToTheBlock)
{
    TestController* c = nullptr;
    PlugInsManager* manager = OpenSwitchingController(c);
    ASSERT_NE(manager, nullptr);
    QnxTest::LogCapture log({"process"});
    c->GetProcessors().GetMixerBlocks().SetLeaveWait(std::chrono::milliseconds(20));
    c->GetProcessors().GetMixerBlocks().Enter(); // a block that never leaves
    c->setProcessing(false);
    Close();
    EXPECT_TRUE(log.Contains("its processors are left allocated, not freed under it")) << log.All();
    EXPECT_EQ(manager->GetLockWord(PlugInsManager::SlotList::kMain, 0).Get(), SlotLockWord::kFree)
        << "what the block uses is still there";
    EXPECT_NE(manager->GetHandler(0), nullptr);
}

// What the processors left to such a block call of the controller (its values, slots, the
// processors' reports, the output tick) answers nothing once the instance has gone: the block that
// goes on, and the tick it may wake, never reach the freed controller.
TEST_F(ControllerSlotSwitchTest, ProcessorsLeftToABlockAnswerNothingIntoTheInstanceThatWent)
{
    TestController* c = nullptr;
    ASSERT_NE(OpenSwitchingController(c), nullptr);
    ProcessDataManager* data = c->GetProcessors().DataManager();
    ASSERT_NE(data, nullptr);
    IProcessingHost* host = data->GetHost();
    ASSERT_NE(host, nullptr);
    const uint32_t id = Id("Instance State");
    float value = -1.0f;
    ASSERT_TRUE(host->FindParamFloatValue(id, value)) << "the hosting reaches the controller while it lives";
    ASSERT_EQ(host->GetSlotCount(), c->GetSlotCount());
    c->GetProcessors().GetMixerBlocks().SetLeaveWait(std::chrono::milliseconds(20));
    c->GetProcessors().GetMixerBlocks().Enter(); // a block that never leaves
    c->setProcessing(false);
    Close();
    EXPECT_EQ(data->GetHost(), host);
    EXPECT_FALSE(host->FindParamFloatValue(id, value));
    Korvane::WrapperLib::ParamValue any;
    EXPECT_FALSE(host->GetParamValue(id, any));
    EXPECT_EQ(host->GetSlotCount(), 0u);
    EXPECT_EQ(host->GetPlayingSlotInstrument(0), 0u);
    EXPECT_FALSE(host->IsAudioProcessing());
    EXPECT_FALSE(host->MixerRunsSlots());
    EXPECT_EQ(host->GetMidiAssignmentManager(), nullptr);
    EXPECT_FALSE(host->GetReservedParamId(0, "MIDI Channel").has_value());
    host->SetParamValueFromProcessor(id, Korvane::WrapperLib::ParamValue(1.0f));
    host->DeliverEngineValues();
}

// The processors left to such a block are never freed, but they hold neither the message thread
// nor the toolkit: once the last other holder lets the message thread go, the module can end it
// and the toolkit (and JUCE's timer thread) is gone, not kept up past the module by them.
TEST_F(ControllerSlotSwitchTest, ProcessorsLeftToABlockHoldNeitherTheMessageThreadNorTheToolkit)
{
    TestController* c = nullptr;
    ASSERT_NE(OpenSwitchingController(c), nullptr);
    c->GetProcessors().GetMixerBlocks().SetLeaveWait(std::chrono::milliseconds(20));
    c->GetProcessors().GetMixerBlocks().Enter(); // a block that never leaves
    c->setProcessing(false);
    Close();
    mMessageThread.reset();
    EXPECT_TRUE(Korvane::Platform::MessageThread::EndOfModule()) << "the message thread is still held";
    EXPECT_EQ(juce::MessageManager::getInstanceWithoutCreating(), nullptr) << "the toolkit is still up";
}

// A load mute that no block serves (the host says it processes but sends no block): the load
// waits for the ramp down only up to its bound and says so.
TEST_F(ControllerSlotSwitchTest, ALoadMuteThatNoBlockServesEndsAtItsBoundAndLogs)
{
    TestController* c = nullptr;
    ASSERT_NE(OpenSwitchingController(c), nullptr);
    QnxTest::LogCapture log({"process"});
    OnMessageThread([&] {
        SlotSwitchOver::SlotRecord& record = c->GetSlotSwitches().Records().GetRecord(0);
        ASSERT_EQ(record.mMuteState.load(), SlotSwitchOver::kPlaying);
        EXPECT_EQ(c->GetSlotSwitches().BeginLoadMute(), ControllerSlotSwitch::LoadMute::kStillSounding)
            << "not answered as silent";
        EXPECT_EQ(record.mMuteState.load(), SlotSwitchOver::kMuteRequested) << "no block served it";
        c->GetSlotSwitches().EndLoadMute();
        EXPECT_EQ(record.mMuteState.load(), SlotSwitchOver::kPlaying);
    });
    EXPECT_TRUE(log.Contains("Slot 0 is not silent 100 ms after its mute was asked for")) << log.All();
}
