// Speed of the real FFT plan against FFTW's own plan (its peer: the same library called directly, on
// its own aligned arrays) and JUCE's real-only transform of the same length.
//
// The peer runs the very plan ours runs: it is made from the wisdom our set-up leaves in the
// process (FFTW_WISDOM_ONLY; without that wisdom the peer reports an error), so that the two
// figures differ by what our wrapper adds and not by which plan FFTW's measured planning happened
// to pick. The three measures of one length are registered side by side, so that they run one
// after another on the machine as it is then. For a ratio, run it pinned to one core with
// repetitions, and compare the medians of the CPU time:
//   taskset -c N fft_bench --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true

#include "math/fft/RealFft.h"

#include "../RowFailure.h"

#include <juce_dsp/juce_dsp.h>

#include <fftw3.h>

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
std::vector<float> Noise(std::size_t count)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> samples(count);
    for (float& s : samples)
        s = value(random);
    return samples;
}

void BM_RealFftForward(benchmark::State& state)
{
    const auto size = static_cast<std::size_t>(state.range(0));
    Korvane::RealFft fft(size);
    fft.Init();
    const std::vector<float> input = Noise(size);
    std::vector<float> output(size + 4);
    for (auto _ : state)
    {
        fft.Forward(input.data(), output.data());
        benchmark::DoNotOptimize(output.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * size));
}

void BM_FftwR2cForward(benchmark::State& state)
{
    const std::string row = QnxBench::RowName(__func__, {state.range(0)});
    if (QnxBench::RowFailedBefore(state, row))
        return;
    const auto size = static_cast<std::size_t>(state.range(0));
    // Our plan of the length first: its set-up measures (or finds) the plan and keeps it as wisdom.
    Korvane::RealFft ours(size);
    ours.Init();
    float* in = fftwf_alloc_real(size);
    fftwf_complex* out = fftwf_alloc_complex(size / 2 + 1);
    const fftwf_plan plan = fftwf_plan_dft_r2c_1d(static_cast<int>(size), in, out, FFTW_MEASURE | FFTW_WISDOM_ONLY);
    if (plan == nullptr)
    {
        QnxBench::FailRow(state, row,
                          "FFTW has no wisdom of our plan of this length: the two would not run the same plan");
        fftwf_free(out);
        fftwf_free(in);
        return;
    }
    const std::vector<float> input = Noise(size);
    std::copy(input.begin(), input.end(), in);
    for (auto _ : state)
    {
        fftwf_execute(plan);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * size));
    fftwf_destroy_plan(plan);
    fftwf_free(out);
    fftwf_free(in);
}

void BM_JuceRealOnlyForward(benchmark::State& state)
{
    const auto size = static_cast<std::size_t>(state.range(0));
    int order = 0;
    while ((std::size_t(1) << order) < size)
        ++order;
    juce::dsp::FFT fft(order);
    const std::vector<float> input = Noise(size);
    std::vector<float> buffer(2 * size);
    for (auto _ : state)
    {
        std::copy(input.begin(), input.end(), buffer.begin());
        fft.performRealOnlyForwardTransform(buffer.data(), true);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * size));
}

// Ours, the peer and JUCE's of one length side by side, 256 to 65,536 points.
[[maybe_unused]] const bool registered = [] {
    for (int64_t size = 256; size <= 65536; size *= 4)
    {
        benchmark::RegisterBenchmark("BM_RealFftForward", BM_RealFftForward)->Arg(size);
        benchmark::RegisterBenchmark("BM_FftwR2cForward", BM_FftwR2cForward)->Arg(size);
        benchmark::RegisterBenchmark("BM_JuceRealOnlyForward", BM_JuceRealOnlyForward)->Arg(size);
    }
    return true;
}();
} // namespace
