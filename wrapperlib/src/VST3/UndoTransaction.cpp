#include "VST3/UndoTransaction.h"

namespace Korvane::WrapperLib
{
void UndoTransaction::AddChange(std::unique_ptr<UndoableChange> change)
{
    bool merged = false;
    for (auto it = changes.rbegin(); it != changes.rend(); ++it)
    {
        if ((*it)->MergeWith(change.get()))
        {
            merged = true;
            if ((*it)->IsNoOp())
                changes.erase(std::next(it).base());
            break;
        }
    }
    if (!merged)
        changes.push_back(std::move(change));
    appliedCount = static_cast<int32_t>(changes.size());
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
        if (!text.empty())
            text += " | ";
        text += change->description;
    }
    return text;
}
} // namespace Korvane::WrapperLib
