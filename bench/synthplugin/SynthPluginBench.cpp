// A panel edit in the host to its NRPN bytes at the synthesizer, through the whole plug-in: the
// host's parameter change, the processors' derived layer value, the controller's send queue and
// the device link, measured at the simulator process (its log of every message in).

#include "../RowFailure.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <benchmark/benchmark.h>
#include <testing/ChildProcess.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
/// The simulator in a private port folder, and the plug-in hosted beside it.
class PluginBeside
{
public:
    PluginBeside()
    {
        char pattern[] = "/tmp/qnx-plugin-bench-XXXXXX";
        mFolder = ::mkdtemp(pattern);
        const std::string ports = mFolder + "/ports";
        ::mkdir(ports.c_str(), 0700);
        ::setenv("QUARTONYX_VIRTUAL_MIDI_DIR", ports.c_str(), 1);
        mLog = mFolder + "/simulator.log";
        const std::string controllers = std::string(QNX_SOURCE_DIR) + "/resources/controllers/controllers.prefmidi.xml";
        mSimulator = std::make_unique<QnxTest::ChildProcess>(
            QNX_SIMULATOR_EXE,
            std::vector<std::string>{"--folder", ports, "--id", "bench", "--controllers", controllers, "--log", mLog});
        std::this_thread::sleep_for(std::chrono::milliseconds(500));

        juce::OwnedArray<juce::PluginDescription> types;
        mFormat.findAllTypesForFile(types, QNX_PRODUCT_BUNDLE);
        if (types.isEmpty())
            return;
        juce::String error;
        mInstance = mFormat.createInstanceFromDescription(*types[0], 44100.0, 512, error);
        if (mInstance == nullptr)
            return;
        mInstance->enableAllBuses();
        mInstance->prepareToPlay(44100.0, 512);
        for (auto* parameter : mInstance->getParameters())
            if (parameter->getName(256) == "Steiner Cutoff")
                mCutoff = parameter;
        // Connection, start-up fetch and global settings.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(3000);
        Process(20);
    }
    ~PluginBeside()
    {
        if (mInstance != nullptr)
            mInstance->releaseResources();
        mInstance.reset();
        mSimulator.reset();
        std::system(("rm -rf '" + mFolder + "'").c_str());
    }
    bool Ready() const { return mInstance != nullptr && mCutoff != nullptr; }
    void Process(int blocks)
    {
        juce::AudioBuffer<float> buffer(2, 512);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            mInstance->processBlock(buffer, midi);
        }
    }
    /// Sets the cutoff and runs blocks until the simulator logged the data byte of an NRPN of
    /// layer A of the cutoff (number 24) after `offset`; false after a second.
    bool EditAndWait(float value)
    {
        const std::size_t offset = LogSize();
        mCutoff->setValue(value);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (std::chrono::steady_clock::now() < deadline)
        {
            Process(1);
            if (LoggedNrpn24(offset))
                return true;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }

private:
    std::size_t LogSize() const
    {
        std::ifstream in(mLog, std::ios::binary | std::ios::ate);
        return in ? static_cast<std::size_t>(in.tellg()) : 0;
    }
    bool LoggedNrpn24(std::size_t offset) const
    {
        std::ifstream in(mLog, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(offset));
        std::string line;
        bool number = false;
        while (std::getline(in, line))
        {
            if (line.find("IN  B0 62 18") != std::string::npos)
                number = true;
            else if (number && line.find("IN  B0 06 ") != std::string::npos)
                return true;
        }
        return false;
    }

    std::string mFolder;
    std::string mLog;
    std::unique_ptr<QnxTest::ChildProcess> mSimulator;
    juce::VST3PluginFormat mFormat;
    std::unique_ptr<juce::AudioPluginInstance> mInstance;
    juce::AudioProcessorParameter* mCutoff = nullptr;
};

void BM_PluginPanelEditToSimulatorNrpn(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    juce::ScopedJuceInitialiser_GUI juce;
    PluginBeside plugin;
    if (!plugin.Ready())
    {
        QnxBench::FailRow(state, row, "the plug-in could not be hosted");
        return;
    }
    float value = 0.2f;
    for (auto _ : state)
    {
        value = value > 0.7f ? 0.2f : value + 0.05f;
        if (!plugin.EditAndWait(value))
        {
            QnxBench::FailRow(state, row, "no NRPN reached the simulator within a second");
            return;
        }
        // The processors move the layers only 50 ms after the last edit of a layer.
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PluginPanelEditToSimulatorNrpn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
} // namespace
