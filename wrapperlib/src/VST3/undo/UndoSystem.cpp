#include "VST3/undo/UndoSystem.h"

#include "VST3/undo/LambdaUndoableChange.h"

#include <CLog.h>

using Korvane::kLogError;

#include <exception>

namespace Korvane::WrapperLib
{
namespace
{
constexpr float kMergeWindow = 120000000.0f;
constexpr float kClearWindow = 3000000000.0f;
} // namespace

UndoSystem::UndoSystem() = default;
UndoSystem::~UndoSystem() = default;

bool UndoSystem::Within(Clock::time_point since, Clock::time_point now, float nanoseconds)
{
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - since).count();
    return static_cast<float>(elapsed) < nanoseconds;
}

bool UndoSystem::IsStepEcho(const UndoableChange& change) const
{
    uint32_t id = 0;
    ParamValue value;
    if (!change.GetStepValue(false, id, value))
        return false;
    for (const auto& [stepId, stepValue] : mStepValues)
        if (stepId == id && stepValue == value)
            return true;
    return false;
}

void UndoSystem::RememberStep(const UndoableChange& change, bool undo)
{
    uint32_t id = 0;
    ParamValue value;
    if (change.GetStepValue(undo, id, value))
        mStepValues.emplace_back(id, std::move(value));
}

void UndoSystem::AddChange(std::unique_ptr<UndoableChange> change)
{
    const Clock::time_point now = mNow();
    if (mBusy || !mEnabled || Within(mClearTime, now, kClearWindow))
        return;
    // Right after an undo or redo step the parameters it set report back: those echoes are
    // dropped, while a real edit goes on (and cuts the redo tail as any new edit does).
    if (Within(mLastStepTime, now, kMergeWindow) && (change == nullptr || IsStepEcho(*change)))
        return;
    if (change == nullptr)
        return;
    const Clock::time_point previous = mLastChangeTime;
    mLastChangeTime = now;
    if (mPendingNameSet && Within(mPendingNameTime, now, kMergeWindow))
    {
        mStartNewTransaction = true;
        mNextTransactionName = mPendingName;
    }
    mPendingNameSet = false;

    const bool gestureJoins = !mParamsInGesture.empty() && !mGestureJustStarted;
    if (CanUndo() && !CanRedo() && !mStartNewTransaction
        && (mTransactionOpen || Within(previous, now, kMergeWindow) || gestureJoins))
    {
        KLOG("undo", kLogDebug, "Change joins step ", mCurrent);
        mTransactions[static_cast<std::size_t>(mCurrent - 1)]->AddChange(std::move(change));
    }
    else
    {
        mTransactions.erase(mTransactions.begin() + mCurrent, mTransactions.end());
        auto transaction = std::make_unique<UndoTransaction>();
        transaction->name = mNextTransactionName;
        transaction->reverseUndo = mTransactionOpen ? mNewTransactionReverseUndo : true;
        transaction->AddChange(std::move(change));
        mTransactions.push_back(std::move(transaction));
        mCurrent = static_cast<int32_t>(mTransactions.size());
        KLOG("undo", kLogDebug, "Change makes step ", mCurrent);
        mStartNewTransaction = false;
        mNextTransactionName.clear();
    }
    mGestureJustStarted = false;
    RemoveEmptyTransactions();
    NotifyListeners();
}

void UndoSystem::BeginParamGesture(uint32_t id)
{
    if (mParamsInGesture.empty())
        mGestureJustStarted = true;
    mParamsInGesture.insert(id);
}

void UndoSystem::EndParamGesture(uint32_t id)
{
    mParamsInGesture.erase(id);
    if (!mGestureJustStarted)
        mLastChangeTime = mNow();
    RemoveEmptyTransactions();
}

void UndoSystem::AddLambdaChange(const std::function<bool()>& redo, const std::function<bool()>& undo,
                                 const std::string& description)
{
    AddChange(std::make_unique<LambdaUndoableChange>(redo, undo, description));
}

std::string UndoSystem::GetTransactionName(unsigned index) const
{
    if (index == 0)
        return "Initial State";
    if (index > mTransactions.size())
        return {};
    return mTransactions[index - 1]->GetText();
}

void UndoSystem::Undo()
{
    if (CanUndo())
        GoToTransaction(static_cast<unsigned>(mCurrent - 1));
}

void UndoSystem::Redo()
{
    if (CanRedo())
        GoToTransaction(static_cast<unsigned>(mCurrent + 1));
}

void UndoSystem::Clear()
{
    mClearTime = mNow();
    DropTransactions();
}

void UndoSystem::Restart()
{
    DropTransactions();
}

bool UndoSystem::DropTransactionsFrom(std::size_t first)
{
    if (mBusy || first > static_cast<std::size_t>(mCurrent))
        return false;
    if (first == mTransactions.size())
        return true;
    KLOG("undo", kLogDebug, "Steps ", first + 1, " to ", mTransactions.size(), " dropped");
    mTransactions.erase(mTransactions.begin() + static_cast<std::ptrdiff_t>(first), mTransactions.end());
    mCurrent = static_cast<int32_t>(first);
    mTarget = mCurrent;
    NotifyListeners();
    return true;
}

void UndoSystem::DropTransactions()
{
    ++mMoves;
    mBusy = true;
    mTransactions.clear();
    mCurrent = 0;
    mTarget = 0;
    mBusy = false;
    NotifyListeners();
}

void UndoSystem::GoToTransaction(unsigned index)
{
    if (index > mTransactions.size() || mBusy)
        return;
    ++mMoves;
    mTarget = static_cast<int32_t>(index);
    mBusy = true;
    mStepValues.clear();
    UpdateCurrentTransactionNumber();
}

void UndoSystem::BeginTransaction(const std::string& name, bool reverseUndo)
{
    mTransactionOpen = true;
    mStartNewTransaction = true;
    mNewTransactionReverseUndo = reverseUndo;
    mNextTransactionName = name;
    mPendingNameSet = false;
}

void UndoSystem::EndTransaction(bool keepJoining)
{
    mTransactionOpen = false;
    mStartNewTransaction = !keepJoining;
    mNextTransactionName.clear();
}

void UndoSystem::SetNextTransactionName(const std::string& name)
{
    if (mTransactionOpen)
        return;
    mPendingName = name;
    mPendingNameTime = mNow();
    mPendingNameSet = true;
}

bool UndoSystem::HasPendingTransactionName() const
{
    return mPendingNameSet && Within(mPendingNameTime, mNow(), kMergeWindow);
}

bool UndoSystem::WillStartNewTransaction() const
{
    const Clock::time_point now = mNow();
    if (mBusy || Within(mLastStepTime, now, kMergeWindow) || !mEnabled || Within(mClearTime, now, kClearWindow))
        return false;
    if (!CanUndo() || CanRedo() || mStartNewTransaction)
        return true;
    if (mTransactionOpen)
        return false;
    return !Within(mLastChangeTime, now, kMergeWindow) && (mParamsInGesture.empty() || mGestureJustStarted);
}

void UndoSystem::SetTransactionUndoOrder(bool reverseUndo)
{
    const Clock::time_point now = mNow();
    if (mBusy || Within(mLastStepTime, now, kMergeWindow) || !mEnabled || Within(mClearTime, now, kClearWindow))
        return;
    if (mStartNewTransaction)
        mNewTransactionReverseUndo = reverseUndo;
    else if (!mTransactions.empty())
        mTransactions.back()->reverseUndo = reverseUndo;
}

bool UndoSystem::GetAppliedStepValue(uint32_t id, ParamValue& value) const
{
    // Within StepTowardsTarget an undo takes back transaction mCurrent - 1, a redo makes
    // transaction mCurrent again.
    if (!mBusy || mTarget == mCurrent)
        return false;
    const bool undo = mTarget < mCurrent;
    const int32_t index = undo ? mCurrent - 1 : mCurrent;
    if (index < 0 || index >= static_cast<int32_t>(mTransactions.size()))
        return false;
    // A transaction holds one change of a parameter: its edits merge into it.
    for (const auto& change : mTransactions[static_cast<std::size_t>(index)]->changes)
    {
        uint32_t changeId = 0;
        ParamValue changeValue;
        if (change->GetStepValue(undo, changeId, changeValue) && changeId == id)
        {
            value = std::move(changeValue);
            return true;
        }
    }
    return false;
}

bool UndoSystem::StepTowardsTarget()
{
    if (mTarget < mCurrent)
    {
        // Undoing a preset load restores the whole earlier preset: the changes made after it
        // are not undone one by one.
        for (int32_t t = mTarget; t < mCurrent; ++t)
        {
            UndoTransaction& tr = *mTransactions[static_cast<std::size_t>(t)];
            int32_t found = -1;
            const int32_t count = static_cast<int32_t>(tr.changes.size());
            for (int32_t k = 0; k < count; ++k)
                if (tr.changes[static_cast<std::size_t>(k)]->IsPresetLoad())
                {
                    found = k;
                    if (tr.reverseUndo)
                        break;
                }
            if (found < 0)
                continue;
            tr.appliedCount = tr.reverseUndo ? found + 1 : count - found;
            for (int32_t later = t + 1; later < mCurrent; ++later)
                mTransactions[static_cast<std::size_t>(later)]->appliedCount = 0;
            mCurrent = t + 1;
            break;
        }
        while (mCurrent > mTarget)
        {
            UndoTransaction& tr = *mTransactions[static_cast<std::size_t>(mCurrent - 1)];
            const int32_t count = static_cast<int32_t>(tr.changes.size());
            while (tr.appliedCount > 0)
            {
                const int32_t index = tr.reverseUndo ? tr.appliedCount - 1 : count - tr.appliedCount;
                UndoableChange& change = *tr.changes[static_cast<std::size_t>(index)];
                if (!change.Undo())
                    return false;
                RememberStep(change, true);
                --tr.appliedCount;
            }
            mLastStepTime = mNow();
            --mCurrent;
        }
    }
    else if (mTarget > mCurrent)
    {
        for (int32_t t = mTarget - 1; t >= mCurrent; --t)
        {
            UndoTransaction& tr = *mTransactions[static_cast<std::size_t>(t)];
            int32_t found = -1;
            for (int32_t k = static_cast<int32_t>(tr.changes.size()) - 1; k >= 0; --k)
                if (tr.RedoStep(k).IsPresetLoad())
                {
                    found = k;
                    break;
                }
            if (found < 0)
                continue;
            tr.appliedCount = found;
            for (int32_t earlier = mCurrent; earlier < t; ++earlier)
            {
                UndoTransaction& e = *mTransactions[static_cast<std::size_t>(earlier)];
                e.appliedCount = static_cast<int32_t>(e.changes.size());
            }
            mCurrent = t;
            break;
        }
        while (mCurrent < mTarget)
        {
            UndoTransaction& tr = *mTransactions[static_cast<std::size_t>(mCurrent)];
            while (tr.appliedCount < static_cast<int32_t>(tr.changes.size()))
            {
                UndoableChange& change = tr.RedoStep(tr.appliedCount);
                if (!change.Redo())
                    return false;
                RememberStep(change, false);
                ++tr.appliedCount;
            }
            mLastStepTime = mNow();
            ++mCurrent;
        }
    }
    return true;
}

void UndoSystem::UpdateCurrentTransactionNumber()
{
    bool done = false;
    try
    {
        done = StepTowardsTarget();
    }
    catch (const std::exception& e)
    {
        // A failed step ends the navigation where it stands: the history stays usable.
        KLOG("internal", kLogError, "Undo step failed: ", e.what());
        mTarget = mCurrent;
        done = true;
    }
    catch (...)
    {
        KLOG("internal", kLogError, "Undo step failed");
        mTarget = mCurrent;
        done = true;
    }
    if (!done)
    {
        mLastStepTime = mNow();
        if (mPoster)
            mPoster([this] { UpdateCurrentTransactionNumber(); });
        return;
    }
    mBusy = false;
    NotifyListeners();
}

void UndoSystem::RemoveEmptyTransactions()
{
    if (!mParamsInGesture.empty())
        return;
    bool removed = false;
    for (std::size_t i = 0; i < mTransactions.size();)
    {
        if (mTransactions[i]->changes.empty())
        {
            if (static_cast<int32_t>(i) < mCurrent)
                --mCurrent;
            mTransactions.erase(mTransactions.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
        }
        else
            ++i;
    }
    if (removed)
        NotifyListeners();
}

void UndoSystem::NotifyListeners()
{
    const std::set<Listener*> listeners = mListeners;
    for (Listener* listener : listeners)
        listener->UndoSystemChanged();
}
} // namespace Korvane::WrapperLib
