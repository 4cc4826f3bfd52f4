#pragma once
// A change given as a redo and an undo function.

#include "VST3/undo/UndoableChange.h"

#include <functional>

namespace Korvane::WrapperLib
{
/// Calls its functions; an empty function throws std::bad_function_call.
class LambdaUndoableChange : public UndoableChange
{
public:
    LambdaUndoableChange(std::function<bool()> redo, std::function<bool()> undo, std::string text);
    bool Redo() override;
    bool Undo() override;

private:
    std::function<bool()> mRedo;
    std::function<bool()> mUndo;
};
} // namespace Korvane::WrapperLib
