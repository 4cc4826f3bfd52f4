#include "VST3/undo/UndoTransaction.h"

#include <algorithm>

namespace Korvane::WrapperLib
{
void UndoTransaction::AddChange(std::unique_ptr<UndoableChange> change)
{
    bool merged = false;
    for (std::size_t index = changes.size(); index-- > 0;)
    {
        if (!changes[index]->MergeWith(change.get()))
            continue;
        merged = true;
        // Its last edit is now the newest.
        redoOrder.erase(std::find(redoOrder.begin(), redoOrder.end(), index));
        if (changes[index]->IsNoOp())
        {
            changes.erase(changes.begin() + static_cast<std::ptrdiff_t>(index));
            for (std::size_t& later : redoOrder)
                if (later > index)
                    --later;
        }
        else
            redoOrder.push_back(index);
        break;
    }
    if (!merged)
    {
        changes.push_back(std::move(change));
        redoOrder.push_back(changes.size() - 1);
    }
    appliedCount = static_cast<int32_t>(changes.size());
}

UndoableChange& UndoTransaction::RedoStep(int32_t step) const
{
    return *changes[redoOrder[static_cast<std::size_t>(step)]];
}

std::string UndoTransaction::GetText() const
{
    if (!name.empty())
        return name;
    if (changes.empty())
        return "<Empty Transaction>";
    std::string text;
    for (const auto& change : changes)
    {
        // A change named by another edit of the step adds nothing.
        if (change->description.empty())
            continue;
        if (!text.empty())
            text += " | ";
        text += change->description;
    }
    return text;
}
} // namespace Korvane::WrapperLib
