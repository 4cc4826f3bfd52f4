// Device-link benchmarks: 7-bit packing, and a full preset round trip (write then read of the
// three blocks) against the simulator, in process and as a process, compared with the protocol's
// own bound (packets x one round trip) and with the CPU time the link spends per transfer.
#include "../RowFailure.h"

#include <InProcessSimulatorBackend.h>
#include <midi/MidiDevices.h>
#include <midi/MidiPorts.h>
#include <midi/VirtualPortProtocol.h>
#include <sysex/HWHandler.h>
#include <sysex/MidiProtocol.h>
#include <sysex/SysexFrames.h>
#include <sysex/SysexSettings.h>
#include <sysex/SysexTransfer.h>

#include <benchmark/benchmark.h>
#include <testing/ChildProcess.h>

#include <chrono>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Korvane;

namespace
{
void BM_Pack7Bit4096(benchmark::State& state)
{
    std::vector<uint8_t> source(4096);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint8_t>(i * 31 + 7);
    std::vector<uint8_t> packed(4704);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Sysex::Pack7BitMsbFirst(source.data(), source.size(), packed.data(), packed.size()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4096);
}
BENCHMARK(BM_Pack7Bit4096);

void BM_Unpack7Bit4096(benchmark::State& state)
{
    std::vector<uint8_t> source(4096);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint8_t>(i * 31 + 7);
    std::vector<uint8_t> packed(4704);
    Sysex::Pack7BitMsbFirst(source.data(), source.size(), packed.data(), packed.size());
    std::vector<uint8_t> back(4096);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Sysex::Unpack7BitMsbFirst(packed.data(), packed.size(), back.data(), back.size()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4096);
}
BENCHMARK(BM_Unpack7Bit4096);

double ProcessCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

/// Runs write + read of a whole preset and reports the protocol's bound and the CPU per transfer;
/// a failure fails `row` (QnxBench::FailRow).
void RoundTrip(benchmark::State& state, const char* row, MidiProtocol& protocol, MidiDevices& devices)
{
    std::vector<uint8_t> metadata(64, 0x81), data(4096), sequence(4096);
    for (size_t i = 0; i < data.size(); ++i)
    {
        data[i] = static_cast<uint8_t>(i);
        sequence[i] = static_cast<uint8_t>(255 - i);
    }
    std::vector<uint8_t> m(64), d(4096), s(4096);
    auto output = devices.GetOutput(devices.FindDevice("Quartonyx VST"));

    // One round trip of the link: a global-setting request and its reply, after a first
    // exchange that subscribes the protocol to the synthesizer's input.
    using Clock = std::chrono::steady_clock;
    protocol.ReceivePresetData(127, 127, m.data(), d.data(), s.data());
    double rttSeconds = 0;
    {
        const std::vector<uint8_t> request = {0xF0, 0x00, 0x20, 0x6B, 0x07, 0x01, 0x1B, 0x02, 0x43, 0x00, 0xF7};
        std::vector<uint8_t> reply;
        const int probes = 50;
        const auto start = Clock::now();
        for (int i = 0; i < probes; ++i)
            SysexLayer::SendAndAwaitReply(output.get(), request, Sysex::kCommandSetGlobal, reply);
        rttSeconds = std::chrono::duration<double>(Clock::now() - start).count() / probes;
    }
    // Frames awaiting an answer per preset: per block a request or start frame and its packets.
    const double packets = 2.0 * (3 + 147 + 147) + 6;
    int64_t transfers = 0;
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state)
    {
        if (!protocol.SendPresetData(0, 1, metadata.data(), data.data(), sequence.data()) ||
            !protocol.ReceivePresetData(0, 1, m.data(), d.data(), s.data()) || d != data)
        {
            QnxBench::FailRow(state, row, "round trip failed");
            break;
        }
        transfers += 6;
    }
    const double cpu = ProcessCpuSeconds() - cpuStart;
    state.counters["round_trip_us"] = rttSeconds * 1e6;
    state.counters["protocol_bound_ms"] = packets * rttSeconds * 1e3;
    state.counters["cpu_ms_per_transfer"] = transfers > 0 ? cpu * 1e3 / static_cast<double>(transfers) : 0;
    state.counters["packets"] = packets;
}

void QuietSettings()
{
    SysexSettings settings;
    settings.ackTimeoutMs = 2000;
    settings.chunkTimeoutMs = 2000;
    SetSysexSettings(settings);
    DetectionSettings detection;
    detection.roundPauseMs = 20;
    MidiDevices::SetDetectionSettings(detection);
}

MidiDeviceEntry Synthesizer()
{
    MidiDeviceEntry entry;
    entry.name = "Quartonyx VST";
    entry.tag = 1;
    entry.vendorId = 0x1C75;
    entry.productIds = {0x0406, 0x0407};
    return entry;
}

void BM_PresetRoundTripInProcess(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    QuietSettings();
    Simulator::SteadyClock clock;
    Simulator::SimulatorCore core(clock, Simulator::SimulatorOptions());
    auto backend = std::make_shared<Simulator::InProcessSimulatorBackend>(core, "Quartonyx VST", "Quartonyx VST");
    MidiPorts::Get().SetBackends({backend});
    {
        CRefCountedSingleton<MidiDevices>::Ref devices;
        devices->RegisterExpectedDevice(Synthesizer(), true);
        devices->OnDeviceArrived(0x1C75, 0x0406, false);
        if (!devices->WaitForConnection("Quartonyx VST", true, 3000))
            QnxBench::FailRow(state, row, "no detection");
        else
        {
            MidiProtocol protocol("Quartonyx");
            protocol.SetPortName("Quartonyx VST");
            RoundTrip(state, row, protocol, *devices.Get());
        }
    }
    MidiPorts::Get().ResetBackends();
}
BENCHMARK(BM_PresetRoundTripInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PresetRoundTripSimulatorProcess(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    QuietSettings();
    char pattern[] = "/tmp/qxbench-XXXXXX";
    const std::string dir = ::mkdtemp(pattern);
    const std::string folder = dir + "/ports";
    ::setenv("QUARTONYX_VIRTUAL_MIDI_DIR", folder.c_str(), 1);
    std::string error;
    VirtualMidi::EnsurePrivateFolder(folder, error);
    QnxTest::ChildProcess simulator(QNX_SIMULATOR_EXE,
                                    {"--folder", folder, "--id", "bench", "--log", dir + "/sim.log"});
    MidiPorts::Get().ResetBackends();
    {
        CRefCountedSingleton<MidiDevices>::Ref devices;
        devices->RegisterExpectedDevice(Synthesizer(), true);
        if (!devices->WaitForConnection("Quartonyx VST", true, 5000))
            QnxBench::FailRow(state, row, "no detection of the simulator process");
        else
        {
            MidiProtocol protocol("Quartonyx");
            protocol.SetPortName("Quartonyx VST");
            RoundTrip(state, row, protocol, *devices.Get());
        }
    }
    simulator.Stop();
    std::system(("rm -rf '" + dir + "'").c_str());
}
BENCHMARK(BM_PresetRoundTripSimulatorProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
