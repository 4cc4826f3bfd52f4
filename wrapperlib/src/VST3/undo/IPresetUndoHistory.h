#pragma once
// The undo history as a preset change's undo step meets it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Korvane::WrapperLib
{
class UndoableChange;

/// What the preset undo does with its controller's undo history (UndoSystem implements it):
/// switches the recording of single changes off and back around a load, records the load's
/// step, and reads where the history stands. Message thread.
class IPresetUndoHistory
{
public:
    /// True while an undo or redo step runs.
    virtual bool IsBusy() const = 0;
    /// Whether single changes are recorded.
    virtual bool IsEnabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    /// Empties the history (with the silence after a clear) or starts it afresh (without).
    virtual void Clear() = 0;
    virtual void Restart() = 0;
    /// Where the history stands: the steps not undone, all steps, and the navigations and
    /// clearings so far.
    virtual int GetCurrentTransactionNumber() const = 0;
    virtual std::size_t GetTransactionCount() const = 0;
    virtual uint64_t GetMoveCount() const = 0;
    /// Drops the steps from number `first` on; false, nothing dropped, while a navigation runs
    /// or `first` is undone.
    virtual bool DropTransactionsFrom(std::size_t first) = 0;
    /// Records `change` as a step of its own named `name`.
    virtual void SetNextTransactionName(const std::string& name) = 0;
    virtual void AddChange(std::unique_ptr<UndoableChange> change) = 0;

protected:
    ~IPresetUndoHistory() = default;
};
} // namespace Korvane::WrapperLib
