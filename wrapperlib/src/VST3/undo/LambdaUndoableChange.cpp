#include "VST3/undo/LambdaUndoableChange.h"

namespace Korvane::WrapperLib
{
LambdaUndoableChange::LambdaUndoableChange(std::function<bool()> redo, std::function<bool()> undo, std::string text)
    : UndoableChange(std::move(text)), mRedo(std::move(redo)), mUndo(std::move(undo))
{
}

bool LambdaUndoableChange::Redo()
{
    return mRedo();
}

bool LambdaUndoableChange::Undo()
{
    return mUndo();
}
} // namespace Korvane::WrapperLib
