// Curve mapping of a block of positions: the block forms against Map called per value.

#include "math/mapping/PotardMappingUtils.h"
#include "math/mapping/TablePotardMapping.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace Korvane::MappingTools;

namespace
{
const char* const kTags[] = {"X(2.5)", "Exp(3)", "BipolarExp(4)", "BipolarVariableCenterInvPow(2,0.25)",
                             "Harmonic(4)", "MixerTime"};

std::vector<float> Positions(std::size_t count)
{
    std::vector<float> positions(count);
    for (std::size_t i = 0; i < count; ++i)
        positions[i] = static_cast<float>(i % 1000) / 999.0f;
    return positions;
}

void Run(benchmark::State& state, const IPotardMapping& curve, bool block)
{
    const auto source = Positions(static_cast<std::size_t>(state.range(1)));
    std::vector<float> buffer(source.size());
    for (auto _ : state)
    {
        buffer = source;
        if (block)
            curve.MapBlock(buffer.data(), static_cast<unsigned>(buffer.size()));
        else
            for (auto& v : buffer)
                v = curve.Map(v);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(1));
    state.SetLabel(state.range(0) < 6 ? kTags[state.range(0)] : "table(64)");
}

const IPotardMapping& Curve(int64_t index)
{
    static std::vector<PotardMappingHolder> holders = [] {
        std::vector<PotardMappingHolder> all;
        for (const char* tag : kTags)
        {
            PotardMappingHolder holder;
            PotardMappingUtils::CreateMappingFromName(holder, tag, -1, 0.0f, 1.0f);
            all.push_back(holder);
        }
        return all;
    }();
    static const TablePotardMapping table = [] {
        std::vector<float> values(64);
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = static_cast<float>(i * i);
        return TablePotardMapping(values);
    }();
    return index < 6 ? *holders[static_cast<std::size_t>(index)].GetMapping() : table;
}

void BM_MapScalar(benchmark::State& state) { Run(state, Curve(state.range(0)), false); }
void BM_MapBlock(benchmark::State& state) { Run(state, Curve(state.range(0)), true); }

// Curves 0-6 over blocks of 1023 positions (three values of tail after the groups of four).
void Curves(benchmark::internal::Benchmark* b)
{
    for (int64_t curve = 0; curve <= 6; ++curve)
        b->Args({curve, 1023});
}
} // namespace

BENCHMARK(BM_MapScalar)->Apply(Curves);
BENCHMARK(BM_MapBlock)->Apply(Curves);
