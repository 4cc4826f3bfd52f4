#pragma once
// The disk side of the multi-column file browser: its tree node, the reading of a folder into
// a tree as deep as the browser has columns, the order of siblings, and the checks of what a
// browser may select, delete and save. No GUI; message thread.

#include "widgets/columnbrowser/TreeNode.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
/// A file or folder: its label is the name's stem, its path the parent's path, "/" and the name.
class FileBrowserTreeNode : public TreeNode
{
public:
    using TreeNode::TreeNode;
    std::string GetLabel() const override;
    std::string GetPath() const override;
};

/// What the file browser reads: a root folder and the sub-folders of its first level.
struct FileTreeSettings
{
    std::string rootFolder;
    std::vector<std::string> subFolders;
    /// Accepted extensions (".mid"); empty accepts every file.
    std::vector<std::string> extensions;
    /// Folder names that are not shown, compared whole.
    std::vector<std::string> ignoredFolders;
    /// The first-level factory flag: from the sub-folder ("Factory...") or the default.
    bool factoryFromSubFolder = false;
    bool defaultIsFactory = true;
    /// Levels read (the browser's number of columns, at least 1).
    std::size_t depth = 1;
};

namespace FileBrowserTree
{
/// The last element of `name` without its last extension ("." and ".." stay).
std::string Stem(const std::string& name);
/// From the last "." of the last element, the dot included; empty without a dot.
std::string Extension(const std::string& name);
/// The extensions a wildcards text names (".mid.seq", "*.mid;*.seq" and ".mid, .seq" alike).
std::vector<std::string> ParseExtensions(const std::string& wildcards);
/// The names of an ignored-folders text ("Tmp;Backup", also with "," or blanks).
std::vector<std::string> ParseNames(const std::string& text);
/// Siblings' order: "Factory" first, "User" last, the rest in case-insensitive natural order.
bool CompareNodes(const TreeNode& a, const TreeNode& b);
/// Sorts the children of every node (stable) and renumbers them.
void SortTree(TreeNode& node);
/// Reads the tree; null (logged) when the root folder is empty or no folder. A missing or
/// unreadable sub-folder is logged and left out; the rest is read and sorted.
std::unique_ptr<TreeNode> Build(const FileTreeSettings& settings);
/// Whether `path`, made lexically normal, lies strictly inside `folder` (element by element).
bool IsInside(const std::filesystem::path& path, const std::filesystem::path& folder);
/// The node a selected path names: walks the tree by the path's elements below the root folder;
/// null when the path is outside or names nothing of the tree.
TreeNode* FindByPath(TreeNode& root, const std::string& rootFolder, const std::string& path);
/// Removes the file (or empty folder) a node stands for when it lies inside the root folder and
/// is no link; false, with the reason in `error`, when it is still there afterwards.
bool RemoveEntry(const std::string& path, const std::string& rootFolder, std::string& error);
/// The file "Save As" writes for a typed name: the user folder, the name and the extension;
/// empty when the name is refused (empty, a path, over 32 bytes, or invalid as a file name) or
/// there is no user folder.
std::string SaveAsTarget(const std::string& userFolder, const std::string& typed, const std::string& extension);
} // namespace FileBrowserTree
} // namespace Korvane::JuceKorvaneLib
