// Costs of the note and sequence widgets on the message thread, built over parameters held in
// memory.
#include "../MemoryParamController.h"

#include "DeclarativeUI/IParameterControllerGenerator.h"
#include "widgets/sequencers/PianoRoll.h"
#include "widgets/sequencers/PianoRollFloat.h"
#include "widgets/sequencers/Ribbon.h"
#include "widgets/sliders/ISlider.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;

namespace
{
std::unique_ptr<PianoRoll> MakeRoll(MemoryParamGenerator& generator, uint32_t rows, uint32_t steps)
{
    ParamAttributesWithExpectedNames attributes;
    attributes.expectedNames = PianoRoll::DataFormNames();
    for (std::size_t i = 0; i < 4; ++i)
    {
        attributes.names.push_back(PianoRoll::DataFormNames()[i]);
        attributes.ids.push_back(static_cast<uint32_t>(10 + i));
    }
    attributes.generator = &generator;
    auto roll = std::make_unique<PianoRoll>("roll", attributes, rows, steps);
    roll->mLengths.Resize(rows, steps);
    return roll;
}

/// A 128 × 64 roll over 1,024 × 512 pixels with 1,000 notes of one to three steps.
void BM_PaintRollOf1000Notes(benchmark::State& state)
{
    EnsureJuceForBenchmarks();
    MemoryParamGenerator generator;
    auto roll = MakeRoll(generator, 128, 64);
    roll->setSize(1024, 512);
    // Every row holds eight notes a beat of eight steps apart, 1,000 in all.
    for (uint32_t k = 0; k < 1000; ++k)
        roll->mLengths.values[(k % 128) * 64 + (k / 128) * 8] = static_cast<float>(1 + k % 3);
    juce::Image image(juce::Image::ARGB, 1024, 512, true);
    for (auto _ : state)
    {
        juce::Graphics g(image);
        roll->PaintContent(g);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PaintRollOf1000Notes)->Unit(benchmark::kMillisecond);

/// A press, a drag of 40 moves and the release on a 400 px ribbon: the writes of one gesture.
void BM_RibbonGesture(benchmark::State& state)
{
    EnsureJuceForBenchmarks();
    MemoryParamGenerator generator;
    Ribbon ribbon("ribbon", &generator, 1);
    ribbon.setSize(400, 24);
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto event = [&](float x, bool dragged) {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent(source, {x, 12.0f}, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                &ribbon, &ribbon, now, {200.0f, 12.0f}, now, 1, dragged);
    };
    for (auto _ : state)
    {
        ribbon.mouseDown(event(200.0f, false));
        for (int k = 1; k <= 40; ++k)
            ribbon.mouseDrag(event(200.0f + 4.0f * static_cast<float>(k), true));
        ribbon.mouseUp(event(360.0f, true));
    }
}
BENCHMARK(BM_RibbonGesture)->Unit(benchmark::kMicrosecond);

/// A 128-row float-form roll of 64 steps with 6 voices each, every voice of every step a note.
std::unique_ptr<PianoRollWithFloatParams> MakeFloatRoll(MemoryParamGenerator& generator)
{
    const auto names = FloatFormNames(64, 6);
    ParamAttributesWithExpectedNames attributes;
    attributes.expectedNames = names;
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        attributes.names.push_back(names[i]);
        attributes.ids.push_back(static_cast<uint32_t>(100 + i));
    }
    attributes.generator = &generator;
    const auto indices = FloatFormParamsIdx::For(64, 6);
    auto roll = std::make_unique<PianoRollWithFloatParams>("roll", attributes, 128, 64, 6, PianoRoll::SOptions(), indices);
    for (uint32_t s = 0; s < 64; ++s)
    {
        for (uint32_t v = 0; v < 6; ++v)
        {
            roll->GetParamController(100 + indices.Pitch(s, v))->SetValue(false, static_cast<float>(10 * v + s % 7) / 128.0f);
            roll->GetParamController(100 + indices.Velocity(s, v))->SetValue(false, 0.7f);
        }
        roll->GetParamController(100 + indices.StepState(s))->SetValue(false, 1.0f);
    }
    return roll;
}

/// A preset load of that roll: one notification of each of its 1,221 parameters.
void BM_FloatRollLoad(benchmark::State& state)
{
    EnsureJuceForBenchmarks();
    MemoryParamGenerator generator;
    auto roll = MakeFloatRoll(generator);
    const uint32_t count = FloatFormParamsIdx::For(64, 6).count;
    for (auto _ : state)
        for (uint32_t i = 0; i < count; ++i)
            roll->UpdateViewFromModel(100 + i);
}
BENCHMARK(BM_FloatRollLoad)->Unit(benchmark::kMillisecond);

/// Ctrl+A over that roll's 384 notes.
void BM_FloatRollSelectAll(benchmark::State& state)
{
    EnsureJuceForBenchmarks();
    MemoryParamGenerator generator;
    auto roll = MakeFloatRoll(generator);
    for (uint32_t i = 0; i < FloatFormParamsIdx::For(64, 6).count; ++i)
        roll->UpdateViewFromModel(100 + i);
    for (auto _ : state)
        roll->SelectNotesInRect(0, 0, 64, 128);
}
BENCHMARK(BM_FloatRollSelectAll)->Unit(benchmark::kMillisecond);

/// The velocity lane of that roll with its 384 faders: built, its faders found and shown.
void BM_VelocityLaneOf384Faders(benchmark::State& state)
{
    EnsureJuceForBenchmarks();
    MemoryParamGenerator generator;
    const auto names = FloatFormNames(64, 6);
    const auto indices = FloatFormParamsIdx::For(64, 6);
    for (auto _ : state)
    {
        ParamAttributesWithExpectedNames attributes;
        attributes.expectedNames = names;
        for (std::size_t i = 0; i < names.size(); ++i)
        {
            attributes.names.push_back(names[i]);
            attributes.ids.push_back(static_cast<uint32_t>(100 + i));
        }
        attributes.generator = &generator;
        VelocityRollWithFloatParams lane("lane", attributes, 128, 64, 6, PianoRoll::SOptions(), indices);
        lane.setSize(1024, 100);
        for (uint32_t s = 0; s < 64; ++s)
            for (uint32_t v = 0; v < 6; ++v)
            {
                const std::string name = "lane_Slider_S" + std::to_string(s) + "_I" + std::to_string(v);
                auto fader = std::make_unique<ISlider>(name, ISliderAttribute(), &generator,
                                                       std::vector<uint32_t> {100 + indices.Velocity(s, v)});
                fader->setBounds(static_cast<int>(16 * s), 0, 16, 100);
                lane.AddChildComponent(std::move(fader));
            }
        lane.UpdateAfterChildrenLoading();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_VelocityLaneOf384Faders)->Unit(benchmark::kMillisecond);
} // namespace
