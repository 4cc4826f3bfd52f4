#pragma once
// The plan of a forward real-to-complex FFT of one fixed length.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Korvane
{

/// A forward real FFT of one length (FFTW's single-precision real-to-complex plan), set up once
/// and run any number of times without allocating. The transform covers 2^order samples, order = floor(log2(length)), so a length
/// that is not a power of two uses only its first 2^order samples. The output is unscaled and
/// in CCS order: transformSize / 2 + 1 complex values as transformSize + 2 floats (real,
/// imaginary, from bin 0 to bin transformSize / 2); the imaginary parts of the first and last
/// bins are zero. A plan is used by one thread at a time.
class RealFft
{
public:
    /// Largest order set up (2^20 samples); longer plans are refused.
    static constexpr int kMaxOrder = 20;

    /// A plan of `length` samples, not set up yet.
    explicit RealFft(uint64_t length = 0);
    ~RealFft();
    RealFft(const RealFft&) = delete;
    RealFft& operator=(const RealFft&) = delete;

    /// Sets the plan up for its length, replacing an earlier set-up. A length of zero, or one
    /// whose order exceeds kMaxOrder, leaves the plan without specification (IsReady false).
    void Init();

    uint64_t GetLength() const { return mLength; }
    /// The order of the set-up transform, or -1 without specification.
    int GetOrder() const { return mOrder; }
    /// Samples per transform (2^order), or 0 without specification.
    std::size_t GetTransformSize() const { return mOrder < 0 ? 0 : std::size_t(1) << mOrder; }
    bool IsReady() const { return mOrder >= 0; }

    /// Transforms GetTransformSize() samples of `input` into 2 * (size / 2 + 1) floats of
    /// `output` (CCS order; size + 2 for every size above 1). Allocates nothing.
    /// False, touching nothing, without specification.
    bool Forward(const float* input, float* output);
    /// The magnitudes of the transform of `input` multiplied by `window` (both transform-size
    /// samples) into size / 2 + 1 floats of `magnitudes`, and the sum of the windowed samples
    /// into `windowedSum` when given. Allocates nothing; false, touching nothing, without
    /// specification.
    bool WindowedMagnitudes(const float* input, const float* window, float* magnitudes, float* windowedSum);

private:
    /// Places the windowed samples into `samples`; answers their sum.
    float Pack(const float* input, const float* window, float* samples) const;

    struct Specification;
    struct AlignedFree
    {
        void operator()(float* block) const;
    };

    uint64_t mLength;
    int mOrder = -1;
    /// FFTW's alignment class of the plan's input and output arrays: a caller's arrays of the
    /// same classes are transformed in place of them.
    int mInputAlignment = 0;
    int mOutputAlignment = 0;
    std::unique_ptr<Specification> mSpecification;
    std::unique_ptr<float[], AlignedFree> mWorkBuffer; ///< 64-byte aligned input and output of the transform
};

} // namespace Korvane
