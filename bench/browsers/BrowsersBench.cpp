// Costs of the multi-column browsers: 1,000 "Next" steps through 100 folders, a 10,000-row
// column made and its first rows created, that column scrolled end to end a page at a time, and
// a folder of 5,000 files read and sorted into a tree. Costs of the sample browser's lists: a bank
// of 5,000 samples read, filled and laid out, the bank list of 200 user banks read, and the
// embedded sample browser's "LoadNext" across 200 banks of which 199 are empty, and a folder of
// 1,000 samples opened and closed in the folder tree.
#include "lookandfeel/ALookAndFeel.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "widgets/columnbrowser/FileBrowserTree.h"
#include "widgets/columnbrowser/MCBBrowserItem.h"
#include "widgets/columnbrowser/MCBBrowserListContainer.h"
#include "widgets/columnbrowser/TreeNode.h"
#include "DeclarativeUI/IParameterController.h"
#include "widgets/samplebrowser/NewSampleBrowser.h"
#include "widgets/samplebrowser/NewSampleList.h"
#include "widgets/samplebrowser/SampleBankFiles.h"
#include "widgets/samplebrowser/SampleFolderExplorer.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <unistd.h>

#include <filesystem>
#include <cstdlib>
#include <fstream>

using namespace Korvane::JuceKorvaneLib;
namespace fs = std::filesystem;

namespace
{
void EnsureJuce()
{
    static auto* init = new juce::ScopedJuceInitialiser_GUI();
    // The rows' look goes while the toolkit is still there, not among the statics at exit: a
    // handler registered now runs before them. (Dropping it at the end of one benchmark was not
    // enough: interleaved repetitions of the others made it again.)
    static const bool lookDroppedAtExit = [] { return std::atexit([] { ALookAndFeel::DestroyInstance(); }) == 0; }();
    juce::ignoreUnused(init, lookDroppedAtExit);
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

/// One data parameter (the slot's path) for the browser of the step benchmark.
class PathController : public DeclarativeUI::IParameterController
{
public:
    PathController(uint32_t id, std::string& data, DeclarativeUI::IViewControlled* view)
        : IParameterController(id), mData(data), mView(view)
    {
    }
    float GetValue() const override { return 0.0f; }
    std::string GetDataAsString() const override { return mData; }
    bool IsDiscrete() const override { return false; }
    int GetNbDiscreteValues() const override { return 0; }
    float GetDefaultValue() const override { return 0.0f; }
    int GetParamIndex() const override { return 0; }
    std::string GetName() const override { return "Path"; }
    std::string GetDisplayName() const override { return "Path"; }
    std::string GetValueText() const override { return {}; }
    std::string GetDescription() const override { return {}; }
    std::vector<std::string> GetItemList() const override { return {}; }
    std::size_t GetDataSize() const override { return 256; }
    bool SelectForAssignment(bool, bool) override { return false; }
    void SetData(const void* data, std::size_t length, bool notify) override
    {
        mData.assign(static_cast<const char*>(data), length);
        if (notify)
            mView->UpdateViewFromModel(mParamId);
    }
    void SetValue(bool, float) override {}

private:
    std::string& mData;
    DeclarativeUI::IViewControlled* mView;
};

class PathGenerator : public DeclarativeUI::IParameterControllerGenerator
{
public:
    std::unique_ptr<DeclarativeUI::IParameterController> CreateParamController(uint32_t id, DeclarativeUI::SmartComponent*,
                                                                               DeclarativeUI::IViewControlled* view) override
    {
        return std::make_unique<PathController>(id, data, view);
    }
    void RetargetParamController(DeclarativeUI::IParameterController*, uint32_t) override {}
    std::string data;
};

void BM_LoadNextPast199EmptyBanks(benchmark::State& state)
{
    EnsureJuce();
    const fs::path root = SampleBenchFolder();
    for (int i = 0; i < 200; ++i)
        fs::create_directories(root / "Factory" / ("Bank " + std::to_string(1000 + i)));
    std::ofstream(root / "Factory/Bank 1000/only.wav") << "x";
    PathGenerator generator;
    DeclarativeUI::SShared shared;
    shared.mGenerator = &generator;
    NewSampleBrowser::Setup setup;
    setup.allIds = {1};
    setup.samplePathIds = {1};
    setup.root = root.string();
    setup.defaultBank = "Bank 1000";
    setup.defaultUserBank = "Mine";
    NewSampleBrowser browser("SB", shared, setup);
    browser.AddChildComponent(std::make_unique<NewSampleBankList>("SB_FactoryBankList", shared));
    browser.AddChildComponent(std::make_unique<NewSampleBankList>("SB_UserBankList", shared));
    browser.AddChildComponent(std::make_unique<NewSampleList>("SB_SampleList", shared));
    for (const char* button : {"SB_Close", "SB_ImportFolder", "SB_ImportSample"})
        browser.AddChildComponent(std::make_unique<DeclarativeUI::SmartComponent>(button));
    browser.UpdateAfterChildrenLoading();
    browser.OnBankSelected("Bank 1000", true);
    browser.OnSampleSelected((root / "Factory/Bank 1000/only.wav").string(), false, 0);
    for (auto _ : state)
    {
        // The only sample is the last of its bank: the step tries the 199 empty banks and the
        // default user bank, and comes back to it.
        browser.StepSample(1, true);
        benchmark::DoNotOptimize(generator.data.size());
    }
    fs::remove_all(root);
}
BENCHMARK(BM_LoadNextPast199EmptyBanks)->Unit(benchmark::kMillisecond);

void BM_FolderOf1000OpenedAndClosed(benchmark::State& state)
{
    EnsureJuce();
    const fs::path top = SampleBenchFolder() / "Tree";
    fs::create_directories(top / "Big");
    for (int i = 0; i < 1000; ++i)
        std::ofstream(top / "Big" / ("Loop " + std::to_string(i) + ".wav")) << "x";
    {
        DeclarativeUI::SShared shared;
        SampleFolderExplorer tree("Tree", shared);
        tree.setSize(300, 400);
        tree.SetItemHeight(30.0f);
        tree.SetFolder(top.string(), true);
        for (auto _ : state)
        {
            tree.OnRowClicked(tree.GetItem(0)); // opens Big
            tree.OnRowClicked(tree.GetItem(0)); // closes it
            benchmark::DoNotOptimize(tree.GetItemCount());
        }
    }
    fs::remove_all(SampleBenchFolder());
}
BENCHMARK(BM_FolderOf1000OpenedAndClosed)->Unit(benchmark::kMillisecond);
} // namespace
