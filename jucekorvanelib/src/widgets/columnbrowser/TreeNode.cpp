#include "widgets/columnbrowser/TreeNode.h"

#include <algorithm>

namespace Korvane::JuceKorvaneLib
{
void TreeNode::AddChild(std::unique_ptr<TreeNode> child)
{
    if (mLeaf || child == nullptr)
        return;
    child->mParent = this;
    child->mIndex = mChildren.size();
    mChildren.push_back(std::move(child));
}

bool TreeNode::RemoveChild(uint64_t index)
{
    if (index >= mChildren.size())
        return false;
    mChildren.erase(mChildren.begin() + static_cast<std::ptrdiff_t>(index));
    for (std::size_t i = index; i < mChildren.size(); ++i)
        mChildren[i]->mIndex = i;
    return true;
}

TreeNode* TreeNode::GetChild(uint64_t index) const
{
    if (mLeaf || index >= mChildren.size())
        return nullptr;
    return mChildren[index].get();
}

void TreeNode::SortChildren(const std::function<bool(const TreeNode&, const TreeNode&)>& less)
{
    std::stable_sort(mChildren.begin(), mChildren.end(), [&](const auto& a, const auto& b) { return less(*a, *b); });
    for (std::size_t i = 0; i < mChildren.size(); ++i)
        mChildren[i]->mIndex = i;
}

TreeNode* TreeNode::Step(bool forward, bool cycle)
{
    TreeNode* n = this;
    // Every node of a level is a candidate at most once before the walk comes round again.
    for (std::size_t guard = 0; guard < 1000000; ++guard)
    {
        TreeNode* parent = n->mParent;
        if (parent == nullptr)
            return nullptr;
        const std::size_t count = parent->mChildren.size();
        TreeNode* candidate = nullptr;
        const bool atEnd = forward ? n->mIndex + 1 >= count : n->mIndex == 0;
        if (cycle || !atEnd)
        {
            const uint64_t next = forward ? (n->mIndex + 1) % count : (n->mIndex + count - 1) % count;
            candidate = parent->mChildren[next].get();
        }
        else
        {
            TreeNode* q = parent->mParent != nullptr ? parent->Step(forward, false) : parent;
            if (q == nullptr || q->mLeaf || q->mChildren.empty())
                return nullptr;
            candidate = forward ? q->mChildren.front().get() : q->mChildren.back().get();
        }
        if (candidate == this && !candidate->QualifiesForStep())
            return nullptr;
        if (candidate->QualifiesForStep())
            return candidate;
        if (candidate == this)
            return nullptr;
        n = candidate;
    }
    return nullptr;
}

TreeNode* TreeNode::GetNext(bool cycle)
{
    return Step(true, cycle);
}

TreeNode* TreeNode::GetPrevious(bool cycle)
{
    return Step(false, cycle);
}

TreeNode* TreeNode::GetFirstLeaf()
{
    if (mLeaf)
        return this;
    for (const auto& child : mChildren)
        if (TreeNode* leaf = child->GetFirstLeaf())
            return leaf;
    return nullptr;
}

std::vector<uint64_t> TreeNode::GetIndexPath() const
{
    std::vector<uint64_t> path;
    for (const TreeNode* n = this; n->mParent != nullptr; n = n->mParent)
        path.insert(path.begin(), n->mIndex);
    return path;
}

TreeNode* TreeNode::FindLeafByLabel(const std::string& label)
{
    for (const auto& child : mChildren)
    {
        if (child->mLeaf)
        {
            if (child->GetLabel() == label)
                return child.get();
        }
        else if (TreeNode* found = child->FindLeafByLabel(label))
            return found;
    }
    return nullptr;
}

TreeNode* TreeNode::FindByIndexPath(const std::vector<uint64_t>& path)
{
    TreeNode* node = this;
    for (uint64_t index : path)
        if ((node = node->GetChild(index)) == nullptr)
            return nullptr;
    return node;
}
} // namespace Korvane::JuceKorvaneLib
