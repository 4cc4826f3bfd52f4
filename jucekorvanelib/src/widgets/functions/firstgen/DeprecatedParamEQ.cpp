#include "widgets/functions/firstgen/DeprecatedParamEQ.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "DeclarativeUI/IParameterController.h"
#include "StringFunctions.h"
#include "Utils/XMLUtils.h"
#include "widgets/envelopes/EnvelopeDrawing.h"

#include <CException.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace FirstGenerationEQ
{
namespace
{
constexpr float kBreakpoints[11] = {20.0f,     130.105f,   319.81f,   661.677f,  1204.197f, 2018.0f,
                                    3242.058f, 5129.896f, 8095.801f, 12761.026f, 20000.0f};
constexpr float kGains[19] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f,
                              2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f};
constexpr float kQs[6] = {1.0f, 2.0f, 4.0f, 8.0f, 16.0f, 20.0f};
constexpr double kSampleRate = 44100.0;

bool HasLimits(const Bands& bands, int band)
{
    return bands.minimum[static_cast<std::size_t>(band)] >= 0 &&
           bands.minimum[static_cast<std::size_t>(band)] < bands.maximum[static_cast<std::size_t>(band)];
}

float TableAt(int index) { return kBreakpoints[std::clamp(index, 0, 10)]; }
} // namespace

int Breakpoint(int f)
{
    static constexpr int kAbove[11] = {19999, 12761, 8095, 5129, 3242, 2017, 1204, 661, 319, 130};
    for (int i = 0; i < 10; ++i)
        if (f > kAbove[i])
            return 10 - i;
    return f >= 20 ? 0 : -1;
}

float BandFrequency(float value, int band, const Bands& bands, int minFreq, int maxFreq)
{
    const int a = Breakpoint(minFreq);
    const int b = Breakpoint(maxFreq);
    const int n = b - a - 1;
    float f = 0.0f;
    if (value >= 1.0f)
        f = static_cast<float>(maxFreq);
    else if (!(value >= 0.0f) || n <= 0) // NaN and an axis within one breakpoint: the first breakpoint
        f = TableAt(a + 1);
    else
    {
        const float s = value * static_cast<float>(n);
        const int k = static_cast<int>(s);
        f = TableAt(a + 1 + k) + (TableAt(a + 2 + k) - TableAt(a + 1 + k)) * (s - static_cast<float>(k));
    }
    if (HasLimits(bands, band))
    {
        const auto lo = static_cast<float>(bands.minimum[static_cast<std::size_t>(band)]);
        const auto hi = static_cast<float>(bands.maximum[static_cast<std::size_t>(band)]);
        f = lo + (hi - lo) * std::clamp(f * 5.005005e-5f - 0.001001001f, 0.0f, 1.0f);
    }
    return f;
}

float BandValueFromFrequency(float f, int band, const Bands& bands, int minFreq, int maxFreq)
{
    if (HasLimits(bands, band))
    {
        const auto lo = static_cast<float>(bands.minimum[static_cast<std::size_t>(band)]);
        const auto hi = static_cast<float>(bands.maximum[static_cast<std::size_t>(band)]);
        f = 20.0f + 19980.0f * std::clamp((f - lo) / (hi - lo), 0.0f, 1.0f);
    }
    const int a = Breakpoint(minFreq);
    const int b = Breakpoint(maxFreq);
    const int n = b - a - 1;
    for (int i = 0; b - i > a; ++i)
    {
        const float t = TableAt(b - i);
        if (t > f)
            continue;
        if (i == 0)
            return 1.0f;
        if (n <= 0)
            return 0.0f;
        const float next = TableAt(b - i + 1);
        return (static_cast<float>(n - i) + (f - t) / (next - t)) / static_cast<float>(n);
    }
    return 0.0f;
}

float BandGainDb(float g)
{
    float level = 1.0f;
    if (g >= 1.0f)
        level = 10.0f;
    else if (!(g >= 0.0f))
        level = 0.1f;
    else
    {
        const float s = 18.0f * g;
        const int k = static_cast<int>(s);
        level = kGains[k] + (kGains[k + 1] - kGains[k]) * (s - static_cast<float>(k));
    }
    return 20.0f * std::log10(level);
}

float PeakQ(float q, double ratio)
{
    float width = 1.0f;
    if (q >= 1.0f)
        width = 20.0f;
    else if (!(q >= 0.0f))
        width = 1.0f;
    else
    {
        const float s = 5.0f * q;
        const int k = static_cast<int>(s);
        width = kQs[k] + (kQs[k + 1] - kQs[k]) * (s - static_cast<float>(k));
    }
    return width * static_cast<float>(std::pow(2.0, 1.0 - std::log10(ratio) / 3.0));
}

Biquad BandFilter(int band, float frequency, float gainDb, float q)
{
    Biquad filter;
    if (gainDb == 0.0f || !std::isfinite(gainDb) || !(frequency > 0.0f))
        return filter;
    // Below the Nyquist frequency of the drawing rate, whatever a band's limits say.
    const double f = std::min(static_cast<double>(frequency), 0.499 * kSampleRate);
    const double k = std::tan(3.1415926 * f / kSampleRate);
    const double v = std::pow(10.0, std::fabs(static_cast<double>(gainDb)) / 20.0);
    const double root2 = std::sqrt(2.0);
    const double root2v = std::sqrt(2.0 * v);
    const double kk = k * k;
    const double width = q > 0.0f ? static_cast<double>(q) : 1.0;
    double num[3];
    double den[3];
    if (band == 0)
    {
        num[0] = 1.0 + root2v * k + v * kk;
        num[1] = 2.0 * (v * kk - 1.0);
        num[2] = 1.0 - root2v * k + v * kk;
        den[0] = 1.0 + root2 * k + kk;
        den[1] = 2.0 * (kk - 1.0);
        den[2] = 1.0 - root2 * k + kk;
    }
    else if (band == 3)
    {
        num[0] = v + root2v * k + kk;
        num[1] = 2.0 * (kk - v);
        num[2] = v - root2v * k + kk;
        den[0] = 1.0 + root2 * k + kk;
        den[1] = 2.0 * (kk - 1.0);
        den[2] = 1.0 - root2 * k + kk;
    }
    else
    {
        num[0] = 1.0 + v * k / width + kk;
        num[1] = 2.0 * (kk - 1.0);
        num[2] = 1.0 - v * k / width + kk;
        den[0] = 1.0 + k / width + kk;
        den[1] = 2.0 * (kk - 1.0);
        den[2] = 1.0 - k / width + kk;
    }
    if (gainDb < 0.0f) // a cut is the boost's reciprocal
        for (int i = 0; i < 3; ++i)
            std::swap(num[i], den[i]);
    if (den[0] == 0.0 || !std::isfinite(den[0]))
        return filter;
    filter.b0 = num[0] / den[0];
    filter.b1 = num[1] / den[0];
    filter.b2 = num[2] / den[0];
    filter.a1 = den[1] / den[0];
    filter.a2 = den[2] / den[0];
    return filter;
}

double Magnitude(const std::array<Biquad, 4>& filters, const std::array<int, 4>& on, double frequency)
{
    const double w = 2.0 * juce::MathConstants<double>::pi * frequency / kSampleRate;
    const std::complex<double> z1 = std::polar(1.0, w);
    const std::complex<double> z2 = std::polar(1.0, 2.0 * w);
    double magnitude = 1.0;
    for (std::size_t i = 0; i < 4; ++i)
    {
        if (on[i] == 0)
            continue;
        const Biquad& f = filters[i];
        const double numerator = std::abs(f.b0 * z2 + f.b1 * z1 + f.b2);
        const double denominator = std::abs(z2 + f.a1 * z1 + f.a2);
        if (denominator > 0.0)
            magnitude *= numerator / denominator;
    }
    return magnitude;
}

std::string FormatAxisValue(float value)
{
    const bool kilo = value >= 1000.0f;
    const float shown = kilo ? value / 1000.0f : value;
    const float a = std::floor(10.0f * shown) / 10.0f;
    char text[48];
    if (a != std::floor(a))
        std::snprintf(text, sizeof(text), "%.1f", static_cast<double>(a));
    else
        std::snprintf(text, sizeof(text), "%.0f", static_cast<double>(a));
    return std::string(text) + (kilo ? "K" : "");
}
} // namespace FirstGenerationEQ

namespace
{
using namespace FirstGenerationEQ;

constexpr int kFrequencyAt[4] = {0, 3, 7, 11};
constexpr int kGainAt[4] = {1, 4, 8, 12};
constexpr int kQAt[4] = {-1, 5, 9, -1};
constexpr int kSwitchAt[4] = {2, 6, 10, 13};

std::array<Biquad, 4> FiltersOf(const Bands& bands, int minFreq, int maxFreq)
{
    std::array<Biquad, 4> filters {};
    const double ratio = static_cast<double>(maxFreq) / static_cast<double>(minFreq);
    for (int band = 0; band < 4; ++band)
    {
        const auto i = static_cast<std::size_t>(band);
        const float q = (band == 1 || band == 2) ? PeakQ(bands.q[i], ratio) : 1.0f;
        filters[i] = BandFilter(band, BandFrequency(bands.frequency[i], band, bands, minFreq, maxFreq),
                                BandGainDb(bands.gain[i]), q);
    }
    return filters;
}

float Level(const std::array<Biquad, 4>& filters, const std::array<int, 4>& on, double frequency)
{
    const double m = Magnitude(filters, on, frequency);
    return static_cast<float>(20.0 * std::log10(std::max(m, 1e-12)));
}

int ReadInt(const rapidxml::xml_node<char>& node, const rapidxml::xml_node<char>* style, std::string_view name,
            int absent)
{
    const auto* attribute = XMLUtils::FindAttributeWithFallback(name, &node, style);
    return attribute == nullptr ? absent : std::atoi(XMLUtils::AttributeText(attribute).c_str());
}
} // namespace

std::vector<double> FirstGenerationEQCurveLevels(const Bands& bands, int minFreq, int maxFreq, int plotWidth)
{
    std::vector<double> levels;
    if (plotWidth <= 0 || minFreq <= 0 || maxFreq <= minFreq)
        return levels;
    const std::array<Biquad, 4> filters = FiltersOf(bands, minFreq, maxFreq);
    const double ratio = static_cast<double>(maxFreq) / static_cast<double>(minFreq);
    bool flat = bands.gain[0] == 0.5f;
    for (std::size_t i = 1; i < 4 && flat; ++i)
        flat = bands.on[i] == 0 || bands.gain[i] == 0.5f;
    const double end = static_cast<double>(plotWidth) - 0.5;
    const double first = Level(filters, bands.on, minFreq * std::pow(ratio, 1.0 / plotWidth));
    for (int c = 1; c < end; ++c)
        levels.push_back(flat ? first
                              : static_cast<double>(Level(filters, bands.on,
                                                          minFreq * std::pow(ratio, static_cast<double>(c) / plotWidth))));
    if (flat || levels.size() < 2)
        return levels;
    std::vector<double> smoothed(levels.size());
    const auto m = static_cast<long>(levels.size());
    for (long j = 0; j < m; ++j)
    {
        const long r = std::min({j, m - 1 - j, 2L});
        double sum = 0.0;
        for (long k = j - r; k <= j + r; ++k)
            sum += levels[static_cast<std::size_t>(k)];
        smoothed[static_cast<std::size_t>(j)] = sum / static_cast<double>(2 * r + 1);
    }
    return smoothed;
}

void DeprecatedParamEQ::Register()
{
    ComponentFactory::AddFirstGenerationComponent("param-eq", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(c.node, c.title, c.shared);
    });
}

std::unique_ptr<DeprecatedParamEQ> DeprecatedParamEQ::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                             SShared& shared)
{
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    if (parameters.ids.size() != kParameterCount)
        throw CException("param-eq " + name + ": 14 parameters expected, found " + std::to_string(parameters.ids.size()),
                         "DeprecatedParamEQ", __LINE__);
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    auto eq = std::make_unique<DeprecatedParamEQ>(name, shared.mGenerator, parameters.ids);
    if (const auto* colour = XMLUtils::FindAttributeWithFallback("color", &node, style))
        eq->mColour = AColour::GetColourFromAttribute(colour, shared);
    eq->mGridColour = eq->mColour.withAlpha(static_cast<uint8_t>(0x80));
    eq->mPointSize = ReadInt(node, style, "point-size", 10);
    const bool hasMin = XMLUtils::FindAttributeWithFallback("min-freq", &node, style) != nullptr;
    const bool hasMax = XMLUtils::FindAttributeWithFallback("max-freq", &node, style) != nullptr;
    if (hasMin != hasMax)
        throw CException("One of the attributes (freq-min or freq-max) is not defined", "DeprecatedParamEQ", 1095);
    if (hasMin)
    {
        eq->mMinFreq = ReadInt(node, style, "min-freq", 12);
        eq->mMaxFreq = ReadInt(node, style, "max-freq", 20000);
        // The axis is logarithmic: both ends above 0 Hz, the upper above the lower.
        if (eq->mMinFreq <= 0 || eq->mMaxFreq <= eq->mMinFreq)
            throw CException("param-eq " + name + ": min-freq and max-freq make no frequency axis", "DeprecatedParamEQ",
                             __LINE__);
    }
    eq->mDbLines = ReadInt(node, style, "dB-lines", 2);
    eq->mFreqLines = ReadInt(node, style, "freq-lines", 11);
    eq->mDrawGrid = ReadInt(node, style, "draw-grid", 1) == 1;
    eq->mDrawGlow = ReadInt(node, style, "draw-glow", 0) == 1;
    const std::string pin =
        LookupOrSubstitute(XMLUtils::GetRawAttributeString("pin-image", &node, style), shared.mStringConstants);
    static constexpr const char* kLimitNames[8] = {"min1", "max1", "min2", "max2", "min3", "max3", "min4", "max4"};
    for (std::size_t band = 0; band < 4; ++band)
    {
        eq->mBands.minimum[band] = ReadInt(node, style, kLimitNames[2 * band], -1);
        eq->mBands.maximum[band] = ReadInt(node, style, kLimitNames[2 * band + 1], -1);
    }
    if (eq->mDrawGrid)
    {
        eq->mLeft = 35;
        eq->mBottom = 14;
        eq->mRight = eq->mPointSize;
        eq->mTop = eq->mPointSize / 2;
    }
    eq->mClickOnMouseDown = true;
    eq->ReadBands();
    if (!pin.empty())
    {
        if (!eq->SetImage("pin-image", pin, true))
            throw CException("Can't find image " + pin + " for param-eq ", "GetParamEQAttribute", 1119);
        eq->mHasPinImage = true;
    }
    eq->UpdateCurve();
    eq->RegisterForMidiAssignment(*eq, shared);
    return eq;
}

DeprecatedParamEQ::DeprecatedParamEQ(const std::string& name, IParameterControllerGenerator* generator,
                                     const std::vector<uint32_t>& paramIds)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mGesture(*this, *this)
{
}

DeprecatedParamEQ::~DeprecatedParamEQ() { mGesture.End(); }

void DeprecatedParamEQ::ReadBands()
{
    // An entry without a parameter keeps the value it has (the initial one at first).
    auto read = [this](int at, float& value) {
        if (at < 0)
            return;
        if (auto* controller = GetParamControllerAt(at))
        {
            const float v = controller->GetValue();
            if (std::isfinite(v))
                value = v;
        }
    };
    for (int band = 0; band < 4; ++band)
    {
        const auto i = static_cast<std::size_t>(band);
        read(kFrequencyAt[band], mBands.frequency[i]);
        read(kGainAt[band], mBands.gain[i]);
        read(kQAt[band], mBands.q[i]);
        float on = static_cast<float>(mBands.on[i]);
        read(kSwitchAt[band], on);
        mBands.on[i] = static_cast<int>(std::ceil(on)) != 0 ? 1 : 0;
    }
}

void DeprecatedParamEQ::UpdateCurve()
{
    ReadBands();
    mFilters = FiltersOf(mBands, mMinFreq, mMaxFreq);
    BuildCurvePaths();
    repaint();
}

void DeprecatedParamEQ::UpdateViewFromModel(uint32_t) { UpdateCurve(); }

void DeprecatedParamEQ::UpdateAfterChildrenLoading()
{
    mHeightAtLoad = getHeight();
    mPinImageHeight = mHasPinImage ? GetImage("pin-image").getHeight() : 0;
}

void DeprecatedParamEQ::UpdateLayout() { UpdateCurve(); }

float DeprecatedParamEQ::GetXFromBandValue(int band, float value) const
{
    const float f = BandFrequency(value, band, mBands, mMinFreq, mMaxFreq);
    return std::floor(static_cast<float>(mLeft) +
                      static_cast<float>(PlotWidth()) * std::log(f / static_cast<float>(mMinFreq)) /
                          static_cast<float>(std::log(Ratio())));
}

float DeprecatedParamEQ::GetBandValueFromX(int band, float x) const
{
    if (PlotWidth() <= 0)
        return 0.0f;
    const double f = mMinFreq * std::pow(Ratio(), (std::trunc(x) - mLeft) / static_cast<double>(PlotWidth()));
    return BandValueFromFrequency(static_cast<float>(f), band, mBands, mMinFreq, mMaxFreq);
}

float DeprecatedParamEQ::YOfLevel(double db) const
{
    const double h = getHeight();
    const double y = h - mBottom - (40.0 + db) * PlotHeight() / 80.0;
    return static_cast<float>(std::clamp(y, static_cast<double>(mTop), static_cast<double>(mTop + std::max(0, PlotHeight()))));
}

void DeprecatedParamEQ::BuildCurvePaths()
{
    mCurvePath.clear();
    mFillPath.clear();
    mFillPath.setUsingNonZeroWinding(true);
    const int pw = PlotWidth();
    const float w = static_cast<float>(getWidth());
    const float halfPlot = static_cast<float>(PlotHeight()) / 2.0f;
    if (pw <= 0 || getHeight() <= 0)
        return;
    const std::vector<double> levels = FirstGenerationEQCurveLevels(mBands, mMinFreq, mMaxFreq, pw);
    mCurvePath.startNewSubPath(static_cast<float>(mLeft), YOfLevel(Level(mFilters, mBands.on, mMinFreq)));
    mFillPath.startNewSubPath(0.0f, halfPlot);
    if (!levels.empty())
        mFillPath.lineTo(0.0f, YOfLevel(levels.front()));
    for (std::size_t i = 0; i < levels.size(); ++i)
    {
        const float x = static_cast<float>(mLeft + 1 + static_cast<int>(i));
        const float y = YOfLevel(levels[i]);
        mCurvePath.lineTo(x, y);
        mFillPath.lineTo(x, y);
    }
    if (!levels.empty())
        mFillPath.lineTo(w, YOfLevel(levels.back()));
    mFillPath.lineTo(w, halfPlot);
    mFillPath.closeSubPath();
}

void DeprecatedParamEQ::PaintContent(juce::Graphics& g)
{
    const int width = getWidth();
    const int height = getHeight();
    const int pw = PlotWidth();
    const int ph = PlotHeight();
    const int xR = mLeft + pw;
    const float scale = mHeightAtLoad > 0 ? static_cast<float>(height) / static_cast<float>(mHeightAtLoad) : 1.0f;
    if (mDrawGrid)
    {
        g.setFont(juce::Font(8.0f));
        const int h = (mLeft - 2) / 2;
        if (mFreqLines >= 0)
        {
            g.setColour(mColour);
            g.drawText(FirstGenerationEQ::FormatAxisValue(static_cast<float>(mMinFreq)) + "Hz", mLeft - h, height - 8,
                       mLeft - 2, 8, juce::Justification::centred, false);
            for (int i = 1; i <= mFreqLines; ++i)
            {
                const int x = static_cast<int>(std::floor(mLeft + static_cast<double>(pw) * i / mFreqLines));
                const double f = mMinFreq * std::pow(Ratio(), static_cast<double>(i) / mFreqLines);
                if (i < mFreqLines)
                {
                    g.setColour(mGridColour);
                    g.drawLine(static_cast<float>(x), static_cast<float>(mTop), static_cast<float>(x),
                               static_cast<float>(height - mBottom));
                    g.setColour(mColour);
                    g.drawText(FirstGenerationEQ::FormatAxisValue(static_cast<float>(f)), x - 3 - h, height - 8,
                               mLeft - 2, 8, juce::Justification::centred, false);
                }
                else
                {
                    g.setColour(mColour);
                    g.drawText(FirstGenerationEQ::FormatAxisValue(static_cast<float>(mMaxFreq)), x - 12 - h,
                               height - 8, mRight + mLeft - 2, 8, juce::Justification::centred, false);
                }
            }
        }
        if (mDbLines >= 0)
        {
            // "dB-lines" 0 draws the 0 dB label alone (no step to divide 40 dB by).
            const int step = mDbLines > 0 ? 40 / mDbLines : 0;
            for (int i = -mDbLines; i <= mDbLines; ++i)
            {
                const int y = static_cast<int>(
                    std::floor((height - mBottom) - (40.0 + static_cast<double>(i * step)) * ph / 80.0) + 0.5);
                if (i > -mDbLines && i < mDbLines)
                {
                    g.setColour(i == 0 ? mColour : mGridColour);
                    g.drawLine(static_cast<float>(mLeft), static_cast<float>(y), static_cast<float>(xR - 1),
                               static_cast<float>(y));
                }
                g.setColour(mColour);
                const float label = mDbLines > 0 ? 40.0f * static_cast<float>(i) / static_cast<float>(mDbLines) : 0.0f;
                g.drawText(FirstGenerationEQ::FormatAxisValue(label) + " db", 0, y - 4, mLeft - 4, 8,
                           juce::Justification::centred, false);
            }
        }
        g.setColour(mColour);
        g.drawRoundedRectangle(static_cast<float>(mLeft), static_cast<float>(mTop), static_cast<float>(xR - mLeft) - 1.5f,
                               static_cast<float>(ph - 1), 4.0f, 2.0f);
    }
    if (mDrawGlow)
        EnvelopeDrawing::DrawGlowingPath(*this, g, mCurvePath, mColour, 3.0f * scale, 30.0f * scale);
    else
    {
        g.setColour(mColour);
        g.strokePath(mCurvePath, juce::PathStrokeType(3.0f * scale, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
    const juce::Colour c = mForegroundColour;
    const juce::Colour half = c.withAlpha(static_cast<uint8_t>(std::min(255, static_cast<int>(std::lround(c.getAlpha() / 2.0)))));
    if (!mFillPath.isEmpty())
    {
        juce::ColourGradient gradient(half, 0.0f, 0.75f * static_cast<float>(height), half, 0.0f,
                                      0.25f * static_cast<float>(height), false);
        gradient.addColour(0.5, c.withAlpha(static_cast<uint8_t>(0)));
        g.setGradientFill(gradient);
        g.fillPath(mFillPath);
    }
    g.setColour(mColour);
    for (int band = 0; band < 4; ++band)
    {
        const auto i = static_cast<std::size_t>(band);
        if (mBands.on[i] == 0)
            continue;
        const int x = static_cast<int>(GetXFromBandValue(band, mBands.frequency[i]));
        const int y = mTop + static_cast<int>((1.0f - mBands.gain[i]) * static_cast<float>(ph));
        if (mHasPinImage)
        {
            const int o = mHeightAtLoad > 0 ? height * mPinImageHeight / mHeightAtLoad : mPinImageHeight;
            g.drawImage(GetImage("pin-image"), juce::Rectangle<float>(static_cast<float>(x - o / 2),
                                                                      static_cast<float>(y - o / 2),
                                                                      static_cast<float>(o), static_cast<float>(o)));
        }
        else
        {
            const int ps = mPointSize;
            g.fillEllipse(static_cast<float>(x - ps / 2), static_cast<float>(y - ps / 2), static_cast<float>(ps),
                          static_cast<float>(ps));
            g.drawText(juce::String(band + 1), x - ps / 2, y + ps / 2 + 2, ps, 10, juce::Justification::centred, true);
        }
    }
    juce::ignoreUnused(width);
}

std::vector<uint32_t> DeprecatedParamEQ::BandParams(int band) const
{
    std::vector<uint32_t> ids {GetParamIdFromIdx(kFrequencyAt[band]), GetParamIdFromIdx(kGainAt[band])};
    if (kQAt[band] >= 0)
        ids.push_back(GetParamIdFromIdx(kQAt[band]));
    return ids;
}

void DeprecatedParamEQ::mouseDown(const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;
    mGesture.End();
    mPickedBand = -1;
    const int mx = e.getPosition().x;
    const int my = e.getPosition().y;
    const int ph = PlotHeight();
    float best = 100000.0f;
    int candidate = -1;
    for (int band = 0; band < 4; ++band)
    {
        const auto i = static_cast<std::size_t>(band);
        const float dx = GetXFromBandValue(band, mBands.frequency[i]) - static_cast<float>(mx);
        const float dy = (1.0f - mBands.gain[i]) * static_cast<float>(ph) + static_cast<float>(mTop - my);
        const float d2 = dx * dx + dy * dy;
        if (mBands.on[i] != 0 && d2 < best)
        {
            best = d2;
            candidate = band;
        }
    }
    float limit = 3.0f * static_cast<float>(mPointSize);
    if (mHasPinImage)
    {
        const float scale = mHeightAtLoad > 0 ? 1.0f / static_cast<float>(mHeightAtLoad) : 0.0f;
        const float r = static_cast<float>(getHeight()) * 0.5f * static_cast<float>(mPinImageHeight) * scale;
        limit = std::trunc(r * r);
    }
    if (candidate >= 0 && best <= limit)
    {
        mPickedBand = candidate;
        mDownY = my;
        mGesture.Begin(BandParams(candidate));
        mQAtDragStart = mBands.q[static_cast<std::size_t>(candidate)];
        ApplyDrag(e, true);
        UpdateCurve();
    }
    SmartComponent::mouseDown(e);
}

void DeprecatedParamEQ::ApplyDrag(const juce::MouseEvent& e, bool first)
{
    const int band = mPickedBand;
    if (band < 0)
        return;
    const int ph = PlotHeight();
    if (ph <= 0)
        return;
    auto write = [this](int at, float value) {
        const uint32_t id = GetParamIdFromIdx(at);
        if (id != kNoParam)
            SetParamValue(id, true, std::clamp(value, 0.0f, 1.0f));
    };
    const bool qDrag = e.mods.isRightButtonDown() || e.mods.isCtrlDown();
    if (!qDrag)
    {
        const float frequency = std::clamp(GetBandValueFromX(band, static_cast<float>(e.getPosition().x)), 0.0f, 1.0f);
        const float gain = 1.0f - static_cast<float>(e.getPosition().y - mTop) / static_cast<float>(ph);
        write(kFrequencyAt[band], frequency);
        write(kGainAt[band], gain);
    }
    else if (kQAt[band] >= 0)
    {
        const float d = static_cast<float>(e.getPosition().y - mDownY);
        const float t = first ? 0.0f : std::clamp(d / static_cast<float>(ph), -1.0f, 1.0f);
        write(kQAt[band], mQAtDragStart - t);
    }
}

void DeprecatedParamEQ::mouseDrag(const juce::MouseEvent& e)
{
    if (mPickedBand >= 0 && mGesture.IsOpen())
    {
        ApplyDrag(e, false);
        UpdateCurve();
    }
    SmartComponent::mouseDrag(e);
}

void DeprecatedParamEQ::mouseUp(const juce::MouseEvent& e)
{
    if (mPickedBand >= 0)
    {
        mGesture.End();
        mPickedBand = -1;
    }
    SmartComponent::mouseUp(e);
}

} // namespace Korvane::JuceKorvaneLib
