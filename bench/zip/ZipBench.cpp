// Speed and memory of writing and reading a preset export bundle of a few hundred files and
// tens of megabytes, generated in a temporary folder.

#include "ZipFile.h"

#include "../RowFailure.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using Korvane::ZipFile;

namespace
{
struct Bundle
{
    std::string folder;
    std::vector<std::string> names;
    std::size_t bytes = 0;
};

/// 300 presets of 2 to 12 kB, 40 bank images of about 600 kB and 4 large additional files.
const Bundle& GetBundle()
{
    static Bundle bundle = [] {
        Bundle b;
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/zipbench.XXXXXX";
        b.folder = ::mkdtemp(&pattern[0]) != nullptr ? pattern : std::string("/tmp");
        ::mkdir((b.folder + "/presets").c_str(), 0755);
        std::mt19937 random(1);
        auto add = [&](const std::string& name, std::size_t size) {
            std::string content(size, '\0');
            for (char& c : content)
                c = static_cast<char>(random() & 0x7F);
            std::ofstream(b.folder + "/" + name, std::ios::binary) << content;
            b.names.push_back(name);
            b.bytes += size;
        };
        for (int i = 0; i < 300; ++i)
            add("presets/Preset " + std::to_string(i) + ".qxpreset", 2048 + (random() % 10240));
        for (int i = 0; i < 40; ++i)
            add("__Bank_Image" + std::to_string(i) + ".png", 550000 + (random() % 100000));
        for (int i = 0; i < 4; ++i)
            add("additional" + std::to_string(i) + ".bin", 3000000);
        return b;
    }();
    return bundle;
}

ZipFile BuildArchive(const Bundle& bundle)
{
    ZipFile zip;
    for (const std::string& name : bundle.names)
    {
        std::ifstream in(bundle.folder + "/" + name, std::ios::binary);
        zip.AddFile(name, in);
    }
    return zip;
}

void SetCounters(benchmark::State& state, const Bundle& bundle)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bundle.bytes));
    state.counters["files"] = static_cast<double>(bundle.names.size());
    state.counters["MB"] = static_cast<double>(bundle.bytes) / 1e6;
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["peakRSS_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_ZipAddFiles(benchmark::State& state)
{
    const Bundle& bundle = GetBundle();
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildArchive(bundle));
    SetCounters(state, bundle);
}

void BM_ZipWriteToFile(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    const Bundle& bundle = GetBundle();
    const ZipFile zip = BuildArchive(bundle);
    const std::string path = bundle.folder + "/bundle.zip";
    for (auto _ : state)
        if (!zip.WriteToFile(path))
            QnxBench::FailRow(state, row, "write failed");
    SetCounters(state, bundle);
}

void BM_ZipReadFromFile(benchmark::State& state)
{
    const Bundle& bundle = GetBundle();
    const std::string path = bundle.folder + "/bundle.zip";
    BuildArchive(bundle).WriteToFile(path);
    for (auto _ : state)
    {
        ZipFile zip;
        ZipFile::ReadFromFile(zip, path);
        benchmark::DoNotOptimize(zip);
    }
    SetCounters(state, bundle);
}

void BM_ZipExtract(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    const Bundle& bundle = GetBundle();
    const ZipFile zip = BuildArchive(bundle);
    const std::string target = bundle.folder + "/extracted";
    for (auto _ : state)
        if (!zip.ExtractTo(target))
            QnxBench::FailRow(state, row, "extract failed");
    SetCounters(state, bundle);
}

BENCHMARK(BM_ZipAddFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZipWriteToFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZipReadFromFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZipExtract)->Unit(benchmark::kMillisecond);

/// Removes the generated bundle when the program ends.
struct Cleanup
{
    ~Cleanup()
    {
        const std::string& folder = GetBundle().folder;
        if (folder.find("/zipbench.") != std::string::npos)
            std::system(("rm -rf '" + folder + "'").c_str());
    }
} cleanup;
} // namespace
