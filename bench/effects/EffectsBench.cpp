// The effect screens' message-thread work: each filter model's response over the grid of a
// 600-pixel screen (1,200 frequencies), and a whole rebuild (response, axis, strips, frame
// handed over) after a cutoff change; a drag step of the parametric equaliser at 600 pixels.

#include "../MemoryParamController.h"

#include "DeclarativeUI/IParameterControllerGenerator.h"
#include "widgets/effectScreens/ParamEQEditor.h"
#include "widgets/filterScreen/FilterScreenModels.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;

namespace
{
const std::vector<uint32_t> kIds {1, 2, 3, 4, 5};

template <typename Screen, typename... Extra>
std::unique_ptr<Screen> MakeScreen(MemoryParamGenerator& generator, std::vector<std::string> names, Extra... extra)
{
    auto screen = std::make_unique<Screen>("Screen", &generator, kIds, names, extra...);
    screen->setBounds(0, 0, 600, 200);
    screen->UpdateLayout();
    for (uint32_t id : kIds)
        screen->UpdateViewFromModel(id);
    return screen;
}

std::unique_ptr<IFilterScreen> ScreenOfModel(int model, MemoryParamGenerator& generator)
{
    switch (model)
    {
    case 0:
        return MakeScreen<CombFilterScreen>(generator, {"Cutoff", "Resonance", "Freq", "Gain", "FeedFwd"}, false);
    case 1:
        return MakeScreen<MultiModeBiquadScreen>(generator, {"Cutoff", "Resonance", "Type", "Family", "Slope"}, false, false);
    case 2:
        return MakeScreen<PhaserFilterScreen>(generator, {"Cutoff", "Resonance", "Order", "x", "y"});
    case 3:
        return MakeScreen<SemFilterScreen>(generator, {"Cutoff", "Resonance", "Mode", "x", "y"});
    case 4:
        return MakeScreen<SurgeonFilterScreen>(generator, {"Cutoff", "Resonance", "Mode", "Width", "y"});
    default:
        return MakeScreen<MS20FilterScreen>(generator, {"Cutoff", "Resonance", "Type", "x", "y"});
    }
}

const char* const kModelNames[] {"comb", "multimode", "phaser", "sem", "surgeon", "ms20"};

/// One model's response over 1,200 frequencies (argument: the model, in the order above).
void ComputeResponse(benchmark::State& state)
{
    EnsureJuceForBenchmarks();
    MemoryParamGenerator generator;
    const auto screen = ScreenOfModel(static_cast<int>(state.range(0)), generator);
    std::vector<float> magnitudes(screen->GetFrequencies().size());
    for (auto _ : state)
    {
        screen->ComputeResponse(screen->GetFrequencies(), magnitudes);
        benchmark::DoNotOptimize(magnitudes.data());
    }
    state.SetLabel(kModelNames[state.range(0)]);
}
BENCHMARK(ComputeResponse)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

/// A whole rebuild of a 600 × 200 multimode screen with glow strips: what a cutoff change costs
/// the message thread before the render takes the frame.
void RebuildFrame(benchmark::State& state)
{
    EnsureJuceForBenchmarks();
    MemoryParamGenerator generator;
    const auto screen = ScreenOfModel(1, generator);
    for (auto _ : state)
    {
        screen->Rebuild();
        benchmark::DoNotOptimize(screen->TakeFrame().strip.size());
    }
}
BENCHMARK(RebuildFrame)->Unit(benchmark::kMicrosecond);

/// One drag step of a peak band on a 600-pixel parametric equaliser with every section on: two
/// writes, the five points placed, the coefficients and the smoothed curve rebuilt.
void ParamEQDragStep(benchmark::State& state)
{
    EnsureJuceForBenchmarks();
    MemoryParamGenerator generator;
    std::vector<uint32_t> ids;
    for (uint32_t id = 1; id <= ParamEQ::kNeededParams; ++id)
        ids.push_back(id);
    ParamEQ eq("EQ", &generator, ids, ParamEQ::Look {});
    eq.setBounds(0, 0, 601, 200);
    eq.UpdateLayout();
    DraggablePoint* point = eq.GetPoint(2);
    const auto time = juce::Time::getCurrentTime();
    int step = 0;
    for (auto _ : state)
    {
        ++step;
        const juce::Point<int> at {100 + step % 400, 50 + step % 100};
        const juce::MouseEvent event(juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(),
                                     juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, point, point,
                                     time, {}, time, 1, true);
        eq.OnPointDragged(point, 2, at, event);
        benchmark::DoNotOptimize(eq.GetStrokePath().getBounds());
    }
}
BENCHMARK(ParamEQDragStep)->Unit(benchmark::kMicrosecond);
} // namespace
