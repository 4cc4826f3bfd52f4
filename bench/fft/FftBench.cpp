// Speed of the real FFT plan against FFTW's own plan (its peer: the same library called directly, on
// its own aligned arrays) and JUCE's real-only transform of the same length.

#include "math/fft/RealFft.h"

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
    const auto size = static_cast<std::size_t>(state.range(0));
    float* in = fftwf_alloc_real(size);
    fftwf_complex* out = fftwf_alloc_complex(size / 2 + 1);
    const fftwf_plan plan = fftwf_plan_dft_r2c_1d(static_cast<int>(size), in, out, FFTW_MEASURE);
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

BENCHMARK(BM_RealFftForward)->RangeMultiplier(4)->Range(256, 65536);
BENCHMARK(BM_FftwR2cForward)->RangeMultiplier(4)->Range(256, 65536);
BENCHMARK(BM_JuceRealOnlyForward)->RangeMultiplier(4)->Range(256, 65536);
} // namespace
