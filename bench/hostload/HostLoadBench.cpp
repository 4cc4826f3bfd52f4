// The plug-in bundle in JUCE's VST3 hosting, as a host meets it: the scan of the bundle (the
// first one loads the module) and the creation and initialisation of an instance, with the
// product's whole parameter set and MIDI configuration. The instance finds no synthesizer: its
// virtual MIDI port folder is private and empty.

#include <juce_audio_processors/juce_audio_processors.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/// JUCE's message thread and a private, empty virtual MIDI port folder for the whole program.
struct HostEnvironment
{
    HostEnvironment()
    {
        char pattern[] = "/tmp/qnx-host-load-bench-XXXXXX";
        if (::mkdtemp(pattern) != nullptr)
        {
            folder = pattern;
            ::setenv("QUARTONYX_VIRTUAL_MIDI_DIR", folder.c_str(), 1);
        }
    }
    ~HostEnvironment()
    {
        if (!folder.empty())
            ::rmdir(folder.c_str());
    }
    std::string folder;
    juce::ScopedJuceInitialiser_GUI juce;
    juce::VST3PluginFormat format;
};

HostEnvironment& Host()
{
    static HostEnvironment host;
    return host;
}

void Scan(benchmark::State& state)
{
    std::size_t found = 0;
    for (auto _ : state)
    {
        juce::OwnedArray<juce::PluginDescription> types;
        Host().format.findAllTypesForFile(types, QNX_PRODUCT_BUNDLE);
        found = static_cast<std::size_t>(types.size());
        if (found == 0)
        {
            state.SkipWithError("the scan found no plug-in in the bundle");
            return;
        }
    }
    state.counters["classes"] = static_cast<double>(found);
}

/// The first scan of the process: it loads the module.
void BM_ScanBundleFirst(benchmark::State& state) { Scan(state); }
BENCHMARK(BM_ScanBundleFirst)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

/// A scan of the loaded module: one initialisation and termination of the audio class.
void BM_ScanBundle(benchmark::State& state) { Scan(state); }
BENCHMARK(BM_ScanBundle)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

/// Creation and initialisation of one instance (component, controller and their connection),
/// as a host does when it opens a project; the release is not timed.
void BM_InstantiateAndInitialise(benchmark::State& state)
{
    juce::OwnedArray<juce::PluginDescription> types;
    Host().format.findAllTypesForFile(types, QNX_PRODUCT_BUNDLE);
    if (types.isEmpty())
    {
        state.SkipWithError("the scan found no plug-in in the bundle");
        return;
    }
    int parameters = 0;
    for (auto _ : state)
    {
        juce::String error;
        std::unique_ptr<juce::AudioPluginInstance> instance =
            Host().format.createInstanceFromDescription(*types[0], 44100.0, 512, error);
        if (instance == nullptr)
        {
            const std::string message = ("the plug-in could not be instantiated: " + error).toStdString();
            state.SkipWithError(message.c_str());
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
BENCHMARK(BM_InstantiateAndInitialise)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
} // namespace
