// Reading the product's parameter XML: the whole content load of a plug-in instance's start-up,
// and the parameter walk of its largest repeated block alone.

#include "KorvaneProcessor/content/ContentLoader.h"
#include "KorvaneProcessor/content/ProcessorDescriptors.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/ParameterDescriptors.h"
#include "controller/QuartonyxContentLoader.h"

#include "../RowFailure.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace Korvane::WrapperLib;

namespace
{
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Loads `text` through a new path each time (a path is read once per process) into a fresh
/// registry, so that every iteration does the whole read and frees what the last one built.
/// `row` names the row (QnxBench::RowName).
void LoadEach(benchmark::State& state, const std::string& row, const std::string& text)
{
    if (QnxBench::RowFailedBefore(state, row))
        return;
    const auto folder = std::filesystem::temp_directory_path() / ("qnx-loader-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    static int n = 0; // paths are never reused: each is read once per process
    std::size_t parameters = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        InstrumentParamDescArray::DestroyInstance();
        ProcessorDescriptors::DestroyInstance();
        const std::string path = (folder / ("params" + std::to_string(n++) + ".xml")).string();
        std::ofstream(path, std::ios::binary) << text;
        state.ResumeTiming();

        Korvane::QuartonyxEditor::QuartonyxContentLoader loader(48, true, {});
        if (loader.Load(path, "") != 1)
        {
            QnxBench::FailRow(state, row, "the parameter XML did not load");
            break;
        }
        state.PauseTiming();
        const ParameterDescriptors& table = InstrumentParamDescArray::GetDescriptors(48);
        parameters = table.mVstParamDescriptors.size() + table.mInternalParamDescriptors.size();
        std::filesystem::remove(path);
        state.ResumeTiming();
    }
    state.counters["parameters"] = static_cast<double>(parameters);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    std::filesystem::remove_all(folder);
}

void BM_LoadProductParameterXml(benchmark::State& state)
{
    LoadEach(state, __func__, ReadFile(std::string(QNX_SOURCE_DIR) + "/resources/Quartonyx Connect.xml"));
}
BENCHMARK(BM_LoadProductParameterXml)->Unit(benchmark::kMillisecond);

void BM_LoadRepeatedBlocks(benchmark::State& state)
{
    // One block of range(0) repetitions with a generated item list: the walk, names and series.
    std::ostringstream doc;
    doc << "<rootnode version=\"1.0.0\"><processor instance=\"E\" libname=\"e\" libpath=\".\"/>"
           "<vst><block name=\"Voice\" nbblock=\"" << state.range(0)
        << "\"><param name=\"Note\" display_name=\"Note IDX_Voice\"><item text=\"\" from=\"0\" to=\"127\"/></param>"
           "<param name=\"Level\" mapping=\"Exp(3)\" mapping-min=\"0\" mapping-max=\"100\" defaultvalmapped=\"50\"/>"
           "</block><param name=\"VST3_CtrlAllSoundsOff\" vstnoflag=\"1\"/><param name=\"VST3_CtrlAllNotesOff\" "
           "vstnoflag=\"1\"/></vst><internal/></rootnode>";
    LoadEach(state, QnxBench::RowName(__func__, {state.range(0)}), doc.str());
}
BENCHMARK(BM_LoadRepeatedBlocks)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond);
} // namespace
