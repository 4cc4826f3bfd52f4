#include "math/fft/RealFft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

using Korvane::RealFft;

namespace
{
std::vector<float> Noise(std::size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> samples(count);
    for (float& s : samples)
        s = value(random);
    return samples;
}

/// The unscaled forward DFT of the first `size` samples, bins 0 .. size / 2, in double precision.
std::vector<std::complex<double>> DirectDft(const std::vector<float>& x, std::size_t size)
{
    std::vector<std::complex<double>> bins(size / 2 + 1);
    for (std::size_t k = 0; k < bins.size(); ++k)
        for (std::size_t n = 0; n < size; ++n)
            bins[k] += double(x[n]) * std::polar(1.0, -2.0 * M_PI * double(k) * double(n) / double(size));
    return bins;
}
} // namespace

TEST(RealFft, AgreesWithADirectDft)
{
    struct Case
    {
        uint64_t length;
        int order;
    };
    const Case cases[] = {{1, 0}, {2, 1}, {4, 2}, {8, 3}, {64, 6}, {1000, 9}, {1024, 10}, {4096, 12}};
    for (const Case& c : cases)
    {
        RealFft fft(c.length);
        fft.Init();
        ASSERT_TRUE(fft.IsReady()) << c.length;
        EXPECT_EQ(fft.GetOrder(), c.order);
        const std::size_t size = fft.GetTransformSize();
        ASSERT_EQ(size, std::size_t(1) << c.order);

        const std::vector<float> input = Noise(c.length, unsigned(c.length));
        std::vector<float> output(size + 4, 1234.0f);
        ASSERT_TRUE(fft.Forward(input.data(), output.data()));
        const auto expected = DirectDft(input, size);
        // Float rounding grows with log2(size) * sqrt(size) for unit-range noise.
        const double tolerance = 2e-6 * std::sqrt(double(size)) * (c.order + 1) + 1e-6;
        for (std::size_t k = 0; k < expected.size(); ++k)
        {
            EXPECT_NEAR(output[2 * k], expected[k].real(), tolerance) << "length " << c.length << " bin " << k;
            EXPECT_NEAR(output[2 * k + 1], expected[k].imag(), tolerance) << "length " << c.length << " bin " << k;
        }
        EXPECT_EQ(output[1], 0.0f);
        const std::size_t written = 2 * (size / 2 + 1);
        EXPECT_EQ(output[written - 1], 0.0f);
        EXPECT_EQ(output[written], 1234.0f) << "nothing is written past the last bin";
    }
}

TEST(RealFft, SineLandsInItsBinUnscaled)
{
    RealFft fft(1024);
    fft.Init();
    std::vector<float> input(1024), output(1026);
    for (std::size_t n = 0; n < input.size(); ++n)
        input[n] = float(std::cos(2.0 * M_PI * 37.0 * double(n) / 1024.0));
    ASSERT_TRUE(fft.Forward(input.data(), output.data()));
    EXPECT_NEAR(output[2 * 37], 512.0f, 1e-2);
    EXPECT_NEAR(output[2 * 36], 0.0f, 1e-2);
    EXPECT_NEAR(output[0], 0.0f, 1e-2);
}

TEST(RealFft, PlansWithoutSpecificationRunNothing)
{
    for (uint64_t length : {uint64_t(0), (uint64_t(1) << (RealFft::kMaxOrder + 1)), ~uint64_t(0)})
    {
        RealFft fft(length);
        fft.Init();
        EXPECT_FALSE(fft.IsReady()) << length;
        EXPECT_EQ(fft.GetTransformSize(), 0u);
        float in[4] = {1, 2, 3, 4}, out[6] = {9, 9, 9, 9, 9, 9};
        EXPECT_FALSE(fft.Forward(in, out));
        EXPECT_EQ(out[0], 9.0f);
    }
}

TEST(RealFft, SettingUpTwiceGivesTheSameTransform)
{
    RealFft fft(256);
    fft.Init();
    const std::vector<float> input = Noise(256, 7);
    std::vector<float> first(258), second(258);
    fft.Forward(input.data(), first.data());
    fft.Init();
    ASSERT_TRUE(fft.IsReady());
    fft.Forward(input.data(), second.data());
    EXPECT_EQ(first, second);
}

TEST(RealFft, WindowedMagnitudesAreThoseOfTheWindowedTransform)
{
    for (const uint64_t length : {uint64_t(2), uint64_t(8), uint64_t(1024), uint64_t(16384)})
    {
        RealFft fft(length);
        fft.Init();
        const std::size_t size = fft.GetTransformSize();
        const std::vector<float> input = Noise(size, 7);
        std::vector<float> window(size);
        std::vector<float> windowed(size);
        double expectedSum = 0.0;
        for (std::size_t n = 0; n < size; ++n)
        {
            window[n] = 0.5f - 0.5f * static_cast<float>(std::cos(2.0 * M_PI * double(n) / double(size)));
            windowed[n] = input[n] * window[n];
            expectedSum += windowed[n];
        }
        std::vector<float> bins(size + 4);
        ASSERT_TRUE(fft.Forward(windowed.data(), bins.data()));
        std::vector<float> magnitudes(size / 2 + 1, -1.0f);
        float sum = 0.0f;
        ASSERT_TRUE(fft.WindowedMagnitudes(input.data(), window.data(), magnitudes.data(), &sum));
        EXPECT_NEAR(sum, expectedSum, 1e-3) << length;
        const float tolerance = 1e-5f * static_cast<float>(size);
        for (std::size_t k = 0; k <= size / 2; ++k)
            EXPECT_NEAR(magnitudes[k], std::hypot(bins[2 * k], bins[2 * k + 1]), tolerance) << length << " bin " << k;
    }
    RealFft none(0);
    float magnitude = 5.0f;
    EXPECT_FALSE(none.WindowedMagnitudes(&magnitude, &magnitude, &magnitude, nullptr));
    EXPECT_EQ(magnitude, 5.0f);
}

TEST(RealFft, AnyPlacementOfTheCallersArraysGivesTheSameBinsAndKeepsTheInput)
{
    // Arrays aligned as the plan's run in place of the plan's own; others are copied through them.
    RealFft fft(512);
    fft.Init();
    const std::vector<float> noise = Noise(512, 11);
    std::vector<float> alignedIn(noise), alignedOut(514);
    ASSERT_TRUE(fft.Forward(alignedIn.data(), alignedOut.data()));
    EXPECT_EQ(alignedIn, noise);
    for (std::size_t offset : {std::size_t(1), std::size_t(3)})
    {
        std::vector<float> in(512 + offset), out(514 + offset, 0.0f);
        std::copy(noise.begin(), noise.end(), in.begin() + static_cast<std::ptrdiff_t>(offset));
        ASSERT_TRUE(fft.Forward(in.data() + offset, out.data() + offset));
        EXPECT_TRUE(std::equal(alignedOut.begin(), alignedOut.end(), out.begin() + static_cast<std::ptrdiff_t>(offset)))
            << offset;
        EXPECT_TRUE(std::equal(noise.begin(), noise.end(), in.begin() + static_cast<std::ptrdiff_t>(offset))) << offset;
    }
}
