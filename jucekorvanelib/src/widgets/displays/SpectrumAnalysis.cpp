#include "widgets/displays/SpectrumAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Korvane::JuceKorvaneLib
{

float ApproxLog2(float x)
{
    int exponent = 0;
    // frexp gives x = f × 2^exponent with f in [0.5, 1): 1 + m = 2 f.
    const float fraction = std::frexp(x, &exponent);
    const float m = 2.0f * fraction - 1.0f;
    return static_cast<float>(exponent - 1) + ((0.16404256f * m - 0.6067376f) * m + 1.442695f) * m;
}

namespace
{
constexpr float kLog10Of2 = 0.30103f;

/// "100Hz", "1kHz", "10kHz": a whole number and its unit, without a blank.
std::string FrequencyLabel(float frequency)
{
    if (frequency < 1000.0f)
        return std::to_string(static_cast<long long>(frequency)) + "Hz";
    return std::to_string(static_cast<long long>(frequency / 1000.0f)) + "kHz";
}
} // namespace

SpectrumAnalysis::SpectrumAnalysis(std::size_t streamCount) : mStreams(streamCount) {}

SpectrumAnalysis::~SpectrumAnalysis() = default;

void SpectrumAnalysis::SetNumberOfPoints(uint64_t n)
{
    mPointCount = n;
    for (Stream& stream : mStreams)
    {
        stream.levels.assign(n, kFloorDb);
        stream.averages.assign(n, 0.0f);
        stream.hasLevel = false;
    }
}

void SpectrumAnalysis::SetDisplayed(std::size_t stream, bool displayed)
{
    if (stream >= mStreams.size())
        return;
    Stream& s = mStreams[stream];
    if (displayed && !s.displayed)
        std::fill(s.averages.begin(), s.averages.end(), 0.0f);
    s.displayed = displayed;
}

bool SpectrumAnalysis::IsDisplayed(std::size_t stream) const
{
    return stream < mStreams.size() && mStreams[stream].displayed;
}

bool SpectrumAnalysis::HasLevel(std::size_t stream) const { return stream < mStreams.size() && mStreams[stream].hasLevel; }

const std::vector<float>& SpectrumAnalysis::GetLevels(std::size_t stream) const
{
    static const std::vector<float> none;
    return stream < mStreams.size() ? mStreams[stream].levels : none;
}

const std::vector<float>& SpectrumAnalysis::GetAverages(std::size_t stream) const
{
    static const std::vector<float> none;
    return stream < mStreams.size() ? mStreams[stream].averages : none;
}

void SpectrumAnalysis::Prepare(float sampleRate)
{
    if (!(sampleRate > 0.0f) || !std::isfinite(sampleRate))
        return;
    mSampleRate = sampleRate;

    // Frame size: the window, doubled per octave of the rate above 44.1 kHz when it follows it.
    uint64_t frame = std::max<uint64_t>(settings.windowSize, 2);
    if (settings.windowFollowsSampleRate)
    {
        const double octaves = std::round(std::log2(static_cast<double>(sampleRate) * 2.2675737e-5));
        if (octaves > 0.0)
            frame <<= static_cast<int>(std::min(octaves, 20.0));
    }
    frame = std::min(frame, kMaxFrameSize);
    if (frame != mFrameSize || mFft == nullptr)
    {
        mFrameSize = frame;
        mFft = std::make_unique<RealFft>(frame);
        mFft->Init();
    }
    const uint64_t n = mFrameSize;

    // Symmetric Hann window, both ends 0.
    mWindow.resize(n);
    double sum = 0.0;
    for (uint64_t i = 0; i < n; ++i)
    {
        mWindow[i] = 0.5f - 0.5f * static_cast<float>(std::cos(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(n - 1)));
        sum += mWindow[i];
    }
    mWindowGain = sum > 0.0 ? static_cast<float>(static_cast<double>(n) / sum) : 0.0f;

    // Hop within [1, N].
    uint64_t hop = n / 2;
    if (settings.overlapFactor > 0.0f)
        hop = static_cast<uint64_t>(static_cast<double>(n) / settings.overlapFactor);
    else if (settings.hopSizeMs >= 0.0f)
        hop = std::min<uint64_t>(n, static_cast<uint64_t>(static_cast<double>(sampleRate) * settings.hopSizeMs * 0.001));
    mHop = std::clamp<uint64_t>(hop, 1, n);

    // Averaging over the real frame period, whichever attribute set the hop.
    const float hopMs = static_cast<float>(mHop) * 1000.0f / sampleRate;
    mAlpha = settings.timeAverageMs > 0.0f ? 1.0f - std::exp(-2.2f * hopMs / settings.timeAverageMs) : 1.0f;

    mMagnitudes.assign(n / 2 + 1, 0.0f);
    for (Stream& stream : mStreams)
    {
        stream.frame.assign(2 * n, 0.0f);
        stream.start = 0;
        stream.fill = 0;
        stream.levels.assign(mPointCount, kFloorDb);
        stream.averages.assign(mPointCount, 0.0f);
        stream.hasLevel = false;
    }
    BuildPoints();
    BuildBandReads();
    BuildGrid();
}

void SpectrumAnalysis::BuildBandReads()
{
    // Where each point's band starts and ends among the bins, worked out once per layout and
    // rate: a frame then only interpolates at both ends and takes the largest bin between.
    const auto lastStart = static_cast<long long>(mMagnitudes.size()) - 2; // ia + 1 and ib + 1 stay within the bins
    mBandReads.assign(mPointCount, BandRead {});
    if (mBinWidth <= 0.0f || lastStart < 0 || mEdges.size() < mPointCount + 1)
        return;
    for (uint64_t j = 0; j < mPointCount; ++j)
    {
        const float a = mEdges[j] / mBinWidth;
        const float b = mEdges[j + 1] / mBinWidth;
        BandRead& read = mBandReads[j];
        read.first = static_cast<uint32_t>(std::clamp<long long>(static_cast<long long>(a), 0, lastStart));
        read.last = static_cast<uint32_t>(std::clamp<long long>(static_cast<long long>(b), 0, lastStart));
        read.firstFraction = a - static_cast<float>(read.first);
        read.lastFraction = b - static_cast<float>(read.last);
    }
}

void SpectrumAnalysis::BuildPoints()
{
    const uint64_t n = mPointCount;
    mBinWidth = mSampleRate / static_cast<float>(mFrameSize);
    const float nyquist = mSampleRate * 0.5f - std::ceil(mBinWidth);
    mMinFrequency = std::max(1.0f, settings.minFrequency);
    // A top below the bottom (a very low rate) leaves the points on one frequency.
    mTopFrequency = std::max(std::min(settings.maxFrequency, nyquist), mMinFrequency);
    const float fmin = mMinFrequency;
    const float fmax = mTopFrequency;
    mCentres.assign(n, fmin);
    mEdges.assign(n + 1, fmin);
    mTiltGains.assign(n, 1.0f);
    if (n == 0)
        return;

    if (n > 1)
    {
        if (settings.logarithmic)
        {
            const float r = std::pow(10.0f, (std::log10(fmax) - std::log10(fmin)) / static_cast<float>(n - 1));
            for (uint64_t i = 1; i < n; ++i)
                mCentres[i] = mCentres[i - 1] * r;
        }
        else
            for (uint64_t i = 1; i < n; ++i)
                mCentres[i] = fmin + static_cast<float>(i) * (fmax - fmin) / static_cast<float>(n - 1);
    }

    const float span = ApproxLog2(fmax / fmin) * kLog10Of2;
    const float d = n > 1 ? (fmax - fmin) / static_cast<float>(n - 1) : 0.0f;
    const float h = std::exp2(1.660964f * span / static_cast<float>(n));
    float first = settings.logarithmic ? fmin / h : fmin - d * 0.5f;
    float last = settings.logarithmic ? fmax * h : fmax + d * 0.5f;
    std::size_t from = 0;
    std::size_t to = n;
    if (first < 0.0f)
    {
        mEdges[0] = 0.0f;
        from = 1;
        first = fmin + d * 0.5f;
    }
    if (last > nyquist)
    {
        mEdges[n] = std::max(nyquist, 0.0f);
        to = n - 1;
        last = settings.logarithmic ? fmax / h : fmax - d * 0.5f;
    }
    if (from <= to)
    {
        const std::size_t count = to - from + 1;
        mEdges[from] = first;
        if (count > 1)
        {
            if (settings.logarithmic && first > 0.0f && last > 0.0f)
            {
                const float ratio = std::pow(10.0f, (std::log10(last) - std::log10(first)) / static_cast<float>(count - 1));
                for (std::size_t i = from + 1; i <= to; ++i)
                    mEdges[i] = mEdges[i - 1] * ratio;
            }
            else
                for (std::size_t i = from + 1; i <= to; ++i)
                    mEdges[i] = first + static_cast<float>(i - from) * (last - first) / static_cast<float>(count - 1);
        }
    }

    if (settings.tiltAmount != 0.0f && settings.tiltCentre > 0.0f)
        for (uint64_t j = 0; j < n; ++j)
            mTiltGains[j] = std::exp2(std::log2(mCentres[j] / settings.tiltCentre) * settings.tiltAmount * 0.1660964f);
}

float SpectrumAnalysis::PointOfFrequency(float frequency) const
{
    const float n1 = mPointCount > 0 ? static_cast<float>(mPointCount - 1) : 0.0f;
    if (settings.logarithmic)
    {
        const float span = ApproxLog2(mTopFrequency / mMinFrequency);
        if (!(frequency > 0.0f) || !(span > 0.0f))
            return 0.0f;
        return n1 * ApproxLog2(frequency / mMinFrequency) / span;
    }
    const float span = mTopFrequency - mMinFrequency;
    return span > 0.0f ? n1 * (frequency - mMinFrequency) / span : 0.0f;
}

void SpectrumAnalysis::BuildGrid()
{
    SpectrumGrid& grid = mGrid;
    grid = SpectrumGrid();
    const float fmin = mMinFrequency;
    const float fmax = mTopFrequency;
    const float n = static_cast<float>(mPointCount);
    if (mPointCount == 0 || !(fmax > fmin))
        return;
    if (settings.logarithmic)
    {
        const float span = ApproxLog2(fmax / fmin) * kLog10Of2;
        const auto x = [&](float f) { return (ApproxLog2(f) + ApproxLog2(1.0f / fmin)) * kLog10Of2 * (n - 1.0f) / span; };
        const long long lines = static_cast<long long>(std::floor(0.0001f * fmax - 1.0f))
            - static_cast<long long>(std::ceil(0.1f * fmin - 1.0f)) + 27;
        double j = 10.0 * std::ceil(0.1 * fmin + 0.000001);
        double k = 100.0;
        double step = 10.0;
        for (long long i = 0; i < lines; ++i)
        {
            double m = j;
            if (j >= k)
            {
                m = 2.0 * k;
                k *= 10.0;
                step *= 10.0;
            }
            grid.linePositions.push_back(x(static_cast<float>(m)));
            const long long quotient = static_cast<long long>(m / step);
            grid.lineShortening.push_back(quotient == 8 || quotient == 9 ? 1.0f : 0.0f);
            j = m + step;
        }
        for (const float label : {100.0f, 1000.0f, 10000.0f})
        {
            grid.labelPositions.push_back(x(label));
            grid.labelTexts.push_back(FrequencyLabel(label));
        }
        return;
    }
    const auto x = [&](float f) { return (f - fmin) * n / (fmax - fmin); };
    const long long decades = static_cast<long long>(std::floor(fmax / 1000.0f)) - static_cast<long long>(std::floor(fmin / 1000.0f));
    const long long labels = static_cast<long long>(std::floor(0.2 * static_cast<double>(decades)));
    const long long lines = decades - labels;
    float value = 1000.0f;
    for (long long i = 0; i < lines; ++i)
    {
        grid.linePositions.push_back(x(value));
        grid.lineShortening.push_back(0.0f);
        const float next = value + 1000.0f;
        value = std::fmod(next / 1000.0f, 5.0f) < 0.5f ? value + 2000.0f : next;
    }
    for (long long i = 1; i <= labels; ++i)
    {
        const float label = 5000.0f * static_cast<float>(i);
        grid.labelPositions.push_back(x(label));
        grid.labelTexts.push_back(FrequencyLabel(label));
    }
}

float SpectrumAnalysis::ToDb(float amplitude) { return amplitude > 0.0f ? 20.0f * std::log10(amplitude) : kFloorDb; }

void SpectrumAnalysis::AnalyseFrame(Stream& stream)
{
    const uint64_t n = mFrameSize;
    const std::size_t bins = mMagnitudes.size(); // N / 2 + 1, the Nyquist bin included
    const float scale = mWindowGain / static_cast<float>(n / 2);
    const bool tilt = settings.tiltAmount != 0.0f;
    if (bins < 2 || mBandReads.size() < mPointCount)
        return;
    const float* m = mMagnitudes.data();
    for (uint64_t j = 0; j < mPointCount; ++j)
    {
        const BandRead& read = mBandReads[j];
        const uint32_t ia = read.first;
        const uint32_t ib = read.last;
        const float va = m[ia] + (m[ia + 1] - m[ia]) * read.firstFraction;
        const float vb = m[ib] + (m[ib + 1] - m[ib]) * read.lastFraction;
        float level = va > vb ? va : vb;
        for (uint32_t k = ia + 1; k <= ib; ++k)
            level = m[k] > level ? m[k] : level;
        if (tilt)
            level *= mTiltGains[j];
        float& average = stream.averages[j];
        average += mAlpha * (level * scale - average);
        stream.levels[j] = ToDb(average);
    }
    stream.hasLevel = true;
}

void SpectrumAnalysis::DecayFrame(Stream& stream)
{
    bool above = false;
    for (uint64_t j = 0; j < mPointCount; ++j)
    {
        stream.averages[j] *= 1.0f - mAlpha;
        stream.levels[j] = ToDb(stream.averages[j]);
        above = above || stream.levels[j] > kFloorDb;
    }
    stream.hasLevel = above;
}

bool SpectrumAnalysis::ProcessStreams(const std::vector<DeclarativeUI::IValueStream*>& streams)
{
    if (mFft == nullptr || !mFft->IsReady() || mFrameSize == 0)
        return false;
    const uint64_t n = mFrameSize;
    bool processed = false;
    for (std::size_t s = 0; s < mStreams.size() && s < streams.size(); ++s)
    {
        DeclarativeUI::IValueStream* source = streams[s];
        if (source == nullptr)
            continue;
        Stream& stream = mStreams[s];
        while (true)
        {
            float* const window = stream.frame.data() + stream.start;
            const std::size_t got = source->Pop(window + stream.fill, n - stream.fill);
            if (got == 0)
                break;
            stream.fill += got;
            if (stream.fill < n)
                continue;
            processed = true;
            // Windowed, transformed and reduced to magnitudes in one pass over the frame; the
            // samples stay as they are for the next frames, which start a hop further on. A
            // frame of silence only decays the levels.
            float sum = 0.0f;
            if (stream.displayed && mFft->WindowedMagnitudes(window, mWindow.data(), mMagnitudes.data(), &sum))
            {
                if (sum != 0.0f)
                    AnalyseFrame(stream);
                else
                    DecayFrame(stream);
            }
            stream.start += mHop;
            stream.fill = n - mHop;
            // The buffer holds two frames: the kept samples move to its front only when the
            // next frame would run past its end (once every N / hop frames).
            if (stream.start + n > stream.frame.size())
            {
                std::memmove(stream.frame.data(), stream.frame.data() + stream.start, stream.fill * sizeof(float));
                stream.start = 0;
            }
        }
    }
    return processed;
}

} // namespace Korvane::JuceKorvaneLib
