#include "RealFft.h"

#include "CLog.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

namespace Korvane
{

namespace
{
/// One block of a radix-2 stage: (x0, x1) ← (x0 + w x1, x0 − w x1) over h values. Restricted
/// parameters let the compiler run the loop on vectors.
void Radix2Block(float* __restrict r0, float* __restrict i0, float* __restrict r1, float* __restrict i1,
                 const float* __restrict wr, const float* __restrict wi, std::size_t h)
{
    for (std::size_t j = 0; j < h; ++j)
    {
        const float tr = wr[j] * r1[j] - wi[j] * i1[j];
        const float ti = wr[j] * i1[j] + wi[j] * r1[j];
        r1[j] = r0[j] - tr;
        i1[j] = i0[j] - ti;
        r0[j] += tr;
        i0[j] += ti;
    }
}

/// One block of two fused stages over 4h values (quarters 0 to 3): the first pairs (0, 1) and
/// (2, 3) with exp(-i pi j / h), the second (0, 2) with exp(-i pi j / 2h) and (1, 3) with -i
/// times it.
void Radix4Block(float* __restrict r0, float* __restrict i0, float* __restrict r1, float* __restrict i1,
                 float* __restrict r2, float* __restrict i2, float* __restrict r3, float* __restrict i3,
                 const float* __restrict ar, const float* __restrict ai, const float* __restrict br,
                 const float* __restrict bi, std::size_t h)
{
    for (std::size_t j = 0; j < h; ++j)
    {
        const float t1r = ar[j] * r1[j] - ai[j] * i1[j];
        const float t1i = ar[j] * i1[j] + ai[j] * r1[j];
        const float t3r = ar[j] * r3[j] - ai[j] * i3[j];
        const float t3i = ar[j] * i3[j] + ai[j] * r3[j];
        const float y0r = r0[j] + t1r, y0i = i0[j] + t1i;
        const float y1r = r0[j] - t1r, y1i = i0[j] - t1i;
        const float y2r = r2[j] + t3r, y2i = i2[j] + t3i;
        const float y3r = r2[j] - t3r, y3i = i2[j] - t3i;
        const float ur = br[j] * y2r - bi[j] * y2i;
        const float ui = br[j] * y2i + bi[j] * y2r;
        // -i (br + i bi) y3
        const float vr = br[j] * y3i + bi[j] * y3r;
        const float vi = -(br[j] * y3r - bi[j] * y3i);
        r0[j] = y0r + ur;
        i0[j] = y0i + ui;
        r2[j] = y0r - ur;
        i2[j] = y0i - ui;
        r1[j] = y1r + vr;
        i1[j] = y1i + vi;
        r3[j] = y1r - vr;
        i3[j] = y1i - vi;
    }
}

/// The complex FFT of M = 2^order values held as separate real and imaginary arrays: bit-reversed
/// placement while the input is packed, then radix-2 stages whose twiddles lie contiguous per
/// stage, so the inner loop runs over plain float arrays.
struct SplitFft
{
    explicit SplitFft(int order)
        : size(std::size_t(1) << order), reversed(size)
    {
        for (std::size_t n = 0; n < size; ++n)
        {
            std::size_t r = 0;
            for (int b = 0; b < order; ++b)
                r |= ((n >> b) & 1u) << (order - 1 - b);
            reversed[n] = static_cast<uint32_t>(r);
        }
        // Stage of half-length h: exp(-2 pi i j / 2h), j = 0 .. h - 1, from offset h.
        stageRe.assign(std::max<std::size_t>(size, 2), 0.0f);
        stageIm.assign(std::max<std::size_t>(size, 2), 0.0f);
        for (std::size_t h = 1; h < size; h *= 2)
            for (std::size_t j = 0; j < h; ++j)
            {
                const double angle = -3.14159265358979323846 * double(j) / double(h);
                stageRe[h + j] = static_cast<float>(std::cos(angle));
                stageIm[h + j] = static_cast<float>(std::sin(angle));
            }
    }

    /// Transforms re/im in place; the values must already lie in bit-reversed order.
    void Run(float* __restrict re, float* __restrict im) const
    {
        // The first two stages together as radix-4 butterflies with trivial twiddles.
        if (size >= 4)
            for (std::size_t b = 0; b < size; b += 4)
            {
                const float ar = re[b] + re[b + 1], ai = im[b] + im[b + 1];
                const float br = re[b] - re[b + 1], bi = im[b] - im[b + 1];
                const float cr = re[b + 2] + re[b + 3], ci = im[b + 2] + im[b + 3];
                const float dr = re[b + 2] - re[b + 3], di = im[b + 2] - im[b + 3];
                re[b] = ar + cr;
                im[b] = ai + ci;
                re[b + 2] = ar - cr;
                im[b + 2] = ai - ci;
                // (dr, di) times -i.
                re[b + 1] = br + di;
                im[b + 1] = bi - dr;
                re[b + 3] = br - di;
                im[b + 3] = bi + dr;
            }
        else if (size == 2)
        {
            const float r = re[0], i = im[0];
            re[0] = r + re[1];
            im[0] = i + im[1];
            re[1] = r - re[1];
            im[1] = i - im[1];
            return;
        }
        // Two radix-2 stages (half-lengths h and 2h) per pass over the data, then a last
        // single stage when their count is odd.
        std::size_t h = 4;
        for (; 2 * h < size; h *= 4)
            FusedStages(re, im, h);
        if (h < size)
            Stage(re, im, h);
    }

    void Stage(float* re, float* im, std::size_t h) const
    {
        for (std::size_t b = 0; b < size; b += 2 * h)
            Radix2Block(re + b, im + b, re + b + h, im + b + h, stageRe.data() + h, stageIm.data() + h, h);
    }

    /// The stages of half-lengths h and 2h together over blocks of 4h values.
    void FusedStages(float* re, float* im, std::size_t h) const
    {
        for (std::size_t b = 0; b < size; b += 4 * h)
            Radix4Block(re + b, im + b, re + b + h, im + b + h, re + b + 2 * h, im + b + 2 * h, re + b + 3 * h,
                        im + b + 3 * h, stageRe.data() + h, stageIm.data() + h, stageRe.data() + 2 * h,
                        stageIm.data() + 2 * h, h);
    }

    std::size_t size;
    std::vector<uint32_t> reversed;
    std::vector<float> stageRe;
    std::vector<float> stageIm;
};

/// Bin k of the real transform from the half-length spectrum Z of the packed samples:
/// X[k] = E[k] + W^k O[k], with E and O the spectra of the even and odd samples,
/// E[k] = (Z[k] + conj Z[M-k]) / 2, O[k] = (Z[k] - conj Z[M-k]) / 2i.
inline void SplitBin(const float* re, const float* im, const float* twiddleRe, const float* twiddleIm,
                     std::size_t half, std::size_t k, float& xr, float& xi)
{
    const std::size_t a = k == half ? 0 : k;
    const std::size_t b = k == 0 ? 0 : half - k;
    const float evenRe = 0.5f * (re[a] + re[b]);
    const float evenIm = 0.5f * (im[a] - im[b]);
    const float oddRe = 0.5f * (im[a] + im[b]);
    const float oddIm = -0.5f * (re[a] - re[b]);
    xr = evenRe + twiddleRe[k] * oddRe - twiddleIm[k] * oddIm;
    xi = evenIm + twiddleRe[k] * oddIm + twiddleIm[k] * oddRe;
}
} // namespace

/// What a set-up plan holds besides its scratch: the complex FFT of half the length and the
/// twiddle factors that split its result into the real transform.
struct RealFft::Specification
{
    explicit Specification(int halfOrder)
        : fft(halfOrder)
    {
    }
    SplitFft fft;
    std::vector<float> twiddleRe; ///< exp(-2 pi i k / N), k = 0 .. N/2
    std::vector<float> twiddleIm;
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
        specification->twiddleRe.resize(half + 1);
        specification->twiddleIm.resize(half + 1);
        const double step = -2.0 * 3.14159265358979323846 / static_cast<double>(size);
        for (std::size_t k = 0; k <= half; ++k)
        {
            specification->twiddleRe[k] = static_cast<float>(std::cos(step * double(k)));
            specification->twiddleIm[k] = static_cast<float>(std::sin(step * double(k)));
        }
        // Scratch: the real and the imaginary parts of the half-length spectrum.
        const std::size_t bytes = 2 * half * sizeof(float);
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
    float* re = mWorkBuffer.get();
    float* im = re + half;
    Pack(input, nullptr, re, im);
    mSpecification->fft.Run(re, im);

    const float* twiddleRe = mSpecification->twiddleRe.data();
    const float* twiddleIm = mSpecification->twiddleIm.data();
    for (std::size_t k = 0; k <= half; ++k)
        SplitBin(re, im, twiddleRe, twiddleIm, half, k, output[2 * k], output[2 * k + 1]);
    output[1] = 0.0f;
    output[2 * half + 1] = 0.0f;
    return true;
}

float RealFft::Pack(const float* input, const float* window, float* re, float* im) const
{
    // Gathered in bit-reversed order (the permutation is its own inverse): the reads jump, the
    // writes run in order.
    const std::size_t half = std::size_t(1) << (mOrder - 1);
    const uint32_t* reversed = mSpecification->fft.reversed.data();
    float sum = 0.0f;
    if (window == nullptr)
        for (std::size_t n = 0; n < half; ++n)
        {
            const std::size_t r = reversed[n];
            re[n] = input[2 * r];
            im[n] = input[2 * r + 1];
        }
    else
        for (std::size_t n = 0; n < half; ++n)
        {
            const std::size_t r = reversed[n];
            re[n] = input[2 * r] * window[2 * r];
            im[n] = input[2 * r + 1] * window[2 * r + 1];
            sum += re[n] + im[n];
        }
    return sum;
}

bool RealFft::WindowedMagnitudes(const float* input, const float* window, float* magnitudes, float* windowedSum)
{
    if (mOrder < 2)
    {
        // Too short for the split transform: through the plain one, a sample at a time.
        if (mOrder < 0)
            return false;
        const std::size_t size = GetTransformSize();
        float windowed[2] = {0.0f, 0.0f};
        float sum = 0.0f;
        for (std::size_t n = 0; n < size; ++n)
            sum += windowed[n] = input[n] * window[n];
        float bins[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        Forward(windowed, bins);
        for (std::size_t k = 0; k <= size / 2; ++k)
            magnitudes[k] = std::sqrt(bins[2 * k] * bins[2 * k] + bins[2 * k + 1] * bins[2 * k + 1]);
        if (windowedSum != nullptr)
            *windowedSum = sum;
        return true;
    }
    const std::size_t half = std::size_t(1) << (mOrder - 1);
    float* re = mWorkBuffer.get();
    float* im = re + half;
    const float sum = Pack(input, window, re, im);
    mSpecification->fft.Run(re, im);
    const float* twiddleRe = mSpecification->twiddleRe.data();
    const float* twiddleIm = mSpecification->twiddleIm.data();
    for (std::size_t k = 0; k <= half; ++k)
    {
        float xr = 0.0f;
        float xi = 0.0f;
        SplitBin(re, im, twiddleRe, twiddleIm, half, k, xr, xi);
        // The first and last bins are real.
        if (k == 0 || k == half)
            xi = 0.0f;
        magnitudes[k] = std::sqrt(xr * xr + xi * xi);
    }
    if (windowedSum != nullptr)
        *windowedSum = sum;
    return true;
}

} // namespace Korvane
