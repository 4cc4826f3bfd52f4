#pragma once
// The undo history of one plug-in instance.

#include "Undo/IUndoSystem.h"
#include "VST3/undo/IPresetUndoHistory.h"
#include "VST3/undo/UndoTransaction.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Korvane::WrapperLib
{
/// The history of one instance (see IUndoSystem). Changes within 120 ms of each other, and the
/// changes of one host gesture, join one transaction; nothing is recorded while the history
/// moves, within 3 s after clearing, or when a change is only the echo of an undo or redo step
/// arriving within 120 ms of it. Message thread only; an undo or redo step that cannot complete
/// at once continues through the poster (the message thread's queue).
class UndoSystem : public JuceKorvaneLib::IUndoSystem, public IPresetUndoHistory
{
public:
    using Clock = std::chrono::steady_clock;
    /// The time the windows above are measured in: the steady clock, or one a test steps.
    using Now = std::function<Clock::time_point()>;
    /// Queues a call for the message thread.
    using Poster = std::function<void(std::function<void()>)>;

    UndoSystem();
    ~UndoSystem() override;

    void SetPoster(Poster poster) { mPoster = std::move(poster); }
    void SetClock(Now now) { mNow = std::move(now); }
    void AddListener(Listener* listener) { mListeners.insert(listener); }
    void RemoveListener(Listener* listener) { mListeners.erase(listener); }

    /// Takes the change over (or destroys it when the history does not keep it).
    void AddChange(std::unique_ptr<UndoableChange> change) override;
    void BeginParamGesture(uint32_t id);
    void EndParamGesture(uint32_t id);
    /// Drops the transactions from number `first` (counted from 0) on, the undone ones after
    /// them too; their changes stand as they are made, no longer steps of the history. Only
    /// while no navigation runs and `first` is not undone: false, nothing dropped, otherwise.
    bool DropTransactionsFrom(std::size_t first) override;
    /// Counts the navigations and clearings: the history has moved since a count was read when
    /// it differs.
    uint64_t GetMoveCount() const override { return mMoves; }

    void AddLambdaChange(const std::function<bool()>& redo, const std::function<bool()>& undo,
                         const std::string& description) override;
    bool IsEnabled() const override { return mEnabled; }
    void SetEnabled(bool enabled) override { mEnabled = enabled; }
    int GetCurrentTransactionNumber() const override { return mCurrent; }
    std::size_t GetTransactionCount() const override { return mTransactions.size(); }
    std::string GetTransactionName(unsigned index) const override;
    void Undo() override;
    bool CanUndo() const override { return mCurrent > 0; }
    void Redo() override;
    bool CanRedo() const override { return mCurrent < static_cast<int32_t>(mTransactions.size()); }
    bool IsBusy() const override { return mBusy; }
    void Clear() override;
    /// Empties the history as Clear does, without its 3 s of silence: the values just taken in
    /// are where the user's history starts, and the next edit, however soon, is its first step.
    void Restart() override;
    void GoToTransaction(unsigned index) override;
    void BeginTransaction(const std::string& name, bool reverseUndo) override;
    void EndTransaction(bool keepJoining) override;
    void SetNextTransactionName(const std::string& name) override;
    void ContinueTransaction() override { mTransactionOpen = true; }
    void RestartMergeWindow() override { mLastChangeTime = mNow(); }
    bool IsTransactionOpen() const override { return mTransactionOpen; }
    bool HasPendingTransactionName() const override;
    bool WillStartNewTransaction() const override;
    void SetTransactionUndoOrder(bool reverseUndo) override;
    /// While a step of the history is applied: the value its transaction gives `id` (the value
    /// from before it for an undo, the one it made for a redo), when it holds a change of `id`.
    /// False otherwise, and whenever no step is applied.
    bool GetAppliedStepValue(uint32_t id, ParamValue& value) const;

    /// The navigation engine: steps towards the target, continuing itself later when a step
    /// cannot complete now. An exception of a step ends the navigation where it stands.
    void UpdateCurrentTransactionNumber();

private:
    static bool Within(Clock::time_point since, Clock::time_point now, float nanoseconds);
    bool IsStepEcho(const UndoableChange& change) const;
    void RememberStep(const UndoableChange& change, bool undo);
    bool StepTowardsTarget();
    void RemoveEmptyTransactions();
    void NotifyListeners();
    void DropTransactions();

    std::set<Listener*> mListeners;
    int32_t mCurrent = 0;
    int32_t mTarget = 0;
    std::vector<std::unique_ptr<UndoTransaction>> mTransactions;
    bool mBusy = false;
    bool mTransactionOpen = false;
    bool mNewTransactionReverseUndo = true;
    bool mStartNewTransaction = false;
    bool mEnabled = true;
    std::string mNextTransactionName;
    std::set<uint32_t> mParamsInGesture;
    bool mGestureJustStarted = false;
    Clock::time_point mLastChangeTime {};
    Clock::time_point mLastStepTime {};
    std::string mPendingName;
    bool mPendingNameSet = false;
    Clock::time_point mPendingNameTime {};
    Clock::time_point mClearTime {};
    /// Values set by the steps of the last navigation: their echoes are not new edits.
    std::vector<std::pair<uint32_t, ParamValue>> mStepValues;
    Poster mPoster;
    Now mNow = [] { return Clock::now(); };
    uint64_t mMoves = 0;
};
} // namespace Korvane::WrapperLib
