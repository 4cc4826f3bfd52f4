// Costs of the MIDI page: 300 assignment rows built and laid out (the list alone, every row with
// its cells, and the list scrolled by the page's viewport, cells for the rows in view), a scroll
// step, a configuration switch with 300 assignments and 500 bound widgets' overlays, and a
// parameter chooser of 3,000 parameters.
#include "../MemoryParamController.h"

#include "DeclarativeUI/IParameterControllerGenerator.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Midi/BasicMidiAssignmentManager.h"
#include "Midi/MidiAssignable.h"
#include "Preset/manager/IPresetManager.h"
#include "widgets/buttons/Button.h"
#include "widgets/midi/MidiAssignmentResultList.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;

namespace
{
void EnsureJuce()
{
    static auto* init = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused(init);
}

class BenchManager : public HostlessMidiAssignmentManager
{
public:
    bool IsMidiAssignActive() const override { return true; }
    /// Configurations "A" and "B" of 300 assignments each, over parameters 0..299 (B reversed).
    void AddTwoConfigurations()
    {
        for (const bool reversed : {false, true})
        {
            MidiAssignmentConfig config;
            config.SetName(reversed ? "B" : "A");
            for (int32_t i = 0; i < 300; ++i)
                config.AssignCC(i % 128, i / 128, reversed ? 299 - i : i, false);
            AddMIDIConfig({config.GetName(), false}, config, false);
        }
    }
};

class AssignableController : public MemoryParamController
{
public:
    using MemoryParamController::MemoryParamController;
    bool IsMidiAssignable() const override { return true; }
};

class BenchGenerator : public IParameterControllerGenerator
{
public:
    std::unique_ptr<IParameterController> CreateParamController(uint32_t id, SmartComponent*, IViewControlled*) override
    {
        return std::make_unique<AssignableController>(id, "Parameter " + std::to_string(id), 0.5f, 0.0f);
    }
    void RetargetParamController(IParameterController*, uint32_t) override {}
};

class BenchPresets : public IPresetManager
{
public:
    std::vector<uint32_t> GetParamIds(int) const override { return ids; }
    std::vector<uint32_t> ids;
};

struct Page
{
    /// `scrolled`: the list in a viewport as tall as the product's page shows it (754 pixels).
    explicit Page(bool scrolled = false)
    {
        EnsureJuce();
        panel.setSize(600, 4000);
        auto button = std::make_unique<Button>("Midi Assign From List", 0);
        panel.addAndMakeVisible(*button);
        panel.AddChildComponent(std::move(button));
        SResultListInfos infos;
        infos.font = "Inter";
        infos.fontSize = 12.0f;
        infos.rowHeight = 20.0f;
        MidiAssignmentListStyle style;
        style.sliderMargin = 2;
        list = std::make_unique<MidiAssignmentResultList>("List", infos, &presets, manager, &generator, style);
        list->setBounds(0, 0, 600, 20);
        panel.addAndMakeVisible(*list);
        if (scrolled)
        {
            viewport.setBounds(0, 0, 600 + viewport.getScrollBarThickness(), 754);
            panel.addAndMakeVisible(viewport);
            viewport.setViewedComponent(list.get(), false);
        }
        list->UpdateAfterChildrenLoading();
        list->InitAfterAllGUILoaded();
        manager.AddTwoConfigurations();
    }
    BenchManager manager;
    BenchGenerator generator;
    BenchPresets presets;
    SmartComponent panel {"Panel"};
    juce::Viewport viewport;
    std::unique_ptr<MidiAssignmentResultList> list;
    ~Page() { viewport.setViewedComponent(nullptr, false); }
};

void ThreeHundredRowsBuiltAndLaidOut(benchmark::State& state)
{
    Page page(state.range(0) != 0);
    page.manager.SelectMIDIConfig({"A", false});
    for (auto _ : state)
    {
        page.list->BuildRows();
        benchmark::DoNotOptimize(page.list->GetRows().size());
    }
    state.counters["rows"] = static_cast<double>(page.list->GetRows().size());
}
BENCHMARK(ThreeHundredRowsBuiltAndLaidOut)->ArgName("scrolled")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

/// The same rows built where the list held none: every row's cells are made (and the rows of
/// the iteration before are destroyed, on the empty configuration).
void ThreeHundredRowsBuiltFromAnEmptyList(benchmark::State& state)
{
    Page page(state.range(0) != 0);
    MidiAssignmentConfig empty;
    empty.SetName("Empty");
    page.manager.AddMIDIConfig({"Empty", false}, empty, false);
    for (auto _ : state)
    {
        page.manager.SelectMIDIConfig({"Empty", false});
        page.list->BuildRows();
        page.manager.SelectMIDIConfig({"A", false});
        page.list->BuildRows();
        benchmark::DoNotOptimize(page.list->GetRows().size());
    }
}
BENCHMARK(ThreeHundredRowsBuiltFromAnEmptyList)->ArgName("scrolled")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

/// The first rows of a list just built (no cells to take over from rows that went): the page's
/// making and unmaking are not timed.
void ThreeHundredRowsFirstBuiltInANewList(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto page = std::make_unique<Page>(state.range(0) != 0);
        page->manager.SelectMIDIConfig({"A", false});
        state.ResumeTiming();
        page->list->BuildRows();
        benchmark::DoNotOptimize(page->list->GetRows().size());
        state.PauseTiming();
        page.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(ThreeHundredRowsFirstBuiltInANewList)->ArgName("scrolled")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

/// The scrolled list moved by a page (every row in view changes: the cells go from the rows that
/// left to the rows that came in), down and back up.
void ScrollingAPageOfThreeHundredRows(benchmark::State& state)
{
    Page page(true);
    page.manager.SelectMIDIConfig({"A", false});
    page.list->BuildRows();
    const int pageHeight = page.viewport.getViewHeight();
    bool down = true;
    for (auto _ : state)
    {
        page.viewport.setViewPosition(0, down ? pageHeight : 0);
        down = !down;
        benchmark::DoNotOptimize(page.list->GetRowsWithCellsRange());
    }
}
BENCHMARK(ScrollingAPageOfThreeHundredRows)->Unit(benchmark::kMillisecond);

void ConfigurationSwitchWithFiveHundredBoundWidgets(benchmark::State& state)
{
    Page page;
    std::vector<std::unique_ptr<SmartComponent>> widgets;
    std::vector<std::unique_ptr<MidiAssignable>> overlays;
    std::vector<std::unique_ptr<IParameterController>> controllers;
    for (uint32_t i = 0; i < 500; ++i)
    {
        widgets.push_back(std::make_unique<SmartComponent>("W" + std::to_string(i)));
        controllers.push_back(page.generator.CreateParamController(i, nullptr, nullptr));
        overlays.push_back(std::make_unique<MidiAssignable>());
        overlays.back()->Init(&page.manager, widgets.back().get(), nullptr);
    }
    bool second = false;
    for (auto _ : state)
    {
        // What a switch does: the configuration, the list's rows, every widget's shown assignment.
        page.manager.SelectMIDIConfig({second ? "B" : "A", false});
        page.manager.NotifyListeners();
        for (std::size_t i = 0; i < overlays.size(); ++i)
            overlays[i]->SetParamController(controllers[i].get());
        second = !second;
    }
}
BENCHMARK(ConfigurationSwitchWithFiveHundredBoundWidgets)->Unit(benchmark::kMillisecond);

void ChooserOfThreeThousandParameters(benchmark::State& state)
{
    Page page;
    for (uint32_t i = 0; i < 3000; ++i)
        page.presets.ids.push_back(i);
    for (auto _ : state)
    {
        std::vector<int32_t> items;
        const juce::PopupMenu menu = page.list->BuildParameterMenu(items);
        benchmark::DoNotOptimize(items.size());
    }
}
BENCHMARK(ChooserOfThreeThousandParameters)->Unit(benchmark::kMillisecond);
} // namespace
