// The synthesizer's sound-designer tools on large inputs: the guideline rules of 500 presets
// (every rule's parameters present), the first column of a 20,000-line ordering CSV, and the
// factory import of a 500-preset bundle into an empty library.

#include "controller/QuartonyxProductChecks.h"
#include "controller/SoundDesignCsv.h"

#include "Preset/manager/IPresetManager.h"
#include "Preset/files/PresetArchive.h"
#include "sounddesign/BankImport.h"

#include "../RowFailure.h"

#include <ZipFile.h>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Korvane::QuartonyxEditor;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::SoundDesignManager;
namespace fs = std::filesystem;

namespace
{
constexpr int kPackPresets = 500;

PresetData RulePreset(int i)
{
    PresetData preset;
    preset.mId.mInstrumentId = kProductInstrumentId;
    preset.mId.mName = "Preset " + std::to_string(i);
    preset.mId.mPackName = "Bench Pack";
    preset.mId.mCharacteristics["Styles"] = {"Ambient", "Not A Style"};
    for (const char* name : {"Vcfs_MasterCutoff_A", "Vcfs_MasterCutoff_B", "Timbrality", "Layer_Mode", "MorphCtrl_Z"})
        preset.mValues[name] = static_cast<float>(i % 10) / 10.0f;
    preset.mValues["ModWheel_Dest"] = 0.0f;
    preset.mValues["MorphCtrl_Dest"] = 0.0f;
    for (const std::string& name : kMorphValueParameters)
        preset.mValues[name] = 0.5f;
    for (const std::string& name : kOscillatorRoutingParameters)
        preset.mValues[name] = static_cast<float>(i % 4) / 4.0f;
    for (int n = 0; n < 64; ++n)
        preset.mValues["Matrix_ConnectionMap_" + std::to_string(n)] = n % 3 == 0 ? 0.25f : 0.5f + static_cast<float>(n) / 256.0f;
    return preset;
}

void BM_ProductRulesOfAPack(benchmark::State& state)
{
    std::vector<PresetData> pack;
    for (int i = 0; i < kPackPresets; ++i)
        pack.push_back(RulePreset(i));
    for (auto _ : state)
    {
        PresetCheckResultContainer errors;
        PresetCheckResultContainer warnings;
        for (int i = 0; i < kPackPresets; ++i)
            CheckPresetForProduct(errors, warnings, pack[static_cast<std::size_t>(i)], i);
        benchmark::DoNotOptimize(warnings.Count());
    }
    state.SetItemsProcessed(state.iterations() * kPackPresets);
}
BENCHMARK(BM_ProductRulesOfAPack)->Unit(benchmark::kMillisecond);

void BM_OrderingCsvFirstColumn(benchmark::State& state)
{
    const fs::path file = fs::temp_directory_path() / ("qnx-sdcsv-bench-" + std::to_string(::getpid()) + ".csv");
    {
        std::ofstream out(file, std::ios::binary);
        out << "Name,Pack,Type\n";
        for (int i = 0; i < 20000; ++i)
            out << "\"Preset, " << i << "\",Factory,Pad\n";
    }
    for (auto _ : state)
    {
        std::vector<std::string> names;
        benchmark::DoNotOptimize(ReadCsvFirstColumn(names, file.string()));
        benchmark::DoNotOptimize(names.size());
    }
    fs::remove(file);
}
BENCHMARK(BM_OrderingCsvFirstColumn)->Unit(benchmark::kMillisecond);

class BenchManager : public IPresetManager
{
public:
    std::string GetLibraryRoot() const override { return mRoot; }
    std::string mRoot;
};

void BM_FactoryImportOfABundle(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    const fs::path folder = fs::temp_directory_path() / ("qnx-sdimport-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string bundle = (folder / "pack.bundle").string();
    {
        Korvane::ZipFile zip;
        for (int i = 0; i < kPackPresets; ++i)
        {
            PresetData preset = RulePreset(i);
            zip.AddFileContent("User/Bench Pack/" + std::to_string(i), WritePresetDataToString(preset));
        }
        zip.WriteToFile(bundle);
    }
    BenchManager manager;
    SoundDesignerModeController controller(&manager, 48);
    ControllerToolHost host(controller);
    const SampleRepair noSamples = [](std::string& report, PresetData&, bool& changed) {
        report.clear();
        changed = false;
    };
    for (auto _ : state)
    {
        state.PauseTiming();
        fs::remove_all(folder / "library");
        manager.mRoot = (folder / "library").string();
        state.ResumeTiming();
        ImportAsFactoryBank(host, bundle, "Factory", noSamples);
    }
    if (controller.GetStatusText() != "Successfully imported as Factory")
        QnxBench::FailRow(state, row, controller.GetStatusText());
    fs::remove_all(folder);
}
BENCHMARK(BM_FactoryImportOfABundle)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
