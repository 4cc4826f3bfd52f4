// The tree of the multi-column browsers and its disk side: stepping, lookups, the reading of a
// folder (filters, order, factory marks, missing folders), what may be deleted and saved, and
// the item conversion file.

#include "widgets/columnbrowser/FileBrowserTree.h"
#include "widgets/columnbrowser/MCBBrowserItem.h"
#include "widgets/columnbrowser/TreeNode.h"
#include "testing/UniqueFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace Korvane::JuceKorvaneLib;
namespace fs = std::filesystem;

namespace
{
/// A tree from a compact text: "a(x,y),b(),c" gives folders a and b and a leaf c; a name ending
/// in "()" is an empty folder.
std::unique_ptr<TreeNode> TreeOf(const std::string& text)
{
    auto root = std::make_unique<TreeNode>("r");
    std::vector<TreeNode*> stack {root.get()};
    std::string name;
    auto flush = [&](bool folder) {
        if (name.empty())
            return static_cast<TreeNode*>(nullptr);
        auto node = std::make_unique<TreeNode>(name);
        node->mLeaf = !folder;
        node->mLevel = stack.size() - 1;
        TreeNode* raw = node.get();
        stack.back()->AddChild(std::move(node));
        name.clear();
        return raw;
    };
    for (char c : text)
    {
        if (c == '(')
            stack.push_back(flush(true));
        else if (c == ')')
        {
            flush(false);
            stack.pop_back();
        }
        else if (c == ',')
            flush(false);
        else
            name += c;
    }
    flush(false);
    return root;
}

std::string Step(TreeNode& root, const std::vector<uint64_t>& from, bool forward, bool cycle)
{
    TreeNode* start = root.FindByIndexPath(from);
    TreeNode* next = forward ? start->GetNext(cycle) : start->GetPrevious(cycle);
    return next != nullptr ? next->GetName() : "none";
}

class TempTree : public ::testing::Test
{
protected:
    TempTree() : mRoot(QnxTest::UniqueTempFolder("qnx-columnbrowser-"))
    {
        fs::remove_all(mRoot);
        fs::create_directories(mRoot);
    }
    ~TempTree() override { fs::remove_all(mRoot); }
    void File(const std::string& relative)
    {
        fs::create_directories((mRoot / relative).parent_path());
        std::ofstream(mRoot / relative) << "x";
    }
    void Folder(const std::string& relative) { fs::create_directories(mRoot / relative); }
    FileTreeSettings Settings(std::vector<std::string> subs, std::size_t depth = 2) const
    {
        FileTreeSettings settings;
        settings.rootFolder = mRoot.string() + "/";
        settings.subFolders = std::move(subs);
        settings.extensions = {".mid"};
        settings.depth = depth;
        return settings;
    }
    static std::vector<std::string> Labels(const TreeNode& node)
    {
        std::vector<std::string> labels;
        for (const auto& child : node.GetChildren())
            labels.push_back(child->GetLabel());
        return labels;
    }
    fs::path mRoot;
};
} // namespace

TEST(ColumnBrowserTree, StepsWithinAndAcrossFoldersOverEmptyOnes)
{
    struct Case
    {
        const char* tree;
        std::vector<uint64_t> from;
        bool forward, cycle;
        const char* expected;
    };
    const Case cases[] = {
        {"a(x,y,z)", {0, 2}, true, true, "x"},
        {"a(x,y,z)", {0, 0}, false, true, "z"},
        {"a(x),b(y)", {0, 0}, true, false, "y"},
        {"a(x),b(y)", {1, 0}, true, false, "x"},        // the ends of level 0 wrap
        {"a(x),b(y)", {0, 0}, false, false, "y"},
        {"a(x),b(),c(z)", {0, 0}, true, false, "z"},    // the empty folder is stepped over
        {"a(x),b(),c(z)", {2, 0}, false, false, "x"},
        {"a(x),b(e()),c(z)", {0, 0}, true, false, "z"}, // also where the walk enters a folder
        {"a(x),l", {0, 0}, true, false, "none"},        // the neighbour is a leaf
        {"a(e(),f())", {0, 0}, true, true, "none"},     // only empty folders around
        {"a(e(),f())", {0, 1}, false, true, "none"},
        {"x,y", {1}, true, false, "x"},
    };
    for (const Case& c : cases)
    {
        auto root = TreeOf(c.tree);
        EXPECT_EQ(Step(*root, c.from, c.forward, c.cycle), c.expected) << c.tree << (c.forward ? " next" : " previous");
    }
    auto root = TreeOf("a(x)");
    EXPECT_EQ(root->GetNext(false), nullptr);
    EXPECT_EQ(root->GetPrevious(true), nullptr);
}

TEST(ColumnBrowserTree, AddsFindsAndRemovesNodes)
{
    auto root = TreeOf("a(x,y),b(),c");
    TreeNode* leaf = root->GetChild(2);
    leaf->AddChild(std::make_unique<TreeNode>("lost"));
    EXPECT_EQ(leaf->GetChildCount(), 0u);
    EXPECT_EQ(root->GetChild(3), nullptr);
    EXPECT_EQ(leaf->GetChild(0), nullptr);
    EXPECT_EQ(root->GetChild(0)->GetChild(1)->GetIndexPath(), (std::vector<uint64_t> {0, 1}));
    EXPECT_TRUE(root->GetIndexPath().empty());
    EXPECT_EQ(root->GetChild(0)->GetChild(1)->GetPath(), "ray");
    EXPECT_EQ(root->GetFirstLeaf()->GetName(), "x");
    EXPECT_EQ(root->GetChild(1)->GetFirstLeaf(), nullptr);
    EXPECT_EQ(root->FindLeafByLabel("y"), root->GetChild(0)->GetChild(1));
    EXPECT_EQ(root->FindLeafByLabel("b"), nullptr);
    EXPECT_EQ(root->FindLeafByLabel("Y"), nullptr);
    ASSERT_TRUE(root->RemoveChild(0));
    EXPECT_EQ(root->GetChild(0)->GetName(), "b");
    EXPECT_EQ(root->GetChild(1)->mIndex, 1u);
    EXPECT_FALSE(root->RemoveChild(5));
}

TEST(ColumnBrowserTree, NamesExtensionsAndOrder)
{
    EXPECT_EQ(FileBrowserTree::Stem("a/b/Bass.mid"), "Bass");
    EXPECT_EQ(FileBrowserTree::Stem(".."), "..");
    EXPECT_EQ(FileBrowserTree::Extension("README"), "");
    EXPECT_EQ(FileBrowserTree::ParseExtensions(".mid.seq"), (std::vector<std::string> {".mid", ".seq"}));
    EXPECT_EQ(FileBrowserTree::ParseExtensions("*.mid;*.seq"), (std::vector<std::string> {".mid", ".seq"}));
    EXPECT_EQ(FileBrowserTree::ParseNames("Tmp;Backup"), (std::vector<std::string> {"Tmp", "Backup"}));
    // A label too long for a number still compares.
    FileBrowserTreeNode a("a99999999999999999999"), b("a99999999999999999998");
    EXPECT_NO_THROW(FileBrowserTree::CompareNodes(a, b));
}

TEST_F(TempTree, ReadsTheLevelsTheColumnsShowInTheirOrder)
{
    for (const char* name : {"Seq/User/", "Seq/bass10.mid", "Seq/Arp.mid", "Seq/Bass2.mid", "Seq/Factory/",
                             "Seq/a.wav", "Seq/README", "Seq/Tmp/", "Seq/Back/", "Seq/sub/deep.mid", "Seq/sub/x/y.mid"})
        std::string(name).back() == '/' ? Folder(name) : File(name);
    FileTreeSettings settings = Settings({"Seq"});
    settings.ignoredFolders = {"Tmp", "Backup"};
    auto tree = FileBrowserTree::Build(settings);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(Labels(*tree), (std::vector<std::string> {"Factory", "Arp", "Back", "Bass2", "bass10", "README", "sub", "User"}));
    TreeNode* sub = tree->GetChild(6);
    EXPECT_EQ(Labels(*sub), (std::vector<std::string> {"deep", "x"}));
    EXPECT_EQ(sub->GetChild(1)->GetChildCount(), 0u); // two columns: two levels
    EXPECT_EQ(sub->GetChild(0)->GetPath(), mRoot.string() + "//Seq/sub/deep.mid");
    EXPECT_EQ(FileBrowserTree::FindByPath(*tree, settings.rootFolder, (mRoot / "Seq/sub/deep.mid").string()),
              sub->GetChild(0));
    EXPECT_EQ(FileBrowserTree::FindByPath(*tree, settings.rootFolder, (mRoot / "Seq/../Seq2/x.mid").string()), nullptr);
    EXPECT_EQ(FileBrowserTree::FindByPath(*tree, settings.rootFolder, "/etc/passwd"), nullptr);
}

TEST_F(TempTree, MarksFactoryEntriesAndSurvivesMissingOrEmptyFolders)
{
    File("Factory/Seq/f.mid");
    File("User/Seq/u.mid");
    FileTreeSettings settings = Settings({"Factory/Seq", "Missing/Seq", "User/Seq"});
    settings.factoryFromSubFolder = true;
    auto tree = FileBrowserTree::Build(settings);
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(Labels(*tree), (std::vector<std::string> {"f", "u"}));
    EXPECT_TRUE(tree->GetChild(0)->mFactory);
    EXPECT_FALSE(tree->GetChild(1)->mFactory);
    settings.rootFolder.clear();
    EXPECT_EQ(FileBrowserTree::Build(settings), nullptr);
    settings.rootFolder = "/";
    EXPECT_EQ(FileBrowserTree::Build(settings), nullptr);
}

TEST_F(TempTree, RemovesOnlyFilesOfItsFolderAndNeverThroughLinks)
{
    File("Seq/a.mid");
    File("outside.mid");
    fs::create_symlink(mRoot / "outside.mid", mRoot / "Seq/link.mid");
    const std::string root = (mRoot / "Seq").string() + "/";
    std::string error;
    EXPECT_FALSE(FileBrowserTree::RemoveEntry((mRoot / "Seq/../outside.mid").string(), root, error)) << error;
    EXPECT_FALSE(FileBrowserTree::RemoveEntry((mRoot / "Seq/link.mid").string(), root, error));
    EXPECT_TRUE(fs::exists(mRoot / "outside.mid"));
    EXPECT_TRUE(FileBrowserTree::RemoveEntry((mRoot / "Seq/gone.mid").string(), root, error));
    File("Seq/full/a.mid");
    EXPECT_FALSE(FileBrowserTree::RemoveEntry((mRoot / "Seq/full").string(), root, error));
    EXPECT_FALSE(FileBrowserTree::RemoveEntry(root, root, error));
    EXPECT_TRUE(FileBrowserTree::RemoveEntry((mRoot / "Seq/a.mid").string(), root, error)) << error;
    EXPECT_FALSE(fs::exists(mRoot / "Seq/a.mid"));
}

TEST(ColumnBrowserTree, SaveAsTakesPlainValidNamesIntoTheUserFolder)
{
    EXPECT_EQ(FileBrowserTree::SaveAsTarget("/B/Seq/User", "Song", ".mid"), "/B/Seq/User/Song.mid");
    for (const char* refused : {"", " Song", "Song.", "CON", "../x", "a/b", "..", "123456789012345678901234567890123"})
        EXPECT_EQ(FileBrowserTree::SaveAsTarget("/B/Seq/User", refused, ".mid"), "") << refused;
    EXPECT_EQ(FileBrowserTree::SaveAsTarget("", "Song", ".mid"), "");
}

TEST(ColumnBrowserTree, ConversionLinesGiveImagesAndIconsByLowerCaseKey)
{
    std::istringstream in("a;b\na;b;c;d\r\n;b;c\nq;;c\nr;s;t;\na;x;y\nStrings;s;t\n\n");
    const MCBBrowserItem::Conversion conversion = MCBBrowserItem::ReadConversion(in);
    EXPECT_EQ(conversion.images.size(), 4u);
    EXPECT_EQ(conversion.images.at("a"), "b");
    EXPECT_EQ(conversion.icons.at("a"), "c"); // the CR of the line is no part of it
    EXPECT_EQ(conversion.images.at("q"), "");
    EXPECT_EQ(conversion.icons.at("r"), "t");
    EXPECT_EQ(MCBBrowserItem::KeyOf("Strings \xC3\x89"), "strings \xC3\x89");
}
