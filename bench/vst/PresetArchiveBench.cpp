// Writing and reading a full preset archive (640 panel parameters, text values, metadata).

#include "Preset/files/PresetArchive.h"

#include <benchmark/benchmark.h>

using namespace Korvane::JuceKorvaneLib;

namespace
{
PresetData MakePreset()
{
    PresetData preset;
    preset.mId.mName = "Bench Lead";
    preset.mId.mPackName = "User";
    preset.mId.mInstrumentId = 48;
    preset.mId.mType = "Lead";
    preset.mId.mCharacteristics = {{"Mood", {"Dark", "Warm"}}, {"Timbre", {"Bright"}}};
    for (int i = 0; i < 640; ++i)
        preset.mValues["Param_" + std::to_string(i)] = static_cast<float>(i) / 641.0f;
    for (int i = 0; i < 16; ++i)
        preset.mTextValues["Text_" + std::to_string(i)] = std::string(40, static_cast<char>('a' + i));
    preset.mTextValues["__STATE__RESERVED__MODIFIED"] = "1";
    return preset;
}

void BM_PresetArchiveWrite(benchmark::State& state)
{
    PresetData preset = MakePreset();
    std::size_t bytes = 0;
    for (auto _ : state)
    {
        const std::string text = WritePresetDataToString(preset);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes * state.iterations()));
}
BENCHMARK(BM_PresetArchiveWrite)->Unit(benchmark::kMicrosecond);

void BM_PresetArchiveRead(benchmark::State& state)
{
    PresetData preset = MakePreset();
    const std::string text = WritePresetDataToString(preset);
    for (auto _ : state)
    {
        PresetData read;
        ReadPresetDataFromString(read, text);
        benchmark::DoNotOptimize(read.mValues.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(text.size() * state.iterations()));
}
BENCHMARK(BM_PresetArchiveRead)->Unit(benchmark::kMicrosecond);
} // namespace
