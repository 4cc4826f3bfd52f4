// The message-thread time of one whole capture of the synthesizer's screen: the trigger, the 8192
// stream changes of a 256 × 64 picture and the PNG file written (goal: under 20 ms).
#include "hardware/ScreenshotSaver.h"

#include "../MemoryParamController.h"
#include "DeclarativeUI/IParameterControllerGenerator.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Korvane::QuartonyxEditor;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;

namespace
{
/// The trigger (1) and the stream (2), held in memory.
class CaptureParams : public IParameterControllerGenerator
{
public:
    std::unique_ptr<IParameterController> CreateParamController(uint32_t id, SmartComponent*, IViewControlled*) override
    {
        return std::make_unique<MemoryParamController>(id, std::string(), 0.0f, 0.0f);
    }
    void RetargetParamController(IParameterController* controller, uint32_t id) override { controller->SetParamId(id); }
};

void BM_WholeCapture(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    CaptureParams params;
    ScreenshotSaver saver("Screen", &params, 1, 2);
    const juce::File folder = juce::File::createTempFile("qnx-capture-bench");
    folder.createDirectory();
    saver.SetOutputFolder(folder);
    IParameterController* trigger = saver.GetParamController(1);
    IParameterController* pixels = saver.GetParamController(2);
    // A pattern of bands: every byte value appears, equal neighbours too.
    std::vector<float> stream(ScreenshotSaver::kWidth * ScreenshotSaver::kHeight / 2);
    for (size_t i = 0; i < stream.size(); ++i)
        stream[i] = static_cast<float>(((i / 7) & 0xFF) + 0.5) / 4096.0f;
    for (auto _ : state)
    {
        trigger->SetValue(false, 1.0f);
        saver.UpdateViewFromModel(1);
        for (float value : stream)
        {
            pixels->SetValue(false, value);
            saver.UpdateViewFromModel(2);
        }
        benchmark::DoNotOptimize(saver.GetLastFile());
    }
    folder.deleteRecursively();
}
BENCHMARK(BM_WholeCapture)->Unit(benchmark::kMillisecond);
} // namespace
