#pragma once
// One change of the undo history.

#include "Params/ParamValue.h"

#include <cstdint>
#include <string>

namespace Korvane::WrapperLib
{
/// An undoable change. `Redo` and `Undo` answer false when the step cannot complete now and must
/// be tried again later; true when it is done.
class UndoableChange
{
public:
    explicit UndoableChange(std::string text = {}) : description(std::move(text)) {}
    virtual ~UndoableChange() = default;
    UndoableChange(const UndoableChange&) = delete;
    UndoableChange& operator=(const UndoableChange&) = delete;

    virtual bool Redo() = 0;
    virtual bool Undo() = 0;
    /// Takes over `next` when both describe the same thing (then `next` is dropped).
    virtual bool MergeWith(const UndoableChange* next) { (void)next; return false; }
    /// True when the change no longer changes anything.
    virtual bool IsNoOp() const { return false; }
    /// True for the load of a whole preset (undo and redo jump over the changes it supersedes).
    virtual bool IsPresetLoad() const { return false; }
    /// For a change of one parameter: its id and the value that a step in the given direction
    /// sets (used to tell a step's echoes from new edits).
    virtual bool GetStepValue(bool undo, uint32_t& id, ParamValue& value) const
    {
        (void)undo, (void)id, (void)value;
        return false;
    }

    std::string description;
};
} // namespace Korvane::WrapperLib
