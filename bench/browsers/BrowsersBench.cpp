// Costs of the multi-column browsers: 1,000 "Next" steps through 100 folders, a 10,000-row
// column made and its first rows created, that column scrolled end to end a page at a time, and
// a folder of 5,000 files read and sorted into a tree. Costs of the sample browser's lists: a bank
// of 5,000 samples read, filled and laid out, and the bank list of 200 user banks read.
#include "DeclarativeUI/Builder/SShared.h"
#include "widgets/columnbrowser/FileBrowserTree.h"
#include "widgets/columnbrowser/MCBBrowserItem.h"
#include "widgets/columnbrowser/MCBBrowserListContainer.h"
#include "widgets/columnbrowser/TreeNode.h"
#include "widgets/samplebrowser/NewSampleList.h"
#include "widgets/samplebrowser/SampleBankFiles.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace Korvane::JuceKorvaneLib;
namespace fs = std::filesystem;

namespace
{
void EnsureJuce()
{
    static auto* init = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused(init);
}

/// 100 folders of 10 leaves, every other folder followed by an empty one.
std::unique_ptr<TreeNode> FolderTree()
{
    auto root = std::make_unique<TreeNode>("");
    for (int f = 0; f < 100; ++f)
    {
        auto folder = std::make_unique<TreeNode>("F" + std::to_string(f));
        for (int l = 0; l < 10; ++l)
        {
            auto leaf = std::make_unique<TreeNode>("L" + std::to_string(l));
            leaf->mLeaf = true;
            leaf->mLevel = 1;
            folder->AddChild(std::move(leaf));
        }
        root->AddChild(std::move(folder));
        if (f % 2 == 0)
            root->AddChild(std::make_unique<TreeNode>("Empty" + std::to_string(f)));
    }
    return root;
}

void BM_NextThroughFolders(benchmark::State& state)
{
    auto root = FolderTree();
    for (auto _ : state)
    {
        TreeNode* node = root->GetChild(0)->GetChild(0);
        for (int i = 0; i < 1000 && node != nullptr; ++i)
            node = node->GetNext(false);
        benchmark::DoNotOptimize(node);
    }
}
BENCHMARK(BM_NextThroughFolders)->Unit(benchmark::kMicrosecond);

std::unique_ptr<MCBBrowserListContainer> LongColumn()
{
    EnsureJuce();
    auto column = std::make_unique<MCBBrowserListContainer>("Col", 1);
    column->setSize(200, 400);
    column->UpdateAfterChildrenLoading();
    auto item = std::make_unique<MCBBrowserItem>("Row", nullptr, "Template_Item");
    item->setSize(200, 20);
    column->SetItemTemplate(std::move(item));
    return column;
}

void BM_ColumnOf10000Rows(benchmark::State& state)
{
    auto column = LongColumn();
    for (auto _ : state)
    {
        column->SetItemCount(10000);
        benchmark::DoNotOptimize(column->GetItem(0));
    }
}
BENCHMARK(BM_ColumnOf10000Rows)->Unit(benchmark::kMillisecond);

void BM_ColumnScrolledEndToEnd(benchmark::State& state)
{
    auto column = LongColumn();
    const auto rows = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        column->SetItemCount(rows);
        for (int y = 0; y < rows * 20; y += 400)
            column->OnVisibleAreaChanged({0, y, 200, 400});
        benchmark::DoNotOptimize(column->GetItem(rows - 1));
    }
    state.SetComplexityN(rows);
}
BENCHMARK(BM_ColumnScrolledEndToEnd)->Arg(2500)->Arg(5000)->Arg(10000)->Complexity()->Unit(benchmark::kMillisecond);

void BM_FolderOf5000FilesRead(benchmark::State& state)
{
    const fs::path folder = fs::temp_directory_path() / ("qnx_browsers_bench_" + std::to_string(getpid()));
    fs::create_directories(folder / "Seq");
    for (int i = 0; i < 5000; ++i)
        std::ofstream(folder / "Seq" / ("Take " + std::to_string(i) + ".mid")) << "x";
    FileTreeSettings settings;
    settings.rootFolder = folder.string() + "/";
    settings.subFolders = {"Seq"};
    settings.extensions = {".mid"};
    for (auto _ : state)
    {
        auto tree = FileBrowserTree::Build(settings);
        benchmark::DoNotOptimize(tree);
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_FolderOf5000FilesRead)->Unit(benchmark::kMillisecond);

fs::path SampleBenchFolder()
{
    return fs::temp_directory_path() / ("qnx_sample_bench_" + std::to_string(getpid()));
}

void BM_SampleBankOf5000Filled(benchmark::State& state)
{
    EnsureJuce();
    const fs::path bank = SampleBenchFolder() / "User/Big";
    fs::create_directories(bank);
    for (int i = 0; i < 5000; ++i)
        std::ofstream(bank / ("Hit " + std::to_string(i) + ".wav")) << "x";
    DeclarativeUI::SShared shared;
    NewSampleList list("Samples", shared);
    list.setSize(300, 400);
    list.SetItemHeight(30.0f);
    for (auto _ : state)
    {
        list.SetFolder(bank.string(), true);
        benchmark::DoNotOptimize(list.getHeight());
    }
    fs::remove_all(SampleBenchFolder());
}
BENCHMARK(BM_SampleBankOf5000Filled)->Unit(benchmark::kMillisecond);

void BM_BankListOf200Banks(benchmark::State& state)
{
    const fs::path root = SampleBenchFolder();
    for (int i = 0; i < 200; ++i)
        fs::create_directories(root / "User" / ("Bank " + std::to_string(i)));
    for (auto _ : state)
    {
        auto rows = SampleBankFiles::ReadBanks(root.string(), "", "Bank 0", {});
        benchmark::DoNotOptimize(rows);
    }
    fs::remove_all(root);
}
BENCHMARK(BM_BankListOf200Banks)->Unit(benchmark::kMillisecond);
} // namespace
