#pragma once
// An ordered group of changes that are undone and redone together.

#include "VST3/undo/UndoableChange.h"

#include <memory>
#include <string>
#include <vector>

namespace Korvane::WrapperLib
{
struct UndoTransaction
{
    /// Merges the change into an earlier one of the same thing (dropping no-ops) or appends it;
    /// the applied count then covers every change.
    void AddChange(std::unique_ptr<UndoableChange> change);
    /// The change that redo applies as its step `step` (from 0): the changes in the order of
    /// their last edits. A change merged with a later edit is redone after the changes made
    /// before that edit, as it was made after them: where changes set each other (a knob and
    /// the layer it moves), the redo ends as the edits ended. Undo takes them back in the order
    /// of their first edits, so that the value from before the first one comes back last.
    UndoableChange& RedoStep(int32_t step) const;
    /// The name, "<Empty Transaction>", or the change descriptions joined by " | ".
    std::string GetText() const;

    /// In the order in which they were first made.
    std::vector<std::unique_ptr<UndoableChange>> changes;
    /// Indices into changes, in the order of their last edits.
    std::vector<std::size_t> redoOrder;
    int32_t appliedCount = 0;
    std::string name;
    bool reverseUndo = true;
};
} // namespace Korvane::WrapperLib
