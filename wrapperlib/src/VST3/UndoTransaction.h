#pragma once
// An ordered group of changes that are undone and redone together.

#include "VST3/UndoableChange.h"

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
    /// The name, "<Empty Transaction>", or the change descriptions joined by " | ".
    std::string GetText() const;

    std::vector<std::unique_ptr<UndoableChange>> changes;
    int32_t appliedCount = 0;
    std::string name;
    bool reverseUndo = true;
};
} // namespace Korvane::WrapperLib
