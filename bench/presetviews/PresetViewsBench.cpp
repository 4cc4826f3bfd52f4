// Costs of the preset library's filled lists: filling and laying out a list, and selecting every
// name of a 200-item list with its selection signal connected.
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/SignalInfo.h"
#include "PresetBrowser/SimpleFilledComponent.h"

#include <benchmark/benchmark.h>
#include <boost/any.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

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

std::unique_ptr<SimpleFilledComponent> MakeViewList(int columns)
{
    SimpleFilledComponent::SFilledComponentData data;
    data.elemByRow = columns;
    data.padding = 4;
    data.itemHeight = 24;
    auto list = std::make_unique<SimpleFilledComponent>("Characteristics", data);
    list->setSize(800, 24);
    return list;
}

void BM_FilledListFillAndLayout(benchmark::State& state)
{
    EnsureJuceForViews();
    auto list = MakeViewList(static_cast<int>(state.range(1)));
    const std::vector<std::string> names = ViewNames(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        list->FillWithNames(names);
        benchmark::DoNotOptimize(list->getHeight());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Items, then columns (0: a flow of items as wide as their texts).
BENCHMARK(BM_FilledListFillAndLayout)->Args({200, 4})->Args({200, 0})->Args({1000, 4})->Unit(benchmark::kMicrosecond);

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
}
BENCHMARK(BM_FilledListSelectAll)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);
} // namespace
