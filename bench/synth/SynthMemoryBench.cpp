// Reading the whole memory of the simulated synthesizer: the metadata record of each of its 768
// programs (what the memory view shows) through the protocol alone and through the memory
// librarian, and whole presets of one page.

#include "../RowFailure.h"

#include <InProcessSimulatorBackend.h>
#include <SimulatorClock.h>
#include <SimulatorCore.h>
#include <midi/MidiDevices.h>
#include <midi/MidiPorts.h>
#include <sysex/MidiProtocol.h>
#include <sysex/SysexFrames.h>
#include <sysex/SysexSettings.h>

#include <benchmark/benchmark.h>
#include <Params/ParamDescriptor.h>
#include <Preset/manager/IPresetManager.h>
#include <hardware/HardwarePresetIO.h>
#include <hardware/QuartonyxHardwareController.h>
#include <hardware/QuartonyxPresetBrowserController.h>

#include <juce_events/juce_events.h>

#include <chrono>
#include <map>

#include <vector>

using namespace Korvane;

namespace
{
constexpr int kBanks = 8;
constexpr int kPrograms = 96;

/// Runs `body` with the device list connected to an in-process simulator; no connection fails
/// `row`, and a row that failed before runs nothing.
template <typename Body>
void WithConnectedSimulator(benchmark::State& state, const char* row, const Body& body)
{
    if (QnxBench::RowFailedBefore(state, row))
        return;
    SysexSettings settings;
    settings.ackTimeoutMs = 2000;
    settings.chunkTimeoutMs = 2000;
    SetSysexSettings(settings);
    Simulator::SteadyClock clock;
    Simulator::SimulatorCore core(clock, Simulator::SimulatorOptions());
    auto backend = std::make_shared<Simulator::InProcessSimulatorBackend>(core, "Quartonyx VST", "Quartonyx VST");
    MidiPorts::Get().SetBackends({backend});
    {
        CRefCountedSingleton<MidiDevices>::Ref devices;
        devices->RegisterExpectedDevice(QuartonyxEditor::HardwarePresetIO::ExpectedDevice(), true);
        devices->OnDeviceArrived(0x1C75, 0x0406, false);
        if (!devices->WaitForConnection("Quartonyx VST", true, 3000))
            QnxBench::FailRow(state, row, "no detection");
        else
            body(*devices.Get());
    }
    MidiPorts::Get().ResetBackends();
}

/// Runs `body` with a protocol connected to an in-process simulator (as WithConnectedSimulator).
template <typename Body>
void WithSimulator(benchmark::State& state, const char* row, const Body& body)
{
    WithConnectedSimulator(state, row, [&](MidiDevices& devices) {
        MidiProtocol protocol("Quartonyx");
        protocol.SetPortName("Quartonyx VST");
        body(protocol, devices);
    });
}

/// Reads one slot's metadata record in the device's metadata format.
bool ReadMetadata(MidiProtocol& protocol, MidiOutputPort* output, int bank, int program, uint8_t* out)
{
    if (MidiProtocol::GetDeviceConstants().metadataFormat == 1)
        return RequestShortMetadata(output, bank, program, out);
    return protocol.ReceiveData(bank, program, Sysex::kCommandRead, MidiProtocol::kMetadataPackedSize,
                                MidiProtocol::kMetadataSize, out, 0);
}

void BM_ReadWholeMemoryMetadata(benchmark::State& state)
{
    const char* row = __func__;
    WithSimulator(state, row, [&](MidiProtocol& protocol, MidiDevices& devices) {
        std::vector<uint8_t> metadata(MidiProtocol::kMetadataSize), data(MidiProtocol::kDataSize),
            sequence(MidiProtocol::kDataSize);
        // A first whole exchange subscribes the protocol to the synthesizer's input.
        protocol.ReceivePresetData(127, 127, metadata.data(), data.data(), sequence.data());
        const auto output = devices.GetOutput(devices.FindDevice("Quartonyx VST"));
        for (auto _ : state)
            for (int bank = 0; bank < kBanks; ++bank)
                for (int program = 0; program < kPrograms; ++program)
                    if (!ReadMetadata(protocol, output.get(), bank, program, metadata.data()))
                    {
                        QnxBench::FailRow(state, row, "metadata read failed");
                        return;
                    }
        state.counters["programs"] = kBanks * kPrograms;
    });
}
BENCHMARK(BM_ReadWholeMemoryMetadata)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadOnePageOfPresets(benchmark::State& state)
{
    const char* row = __func__;
    WithSimulator(state, row, [&](MidiProtocol& protocol, MidiDevices&) {
        std::vector<uint8_t> metadata(MidiProtocol::kMetadataSize), data(MidiProtocol::kDataSize),
            sequence(MidiProtocol::kDataSize);
        for (auto _ : state)
            for (int program = 0; program < kPrograms; ++program)
                if (!protocol.ReceivePresetData(0, program, metadata.data(), data.data(), sequence.data()))
                {
                    QnxBench::FailRow(state, row, "preset read failed");
                    return;
                }
        state.counters["presets"] = kPrograms;
    });
}
BENCHMARK(BM_ReadOnePageOfPresets)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
} // namespace

// ----- the memory view's whole read, through the memory librarian -----

namespace
{
/// What the memory view costs: the librarian reads the 768 metadata records on its worker while
/// the message thread dispatches, then builds the page and item lists.
void BM_LibrarianReadsTheWholeMemory(benchmark::State& state)
{
    const char* row = __func__;
    using namespace Korvane::QuartonyxEditor;
    juce::ScopedJuceInitialiser_GUI juce;
    WithConnectedSimulator(state, row, [&](MidiDevices&) {
        std::map<uint32_t, WrapperLib::ParamDescriptor> descriptors;
        Korvane::JuceKorvaneLib::IPresetManager presetManager;
        auto io = std::make_unique<HardwarePresetIO>("Quartonyx");
        io->Subscribe();
        QuartonyxPresetBrowserController browser(&presetManager);
        browser.SetHardwarePresetIO(std::move(io));
        browser.SetPresetConverter(std::make_unique<PresetConverter>(
            [&](uint32_t id) -> const WrapperLib::ParamDescriptor* { return &descriptors[id]; }));
        QuartonyxHardwareController& memory = *browser.GetHardwareController();
        // The read runs on the transfer's worker; the view is rebuilt once it has come back.
        const auto readBack = [&memory] {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (memory.IsTransferRunning() && std::chrono::steady_clock::now() < end)
                juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
            return !memory.IsTransferRunning();
        };
        for (auto _ : state)
            if (!memory.SetPlaylist("Quartonyx") || !readBack() || memory.GetItems().size() != 776 ||
                memory.GetItems()[1].preset.name != "Init")
            {
                QnxBench::FailRow(state, row, "memory read failed");
                break;
            }
        state.counters["programs"] = kBanks * kPrograms;
    });
}
BENCHMARK(BM_LibrarianReadsTheWholeMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
} // namespace
