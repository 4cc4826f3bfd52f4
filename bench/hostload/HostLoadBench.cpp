// The plug-in bundle in JUCE's VST3 hosting, as a host meets it: the scan of the bundle (the
// first one loads the module) and the creation and initialisation of an instance, with the
// product's whole parameter set and MIDI configuration. The instance finds no synthesizer: its
// virtual MIDI port folder is private and empty.

#include "../RowFailure.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include "../HostEnvironment.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
/// The plug-in descriptions that a scan of the bundle finds.
int Scan(QnxBench::HostEnvironment& host)
{
    juce::OwnedArray<juce::PluginDescription> types;
    host.format.findAllTypesForFile(types, QNX_PRODUCT_BUNDLE);
    return types.size();
}

/// Repeated runs on a busy machine: the fastest one is the one least disturbed.
double Fastest(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

/// The first scan of the module: it loads the module, then initialises and terminates the audio
/// class once.
void BM_ScanBundleFirst(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    for (auto _ : state)
    {
        auto host = std::make_unique<QnxBench::HostEnvironment>("qnx-host-load-bench");
        if (Scan(*host) == 0)
        {
            QnxBench::FailRow(state, row, "the scan found no plug-in in the bundle");
            return;
        }
        state.PauseTiming();
        host.reset(); // the toolkit's shutdown unloads the module
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ScanBundleFirst)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->ComputeStatistics("min", Fastest);

/// A scan of the loaded module: one initialisation and termination of the audio class.
void BM_ScanBundle(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    QnxBench::HostEnvironment host("qnx-host-load-bench");
    if (Scan(host) == 0)
    {
        QnxBench::FailRow(state, row, "the scan found no plug-in in the bundle");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(Scan(host));
}
BENCHMARK(BM_ScanBundle)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0)->ComputeStatistics("min", Fastest);

/// Creation and initialisation of one instance (component, controller and their connection),
/// as a host does when it opens a project; the release is not timed.
void BM_InstantiateAndInitialise(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    QnxBench::HostEnvironment host("qnx-host-load-bench");
    juce::OwnedArray<juce::PluginDescription> types;
    host.format.findAllTypesForFile(types, QNX_PRODUCT_BUNDLE);
    if (types.isEmpty())
    {
        QnxBench::FailRow(state, row, "the scan found no plug-in in the bundle");
        return;
    }
    int parameters = 0;
    for (auto _ : state)
    {
        juce::String error;
        std::unique_ptr<juce::AudioPluginInstance> instance =
            host.format.createInstanceFromDescription(*types[0], 44100.0, 512, error);
        if (instance == nullptr)
        {
            const std::string message = ("the plug-in could not be instantiated: " + error).toStdString();
            QnxBench::FailRow(state, row, message);
            return;
        }
        parameters = instance->getParameters().size();
        state.PauseTiming();
        instance.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        state.ResumeTiming();
    }
    state.counters["parameters"] = parameters;
}
BENCHMARK(BM_InstantiateAndInitialise)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0)
    ->ComputeStatistics("min", Fastest);
} // namespace
