// The undo history: merging by time and gesture, the redo tail, step echoes, failing steps.

#include <VST3/LambdaUndoableChange.h>
#include <VST3/UndoSystem.h>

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
        mUndo.AddListener(&mListener);
    }
    /// Records a user edit of a fake parameter (the value is set as the GUI would).
    void Edit(uint32_t id, float value)
    {
        const float old = mValues.count(id) ? mValues[id] : 0.0f;
        mValues[id] = value;
        mUndo.AddChange(std::make_unique<FakeParamChange>(mValues, id, old, value));
    }
    static void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(130)); }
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
    EXPECT_EQ(mUndo.GetTransactionCount(), 0u);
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
