#include "RealFft.h"

#include "CLog.h"

#include <fftw3.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace Korvane
{

namespace
{
/// FFTW's planner keeps process-wide state: plans are made and destroyed under this lock (running
/// a plan needs none).
std::mutex& PlannerMutex()
{
    static std::mutex mutex;
    return mutex;
}

/// Plans up to this order are measured (a few milliseconds each, once per length in the process:
/// FFTW keeps what it learnt); longer ones are estimated, so no set-up takes seconds.
constexpr int kMeasuredOrder = 16;

/// Floats of the input half of the work buffer: whole 64-byte lines, so the output half is
/// aligned as well.
std::size_t InputFloats(std::size_t size) { return (size + 15) / 16 * 16; }
} // namespace

/// A set-up plan: FFTW's real-to-complex plan over the two halves of the work buffer.
struct RealFft::Specification
{
    ~Specification()
    {
        if (plan == nullptr)
            return;
        std::lock_guard<std::mutex> lock(PlannerMutex());
        fftwf_destroy_plan(plan);
    }
    fftwf_plan plan = nullptr;
};

void RealFft::AlignedFree::operator()(float* block) const { std::free(block); }

RealFft::RealFft(uint64_t length)
    : mLength(length)
{
}

RealFft::~RealFft()
{
    // The plan first, then the buffer it was made over.
    mSpecification.reset();
    mWorkBuffer.reset();
}

void RealFft::Init()
{
    mSpecification.reset();
    mWorkBuffer.reset();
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
    auto specification = std::make_unique<Specification>();
    if (order >= 2)
    {
        // Input samples, then size / 2 + 1 interleaved complex bins.
        const std::size_t bytes = (InputFloats(size) + size + 2) * sizeof(float);
        auto* block = static_cast<float*>(std::aligned_alloc(64, (bytes + 63) / 64 * 64));
        if (block == nullptr)
            throw std::bad_alloc();
        mWorkBuffer.reset(block);
        auto* bins = reinterpret_cast<fftwf_complex*>(block + InputFloats(size));
        std::lock_guard<std::mutex> lock(PlannerMutex());
        specification->plan = fftwf_plan_dft_r2c_1d(static_cast<int>(size), block, bins,
                                                    order <= kMeasuredOrder ? FFTW_MEASURE : FFTW_ESTIMATE);
        if (specification->plan == nullptr)
        {
            KLOG("common", kLogError, "RealFft: no FFTW plan for ", size, " samples");
            mWorkBuffer.reset();
            return;
        }
        mInputAlignment = fftwf_alignment_of(block);
        mOutputAlignment = fftwf_alignment_of(reinterpret_cast<float*>(bins));
    }
    // One or two samples are transformed directly.
    mSpecification = std::move(specification);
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
    const std::size_t size = GetTransformSize();
    float* samples = mWorkBuffer.get();
    float* bins = samples + InputFloats(size);
    auto* in = const_cast<float*>(input); // a real-to-complex plan keeps its input as it was
    if (fftwf_alignment_of(in) == mInputAlignment && fftwf_alignment_of(output) == mOutputAlignment)
        // Aligned as the plan's own arrays (any allocator's memory is): run on the caller's.
        fftwf_execute_dft_r2c(mSpecification->plan, in, reinterpret_cast<fftwf_complex*>(output));
    else
    {
        std::memcpy(samples, input, size * sizeof(float));
        fftwf_execute(mSpecification->plan);
        std::memcpy(output, bins, (size + 2) * sizeof(float));
    }
    // The first and last bins are real.
    output[1] = 0.0f;
    output[size + 1] = 0.0f;
    return true;
}

float RealFft::Pack(const float* input, const float* window, float* samples) const
{
    const std::size_t size = GetTransformSize();
    float sum = 0.0f;
    for (std::size_t n = 0; n < size; ++n)
    {
        samples[n] = input[n] * window[n];
        sum += samples[n];
    }
    return sum;
}

bool RealFft::WindowedMagnitudes(const float* input, const float* window, float* magnitudes, float* windowedSum)
{
    if (mOrder < 2)
    {
        // One or two samples: through the direct transform.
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
    const std::size_t size = GetTransformSize();
    float* samples = mWorkBuffer.get();
    const float* bins = samples + InputFloats(size);
    const float sum = Pack(input, window, samples);
    fftwf_execute(mSpecification->plan);
    for (std::size_t k = 0; k <= size / 2; ++k)
    {
        const float xr = bins[2 * k];
        // The first and last bins are real.
        const float xi = k == 0 || k == size / 2 ? 0.0f : bins[2 * k + 1];
        magnitudes[k] = std::sqrt(xr * xr + xi * xi);
    }
    if (windowedSum != nullptr)
        *windowedSum = sum;
    return true;
}

} // namespace Korvane
