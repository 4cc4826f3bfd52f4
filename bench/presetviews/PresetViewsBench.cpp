// Costs of the preset library's views: filling and laying out a filled list, selecting every name
// of a list with its selection signal connected, and building and painting the result list's rows,
// each over 200, 2,000 and 20,000 items (the fill also for a list navigated with Tab through its
// items in a navigation layer, and for one of ten lists refilled in turn, whose items the others
// push out of the caches), the first fill of a new list (with and without such a layer), and making
// and destroying a filled list (also one in a navigation layer, and one made before nine others)
// beside as many plain components, and scrolling a list by a page beside JUCE's ListBox: the cost
// per item stays flat when the work grows linearly with the list (the _BigO rows give the fitted
// order). Each list is shown in a viewport of the library page's size. The heap a list's item holds (its blocks and
// their bytes) is counted by the program's own operator new.
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/SignalInfo.h"
#include "PresetBrowser/controller/BrowserPanelLink.h"
#include "PresetBrowser/panel/PresetBrowser.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "PresetBrowser/filters/FilterItemNames.h"
#include "PresetBrowser/filters/SimpleFilledComponent.h"
#include "PresetBrowser/filters/SmartFilledComponent.h"
#include "PresetBrowser/filters/SmartFilledController.h"
#include "actions/keyboard/AccessibilityLayer.h"
#include "widgets/lists/ResultList.h"

#include <benchmark/benchmark.h>
#include <boost/any.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <malloc.h>
#include <memory>
#include <new>
#include <string>
#include <vector>

// Counts the blocks the program's operator new hands out and the bytes they hold (their usable
// size, what the allocator gives each) while a memory row asks for it (`CountingHeap`); the other
// rows pay one test of a flag per allocation. Blocks made before the count and freed during it
// count as freed (a list's fill frees none of its own).
namespace
{
std::atomic<bool> gCounting{false};
std::atomic<long long> gLiveBlocks{0};
std::atomic<long long> gLiveBytes{0};
std::atomic<long long> gAllocations{0};

void* CountedAllocate(std::size_t size)
{
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr)
        throw std::bad_alloc();
    if (gCounting.load(std::memory_order_relaxed))
    {
        gLiveBlocks.fetch_add(1, std::memory_order_relaxed);
        gAllocations.fetch_add(1, std::memory_order_relaxed);
        gLiveBytes.fetch_add(static_cast<long long>(malloc_usable_size(block)), std::memory_order_relaxed);
    }
    return block;
}

void CountedRelease(void* block) noexcept
{
    if (block == nullptr)
        return;
    if (gCounting.load(std::memory_order_relaxed))
    {
        gLiveBlocks.fetch_sub(1, std::memory_order_relaxed);
        gLiveBytes.fetch_sub(static_cast<long long>(malloc_usable_size(block)), std::memory_order_relaxed);
    }
    std::free(block);
}

/// Counts from its making to its end.
struct CountingHeap
{
    CountingHeap() { gCounting.store(true); }
    ~CountingHeap() { gCounting.store(false); }
    CountingHeap(const CountingHeap&) = delete;
    CountingHeap& operator=(const CountingHeap&) = delete;
};
} // namespace

void* operator new(std::size_t size) { return CountedAllocate(size); }
void* operator new[](std::size_t size) { return CountedAllocate(size); }
void operator delete(void* block) noexcept { CountedRelease(block); }
void operator delete[](void* block) noexcept { CountedRelease(block); }
void operator delete(void* block, std::size_t) noexcept { CountedRelease(block); }
void operator delete[](void* block, std::size_t) noexcept { CountedRelease(block); }

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;

namespace
{
void EnsureJuceForViews()
{
    // Kept to the end of the process: static destruction would shut JUCE down in an unknown order.
    static auto* init = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused(init);
}

std::vector<std::string> ViewNames(int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back("Characteristic " + std::to_string(i));
    return names;
}

/// The view of the library page's lists: rows of 24 px and a gap of 4.
constexpr int kViewWidth = 800;
constexpr int kViewHeight = 600;
constexpr int kRowStep = 28;

/// A filled list shown as the library page shows it, in a viewport of 800 x 600 (a grid list, also
/// one navigated with Tab, keeps components for the rows in view and a view's height each side).
/// The list goes first, then its viewport.
struct ShownList
{
    std::unique_ptr<juce::Viewport> viewport = std::make_unique<juce::Viewport>();
    std::unique_ptr<SimpleFilledComponent> list;
    SimpleFilledComponent* operator->() const { return list.get(); }
    SimpleFilledComponent& operator*() const { return *list; }
    SimpleFilledComponent* get() const { return list.get(); }
    void reset() { list.reset(); }
};

ShownList MakeViewList(int columns)
{
    SimpleFilledComponent::SFilledComponentData data;
    data.elemByRow = columns;
    data.padding = 4;
    data.itemHeight = 24;
    ShownList shown;
    shown.list = std::make_unique<SimpleFilledComponent>("Characteristics", data);
    shown.list->setSize(kViewWidth, 24);
    shown.viewport->setSize(kViewWidth, kViewHeight);
    shown.viewport->setViewedComponent(shown.list.get(), false);
    return shown;
}

/// A refill of a filled list with its caller's names, and its layout. The caller holds its names
/// as the product's callers do, as a snapshot (FilterItemNames, made once and untimed, as the
/// vector of the `vector` rows is) and hands the list that snapshot at every refill
/// (FillWithNameSnapshot): the list keeps it and reads no name of a snapshot it holds. The
/// `columns4_vector` rows, the peer, refill from a plain vector of the same names
/// (FillWithNames), which the list compares with the texts it holds.
void BM_FilledListFillAndLayout(benchmark::State& state, int columns, bool vector)
{
    EnsureJuceForViews();
    auto list = MakeViewList(columns);
    const FilterItemNames names(ViewNames(static_cast<int>(state.range(0))));
    const auto fill = [&] {
        if (vector)
            list->FillWithNames(names.Get());
        else
            list->FillWithNameSnapshot(names.Snapshot());
    };
    // The items are made once, untimed (BM_FilledListBuildAndDestroy times that): otherwise the
    // first fill's construction weighs on the few iterations of a large list, not on a small one's.
    fill();
    for (auto _ : state)
    {
        fill();
        benchmark::DoNotOptimize(list->getHeight());
    }
    state.counters["components"] = static_cast<double>(list->GetItemComponentCount());
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
// Four columns, and a flow of items as wide as their texts; the peer: four columns from a vector.
BENCHMARK_CAPTURE(BM_FilledListFillAndLayout, columns4, 4, false)
    ->Arg(200)->Arg(2000)->Arg(20000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FilledListFillAndLayout, flow, 0, false)
    ->Arg(200)->Arg(2000)->Arg(20000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FilledListFillAndLayout, columns4_vector, 4, true)
    ->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

/// The peer of a refill from a caller's vector: the least a refill that is handed names must read
/// to know whether they are the ones it holds, with no list. `read`: every character of the given
/// names, once, eight at a time (what no check of them can go below); `compare`: the given names compared with a copy of them (what the list holds). The
/// refill's part that grows with the count is the comparison's.
void BM_FilledListPeerNames(benchmark::State& state, bool compare)
{
    const std::vector<std::string> names = ViewNames(static_cast<int>(state.range(0)));
    const std::vector<std::string> held = names;
    std::size_t seen = 0;
    for (auto _ : state)
    {
        if (compare)
            seen += names == held ? 1 : 0;
        else
            for (const std::string& name : names)
            {
                // Eight characters at a time, the last eight overlapping (as the list compares).
                const std::size_t n = name.size();
                uint64_t word = 0;
                for (std::size_t i = 0; i + 8 <= n; i += 8)
                {
                    std::memcpy(&word, name.data() + i, sizeof word);
                    seen ^= word;
                }
                if (n >= 8)
                    std::memcpy(&word, name.data() + n - 8, sizeof word);
                else
                    std::memcpy(&word, name.data(), n);
                seen ^= word + n;
            }
        benchmark::DoNotOptimize(seen);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK_CAPTURE(BM_FilledListPeerNames, read, false)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FilledListPeerNames, compare, true)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

/// Scrolling a filled list of `state.range(0)` items in four columns by a page (the view's
/// height) per iteration, from the top to the end and again: the rows that come into the window
/// take the components of those that leave it.
void BM_FilledListScrollPage(benchmark::State& state)
{
    EnsureJuceForViews();
    ShownList shown = MakeViewList(4);
    const FilterItemNames names(ViewNames(static_cast<int>(state.range(0))));
    shown->FillWithNameSnapshot(names.Snapshot());
    const int end = std::max(0, shown->getHeight() - kViewHeight);
    int y = 0;
    for (auto _ : state)
    {
        y = y >= end ? 0 : std::min(end, y + kViewHeight);
        shown.viewport->setViewPosition(0, y);
        benchmark::DoNotOptimize(shown->GetItemComponentCount());
    }
    state.counters["components"] = static_cast<double>(shown->GetItemComponentCount());
}
BENCHMARK(BM_FilledListScrollPage)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

/// The kind of list the library page ships (its filter lists, "smartfilledcomponent"): a list
/// bound to a filter controller, which holds the names, the selection and the available names and
/// refills the list at each change. Four columns, in the viewport of the library page's size.
struct ShownBoundList
{
    SmartFilledController controller;
    std::unique_ptr<juce::Viewport> viewport = std::make_unique<juce::Viewport>();
    std::unique_ptr<SmartFilledComponent> list;
    ~ShownBoundList()
    {
        controller.ClearViews();
        list.reset();
    }
};

std::unique_ptr<ShownBoundList> MakeBoundViewList(int count)
{
    SimpleFilledComponent::SFilledComponentData data;
    data.elemByRow = 4;
    data.padding = 4;
    data.itemHeight = 24;
    auto shown = std::make_unique<ShownBoundList>();
    shown->controller.mItems = ViewNames(count);
    shown->controller.RebuildAvailableItems(shown->controller.mItems);
    shown->controller.mMultiSelection = true;
    shown->list = std::make_unique<SmartFilledComponent>("Characteristics", data);
    shown->list->setSize(kViewWidth, 24);
    shown->viewport->setSize(kViewWidth, kViewHeight);
    shown->viewport->setViewedComponent(shown->list.get(), false);
    shown->list->mController = &shown->controller;
    return shown;
}

/// The controller's refill of its list (as at each change of the selection or the available
/// names) and its layout; the first fill untimed.
void BM_BoundListFillAndLayout(benchmark::State& state)
{
    EnsureJuceForViews();
    auto shown = MakeBoundViewList(static_cast<int>(state.range(0)));
    shown->controller.AddView(shown->list.get());
    for (auto _ : state)
    {
        shown->controller.UpdateViews();
        benchmark::DoNotOptimize(shown->list->getHeight());
    }
    state.counters["components"] = static_cast<double>(shown->list->GetItemComponentCount());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BoundListFillAndLayout)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

/// What the bound list holds on the heap once filled (its item components, the names, states
/// and places it keeps by index), in bytes and blocks, the controller's names left out.
void BM_BoundListMemory(benchmark::State& state)
{
    EnsureJuceForViews();
    double blocks = 0.0, bytes = 0.0;
    for (auto _ : state)
    {
        auto shown = MakeBoundViewList(static_cast<int>(state.range(0)));
        const long long blocksBefore = gLiveBlocks.load(std::memory_order_relaxed);
        const long long bytesBefore = gLiveBytes.load(std::memory_order_relaxed);
        {
            const CountingHeap counting;
            shown->controller.AddView(shown->list.get());
            benchmark::DoNotOptimize(shown->list->getHeight());
        }
        blocks = static_cast<double>(gLiveBlocks.load(std::memory_order_relaxed) - blocksBefore);
        bytes = static_cast<double>(gLiveBytes.load(std::memory_order_relaxed) - bytesBefore);
        state.counters["components"] = static_cast<double>(shown->list->GetItemComponentCount());
    }
    state.counters["list_bytes"] = bytes;
    state.counters["list_blocks"] = blocks;
}
BENCHMARK(BM_BoundListMemory)->Arg(2000)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);

/// The peer of a list's scroll: JUCE's ListBox of as many rows of the list's height (four items
/// a row, as the list's), in a view of the same size, scrolled by a page per iteration: the row
/// components it reuses as it scrolls, with their paint left empty.
class BenchListBoxModel : public juce::ListBoxModel
{
public:
    explicit BenchListBoxModel(int rows) : mRows(rows) {}
    int getNumRows() override { return mRows; }
    void paintListBoxItem(int, juce::Graphics&, int, int, bool) override {}

private:
    int mRows;
};

void BM_ListBoxScrollPage(benchmark::State& state)
{
    EnsureJuceForViews();
    BenchListBoxModel model(static_cast<int>(state.range(0)) / 4);
    juce::ListBox box("Peer", &model);
    box.setRowHeight(kRowStep);
    box.setSize(kViewWidth, kViewHeight);
    box.updateContent();
    juce::Viewport& viewport = *box.getViewport();
    const int end = std::max(0, viewport.getViewedComponent()->getHeight() - viewport.getViewHeight());
    int y = 0;
    for (auto _ : state)
    {
        y = y >= end ? 0 : std::min(end, y + kViewHeight);
        viewport.setViewPosition(0, y);
        benchmark::DoNotOptimize(box.getNumChildComponents());
    }
}
BENCHMARK(BM_ListBoxScrollPage)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

/// What the memory alone adds to a refill: ten lists of `state.range(0)` items in four columns,
/// refilled in turn, one refill of one list per iteration. Each refill runs what that of a single
/// list of as many items runs, but the nine others were refilled since it last was, and their
/// items (as many bytes as those of one list of ten times the items) have pushed its items out of
/// the caches: its time over that of one list of as many items is the memory's share, its time
/// times ten beside that of one list of ten times the items is what the count adds beyond it.
/// Each list is refilled as BM_FilledListFillAndLayout/columns4 refills it, with a snapshot of
/// names of its own.
void BM_FilledListFillAndLayoutAmongTen(benchmark::State& state)
{
    EnsureJuceForViews();
    constexpr std::size_t kLists = 10;
    std::vector<FilterItemNames> names;
    std::vector<ShownList> lists;
    for (std::size_t i = 0; i < kLists; ++i)
    {
        names.emplace_back(ViewNames(static_cast<int>(state.range(0))));
        lists.push_back(MakeViewList(4));
        lists.back()->FillWithNameSnapshot(names.back().Snapshot());
    }
    std::size_t next = 0;
    for (auto _ : state)
    {
        SimpleFilledComponent& list = *lists[next];
        list.FillWithNameSnapshot(names[next].Snapshot());
        next = (next + 1) % kLists;
        benchmark::DoNotOptimize(list.getHeight());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FilledListFillAndLayoutAmongTen)->Arg(2000)->Unit(benchmark::kMicrosecond);

/// The same refill of a list navigated with Tab through its items, in a navigation layer (as the
/// bank and type lists are): the layer holds the list's bound items, each refreshed keeping its
/// place. The list is handed its caller's snapshot as the `columns4` rows; the `vector` rows
/// refill from a plain vector of the names (as the `columns4_vector` rows), which the list
/// compares with its texts.
void BM_FilledListTabFillAndLayout(benchmark::State& state, bool vector)
{
    EnsureJuceForViews();
    AccessibilityLayer layer("Library");
    auto list = MakeViewList(4);
    list->SetArrowKeyNavigation(false);
    layer.AddComponent(list.get(), 0);
    const FilterItemNames names(ViewNames(static_cast<int>(state.range(0))));
    const auto fill = [&] {
        if (vector)
            list->FillWithNames(names.Get());
        else
            list->FillWithNameSnapshot(names.Snapshot());
    };
    // The first fill puts the items into the layer, untimed.
    fill();
    for (auto _ : state)
    {
        fill();
        benchmark::DoNotOptimize(list->getHeight());
    }
    state.counters["layer"] = static_cast<double>(layer.GetComponents().size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
    // The list goes first: its items leave the layer as they go.
    list.reset();
}
BENCHMARK_CAPTURE(BM_FilledListTabFillAndLayout, snapshot, false)
    ->Arg(200)->Arg(2000)->Arg(20000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FilledListTabFillAndLayout, vector, true)
    ->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

void BM_FilledListSelectAll(benchmark::State& state)
{
    EnsureJuceForViews();
    auto list = MakeViewList(4);
    const std::vector<std::string> names = ViewNames(static_cast<int>(state.range(0)));
    list->FillWithNames(names);
    SignalInfo info;
    list->GetSignal("SelectedNames", info);
    std::size_t told = 0;
    boost::signals2::scoped_connection connection =
        boost::any_cast<StringSignal*>(info.value)->connect([&told](const std::string& text) { told += text.size(); });
    for (auto _ : state)
    {
        list->SetSelectedNames(names, true);
        list->SetSelectedNames({}, true);
    }
    benchmark::DoNotOptimize(told);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FilledListSelectAll)->Arg(200)->Arg(2000)->Arg(20000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

/// The peer of select all: the least a change of the whole selection reads and writes, the given
/// names compared once and joined once into the text the signal carries, with no list. What its
/// time grows faster than its count is the machine's (the caches), not the list's.
void BM_SelectAllPeerJoinNames(benchmark::State& state)
{
    const std::vector<std::string> names = ViewNames(static_cast<int>(state.range(0)));
    const std::vector<std::string> held = ViewNames(static_cast<int>(state.range(0)));
    std::size_t told = 0;
    for (auto _ : state)
    {
        std::size_t same = 0;
        std::size_t length = 0;
        for (std::size_t i = 0; i < names.size(); ++i)
        {
            same += names[i] == held[i] ? 1 : 0;
            length += names[i].size() + 1;
        }
        std::string text;
        text.reserve(length);
        for (const std::string& name : names)
        {
            if (!text.empty())
                text += ',';
            text += name;
        }
        told += text.size() + same;
        benchmark::DoNotOptimize(told);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SelectAllPeerJoinNames)->Arg(200)->Arg(2000)->Arg(20000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

/// A filled list made, filled with `state.range(0)` names, laid out and destroyed: the teardown
/// of thousands of items costs what their construction does, per item.
void BM_FilledListBuildAndDestroy(benchmark::State& state)
{
    EnsureJuceForViews();
    const std::vector<std::string> names = ViewNames(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        auto list = MakeViewList(4);
        list->FillWithNames(names);
        benchmark::DoNotOptimize(list->getHeight());
        list.reset();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FilledListBuildAndDestroy)->Arg(200)->Arg(2000)->Arg(20000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

/// What a filled list's item holds on the heap: the blocks and bytes that the first fill of a new
/// list of `state.range(0)` items leaves (its items and all they own, their places in the list),
/// in all (`list_bytes`) and per item, and the allocations the fill made per item (those it freed
/// again included). The list is filled as the product's callers fill it, with their snapshot of
/// the names (made before the count: the caller's names are left out).
void BM_FilledListItemMemory(benchmark::State& state, bool tab)
{
    EnsureJuceForViews();
    const FilterItemNames names(ViewNames(static_cast<int>(state.range(0))));
    AccessibilityLayer layer("Library");
    double blocks = 0.0, bytes = 0.0, allocations = 0.0;
    for (auto _ : state)
    {
        auto list = MakeViewList(4);
        if (tab)
        {
            list->SetArrowKeyNavigation(false);
            layer.AddComponent(list.get(), 0);
        }
        const long long blocksBefore = gLiveBlocks.load(std::memory_order_relaxed);
        const long long bytesBefore = gLiveBytes.load(std::memory_order_relaxed);
        const long long allocationsBefore = gAllocations.load(std::memory_order_relaxed);
        {
            const CountingHeap counting;
            list->FillWithNameSnapshot(names.Snapshot());
            benchmark::DoNotOptimize(list->getHeight());
        }
        blocks = static_cast<double>(gLiveBlocks.load(std::memory_order_relaxed) - blocksBefore);
        bytes = static_cast<double>(gLiveBytes.load(std::memory_order_relaxed) - bytesBefore);
        allocations = static_cast<double>(gAllocations.load(std::memory_order_relaxed) - allocationsBefore);
        list.reset();
    }
    const double items = static_cast<double>(state.range(0));
    state.counters["list_bytes"] = bytes;
    state.counters["blocks_per_item"] = blocks / items;
    state.counters["bytes_per_item"] = bytes / items;
    state.counters["allocations_per_item"] = allocations / items;
}
BENCHMARK_CAPTURE(BM_FilledListItemMemory, plain, false)->Arg(2000)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FilledListItemMemory, tab, true)->Arg(2000)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);

/// The first fill alone of a new list of `state.range(0)` items (the list made, and torn down,
/// untimed): the components of the item window are made; with Tab navigation in a navigation
/// layer (as the bank and type lists are), each is also put into the layer after the list, in
/// row order.
void BM_FilledListFirstFill(benchmark::State& state, bool tab)
{
    EnsureJuceForViews();
    const std::vector<std::string> names = ViewNames(static_cast<int>(state.range(0)));
    AccessibilityLayer layer("Library");
    for (auto _ : state)
    {
        state.PauseTiming();
        auto list = MakeViewList(4);
        if (tab)
        {
            list->SetArrowKeyNavigation(false);
            layer.AddComponent(list.get(), 0);
        }
        state.ResumeTiming();
        list->FillWithNames(names);
        benchmark::DoNotOptimize(list->getHeight());
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.counters["layer"] = static_cast<double>(layer.GetComponents().size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK_CAPTURE(BM_FilledListFirstFill, plain, false)
    ->Arg(200)->Arg(2000)->Arg(20000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FilledListFirstFill, tab, true)
    ->Arg(200)->Arg(2000)->Arg(20000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

/// The teardown alone of a filled list of `state.range(0)` items (made and filled untimed).
void BM_FilledListDestroy(benchmark::State& state)
{
    EnsureJuceForViews();
    const std::vector<std::string> names = ViewNames(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        state.PauseTiming();
        auto list = MakeViewList(4);
        list->FillWithNames(names);
        benchmark::DoNotOptimize(list->getHeight());
        state.ResumeTiming();
        list.reset();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FilledListDestroy)->Arg(200)->Arg(2000)->Arg(20000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

/// The teardown alone of a filled list of `state.range(0)` items made and filled before nine
/// others of as many items (made, filled, and the oldest torn down, untimed): its items are out of
/// the caches, as those of one list of ten times the items are at its teardown. Its time over that
/// of BM_FilledListDestroy of as many items is the memory's share.
void BM_FilledListDestroyAmongTen(benchmark::State& state)
{
    EnsureJuceForViews();
    constexpr std::size_t kLists = 10;
    const std::vector<std::string> names = ViewNames(static_cast<int>(state.range(0)));
    std::deque<ShownList> lists;
    const auto addList = [&] {
        lists.push_back(MakeViewList(4));
        lists.back()->FillWithNames(names);
        benchmark::DoNotOptimize(lists.back()->getHeight());
    };
    while (lists.size() + 1 < kLists)
        addList();
    for (auto _ : state)
    {
        state.PauseTiming();
        addList();
        ShownList oldest = std::move(lists.front());
        lists.pop_front();
        state.ResumeTiming();
        oldest.reset();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FilledListDestroyAmongTen)->Arg(2000)->Unit(benchmark::kMillisecond);

/// The teardown alone of a list navigated with Tab through its `state.range(0)` items in a
/// navigation layer (made, filled and put in the layer untimed): each item leaves the layer.
void BM_FilledListTabDestroy(benchmark::State& state)
{
    EnsureJuceForViews();
    const std::vector<std::string> names = ViewNames(static_cast<int>(state.range(0)));
    AccessibilityLayer layer("Library");
    for (auto _ : state)
    {
        state.PauseTiming();
        auto list = MakeViewList(4);
        list->SetArrowKeyNavigation(false);
        layer.AddComponent(list.get(), 0);
        list->FillWithNames(names);
        benchmark::DoNotOptimize(list->getHeight());
        state.ResumeTiming();
        list.reset();
    }
    state.counters["layer"] = static_cast<double>(layer.GetComponents().size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FilledListTabDestroy)->Arg(200)->Arg(2000)->Arg(20000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

/// The peer of a list's build and teardown: as many plain components made, added to a parent,
/// taken off it from the back (no move of the others) and destroyed. What the list costs beyond
/// it is its items' own work, which grows with their count alone.
void BM_PlainComponentsAddAndRemove(benchmark::State& state)
{
    EnsureJuceForViews();
    const auto count = static_cast<std::size_t>(state.range(0));
    for (auto _ : state)
    {
        juce::Component parent;
        parent.setSize(800, 24);
        std::vector<std::unique_ptr<juce::Component>> children;
        children.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
        {
            children.push_back(std::make_unique<juce::Component>());
            children.back()->setSize(24, 24);
            parent.addChildComponent(children.back().get());
        }
        benchmark::DoNotOptimize(parent.getNumChildComponents());
        parent.removeAllChildren();
        children.clear();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PlainComponentsAddAndRemove)->Arg(200)->Arg(2000)->Arg(20000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

/// A result list holding the browser's rows, as the library page shows them.
class BenchRows : public SRows<BrowserResultRow>, public ResultList, public IBrowserResultRowsView
{
public:
    BenchRows() : ResultList("PRL Body", Look(), *this)
    {
        for (int i = 0; i < 3; ++i)
        {
            SResultListColumn column;
            column.widthFraction = 1.0f / 3.0f;
            mColumns.push_back(column);
        }
    }
    static SResultListInfos Look()
    {
        SResultListInfos infos;
        infos.font = "Inter";
        infos.fontSize = 12.0f;
        infos.rowHeight = 20.0f;
        return infos;
    }
    void OnRowsChanged() override {}
    void SetBrowserRows(std::vector<BrowserResultRow>&& rows) override { mRows = std::move(rows); }
    const std::vector<BrowserResultRow>& GetBrowserRows() const override { return mRows; }
};

/// Builds the rows of `state.range(0)` result rows and paints a 40-row view of the list.
void BM_ResultListBuildAndPaint(benchmark::State& state)
{
    EnsureJuceForViews();
    PresetBrowserController controller;
    std::vector<PresetResultRow> rows;
    for (int64_t i = 0; i < state.range(0); ++i)
    {
        PresetResultRow row;
        row.mId.mName = "Preset " + std::to_string(i);
        row.mId.mType = i % 2 == 0 ? "Bass" : "Pad";
        row.mId.mSubtype = i % 3 == 0 ? "Sub Bass" : "";
        row.mId.mSoundDesigner = "Designer " + std::to_string(i % 17);
        row.mId.mPackName = "Bank " + std::to_string(i % 23);
        row.mId.mInstrumentId = 48;
        row.mKey = i + 1;
        row.mFilePath = "/library/" + row.mId.mName;
        rows.push_back(std::move(row));
    }
    controller.GetModel().ShowResults(std::move(rows));
    BenchRows list;
    list.setBounds(0, 0, 600, 800);
    list.UpdateAfterChildrenLoading();
    juce::Image image(juce::Image::ARGB, 600, 800, true);
    for (auto _ : state)
    {
        list.SetBrowserRows(PresetBrowser::BuildRows(controller, 0));
        juce::Graphics g(image);
        list.paintEntireComponent(g, false);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ResultListBuildAndPaint)
    ->Arg(200)->Arg(2000)->Arg(10000)->Arg(20000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
} // namespace
