// The signal displays' message-thread work per second of audio: the spectrum's analysis of three
// streams, the geometry of a spectrum frame, the EQ response, the stream tracer's tick and the
// rulers' paint.

#include "../MemoryParamController.h"

#include "DeclarativeUI/IParameterControllerGenerator.h"
#include "DeclarativeUI/IValueStream.h"
#include "widgets/displays/EQSpectrum.h"
#include "widgets/displays/Spectrum.h"
#include "widgets/displays/SpectrumAnalysis.h"
#include "widgets/displays/StreamFeedbackTracer.h"
#include "widgets/displays/TimeRuler.h"
#include "widgets/displays/ZoomRuler.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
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

/// A stream that always holds `block` values of a sine, refilled by Refill.
class SineStream : public IValueStream
{
public:
    SineStream(float rate, std::size_t block) : mRate(rate), mValues(block)
    {
        for (std::size_t i = 0; i < block; ++i)
            mValues[i] = static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * static_cast<double>(i) / rate));
    }
    float GetSampleRate() const override { return mRate; }
    std::size_t GetAvailable() override { return mValues.size() - mRead; }
    std::size_t Pop(float* values, std::size_t count) override
    {
        const std::size_t n = std::min(count, GetAvailable());
        if (values != nullptr)
            std::copy_n(mValues.begin() + static_cast<std::ptrdiff_t>(mRead), n, values);
        mRead += n;
        return n;
    }
    void Refill() { mRead = 0; }

private:
    float mRate;
    std::vector<float> mValues;
    std::size_t mRead = 0;
};

/// ProcessStreams over three streams of 1 s at 48 kHz (frames of 16,384, hop 10 ms: 100 frames a
/// stream), as the pull timer reads them in 10 ms pieces.
void ProcessStreams(benchmark::State& state)
{
    constexpr float kRate = 48000.0f;
    SpectrumAnalysis analysis(3);
    analysis.settings.windowSize = 16384;
    analysis.settings.hopSizeMs = 10.0f;
    analysis.SetNumberOfPoints(1200);
    analysis.Prepare(kRate);
    std::vector<std::unique_ptr<SineStream>> streams;
    std::vector<IValueStream*> pointers;
    for (int s = 0; s < 3; ++s)
    {
        streams.push_back(std::make_unique<SineStream>(kRate, 480));
        pointers.push_back(streams.back().get());
    }
    for (auto _ : state)
        for (int piece = 0; piece < 100; ++piece)
        {
            for (auto& stream : streams)
                stream->Refill();
            benchmark::DoNotOptimize(analysis.ProcessStreams(pointers));
        }
    state.counters["transforms"] = benchmark::Counter(300, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(ProcessStreams)->Unit(benchmark::kMillisecond);

/// The geometry of one 1,200 × 400 spectrum frame of three curves (points, alphas, line strips and
/// outlines), what the render builds before its OpenGL calls.
void SpectrumFrameGeometry(benchmark::State& state)
{
    SpectrumFrame frame;
    frame.width = 1200.0f;
    frame.height = 400.0f;
    frame.points = 1200;
    frame.mode = SpectrumMode::kCurveGradient;
    for (int c = 0; c < 3; ++c)
    {
        SpectrumCurveFrame curve;
        curve.colour = juce::Colour(0xFFFF8000);
        curve.outline = juce::Colour(0xFFFFFFFF);
        for (int j = 0; j < 1200; ++j)
            curve.levels.push_back(-60.0f + 40.0f * static_cast<float>(std::sin(0.01 * j + c)));
        frame.curves.push_back(std::move(curve));
    }
    SpectrumCurveGeometry geometry;
    for (auto _ : state)
        for (const SpectrumCurveFrame& curve : frame.curves)
        {
            BuildSpectrumCurveGeometry(frame, curve, geometry);
            benchmark::DoNotOptimize(geometry.outline.data());
        }
}
BENCHMARK(SpectrumFrameGeometry)->Unit(benchmark::kMicrosecond);

class DataController : public MemoryParamController
{
public:
    using MemoryParamController::MemoryParamController;
    std::size_t GetDataSize() const override { return 8; }
};

class StreamGenerator : public IParameterControllerGenerator, public IValueStreamSource
{
public:
    std::unique_ptr<IParameterController> CreateParamController(uint32_t id, SmartComponent*, IViewControlled*) override
    {
        return std::make_unique<DataController>(id, "Stream " + std::to_string(id), 0.0f, 0.0f);
    }
    void RetargetParamController(IParameterController* controller, uint32_t id) override
    {
        if (controller != nullptr)
            controller->SetParamId(id);
    }
    IValueStreamSource* GetValueStreams() override { return this; }
    std::shared_ptr<IValueStream> GetValueStream(uint32_t id) override { return streams.at(id); }
    std::map<uint32_t, std::shared_ptr<SineStream>> streams;
};

/// One 20 ms tick of a tracer of four audio streams (48 kHz, 3 s over 800 pixels): the whole
/// columns pulled and the new columns' points computed.
void TracerTick(benchmark::State& state)
{
    EnsureJuce();
    StreamGenerator generator;
    ParamAttributesWithExpectedNames attributes;
    attributes.generator = &generator;
    for (uint32_t s = 0; s < 4; ++s)
    {
        generator.streams[s + 1] = std::make_shared<SineStream>(48000.0f, 960);
        attributes.expectedNames.push_back("AudioStream" + std::to_string(s));
        attributes.names.push_back(attributes.expectedNames.back());
        attributes.ids.push_back(s + 1);
    }
    StreamFeedbackTracer tracer("Tracer", attributes, 3.0f, 4, 0);
    tracer.setBounds(0, 0, 800, 200);
    for (uint32_t id = 1; id <= 4; ++id)
        tracer.UpdateViewFromModel(id);
    for (auto _ : state)
    {
        for (auto& stream : generator.streams)
            stream.second->Refill();
        benchmark::DoNotOptimize(tracer.PullStreams());
        tracer.UpdatePoints();
    }
}
BENCHMARK(TracerTick)->Unit(benchmark::kMicrosecond);

/// The three-band EQ response over 1,200 columns of a spectrum prepared for 48 kHz.
void ComputeEQCurve(benchmark::State& state)
{
    EnsureJuce();
    StreamGenerator generator;
    generator.streams[1] = std::make_shared<SineStream>(48000.0f, 960);
    EQSpectrum::Ids ids;
    const float values[9] = {100.0f, 3.0f, 0.5f, 1000.0f, -6.0f, 0.5f, 10000.0f, 4.0f, 0.5f};
    for (uint32_t b = 0; b < 9; ++b)
        ids.bands[b] = 10 + b;
    EQSpectrum eq("EQ", &generator, {1}, EQCurveType::kEq, ids);
    eq.ResizeFilters(1);
    eq.setBounds(0, 0, 1200, 400);
    eq.SetNumberOfPoints(1200);
    eq.Prepare(48000.0f);
    for (uint32_t b = 0; b < 9; ++b)
        if (IParameterController* controller = eq.GetParamController(ids.bands[b]))
            controller->SetValue(false, values[b]);
    for (auto _ : state)
    {
        eq.ComputeEQCurve();
        benchmark::DoNotOptimize(eq.GetFilterCurve(0).data());
    }
}
BENCHMARK(ComputeEQCurve)->Unit(benchmark::kMicrosecond);

/// One paint of a ruler for a maximum of 10^7 on 1,000 pixels (argument 0: zoom ruler, 1: time
/// ruler): its ticks come from the scale, a few dozen rather than one per unit.
void RulerPaint(benchmark::State& state)
{
    EnsureJuce();
    juce::Image image(juce::Image::ARGB, 1000, 60, true);
    std::unique_ptr<DeclarativeUI::SmartComponent> ruler;
    if (state.range(0) == 0)
    {
        auto zoom = std::make_unique<ZoomRuler>("Zoom");
        zoom->SetMaxValue(1e7);
        ruler = std::move(zoom);
    }
    else
        ruler = std::make_unique<TimeRuler>("Ruler", 1e7f, 20, 1.0f);
    ruler->setBounds(0, 0, 1000, 60);
    for (auto _ : state)
    {
        juce::Graphics g(image);
        ruler->PaintContent(g);
    }
}
BENCHMARK(RulerPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
} // namespace
