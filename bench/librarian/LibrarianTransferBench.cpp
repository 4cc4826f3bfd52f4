// The librarian's transfers against the simulator in the process: reading the names of the whole
// memory (what opening the memory view does) and writing a whole project of 768 presets into the
// memory, each with the ratio of its time to the protocol's bound (the frames that await an
// answer times one acknowledged round trip of the link).

#include "../../quartonyxeditor/tests/HardwareTestSupport.h"

#include "hardware/QuartonyxHardwareController.h"
#include "hardware/QuartonyxPresetBrowserController.h"
#include "hardware/QuartonyxProjectController.h"

#include "Preset/manager/IPresetManager.h"
#include "PresetBrowser/database/PresetDatabase.h"

#include "../RowFailure.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <sysex/HWHandler.h>
#include <sysex/SysexFrames.h>

#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <filesystem>

namespace
{
namespace fs = std::filesystem;
using Korvane::QuartonyxEditor::QuartonyxHardwareController;
using Korvane::QuartonyxEditor::QuartonyxPresetBrowserController;
namespace Utils = Korvane::QuartonyxEditor::Utils;

/// Frames that await an answer: a name read is its request and the three packets of the
/// metadata block; a preset write is a start frame and the packets of each of its three blocks.
constexpr double kFramesPerNameRead = 1 + 3;
constexpr double kFramesPerPresetWrite = 3 + (3 + 147 + 147);
constexpr int kPrograms = 8 * 96;

/// The product's browser over a library of its own beside the simulator, connected.
class Librarian
{
public:
    Librarian()
    {
        mRoot = fs::temp_directory_path() / ("qnx_librarian_bench_" + std::to_string(::getpid()));
        fs::remove_all(mRoot);
        fs::create_directories(mRoot / "Quartonyx Connect");
        Korvane::JuceKorvaneLib::PresetDatabase((mRoot / "db.db3").string()).CreateTables();
        auto io = std::make_unique<HardwareTest::HardwarePresetIO>("Quartonyx");
        mConnected = mSynth.Connect();
        browser = std::make_unique<QuartonyxPresetBrowserController>(
            &mPresetManager, (mRoot / "db.db3").string(), std::vector<std::string> {"Quartonyx Connect"},
            (mRoot / "Projects").string());
        io->Subscribe();
        browser->SetHardwarePresetIO(std::move(io));
        browser->SetPresetConverter(std::move(mParams.converter));
        browser->Initialize(true, false, false);
        browser->CompleteInitialization();
        memory = browser->GetHardwareController();
        memory->InstanceStateChanged(Utils::InstanceState::ActiveConnected);
        browser->SetInstanceState(Utils::InstanceState::ActiveConnected);
    }
    ~Librarian()
    {
        browser.reset();
        std::error_code ignored;
        fs::remove_all(mRoot, ignored);
    }
    bool IsConnected() const { return mConnected; }

    /// One acknowledged round trip of the link: a global-setting request and its reply.
    double RoundTripSeconds()
    {
        ::CRefCountedSingleton<Korvane::MidiDevices>::Ref devices;
        auto output = devices->GetOutput(devices->FindDevice("Quartonyx VST"));
        const std::vector<uint8_t> request = {0xF0, 0x00, 0x20, 0x6B, 0x07, 0x01, 0x1B, 0x02, 0x43, 0x00, 0xF7};
        std::vector<uint8_t> reply;
        constexpr int kProbes = 50;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kProbes; ++i)
            Korvane::SysexLayer::SendAndAwaitReply(output.get(), request, Korvane::Sysex::kCommandSetGlobal, reply);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kProbes;
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    HardwareTest::InProcessSynth mSynth;
    HardwareTest::SyntheticParameters mParams;
    Korvane::JuceKorvaneLib::IPresetManager mPresetManager;
    fs::path mRoot;
    bool mConnected = false;
    std::unique_ptr<QuartonyxPresetBrowserController> browser;
    QuartonyxHardwareController* memory = nullptr;
};

void Report(benchmark::State& state, double seconds, double frames, double rtt)
{
    state.counters["round_trip_us"] = rtt * 1e6;
    state.counters["frames"] = frames;
    state.counters["protocol_bound_ms"] = frames * rtt * 1e3;
    state.counters["ratio_to_bound"] = frames * rtt > 0 ? seconds / (frames * rtt) : 0;
}

void BM_ReadWholeMemory(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    Librarian librarian;
    if (!librarian.IsConnected())
    {
        QnxBench::FailRow(state, row, "no synthesizer");
        return;
    }
    const double rtt = librarian.RoundTripSeconds();
    double seconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        librarian.memory->SetPlaylist("");
        if (!librarian.memory->SetPlaylist("My Quartonyx") ||
            librarian.memory->GetItems().size() != static_cast<std::size_t>(kPrograms + 8))
        {
            QnxBench::FailRow(state, row, "the memory was not read");
            break;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    Report(state, state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0,
           kPrograms * kFramesPerNameRead, rtt);
}
BENCHMARK(BM_ReadWholeMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_WriteWholeProject(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    Librarian librarian;
    if (!librarian.IsConnected())
    {
        QnxBench::FailRow(state, row, "no synthesizer");
        return;
    }
    auto* project = librarian.browser->GetProjectController();
    std::string name = "Bench";
    std::string error;
    if (!project->SavePlaylist(name, error, false, {}) || !project->SetPlaylist(name))
    {
        QnxBench::FailRow(state, row, "no project");
        return;
    }
    // Every slot holds a preset: an empty one would only be erased.
    for (int page = 0; page < 8; ++page)
    {
        std::vector<Korvane::JuceKorvaneLib::PresetData> presets;
        for (int slot = 0; slot < 96; ++slot)
            presets.push_back(HardwareTest::SyntheticParameters::MakePreset("P" + std::to_string(page * 96 + slot), slot));
        project->AddDraggedPresets(presets, name, 97 * page);
    }
    const double rtt = librarian.RoundTripSeconds();
    double seconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        // The send answers later on the message thread, pumped here until it does.
        auto answer = std::make_shared<std::optional<bool>>();
        if (librarian.memory->TransferAllPresetsFromPlaylists(project, [answer](bool sent) { *answer = sent; }))
            while (!answer->has_value())
                juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        if (!answer->value_or(false))
        {
            QnxBench::FailRow(state, row, "the project was not written: " + librarian.memory->GetLastError());
            break;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    Report(state, state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0,
           kPrograms * kFramesPerPresetWrite, rtt);
}
BENCHMARK(BM_WriteWholeProject)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
} // namespace
