#pragma once
// The tree a multi-column browser shows: column 0 lists the root's children, column 1 the
// children of the node chosen in column 0, and so on. Message thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
/// One node: a folder (not a leaf, may have children) or an end item (a leaf). A node owns its
/// children; each child's index is its row among its siblings and its level the browser column
/// that shows it.
class TreeNode
{
public:
    static constexpr uint64_t kNoIndex = ~uint64_t(0);

    TreeNode() = default;
    explicit TreeNode(std::string name) : mName(std::move(name)) {}
    TreeNode(const TreeNode&) = delete;
    TreeNode& operator=(const TreeNode&) = delete;
    virtual ~TreeNode() = default;

    virtual const std::string& GetName() const { return mName; }
    /// The text an item shows for the node (here the name).
    virtual std::string GetLabel() const { return mName; }
    /// The parent's path followed directly by the name.
    virtual std::string GetPath() const { return mParent != nullptr ? mParent->GetPath() + mName : mName; }

    /// Takes the child; a leaf destroys it instead. The child becomes the last one.
    void AddChild(std::unique_ptr<TreeNode> child);
    /// Removes the child at `index` (destroying it) and renumbers the later ones; false when
    /// there is none.
    bool RemoveChild(uint64_t index);
    /// The child at the index; null for a leaf or an index out of range.
    TreeNode* GetChild(uint64_t index) const;
    std::size_t GetChildCount() const { return mChildren.size(); }
    const std::vector<std::unique_ptr<TreeNode>>& GetChildren() const { return mChildren; }
    /// Sorts the children (stable) by `less` and renumbers them.
    void SortChildren(const std::function<bool(const TreeNode&, const TreeNode&)>& less);

    /// The node after (before) this one for stepping: with `cycle` within the parent's children,
    /// else across into the neighbouring folder at the same depth (the ends of level 0 wrap).
    /// Empty folders are stepped over, also where the walk crosses into a folder; null when no
    /// node qualifies.
    TreeNode* GetNext(bool cycle);
    TreeNode* GetPrevious(bool cycle);
    /// This node when it is a leaf, else the first leaf depth-first; null when there is none.
    TreeNode* GetFirstLeaf();
    /// The indices from the root down to this node (empty for the root).
    std::vector<uint64_t> GetIndexPath() const;
    /// The first leaf below this node whose label is exactly `label` (depth-first).
    TreeNode* FindLeafByLabel(const std::string& label);
    /// The node at the index path below this node, or null.
    TreeNode* FindByIndexPath(const std::vector<uint64_t>& path);

    /// A leaf or a folder with children.
    bool QualifiesForStep() const { return mLeaf || !mChildren.empty(); }

    uint64_t mIndex = kNoIndex;
    TreeNode* mParent = nullptr;
    uint64_t mLevel = 0;
    bool mLeaf = false;
    bool mFactory = true;

protected:
    std::string mName;

private:
    TreeNode* Step(bool forward, bool cycle);
    std::vector<std::unique_ptr<TreeNode>> mChildren;
};
} // namespace Korvane::JuceKorvaneLib
