#include "widgets/columnbrowser/FileBrowserTree.h"

#include "PresetBrowser/controller/NameValidity.h"

#include <CLog.h>
#include <StringFunctions.h>

#include <algorithm>

namespace Korvane::JuceKorvaneLib
{
namespace fs = std::filesystem;

namespace
{
std::string LastElement(const std::string& name)
{
    const std::size_t slash = name.find_last_of('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string AsciiLower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::vector<std::string> SplitAtAnyOf(const std::string& text, const std::string& separators)
{
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text)
    {
        if (separators.find(c) != std::string::npos)
        {
            if (!piece.empty())
                pieces.push_back(piece);
            piece.clear();
        }
        else
            piece += c;
    }
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

/// The elements of a path below a folder (lexically), or nothing when it is not inside.
bool RelativeElements(const fs::path& path, const fs::path& folder, std::vector<std::string>& out)
{
    const fs::path p = path.lexically_normal();
    const fs::path f = folder.lexically_normal();
    auto pi = p.begin();
    for (auto fi = f.begin(); fi != f.end(); ++fi)
    {
        if (fi->empty())
            continue; // the trailing separator of a folder
        if (pi == p.end() || *pi != *fi)
            return false;
        ++pi;
    }
    out.clear();
    for (; pi != p.end(); ++pi)
        if (!pi->empty() && *pi != ".")
        {
            if (*pi == "..")
                return false;
            out.push_back(pi->string());
        }
    return true;
}

struct EntryFilter
{
    const FileTreeSettings& settings;
    /// Whether the entry is listed; `folder` tells its kind.
    bool Accepts(const fs::directory_entry& entry, bool& folder) const
    {
        std::error_code ec;
        folder = entry.is_directory(ec);
        const std::string name = entry.path().filename().string();
        if (folder)
            return std::find(settings.ignoredFolders.begin(), settings.ignoredFolders.end(), name) ==
                   settings.ignoredFolders.end();
        const std::string extension = FileBrowserTree::Extension(name);
        return settings.extensions.empty() || extension.empty() ||
               std::find(settings.extensions.begin(), settings.extensions.end(), extension) !=
                   settings.extensions.end();
    }
};

/// Adds the listed entries of `folder` under `parent`; false (logged) when it cannot be read.
bool ReadFolder(const fs::path& folder, TreeNode& parent, const EntryFilter& filter, const std::string& prefix,
                uint64_t level, bool factory, std::vector<TreeNode*>& added)
{
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec)
    {
        KLOG("filesystem", kLogError, "Folder ", folder, " cannot be read: ", ec.message());
        return false;
    }
    for (fs::directory_iterator end; it != end; it.increment(ec))
    {
        if (ec)
        {
            KLOG("filesystem", kLogError, "Folder ", folder, " cannot be read further: ", ec.message());
            break;
        }
        bool isFolder = false;
        if (!filter.Accepts(*it, isFolder))
            continue;
        auto node = std::make_unique<FileBrowserTreeNode>(prefix + it->path().filename().string());
        node->mLevel = level;
        node->mLeaf = !isFolder;
        node->mFactory = factory;
        added.push_back(node.get());
        parent.AddChild(std::move(node));
    }
    return true;
}
} // namespace

std::string FileBrowserTreeNode::GetLabel() const
{
    return FileBrowserTree::Stem(mName);
}

std::string FileBrowserTreeNode::GetPath() const
{
    return mParent != nullptr ? mParent->GetPath() + "/" + mName : mName;
}

namespace FileBrowserTree
{
std::string Stem(const std::string& name)
{
    const std::string last = LastElement(name);
    if (last == "." || last == "..")
        return last;
    const std::size_t dot = last.find_last_of('.');
    return dot == std::string::npos ? last : last.substr(0, dot);
}

std::string Extension(const std::string& name)
{
    const std::string last = LastElement(name);
    if (last == "." || last == "..")
        return {};
    const std::size_t dot = last.find_last_of('.');
    return dot == std::string::npos ? std::string() : last.substr(dot);
}

std::vector<std::string> ParseExtensions(const std::string& wildcards)
{
    std::vector<std::string> extensions;
    for (const std::string& piece : SplitAtAnyOf(wildcards, ";, *"))
        for (const std::string& part : SplitAtAnyOf(piece, "."))
            extensions.push_back("." + part);
    return extensions;
}

std::vector<std::string> ParseNames(const std::string& text)
{
    return SplitAtAnyOf(text, ";, ");
}

bool CompareNodes(const TreeNode& a, const TreeNode& b)
{
    const std::string la = a.GetLabel();
    const std::string lb = b.GetLabel();
    if (la == "Factory")
        return lb != "Factory";
    if (la == "User")
        return false;
    if (lb == "Factory")
        return false;
    if (lb == "User")
        return true;
    return NaturalLess(AsciiLower(la), AsciiLower(lb));
}

void SortTree(TreeNode& node)
{
    if (node.GetChildCount() >= 2)
        node.SortChildren(CompareNodes);
    for (const auto& child : node.GetChildren())
        SortTree(*child);
}

std::unique_ptr<TreeNode> Build(const FileTreeSettings& settings)
{
    std::error_code ec;
    const fs::path root(settings.rootFolder);
    if (settings.rootFolder.empty() || root.lexically_normal() == root.root_path() || !fs::is_directory(root, ec))
    {
        KLOG("filesystem", kLogError, "Root folder ", root, " not found on disc. Cannot create data tree");
        return nullptr;
    }
    auto tree = std::make_unique<FileBrowserTreeNode>(settings.rootFolder);
    const EntryFilter filter {settings};
    std::vector<TreeNode*> level;
    for (const std::string& sub : settings.subFolders)
    {
        const fs::path folder = root / sub;
        if (!fs::is_directory(folder, ec))
        {
            KLOG("filesystem", kLogError, "Folder ", folder, " not found on disc. Cannot create data tree");
            continue;
        }
        const bool factory = settings.factoryFromSubFolder ? sub.rfind("Factory", 0) == 0 : settings.defaultIsFactory;
        ReadFolder(folder, *tree, filter, sub + "/", 0, factory, level);
    }
    for (std::size_t depth = 1; depth < settings.depth; ++depth)
    {
        std::vector<TreeNode*> next;
        for (TreeNode* node : level)
            if (!node->mLeaf)
                ReadFolder(fs::path(node->GetPath()), *node, filter, "", depth, node->mFactory, next);
        level = std::move(next);
    }
    SortTree(*tree);
    return tree;
}

bool IsInside(const fs::path& path, const fs::path& folder)
{
    std::vector<std::string> elements;
    return !folder.empty() && RelativeElements(path, folder, elements) && !elements.empty();
}

TreeNode* FindByPath(TreeNode& root, const std::string& rootFolder, const std::string& path)
{
    std::vector<std::string> rest;
    if (path.empty() || !RelativeElements(fs::path(path), fs::path(rootFolder), rest) || rest.empty())
        return nullptr;
    TreeNode* current = &root;
    std::size_t at = 0;
    while (at < rest.size())
    {
        TreeNode* found = nullptr;
        std::size_t used = 0;
        for (const auto& child : current->GetChildren())
        {
            // A first-level name carries its sub-folder ("Seq/Arp.mid"): it takes several elements.
            const std::vector<std::string> name = SplitAtAnyOf(child->GetName(), "/");
            if (!name.empty() && at + name.size() <= rest.size() &&
                std::equal(name.begin(), name.end(), rest.begin() + static_cast<std::ptrdiff_t>(at)))
            {
                found = child.get();
                used = name.size();
                break;
            }
        }
        if (found == nullptr)
            return nullptr;
        current = found;
        at += used;
    }
    return current;
}

bool RemoveEntry(const std::string& path, const std::string& rootFolder, std::string& error)
{
    if (!IsInside(fs::path(path), fs::path(rootFolder)))
    {
        error = "outside the browser's folder";
        return false;
    }
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (!fs::exists(status) && (!ec || ec == std::errc::no_such_file_or_directory))
        return true; // gone already: nothing stays behind
    if (ec)
    {
        error = ec.message();
        return false;
    }
    if (fs::is_symlink(status) || !(fs::is_regular_file(status) || fs::is_directory(status)))
    {
        error = "not a file";
        return false;
    }
    if (!fs::remove(path, ec) || ec)
    {
        error = ec ? ec.message() : "not removed";
        return false;
    }
    return true;
}

std::string SaveAsTarget(const std::string& userFolder, const std::string& typed, const std::string& extension)
{
    if (userFolder.empty() || typed.empty() || typed.size() > 32 || typed.find_first_of("/\\") != std::string::npos ||
        typed.find('\0') != std::string::npos || typed == "." || typed == ".." || CheckNameValidity(typed) != 0)
        return {};
    for (unsigned char c : typed)
        if (c < 0x20 || c == 0x7F)
            return {};
    return (fs::path(userFolder) / (typed + extension)).string();
}
} // namespace FileBrowserTree
} // namespace Korvane::JuceKorvaneLib
