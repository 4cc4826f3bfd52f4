// Preset files and bundles as the library writes and exchanges them.

#include "Preset/records/PresetData.h"
#include "Preset/files/PresetFiles.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace Korvane::JuceKorvaneLib;
namespace fs = std::filesystem;

namespace
{
/// A preset of `values` float values and a tenth as many 64-byte text values.
PresetData LargePreset(int values, const std::string& name)
{
    PresetData preset;
    preset.mId.mName = name;
    preset.mId.mPackName = "Bench";
    preset.mId.mInstrumentId = 48;
    for (int i = 0; i < values; ++i)
        preset.mValues["Param_" + std::to_string(i)] = static_cast<float>(i % 100) / 100.0f;
    for (int i = 0; i < values / 10; ++i)
        preset.mTextValues["Data_" + std::to_string(i)] = std::string(64, static_cast<char>('a' + i % 26));
    return preset;
}

fs::path BenchFolder(const std::string& what)
{
    const fs::path folder = fs::temp_directory_path() / ("qnx_presets_bench_" + what + "_" + std::to_string(getpid()));
    fs::create_directories(folder);
    return folder;
}
} // namespace

/// Saving a preset of the product's size and more: temporary file, rename, read-back check.
static void BM_SavePresetFile(benchmark::State& state)
{
    const fs::path folder = BenchFolder("save");
    PresetData preset = LargePreset(static_cast<int>(state.range(0)), "Large");
    for (auto _ : state)
        benchmark::DoNotOptimize(SaveToFile(preset, folder.string()));
    fs::remove_all(folder);
}
BENCHMARK(BM_SavePresetFile)->Arg(2400)->Arg(10000)->Unit(benchmark::kMillisecond);

/// Exporting N presets into one bundle, then importing it.
static void BM_ExportImportBundle(benchmark::State& state)
{
    const fs::path folder = BenchFolder("bundle");
    std::vector<PresetData> presets;
    for (int i = 0; i < state.range(0); ++i)
        presets.push_back(LargePreset(300, "Preset " + std::to_string(i)));
    const fs::path bundle = folder / "bench.bundle";
    for (auto _ : state)
    {
        const auto exported = PresetData::Export(bundle, presets);
        std::vector<PresetData> imported;
        std::vector<PresetDataId> refused;
        const bool read = PresetData::Import(bundle, imported, refused);
        benchmark::DoNotOptimize(exported.first && read && imported.size() == presets.size());
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_ExportImportBundle)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(3);
