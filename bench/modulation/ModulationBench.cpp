// Costs of the modulation manager and the matrix editors on the message thread, over parameters
// held in memory: 16 sources, 64 destinations.
#include "../MemoryParamController.h"

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/modulation/ModulationEditors.h"
#include "widgets/modulation/ModulationManager.h"
#include "widgets/modulation/ModulationManagerDest.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;

namespace
{
constexpr uint32_t kSources = 16;
constexpr uint32_t kDests = 64;
constexpr uint32_t kFirstAmount = 1000;
constexpr uint32_t kCurrentSrc = 10;
constexpr uint32_t kCurrentDest = 11;

/// A discrete parameter of n values.
class ListController : public MemoryParamController
{
public:
    ListController(uint32_t id, int count) : MemoryParamController(id, "List" + std::to_string(id), 0.0f, 0.0f), mCount(count) {}
    bool IsDiscrete() const override { return true; }
    int GetNbDiscreteValues() const override { return mCount; }

private:
    int mCount;
};

/// Memory parameters; the current source and destination are lists of N + 1 and M + 1 values;
/// every fourth amount is routed.
class GridGenerator : public MemoryParamGenerator
{
public:
    std::unique_ptr<IParameterController> CreateParamController(uint32_t id, SmartComponent* c, IViewControlled* v) override
    {
        if (id == kCurrentSrc)
            return std::make_unique<ListController>(id, static_cast<int>(kSources + 1));
        if (id == kCurrentDest)
            return std::make_unique<ListController>(id, static_cast<int>(kDests + 1));
        auto controller = MemoryParamGenerator::CreateParamController(id, c, v);
        if (id >= kFirstAmount && id % 4 == 0)
            controller->SetValue(false, 0.7f);
        return controller;
    }
};

/// A destination widget: one amount entry the manager re-targets.
class GridDest : public SmartComponent, public IViewControlled, public ModulationManagerDest
{
public:
    GridDest(IParameterControllerGenerator* generator, uint32_t id)
        : SmartComponent("dest"), IViewControlled(generator, {id}, this)
    {
    }
    void UpdateViewFromModel(uint32_t) override {}
    int GetAmountParamIdx() override { return 0; }
    float GetNeutralAmount() override { return 0.5f; }
    void SetModulationAssigned(bool assigned) override { mAssigned = assigned; }
    bool mAssigned = false;
};

struct Grid
{
    GridGenerator generator;
    std::vector<std::unique_ptr<GridDest>> dests;
    std::vector<std::unique_ptr<GridDest>> amounts;
    std::unique_ptr<ModulationManager> manager;

    Grid()
    {
        EnsureJuceForBenchmarks();
        ModulationManagerAttributes a;
        a.mNbDest = kDests;
        a.mNbSrc = kSources;
        for (uint32_t d = 0; d < kDests; ++d)
        {
            dests.push_back(std::make_unique<GridDest>(&generator, kFirstAmount + d * kSources));
            a.mDestEntries.push_back({d, dests.back().get(), false, {0, 0, 0}});
        }
        for (uint32_t s = 0; s < kSources; ++s)
        {
            // Amount controls without a signal: bound, re-targeted, enabled and disabled.
            amounts.push_back(std::make_unique<GridDest>(&generator, kFirstAmount + s));
            ModulationManagerAttributes::SrcEntry entry;
            entry.srcIndex = s;
            entry.sidechain = amounts.back().get();
            a.mSources.push_back(entry);
        }
        ParamAttributesWithExpectedNames params;
        params.names = {"first-amount", "current-mod-src", "current-mod-dest"};
        params.ids = {kFirstAmount, kCurrentSrc, kCurrentDest};
        manager = std::make_unique<ModulationManager>("MM", &generator, params, a);
    }
};

/// The mouse moves from one source to another: the new source on all 64 destinations, then a
/// destination hovered: every source's controls on it.
void BM_ManagerHoverChange(benchmark::State& state)
{
    Grid grid;
    int64_t source = 0;
    for (auto _ : state)
    {
        grid.manager->ApplySourceToDestinations(source, -1);
        grid.manager->ShowDestination(source % kDests);
        source = (source + 1) % kSources;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ManagerHoverChange)->Unit(benchmark::kMicrosecond);

/// The reads of a matrix editor's refresh: the 16 sources of one destination (source editor)
/// and the 64 destinations of one source (destination editor).
void BM_MatrixEditorRefreshReads(benchmark::State& state)
{
    EnsureJuceForBenchmarks();
    GridGenerator generator;
    ModulationEditorAttributes editor;
    editor.mNbSrc = kSources;
    editor.mSrcLimit = kSources;
    editor.mNbDest = kDests;
    SourceEditorAttributes look;
    look.mSrcColours.assign(kSources, juce::Colours::red);
    look.mSrcBipolar.assign(kSources, false);
    for (uint32_t s = 0; s < kSources; ++s)
        look.mSrcDisplayed.push_back(static_cast<uint8_t>(s));
    ParamAttributesWithExpectedNames params;
    params.names = {"first-amount"};
    params.ids = {kFirstAmount};
    params.generator = &generator;
    SourceEditorWithMatrix sources("MX", editor, look, params);
    uint32_t dest = 0;
    for (auto _ : state)
    {
        sources.SetCurrentIndexForTest(dest);
        sources.RebuildShownAmounts();
        benchmark::DoNotOptimize(sources.GetShownAmounts().size());
        dest = (dest + 1) % kDests;
    }
}
BENCHMARK(BM_MatrixEditorRefreshReads)->Unit(benchmark::kMicrosecond);
} // namespace
