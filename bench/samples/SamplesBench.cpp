// Costs of the sample widgets and the samples manager: a 60 s 48 kHz stereo file read, one zoom
// step of the waveform over 2.88 M frames at 1,000 columns, and 32 samples checked in 16 folders.
#include "../../jucekorvanelib/tests/Samples/SampleTestFiles.h"
#include "../MemoryParamController.h"

#include "DeclarativeUI/IParameterControllerGenerator.h"
#include "Params/ParamDescriptor.h"
#include "Samples/sndfile_wrapper.h"
#include "actions/IParamActionHost.h"
#include "actions/SamplesManager.h"
#include "widgets/samples/SampleWaveformViewer.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

using namespace Korvane::JuceKorvaneLib;
namespace fs = std::filesystem;

namespace
{
void EnsureJuce()
{
    static auto* init = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused(init);
}

fs::path BenchFolder()
{
    static const fs::path folder = [] {
        const fs::path f = fs::temp_directory_path() / ("qnx_samples_bench_" + std::to_string(getpid()));
        fs::create_directories(f);
        return f;
    }();
    return folder;
}

/// A 60 s stereo file at 48 kHz, written once.
const std::string& LongFile()
{
    static const std::string path = [] {
        const fs::path p = BenchFolder() / "long.wav";
        SampleTestFiles::WriteSineWav(p, 2, 48000LL * 60, 48000);
        return p.string();
    }();
    return path;
}

void ReadSixtySecondsOfStereo(benchmark::State& state)
{
    const std::string& file = LongFile();
    for (auto _ : state)
    {
        sndfile_handle handle;
        handle.open(file);
        std::vector<float> left, right;
        benchmark::DoNotOptimize(handle.read_channels(left, right, 0));
        benchmark::DoNotOptimize(left.data());
    }
}
BENCHMARK(ReadSixtySecondsOfStereo)->Unit(benchmark::kMillisecond);

class PathGenerator : public DeclarativeUI::IParameterControllerGenerator
{
public:
    class PathController : public MemoryParamController
    {
    public:
        using MemoryParamController::MemoryParamController;
        std::pair<const void*, std::size_t> GetData() const override { return {path.data(), path.size()}; }
        std::size_t GetDataSize() const override { return 260; }
        std::string path;
    };
    std::unique_ptr<DeclarativeUI::IParameterController> CreateParamController(uint32_t id, DeclarativeUI::SmartComponent*,
                                                                               DeclarativeUI::IViewControlled*) override
    {
        auto controller = std::make_unique<PathController>(id, "Path", 0.0f, 0.0f);
        controller->path = LongFile();
        return controller;
    }
    void RetargetParamController(DeclarativeUI::IParameterController*, uint32_t) override {}
};

void ZoomStepOverAMinuteAtAThousandColumns(benchmark::State& state)
{
    EnsureJuce();
    PathGenerator generator;
    SampleWaveformViewer viewer("Wave", &generator, 1);
    viewer.setSize(1000, 200);
    viewer.UpdateViewFromModel(1);
    viewer.timerCallback(SampleWaveformViewer::kLoadTimer);
    double start = 0.0;
    for (auto _ : state)
    {
        // One step of a zoom: 90 % of the sample, moving.
        viewer.SetZoom(0.9, start);
        start = start > 0.09 ? 0.0 : start + 0.01;
        benchmark::DoNotOptimize(viewer.GetDisplay().upper.size());
    }
    state.counters["frames"] = viewer.GetSampleLength();
}
BENCHMARK(ZoomStepOverAMinuteAtAThousandColumns)->Unit(benchmark::kMillisecond);

/// The manager's host: data parameters in memory.
class BenchHost : public Korvane::WrapperLib::IParamActionHost
{
public:
    const Korvane::WrapperLib::ParamDescriptor& GetParamDescriptor(uint32_t) const override { return mDescriptor; }
    Korvane::WrapperLib::ParamInterface* AddParamListener(uint32_t, Korvane::WrapperLib::IParamListener*) override
    {
        return nullptr;
    }
    bool SetParamValue(uint32_t, uint32_t id, Korvane::WrapperLib::ParamValue& value) override
    {
        mValues[id] = value;
        return true;
    }
    bool GetParamValue(uint32_t id, Korvane::WrapperLib::ParamValue& value) const override
    {
        const auto found = mValues.find(id);
        if (found == mValues.end())
            return false;
        value = found->second;
        return true;
    }
    void BeginParamEdit(uint32_t, uint32_t) override {}
    void EndParamEdit(uint32_t, uint32_t) override {}
    uint32_t TakeNextOriginId() override { return 12; }
    Korvane::WrapperLib::ParamNameToIdFunction GetFunParamNameToId(uint32_t) const override { return {}; }

    Korvane::WrapperLib::ParamDescriptor mDescriptor;
    std::map<uint32_t, Korvane::WrapperLib::ParamValue> mValues;
};

void ThirtyTwoSamplesInSixteenFolders(benchmark::State& state)
{
    const fs::path root = BenchFolder() / "folders";
    Korvane::WrapperLib::SamplesManager::Setup setup;
    for (uint32_t i = 0; i < 32; ++i)
    {
        setup.mSampleParamIds.push_back(2 * i + 1);
        setup.mProcessorPathParamIds.push_back(2 * i + 2);
    }
    BenchHost host;
    Korvane::WrapperLib::SamplesManager manager(host, setup);
    for (int f = 0; f < 16; ++f)
    {
        fs::create_directories(root / ("folder" + std::to_string(f)));
        manager.SetSearchFolder(f, (root / ("folder" + std::to_string(f))).string());
    }
    // Each sample lies in the last folder: every folder is tried.
    std::vector<ISamplesManager::AudioSample> samples;
    for (int i = 0; i < 32; ++i)
    {
        const std::string name = "kit/s" + std::to_string(i) + ".wav";
        fs::create_directories(root / "folder15" / "kit");
        std::ofstream(root / "folder15" / name) << "x";
        samples.emplace_back(name, 0, 15);
    }
    for (auto _ : state)
        for (const auto& sample : samples)
        {
            std::string path;
            benchmark::DoNotOptimize(manager.CheckSample(sample, path));
        }
}
BENCHMARK(ThirtyTwoSamplesInSixteenFolders)->Unit(benchmark::kMillisecond);
} // namespace
