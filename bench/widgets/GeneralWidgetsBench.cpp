// Costs of the general widgets: a result list of 10,000 rows scrolled and painted, a Shift click
// selecting every row of a list of up to 50,000 beside the same selection given at once, and the
// CPU meter's update.
#include "../MemoryParamController.h"
#include "DeclarativeUI/IParameterControllerGenerator.h"
#include "widgets/meters/CpuMeter.h"
#include "widgets/lists/ResultList.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;

namespace
{
void EnsureJuce()
{
    // Kept to the end of the process: static destruction would shut JUCE down in an unknown order.
    static auto* init = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused(init);
}

struct BenchRow
{
    std::string name, author;
    std::string GetText(int column) const { return column == 0 ? name : author; }
};

class BenchList : public SRows<BenchRow>, public ResultList
{
public:
    explicit BenchList(int rows) : ResultList("Results", Look(), *this)
    {
        for (int i = 0; i < rows; ++i)
            mRows.push_back({"Preset number " + std::to_string(i) + " with a name", "Author " + std::to_string(i % 37)});
        SResultListColumn name, author;
        name.widthFraction = 0.6f;
        name.textInsetFraction = 0.01f;
        author.widthFraction = 0.4f;
        mColumns = {name, author};
        setBounds(0, 0, 400, 100);
        SetTextColour(juce::Colour(0xFFE0E0E0));
        mBackgroundColour = juce::Colour(0xFF202020);
        UpdateAfterChildrenLoading();
    }
    static SResultListInfos Look()
    {
        SResultListInfos infos;
        infos.font = "Inter";
        infos.fontSize = 12.0f;
        infos.rowHeight = 20.0f;
        infos.bgActiveColour = juce::Colour(0xFF404040);
        infos.textActiveColour = juce::Colour(0xFFFFFF00);
        return infos;
    }
    void OnRowsChanged() override {}
};

/// A list of 10,000 rows in a 400 × 300 viewport: each iteration scrolls one page further (and
/// back to the top at the end) and paints what the viewport shows.
void ResultListScrollAndPaint(benchmark::State& state)
{
    EnsureJuce();
    juce::Viewport viewport;
    viewport.setBounds(0, 0, 400, 300);
    BenchList list(10000);
    viewport.setViewedComponent(&list, false);
    list.InitAfterAllGUILoaded();
    list.UpdateLayout();
    list.SetSelection({5000}, false);
    juce::Image canvas(juce::Image::ARGB, 400, 300, true);
    int y = 0;
    for (auto _ : state)
    {
        y = (y + 300) % (list.getHeight() - 300);
        viewport.setViewPosition(0, y);
        juce::Graphics g(canvas);
        g.setOrigin(0, -y);
        g.reduceClipRegion(0, y, 400, 300);
        list.PaintContent(g);
    }
    state.counters["rows"] = list.GetNbRows();
    const auto [first, last] = list.GetVisibleRows();
    state.counters["painted_rows"] = last - first;
    viewport.setViewedComponent(nullptr, false);
}
BENCHMARK(ResultListScrollAndPaint);

/// A Shift click from the first row to the last of a list of `state.range(0)` rows: the selection
/// made of every row, one after the other in increasing order. Its cost per row ("per_row") stays
/// flat when the work grows with the rows alone.
void ResultListSelectRange(benchmark::State& state)
{
    EnsureJuce();
    const int count = static_cast<int>(state.range(0));
    BenchList list(count);
    list.InitAfterAllGUILoaded();
    list.UpdateLayout();
    for (auto _ : state)
    {
        list.SetSelection({0}, false);
        list.SelectRange(count - 1);
        benchmark::DoNotOptimize(list.GetSelection().size());
    }
    state.counters["selected"] = static_cast<double>(list.GetSelection().size());
    state.counters["per_row"] = benchmark::Counter(static_cast<double>(count),
                                                   benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(ResultListSelectRange)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

/// The peer of the range: the same rows' selection built and given to the list at once, with the
/// accessible title of its last row made once per row as the range's rows each make it (the
/// list's own texts: its row source). What the range costs beyond it is the list's own walk.
void ResultListSelectRangePeer(benchmark::State& state)
{
    EnsureJuce();
    const int count = static_cast<int>(state.range(0));
    BenchList list(count);
    list.InitAfterAllGUILoaded();
    list.UpdateLayout();
    std::size_t length = 0;
    for (auto _ : state)
    {
        std::vector<int> rows;
        for (int r = 0; r < count; ++r)
        {
            rows.push_back(r);
            length += (list.GetRowText(r, 0) + ", " + list.GetRowText(r, 1)).size();
        }
        list.SetSelection(rows, false);
        benchmark::DoNotOptimize(list.GetSelection().size());
    }
    benchmark::DoNotOptimize(length);
    state.counters["per_row"] = benchmark::Counter(static_cast<double>(count),
                                                   benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(ResultListSelectRangePeer)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

class ValueGenerator : public IParameterControllerGenerator
{
public:
    std::unique_ptr<IParameterController> CreateParamController(uint32_t id, SmartComponent*, IViewControlled*) override
    {
        auto controller = std::make_unique<MemoryParamController>(id, "CPU", 0.0f, 0.0f);
        last = controller.get();
        return controller;
    }
    void RetargetParamController(IParameterController* controller, uint32_t id) override
    {
        if (controller != nullptr)
            controller->SetParamId(id);
    }
    MemoryParamController* last = nullptr;
};

/// One model update of the CPU meter: argument 0 keeps the whole percentage (no text change),
/// argument 1 changes it every time.
void CpuMeterUpdate(benchmark::State& state)
{
    EnsureJuce();
    ValueGenerator generator;
    CpuMeter meter("Cpu", &generator, 1);
    meter.setBounds(0, 0, 60, 20);
    const bool changing = state.range(0) != 0;
    int i = 0;
    for (auto _ : state)
    {
        generator.last->mValue = changing ? static_cast<float>(i % 100) / 100.0f : 0.415f + 0.0001f * (i % 10);
        meter.UpdateViewFromModel(1);
        ++i;
    }
    benchmark::DoNotOptimize(meter.GetLastPercent());
}
BENCHMARK(CpuMeterUpdate)->Arg(0)->Arg(1);
} // namespace
