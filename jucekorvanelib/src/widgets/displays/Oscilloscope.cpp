#include "widgets/displays/Oscilloscope.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "widgets/displays/DisplayGL.h"
#include "widgets/displays/DisplayNames.h"

#include <CException.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
constexpr int kTickMs = 20;
constexpr int kInitPollMs = 100;
constexpr float kLongestPeriod = 0.08f;
/// A tick never takes more than this much of a stream at once (a long stall): the buffer is
/// bounded, and the widget catches up from the newest values.
constexpr double kLongestTickSeconds = 0.5;

/// Removes every later period that divides an earlier one exactly; false once one is left.
bool RemoveDivisors(std::vector<float>& periods)
{
    for (std::size_t i = 0; i < periods.size(); ++i)
        for (std::size_t j = i + 1; j < periods.size();)
        {
            if (std::fmod(periods[i], periods[j]) == 0.0f)
            {
                periods.erase(periods.begin() + static_cast<std::ptrdiff_t>(j));
                if (periods.size() == 1)
                    return false;
            }
            else
                ++j;
        }
    return periods.size() > 1;
}

/// The 4-point, 5th-order interpolation of y(-1) … y(2) at t in [0, 1).
float Interpolate(float ym1, float y0, float y1, float y2, float t)
{
    const float c1 = (y1 - ym1) * 0.5f;
    const float c2 = (ym1 + y1) * 0.5f - y0;
    const float c3 = 4.5f * (y1 - y0) - 1.5f * (y2 - ym1);
    const float c4 = 2.5f * (y2 - ym1) - 7.5f * (y1 - y0);
    const float c5 = 3.0f * (y1 - y0) - (y2 - ym1);
    return ((((c5 * t + c4) * t + c3) * t + c2) * t + c1) * t + y0;
}

std::string Fixed(float value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%f", static_cast<double>(value));
    return text;
}
} // namespace

float OscilloscopePeriod(const std::vector<float>& frequencies, float fallback)
{
    std::vector<float> periods;
    for (const float f : frequencies)
        if (std::isfinite(f) && f > 0.0f)
            periods.push_back(1.0f / f);
    if (periods.empty())
        return fallback;
    std::sort(periods.begin(), periods.end(), std::greater<float>());
    while (RemoveDivisors(periods))
    {
        const float r = periods[0];
        const auto dist = [r](float x) {
            const float m = std::fmod(r, x);
            return m < x / 2.0f ? m : x - m;
        };
        std::sort(periods.begin() + 1, periods.end(), [&dist](float a, float b) {
            const float da = dist(a);
            const float db = dist(b);
            return da != db ? da > db : a > b;
        });
        const float p = periods[1];
        const float d = dist(p);
        const float k = std::max(0.0f, std::ceil((d - 0.05f * r) / (0.05f * p)));
        periods.erase(periods.begin(), periods.begin() + 2);
        periods.insert(periods.begin(), r + k * p);
    }
    return std::min(periods[0], kLongestPeriod);
}

void Oscilloscope::Register()
{
    ComponentFactory::AddComponent(DisplayNames::kOscilloscopeElement,
                                   [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
                                       return Create(c.node, c.title, c.shared);
                                   });
}

namespace
{
/// The oscilloscope of either kind from its node: a stream and a frequencies parameter, then the
/// optional vertical "zoom".
template <typename Scope>
std::unique_ptr<Scope> CreateOscilloscopeOfKind(const rapidxml::xml_node<char>& node, const std::string& name,
                                                SShared& shared)
{
    const SParameterAttribute params = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    if (params.ids.size() < 2)
        KORVANE_THROW("[Oscilloscope] " + name + ": a stream parameter and a frequencies parameter are needed.");
    auto scope = std::make_unique<Scope>(name, shared.mGenerator, params.ids);
    if (const auto* zoom = node.first_attribute(EnvelopeWidgetNames::Oscilloscope::kZoom.data(),
                                                EnvelopeWidgetNames::Oscilloscope::kZoom.size()))
        scope->SetZoom(std::strtof(zoom->value(), nullptr));
    return scope;
}
} // namespace

std::unique_ptr<Oscilloscope> Oscilloscope::Create(const Node& node, const std::string& name, SShared& shared)
{
    return CreateOscilloscopeOfKind<Oscilloscope>(node, name, shared);
}

Oscilloscope::Oscilloscope(const std::string& name, IParameterControllerGenerator* generator,
                           const std::vector<uint32_t>& paramIds)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mIds(paramIds), mInitTimer(*this)
{
    SetTextColour(juce::Colour(0xFFAAAAAAu));
    IParameterController* frequencies = mIds.size() > 1 ? GetParamController(mIds[1]) : nullptr;
    if (frequencies == nullptr || !frequencies->IsDataParameter())
        KORVANE_THROW("[Oscilloscope] Paremeter used for frequencies data is not a data.");
    mFrequencies.assign(frequencies->GetData().second / sizeof(float), 0.0f);
}

Oscilloscope::~Oscilloscope()
{
    stopTimer();
    mInitTimer.stopTimer();
    ReleaseLifeToken();
    DisconnectAll();
}

void Oscilloscope::SetSamplesPerPeriod()
{
    // At least one sample: below 50 Hz of stream rate 0.02 s would hold none.
    mSamplesPerPeriod = std::max(1, static_cast<int>(std::floor(mPeriod * mSampleRate)));
    mMinimumBuffer = 2 * static_cast<int64_t>(mSamplesPerPeriod) + 4;
}

void Oscilloscope::UpdateAfterChildrenLoading()
{
    mInitTimer.startTimer(kInitPollMs);
    mPeriod = 0.02f;
    SetSamplesPerPeriod();
    UpdateViewFromModel(mIds[1]);
    UpdateViewFromModel(mIds[0]);
}

void Oscilloscope::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    mDisplayPoints.assign(static_cast<std::size_t>(std::max(0, getWidth())), 0.0f);
}

void Oscilloscope::SetShown(bool shown)
{
    if (shown)
        mForceRedraw = true;
    SmartComponent::SetShown(shown);
}

void Oscilloscope::InitTimer::timerCallback()
{
    if (mOwner.mStream != nullptr)
    {
        stopTimer();
        return;
    }
    mOwner.UpdateViewFromModel(mOwner.mIds[0]);
}

void Oscilloscope::UpdateViewFromModel(uint32_t paramId)
{
    if (mIds.size() > 1 && paramId == mIds[1])
    {
        IParameterController* controller = GetParamController(paramId);
        const auto [data, size] = controller != nullptr ? controller->GetData() : std::pair<const void*, std::size_t> {};
        if (data != nullptr)
            std::memcpy(mFrequencies.data(), data, std::min(size, mFrequencies.size() * sizeof(float)));
        mFrequenciesChanged = true;
        return;
    }
    if (mIds.empty() || paramId != mIds[0])
        return;
    stopTimer();
    std::shared_ptr<IValueStream> stream = Displays::FindStream(mGenerator, paramId);
    if (stream == nullptr)
        return;
    mStream = std::move(stream);
    if (const float rate = mStream->GetSampleRate(); rate > 0.0f)
    {
        mSampleRate = rate;
        mBuffer.clear();
        mPeriod = OscilloscopePeriod(mFrequencies, mPeriod > 0.0f ? mPeriod : 0.02f);
        SetSamplesPerPeriod();
        mSearchStart = 0;
    }
    mLastRead = std::chrono::steady_clock::now();
    startTimer(kTickMs);
}

void Oscilloscope::timerCallback()
{
    const auto now = std::chrono::steady_clock::now();
    // Nanoseconds in 64 bits: a long pause without a tick cannot wrap into a negative count.
    const int64_t elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - mLastRead).count();
    if (elapsed <= 0)
        return;
    mLastRead = now;
    Process(static_cast<double>(elapsed) * 1e-9);
}

void Oscilloscope::Process(double elapsedSeconds)
{
    const auto period = static_cast<std::size_t>(mSamplesPerPeriod);
    if (mConsumePending)
    {
        const auto drop = std::min<std::size_t>(
            mBuffer.size(), static_cast<std::size_t>(std::max<int64_t>(
                                mSamplesThisTick, static_cast<int64_t>(mTriggerPosition) + mSamplesPerPeriod)));
        mBuffer.erase(mBuffer.begin(), mBuffer.begin() + static_cast<std::ptrdiff_t>(drop));
        mConsumePending = false;
    }
    if (mFrequenciesChanged && isShowing())
    {
        mPeriod = OscilloscopePeriod(mFrequencies, mPeriod);
        SetSamplesPerPeriod();
        mSearchStart = 0;
        mFrequenciesChanged = false;
    }
    // A ring sized again for another rate: follow it.
    if (mStream != nullptr)
        if (const float rate = mStream->GetSampleRate(); rate > 0.0f && rate != mSampleRate)
        {
            mSampleRate = rate;
            mBuffer.clear();
            SetSamplesPerPeriod();
            mSearchStart = 0;
        }
    if (mStream != nullptr && elapsedSeconds > 0.0)
    {
        const double seconds = std::min(elapsedSeconds, kLongestTickSeconds);
        mSamplesThisTick = static_cast<int64_t>(seconds * static_cast<double>(mSampleRate));
        const std::size_t available = mStream->GetAvailable();
        if (available > 0)
        {
            // Everything the ring holds, not the tick's share of the clock: a reader paced by the
            // clock never takes back what it fell behind (a ring filled before the editor opened,
            // a late tick), so the ring would stay full, the picture late, and the audio side would
            // cut a piece out of the signal with every block that no longer fits.
            const auto n = std::min<std::size_t>(
                available, static_cast<std::size_t>(kLongestTickSeconds * static_cast<double>(mSampleRate)));
            mScratch.resize(n);
            const std::size_t taken = mStream->Pop(mScratch.data(), n);
            mBuffer.insert(mBuffer.end(), mScratch.begin(), mScratch.begin() + static_cast<std::ptrdiff_t>(taken));
            mSamplesThisTick = static_cast<int64_t>(taken);
        }
    }
    if (static_cast<int64_t>(mBuffer.size()) <= mMinimumBuffer)
        return;
    const bool silent = std::all_of(mBuffer.begin(), mBuffer.end(), [](float v) { return !(v != 0.0f); });
    if (!isShowing())
    {
        mLastSilent = silent;
        mConsumePending = true;
        return;
    }
    const auto [lowest, highest] = std::minmax_element(mBuffer.begin(), mBuffer.end());
    const float mn = *lowest;
    const float mx = *highest;
    const bool straddles = (mn < -0.001f && mx >= 0.001f) || (mn >= -0.001f && mx < 0.001f);
    const float level = straddles ? 0.0f : mn + (mx - mn) * 0.5f;
    const std::size_t length = mBuffer.size();
    const auto crossing = [&](std::size_t i) {
        return level >= 0.0f ? mBuffer[i] < level && level <= mBuffer[i + 1]
                             : mBuffer[i] > level && level >= mBuffer[i + 1];
    };
    // The search starts at the second sample at the earliest: the interpolation of the first
    // column reads the sample before the crossing, and a crossing at the buffer's first sample
    // would draw that column's neighbourhood against a zero, so that one and the same periodic
    // signal gave two pictures, depending on where its crossing fell in the buffer.
    const uint64_t searchStart = std::max<uint64_t>(mSearchStart, 1);
    std::size_t i = 0;
    if (searchStart < length - 1)
    {
        i = static_cast<std::size_t>(searchStart);
        while (i < length - 1 && !crossing(i))
            ++i;
        if (i >= length - 1)
            i = 0;
    }
    mTriggerPosition = crossing(i) ? static_cast<float>(i)
                                         + std::fabs(level - mBuffer[i]) / (mBuffer[i + 1] - mBuffer[i])
                                   : 0.0f;
    if (mTriggerPosition + static_cast<float>(period) > static_cast<float>(length))
        return;
    const auto block = static_cast<uint64_t>(std::max<int64_t>(0, mSamplesThisTick));
    if (block > period)
    {
        const double start = std::ceil(static_cast<double>(block) / static_cast<double>(period)) * static_cast<double>(period)
                           + static_cast<double>(mTriggerPosition) - static_cast<double>(block);
        mSearchStart = static_cast<uint64_t>(std::max(0.0, std::floor(start))) % period;
    }
    else
        mSearchStart = 0;
    if (!(silent && mLastSilent && !mForceRedraw))
    {
        const float end = mTriggerPosition + static_cast<float>(period);
        const auto sample = [&](long long k) {
            return k < 0 || static_cast<float>(k) >= end || static_cast<std::size_t>(k) >= length
                       ? 0.0f
                       : mBuffer[static_cast<std::size_t>(k)];
        };
        const float step = mDisplayPoints.empty() ? 0.0f : static_cast<float>(period) / static_cast<float>(mDisplayPoints.size());
        float x = mTriggerPosition;
        for (float& point : mDisplayPoints)
        {
            const auto m = static_cast<long long>(std::floor(x));
            const float t = x - static_cast<float>(m);
            point = Interpolate(sample(m - 1), sample(m), sample(m + 1), sample(m + 2), t);
            x += step;
        }
        RepaintPaintBounds();
        mForceRedraw = false;
    }
    mLastSilent = silent;
    mConsumePending = true;
}

void Oscilloscope::PaintContent(juce::Graphics& g)
{
    SmartComponent::PaintContent(g);
    g.setColour(GetTextColour());
    g.drawText("Sample rate : " + Fixed(mSampleRate) + " Hz", 10, 10, 300, 30, juce::Justification::topLeft, true);
    g.drawText("Period : " + Fixed(mPeriod) + " s", 10, 40, 300, 30, juce::Justification::topLeft, true);
    const int width = getWidth();
    if (width <= 0 || mDisplayPoints.empty())
        return;
    const int h = getHeight() / 2;
    juce::Path path;
    path.startNewSubPath(0.0f, static_cast<float>(h));
    for (int k = 0; k + 1 < width && static_cast<std::size_t>(k) < mDisplayPoints.size(); ++k)
    {
        const float y = std::trunc(mDisplayPoints[static_cast<std::size_t>(k)] * static_cast<float>(-h) * mZoom);
        path.lineTo(static_cast<float>(k), (std::isfinite(y) ? y : 0.0f) + static_cast<float>(h));
    }
    g.setColour(juce::Colour(0xFF21DD98u));
    g.strokePath(path, juce::PathStrokeType(2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

// ----- The OpenGL oscilloscope -----

OscilloscopeBands BuildOscilloscopeBands(const std::vector<float>& points, int width, int height, float lineHalf,
                                         float zoom)
{
    OscilloscopeBands bands;
    const float q = static_cast<float>(height / 2);
    const float gain = zoom * q;
    const int chunk = width / 15;
    const int halfChunk = width / 30;
    bands.upperGlow = {{0.0f, 1.3f * q}};
    bands.lowerGlow = {{0.0f, 0.7f * q}};
    bands.glowCentre = {{0.0f, q}};
    bands.upperHalo = {{0.0f, 1.1f * q}};
    bands.lowerHalo = {{0.0f, 0.9f * q}};
    bands.line = {{0.0f, q}};
    bands.upperEdge = {{0.0f, q + lineHalf}};
    bands.lowerEdge = {{0.0f, q - lineHalf}};
    const auto columns = static_cast<std::size_t>(std::max(0, width));
    for (auto* path : {&bands.upperHalo, &bands.lowerHalo, &bands.line, &bands.upperEdge, &bands.lowerEdge})
        path->reserve(columns);
    const auto at = [&](int i) {
        const float v = static_cast<std::size_t>(i) < points.size() ? points[static_cast<std::size_t>(i)] : 0.0f;
        return std::isfinite(v) ? v : 0.0f;
    };
    float lo = q;
    float hi = q;
    for (int i = 1; i <= width - 2; ++i)
    {
        const auto x = static_cast<float>(i);
        const float a = at(i) * gain + q;
        bands.upperHalo.emplace_back(x, a + 0.1f * q);
        bands.lowerHalo.emplace_back(x, a - 0.1f * q);
        bands.line.emplace_back(x, a);
        const float slope = at(i + 1) * gain - at(i) * gain;
        const float scale = lineHalf / std::sqrt(1.0f + slope * slope);
        bands.upperEdge.emplace_back(x - slope * scale, a + scale);
        bands.lowerEdge.emplace_back(x + slope * scale, a - scale);
        if (a < lo)
            lo = a;
        else if (a > hi)
            hi = a;
        // A chunk length of 0 (widths below 15) leaves the glow to its closing point.
        if (chunk > 0 && i % chunk == chunk - 1)
        {
            const int g = i - halfChunk;
            bands.upperGlow.emplace_back(static_cast<float>(g), hi + 0.3f * q);
            bands.lowerGlow.emplace_back(static_cast<float>(g), lo - 0.3f * q);
            bands.glowCentre.emplace_back(static_cast<float>(g), at(g) * q * zoom + q);
            lo = hi = a;
        }
    }
    const auto last = static_cast<float>(width - 1);
    bands.upperGlow.emplace_back(last, hi + 0.3f * q);
    bands.lowerGlow.emplace_back(last, lo - 0.3f * q);
    bands.glowCentre.emplace_back(last, (lo + hi) * 0.5f);
    return bands;
}

void OpenGLOscilloscope::Register()
{
    ComponentFactory::AddComponent(DisplayNames::kOpenGLOscilloscopeElement,
                                   [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
                                       return Create(c.node, c.title, c.shared);
                                   });
}

std::unique_ptr<OpenGLOscilloscope> OpenGLOscilloscope::Create(const Node& node, const std::string& name,
                                                               SShared& shared)
{
    return CreateOscilloscopeOfKind<OpenGLOscilloscope>(node, name, shared);
}

OpenGLOscilloscope::OpenGLOscilloscope(const std::string& name, IParameterControllerGenerator* generator,
                                       const std::vector<uint32_t>& paramIds)
    : Oscilloscope(name, generator, paramIds)
{
    mOpenGLRendered = true;
}

float OpenGLOscilloscope::LineHalfThickness(float zoomFactor) { return std::max(3.4f * zoomFactor, 1.5f); }

void OpenGLOscilloscope::timerCallback()
{
    Oscilloscope::timerCallback();
    PublishFrame(false);
}

void OpenGLOscilloscope::UpdateLayout()
{
    Oscilloscope::UpdateLayout();
    PublishFrame(true);
}

void OpenGLOscilloscope::PublishFrame(bool always)
{
    const std::vector<float>& points = GetDisplayPoints();
    if (!always && points == mPublished)
        return;
    mPublished = points;
    OscilloscopeFrame frame;
    frame.width = getWidth();
    frame.height = getHeight();
    frame.zoomFactor = GetZoomFactor();
    frame.zoom = GetZoom();
    frame.points = points;
    mFrames.Publish(std::move(frame));
    TriggerGLRepaint();
}

void DrawOscilloscopeBands(ScreenPainter& painter, const OscilloscopeBands& bands, int width, int height)
{
    painter.SetProjection(static_cast<float>(width), 0.0f, static_cast<float>(height));
    // The colour runs from the edge line to the inner line across each quad.
    const auto band = [&painter](const std::vector<juce::Point<float>>& edge, juce::uint32 edgeColour,
                                 const std::vector<juce::Point<float>>& inner, juce::uint32 innerColour) {
        if (edge.size() < 2 || edge.size() != inner.size())
            return;
        painter.Begin(ScreenPrimitive::kQuads);
        for (std::size_t i = 0; i + 1 < edge.size(); ++i)
        {
            painter.SetColour(juce::Colour(edgeColour));
            painter.Vertex(edge[i + 1].x, edge[i + 1].y);
            painter.Vertex(edge[i].x, edge[i].y);
            painter.SetColour(juce::Colour(innerColour));
            painter.Vertex(inner[i].x, inner[i].y);
            painter.Vertex(inner[i + 1].x, inner[i + 1].y);
        }
        painter.End();
    };
    band(bands.upperGlow, 0x0046FFC6u, bands.glowCentre, 0x1446FFC6u);
    band(bands.lowerGlow, 0x0046FFC6u, bands.glowCentre, 0x1446FFC6u);
    band(bands.upperHalo, 0x0046FFC6u, bands.line, 0x3346FFC6u);
    band(bands.lowerHalo, 0x0046FFC6u, bands.line, 0x3346FFC6u);
    band(bands.upperEdge, 0x0D46FFC6u, bands.line, 0xFF46FFC6u);
    band(bands.lowerEdge, 0x0D46FFC6u, bands.line, 0xFF46FFC6u);
}

OscilloscopeBands OpenGLOscilloscope::BandsOf(const OscilloscopeFrame& frame)
{
    return BuildOscilloscopeBands(frame.points, frame.width, frame.height, LineHalfThickness(frame.zoomFactor),
                                  frame.zoom);
}

void OpenGLOscilloscope::PaintContent(juce::Graphics& g)
{
    SmartComponent::PaintContent(g);
    if (HasAttachedOpenGLContext())
        return;
    const OscilloscopeFrame frame = mFrames.Take();
    if (frame.width <= 0 || frame.height <= 0)
        return;
    const OscilloscopeBands bands = BandsOf(frame);
    GraphicsScreenPainter painter(g, getLocalBounds().toFloat());
    DrawOscilloscopeBands(painter, bands, frame.width, frame.height);
}

void OpenGLOscilloscope::RenderOpenGLWithinParentContext(juce::Point<int>)
{
    if (GetContext() == nullptr || juce::OpenGLContext::getCurrentContext() == nullptr)
        return;
    const OscilloscopeFrame frame = mFrames.Take();
    if (frame.width <= 0 || frame.height <= 0)
        return;
    const OscilloscopeBands bands = BandsOf(frame);
    Displays::ScopedWidgetProjection projection(static_cast<float>(frame.width), 0.0f,
                                                static_cast<float>(frame.height), -10.0f, 10.0f);
    OpenGLGraphicalUtility::GLScreenPainter painter(-10.0f, 10.0f);
    DrawOscilloscopeBands(painter, bands, frame.width, frame.height);
}

} // namespace Korvane::JuceKorvaneLib
