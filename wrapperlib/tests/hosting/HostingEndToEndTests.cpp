// The whole road: the built processor library loaded through the resource folders, driven through
// the processor manager, the process data manager and the mixer, its derived values delivered back.

#include "support/AudioThreadWatch.h"
#include "hosting/HostingFakeProcessor.h"
#include "hosting/HostingLogCapture.h"
#include "hosting/HostingTestHost.h"
#include "testing/JoinedThread.h"
#include "testing/UniqueFolder.h"

#include <AudioBlockClock.h>
#include <KorvaneProcessor/hosting/PlugInsMixer.h>
#include <KorvaneProcessor/datamanager/ProcessDataManager.h>
#include <KorvaneProcessor/content/ProcessorDescriptors.h>
#include <Midi/BasicMidiAssignmentManager.h>
#include <Performance/PerformanceManagersThread.h>
#include <Params/InternalParamIds.h>
#include <Processor/QuartonyxEditorParameterNames.h>
#include <AudioBlockRegion.h>
#include <Resources.h>
#include <VST3/slots/ControllerSlotSwitch.h>
#include <VST3/presets/PresetPreviewPlayer.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

using namespace Korvane::WrapperLib;
using namespace Korvane::Processor::QuartonyxEditor;
using HostingTest::TestHost;
using HostingTest::TestHostBlock;

namespace
{
std::vector<std::string> EditorNames()
{
    const auto names = AllParameterNames();
    return std::vector<std::string>(names.begin(), names.end());
}

/// One source drives A of panel record 2 with half its value, B of record 3 with the rest, and
/// a parameter of slot 1; counts how often its cache entry had to be built.
class HalfAndRestMapping : public ParamMappingMgr
{
public:
    void ComputeMappedTargets(uint32_t sourceId, float value, const ValueMirrors&, std::vector<TargetValue>& out,
                              std::vector<TargetValue>&, EntryListCache&, MacroTargetCache& targets) const override
    {
        if (targets.find(sourceId) == targets.end())
        {
            targets[sourceId].push_back(kFirstA + 2);
            ++mCacheFills;
        }
        out.push_back({kFirstA + 2, value * 0.5f});
        out.push_back({kFirstB + 3, 1.0f - value});
        out.push_back({1000000 + 5, value}); // another slot's parameter: not this slot's block
    }
    /// What the message thread does when a mapping target changes.
    void MarkTargetChanged() { mMappingChanged.exchange(true); }
    mutable int mCacheFills = 0;
};

class HostingEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = QnxTest::UniqueTempFolder("qnx_e2e_");
        std::filesystem::create_directories(mFolder);
        // A private copy of the library per test: its tables start fresh.
        std::filesystem::copy_file(QNX_PROCESSOR_LIBRARY, mFolder / "libquartonyxeditorProcessor.so");
        Korvane::Resources::GetInstance()->SetResourcesFolder(mFolder.string());

        ProcessorDescriptors::DestroyInstance();
        InstrumentParamDescArray::DestroyInstance();
        HostingTest::MakeEditorDescriptors(EditorNames());
    }
    void TearDown() override
    {
        mMixer.reset();
        mData.reset();
        mManager.reset();
        ProcessorDescriptors::DestroyInstance();
        InstrumentParamDescArray::DestroyInstance();
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }

    bool Start(const std::string& libPath = "./libquartonyxeditorProcessor.so", bool addMain = true)
    {
        if (addMain)
            ProcessorDescriptors::GetInstance()->AddDescriptor(libPath, "QuartonyxEditor", true);
        mManager = std::make_unique<PlugInsManager>();
        mHost.mManager = mManager.get();
        if (!mManager->Init(&mHost))
            return false;
        const bool loaded = mManager->LoadPlugInsFactories();
        mData = std::make_unique<ProcessDataManager>(ProcessDataManager::TimerMode::kManual);
        mData->SetUp(&mHost, mManager.get());
        mMixer = std::make_unique<PlugInsMixer>(*mManager, *mData);
        mMixer->SetSampleRate(0, false, 44100.0f);
        if (!loaded)
            return false;
        // The processor's time passes only as the test steps it (Step), from before its first
        // value.
        PlugInHandler* main = mManager->GetHandler(0);
        auto* timed = main != nullptr ? dynamic_cast<Korvane::Processor::IProcessor_V11*>(main->GetProcessor()) : nullptr;
        EXPECT_NE(timed, nullptr) << "the product's processor takes a clock";
        if (timed != nullptr)
            timed->SetClock(&ReadClock, &mNowNanos);
        EXPECT_TRUE(mManager->SendSlotParametersToEngine(0, 48, true));
        Push(kInstanceStateIndex, 1.0f);
        return true;
    }
    bool Push(uint32_t id, float value) { return mData->PushParamDataFromProcessorNotify(id, &value, sizeof(value)); }
    /// The controller's edit of a host parameter as the controller performs it: the host's copy
    /// expected, the host has the edit, then it is queued.
    void Perform(uint32_t id, float value)
    {
        mData->ExpectPerformedCopy(id, value);
        ASSERT_TRUE(mData->PushPerformedEdit(id, value));
    }
    /// What a transfer hook saw: the processor's value of one parameter each time it ran.
    struct HookRecord
    {
        PlugInHandler* mHandler = nullptr;
        uint32_t mIndex = 0;
        std::vector<float> mValues;
    };
    static PlugInsManager::SendHook RecordingHook(HookRecord& record)
    {
        PlugInsManager::SendHook hook;
        hook.mFunction = [](void* argument) {
            auto* r = static_cast<HookRecord*>(argument);
            float v = -1.0f;
            r->mHandler->GetParameterValue(r->mIndex, &v);
            r->mValues.push_back(v);
        };
        hook.mArgument = &record;
        hook.mPresent = true;
        return hook;
    }
    void Blocks(int count, int32_t frames = 512)
    {
        mHost.mProcessing = true;
        for (int i = 0; i < count; ++i)
        {
            TestHostBlock block(frames);
            if (i == 0)
                block.changes = mChanges;
            ASSERT_TRUE(mMixer->Process(block.data, mRunState));
        }
        mChanges.Clear();
    }
    void Ticks(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            mData->OnTimer();
    }
    float Host(uint32_t id) { return mHost.mValues[id]; }
    /// Moves the processor's clock on.
    void Step(std::chrono::milliseconds ms)
    {
        mNowNanos += std::chrono::duration_cast<std::chrono::nanoseconds>(ms).count();
    }
    static int64_t ReadClock(void* context) { return static_cast<std::atomic<int64_t>*>(context)->load(); }
    float Processor(uint32_t index)
    {
        float v = -1.0f;
        EXPECT_TRUE(mManager->GetHandler(0)->GetParameterValue(index, &v));
        return v;
    }

    std::filesystem::path mFolder;
    /// The slot 0 processor's clock, in nanoseconds (Step): it starts at the steady clock's time,
    /// so that an instance placed later, on the steady clock, shares its time base.
    std::atomic<int64_t> mNowNanos {
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count()};
    TestHost mHost;
    std::unique_ptr<PlugInsManager> mManager;
    std::unique_ptr<ProcessDataManager> mData;
    std::unique_ptr<PlugInsMixer> mMixer;
    SlotRunState mRunState;
    HostingTest::TestParameterChanges mChanges;
    HostingTest::LogCapture mLog;
};
} // namespace

TEST_F(HostingEndToEndTest, LoadsTheLibraryFromTheResourcesFolderAndBindsEveryParameter)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(mManager->GetSlotCount(), 1u);
    PlugInHandler* handler = mManager->GetHandler(0);
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->GetName(), "Quartonyx Connect");
    const ParameterDescriptors& table = InstrumentParamDescArray::GetDescriptors(48);
    for (uint32_t i = 0; i < kParameterCount; ++i)
        if (i != kPresetLoadingIndex) // driven by the manager itself, never bound
        {
            ASSERT_EQ(table.GetDescriptor(i).mProcessorParamId, i) << table.GetDescriptor(i).mName;
        }
}

TEST_F(HostingEndToEndTest, QueuedAValueComesBackAsMorphedAndCurrentValues)
{
    ASSERT_TRUE(Start());
    const uint32_t k = 24; // Steiner_Cutoff
    ASSERT_TRUE(Push(k, 0.8f));
    Blocks(1);
    Ticks();
    EXPECT_FLOAT_EQ(Host(kFirstMorphed + k), 1.0f);
    EXPECT_FLOAT_EQ(Host(kFirstCurrent + k), 1.0f);
}

TEST_F(HostingEndToEndTest, HostAutomationOfBAndMorphDerivesEveryCurrentValue)
{
    ASSERT_TRUE(Start());
    for (uint32_t k = 0; k < kPanelCount; ++k)
    {
        mChanges.Add(kFirstA + k, 0.3f);
        mChanges.Add(kFirstB + k, 0.7f);
    }
    Blocks(1);
    Ticks();
    mChanges.Add(kMorphIndex, 0.5f);
    Blocks(1);
    Ticks(2);
    // 305 derived events in one change: every one of them reached the parameters.
    for (uint32_t k = 0; k < kPanelCount; ++k)
    {
        ASSERT_NEAR(Host(kFirstCurrent + k), 0.5f, 1e-6) << k;
        ASSERT_NEAR(Host(kFirstMorphed + k), Processor(kFirstMorphed + k), 1e-6) << k;
    }
    EXPECT_FLOAT_EQ(Host(kMorphIndex), 0.5f);
}

TEST_F(HostingEndToEndTest, CurrentChangeAfterTheHoldOffMovesAAndB)
{
    ASSERT_TRUE(Start());
    const uint32_t k = 40;
    Push(kMorphIndex, 0.5f);
    Push(kFirstA + k, 0.5f);
    Push(kFirstB + k, 0.5f);
    Blocks(6); // more than 54 processor blocks of 44 samples
    Ticks();
    ASSERT_TRUE(Push(kFirstCurrent + k, 0.7f));
    Blocks(1);
    Ticks();
    EXPECT_NEAR(Host(kFirstA + k), Processor(kFirstA + k), 1e-6);
    EXPECT_NEAR(Host(kFirstB + k), Processor(kFirstB + k), 1e-6);
    EXPECT_GT(Host(kFirstA + k), 0.5f);
    EXPECT_NEAR(Host(kFirstMorphed + k), 0.7f, 1e-6);
}

TEST_F(HostingEndToEndTest, APerformedEditReachesTheProcessorAndTheHostsPointsAreItsWord)
{
    ASSERT_TRUE(Start());
    const uint32_t a = kFirstA + 40;
    // Two edits the controller performs: each handed to the host, then queued for the processor.
    Perform(a, 0.8f);
    Perform(a, 0.2f);
    Blocks(1);
    ASSERT_FLOAT_EQ(Processor(a), 0.2f);
    // The host hands its copies on one and two blocks late: once they are in, the processor
    // holds the newer edit.
    for (const float late : {0.8f, 0.2f})
    {
        mChanges.Add(a, late);
        Blocks(1);
    }
    EXPECT_FLOAT_EQ(Processor(a), 0.2f);
    // The host's own change, told, in the block that takes the edits from the queue comes after
    // them: it is the host's word (its change after the edits, which may have waited in the queue
    // while the host ran no block). A block of no frames between, then the host's copy of the
    // newer edit: the processor holds it.
    Perform(a, 0.6f);
    Perform(a, 0.4f);
    mData->ExpectHostEdit(a, 0.7f);
    mChanges.Add(a, 0.7f);
    Blocks(1);
    EXPECT_FLOAT_EQ(Processor(a), 0.7f) << "the host's point of the block that took the edits";
    Blocks(1, 0);
    mChanges.Add(a, 0.4f);
    Blocks(1);
    EXPECT_FLOAT_EQ(Processor(a), 0.4f);
    // The host's own change, the value of an edit whose copy came already included, is applied.
    for (const float own : {0.5f, 0.4f})
    {
        mData->ExpectHostEdit(a, own);
        mChanges.Add(a, own);
        Blocks(1);
        EXPECT_FLOAT_EQ(Processor(a), own) << "the host's own value " << own;
    }
}

// A switch clicked back and forth (A, B, A) while the host coalesces, delays or keeps its copies
// of the performed edits: once the host's copies are in, the processor holds the last edit, and
// the host's own later change of the parameter (automation, the host's undo), told before or after
// the block that hands it on, is applied, whatever value an earlier edit had: it is never taken
// for the copy of an edit of that value.
TEST_F(HostingEndToEndTest, TheHostsOwnChangeAfterEditsBackAndForthIsApplied)
{
    ASSERT_TRUE(Start());
    const struct
    {
        const char* what;
        std::vector<float> performed;
        std::vector<float> withEdits;           // the host's points in the block that takes the edits
        std::vector<std::vector<float>> copies; // the host's copies, one list per block
        std::vector<float> own;                 // the host's own changes after them, one per block
        bool toldAfter;                         // the host tells its own changes after their block
    } cases[] = {
        {"A-B-A, the host coalesces to its last value", {0.5f, 1.0f, 0.5f}, {}, {{0.5f}}, {1.0f, 0.5f}, false},
        {"A-B-A, the host hands every copy in one block", {0.5f, 1.0f, 0.5f}, {}, {{0.5f, 1.0f, 0.5f}}, {1.0f, 0.5f}, false},
        {"A-B-A, the host hands a copy per block", {0.5f, 1.0f, 0.5f}, {}, {{0.5f}, {1.0f}, {0.5f}}, {1.0f}, false},
        {"A-B-A, the host hands no copy", {0.5f, 1.0f, 0.5f}, {}, {}, {1.0f, 0.5f}, false},
        {"A-B-A-B, the host coalesces", {0.5f, 1.0f, 0.5f, 1.0f}, {}, {{1.0f}}, {0.5f, 1.0f}, false},
        {"B-A, the host coalesces", {1.0f, 0.5f}, {}, {{0.5f}}, {1.0f}, false},
        {"A-B, the host keeps the first copy back", {0.5f, 1.0f}, {}, {{1.0f}}, {0.5f}, false},
        {"A-B-A, the host's own change in the block that takes them", {0.5f, 1.0f, 0.5f}, {1.0f}, {}, {0.5f, 1.0f}, false},
        {"A-B-A coalesced, the host's own changes told after their blocks", {0.5f, 1.0f, 0.5f}, {}, {{0.5f}}, {1.0f, 0.5f}, true},
        {"A-B-A, no copy, the host's own changes told after their blocks", {0.5f, 1.0f, 0.5f}, {}, {}, {1.0f, 0.5f}, true},
    };
    uint32_t a = kFirstA + 60;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ++a;
        for (const float value : c.performed)
            Perform(a, value);
        for (const float value : c.withEdits)
        {
            mData->ExpectHostEdit(a, value);
            mChanges.Add(a, value);
        }
        Blocks(1);
        // The host's point comes after the queued edits.
        const float last = c.withEdits.empty() ? c.performed.back() : c.withEdits.back();
        ASSERT_FLOAT_EQ(Processor(a), last);
        for (const auto& block : c.copies)
        {
            std::vector<std::pair<int32_t, double>> points;
            for (std::size_t i = 0; i < block.size(); ++i)
                points.emplace_back(static_cast<int32_t>(i), block[i]);
            mChanges.mQueues.emplace_back(a, points);
            Blocks(1);
        }
        EXPECT_FLOAT_EQ(Processor(a), c.copies.empty() ? last : c.copies.back().back()) << "after the host's copies";
        for (const float own : c.own)
        {
            if (!c.toldAfter)
                mData->ExpectHostEdit(a, own);
            mChanges.Add(a, own);
            Blocks(1);
            if (c.toldAfter)
            {
                mData->ExpectHostEdit(a, own);
                Blocks(1);
            }
            EXPECT_FLOAT_EQ(Processor(a), own) << "the host's own change to " << own;
        }
    }
}

// The controller's edit of a current value at Morph 0 (a panel drag: performed on the host and
// queued) moves layer A; the host then moves Morph, and hands its copy of the edit on in the
// block that carries its Morph, behind it or before it, or in a block of its own, the Morph told
// before or after. The copy is no edit of the current value at the new Morph: the layers stay
// where the edit left them, and the current value is theirs blended.
TEST_F(HostingEndToEndTest, TheHostsCopyOfAPerformedEditIsNoNewEditBesideTheHostsNextMorph)
{
    ASSERT_TRUE(Start());
    enum Step
    {
        kCopy,          // a block in which the host hands its copy on
        kMorphBlock,    // a block in which the host hands its Morph on
        kMorphThenCopy, // one block: the Morph, then the copy
        kCopyThenMorph, // one block: the copy, then the Morph
        kTellMorph,     // the host tells the controller its Morph
    };
    constexpr float kEdited = 0.3f;
    constexpr float kMorphed = 0.5f;
    const struct
    {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"the copy behind the Morph in one block, told after", {kMorphThenCopy, kTellMorph}},
        {"the copy behind the Morph in one block, told before", {kTellMorph, kMorphThenCopy}},
        {"the copy before the Morph in one block", {kCopyThenMorph, kTellMorph}},
        {"the copy in a block before the Morph's", {kCopy, kTellMorph, kMorphBlock}},
        {"the copy in a block after the Morph's", {kTellMorph, kMorphBlock, kCopy}},
    };
    uint32_t k = 10;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ++k;
        const uint32_t current = kFirstCurrent + k;
        Push(kMorphIndex, 0.0f);
        Push(kFirstA + k, 0.2f);
        Push(kFirstB + k, 0.8f);
        Blocks(6); // past the processor's hold-off after a layer change
        Perform(current, kEdited);
        Blocks(6);
        const float a = Processor(kFirstA + k);
        const float b = Processor(kFirstB + k);
        ASSERT_NE(a, 0.2f) << "the edit at Morph 0 moved layer A";
        ASSERT_FLOAT_EQ(Processor(current), kEdited);
        for (const Step step : c.steps)
        {
            switch (step)
            {
            case kCopy: mChanges.Add(current, kEdited); break;
            case kMorphBlock: mChanges.Add(kMorphIndex, kMorphed); break;
            case kMorphThenCopy:
                mChanges.Add(kMorphIndex, kMorphed);
                mChanges.Add(current, kEdited);
                break;
            case kCopyThenMorph:
                mChanges.Add(current, kEdited);
                mChanges.Add(kMorphIndex, kMorphed);
                break;
            case kTellMorph: mData->ExpectHostEdit(kMorphIndex, kMorphed); continue;
            }
            Blocks(1);
        }
        Blocks(6);
        Ticks(2);
        EXPECT_FLOAT_EQ(Processor(kMorphIndex), kMorphed);
        EXPECT_FLOAT_EQ(Processor(kFirstA + k), a) << "layer A";
        EXPECT_FLOAT_EQ(Processor(kFirstB + k), b) << "layer B";
        EXPECT_NE(Processor(current), kEdited) << "the current value is the layers' at the new Morph";
        EXPECT_FLOAT_EQ(Host(current), Processor(current));
        // The next case starts at Morph 0 again: the host's word on it, told.
        mData->ExpectHostEdit(kMorphIndex, 0.0f);
        mChanges.Add(kMorphIndex, 0.0f);
        Blocks(1);
    }
}

// The host's own edit of a current value at Morph 0, then its Morph: a host hands the edits of
// one block in the order of its parameters, so the edit told first may come behind the Morph in
// one block. It is the edit made at Morph 0 whatever the order it is handed on in: layer A takes
// it, layer B stays, and the current value at the new Morph is theirs blended.
TEST_F(HostingEndToEndTest, TheHostsEditToldBeforeItsMorphIsTheEditAtTheOldMorphHoweverHandedOn)
{
    ASSERT_TRUE(Start());
    enum Step
    {
        kTellEdit,      // the host tells the controller its edit
        kTellMorph,     // the host tells the controller its Morph
        kHandEdit,      // a block in which the host hands its edit on
        kMorphThenEdit, // one block: the Morph, then the edit
        kMorphBlock,    // a block in which the host hands its Morph on
    };
    constexpr float kEdited = 0.4f;
    constexpr float kMorphed = 0.5f;
    const struct
    {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"both told, then handed on in one block, the Morph first", {kTellEdit, kTellMorph, kMorphThenEdit}},
        {"the edit told, the Morph handed first, then told", {kTellEdit, kMorphThenEdit, kTellMorph}},
        {"the edit handed on before it is told, then the Morph", {kHandEdit, kTellEdit, kTellMorph, kMorphBlock}},
    };
    uint32_t k = 20;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ++k;
        const uint32_t current = kFirstCurrent + k;
        Push(kMorphIndex, 0.0f);
        Push(kFirstA + k, 0.2f);
        Push(kFirstB + k, 0.8f);
        Blocks(6); // past the processor's hold-off after a layer change
        for (const Step step : c.steps)
        {
            switch (step)
            {
            case kTellEdit: mData->ExpectHostEdit(current, kEdited); continue;
            case kTellMorph: mData->ExpectHostEdit(kMorphIndex, kMorphed); continue;
            case kHandEdit: mChanges.Add(current, kEdited); break;
            case kMorphThenEdit:
                mChanges.Add(kMorphIndex, kMorphed);
                mChanges.Add(current, kEdited);
                break;
            case kMorphBlock: mChanges.Add(kMorphIndex, kMorphed); break;
            }
            Blocks(1);
        }
        Blocks(6);
        Ticks(2);
        EXPECT_FLOAT_EQ(Processor(kMorphIndex), kMorphed);
        EXPECT_FLOAT_EQ(Processor(kFirstA + k), kEdited) << "layer A took the edit made at Morph 0";
        EXPECT_FLOAT_EQ(Processor(kFirstB + k), 0.8f) << "layer B";
        // The next case starts at Morph 0 again: the host's word on it, told.
        mData->ExpectHostEdit(kMorphIndex, 0.0f);
        mChanges.Add(kMorphIndex, 0.0f);
        Blocks(1);
    }
}

// The host's own edit of a parameter after the controller performed one: the host hands it on
// coalesced with its copy of the performed edit, or after the copy, and tells it before or after.
// Told before its copy's hand-over, that hand-over is its word; told after a hand-over taken for
// the copy, the processor takes the edit from the queue (and once more from the host's hand-over,
// if it comes after, paired with no edit). Either way the processor ends on the host's edit, and
// the host's next edit is its word as it comes, acknowledged with its own hand-over.
TEST_F(HostingEndToEndTest, TheHostsOwnEditAfterAPerformedEditReachesTheProcessorWhateverTheOrder)
{
    ASSERT_TRUE(Start());
    constexpr float kPerformed = 0.3f;
    constexpr float kOwn = 0.7f;
    enum Step
    {
        kTell,       // the host tells its own edit
        kHandOwn,    // a block in which the host hands its own edit on (its copy coalesced into it)
        kHandCopy,   // a block in which the host hands its copy of the performed edit on
        kEmptyBlock, // a block without the host's points of the parameter
    };
    const struct
    {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"told, then handed coalesced with the copy", {kTell, kHandOwn}},
        {"handed coalesced with the copy, then told", {kHandOwn, kTell, kEmptyBlock}},
        {"the copy handed, then told, then handed", {kHandCopy, kTell, kEmptyBlock, kHandOwn}},
        {"the copy handed, then handed, then told", {kHandCopy, kHandOwn, kTell, kEmptyBlock}},
    };
    uint32_t a = kFirstA + 100;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ++a;
        Perform(a, kPerformed);
        Blocks(1);
        ASSERT_FLOAT_EQ(Processor(a), kPerformed);
        for (const Step step : c.steps)
        {
            switch (step)
            {
            case kTell: mData->ExpectHostEdit(a, kOwn); continue;
            case kHandOwn: mChanges.Add(a, kOwn); break;
            case kHandCopy: mChanges.Add(a, kPerformed); break;
            case kEmptyBlock: break;
            }
            Blocks(1);
        }
        EXPECT_FLOAT_EQ(Processor(a), kOwn);
        // The host's next edit is acknowledged with its own hand-over, never with one of the
        // edit before (a second hand-over of it after the queue brought it).
        const uint32_t applied = mData->AppliedEdit(a);
        mData->ExpectHostEdit(a, 0.9f);
        EXPECT_EQ(mData->AppliedEdit(a), applied) << "the host's next edit acknowledged before its hand-over";
        mChanges.Add(a, 0.9f);
        Blocks(1);
        EXPECT_FLOAT_EQ(Processor(a), 0.9f) << "the host's next edit";
        EXPECT_GT(mData->AppliedEdit(a), applied) << "the host's next edit acknowledged with its hand-over";
    }
}

// A host that takes the controller's edit and never hands its copy on (automation in read mode, an
// edit dropped while stopped) and then plays its own automation of the parameter: each of its
// points is applied, told to the controller before its block, after it or never, and the host's
// next point after it too. The edit the host never handed on takes none of them for its copy.
TEST_F(HostingEndToEndTest, AnAutomationPointAfterACopyTheHostNeverHandedOnIsApplied)
{
    ASSERT_TRUE(Start());
    constexpr float kPerformed = 0.3f;
    const struct
    {
        const char* what;
        std::vector<float> points; // the host's automation, one point per block
        bool told;                 // the host tells each point to the controller
        bool toldBefore;           // ... before the block that hands it on
    } cases[] = {
        {"never told", {0.6f, 0.65f}, false, false},
        {"told after its block", {0.6f, 0.65f}, true, false},
        {"told before its block", {0.6f, 0.65f}, true, true},
        {"several edits performed, never handed on, never told", {0.6f}, false, false},
    };
    uint32_t a = kFirstA + 120;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ++a;
        Perform(a, kPerformed);
        if (c.points.size() == 1)
            Perform(a, kPerformed + 0.1f);
        Blocks(2);
        ASSERT_FLOAT_EQ(Processor(a), c.points.size() == 1 ? kPerformed + 0.1f : kPerformed);
        for (const float point : c.points)
        {
            if (c.told && c.toldBefore)
                mData->ExpectHostEdit(a, point);
            mChanges.Add(a, point);
            Blocks(1);
            if (c.told && !c.toldBefore)
                mData->ExpectHostEdit(a, point);
            Blocks(1);
            EXPECT_FLOAT_EQ(Processor(a), point) << "the host's automation point " << point;
        }
    }
}

// The host's own edits of a parameter, back and forth (A, B, A), told to the controller and handed
// to the processor by the host in either order, late or coalesced: a value the processor reads
// back while it does not have the host's last edit never reaches the controller, whatever value
// an older hand-over had; once it has it, its values count again.
TEST_F(HostingEndToEndTest, TheHostsOwnEditsBackAndForthHoldTheReadBacksUntilTheProcessorHasTheLast)
{
    ASSERT_TRUE(Start());
    constexpr float kA = 0.5f;
    constexpr float kB = 1.0f;
    enum Kind
    {
        kTell, // the host tells the controller its change
        kHand, // a block (past the read-back period) in which the host hands the processor its value
    };
    struct Step
    {
        Kind kind;
        float value;
        float shown; // after a hand-over: what the controller holds once the block's reads are in
    };
    const struct
    {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"A-B-A told, then B and A handed late", {{kTell, kB, 0}, {kTell, kA, 0}, {kHand, kB, kA}, {kHand, kA, kA}}},
        // Fewer hand-overs than edits told: the reads stay held until the host's next point.
        {"A-B-A told, the host coalesces to its last value",
         {{kTell, kB, 0}, {kTell, kA, 0}, {kHand, kA, kA}, {kHand, kA, kA}}},
        {"A-B-A, each handed before it is told", {{kHand, kB, kB}, {kTell, kB, 0}, {kHand, kA, kA}, {kTell, kA, 0}}},
        {"A-B-A, each told before it is handed", {{kTell, kB, 0}, {kHand, kB, kB}, {kTell, kA, 0}, {kHand, kA, kA}}},
        {"B told, B and A handed, A told", {{kTell, kB, 0}, {kHand, kB, kB}, {kHand, kA, kA}, {kTell, kA, 0}}},
    };
    uint32_t id = kFirstA + 80;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ++id;
        // A: the processor and the controller hold it, and the host handed it last.
        Push(id, kA);
        Blocks(2);
        Ticks(2);
        mChanges.Add(id, kA);
        Blocks(1);
        mData->NoteHostValueHeld(id); // the host tells the controller the value it holds
        Ticks(2);
        ASSERT_FLOAT_EQ(Host(id), kA);
        for (const Step& step : c.steps)
        {
            if (step.kind == kTell)
            {
                mHost.SetValueOtherwise(id, step.value);
                mData->ExpectHostEdit(id, step.value);
                continue;
            }
            mChanges.Add(id, step.value);
            Blocks(1, 1400);
            Ticks(2);
            EXPECT_FLOAT_EQ(Host(id), step.shown) << "after the host handed " << step.value;
        }
        ASSERT_FLOAT_EQ(Processor(id), kA);
        // The processor has the host's last edit: a value it reads now counts.
        mHost.SetValueOtherwise(id, 0.25f);
        Blocks(4);
        Ticks(2);
        EXPECT_FLOAT_EQ(Host(id), kA) << "the processor's value, read again";
    }
}

// What the audio thread does in a block once the plug-in plays: the host's automation, values the
// message thread queued, the derived values going back and the periodic read-back of engine values
// take no memory from the heap and lock no mutex.
TEST_F(HostingEndToEndTest, BlocksAllocateNothingAndLockNoMutex)
{
    ASSERT_TRUE(Start());
    Blocks(8); // the first blocks after the start-up
    Ticks();
    constexpr int kBlocks = 12; // more than one read-back period
    std::vector<std::unique_ptr<TestHostBlock>> blocks;
    for (int i = 0; i < kBlocks; ++i)
    {
        blocks.push_back(std::make_unique<TestHostBlock>(512));
        blocks.back()->changes.Add(kFirstA + static_cast<uint32_t>(i), 0.25f + 0.05f * static_cast<float>(i), 7 * i);
    }
    blocks[3]->changes.Add(kMorphIndex, 0.5f);
    blocks[5]->changes.mQueues.emplace_back(kFirstB + 20, std::vector<std::pair<int32_t, double>> {{0, 0.1}, {300, 0.9}});
    ASSERT_TRUE(Push(kFirstA + 30, 0.8f));
    ASSERT_TRUE(Push(kFirstCurrent + 31, 0.6f));

    HostingTest::AudioThreadWatch::Counts counts;
    {
        HostingTest::AudioThreadWatch watch;
        for (auto& block : blocks)
            mMixer->Process(block->data, mRunState);
        counts = watch.Taken();
    }
    EXPECT_EQ(counts.allocations, 0);
    EXPECT_EQ(counts.releases, 0);
    EXPECT_EQ(counts.locks, 0);

    // The blocks did their work: the changes reached the processor and their derived values came back.
    Ticks(2);
    EXPECT_FLOAT_EQ(Processor(kFirstA + 11), 0.8f);
    EXPECT_FLOAT_EQ(Processor(kFirstB + 20), 0.9f);
    EXPECT_FLOAT_EQ(Processor(kFirstA + 30), 0.8f);
    EXPECT_NEAR(Host(kFirstCurrent + 2), Processor(kFirstCurrent + 2), 1e-6);
    EXPECT_FLOAT_EQ(Host(kMorphIndex), 0.5f);
}

// A playing block times itself (the load) and its processor stamps it on the processor's own steady
// clock: where cpuid says the time-stamp counter is invariant they read the counter, scaled, and
// never the system's clock (whose code and data are two pages a block met out of the caches);
// where it says not, the system's clock.
TEST_F(HostingEndToEndTest, BlocksReadTheSystemsClockOnlyWithoutAnInvariantCounter)
{
    ASSERT_TRUE(Start());
    auto* timed = dynamic_cast<Korvane::Processor::IProcessor_V11*>(mManager->GetHandler(0)->GetProcessor());
    ASSERT_NE(timed, nullptr);
    timed->SetClock(nullptr, nullptr); // the processor's own steady clock
    Blocks(8);
    Ticks();
    mHost.mProcessing = true;
    std::vector<std::unique_ptr<TestHostBlock>> blocks;
    for (int i = 0; i < 6; ++i)
        blocks.push_back(std::make_unique<TestHostBlock>(512));
    HostingTest::AudioThreadWatch::Counts counts;
    {
        HostingTest::AudioThreadWatch watch;
        for (auto& block : blocks)
            ASSERT_TRUE(mMixer->Process(block->data, mRunState));
        counts = watch.Taken();
    }
    if (Korvane::HasInvariantTsc())
        EXPECT_EQ(counts.clockReads, 0);
    else
        EXPECT_GE(counts.clockReads, 6); // the load's start at least
}

// A block waits for the delivery of its output within the bound of its own length at the current
// rate, which the mixer works out when either changes (a table of lengths and rates in playing order).
TEST_F(HostingEndToEndTest, TheDeliveryBoundFollowsTheBlockLengthAndTheRate)
{
    ASSERT_TRUE(Start());
    struct Step
    {
        float rate; // 0: the rate stays
        int32_t frames;
    };
    const Step steps[] = {{0.0f, 512}, {0.0f, 32}, {48000.0f, 32}, {0.0f, 256}, {0.0f, 256}, {96000.0f, 0}, {0.0f, 96}};
    float rate = 44100.0f;
    int32_t frames = 0;
    for (const Step& step : steps)
    {
        if (step.rate != 0.0f)
            mMixer->SetSampleRate(0, false, rate = step.rate);
        else
            Blocks(2, frames = step.frames);
        EXPECT_EQ(mMixer->GetDeliveryBound().count(),
                  ProcessDataManager::DeliveryBoundOf(static_cast<uint32_t>(frames), rate).count())
            << frames << " frames at " << rate;
    }
}

// A host change of a parameter id the instrument does not have is dropped and counted, said by
// the message thread's tick: the block itself logs nothing (a log line allocates and locks).
TEST_F(HostingEndToEndTest, AnUnknownHostParameterIsCountedNotLoggedByTheBlock)
{
    ASSERT_TRUE(Start());
    Blocks(8);
    Ticks();
    mHost.mProcessing = true;
    TestHostBlock block(512);
    block.changes.Add(900000, 0.5f);
    HostingTest::AudioThreadWatch::Counts counts;
    {
        HostingTest::AudioThreadWatch watch;
        ASSERT_TRUE(mMixer->Process(block.data, mRunState));
        counts = watch.Taken();
    }
    EXPECT_EQ(counts.allocations, 0);
    EXPECT_EQ(counts.locks, 0);
    EXPECT_EQ(mManager->GetAudioSideCounts().Get(AudioSideCounts::kUnknownParam), 1u);
    Ticks();
    EXPECT_TRUE(mLog.Contains("Audio side: 1 host change(s) of a parameter id the instrument does not have")) << mLog.All();
}

// Each object whose members a block reads lies in one page, wherever the heap puts it: between two
// paced blocks the page table's entries go with the caches, and a block that met an object across
// a page's end paid for two walks. The process data manager's block members lie in its first page.
TEST(HostingObjectPages, WhatABlockReadsOfEachObjectLiesInOnePage)
{
    static_assert(sizeof(PlugInsMixer) <= alignof(PlugInsMixer) && sizeof(PlugInsManager) <= alignof(PlugInsManager) &&
                      sizeof(PlugInHandler) <= alignof(PlugInHandler) &&
                      sizeof(PresetPreviewPlayer) <= alignof(PresetPreviewPlayer) &&
                      sizeof(ControllerSlotSwitch) <= alignof(ControllerSlotSwitch),
                  "an object a block reads is no larger than its alignment");
    constexpr std::uintptr_t kPage = 4096;
    const auto onePage = [](const void* object, std::size_t size) {
        const auto first = reinterpret_cast<std::uintptr_t>(object);
        return first / kPage == (first + size - 1) / kPage;
    };
    // Blocks of other sizes between them move the heap's next free place from one object to the next.
    std::vector<std::unique_ptr<char[]>> others;
    std::vector<std::unique_ptr<PlugInsManager>> managers;
    std::vector<std::unique_ptr<ProcessDataManager>> data;
    std::vector<std::unique_ptr<PlugInsMixer>> mixers;
    std::vector<std::unique_ptr<PlugInHandler>> handlers;
    std::vector<std::unique_ptr<PresetPreviewPlayer>> players;
    for (int i = 0; i < 24; ++i)
    {
        others.push_back(std::make_unique<char[]>(static_cast<std::size_t>(40 + 344 * i)));
        managers.push_back(std::make_unique<PlugInsManager>());
        data.push_back(std::make_unique<ProcessDataManager>(ProcessDataManager::TimerMode::kManual));
        others.push_back(std::make_unique<char[]>(static_cast<std::size_t>(24 + 520 * i)));
        mixers.push_back(std::make_unique<PlugInsMixer>(*managers.back(), *data.back()));
        handlers.push_back(std::make_unique<PlugInHandler>("pages", nullptr));
        others.push_back(std::make_unique<char[]>(static_cast<std::size_t>(8 + 136 * i)));
        players.push_back(std::make_unique<PresetPreviewPlayer>());
        EXPECT_TRUE(onePage(managers.back().get(), sizeof(PlugInsManager))) << i;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data.back().get()) % kPage, 0u) << i;
        EXPECT_LE(data.back()->BlockMembersExtent(), kPage) << i;
        EXPECT_TRUE(onePage(mixers.back().get(), sizeof(PlugInsMixer))) << i;
        EXPECT_TRUE(onePage(handlers.back().get(), sizeof(PlugInHandler))) << i;
        EXPECT_TRUE(onePage(players.back().get(), sizeof(PresetPreviewPlayer))) << i;
    }
    mixers.clear(); // before the managers they use
}

// The slot lists' elements lie inside the manager: a block reads the main list's handler and
// flags in the manager's page, not behind a pointer into another page of the heap.
TEST(HostingObjectPages, TheSlotListsLieInsideTheManager)
{
    ProcessorDescriptors::DestroyInstance();
    HostingTest::TestHost host;
    const auto manager = std::make_unique<PlugInsManager>();
    ASSERT_TRUE(manager->Init(&host));
    ASSERT_EQ(manager->GetSlotCount(), PlugInsManager::kMaxSlots);
    const auto first = reinterpret_cast<std::uintptr_t>(manager.get());
    const auto inside = [&](const ProcessorSlot& element) {
        const auto at = reinterpret_cast<std::uintptr_t>(&element);
        return at >= first && at + sizeof(ProcessorSlot) <= first + sizeof(PlugInsManager);
    };
    for (uint32_t s = 0; s < manager->GetSlotCount(); ++s)
    {
        EXPECT_TRUE(inside(manager->GetSlot(ISlotBank::SlotList::kMain, s))) << "main " << s;
        EXPECT_TRUE(inside(manager->GetSlot(ISlotBank::SlotList::kSecond, s))) << "second " << s;
        EXPECT_TRUE(inside(manager->GetPendingSlot(s))) << "pending " << s;
    }
    ProcessorDescriptors::DestroyInstance();
}

// The slots' output flags, which every block's end reads to learn whether it owes the message
// thread a delivery, lie among the process data manager's block members, not each in the first
// page of its slot in the store.
TEST(HostingObjectPages, TheSlotsOutputFlagsLieAmongTheManagersBlockMembers)
{
    const auto data = std::make_unique<ProcessDataManager>(ProcessDataManager::TimerMode::kManual);
    const auto first = reinterpret_cast<std::uintptr_t>(data.get());
    for (uint32_t s = 0; s < ProcessDataStore::kSlotCount; ++s)
    {
        const auto flag = reinterpret_cast<std::uintptr_t>(&data->GetSlotData(s).mOutputPending);
        EXPECT_GE(flag, first) << s;
        EXPECT_LT(flag, first + data->BlockMembersExtent()) << s;
    }
}

// The variables of static storage a block reads share a page: the processor libraries' block
// code the block asks for first, and the statistics' listening flag.
TEST(HostingObjectPages, TheStaticVariablesABlockReadsShareAPage)
{
    constexpr std::uintptr_t kPage = 4096;
    const auto list = reinterpret_cast<std::uintptr_t>(PlugInHandler::GetBlockCodeList());
    const auto flag = reinterpret_cast<std::uintptr_t>(
        &Korvane::JuceKorvaneLib::Performance::PerformanceManagersThread::GetInstance().GetRunningFlag());
    EXPECT_EQ(list / kPage, flag / kPage);
}

// The objects a block reads are made in the process's region for them, side by side in the order
// they are made, whatever the heap did between them: an instance's lie in neighbouring pages of
// one large page, two of 2 KiB to a page, not each on a page of its own among the host's blocks;
// the preview player, which an idle block does not read, lies apart from them.
// The process data manager (nine pages, its block members in the first) lies at the region's
// end, right before its slot store, whose first page holds slot 0's block members.
namespace
{
/// The objects an idle block reads, made as a controller makes them with other blocks between
/// them, lie two to a page in neighbouring pages of the region, the data manager's store right
/// after it, the player apart from them.
void ExpectObjectsABlockReadsSideBySide()
{
    static_assert(std::is_base_of_v<Korvane::AudioBlockSideObject, ControllerSlotSwitch>,
                  "the slot switches are made in the region, apart from what an idle block reads");
    constexpr std::uintptr_t kPage = 4096;
    const auto at = [](const void* object) { return reinterpret_cast<std::uintptr_t>(object); };
    ASSERT_EQ(Korvane::AudioBlockRegion::UnitsTaken(), 0u) << "a fresh process's region";
    std::vector<std::unique_ptr<char[]>> others;
    const auto manager = std::make_unique<PlugInsManager>();
    others.push_back(std::make_unique<char[]>(344));
    const auto data = std::make_unique<ProcessDataManager>(ProcessDataManager::TimerMode::kManual);
    others.push_back(std::make_unique<char[]>(5200));
    auto mixer = std::make_unique<PlugInsMixer>(*manager, *data);
    others.push_back(std::make_unique<char[]>(136));
    const auto player = std::make_unique<PresetPreviewPlayer>();
    const auto handler = std::make_unique<PlugInHandler>("pages", nullptr);
    const std::vector<std::pair<const void*, std::size_t>> small {{manager.get(), sizeof(PlugInsManager)},
                                                                  {mixer.get(), sizeof(PlugInsMixer)},
                                                                  {handler.get(), sizeof(PlugInHandler)}};
    std::set<std::uintptr_t> pages;
    for (const auto& [object, size] : small)
    {
        EXPECT_TRUE(Korvane::AudioBlockRegion::Holds(object)) << size;
        for (std::uintptr_t page = at(object) / kPage; page <= (at(object) + size - 1) / kPage; ++page)
            pages.insert(page);
    }
    EXPECT_TRUE(Korvane::AudioBlockRegion::Holds(data.get()));
    // The player, made between them, is read by a block only while a preview plays: it takes
    // none of their pages.
    EXPECT_TRUE(Korvane::AudioBlockRegion::Holds(player.get()));
    EXPECT_EQ(pages.count(at(player.get()) / kPage), 0u);
    EXPECT_EQ(pages.size(), (small.size() + 1) / 2) << "two to a page";
    EXPECT_EQ(*pages.rbegin() - *pages.begin() + 1, pages.size()) << "neighbouring pages";
    EXPECT_EQ(at(&data->GetSlotData(0)), at(data.get()) + sizeof(ProcessDataManager)) << "the store right after";
    EXPECT_TRUE(Korvane::AudioBlockRegion::HoldsBeside(&data->GetSlotData(0)));
    mixer.reset(); // before the managers it uses
}
} // namespace

TEST(HostingObjectPages, TheObjectsABlockReadsLieSideBySideInTheirRegion)
{
    // The region is the process's: where a new object goes depends on what the tests before
    // left in it, in whatever order they ran. The placement is checked in a fresh process of
    // this program (the "threadsafe" death-test style runs this test alone in a new process),
    // where the region holds nothing before these objects; any failure there is told in its
    // output and its exit code.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ExpectObjectsABlockReadsSideBySide();
            std::fflush(stdout);
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

// An instance's objects made and dropped many times give the region back: it neither leaks nor
// runs out, and the last instance's objects and store lie where the first one's did.
TEST(HostingObjectPages, InstancesMadeAndDroppedManyTimesGiveTheRegionBack)
{
    const std::size_t before = Korvane::AudioBlockRegion::UnitsTaken();
    std::vector<const void*> first;
    for (int round = 0; round < 100; ++round)
    {
        const auto manager = std::make_unique<PlugInsManager>();
        const auto data = std::make_unique<ProcessDataManager>(ProcessDataManager::TimerMode::kManual);
        const auto mixer = std::make_unique<PlugInsMixer>(*manager, *data);
        const auto handler = std::make_unique<PlugInHandler>("pages", nullptr);
        const auto player = std::make_unique<PresetPreviewPlayer>();
        const std::vector<const void*> made {manager.get(), data.get(), mixer.get(), handler.get(), player.get(),
                                             &data->GetSlotData(0)};
        if (round == 0)
            first = made;
        ASSERT_EQ(made, first) << round;
    }
    EXPECT_EQ(Korvane::AudioBlockRegion::UnitsTaken(), before);
}

TEST_F(HostingEndToEndTest, WithoutProcessingValuesGoStraightToTheProcessorAndTheOutputStillArrives)
{
    ASSERT_TRUE(Start());
    mHost.mProcessing = false;
    const uint32_t k = 3;
    ASSERT_TRUE(Push(kFirstA + k, 0.8f));
    EXPECT_FLOAT_EQ(Processor(kFirstA + k), 0.8f); // no block ran: handed over directly
    Ticks();
    EXPECT_FLOAT_EQ(Host(kFirstCurrent + k), 1.0f);
    EXPECT_FLOAT_EQ(Host(kFirstMorphed + k), 1.0f);

    // The hold-off ends with time although no block comes: 200 ms without a block, then its
    // blocks' worth of time.
    Step(std::chrono::milliseconds(320));
    ASSERT_TRUE(Push(kFirstCurrent + k, 0.9f));
    Ticks();
    EXPECT_NEAR(Host(kFirstA + k), 0.75f, 1e-6); // C 1.0 -> 0.9 at morph 0 moves A by half
}

// A block's read-back asks whether a slot's second list is read through the question the host
// gave the manager, a plain function, not through the host's table of functions (a page of
// read-only data the block meets for that call alone); a host without one of its own is asked
// that way by default.
TEST_F(HostingEndToEndTest, ReadBackAsksTheHostsQuestionNotItsTableOfFunctions)
{
    for (const bool own : {false, true})
    {
        SCOPED_TRACE(own ? "a question of its own" : "the default question");
        TearDown();
        SetUp();
        mHost.mOwnQuestion = own;
        mHost.mSecondListCalls = 0;
        mHost.mSecondListQuestions = 0;
        ASSERT_TRUE(Start());
        Blocks(4); // beyond the read-back period
        Ticks();
        Blocks(4);
        EXPECT_GT(mHost.mSecondListCalls + mHost.mSecondListQuestions, 0) << "no read-back";
        EXPECT_EQ(mHost.mSecondListCalls > 0, !own);
        EXPECT_EQ(mHost.mSecondListQuestions > 0, own);
    }
}

TEST_F(HostingEndToEndTest, ReadBackRestoresDivergedValuesIncludingProcessorIdZero)
{
    ASSERT_TRUE(Start());
    Push(kFirstA + 0, 0.4f);
    Blocks(1);
    Ticks();
    // The plug-in's value set otherwise than from the processor: it differs from the processor's.
    mHost.SetValueOtherwise(0, 0.123f);
    Blocks(4); // beyond the 30 ms read-back period
    Ticks();
    EXPECT_FLOAT_EQ(Host(0), 0.4f);
}

// A value is handed on once after the processor changed it, not at every later delivery; one
// the plug-in set otherwise is handed on again, once.
TEST_F(HostingEndToEndTest, ReadBackHandsOnOnlyTheValuesReadSinceTheLastDelivery)
{
    ASSERT_TRUE(Start());
    const uint32_t k = 7;
    ASSERT_TRUE(Push(kFirstA + k, 0.6f));
    Blocks(4);
    Ticks();
    ASSERT_FLOAT_EQ(Host(kFirstA + k), 0.6f);
    mHost.mEngineValuesHandedOn.clear();
    for (int period = 0; period < 3; ++period)
    {
        Blocks(4);
        Ticks();
    }
    EXPECT_TRUE(mHost.mEngineValuesHandedOn.empty()) << mHost.mEngineValuesHandedOn.size() << " values again, "
                                                     << mHost.mEngineValuesHandedOn.begin()->first << " first";

    mHost.SetValueOtherwise(kFirstA + k, 0.1f);
    for (int period = 0; period < 3; ++period)
    {
        Blocks(4);
        Ticks();
    }
    EXPECT_FLOAT_EQ(Host(kFirstA + k), 0.6f);
    EXPECT_EQ(mHost.mEngineValuesHandedOn, (std::map<uint32_t, int> {{kFirstA + k, 1}}));
}

TEST_F(HostingEndToEndTest, ReadBackReadsTheValuesTheProcessorChangedAndNoOther)
{
    ASSERT_TRUE(Start());
    Blocks(4);
    Ticks(2);
    // Every parameter's latest edit is one the processor has: a value read from now on carries
    // a number at or above `probe`, one left unread its older number.
    ParamEditStamps& stamps = mManager->GetEditStamps();
    const uint32_t probe = stamps.NoteEdit(kParameterCount) + 1;
    for (uint32_t index = 0; index < kParameterCount; ++index)
        stamps.Acknowledge(index, stamps.NoteEdit(index));
    const uint32_t k = 9;
    ASSERT_TRUE(Push(kFirstA + k, 0.7f));
    Blocks(4); // beyond the read-back period
    std::set<uint32_t> read;
    SlotEngineValues& values = mManager->GetEngineValues()[0];
    for (auto* list : {&values.mFirst, &values.mSecond})
        for (const EngineValueEntry& entry : *list)
            if (entry.mApplied >= probe)
            {
                read.insert(entry.mParamIndex);
                EXPECT_TRUE(entry.mRead);
                EXPECT_FLOAT_EQ(entry.mValue.GetFloat(), Processor(entry.mParamIndex)) << entry.mParamIndex;
            }
    EXPECT_EQ(read, (std::set<uint32_t> {kFirstA + k, kFirstMorphed + k, kFirstCurrent + k}));
}

// A periodic read-back of a processor that changed nothing (no edit, no morph) owes the
// controller nothing: its block ends without waiting for the message thread; a read-back of a
// value the processor changed still does (delivered as the block ends, HostingOutputTick).
TEST_F(HostingEndToEndTest, AnIdleReadBackOwesTheControllerNothing)
{
    ASSERT_TRUE(Start());
    Blocks(4);
    Ticks(2);
    Blocks(4); // beyond the read-back period, nothing changed
    EXPECT_FALSE(mManager->HasEngineValuesChanged()) << "an idle block would wait for the delivery";
    ASSERT_TRUE(Push(kFirstA + 9, 0.7f));
    Blocks(4);
    EXPECT_TRUE(mManager->HasEngineValuesChanged()) << "the processor's new value is owed";
    Ticks();
    EXPECT_FALSE(mManager->HasEngineValuesChanged());
}

TEST_F(HostingEndToEndTest, AValueReadBeforeTheProcessorHadTheHostEditIsReadAgainOnceItHasIt)
{
    ASSERT_TRUE(Start());
    const uint32_t id = kFirstA + 5;
    Push(id, 0.2f);
    Blocks(4);
    Ticks(2);
    ASSERT_FLOAT_EQ(Host(id), 0.2f);
    // The host's edit: the controller has its value, the processor not yet.
    mHost.SetValueOtherwise(id, 0.5f);
    mData->ExpectHostEdit(id, 0.5f);
    Blocks(4);
    Ticks(2);
    EXPECT_FLOAT_EQ(Host(id), 0.5f) << "a value read before the processor had the edit would undo it";
    // Told before the host handed it on, the edit reaches the processor through the queue (its
    // hand-over is the host's copy): once the processor has it, its values count again, and its
    // value is the edit's.
    mChanges.Add(id, 0.5f);
    Blocks(4);
    Ticks(2);
    EXPECT_FLOAT_EQ(Processor(id), 0.5f);
    EXPECT_FLOAT_EQ(Host(id), 0.5f) << "the processor's value, read again after the acknowledgement";
    // A later value of the processor's own is read again.
    Push(id, 0.2f);
    Blocks(4);
    Ticks(2);
    EXPECT_FLOAT_EQ(Host(id), 0.2f) << "the processor's value, read again after the acknowledgement";
}

// The engine values and a block's output reach the parameters by two roads: a read made before
// a block may be delivered after that block's output. The processor derived the block's value of
// a layer from the host's edit of the panel's current value, which no edit of the layer stands
// for: the older read must not set the layer back.
TEST_F(HostingEndToEndTest, AReadMadeBeforeABlockAndDeliveredAfterItsOutputSetsNothingBack)
{
    ASSERT_TRUE(Start());
    const uint32_t k = 24; // Steiner_Cutoff
    const uint32_t layer = kFirstA + k;
    Push(kFirstA + k, 0.5f);
    Push(kFirstB + k, 0.5f);
    Blocks(6); // past the hold-off: an edit of the current value moves the layers
    Ticks(2);
    const float before = Host(layer);
    ASSERT_FLOAT_EQ(before, Processor(layer));
    // The controller asks for the layer again (a value set otherwise), so the next read has it.
    mManager->RequestEngineValue(layer);
    // While a tick delivers the engine values the audio thread runs two blocks: one whose read
    // of the values is due, then one that takes the host's edit of the current value.
    bool ran = false;
    mHost.mWhileDelivering = [&] {
        if (std::exchange(ran, true))
            return;
        TestHostBlock reading(1400); // beyond the read-back period
        ASSERT_TRUE(mMixer->Process(reading.data, mRunState));
        TestHostBlock editing(64);
        editing.changes.Add(kFirstCurrent + k, 0.9f);
        ASSERT_TRUE(mMixer->Process(editing.data, mRunState));
    };
    Ticks();
    ASSERT_TRUE(ran);
    const float moved = Processor(layer);
    ASSERT_GT(moved, before);
    EXPECT_FLOAT_EQ(Host(layer), moved) << "the editing block's output";
    Ticks();
    EXPECT_FLOAT_EQ(Host(layer), moved) << "the read made before that block came last";
    Blocks(4);
    Ticks(2);
    EXPECT_FLOAT_EQ(Host(layer), moved);
}

// The host's edit of a panel's current value reaches the processor in a block and the controller
// by the host's tell, in either order and with blocks between them (the tell lags on the
// controller's thread), and a later block moves the morph so that the processor derives the
// current value from a layer. Once the tell and the blocks' output are in, the controller holds
// what the processor holds, though no later block derives it again: the derived value is the
// edit's own when the processor had the edit, and dropped when it was derived before.
TEST_F(HostingEndToEndTest, AValueDerivedAfterTheHostsHandOverIsTakenWhenTheTellComesLater)
{
    ASSERT_TRUE(Start());
    enum Step
    {
        kHand,   // a block in which the host hands the processor its edit of the current value
        kDerive, // a block in which the host moves the morph to B: the current value is derived
        kTell,   // the host's tell of its edit reaches the controller
        kTick,   // the message thread takes the processor's output
    };
    const struct
    {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"handed, derived from, then told", {kHand, kDerive, kTell, kTick}},
        {"handed, its output taken, derived from, then told", {kHand, kTick, kDerive, kTell, kTick}},
        {"handed, told, then derived from", {kHand, kTell, kDerive, kTick}},
        {"told, handed, then derived from", {kTell, kHand, kDerive, kTick}},
        {"derived before the hand-over, then told", {kDerive, kHand, kTell, kTick}},
    };
    constexpr float kEdited = 0.5f;
    uint32_t k = 20;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ++k;
        const uint32_t current = kFirstCurrent + k;
        // B at its maximum, the morph at A, past the hold-off after the layers' write.
        Push(kMorphIndex, 0.0f);
        Push(kFirstA + k, 0.2f);
        Push(kFirstB + k, 1.0f);
        Blocks(6);
        Ticks(2);
        ASSERT_FLOAT_EQ(Host(current), Processor(current));
        for (const Step step : c.steps)
        {
            switch (step)
            {
            case kHand: mChanges.Add(current, kEdited); Blocks(1); break;
            case kDerive: mChanges.Add(kMorphIndex, 1.0f); Blocks(1); break;
            case kTell:
                mHost.SetValueOtherwise(current, kEdited);
                mData->ExpectHostEdit(current, kEdited);
                break;
            case kTick: Ticks(2); break;
            }
        }
        EXPECT_FLOAT_EQ(Host(current), Processor(current));
    }
}

TEST_F(HostingEndToEndTest, InactiveProcessorReadBackDoesNotOverwriteParameters)
{
    ASSERT_TRUE(Start());
    Push(kFirstA + 5, 0.6f);
    Blocks(1);
    Ticks();
    Push(kInstanceStateIndex, 0.0f); // another plug-in instance is the active one now
    mHost.mValues[5] = 0.9f;
    Blocks(4);
    Ticks(2);
    EXPECT_FLOAT_EQ(Host(5), 0.9f);
}

TEST_F(HostingEndToEndTest, LibraryPathsLeavingTheInstallationAreRefused)
{
    const std::string outside = (mFolder / "libquartonyxeditorProcessor.so").string();
    for (const std::string& path : {outside, std::string("../libquartonyxeditorProcessor.so"),
                                    std::string("sub/../../libquartonyxeditorProcessor.so"), std::string("~/lib.so")})
    {
        ProcessorDescriptors::DestroyInstance();
        mMixer.reset();
        mData.reset();
        mManager.reset();
        EXPECT_FALSE(Start(path)) << path;
        EXPECT_EQ(mManager->GetHandler(0), nullptr) << path;
    }
    EXPECT_TRUE(mLog.Contains("refused library path outside the plug-in's folders"));
}

TEST_F(HostingEndToEndTest, BlocksAboveTheLimitAreRefused)
{
    ASSERT_TRUE(Start());
    TestHostBlock big(4097);
    HostingTest::AudioThreadWatch::Counts taken;
    {
        HostingTest::AudioThreadWatch watch;
        EXPECT_FALSE(mMixer->Process(big.data, mRunState));
        taken = watch.Taken();
    }
    EXPECT_EQ(taken.allocations, 0) << "refused without a word on the audio thread";
    EXPECT_EQ(taken.locks, 0);
    Ticks();
    EXPECT_TRUE(mLog.Contains("Audio side: 1 host block(s) longer than the mixer's buffers: not rendered")) << mLog.All();
    TestHostBlock largest(4096);
    EXPECT_TRUE(mMixer->Process(largest.data, mRunState));
}

// The processor load is shown every half second of audio: the block that has it owes the
// message thread no delivery (its slot's output flag stays lowered), and the next tick shows it.
TEST_F(HostingEndToEndTest, ProcessorLoadIsPublishedEveryHalfSecondOfAudio)
{
    ASSERT_TRUE(Start());
    const uint32_t cpu = 0x80000000u | 7; // an internal parameter of slot 0
    mMixer->SetCpuParamId(static_cast<int32_t>(cpu));
    mHost.mValues[cpu] = -1.0f;
    Blocks(43); // 43 x 512 < 22050
    Ticks();
    EXPECT_FLOAT_EQ(Host(cpu), -1.0f);
    SlotProcessData& slot = mData->GetSlotData(0);
    ASSERT_FALSE(slot.mOutputPending.load());
    Blocks(1);
    EXPECT_TRUE(slot.HoldsOutput());
    EXPECT_FALSE(slot.mOutputPending.load()) << "the load would make its block wait for the delivery";
    Ticks();
    EXPECT_GE(Host(cpu), 0.0f);
}

TEST_F(HostingEndToEndTest, PerformanceMeasuresAreNamedAfterTheSampleRate)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(Korvane::PerfLogger::GetInstance()->GetName(), "process@44100");
    mMixer->SetSampleRate(0, false, 48000.75f);
    EXPECT_EQ(Korvane::PerfLogger::GetInstance()->GetName(), "process@48000");
    EXPECT_EQ(mMixer->GetReadBackPeriod(), 1440u);
}

TEST_F(HostingEndToEndTest, MappedTargetsFollowEveryPointOfAHostChange)
{
    ASSERT_TRUE(Start());
    HalfAndRestMapping mapping;
    mData->SetUp(&mHost, mManager.get(), nullptr, &mapping);
    InstrumentParamDescArray::GetDescriptors(48).mVstParamDescriptors[kFirstA + 1].mMappingFlags =
        kMappable | kIsMappingParam;

    mChanges.mQueues.emplace_back(kFirstA + 1, std::vector<std::pair<int32_t, double>> {{0, 0.2}, {100, 0.6}});
    Blocks(1);
    EXPECT_FLOAT_EQ(Processor(kFirstA + 1), 0.6f);
    EXPECT_FLOAT_EQ(Processor(kFirstA + 2), 0.3f);
    EXPECT_FLOAT_EQ(Processor(kFirstB + 3), 0.4f);
    EXPECT_EQ(mapping.mCacheFills, 1);

    // The cache entry lives until the mapping manager asks for a reset.
    mChanges.Add(kFirstA + 1, 0.8f);
    Blocks(1);
    EXPECT_FLOAT_EQ(Processor(kFirstA + 2), 0.4f);
    EXPECT_EQ(mapping.mCacheFills, 1);
    mapping.RequestReset();
    mChanges.Add(kFirstA + 1, 0.4f);
    Blocks(1);
    EXPECT_FLOAT_EQ(Processor(kFirstB + 3), 0.6f);
    EXPECT_EQ(mapping.mCacheFills, 2);
    // A changed target drops them too.
    mapping.MarkTargetChanged();
    mChanges.Add(kFirstA + 1, 0.4f);
    Blocks(1);
    EXPECT_EQ(mapping.mCacheFills, 3);
    EXPECT_FALSE(mapping.TakeMappingChanged()) << "the audio side took the flag";

    // A plain parameter moves no target.
    mChanges.Add(kFirstA + 5, 0.9f);
    Blocks(1);
    EXPECT_FLOAT_EQ(Processor(kFirstA + 2), 0.2f);
}

// The reset request lies where its owner placed it: a request made before the placement is
// carried there, and a block takes each one from there, once.
TEST_F(HostingEndToEndTest, AResetRequestPlacedByItsOwnerIsTakenByTheBlockFromThere)
{
    ASSERT_TRUE(Start());
    HalfAndRestMapping mapping;
    std::atomic<uint8_t> placed {0};
    mapping.RequestReset();
    mapping.PlaceResetRequest(placed);
    EXPECT_EQ(&mapping.ResetRequestFlag(), &placed);
    EXPECT_EQ(placed.load(), 1) << "the request made before was carried over";
    mData->SetUp(&mHost, mManager.get(), nullptr, &mapping);
    InstrumentParamDescArray::GetDescriptors(48).mVstParamDescriptors[kFirstA + 1].mMappingFlags =
        kMappable | kIsMappingParam;

    mChanges.Add(kFirstA + 1, 0.2f);
    Blocks(1);
    EXPECT_EQ(placed.load(), 0) << "the block took it";
    EXPECT_EQ(mapping.mCacheFills, 1);
    mChanges.Add(kFirstA + 1, 0.8f);
    Blocks(1);
    EXPECT_EQ(mapping.mCacheFills, 1) << "taken once";
    mapping.RequestReset();
    EXPECT_EQ(placed.load(), 1);
    mChanges.Add(kFirstA + 1, 0.4f);
    Blocks(1);
    EXPECT_EQ(placed.load(), 0);
    EXPECT_EQ(mapping.mCacheFills, 2);
}

TEST_F(HostingEndToEndTest, MappedTargetsThatDoNotFitAreDroppedForTheWholeChange)
{
    ASSERT_TRUE(Start());
    HalfAndRestMapping mapping;
    mData->SetUp(&mHost, mManager.get(), nullptr, &mapping);
    InstrumentParamDescArray::GetDescriptors(48).mVstParamDescriptors[kFirstA + 1].mMappingFlags =
        kMappable | kIsMappingParam;
    mHost.mProcessing = true;
    // The block's list full but for three places: the queue's edits, then the host's points.
    const std::size_t queued = mData->GetSlotData(0).mParamInputQueue.kCapacity;
    for (std::size_t i = 0; i < queued; ++i)
        ASSERT_TRUE(Push(kFirstA + 9, 0.5f));
    const std::size_t points = SlotProcessData::kParamInputListSize - 3 - queued;
    mChanges.mQueues.emplace_back(kFirstA + 9, std::vector<std::pair<int32_t, double>>(points, {0, 0.5}));
    // Two points and two targets of this slot need four places; two are left after the source.
    mChanges.mQueues.emplace_back(kFirstA + 1, std::vector<std::pair<int32_t, double>> {{0, 0.2}, {100, 0.6}});
    Blocks(1);
    EXPECT_GE(mManager->GetAudioSideCounts().Get(AudioSideCounts::kInputListFull), 1u);
    Ticks();
    EXPECT_TRUE(mLog.Contains("past a block's full input list: dropped")) << mLog.All();
    EXPECT_FLOAT_EQ(Processor(kFirstA + 1), 0.6f);
    EXPECT_FLOAT_EQ(Processor(kFirstA + 2), 0.0f);
    EXPECT_FLOAT_EQ(Processor(kFirstB + 3), 0.0f);
}

TEST_F(HostingEndToEndTest, TransferHookFramesTheValuesSent)
{
    ASSERT_TRUE(Start());
    mHost.mValues[kMorphIndex] = 0.25f;
    HookRecord seen {mManager->GetHandler(0), kMorphIndex, {}};
    PlugInsManager::SendHook hook = RecordingHook(seen);
    EXPECT_TRUE(mManager->SendSlotParametersToEngine(0, 48, true, hook));
    EXPECT_EQ(seen.mValues, (std::vector<float> {0.0f, 0.0f, 0.25f}));

    hook.mPresent = false;
    seen.mValues.clear();
    EXPECT_TRUE(mManager->SendSlotParametersToEngine(0, 48, true, hook));
    EXPECT_TRUE(seen.mValues.empty());
}

TEST_F(HostingEndToEndTest, AnInternalPresetLoadingParameterFramesTheTransferWhateverItsIndexAndSlot)
{
    ASSERT_TRUE(Start());
    // The preset-loading parameter as an internal one of the instrument, at index `index`: the
    // processor sees it at 1 while the values go (the hook runs then) and at 0 after them.
    ParameterDescriptors& table = InstrumentParamDescArray::GetDescriptors(48);
    HookRecord seen {mManager->GetHandler(0), kPresetLoadingIndex, {}};
    const PlugInsManager::SendHook hook = RecordingHook(seen);
    for (const uint32_t index : {0u, 1u, 470u, 999u})
    {
        while (table.mInternalParamDescriptors.size() < index)
        {
            ParamDescriptor filler;
            filler.mName = "Internal " + std::to_string(table.mInternalParamDescriptors.size());
            table.AddDescriptor(ParameterDescriptors::Target::kInternal, filler,
                                static_cast<uint32_t>(table.mInternalParamDescriptors.size()) | InternalParamIds::kInternalFlag);
        }
        ParamDescriptor loading;
        loading.mName = "Preset Loading " + std::to_string(index);
        loading.mProcessorInstance = 0;
        loading.mProcessorParamName = "PresetLoading";
        table.AddDescriptor(ParameterDescriptors::Target::kInternal, loading, index | InternalParamIds::kInternalFlag);
        // Every slot's id of it: the slot and the internal flag come off before the look-up.
        for (uint32_t slot = 0; slot < 3; ++slot)
        {
            SCOPED_TRACE("internal index " + std::to_string(index) + ", slot " + std::to_string(slot));
            mHost.mReserved["PresetLoading"] = InternalParamIds::MakeSlotId(index | InternalParamIds::kInternalFlag, slot);
            seen.mValues.clear();
            mLog.Clear();
            EXPECT_TRUE(mManager->SendSlotParametersToEngine(0, 48, true, hook));
            ASSERT_FALSE(seen.mValues.empty());
            EXPECT_FLOAT_EQ(seen.mValues.front(), 1.0f);
            EXPECT_FLOAT_EQ(Processor(kPresetLoadingIndex), 0.0f);
            EXPECT_FALSE(mLog.Contains("out of range internal param idx")) << mLog.All();
        }
    }
}

TEST_F(HostingEndToEndTest, ControllerHandledChangesAreRedirectedWhilePropagationIsAllowed)
{
    ASSERT_TRUE(Start());
    ParamMappingMgr mapping;
    mData->SetUp(&mHost, mManager.get(), nullptr, &mapping);
    mHost.mRedirect = std::make_pair(kFirstA + 6, kFirstA + 7);
    mChanges.Add(kFirstA + 6, 0.3f);
    Blocks(1);
    EXPECT_FLOAT_EQ(Processor(kFirstA + 6), 0.3f);
    EXPECT_FLOAT_EQ(Processor(kFirstA + 7), 0.7f);

    mapping.SetPropagationStop(1, true);
    mChanges.Add(kFirstA + 6, 0.1f);
    Blocks(1);
    EXPECT_FLOAT_EQ(Processor(kFirstA + 6), 0.1f);
    EXPECT_FLOAT_EQ(Processor(kFirstA + 7), 0.7f);
}

TEST_F(HostingEndToEndTest, ParametersOnlyBlocksReachTheProcessorAndComeBack)
{
    ASSERT_TRUE(Start());
    HostingTest::TestParameterChanges changes;
    changes.Add(kFirstA + 9, 0.8f);
    mMixer->ProcessParametersOnly(&changes);
    EXPECT_FLOAT_EQ(Processor(kFirstA + 9), 0.8f);
    Ticks();
    EXPECT_FLOAT_EQ(Host(kFirstCurrent + 9), 1.0f);
}

TEST_F(HostingEndToEndTest, DirectHandOverWaitsForTheSlotLockWord)
{
    ASSERT_TRUE(Start());
    mHost.mProcessing = false;
    SlotLockWord& word = mManager->GetLockWord(PlugInsManager::SlotList::kMain, 0);
    ASSERT_TRUE(word.TryTakeForAudio()); // a block is running the slot
    std::thread controller([this] { Push(kFirstA + 2, 0.9f); });
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!word.IsWaiting() && std::chrono::steady_clock::now() < bound)
        std::this_thread::yield();
    EXPECT_TRUE(word.IsWaiting()) << "the hand-over did not wait for the word within 10 s";
    EXPECT_FLOAT_EQ(Processor(kFirstA + 2), 0.0f); // not handed over while the block runs
    word.ReleaseFromAudio();
    controller.join();
    EXPECT_FLOAT_EQ(Processor(kFirstA + 2), 0.9f);
    EXPECT_EQ(word.Get(), SlotLockWord::kFree);
}

// A block that does not end (a stalled host, a debugger) keeps the slot's word past the
// controller's bound: a change that waited for it touches nothing of the slot. An edit is queued
// for the slot instead and reaches the processor once the block has given the slot back; a whole
// transfer of the slot's values is refused, for its caller to make again.
TEST_F(HostingEndToEndTest, AChangeThatCannotTakeTheSlotFromABlockThatDoesNotEndLeavesItAlone)
{
    struct Case
    {
        const char* change;
        bool queued; ///< reaches the processor once the block is over
    };
    for (const Case& c : {Case {"an edit handed straight", true}, Case {"the slot's values sent", false}})
    {
        SCOPED_TRACE(c.change);
        ASSERT_TRUE(Start());
        mHost.mProcessing = false;
        const uint32_t a = kFirstA + 3;
        ASSERT_TRUE(Push(a, 0.25f));
        ASSERT_FLOAT_EQ(Processor(a), 0.25f);
        SlotLockWord& word = mManager->GetLockWord(PlugInsManager::SlotList::kMain, 0);
        word.SetControllerWait(std::chrono::milliseconds(20));
        ASSERT_TRUE(word.TryTakeForAudio()); // the block that does not end
        int hookRuns = 0;
        PlugInsManager::SendHook hook;
        hook.mFunction = [](void* runs) { ++*static_cast<int*>(runs); };
        hook.mArgument = &hookRuns;
        hook.mPresent = true;
        if (c.queued)
            EXPECT_TRUE(Push(a, 0.75f)) << "queued for the slot";
        else
            EXPECT_FALSE(mManager->SendSlotParametersToEngine(0, 48, true, hook));
        EXPECT_EQ(hookRuns, 0) << "nothing of the transfer ran";
        EXPECT_EQ(word.Get(), SlotLockWord::kAudio);
        word.ReleaseFromAudio();
        EXPECT_FLOAT_EQ(Processor(a), 0.25f) << "the processor was used while the block held it";
        Ticks();
        EXPECT_FLOAT_EQ(Processor(a), c.queued ? 0.75f : 0.25f);
        EXPECT_EQ(word.Get(), SlotLockWord::kFree);
        TearDown();
        SetUp();
    }
}

// The main processor is placed in slot 0 as the libraries load; a block holding the slot's word
// past the controller's bound keeps it out rather than replaced under the block.
TEST_F(HostingEndToEndTest, TheMainProcessorIsNotPlacedInASlotABlockHolds)
{
    ProcessorDescriptors::GetInstance()->AddDescriptor("./libquartonyxeditorProcessor.so", "QuartonyxEditor", true);
    mManager = std::make_unique<PlugInsManager>();
    mHost.mManager = mManager.get();
    ASSERT_TRUE(mManager->Init(&mHost));
    SlotLockWord& word = mManager->GetLockWord(PlugInsManager::SlotList::kMain, 0);
    word.SetControllerWait(std::chrono::milliseconds(20));
    ASSERT_TRUE(word.TryTakeForAudio()); // the block that does not end
    EXPECT_FALSE(mManager->LoadPlugInsFactories());
    EXPECT_EQ(mManager->GetSlot(PlugInsManager::SlotList::kMain, 0).mHandler, nullptr);
    EXPECT_EQ(word.Get(), SlotLockWord::kAudio);
    word.ReleaseFromAudio();
    EXPECT_TRUE(mLog.Contains("The main processor is not placed in slot 0 while a block holds it")) << mLog.All();
}

// A host that processes but runs no blocks (a test host before its first play, a stopped
// transport): the queued edits reach the processor from the message thread, acknowledged; a
// block holding the slot keeps them for itself, and the tick after a block leaves them to the
// host's next block.
TEST_F(HostingEndToEndTest, QueuedEditsReachTheProcessorWhileTheHostRunsNoBlocks)
{
    ASSERT_TRUE(Start());
    mHost.mProcessing = true;
    ParamEditStamps& stamps = mManager->GetEditStamps();
    const uint32_t k = 11;
    const uint32_t a = kFirstA + k;
    auto acknowledged = [&] { return !stamps.IsSuperseded(a, stamps.Applied(a)); };
    auto tickUntilAcknowledged = [&] {
        for (int tick = 0; tick < 3 && !acknowledged(); ++tick)
            Ticks();
        return acknowledged();
    };
    ASSERT_TRUE(Push(a, 0.8f));
    EXPECT_FALSE(acknowledged()) << "queued for the processor";
    EXPECT_TRUE(tickUntilAcknowledged());
    EXPECT_FLOAT_EQ(Processor(a), 0.8f);
    // What the processor derives goes back with the host's next block, which hands it the
    // host's own values first: a value derived without them would undo the host's.
    Ticks();
    EXPECT_NE(Host(kFirstCurrent + k), 1.0f);
    Blocks(1);
    Ticks();
    EXPECT_FLOAT_EQ(Host(kFirstCurrent + k), 1.0f) << "the processor's output came back";

    SlotLockWord& word = mManager->GetLockWord(PlugInsManager::SlotList::kMain, 0);
    ASSERT_TRUE(word.TryTakeForAudio()); // a block runs the slot
    ASSERT_TRUE(Push(a, 0.3f));
    Ticks(3);
    EXPECT_FLOAT_EQ(Processor(a), 0.8f) << "not handed over while a block holds the slot";
    EXPECT_FALSE(acknowledged());
    word.ReleaseFromAudio();
    EXPECT_TRUE(tickUntilAcknowledged());
    EXPECT_FLOAT_EQ(Processor(a), 0.3f);

    // A block since the last tick: the host plays, its next block takes the edit.
    Blocks(1);
    ASSERT_TRUE(Push(a, 0.6f));
    Ticks();
    EXPECT_FLOAT_EQ(Processor(a), 0.3f);
    Ticks();
    EXPECT_FLOAT_EQ(Processor(a), 0.6f) << "no block came since: handed over";
    EXPECT_EQ(word.Get(), SlotLockWord::kFree);
}

// A host that processes but runs no blocks for a while, and a message thread too busy to tick
// meanwhile: the edits outgrow the parameter queue, yet whoever takes them next (the host's next
// block, the tick's hand-over, blocks of a host thread that come while the queue overflows) leaves
// every parameter at the host's last value, that edit acknowledged, and nothing is refused.
TEST_F(HostingEndToEndTest, EditsBeyondTheQueuesRoomLeaveEveryParameterAtItsLastValue)
{
    enum class TakenBy
    {
        kNextBlock,
        kTick,
        kBlocksMeanwhile
    };
    const uint32_t params = 2 * kPanelCount; // layers A and B
    auto valueOf = [](uint32_t round, uint32_t id) { return 0.05f + 0.1f * static_cast<float>((round * 3 + id) % 10); };
    for (const TakenBy takenBy : {TakenBy::kNextBlock, TakenBy::kTick, TakenBy::kBlocksMeanwhile})
    {
        SCOPED_TRACE(static_cast<int>(takenBy));
        ASSERT_TRUE(Start());
        mHost.mProcessing = true;
        const std::size_t capacity = mData->GetSlotData(0).mParamInputQueue.kCapacity;
        const uint32_t blocksMeanwhile = takenBy == TakenBy::kBlocksMeanwhile ? 3 : 0;
        const uint32_t rounds = (blocksMeanwhile + 1) * (static_cast<uint32_t>(capacity / params) + 2);
        // Each block of the host thread starts once the queue has overflowed again since the last.
        std::atomic<std::size_t> pushed {0};
        std::atomic<bool> stop {false};
        QnxTest::JoinedThread host([&] {
            for (uint32_t b = 0; b < blocksMeanwhile && !stop.load(); ++b)
            {
                while (pushed.load() < (b + 1) * (capacity + params) && !stop.load())
                    std::this_thread::yield();
                TestHostBlock block(64);
                mMixer->Process(block.data, mRunState);
            }
        }, [&] { stop = true; });
        int refused = 0;
        for (uint32_t round = 0; round < rounds; ++round)
            for (uint32_t id = kFirstA; id < kFirstA + params; ++id, ++pushed)
                refused += Push(id, valueOf(round, id)) ? 0 : 1;
        host.Join();
        EXPECT_EQ(refused, 0);
        if (takenBy == TakenBy::kTick)
            Ticks();
        else
            Blocks(1);
        ParamEditStamps& stamps = mManager->GetEditStamps();
        for (uint32_t id = kFirstA; id < kFirstA + params; ++id)
        {
            EXPECT_FLOAT_EQ(Processor(id), valueOf(rounds - 1, id)) << "parameter " << id;
            EXPECT_FALSE(stamps.IsSuperseded(id, stamps.Applied(id))) << "parameter " << id;
        }
        EXPECT_FALSE(mLog.Contains("Push failed")) << "an edit was dropped";
        TearDown();
        SetUp();
    }
}

// A message thread too busy to tick while the host's blocks change every layer: the processor's
// output outgrows the slot's output queue, which takes no more of it until a tick has drained it.
// The host then stops before a periodic read-back: once the ticks have run, the parameters hold
// what the processor holds, and every value left off the queue is counted.
TEST_F(HostingEndToEndTest, OutputPastAFullQueueLeavesNoParameterBehindTheProcessor)
{
    ASSERT_TRUE(Start());
    mHost.mProcessing = true;
    const std::size_t capacity = mData->GetSlotData(0).mParamOutputQueue.kCapacity;
    // Two derived values (morphed, current) per record and block, in more blocks than the queue
    // holds, whose samples stay short of the read-back period.
    const uint32_t blocks = static_cast<uint32_t>(capacity / (2 * kPanelCount)) + 10;
    constexpr int32_t kFrames = 32;
    ASSERT_LT(blocks * kFrames, mMixer->GetReadBackPeriod());
    for (uint32_t b = 0; b < blocks; ++b)
    {
        TestHostBlock block(kFrames);
        for (uint32_t k = 0; k < kPanelCount; ++k)
            block.changes.Add(kFirstA + k, 0.05f + 0.9f * static_cast<float>((b * 7 + k) % 19) / 18.0f);
        ASSERT_TRUE(mMixer->Process(block.data, mRunState));
    }
    ASSERT_TRUE(mData->IsOutputOverflowed(0)) << "no overflow: no case";
    EXPECT_GT(mData->GetAudioSideCounts().Get(AudioSideCounts::kOutputQueueFull), 2 * kPanelCount)
        << "every value left off the queue counts";
    Ticks(static_cast<int>(capacity / 512) + 2);
    EXPECT_FALSE(mData->IsOutputOverflowed(0));
    int behind = 0;
    for (uint32_t k = 0; k < kPanelCount; ++k)
        for (const uint32_t id : {kFirstMorphed + k, kFirstCurrent + k})
            if (std::fabs(Host(id) - Processor(id)) > 1e-6f && ++behind <= 3)
                ADD_FAILURE() << "parameter " << id << " holds " << Host(id) << ", the processor " << Processor(id);
    EXPECT_EQ(behind, 0) << "parameters behind the processor";
}

// The hand-over and the audio thread never own the slot at once: the processor's values do not
// move while a block holds the slot, whatever the message thread hands over meanwhile, and a host
// whose blocks start while edits are handed over ends with the latest edit applied. The first
// block holds the slot over more ticks than the edit queue has room for, as a block preempted
// on a loaded machine does.
TEST_F(HostingEndToEndTest, AHostStartingBlocksMeanwhileNeverSharesTheSlotWithTheHandOver)
{
    ASSERT_TRUE(Start());
    mHost.mProcessing = true;
    const uint32_t a = kFirstA + 12;
    PlugInHandler* handler = mManager->GetHandler(0);
    ASSERT_NE(handler, nullptr);
    SlotLockWord& word = mManager->GetLockWord(PlugInsManager::SlotList::kMain, 0);
    std::atomic<bool> stop {false};
    std::atomic<int> holds {0};
    std::atomic<int> movedWhileHeld {0};
    std::atomic<int> ticks {0};
    const int longHoldTicks = static_cast<int>(mData->GetSlotData(0).mParamInputQueue.kCapacity) + 100;
    QnxTest::JoinedThread audio([&] {
        while (!stop.load())
        {
            if (!word.TryTakeForAudio())
                continue;
            float before = -1.0f;
            handler->GetParameterValue(a, &before);
            if (holds.fetch_add(1) == 0)
                for (const int from = ticks.load(); ticks.load() - from < longHoldTicks && !stop.load();)
                    std::this_thread::yield();
            for (int i = 0; i < 2000; ++i)
                std::atomic_signal_fence(std::memory_order_seq_cst);
            float after = -2.0f;
            handler->GetParameterValue(a, &after);
            if (after != before)
                ++movedWhileHeld;
            word.ReleaseFromAudio();
        }
    }, [&] { stop = true; });
    ParamEditStamps& stamps = mManager->GetEditStamps();
    auto acknowledged = [&] { return !stamps.IsSuperseded(a, stamps.Applied(a)); };
    float last = 0.0f;
    int pushed = 0;
    int handedOver = 0;
    // The loop ends as soon as it has seen enough of each; the bound is for a machine so loaded
    // that the two threads rarely meet (55 hand-overs in 10 s were seen beside a full build).
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while ((pushed < 400 || holds.load() < 100 || handedOver < 100) && std::chrono::steady_clock::now() < end)
    {
        // One edit on its way at a time: a tick meeting the slot held keeps the edit queued, and
        // the audio side may hold it for a whole time slice of the message thread (one processor,
        // a loaded machine), in which a push at every tick would fill the queue.
        if (acknowledged())
        {
            last = 0.05f + 0.1f * static_cast<float>(pushed++ % 10);
            ASSERT_TRUE(Push(a, last));
        }
        float now = -1.0f;
        Ticks();
        ++ticks;
        if (word.TryTakeForController())
        {
            handler->GetParameterValue(a, &now);
            word.ReleaseFromController();
            handedOver += now == last ? 1 : 0;
        }
    }
    audio.Join();
    EXPECT_GE(holds.load(), 100);
    EXPECT_GE(handedOver, 100);
    EXPECT_EQ(movedWhileHeld.load(), 0);
    Ticks(2);
    EXPECT_FLOAT_EQ(Processor(a), last);

    // Real blocks on a host thread while the message thread edits and ticks.
    QnxTest::JoinedThread host([&] {
        for (int i = 0; i < 200; ++i)
        {
            TestHostBlock block(64);
            mMixer->Process(block.data, mRunState);
        }
    });
    for (int i = 0; i < 200; ++i)
    {
        last = 0.1f * static_cast<float>(i % 10);
        ASSERT_TRUE(Push(a, last));
        Ticks();
    }
    host.Join();
    Ticks(3);
    EXPECT_FLOAT_EQ(Processor(a), last);
    EXPECT_FALSE(mManager->GetEditStamps().IsSuperseded(a, mManager->GetEditStamps().Applied(a)));
    EXPECT_EQ(word.Get(), SlotLockWord::kFree);
}

TEST_F(HostingEndToEndTest, AnInstanceThatFailedDoesNotStayInItsSlot)
{
    std::filesystem::copy_file(QNX_FAILING_PROCESSOR_LIBRARY, mFolder / "libfailing.so");
    EXPECT_FALSE(Start("libfailing.so"));
    EXPECT_TRUE(mLog.Contains("could not init the engine Failing"));
    ProcessorSlot& slot = mManager->GetSlot(PlugInsManager::SlotList::kMain, 0);
    EXPECT_EQ(slot.mHandler, nullptr);
    EXPECT_EQ(slot.mProcessorId, -1);
    // The next placement tries again instead of keeping a dead instance.
    mLog.Clear();
    EXPECT_FALSE(mManager->PutProcessorInstanceInSlot(slot, 0, 48));
    EXPECT_TRUE(mLog.Contains("could not init the engine Failing"));
    TestHostBlock block(256);
    EXPECT_FALSE(mMixer->Process(block.data, mRunState));
}

namespace
{
class HostingManagerTest : public HostingEndToEndTest
{
protected:
    /// Two processors of the same library: the main one and a part processor; three slots.
    bool StartTwo()
    {
        ProcessorDescriptors::GetInstance()->AddDescriptor("libquartonyxeditorProcessor.so", "QuartonyxEditor", true);
        ProcessorDescriptors::GetInstance()->AddDescriptor("libquartonyxeditorProcessor.so", "Part", false);
        return Start("libquartonyxeditorProcessor.so", false);
    }
    ProcessorSlot& Main(uint32_t slot) { return mManager->GetSlot(PlugInsManager::SlotList::kMain, slot); }
};
} // namespace

TEST_F(HostingManagerTest, SlotCountFollowsTheNumberOfProcessors)
{
    PlugInsManager none;
    EXPECT_TRUE(none.Init(&mHost));
    EXPECT_TRUE(none.LoadPlugInsFactories());
    EXPECT_EQ(none.GetSlotCount(), 3u);
    ASSERT_TRUE(StartTwo());
    EXPECT_EQ(mManager->GetSlotCount(), 3u);
    EXPECT_NE(mManager->GetHandler(0), nullptr);
    EXPECT_EQ(mManager->GetHandler(1), nullptr);
    EXPECT_TRUE(mManager->LoadPlugInsFactories());
    EXPECT_TRUE(mLog.Contains("Plugins already loaded, no need to reload"));
}

TEST_F(HostingManagerTest, BadDescriptorTableIsRefused)
{
    ProcessorDescriptors::GetInstance()->AddDescriptor("libquartonyxeditorProcessor.so", "", true);
    PlugInsManager manager;
    EXPECT_FALSE(manager.Init(&mHost));
    EXPECT_TRUE(mLog.Contains("one of the processor is bad"));
}

TEST_F(HostingManagerTest, PlacingTheSameProcessorKeepsTheInstanceAndMinusOneEmptiesTheSlot)
{
    ASSERT_TRUE(StartTwo());
    PlugInHandler* before = mManager->GetHandler(0);
    EXPECT_TRUE(mManager->PutProcessorInstanceInSlot(Main(0), 0, 48));
    EXPECT_EQ(mManager->GetHandler(0), before);
    EXPECT_TRUE(mManager->PutProcessorInstanceInSlot(Main(1), 1, 48));
    EXPECT_NE(mManager->GetHandler(1), nullptr);
    EXPECT_TRUE(mManager->PutProcessorInstanceInSlot(Main(1), -1, 48));
    EXPECT_EQ(mManager->GetHandler(1), nullptr);
    EXPECT_EQ(Main(1).mProcessorId, -1);
}

TEST_F(HostingManagerTest, WithoutCacheOnlyTheMainProcessorIsParked)
{
    ASSERT_TRUE(StartTwo());
    mManager->SetCacheCapacity(0);
    mManager->InitEngineCache();
    ASSERT_TRUE(mManager->PutProcessorInstanceInSlot(Main(1), 1, 48));
    EXPECT_FALSE(mManager->CheckMainProcessor(std::move(Main(1))));
    EXPECT_EQ(mManager->GetCachedCount(), 0u);
    EXPECT_TRUE(mManager->CheckMainProcessor(std::move(Main(0))));
    EXPECT_EQ(mManager->GetCachedCount(), 1u);
    // Taking it back out of the cache reuses the parked instance.
    EXPECT_TRUE(mManager->PutProcessorInstanceInSlot(Main(0), 0, 48));
    EXPECT_EQ(mManager->GetCachedCount(), 0u);
    EXPECT_NE(mManager->GetHandler(0), nullptr);
}

TEST_F(HostingManagerTest, CacheIsFilledToItsLimitsOnWorkers)
{
    ASSERT_TRUE(StartTwo());
    mManager->SetCacheCapacity(6);
    mManager->SetCacheLimits(1, 3, 2); // a minimum above the maximum is lowered to it
    mManager->InitEngineCache();
    EXPECT_EQ(mManager->CountProcessorInstances(1), 2u);
    EXPECT_EQ(mManager->GetCachedCount(), 2u);
    // A slot takes one from the cache; giving it back parks it again.
    ASSERT_TRUE(mManager->PutProcessorInstanceInSlot(Main(2), 1, 48));
    EXPECT_EQ(mManager->GetCachedCount(), 1u);
    EXPECT_TRUE(mManager->CheckMainProcessor(std::move(Main(2))));
    EXPECT_EQ(mManager->GetCachedCount(), 2u);
}

TEST_F(HostingManagerTest, ThreeSlotsRenderOnTheSlotWorker)
{
    ASSERT_TRUE(StartTwo());
    ASSERT_TRUE(mManager->PutProcessorInstanceInSlot(Main(1), 1, 48));
    ASSERT_TRUE(mManager->PutProcessorInstanceInSlot(Main(2), 1, 48));
    mMixer->SetSlotThreadRunning(true);
    EXPECT_TRUE(mMixer->IsSlotThreadRunning());
    // Without the right to real-time scheduling the worker still runs, at normal priority.
    if (!mMixer->HasRealtimeWorker())
    {
        EXPECT_TRUE(mLog.Contains("real-time scheduling refused"));
    }
    const uint32_t k = 60;
    Push(kFirstA + k, 0.8f);
    Blocks(4);
    Ticks();
    EXPECT_FLOAT_EQ(Host(kFirstCurrent + k), 1.0f);
    EXPECT_TRUE(mRunState.mSlotReady[0]);
    mMixer->SetSlotThreadRunning(false);
    for (uint32_t s = 0; s < 3; ++s)
        EXPECT_EQ(mManager->GetLockWord(PlugInsManager::SlotList::kMain, s).Get(), SlotLockWord::kFree);
}

// A slot worker that is not ready after its start (descheduled, a system that does not run it):
// starting it waits only up to its bound, says so, and the worker is left to become ready.
TEST_F(HostingManagerTest, StartingASlotWorkerThatIsNotReadyEndsAtItsBound)
{
    ASSERT_TRUE(StartTwo());
    ASSERT_TRUE(mManager->PutProcessorInstanceInSlot(Main(1), 1, 48));
    std::promise<void> go;
    std::shared_future<void> released = go.get_future().share();
    mMixer->SetWorkerStartHook([released] { released.wait(); });
    mMixer->SetSlotThreadRunning(true, std::chrono::milliseconds(20));
    EXPECT_TRUE(mLog.Contains("the slot worker was not ready 20 ms after it started")) << "the wait ended unmet";
    EXPECT_TRUE(mMixer->IsSlotThreadRunning());
    go.set_value();
    mMixer->SetSlotThreadRunning(false);
}

// The worker is held inside its record (descheduled at normal priority, a processor that takes
// long): the host's audio thread does not wait for it beyond the block's own length. The record
// is silent for the block and counted; it stays the worker's (its slot's word held, nothing of it
// touched) through the blocks that meet it unfinished, and a block that finds it done gives the
// slot back.
TEST_F(HostingManagerTest, ABlockDoesNotWaitForALateSlotWorkerAndLeavesItsRecordSilent)
{
    ASSERT_TRUE(StartTwo());
    ASSERT_TRUE(mManager->PutProcessorInstanceInSlot(Main(1), 1, 48));
    ASSERT_TRUE(mManager->PutProcessorInstanceInSlot(Main(2), 1, 48));
    std::mutex lock;
    std::condition_variable changed;
    bool held = false;
    bool go = false;
    mMixer->SetWorkerHook([&] {
        std::unique_lock<std::mutex> hold(lock);
        if (held)
            return;
        held = true;
        // Bounded: the test gives it back at once after its blocks.
        changed.wait_for(hold, std::chrono::seconds(30), [&] { return go; });
    });
    mMixer->SetSlotThreadRunning(true);
    const AudioSideCounts& counts = mManager->GetAudioSideCounts();
    SlotLockWord& word = mManager->GetLockWord(PlugInsManager::SlotList::kMain, 2);
    QnxTest::JoinedThread release([] {}, [&] {
        std::lock_guard<std::mutex> hold(lock);
        go = true;
        changed.notify_all();
    });
    Blocks(1);
    EXPECT_EQ(counts.Get(AudioSideCounts::kLateSlotWorker), 1u);
    EXPECT_EQ(word.Get(), SlotLockWord::kAudio) << "the record is the worker's still";
    Blocks(2);
    EXPECT_EQ(counts.Get(AudioSideCounts::kLateSlotWorker), 1u) << "no record handed to a busy worker";
    EXPECT_FALSE(mRunState.mSlotReady[2]);
    EXPECT_EQ(word.Get(), SlotLockWord::kAudio);
    release.Join();
    // A block that finds the worker done gives its slot back (the next one may be late again on
    // a loaded machine: it is then given back by a later block).
    for (int i = 0; i < 1000 && word.Get() != SlotLockWord::kFree; ++i)
    {
        std::this_thread::yield();
        Blocks(1);
    }
    EXPECT_EQ(word.Get(), SlotLockWord::kFree);
    mLog.Clear();
    Ticks();
    EXPECT_TRUE(mLog.Contains(" block(s) of the slot worker not rendered in time: silence instead")) << mLog.All();
    mMixer->SetSlotThreadRunning(false);
    for (uint32_t s = 0; s < 3; ++s)
        EXPECT_EQ(mManager->GetLockWord(PlugInsManager::SlotList::kMain, s).Get(), SlotLockWord::kFree);
}

TEST_F(HostingEndToEndTest, MidiControllersAndPitchBendBecomeParameterValues)
{
    ParameterDescriptors& table = InstrumentParamDescArray::GetDescriptors(48);
    table.RegisterVst3ControllerParam("Modwheel", 1);
    table.RegisterVst3ControllerParam("PitchBend", 129);
    ASSERT_TRUE(Start());
    auto queue = [this](uint8_t status, uint8_t d1, uint8_t d2) {
        Korvane::Processor::EngineMidiEvent e;
        e.mMidiWord = Korvane::Processor::EngineMidiEvent::MakeWord(status, d1, d2);
        mData->GetSlotData(0).mMidiInputQueue.Push(e);
    };
    queue(0xB0, 1, 127);
    queue(0xE0, 127, 127);
    Blocks(1);
    Ticks();
    EXPECT_FLOAT_EQ(Processor(kFirstControl + 4), 1.0f);
    EXPECT_FLOAT_EQ(Processor(kFirstControl + 5), 1.0f);
    // The processor echoes a control change to its automation counterpart.
    EXPECT_FLOAT_EQ(Host(kFirstAutomation + 4), 1.0f);
    EXPECT_FLOAT_EQ(Host(kFirstAutomation + 5), 1.0f);
}

namespace
{
class CountingStatistics : public IMixerStatisticsListener
{
public:
    bool IsListening() const override { return true; }
    bool PushStatistics(const MixerStatistics& record) override
    {
        last = record;
        return ++count < 3;
    }
    MixerStatistics last;
    int count = 0;
};
} // namespace

// The warning is once per process: a test run before this one (in any order, or an earlier
// repetition) may have given it already.
TEST_F(HostingEndToEndTest, StatisticsReachTheListenerAndAFullQueueWarnsOnce)
{
    ASSERT_TRUE(Start());
    const bool warnedBefore = PlugInsMixer::HasWarnedStatisticsFull();
    CountingStatistics listener;
    mMixer->SetStatisticsListener(&listener);
    Blocks(5);
    EXPECT_EQ(listener.count, 5);
    EXPECT_EQ(listener.last.mFrameCount, 512);
    EXPECT_FLOAT_EQ(listener.last.mSampleRate, 44100.0f);
    // The active record's time is whole nanoseconds per sample: a block faster than one per
    // sample reads 0, so only its range is checked; the inactive records read 0.
    EXPECT_GE(listener.last.mTimePerSampleUs[0], 0.0f);
    EXPECT_TRUE(std::isfinite(listener.last.mTimePerSampleUs[0]));
    for (int record = 1; record < 4; ++record)
        EXPECT_FLOAT_EQ(listener.last.mTimePerSampleUs[record], 0.0f) << record;
    EXPECT_EQ(mLog.Count("PlugInsMixer: Statistics queue is full."), warnedBefore ? 0 : 1);
    EXPECT_TRUE(PlugInsMixer::HasWarnedStatisticsFull());
    mMixer->SetStatisticsListener(nullptr);
}

namespace
{
/// Listens while its flag says so; a call of IsListening would answer the opposite, so a mixer
/// that asked it instead of reading the flag shows.
class FlaggedStatistics : public IMixerStatisticsListener
{
public:
    bool IsListening() const override { return !listening.load(); }
    const std::atomic<bool>* GetListeningFlag() const override { return &listening; }
    bool PushStatistics(const MixerStatistics&) override
    {
        ++count;
        return true;
    }
    std::atomic<bool> listening {false};
    int count = 0;
};
} // namespace

TEST_F(HostingEndToEndTest, StatisticsFollowTheListenersFlagFromBlockToBlock)
{
    ASSERT_TRUE(Start());
    FlaggedStatistics listener;
    mMixer->SetStatisticsListener(&listener);
    Blocks(2);
    EXPECT_EQ(listener.count, 0);
    listener.listening = true;
    Blocks(3);
    EXPECT_EQ(listener.count, 3) << "each block after the flag rose";
    listener.listening = false;
    Blocks(2);
    EXPECT_EQ(listener.count, 3);
    mMixer->SetStatisticsListener(nullptr);
}

namespace
{
using namespace Korvane::JuceKorvaneLib;

/// Host changes of the MIDI-CC helper parameters (16 channels of 130 controllers from kHelpers on)
/// resolved through a real assignment manager.
class HostingMidiAssignmentTest : public HostingEndToEndTest
{
protected:
    static constexpr uint32_t kHelpers = 5000;

    void SetUp() override
    {
        HostingEndToEndTest::SetUp();
        InstrumentParamDescArray::GetDescriptors(48).mFirstMIDIHelper = kHelpers;
        mHost.mMidi = &mMidi;
    }
    /// Assigns (controller, channel) with a range in controller steps (0..127).
    void Assign(int32_t controller, int32_t channel, uint32_t paramId, uint8_t min = 0, uint8_t max = 127,
                bool relative = false, int32_t takeover = kTakeoverNone)
    {
        mConfig.SetName("Hosting");
        mConfig.AssignCC(controller, channel, static_cast<int32_t>(paramId), false);
        CCAssignment& slot = mConfig.ccAssignments[MidiAssignmentConfig::CCKey(controller, channel)];
        slot.min = min;
        slot.max = max;
        slot.isRelative = relative ? 1 : 0;
        slot.takeover = takeover;
        mMidi.AddMIDIConfig({"Hosting", false}, mConfig, false);
        mMidi.SelectMIDIConfig({"Hosting", false});
    }
    /// Starts the hosting with slot 0's value mirrors taken from the controller.
    bool StartSlot()
    {
        if (!Start())
            return false;
        mData->ResetSlot(0);
        return true;
    }
    static uint32_t Helper(int32_t controller, int32_t channel)
    {
        return kHelpers + static_cast<uint32_t>(channel) * 130 + static_cast<uint32_t>(controller);
    }
    /// One block with the given host changes, in the given mode and transport state.
    void Block(std::vector<std::pair<uint32_t, float>> changes, int32_t mode = Steinberg::Vst::kRealtime,
               bool withTransport = false, bool playing = false)
    {
        mHost.mProcessing = true;
        TestHostBlock block(512);
        for (const auto& [id, value] : changes)
            block.changes.Add(id, value);
        block.data.processMode = mode;
        Steinberg::Vst::ProcessContext context {};
        context.sampleRate = 44100.0;
        context.state = playing ? Steinberg::Vst::ProcessContext::kPlaying : 0;
        if (withTransport)
            block.data.processContext = &context;
        ASSERT_TRUE(mMixer->Process(block.data, mRunState));
    }

    BasicMidiAssignmentManager mMidi;
    MidiAssignmentConfig mConfig;
};
} // namespace

TEST_F(HostingMidiAssignmentTest, HelperChangesDriveTheAssignedParameterWithinItsRange)
{
    ASSERT_TRUE(StartSlot());
    Assign(74, 0, kFirstA + 3, 32, 96);
    Assign(7, 2, kFirstA + 4);
    Block({{Helper(74, 0), 0.5f}, {Helper(7, 2), 0.25f}, {Helper(75, 1), 0.9f}});
    EXPECT_FLOAT_EQ(Processor(kFirstA + 3), 32.0f / 127.0f + (64.0f / 127.0f) * 0.5f);
    EXPECT_FLOAT_EQ(Processor(kFirstA + 4), 0.25f);
    // An unassigned controller is no unknown parameter: nothing moves, nothing is counted.
    EXPECT_EQ(mManager->GetAudioSideCounts().Get(AudioSideCounts::kUnknownParam), 0u);

    // Without an assignment manager the helpers reach nobody.
    mHost.mMidi = nullptr;
    Block({{Helper(74, 0), 1.0f}});
    EXPECT_FLOAT_EQ(Processor(kFirstA + 3), 32.0f / 127.0f + (64.0f / 127.0f) * 0.5f);
}

TEST_F(HostingMidiAssignmentTest, HelpersFollowTheConfigurationAsTheControllerDoesWhateverTheLayout)
{
    ASSERT_TRUE(StartSlot());
    // A read-only layout (what the synthesizer itself sends) that knows nothing of controller 74,
    // and the configuration that gives it a parameter: the engine follows the configuration, as
    // the editor does for the same helper.
    MidiAssignmentConfig layout;
    layout.SetName("Synth");
    layout.readOnly = true;
    layout.AssignCC(20, 0, static_cast<int32_t>(kFirstA + 5), false);
    mMidi.AddMIDIConfig({"Synth", true}, layout, true);
    mMidi.SelectMIDILayout("Synth");
    Assign(74, 0, kFirstA + 3);
    int32_t editor = -1;
    float min = 0.0f, max = 1.0f;
    bool relative = false;
    int32_t takeover = 0;
    mMidi.GetCCAssignment(74, 0, false, editor, min, max, relative, takeover);
    ASSERT_EQ(editor, static_cast<int32_t>(kFirstA + 3));
    Block({{Helper(74, 0), 0.75f}});
    EXPECT_FLOAT_EQ(Processor(kFirstA + 3), 0.75f);
}

TEST_F(HostingMidiAssignmentTest, AssignedControllersMoveTheTargetsOfAMappableParameter)
{
    ASSERT_TRUE(StartSlot());
    HalfAndRestMapping mapping;
    mData->SetUp(&mHost, mManager.get(), nullptr, &mapping);
    // Mappable but not a mapping source: only a controller change propagates.
    InstrumentParamDescArray::GetDescriptors(48).mVstParamDescriptors[kFirstA + 1].mMappingFlags = kMappable;
    Assign(20, 0, kFirstA + 1);
    Block({{kFirstA + 1, 0.2f}});
    EXPECT_FLOAT_EQ(Processor(kFirstA + 2), 0.0f);
    Block({{Helper(20, 0), 0.6f}});
    EXPECT_FLOAT_EQ(Processor(kFirstA + 1), 0.6f);
    EXPECT_FLOAT_EQ(Processor(kFirstA + 2), 0.3f);
    EXPECT_FLOAT_EQ(Processor(kFirstB + 3), 0.4f);
}

TEST_F(HostingMidiAssignmentTest, RelativeControllersStepFromTheCurrentValueWithinTheRange)
{
    ASSERT_TRUE(StartSlot());
    Assign(21, 0, kFirstA + 5, 0, 127, true);
    Block({{kFirstA + 5, 0.5f}});
    Block({{Helper(21, 0), 0.6f}});
    EXPECT_NEAR(Processor(kFirstA + 5), 0.5f + (0.6f - 0.503937f), 1e-5);
    Block({{Helper(21, 0), 0.0f}});
    Block({{Helper(21, 0), 0.0f}});
    EXPECT_FLOAT_EQ(Processor(kFirstA + 5), 0.0f);
}

// A restored state moves the controller's values on the message thread, and the host hands them
// to the controller only. The relative knob steps from the restored value: the block takes the
// copy the message thread queued at the restore, reads none of the controller's values (which the
// message thread may be moving meanwhile) and allocates nothing.
TEST_F(HostingMidiAssignmentTest, ARestoredValueReachesTheNextBlockAsTheCopyQueuedAtTheRestore)
{
    ASSERT_TRUE(StartSlot());
    Assign(21, 0, kFirstA + 5, 0, 127, true);
    Block({{kFirstA + 5, 0.5f}});
    mHost.mValues[kFirstA + 5] = 0.2f; // the restore
    mData->RequestMirrorsFromValues();
    mHost.mValues[kFirstA + 5] = 0.9f; // the message thread goes on after it

    mHost.mProcessing = true;
    TestHostBlock block(512);
    block.changes.Add(Helper(21, 0), 0.6f);
    const int readsBefore = mHost.mValueReads.load();
    HostingTest::AudioThreadWatch::Counts counts;
    {
        HostingTest::AudioThreadWatch watch;
        ASSERT_TRUE(mMixer->Process(block.data, mRunState));
        counts = watch.Taken();
    }
    EXPECT_EQ(mHost.mValueReads.load(), readsBefore) << "the block read the controller's values";
    EXPECT_EQ(counts.allocations, 0);
    EXPECT_EQ(counts.releases, 0);
    EXPECT_EQ(counts.locks, 0);
    EXPECT_NEAR(Processor(kFirstA + 5), 0.2f + (0.6f - 0.503937f), 1e-5) << "stepped from the restored value";
}

TEST_F(HostingMidiAssignmentTest, HookTakeoverWaitsForTheControllerExceptOffline)
{
    ASSERT_TRUE(StartSlot());
    Assign(22, 0, kFirstA + 6, 0, 127, false, kTakeoverHook);
    Block({{kFirstA + 6, 0.5f}});
    Block({{Helper(22, 0), 0.1f}});
    Block({{Helper(22, 0), 0.2f}});
    EXPECT_FLOAT_EQ(Processor(kFirstA + 6), 0.5f);
    Block({{Helper(22, 0), 0.6f}});
    EXPECT_FLOAT_EQ(Processor(kFirstA + 6), 0.6f);

    // An offline render takes every controller value as it comes.
    Assign(23, 0, kFirstA + 7, 0, 127, false, kTakeoverHook);
    Block({{kFirstA + 7, 0.5f}}, Steinberg::Vst::kOffline);
    Block({{Helper(23, 0), 0.1f}}, Steinberg::Vst::kOffline);
    EXPECT_FLOAT_EQ(Processor(kFirstA + 7), 0.1f);
}

// The controller's own edits reach the processor through its queue, and the host's copy of
// each is not applied again; the pick-up of a controller and its relative steps start from that
// edit all the same, not from the value the mirror held before it (the knob the panel showed at
// 0.5 was caught only where it met the old value, or stepped from it).
TEST_F(HostingMidiAssignmentTest, PickUpAndRelativeStepsStartFromTheControllersPerformedEdit)
{
    ASSERT_TRUE(StartSlot());
    struct Case
    {
        const char* name;
        int32_t controller;
        uint32_t param;
        bool relative;
        int32_t takeover;
        std::vector<float> moves;
        float expected;
    };
    const std::vector<Case> cases = {
        // Hook: 0.45 then 0.55 cross the edit's 0.5 (not the old 0.2): caught at 0.55.
        {"hook", 25, kFirstA + 9, false, kTakeoverHook, {0.45f, 0.55f}, 0.55f},
        // Scale: from 0.5 with the controller going 0.6 -> 0.7: d 0.1, room 0.5 against 0.3,
        // step 0.5 x 0.1 / 0.3.
        {"scale", 26, kFirstA + 10, false, kTakeoverScale, {0.6f, 0.7f}, 0.5f + 0.5f * 0.1f / 0.3f},
        // Relative: one step up from the edit's 0.5.
        {"relative", 27, kFirstA + 11, true, kTakeoverNone, {0.6f}, 0.5f + (0.6f - 0.503937f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Assign(c.controller, 0, c.param, 0, 127, c.relative, c.takeover);
        Block({{c.param, 0.2f}});
        Perform(c.param, 0.5f);
        Block({{c.param, 0.5f}});
        ASSERT_FLOAT_EQ(Processor(c.param), 0.5f);
        for (const float move : c.moves)
            Block({{Helper(c.controller, 0), move}});
        EXPECT_NEAR(Processor(c.param), c.expected, 1e-5);
    }
}

// A MIDI learn assigns the controller whose value came in; that value (the learning turn) is no
// edit: it moves the parameter in no mode and only gives the pick-up the controller's position.
// The audio side meets it in the host's block before the learn (it then drove nothing) or after
// it: either way it takes it once, as the controller's side does, and the pick-up and the scale
// of the turns after it start from that position, the relative steps from the parameter.
TEST_F(HostingMidiAssignmentTest, TheLearningTurnCountsOnceOnTheAudioSideWhicheverComesFirst)
{
    ASSERT_TRUE(StartSlot());
    mConfig.SetName("Hosting");
    mMidi.AddMIDIConfig({"Hosting", false}, mConfig, false);
    mMidi.SelectMIDIConfig({"Hosting", false});
    struct Case
    {
        const char* name;
        uint32_t param;
        int32_t takeover; ///< the global mode
        bool relative;    ///< made relative after the learn
        float learning;
        float afterLearning;
        std::vector<std::pair<float, float>> turns; ///< position, the parameter after it
    };
    const std::vector<Case> cases = {
        // Hook from 0.5: the learning turn at 0.3 moves nothing; 0.7 crosses from it: caught.
        {"hook", kFirstA + 12, kTakeoverHook, false, 0.3f, 0.5f, {{0.7f, 0.7f}, {0.72f, 0.72f}}},
        // Scale from 0.5: 0.3 moves nothing; 0.4 then steps 0.1 x 0.8 x 0.5 / 0.6.
        {"scale", kFirstA + 13, kTakeoverScale, false, 0.3f, 0.5f, {{0.4f, 0.5f + 0.1f * 0.8f * 0.5f / 0.6f}}},
        // Hook, learnt within a step of the parameter: not caught by the learning turn; 0.6 lies
        // on the same side of 0.5 as 0.505, 0.3 crosses.
        {"hookWithinAStep", kFirstA + 17, kTakeoverHook, false, 0.505f, 0.5f, {{0.6f, 0.5f}, {0.3f, 0.3f}}},
        // No pick-up: the learning turn moves nothing either; the next turns set the parameter.
        {"none", kFirstA + 18, kTakeoverNone, false, 0.3f, 0.5f, {{0.6f, 0.6f}, {0.2f, 0.2f}}},
        // Under no pick-up, made relative after the learn: the steps go from the parameter.
        {"relative", kFirstA + 14, kTakeoverNone, true, 0.3f, 0.5f,
         {{0.6f, 0.5f + (0.6f - 0.503937f)}, {0.6f, 0.5f + 2.0f * (0.6f - 0.503937f)}}},
    };
    for (const bool metBefore : {true, false})
    {
        int32_t controller = metBefore ? 30 : 40;
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (metBefore ? ", met before the learn" : ", met after the learn"));
            ++controller;
            mMidi.SetGlobalTakeoverMode(c.takeover);
            Block({{c.param, 0.5f}});
            const auto learn = [&] {
                const MidiConfigManager::LearningTurnScope learning(mMidi, controller, 0, c.learning);
                ASSERT_TRUE(mMidi.SetMIDICCAssigned(static_cast<int32_t>(c.param), controller, 0, false, true));
            };
            if (metBefore)
            {
                Block({{Helper(controller, 0), c.learning}});
                ASSERT_FLOAT_EQ(Processor(c.param), 0.5f) << "nothing was assigned yet";
                learn();
            }
            else
            {
                learn();
                Block({{Helper(controller, 0), c.learning}});
            }
            Block({});
            Block({});
            EXPECT_NEAR(Processor(c.param), c.afterLearning, 1e-5) << "after the learning turn";
            EXPECT_FALSE(mMidi.HasLearningTurns()) << "taken once";
            if (c.relative)
                mMidi.SetCCRelative(true, controller, 0, false);
            for (const auto& [position, expected] : c.turns)
            {
                Block({{Helper(controller, 0), position}});
                EXPECT_NEAR(Processor(c.param), expected, 1e-5) << "after the turn to " << position;
            }
        }
    }
}

// An idle block reads the audio side's own count of learning turns, not the host's assignments:
// it asks for them only after a learn noted a turn, and takes a turn met before the learn there.
TEST_F(HostingMidiAssignmentTest, IdleBlocksAskForTheAssignmentsOnlyAfterALearn)
{
    ASSERT_TRUE(StartSlot());
    mConfig.SetName("Hosting");
    mMidi.AddMIDIConfig({"Hosting", false}, mConfig, false);
    mMidi.SelectMIDIConfig({"Hosting", false});
    Block({{kFirstA + 12, 0.5f}});
    Block({{Helper(60, 0), 0.3f}}); // met before the learn: it drives nothing yet
    Block({});
    const auto idleBlocksAsk = [this] {
        mHost.mMidiAsked = 0;
        for (int i = 0; i < 8; ++i)
            Block({});
        return mHost.mMidiAsked;
    };
    EXPECT_EQ(idleBlocksAsk(), 0) << "before the learn";
    {
        const MidiConfigManager::LearningTurnScope learning(mMidi, 60, 0, 0.3f);
        ASSERT_TRUE(mMidi.SetMIDICCAssigned(static_cast<int32_t>(kFirstA + 12), 60, 0, false, true));
    }
    ASSERT_TRUE(mMidi.HasLearningTurns());
    Block({});
    EXPECT_FALSE(mMidi.HasLearningTurns()) << "the block after the learn took its turn";
    EXPECT_EQ(idleBlocksAsk(), 0) << "after the learn";
}

// A learning turn that the audio side never took (the controller given to another parameter,
// or another configuration chosen before any block) is dropped: no later block applies it.
TEST_F(HostingMidiAssignmentTest, ALearningTurnLeftBehindByAnotherAssignmentIsDropped)
{
    ASSERT_TRUE(StartSlot());
    mConfig.SetName("Hosting");
    mMidi.AddMIDIConfig({"Hosting", false}, mConfig, false);
    mMidi.SelectMIDIConfig({"Hosting", false});
    Block({{kFirstA + 15, 0.5f}, {kFirstA + 16, 0.5f}});
    Block({{Helper(50, 0), 0.9f}});
    {
        const MidiConfigManager::LearningTurnScope learning(mMidi, 50, 0, 0.9f);
        ASSERT_TRUE(mMidi.SetMIDICCAssigned(static_cast<int32_t>(kFirstA + 15), 50, 0, false, true));
    }
    ASSERT_TRUE(mMidi.HasLearningTurns());
    ASSERT_TRUE(mMidi.SetMIDICCAssigned(static_cast<int32_t>(kFirstA + 16), 50, 0, false, true));
    EXPECT_FALSE(mMidi.HasLearningTurns());
    Block({});
    EXPECT_FLOAT_EQ(Processor(kFirstA + 15), 0.5f);
    EXPECT_FLOAT_EQ(Processor(kFirstA + 16), 0.5f);
}

TEST_F(HostingMidiAssignmentTest, TakeoverStartsAfreshWhenPlaybackStartsOrProcessingGoesOffline)
{
    ASSERT_TRUE(StartSlot());
    Assign(24, 0, kFirstA + 8, 0, 127, false, kTakeoverHook);
    const int32_t index = MidiAssignmentConfig::GetControllerIndex(24, 0);
    float hostValue = 0.5f;
    auto hook = [&]() {
        Block({{kFirstA + 8, 0.5f}, {Helper(24, 0), 0.5f}});
        ASSERT_EQ(mMidi.GetTakeoverState(IMidiAssignmentManager::kAudioProcessingTable, index).hooked, 1);
        mMidi.ApplyTakeover(IMidiAssignmentManager::kHostParameterTable, 24, 0, kTakeoverHook, hostValue, 0.5f);
        ASSERT_EQ(mMidi.GetTakeoverState(IMidiAssignmentManager::kHostParameterTable, index).hooked, 1);
    };
    hook();

    // A block without transport or a stopped transport leaves the tables alone.
    Block({}, Steinberg::Vst::kRealtime, false, true);
    Block({}, Steinberg::Vst::kRealtime, true, false);
    EXPECT_EQ(mMidi.GetTakeoverState(IMidiAssignmentManager::kAudioProcessingTable, index).hooked, 1);
    EXPECT_FALSE(mMidi.IsTakeoverResetDone());

    // Playback starts: the audio table is reset at once, the host table at its next use.
    Block({}, Steinberg::Vst::kRealtime, true, true);
    EXPECT_TRUE(mMidi.IsTakeoverResetDone());
    EXPECT_EQ(mMidi.GetTakeoverState(IMidiAssignmentManager::kAudioProcessingTable, index).hooked, 0);
    EXPECT_FLOAT_EQ(mMidi.GetTakeoverState(IMidiAssignmentManager::kAudioProcessingTable, index).lastIncoming, -1.0f);
    hostValue = 0.5f;
    EXPECT_FALSE(mMidi.ApplyTakeover(IMidiAssignmentManager::kHostParameterTable, 24, 0, kTakeoverHook, hostValue, 0.9f));
    EXPECT_EQ(mMidi.GetTakeoverState(IMidiAssignmentManager::kHostParameterTable, index).hooked, 0);

    // Only once while it keeps playing.
    hook();
    Block({}, Steinberg::Vst::kRealtime, true, true);
    EXPECT_EQ(mMidi.GetTakeoverState(IMidiAssignmentManager::kAudioProcessingTable, index).hooked, 1);

    // Stopped, then an offline render: reset again.
    Block({}, Steinberg::Vst::kRealtime, true, false);
    EXPECT_FALSE(mMidi.IsTakeoverResetDone());
    Block({}, Steinberg::Vst::kOffline, true, false);
    EXPECT_TRUE(mMidi.IsTakeoverResetDone());
    EXPECT_EQ(mMidi.GetTakeoverState(IMidiAssignmentManager::kAudioProcessingTable, index).hooked, 0);
}

// The audio thread resolves the host's controller changes while the message thread learns,
// changes ranges and takes assignments away: the audio side reads only what each change
// publishes, never the records being changed.
TEST_F(HostingMidiAssignmentTest, ControllerChangesDuringLearnReadOnlyThePublishedAssignments)
{
    ASSERT_TRUE(StartSlot());
    mConfig.SetName("Hosting");
    mMidi.AddMIDIConfig({"Hosting", false}, mConfig, false);
    mMidi.SelectMIDIConfig({"Hosting", false});
    std::atomic<bool> done {false};
    std::atomic<int32_t> blocks {0};
    QnxTest::JoinedThread audio(
        [&] {
            float v = 0.0f;
            while (!done.load(std::memory_order_acquire))
            {
                Block({{Helper(74, 0), v}, {Helper(75, 0), 1.0f - v}});
                v = v >= 1.0f ? 0.0f : v + 1.0f / 127.0f;
                blocks.fetch_add(1, std::memory_order_release);
            }
        },
        [&] { done.store(true, std::memory_order_release); });
    // At least 300 rounds, and on until the audio thread has run 100 blocks beside them.
    int round = 0;
    for (; round < 100000 && (round < 300 || blocks.load(std::memory_order_acquire) < 100); ++round)
    {
        mMidi.SetMIDICCAssigned(static_cast<int32_t>(kFirstA + 3), 74, 0, false, true);
        mMidi.SetCCRange(74, 0, false, 0.25f, 0.75f);
        mMidi.SetMIDICCAssigned(static_cast<int32_t>(kFirstA + 4), 75, 0, false, true);
        mMidi.SetMIDICCAssigned(static_cast<int32_t>(kFirstA + 3), -1, -1, false, true);
        mMidi.UnassignMIDICC(75, 0, false);
    }
    audio.Join();
    EXPECT_GE(blocks.load(), 100) << "after " << round << " rounds";

    mMidi.SetMIDICCAssigned(static_cast<int32_t>(kFirstA + 3), 74, 0, false, true);
    Block({{Helper(74, 0), 0.6f}});
    EXPECT_FLOAT_EQ(Processor(kFirstA + 3), 0.6f);
}

// The block's buses are set up once and again only when what they come from changes: other
// channel buffers, another channel count, a new sample rate, another processor in the slot.
TEST_F(HostingManagerTest, EachChangeOfTheBusesReachesTheNextBlock)
{
    ASSERT_TRUE(StartTwo());
    mHost.mProcessing = true;
    TestHostBlock a(512);
    TestHostBlock b(512);
    std::vector<float> spare(512);
    auto fill = [](std::vector<float>& v) { std::fill(v.begin(), v.end(), 1.0f); };
    auto rendered = [](const std::vector<float>& v) { return std::all_of(v.begin(), v.end(), [](float x) { return x == 0.0f; }); };
    auto untouched = [](const std::vector<float>& v) { return std::all_of(v.begin(), v.end(), [](float x) { return x == 1.0f; }); };
    auto run = [&](TestHostBlock& block) {
        for (auto* v : {&a.left, &a.right, &b.left, &b.right, &spare})
            fill(*v);
        ASSERT_TRUE(mMixer->Process(block.data, mRunState));
    };

    run(a);
    EXPECT_TRUE(rendered(a.left) && rendered(a.right));
    run(b); // other buffers
    EXPECT_TRUE(rendered(b.left) && rendered(b.right));
    EXPECT_TRUE(untouched(a.left) && untouched(a.right));
    b.bus.numChannels = 1; // another channel count
    run(b);
    EXPECT_TRUE(rendered(b.left));
    EXPECT_TRUE(untouched(b.right));
    b.bus.numChannels = 2;
    b.channels[1] = spare.data(); // another buffer in the same array
    run(b);
    EXPECT_TRUE(rendered(b.left) && rendered(spare));
    EXPECT_TRUE(untouched(b.right));

    // A new sample rate and another processor in the slot: the blocks still render into the bus.
    mMixer->SetSampleRate(0, false, 48000.0f);
    run(b);
    EXPECT_TRUE(rendered(b.left) && rendered(spare));
    PlugInHandler* before = mManager->GetHandler(0);
    ASSERT_TRUE(mManager->PutProcessorInstanceInSlot(Main(0), 1, 48));
    ASSERT_NE(mManager->GetHandler(0), before);
    run(a);
    EXPECT_TRUE(rendered(a.left) && rendered(a.right));
    EXPECT_FALSE(mLog.Contains("bigger than rebufferizer init"));
}

// The takeover reset is left out of a block only while its flag already says what the transport
// does: a flag the message thread raised while the transport stood still (a preset loaded) is
// cleared by the next stopped block, so that playback still resets the audio table.
TEST_F(HostingMidiAssignmentTest, ATakeoverFlagRaisedWhileStoppedIsClearedSoPlaybackStillResets)
{
    ASSERT_TRUE(StartSlot());
    Assign(24, 0, kFirstA + 8, 0, 127, false, kTakeoverHook);
    const int32_t index = MidiAssignmentConfig::GetControllerIndex(24, 0);
    Block({}, Steinberg::Vst::kRealtime, true, false);
    ASSERT_FALSE(mMidi.IsTakeoverResetDone());
    Block({}, Steinberg::Vst::kRealtime, true, false);
    ASSERT_FALSE(mMidi.IsTakeoverResetDone()) << "a stopped block at rest";
    // What a preset load of slot 0 leaves on the message thread.
    const_cast<std::atomic<bool>&>(mMidi.GetTakeoverResetFlag()).store(true);
    Block({}, Steinberg::Vst::kRealtime, true, false);
    EXPECT_FALSE(mMidi.IsTakeoverResetDone()) << "the stopped block clears it";
    Block({{kFirstA + 8, 0.5f}, {Helper(24, 0), 0.5f}});
    ASSERT_EQ(mMidi.GetTakeoverState(IMidiAssignmentManager::kAudioProcessingTable, index).hooked, 1);
    Block({}, Steinberg::Vst::kRealtime, true, true);
    EXPECT_TRUE(mMidi.IsTakeoverResetDone());
    EXPECT_EQ(mMidi.GetTakeoverState(IMidiAssignmentManager::kAudioProcessingTable, index).hooked, 0)
        << "playback reset the audio table";
}

namespace
{
/// Throws out of its blocks while told to, as a faulty processor may.
class ThrowingProcessor : public HostingTest::FakeProcessor
{
public:
    ThrowingProcessor() : FakeProcessor(44, 0, 2) {}
    uint32_t Process(Korvane::Processor::ProcessBlock* block) override
    {
        if (mThrow)
            throw std::runtime_error("a processor's fault");
        return FakeProcessor::Process(block);
    }
    bool mThrow = false;
};
} // namespace

// A block whose processor threw left slot 0's lock word held by the audio side: the next block
// gives it back before taking the slot again, so the slot plays on and the controller can take
// it; a block that does not throw leaves the word free.
TEST_F(HostingEndToEndTest, ABlockAfterAThrownOneGivesBackTheSlotsItLeftTaken)
{
    ASSERT_TRUE(Start());
    auto* processor = new ThrowingProcessor();
    HostingTest::FakeFactory factory(processor);
    auto handler = std::make_unique<PlugInHandler>("throwing", &factory);
    ASSERT_TRUE(handler->Initialize(false));
    Korvane::Processor::ProcessSetup setup;
    setup.mSampleRate = 44100.0f;
    ASSERT_TRUE(handler->SetUpProcessing(&setup));
    mManager->GetSlot(PlugInsManager::SlotList::kMain, 0).mHandler = std::move(handler);
    SlotLockWord& word = mManager->GetLockWord(PlugInsManager::SlotList::kMain, 0);
    mHost.mProcessing = true;

    processor->mThrow = true;
    {
        TestHostBlock block(512);
        EXPECT_THROW(mMixer->Process(block.data, mRunState), std::runtime_error);
    }
    EXPECT_EQ(word.Get(), SlotLockWord::kAudio) << "the thrown block ended holding the slot";
    processor->mThrow = false;
    for (int i = 0; i < 2; ++i)
    {
        TestHostBlock block(512);
        EXPECT_TRUE(mMixer->Process(block.data, mRunState)) << "block " << i << " after the thrown one";
        EXPECT_EQ(word.Get(), SlotLockWord::kFree) << i;
        EXPECT_EQ(block.left[100], 1.0f) << i << ": slot 0's processor rendered the block";
    }
    ASSERT_TRUE(word.TryTakeForController());
    word.ReleaseFromController();
}
