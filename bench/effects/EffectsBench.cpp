// The effect screens' message-thread work: each filter model's response over the grid of a
// 600-pixel screen (1,200 frequencies), and a whole rebuild (response, axis, strips, frame
// handed over) after a cutoff change; a drag step of the parametric equaliser at 600 pixels; a
// band change of an 8-band multi-band equaliser at 1,200 pixels; a pedal board's refresh.

#include "../MemoryParamController.h"

#include "DeclarativeUI/IParameterControllerGenerator.h"
#include "widgets/effectScreens/MultiBandEQ.h"
#include "widgets/effectScreens/ParamEQEditor.h"
#include "widgets/pedals/EffectPedals.h"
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
        benchmark::DoNotOptimize(screen->TakeFrame().points.size());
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

/// A band's gain change on a 1,200-pixel multi-band equaliser of 8 peaks: the band's magnitudes
/// at every column, the product curve of all bands and the point placed.
void MultiBandEQBandChange(benchmark::State& state)
{
    EnsureJuceForBenchmarks();
    MemoryParamGenerator generator;
    ParamAttributesWithExpectedNames attributes;
    attributes.expectedNames = {"EditedBand", "Scale"};
    attributes.generator = &generator;
    MultiBandEQ eq("MB", attributes);
    eq.setBounds(0, 0, 1200, 300);
    for (uint32_t b = 0; b < 8; ++b)
    {
        const std::vector<uint32_t> ids {10 * b + 1, 10 * b + 2, 10 * b + 3};
        auto band = std::make_unique<Band>(&generator, ids, &eq, Band::kPeak, b, eq);
        band->mIds = {ids[0], ids[1], ids[2], DeclarativeUI::IViewControlled::kNoParam, ids[0]};
        band->mFrequencyMapping.mMin = 20.0f;
        band->mFrequencyMapping.mMax = 20000.0f;
        band->mGainMapping.mMin = -15.0f;
        band->mGainMapping.mMax = 15.0f;
        band->mQMapping.mMin = 0.1f;
        band->mQMapping.mMax = 2.0f;
        eq.AddBand(std::move(band));
    }
    eq.UpdateLayout();
    int step = 0;
    for (auto _ : state)
    {
        ++step;
        eq.GetBand(3).SetFrequencyAndGain(1000.0f, static_cast<float>(step % 20) - 10.0f);
        benchmark::DoNotOptimize(eq.GetCurve().data());
    }
}
BENCHMARK(MultiBandEQBandChange)->Unit(benchmark::kMicrosecond);

/// Discrete parameters of four items held in memory.
class DiscreteMemoryController : public MemoryParamController
{
public:
    using MemoryParamController::MemoryParamController;
    bool IsDiscrete() const override { return true; }
    int GetNbDiscreteValues() const override { return 4; }
};

class DiscreteMemoryGenerator : public MemoryParamGenerator
{
public:
    std::unique_ptr<IParameterController> CreateParamController(uint32_t id, SmartComponent*, IViewControlled*) override
    {
        return std::make_unique<DiscreteMemoryController>(id, "P" + std::to_string(id), id % 2 == 0 ? 1.0f : 0.4f, 0.0f);
    }
};

/// A refresh of a pedal board of 8 positions (a pedal and 7 slots, 4 pedals and 4 effects):
/// the slot's uniqueness, the pedal and effects placed, the chain and its cables shown.
void EffectPedalsRefresh(benchmark::State& state)
{
    EnsureJuceForBenchmarks();
    DiscreteMemoryGenerator generator;
    std::vector<uint32_t> ids;
    for (uint32_t id = 1; id <= 9; ++id)
        ids.push_back(id);
    EffectPedals board("Board", &generator, ids, 100, EffectPedals::Images {}, nullptr);
    board.setBounds(0, 0, 900, 200);
    for (const char* kind : {"Pedal ", "Effect "})
        for (int i = 0; i < 4; ++i)
        {
            auto child = std::make_unique<SmartComponent>(kind + std::to_string(i));
            child->setBounds(10, 60, 80, 80);
            board.addChildComponent(child.get());
            board.AddChildComponent(std::move(child));
        }
    board.UpdateAfterChildrenLoading();
    uint32_t id = 3;
    for (auto _ : state)
    {
        board.UpdateViewFromModel(id);
        id = id == 9 ? 3 : id + 1;
        benchmark::DoNotOptimize(board.GetChain().data());
    }
}
BENCHMARK(EffectPedalsRefresh)->Unit(benchmark::kMicrosecond);
} // namespace
