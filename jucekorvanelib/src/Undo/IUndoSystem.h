#pragma once
// The undo history of one plug-in instance, as GUI editors and preset loading see it.

#include <cstddef>
#include <functional>
#include <string>

namespace Korvane::JuceKorvaneLib
{
/// A history of transactions, each an ordered group of changes undone and redone together.
/// Message thread only.
class IUndoSystem
{
public:
    /// Told after every change of the history.
    class Listener
    {
    public:
        virtual void UndoSystemChanged() = 0;

    protected:
        ~Listener() = default;
    };

    virtual ~IUndoSystem() = default;
    /// Records a change that the caller has already made, given by its redo and undo functions
    /// (answering false when the step must be tried again later).
    virtual void AddLambdaChange(const std::function<bool()>& redo, const std::function<bool()>& undo,
                                 const std::string& description) = 0;
    /// While false the history records no changes.
    virtual bool IsEnabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    /// Number of applied transactions; 0 is the initial state.
    virtual int GetCurrentTransactionNumber() const = 0;
    virtual std::size_t GetTransactionCount() const = 0;
    /// "Initial State" for 0; else the name or the change descriptions of transaction index-1.
    virtual std::string GetTransactionName(unsigned index) const = 0;
    virtual void Undo() = 0;
    virtual bool CanUndo() const = 0;
    virtual void Redo() = 0;
    virtual bool CanRedo() const = 0;
    /// True while a navigation is under way.
    virtual bool IsBusy() const = 0;
    virtual void Clear() = 0;
    /// Undoes or redoes up to the given transaction number; ignored while busy.
    virtual void GoToTransaction(unsigned index) = 0;
    virtual void BeginTransaction(const std::string& name, bool reverseUndo) = 0;
    virtual void EndTransaction(bool keepJoining) = 0;
    virtual void SetNextTransactionName(const std::string& name) = 0;
    virtual void ContinueTransaction() = 0;
    virtual void RestartMergeWindow() = 0;
    virtual bool IsTransactionOpen() const = 0;
    virtual bool HasPendingTransactionName() const = 0;
    /// Whether a change arriving now would open a new transaction.
    virtual bool WillStartNewTransaction() const = 0;
    virtual void SetTransactionUndoOrder(bool reverseUndo) = 0;
};

} // namespace Korvane::JuceKorvaneLib
