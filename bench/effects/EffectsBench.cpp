// The effect screens' message-thread work: each filter model's response over the grid of a
// 600-pixel screen (1,200 frequencies), and a whole rebuild (response, axis, strips, frame
// handed over) after a cutoff change.

#include "../MemoryParamController.h"

#include "DeclarativeUI/IParameterControllerGenerator.h"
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
void EnsureJuce()
{
    static auto* init = new juce::ScopedJuceInitialiser_GUI();
    (void)init;
}

/// Parameters by id, each a continuous value of 0.5 (the order, type and mode roles included).
class HalfGenerator : public IParameterControllerGenerator
{
public:
    std::unique_ptr<IParameterController> CreateParamController(uint32_t id, SmartComponent*, IViewControlled*) override
    {
        return std::make_unique<MemoryParamController>(id, "P" + std::to_string(id), 0.5f, 0.5f);
    }
    void RetargetParamController(IParameterController* controller, uint32_t id) override
    {
        if (controller != nullptr)
            controller->SetParamId(id);
    }
};

const std::vector<uint32_t> kIds {1, 2, 3, 4, 5};

template <typename Screen, typename... Extra>
std::unique_ptr<Screen> MakeScreen(HalfGenerator& generator, std::vector<std::string> names, Extra... extra)
{
    auto screen = std::make_unique<Screen>("Screen", &generator, kIds, names, extra...);
    screen->setBounds(0, 0, 600, 200);
    screen->UpdateLayout();
    for (uint32_t id : kIds)
        screen->UpdateViewFromModel(id);
    return screen;
}

std::unique_ptr<IFilterScreen> ScreenOfModel(int model, HalfGenerator& generator)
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
    EnsureJuce();
    HalfGenerator generator;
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
    EnsureJuce();
    HalfGenerator generator;
    const auto screen = ScreenOfModel(1, generator);
    for (auto _ : state)
    {
        screen->Rebuild();
        benchmark::DoNotOptimize(screen->TakeFrame().strip.size());
    }
}
BENCHMARK(RebuildFrame)->Unit(benchmark::kMicrosecond);
} // namespace
