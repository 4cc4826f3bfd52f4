#include "RealFft.h"

#include "CLog.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <vector>

namespace Korvane
{

/// What a set-up plan holds besides its scratch: the complex FFT of half the length and the
/// twiddle factors that split its result into the real transform.
struct RealFft::Specification
{
    explicit Specification(int halfOrder)
        : fft(halfOrder)
    {
    }
    juce::dsp::FFT fft;
    std::vector<std::complex<float>> twiddles; ///< exp(-2 pi i k / N), k = 0 .. N/2
};

void RealFft::AlignedFree::operator()(float* block) const { std::free(block); }

RealFft::RealFft(uint64_t length)
    : mLength(length)
{
}

RealFft::~RealFft()
{
    // Work buffer first, then the FFT set-up it refers to.
    mWorkBuffer.reset();
    mSpecification.reset();
}

void RealFft::Init()
{
    mWorkBuffer.reset();
    mSpecification.reset();
    mOrder = -1;
    if (mLength == 0)
        return;

    int order = 0;
    while (order < 63 && (mLength >> (order + 1)) != 0)
        ++order;
    if (order > kMaxOrder)
    {
        KLOG("common", kLogWarning, "RealFft: a transform of ", mLength, " samples is longer than supported");
        return;
    }

    const std::size_t size = std::size_t(1) << order;
    if (order >= 2)
    {
        const std::size_t half = size / 2;
        auto specification = std::make_unique<Specification>(order - 1);
        specification->twiddles.resize(half + 1);
        const double step = -2.0 * 3.14159265358979323846 / static_cast<double>(size);
        for (std::size_t k = 0; k <= half; ++k)
            specification->twiddles[k] = {static_cast<float>(std::cos(step * double(k))),
                                          static_cast<float>(std::sin(step * double(k)))};
        // Scratch: the packed input and the half-length spectrum, half complex values each.
        const std::size_t bytes = 2 * half * sizeof(std::complex<float>);
        auto* block = static_cast<float*>(std::aligned_alloc(64, (bytes + 63) / 64 * 64));
        if (block == nullptr)
            throw std::bad_alloc();
        mWorkBuffer.reset(block);
        mSpecification = std::move(specification);
    }
    else
    {
        // One or two samples are transformed directly.
        mSpecification = std::make_unique<Specification>(0);
    }
    mOrder = order;
}

bool RealFft::Forward(const float* input, float* output)
{
    if (mOrder < 0)
        return false;
    if (mOrder == 0)
    {
        output[0] = input[0];
        output[1] = 0.0f;
        return true;
    }
    if (mOrder == 1)
    {
        output[0] = input[0] + input[1];
        output[1] = 0.0f;
        output[2] = input[0] - input[1];
        output[3] = 0.0f;
        return true;
    }

    // Even samples as real parts, odd samples as imaginary parts, transformed at half length.
    const std::size_t half = std::size_t(1) << (mOrder - 1);
    auto* packed = reinterpret_cast<juce::dsp::Complex<float>*>(mWorkBuffer.get());
    auto* spectrum = packed + half;
    for (std::size_t n = 0; n < half; ++n)
        packed[n] = {input[2 * n], input[2 * n + 1]};
    mSpecification->fft.perform(packed, spectrum, false);

    // X[k] = E[k] + W^k O[k], with E and O the spectra of the even and odd samples:
    // E[k] = (Z[k] + conj Z[M-k]) / 2, O[k] = (Z[k] - conj Z[M-k]) / 2i.
    const std::complex<float>* twiddles = mSpecification->twiddles.data();
    for (std::size_t k = 0; k <= half; ++k)
    {
        const std::complex<float> z = spectrum[k == half ? 0 : k];
        const std::complex<float> mirror = spectrum[k == 0 ? 0 : half - k];
        const float evenRe = 0.5f * (z.real() + mirror.real());
        const float evenIm = 0.5f * (z.imag() - mirror.imag());
        const float oddRe = 0.5f * (z.imag() + mirror.imag());
        const float oddIm = -0.5f * (z.real() - mirror.real());
        const float tr = twiddles[k].real();
        const float ti = twiddles[k].imag();
        output[2 * k] = evenRe + tr * oddRe - ti * oddIm;
        output[2 * k + 1] = evenIm + tr * oddIm + ti * oddRe;
    }
    output[1] = 0.0f;
    output[2 * half + 1] = 0.0f;
    return true;
}

} // namespace Korvane
