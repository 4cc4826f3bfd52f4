// The undo history: merging by time and gesture, the redo tail, step echoes, failing steps.

#include <Preset/manager/IPresetManager.h>
#include <PresetBrowser/controller/PresetBrowserController.h>
#include <VST3/undo/LambdaUndoableChange.h>
#include <VST3/undo/PresetUndoableChange.h>
#include <VST3/undo/UndoSystem.h>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <stdexcept>
#include <thread>

using namespace Korvane::WrapperLib;

namespace
{
/// A change of a fake parameter held by the test.
class FakeParamChange : public UndoableChange
{
public:
    FakeParamChange(std::map<uint32_t, float>& values, uint32_t id, float oldValue, float newValue)
        : UndoableChange("p" + std::to_string(id)), mValues(values), mId(id), mOld(oldValue), mNew(newValue)
    {
    }
    bool Redo() override { mValues[mId] = mNew; return true; }
    bool Undo() override { mValues[mId] = mOld; return true; }
    bool MergeWith(const UndoableChange* next) override
    {
        auto* other = dynamic_cast<const FakeParamChange*>(next);
        if (other == nullptr || other->mId != mId)
            return false;
        mNew = other->mNew;
        return true;
    }
    bool IsNoOp() const override { return mOld == mNew; }
    bool GetStepValue(bool undo, uint32_t& id, ParamValue& value) const override
    {
        id = mId;
        value = ParamValue(undo ? mOld : mNew);
        return true;
    }

private:
    std::map<uint32_t, float>& mValues;
    uint32_t mId;
    float mOld;
    float mNew;
};

class CountingListener : public Korvane::JuceKorvaneLib::IUndoSystem::Listener
{
public:
    void UndoSystemChanged() override { ++count; }
    int count = 0;
};

class ControllerUndoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mUndo.SetPoster([this](std::function<void()> call) { mPosted.push_back(std::move(call)); });
        mUndo.SetClock([this] { return mNow; });
        mUndo.AddListener(&mListener);
    }
    /// Records a user edit of a fake parameter (the value is set as the GUI would).
    void Edit(uint32_t id, float value)
    {
        const float old = mValues.count(id) ? mValues[id] : 0.0f;
        mValues[id] = value;
        mUndo.AddChange(std::make_unique<FakeParamChange>(mValues, id, old, value));
    }
    /// Steps the history's clock past the 120 ms merge window.
    void Pause() { mNow += std::chrono::milliseconds(130); }
    void RunPosted()
    {
        while (!mPosted.empty())
        {
            auto call = std::move(mPosted.front());
            mPosted.pop_front();
            call();
        }
    }

    UndoSystem mUndo;
    /// The history's clock, which only the test steps.
    UndoSystem::Clock::time_point mNow {std::chrono::hours(1)};
    CountingListener mListener;
    std::map<uint32_t, float> mValues;
    std::deque<std::function<void()>> mPosted;
};
} // namespace

TEST_F(ControllerUndoTest, QuickStepsOfOneKnobBecomeOneChangeAndAPauseStartsANewTransaction)
{
    Edit(1, 0.1f);
    Edit(1, 0.2f);
    Edit(1, 0.3f);
    ASSERT_EQ(mUndo.GetTransactionCount(), 1u);
    Pause();
    Edit(1, 0.4f);
    EXPECT_EQ(mUndo.GetTransactionCount(), 2u);
    mUndo.Undo();
    EXPECT_FLOAT_EQ(mValues[1], 0.3f);
    Pause();
    mUndo.Undo();
    EXPECT_FLOAT_EQ(mValues[1], 0.0f);
    EXPECT_FALSE(mUndo.CanUndo());
    EXPECT_FALSE(mUndo.IsBusy());
}

TEST_F(ControllerUndoTest, ChangesOfAnOpenGestureJoinTheFirstWhateverThePauses)
{
    mUndo.BeginParamGesture(1);
    Edit(1, 0.1f);
    Pause();
    Edit(2, 0.5f);
    mUndo.EndParamGesture(1);
    EXPECT_EQ(mUndo.GetTransactionCount(), 1u);
    EXPECT_EQ(mUndo.GetTransactionName(1), "p1 | p2");
    EXPECT_EQ(mUndo.GetTransactionName(0), "Initial State");
}

TEST_F(ControllerUndoTest, AKnobTurnedBackToItsOldValueLeavesNoTransaction)
{
    Edit(1, 0.5f);
    Edit(1, 0.0f);
    EXPECT_EQ(mUndo.GetTransactionCount(), 0u);
    EXPECT_GE(mListener.count, 2);
}

TEST_F(ControllerUndoTest, AnEditRightAfterAnUndoCutsTheRedoTailButAStepEchoDoesNot)
{
    Edit(1, 0.5f);
    Pause();
    Edit(2, 0.7f);
    Pause();
    mUndo.Undo(); // p2 back to 0
    ASSERT_TRUE(mUndo.CanRedo());
    // The echo of the step (the parameter reporting the value the step set) is dropped ...
    mUndo.AddChange(std::make_unique<FakeParamChange>(mValues, 2, 0.7f, 0.0f));
    EXPECT_TRUE(mUndo.CanRedo());
    // ... while a real edit within the same 120 ms is kept and ends the redo tail.
    Edit(1, 0.9f);
    EXPECT_FALSE(mUndo.CanRedo());
    EXPECT_EQ(mUndo.GetTransactionCount(), 2u);
    mUndo.Redo();
    EXPECT_FLOAT_EQ(mValues[2], 0.0f);
}

// Steps dropped from the history leave their changes as they are and the steps before them; a
// step undone cannot be dropped without the ones after it, and the navigation counts as a move.
TEST_F(ControllerUndoTest, DroppedStepsLeaveTheirChangesAndTheStepsBefore)
{
    for (uint32_t id = 1; id <= 3; ++id)
    {
        mUndo.EndTransaction(false); // each edit a step of its own, whatever the time between
        Edit(id, 0.1f * static_cast<float>(id));
    }
    ASSERT_EQ(mUndo.GetTransactionCount(), 3u);
    const uint64_t moves = mUndo.GetMoveCount();
    const int told = mListener.count;
    EXPECT_TRUE(mUndo.DropTransactionsFrom(1));
    EXPECT_EQ(mUndo.GetTransactionCount(), 1u);
    EXPECT_EQ(mUndo.GetCurrentTransactionNumber(), 1);
    EXPECT_GT(mListener.count, told);
    EXPECT_EQ(mUndo.GetMoveCount(), moves) << "dropping is no navigation";
    EXPECT_FLOAT_EQ(mValues[2], 0.2f);
    EXPECT_FLOAT_EQ(mValues[3], 0.3f);
    mUndo.Undo();
    EXPECT_FLOAT_EQ(mValues[1], 0.0f);
    EXPECT_FLOAT_EQ(mValues[2], 0.2f) << "a dropped step was undone";
    EXPECT_NE(mUndo.GetMoveCount(), moves);
    EXPECT_FALSE(mUndo.DropTransactionsFrom(1)) << "step 1 is undone";
    EXPECT_EQ(mUndo.GetTransactionCount(), 1u);
    EXPECT_TRUE(mUndo.DropTransactionsFrom(0));
    EXPECT_EQ(mUndo.GetTransactionCount(), 0u);
    EXPECT_FALSE(mUndo.CanRedo());
}

TEST_F(ControllerUndoTest, AThrowingStepEndsTheNavigationAndTheHistoryStaysUsable)
{
    Edit(1, 0.5f);
    Pause();
    mUndo.AddLambdaChange([] { return true; }, []() -> bool { throw std::runtime_error("step failed"); }, "bad");
    ASSERT_EQ(mUndo.GetTransactionCount(), 2u);
    mUndo.Undo();
    EXPECT_FALSE(mUndo.IsBusy());
    Pause();
    mUndo.GoToTransaction(0);
    EXPECT_FALSE(mUndo.IsBusy());
}

TEST_F(ControllerUndoTest, AStepThatCannotCompleteContinuesLaterAndNewRequestsWaitForIt)
{
    int attempts = 0;
    mUndo.AddLambdaChange([] { return true; }, [&] { return ++attempts >= 2; }, "slow");
    mUndo.Undo();
    EXPECT_TRUE(mUndo.IsBusy());
    mUndo.Redo(); // ignored while busy
    RunPosted();
    EXPECT_FALSE(mUndo.IsBusy());
    EXPECT_EQ(mUndo.GetCurrentTransactionNumber(), 0);
    EXPECT_EQ(attempts, 2);
}

TEST_F(ControllerUndoTest, NothingIsRecordedWhileDisabledOrRightAfterClearing)
{
    mUndo.SetEnabled(false);
    Edit(1, 0.5f);
    EXPECT_EQ(mUndo.GetTransactionCount(), 0u);
    mUndo.SetEnabled(true);
    Edit(1, 0.6f);
    mUndo.Clear();
    Edit(1, 0.7f);
    mNow += std::chrono::milliseconds(2990);
    Edit(1, 0.75f);
    EXPECT_EQ(mUndo.GetTransactionCount(), 0u) << "within 3 s of clearing";
    mNow += std::chrono::milliseconds(20);
    Edit(1, 0.8f);
    EXPECT_EQ(mUndo.GetTransactionCount(), 1u) << "3 s after clearing the history records again";
}

// A restart (the sound taken in from a synthesizer) empties the history and tells the
// listeners as clearing does, but keeps no silence after it: the next edit is the first step.
TEST_F(ControllerUndoTest, ARestartedHistoryRecordsTheNextEditAtOnce)
{
    Edit(1, 0.6f);
    ASSERT_TRUE(mUndo.CanUndo());
    const int told = mListener.count;
    mUndo.Restart();
    EXPECT_FALSE(mUndo.CanUndo());
    EXPECT_EQ(mUndo.GetTransactionCount(), 0u);
    EXPECT_GT(mListener.count, told);
    Edit(1, 0.7f);
    ASSERT_EQ(mUndo.GetTransactionCount(), 1u);
    mUndo.Undo();
    EXPECT_FLOAT_EQ(mValues[1], 0.6f) << "the value the restart found";
    EXPECT_FALSE(mUndo.CanUndo());
}

namespace
{
/// A change of one of several parameters that set one sound (a knob and the layers it moves):
/// whichever is applied last is what sounds.
class LinkedChange : public UndoableChange
{
public:
    LinkedChange(float& sound, uint32_t id, float oldValue, float newValue)
        : UndoableChange("p" + std::to_string(id)), mSound(sound), mId(id), mOld(oldValue), mNew(newValue)
    {
    }
    bool Redo() override { mSound = mNew; return true; }
    bool Undo() override { mSound = mOld; return true; }
    bool MergeWith(const UndoableChange* next) override
    {
        auto* other = dynamic_cast<const LinkedChange*>(next);
        if (other == nullptr || other->mId != mId)
            return false;
        mNew = other->mNew;
        return true;
    }
    bool IsNoOp() const override { return mOld == mNew; }

private:
    float& mSound;
    uint32_t mId;
    float mOld;
    float mNew;
};
} // namespace

// Within one gesture changes of parameters that set each other take turns (the synthesizer's
// knob turned during the panel's drag of the same control, which goes on past it): undo gives
// the sound from before the first back, redo the sound of the last edit, whichever parameter
// made it and however its edits merged.
TEST_F(ControllerUndoTest, RedoOfLinkedChangesEndsAsTheirEditsEnded)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<uint32_t, float>> edits;
    };
    const std::vector<Case> cases {
        {"the drag goes on past the knob", {{1, 0.3f}, {2, 0.7f}, {1, 0.35f}}},
        {"the knob comes last", {{1, 0.3f}, {2, 0.7f}}},
        {"the knob, the drag, the knob again", {{2, 0.7f}, {1, 0.3f}, {2, 0.8f}}},
        {"the knob and its mirror, then the drag", {{1, 0.3f}, {2, 0.7f}, {3, 0.7f}, {1, 0.35f}}},
    };
    for (const Case& c : cases)
    {
        UndoSystem undo;
        float sound = 0.1f;
        undo.BeginParamGesture(1);
        for (const auto& [id, value] : c.edits)
        {
            undo.AddChange(std::make_unique<LinkedChange>(sound, id, sound, value));
            sound = value;
        }
        undo.EndParamGesture(1);
        const float edited = sound;
        ASSERT_EQ(undo.GetTransactionCount(), 1u) << c.name;
        undo.Undo();
        EXPECT_FLOAT_EQ(sound, 0.1f) << c.name;
        undo.Redo();
        EXPECT_FLOAT_EQ(sound, edited) << c.name;
        undo.Undo();
        EXPECT_FLOAT_EQ(sound, 0.1f) << c.name << ", undone again";
    }
}

TEST_F(ControllerUndoTest, ANamedForwardTransactionUndoesItsChangesFirstToLast)
{
    std::vector<int> order;
    mUndo.BeginTransaction("group", false);
    mUndo.AddLambdaChange([] { return true; }, [&] { order.push_back(1); return true; }, "a");
    mUndo.AddLambdaChange([] { return true; }, [&] { order.push_back(2); return true; }, "b");
    mUndo.EndTransaction(false);
    EXPECT_EQ(mUndo.GetTransactionName(1), "group");
    mUndo.Undo();
    EXPECT_EQ(order, (std::vector<int> {1, 2}));
}

namespace
{
/// A preset manager whose browser records the files it loads.
class FakeBrowser : public Korvane::JuceKorvaneLib::PresetBrowserController
{
public:
    bool LoadPresetFile(const std::string& path, int32_t mode) override
    {
        mLoads.push_back(path + " mode " + std::to_string(mode));
        EXPECT_TRUE(mManager->IsLoadingFromHistory());
        return true;
    }
    Korvane::JuceKorvaneLib::IPresetManager* mManager = nullptr;
    std::vector<std::string> mLoads;
};

class FakePresetManager : public Korvane::JuceKorvaneLib::IPresetManager,
                          public Korvane::JuceKorvaneLib::IPresetManager::IListener
{
public:
    FakePresetManager() { AddListener(this); }
    ~FakePresetManager() override { RemoveListener(this); }
    void OnPresetManagerStateChanged() override {}
    void OnCurrentPresetChanged() override {}
    void OnCurrentPresetModified(const Korvane::JuceKorvaneLib::PresetDataId&, int, int) override { ++mModifiedCalls; }
    Korvane::JuceKorvaneLib::PresetBrowserController* FindPresetBrowserController() const override { return mBrowser; }
    std::string GetPresetFilePath(const Korvane::JuceKorvaneLib::PresetData& preset) const override
    {
        return "/presets/" + preset.mId.mName + ".qnxp";
    }
    void CleanUpAfterLoad() override { ++mCleanUps; }

    FakeBrowser* mBrowser = nullptr;
    int mModifiedCalls = 0;
    int mCleanUps = 0;
};

Korvane::JuceKorvaneLib::PresetData NamedPreset(const std::string& name, const std::vector<std::string>& parts = {})
{
    Korvane::JuceKorvaneLib::PresetData preset;
    preset.mId.mName = name;
    for (const std::string& part : parts)
    {
        Korvane::JuceKorvaneLib::PresetDataId child;
        child.mName = part;
        preset.mChildren.push_back(child);
    }
    return preset;
}
} // namespace

TEST(ControllerPresetUndo, DescriptionsNameTheNewPresetOrItsPart)
{
    FakePresetManager manager;
    const auto before = NamedPreset("Old");
    const auto after = NamedPreset("Multi", {"Bass", "Lead"});
    EXPECT_EQ(PresetUndoableChange(&manager, before, after, false, false, 0, "", "").description, "Preset Load : Multi");
    EXPECT_EQ(PresetUndoableChange(&manager, before, after, false, false, 2, "", "").description,
              "Preset Load (Part 2) : Lead");
    EXPECT_EQ(PresetUndoableChange(&manager, before, after, false, false, 5, "", "").description,
              "Preset Load (Part 5) : ");
    EXPECT_EQ(PresetUndoableChange(&manager, before, after, false, false, 1, "a", "b", "Mine").description, "Mine");
    EXPECT_TRUE(PresetUndoableChange(&manager, before, after, false, false, 0, "", "").IsPresetLoad());
}

TEST(ControllerPresetUndo, UndoAndRedoReloadTheirFileAsAHistoryLoad)
{
    FakePresetManager manager;
    FakeBrowser browser;
    browser.mManager = &manager;
    manager.mBrowser = &browser;
    PresetUndoableChange change(&manager, NamedPreset("Old"), NamedPreset("New"), true, false, 0, "", "");
    EXPECT_TRUE(change.Undo());
    EXPECT_TRUE(change.Redo());
    EXPECT_EQ(browser.mLoads, (std::vector<std::string> {"/presets/Old.qnxp mode 3", "/presets/New.qnxp mode 3"}));
    EXPECT_FALSE(manager.IsLoadingFromHistory());
    EXPECT_EQ(manager.mCleanUps, 2);
    EXPECT_EQ(manager.mModifiedCalls, 1) << "only the undo marks the preset modified";
}

TEST_F(ControllerUndoTest, UndoingAPresetLoadWithoutABrowserStopsTheStepAndTheHistoryStaysUsable)
{
    FakePresetManager manager; // no browser yet
    mUndo.AddChange(std::make_unique<PresetUndoableChange>(&manager, NamedPreset("Old"), NamedPreset("New"), false,
                                                           false, 0, "", ""));
    Pause();
    mUndo.Undo();
    RunPosted();
    Pause();
    Edit(3, 0.5f);
    mUndo.Undo();
    RunPosted();
    EXPECT_FLOAT_EQ(mValues[3], 0.0f) << "the history is not left busy";
}
