// The firmware update's costs: the DFU download of a 1 MiB image into the simulator process over
// the virtual USB bus (per transfer size; a control round trip is measured beside it for
// comparison), and the unpacking and checking of an 8 MiB package of three images.
#include "FirmwarePackage.h"
#include "PackageTestSupport.h"

#include "../RowFailure.h"

#include <DeviceLinkTestSupport.h>
#include <device/LibusbDeviceManager.h>
#include <device/VirtualLibusb.h>

#include <benchmark/benchmark.h>

#include <fstream>

using namespace Korvane;

namespace
{
/// The folder of virtual ports and one simulator in it, for the whole program.
struct Bench
{
    Bench()
    {
        ::setenv("QUARTONYX_VIRTUAL_MIDI_DIR", (dir.Path() + "/ports").c_str(), 1);
        std::string error;
        VirtualMidi::EnsurePrivateFolder(dir.Path() + "/ports", error);
    }
    DeviceLinkTest::TempDir dir;
};
Bench& Shared()
{
    static Bench bench;
    return bench;
}

std::string WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

void BM_FlashOneMebibyte(benchmark::State& state)
{
    const std::string row = QnxBench::RowName(__func__, {state.range(0)});
    if (QnxBench::RowFailedBefore(state, row))
        return;
    auto& bench = Shared();
    const auto transferSize = std::to_string(state.range(0));
    DeviceLinkTest::SimulatorProcess simulator(VirtualMidi::DefaultFolder(), "bench" + transferSize,
                                               {"--transfer-size", transferSize, "--fault", "reenumerate-ms=20"});
    auto manager = USB::LibusbDeviceManager::Create(USB::VirtualLibusbApi());
    const std::string image = WriteFile(bench.dir.Path() + "/image.bin", DfuTest::Image(DfuTest::kModel, 0, 2, 1u << 20));
    int index = -1;
    for (int i = 0; i < 200 && index < 0; ++i)
    {
        manager->Refresh();
        for (unsigned d = 0; d < manager->GetDeviceCount(); ++d)
            if (manager->GetDeviceIdentifier(d).serial == "QX000001")
                index = static_cast<int>(d);
        if (index < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (index < 0 || manager->EnterDfuMode(static_cast<unsigned>(index)) != USB::Success)
    {
        QnxBench::FailRow(state, row, "the simulator did not enter DFU mode");
        return;
    }
    manager->SetFirmwareFile(image);
    for (auto _ : state)
    {
        manager->StartDownload(0);
        USB::DfuProgress progress;
        do
        {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            manager->GetProgress(progress);
        } while (progress.state != USB::Finished && progress.state != USB::Failed);
        if (progress.state != USB::Finished)
            QnxBench::FailRow(state, row, "the download failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (1 << 20));
    state.counters["blocks"] = static_cast<double>((1u << 20) / static_cast<unsigned>(state.range(0)) + 1);
}
BENCHMARK(BM_FlashOneMebibyte)->Arg(64)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ControlRoundTrip(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    DeviceLinkTest::SimulatorProcess simulator(VirtualMidi::DefaultFolder(), "benchrt", {});
    auto manager = USB::LibusbDeviceManager::Create(USB::VirtualLibusbApi());
    std::shared_ptr<USB::IDevice> device;
    for (int i = 0; i < 200 && !device; ++i)
    {
        manager->Refresh();
        for (unsigned d = 0; d < manager->GetDeviceCount() && !device; ++d)
            device = manager->GetDevice(d).lock();
        if (!device)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!device)
    {
        QnxBench::FailRow(state, row, "no simulator on the bus");
        return;
    }
    for (auto _ : state)
    {
        std::string text;
        benchmark::DoNotOptimize(device->GetStringDescriptor(text, 2, 0x0409));
    }
}
BENCHMARK(BM_ControlRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_ReadEightMebibytePackage(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    auto& bench = Shared();
    std::vector<std::pair<std::string, std::string>> entries;
    nlohmann::json images = nlohmann::json::array();
    const size_t sizes[3] = {4u << 20, 3u << 20, 1u << 20};
    for (uint16_t number = 0; number < 3; ++number)
    {
        const std::string name = "image" + std::to_string(number) + ".bin";
        const std::string content = DfuTest::Image(DfuTest::kModel, number, 2, sizes[number]);
        images.push_back(DfuTest::Listed(name, number, content));
        entries.emplace_back(name, content);
    }
    entries.emplace_back("info.json", nlohmann::json({{"productid", "0x406"}, {"images", images}}).dump());
    const std::string path = bench.dir.Path() + "/package.qxf";
    DfuTest::WritePackage(path, entries);
    for (auto _ : state)
    {
        DFUUpdater::FirmwarePackage package;
        const auto result = DFUUpdater::ReadFirmwarePackage(path, DfuTest::kModel, package);
        if (!result.success)
            QnxBench::FailRow(state, row, result.message);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (8 << 20));
}
BENCHMARK(BM_ReadEightMebibytePackage)->Unit(benchmark::kMillisecond);
} // namespace
