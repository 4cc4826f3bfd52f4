#pragma once
// The analysis behind the spectrum displays: streams cut into overlapping Hann-windowed frames,
// a real forward FFT, bin magnitudes gathered into display points spaced logarithmically or
// linearly, an optional spectral tilt, exponential averaging and decibels; and the frequency grid
// of the points.

#include "DeclarativeUI/IValueStream.h"

#include <math/fft/RealFft.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

/// The approximate base-2 logarithm of the displays: x = 2^e × (1 + m), 0 ≤ m < 1, gives
/// e + ((0.16404256 m − 0.6067376) m + 1.442695) m. Defined for x > 0.
float ApproxLog2(float x);

/// What the layout sets of the analysis (the spectrum's attributes).
struct SpectrumSettings
{
    uint64_t windowSize = 16384;      ///< "window-size-samples", a power of two of at least 2
    bool windowFollowsSampleRate = false;
    float overlapFactor = -1.0f;      ///< "overlap-factor", at least 1; below 0 when absent
    float hopSizeMs = -1.0f;          ///< "hop-size-ms"; below 0 when absent
    float timeAverageMs = 70.0f;      ///< "time-avg-ms"; 0 or below: no smoothing
    float minFrequency = 1.0f;        ///< at least 1
    float maxFrequency = 22050.0f;    ///< at most 22050
    bool logarithmic = true;          ///< "frequency-axis" "log"
    float tiltAmount = 0.0f;          ///< dB per octave
    float tiltCentre = 1000.0f;       ///< Hz
};

/// The frequency lines and labels of the points, in point units (point j is column j).
struct SpectrumGrid
{
    std::vector<float> linePositions;
    std::vector<float> lineShortening; ///< 1 for a line under a label, shortened by the label height
    std::vector<float> labelPositions;
    std::vector<std::string> labelTexts;
};

/// The analysis of one spectrum widget: one dB table per stream, one value per display point.
/// Everything is built by SetNumberOfPoints and Prepare; a frame allocates nothing. Invariants:
/// a stream's fill count stays below the frame size N, the hop lies in [1, N], every bin index
/// read lies within the N / 2 + 1 bins. Message thread (one thread at a time).
class SpectrumAnalysis
{
public:
    static constexpr float kFloorDb = -300.0f;
    /// The longest frame (the FFT's largest order).
    static constexpr uint64_t kMaxFrameSize = uint64_t(1) << RealFft::kMaxOrder;

    explicit SpectrumAnalysis(std::size_t streamCount = 0);
    ~SpectrumAnalysis();
    SpectrumAnalysis(const SpectrumAnalysis&) = delete;
    SpectrumAnalysis& operator=(const SpectrumAnalysis&) = delete;

    SpectrumSettings settings;

    std::size_t GetStreamCount() const { return mStreams.size(); }
    /// Stores n and resets every stream's levels to the floor (dB) and 0 (averages).
    void SetNumberOfPoints(uint64_t n);
    /// Rebuilds frame size, FFT, window, hop, averaging, points, tilt and grid for `sampleRate`;
    /// nothing for a rate of 0 or less. Partly filled frames are dropped and levels reset.
    void Prepare(float sampleRate);
    /// Drains every stream (entry s is stream s; null entries are skipped) and updates the dB
    /// tables; true when at least one frame was completed.
    bool ProcessStreams(const std::vector<DeclarativeUI::IValueStream*>& streams);

    /// A stream turned on starts from silence (its averages cleared); a hidden one keeps draining
    /// its ring but neither analyses nor decays.
    void SetDisplayed(std::size_t stream, bool displayed);
    bool IsDisplayed(std::size_t stream) const;
    bool HasLevel(std::size_t stream) const;
    const std::vector<float>& GetLevels(std::size_t stream) const;
    const std::vector<float>& GetAverages(std::size_t stream) const;

    float GetSampleRate() const { return mSampleRate; }
    uint64_t GetFrameSize() const { return mFrameSize; }
    uint64_t GetHop() const { return mHop; }
    float GetAlpha() const { return mAlpha; }
    uint64_t GetPointCount() const { return mPointCount; }
    float GetBinWidth() const { return mBinWidth; }
    float GetWindowGain() const { return mWindowGain; }
    float GetMinFrequency() const { return mMinFrequency; }
    /// fmax′: the maximum frequency lowered to rate ÷ 2 − ceil(bin width).
    float GetTopFrequency() const { return mTopFrequency; }
    const std::vector<float>& GetCentres() const { return mCentres; }
    const std::vector<float>& GetBandEdges() const { return mEdges; }
    const std::vector<float>& GetTiltGains() const { return mTiltGains; }
    const SpectrumGrid& GetGrid() const { return mGrid; }
    /// The point position of a frequency on the current axis (the EQ curves' x).
    float PointOfFrequency(float frequency) const;

private:
    struct Stream
    {
        uint64_t fill = 0;
        /// Two frames of samples; the current frame starts at `start`, `fill` of them arrived.
        std::vector<float> frame;
        uint64_t start = 0;
        std::vector<float> averages;
        std::vector<float> levels;
        bool hasLevel = false;
        bool displayed = true;
    };

    /// The bins a point's band reads: interpolated at `first` and `last`, the largest between.
    struct BandRead
    {
        uint32_t first = 0;
        uint32_t last = 0;
        float firstFraction = 0.0f;
        float lastFraction = 0.0f;
    };

    void BuildPoints();
    void BuildBandReads();
    void BuildGrid();
    void AnalyseFrame(Stream& stream);
    void DecayFrame(Stream& stream);
    static float ToDb(float amplitude);

    std::vector<Stream> mStreams;
    float mSampleRate = 0.0f;
    uint64_t mFrameSize = 0;
    uint64_t mHop = 0;
    float mAlpha = 1.0f;
    uint64_t mPointCount = 0;
    float mBinWidth = 0.0f;
    float mWindowGain = 0.0f;
    float mMinFrequency = 1.0f;
    float mTopFrequency = 0.0f;
    std::unique_ptr<RealFft> mFft;
    std::vector<float> mWindow;
    std::vector<float> mMagnitudes;
    std::vector<float> mCentres;
    std::vector<float> mEdges;
    std::vector<BandRead> mBandReads;
    std::vector<float> mTiltGains;
    SpectrumGrid mGrid;
};

} // namespace Korvane::JuceKorvaneLib
