#include "widgets/samples/SampleWaveformViewer.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "graphics/OpenGLGraphicalUtility.h"
#include "widgets/WidgetGuard.h"
#include "widgets/samples/SampleGLState.h"
#include "widgets/samples/SampleWidgetNames.h"

#include <CLog.h>
#include <xml/XMLUtils.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace Korvane::JuceKorvaneLib
{
namespace Names = SampleWidgetNames;

void PeakPyramid::Build(const std::vector<float>& frames)
{
    mLow.clear();
    mHigh.clear();
    const float* lows = frames.data();
    const float* highs = frames.data();
    std::size_t count = frames.size();
    while (count > kFan)
    {
        const std::size_t blocks = (count + kFan - 1) / kFan;
        std::vector<float> low(blocks), high(blocks);
        for (std::size_t j = 0; j < blocks; ++j)
        {
            const std::size_t end = std::min(count, (j + 1) * kFan);
            float l = lows[j * kFan], h = highs[j * kFan];
            for (std::size_t k = j * kFan + 1; k < end; ++k)
            {
                l = std::min(l, lows[k]);
                h = std::max(h, highs[k]);
            }
            low[j] = l;
            high[j] = h;
        }
        mLow.push_back(std::move(low));
        mHigh.push_back(std::move(high));
        lows = mLow.back().data();
        highs = mHigh.back().data();
        count = blocks;
    }
}

std::pair<float, float> PeakPyramid::Range(const std::vector<float>& frames, std::size_t first, std::size_t last) const
{
    float low = frames[first], high = frames[first];
    const float* lows = frames.data();
    const float* highs = frames.data();
    const auto take = [&](std::size_t i) {
        low = std::min(low, lows[i]);
        high = std::max(high, highs[i]);
    };
    for (std::size_t level = 0;; ++level)
    {
        if (level == mLow.size())
        {
            for (std::size_t i = first; i < last; ++i)
                take(i);
            break;
        }
        // The entries before the first whole block and after the last one are taken here; the
        // whole blocks between them are taken one level up.
        const std::size_t up = std::min(last, (first + kFan - 1) / kFan * kFan);
        const std::size_t down = std::max(up, last / kFan * kFan);
        for (std::size_t i = first; i < up; ++i)
            take(i);
        for (std::size_t i = down; i < last; ++i)
            take(i);
        if (up == down)
            break;
        first = up / kFan;
        last = down / kFan;
        lows = mLow[level].data();
        highs = mHigh[level].data();
    }
    return {low, high};
}

SampleWaveformViewer::SampleWaveformViewer(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                           uint32_t paramId)
    : SmartComponent(name), IViewControlled(generator, {paramId}, this)
{
    mOpenGLRendered = true;
    RegisterSignal(Names::kZoomChanged, DeclarativeUI::e_void_double_double, &mZoomChanged);
    RegisterSignal(Names::kLengthChanged, DeclarativeUI::e_void_double, &mLengthChanged);
    RegisterSignal(Names::kSampleLength, DeclarativeUI::e_void_int, &mSampleLength);
    RegisterSignal(Names::kSampleLengthAndSR, DeclarativeUI::e_void_double_double, &mSampleLengthAndSR);
    RegisterSignal(Names::kEmptySample, DeclarativeUI::e_void_int, &mEmptySample);
    RegisterSignal(Names::kClickOnEmptyWaveform, DeclarativeUI::e_void_void, &mClickOnEmptyWaveform);
    RegisterSlot<void(double, double)>(Names::kNewZoom, DeclarativeUI::e_void_double_double,
                                       [this](double length, double start) { SetZoom(length, start); });
}

SampleWaveformViewer::~SampleWaveformViewer()
{
    stopTimer(kLoadTimer);
    stopTimer(kAnimationTimer);
    mFile.close();
}

std::unique_ptr<SampleWaveformViewer> SampleWaveformViewer::Create(const rapidxml::xml_node<char>& node,
                                                                   const std::string& name, DeclarativeUI::SShared& shared)
{
    const auto parameters = DeclarativeUI::ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    auto viewer = std::make_unique<SampleWaveformViewer>(name, shared.mGenerator, parameters.id);
    const auto* style = DeclarativeUI::UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    if (const auto* colour = XMLUtils::FindAttributeWithFallback(Names::kCurveColor, &node, style))
        viewer->mCurveColour = AColour::GetColourFromAttribute(colour, shared);
    if (const auto* colour = XMLUtils::FindAttributeWithFallback(Names::kGlowColor, &node, style))
        viewer->mGlowColour = AColour::GetColourFromAttribute(colour, shared);
    return viewer;
}

void SampleWaveformViewer::UpdateViewFromModel(uint32_t paramId)
{
    auto* controller = GetParamController(paramId);
    if (controller == nullptr)
        return;
    const auto [data, size] = controller->GetData();
    // Writers end the path with a zero byte (or leave the block zero-filled): the text stops there.
    const char* bytes = static_cast<const char*>(data);
    mPath = bytes != nullptr ? std::string(bytes, strnlen(bytes, size)) : std::string();
    mEmptySample(mPath.empty() ? 1 : 0);
    if (!isTimerRunning(kLoadTimer))
        startTimer(kLoadTimer, 1);
}

void SampleWaveformViewer::timerCallback(int timerId)
{
    RunWidgetGuarded("sample waveform viewer", GetComponentName(), "timer", [&] {
        if (timerId == kLoadTimer)
        {
            stopTimer(kLoadTimer);
            if (std::filesystem::path(mPath) == std::filesystem::path(mLastLoadedPath) && !mLastLoadedPath.empty())
                return;
            mLastLoadedPath = mPath;
            if (!LoadSampleFile(mPath))
            {
                UpdateDisplayData();
                return;
            }
            mZoomAnnouncement = true;
            mProgress = -0.1f;
            if (!isTimerRunning(kAnimationTimer))
                startTimer(kAnimationTimer, 33);
            RequestRender();
        }
        else if (timerId == kAnimationTimer)
        {
            const float c = 0.9f - mProgress;
            mAmplitude = 1.0f + c * (std::sin(3.1415927f * c) * 0.16666667f - c * c);
            mProgress += 0.1f;
            if (mProgress >= 1.0f)
            {
                mAmplitude = 1.0f;
                stopTimer(kAnimationTimer);
            }
            {
                std::lock_guard<std::mutex> lock(mDrawLock);
                mDrawAmplitude = mAmplitude;
            }
            RequestRender();
        }
    });
}

bool SampleWaveformViewer::LoadSampleFile(const std::string& path)
{
    if (path.empty())
    {
        mSamples.clear();
        mPath.clear();
        mLength = 0.0;
        return false;
    }
    if (!mFile.open(path, SFM_READ) || !mFile.is_open() || mFile.info().channels >= 3)
    {
        const std::string error = mFile.info().channels >= 3 ? std::to_string(mFile.info().channels) + " channels"
                                                             : mFile.error_text();
        KLOG("internal", kLogError, "Failed to read file ", path, " with error: ", error);
        mFile.close();
        mSamples.clear();
        mLength = 0.0;
        return false;
    }
    if (mFile.info().frames < 0)
    {
        mFile.close();
        mSamples.clear();
        mPath.clear();
        return false;
    }
    std::vector<float> samples;
    const bool read = mFile.read_channels(samples, samples, 0);
    mSampleRate = mFile.info().samplerate;
    mFile.close();
    if (!read && samples.empty())
    {
        KLOG("internal", kLogError, "Failed to read file ", path, " with error: too long or unreadable");
        mSamples.clear();
        mLength = 0.0;
        return false;
    }
    mSamples = std::move(samples);
    mPeaks.Build(mSamples);
    mLength = read ? static_cast<double>(mSamples.size()) : 0.0;
    mZoomStart = 0.0;
    mZoomEnd = 1.0;
    mZoomAnnouncement = true;
    UpdateDisplayData();
    mZoomChanged(1.0, 0.0);
    EmitLengthSignals();
    return true;
}

void SampleWaveformViewer::EmitLengthSignals()
{
    mLengthChanged(mSampleRate != 0.0 ? mLength / mSampleRate : 0.0);
    mSampleLength(static_cast<int>(mLength));
    mSampleLengthAndSR(mLength, mSampleRate);
}

void SampleWaveformViewer::SetZoom(double length, double start)
{
    if (!(length == length) || !(start == start))
        return;
    mZoomStart = std::clamp(start, 0.0, 1.0);
    mZoomEnd = std::clamp(start + length, mZoomStart, 1.0);
    UpdateDisplayData();
}

void SampleWaveformViewer::UpdateDisplayData()
{
    SWaveformDisplay display;
    const int W = getWidth();
    const double N = static_cast<double>(mSamples.size());
    const double L = std::min(mLength, N);
    // Too narrow to draw anything (not laid out yet, hidden): no list is sized from the width.
    if (W >= 2 && N > 0.0 && L > 0.0)
    {
        const double S = mZoomStart * L;
        const double F = (mZoomEnd - mZoomStart) * L;
        if (F > W)
        {
            display.upper.assign(static_cast<std::size_t>(W - 1), 0.0f);
            display.lower.assign(static_cast<std::size_t>(W - 1), 0.0f);
            const double k = F / W;
            for (int i = 0; i < W - 1; ++i)
            {
                const double lo = std::max(S - 1.0 + i * k, 0.0);
                const double hi = std::min(S + (i + 1) * k, L - 1.0);
                if (hi < lo)
                    break;
                const auto a = static_cast<std::size_t>(std::min(lo, L - 1.0));
                const auto b = static_cast<std::size_t>(hi);
                const auto [low, high] = mPeaks.Range(mSamples, a, std::max(b, a + 1));
                display.upper[static_cast<std::size_t>(i)] = std::clamp(-high, -1.0f, 1.0f);
                display.lower[static_cast<std::size_t>(i)] = std::clamp(-low, -1.0f, 1.0f);
            }
        }
        else
        {
            display.lineMode = true;
            if (F > 1.0)
            {
                const double q = W / F;
                const double o = std::floor(F) - F;
                const auto first = static_cast<std::size_t>(L * mZoomStart);
                display.points.reserve(2 * static_cast<std::size_t>(std::ceil(F) + 2));
                for (std::size_t k = 0; first + k < mSamples.size(); ++k)
                {
                    const float v = std::clamp(mSamples[first + k], -1.0f, 1.0f);
                    const auto x = static_cast<float>((static_cast<double>(k) + o) * q);
                    display.points.push_back(x);
                    display.points.push_back(-v);
                    if (x >= static_cast<float>(W))
                        break;
                }
                if (display.points.size() >= 2 && display.points[display.points.size() - 2] < static_cast<float>(W))
                    display.points[display.points.size() - 2] = static_cast<float>(W + 1);
            }
            else
                display.points = {0.0f, 0.0f, static_cast<float>(W), 0.0f};
        }
    }
    {
        std::lock_guard<std::mutex> lock(mDrawLock);
        mDisplay = std::move(display);
    }
    RequestRender();
}

SWaveformDisplay SampleWaveformViewer::GetDisplay() const
{
    std::lock_guard<std::mutex> lock(mDrawLock);
    return mDisplay;
}

void SampleWaveformViewer::RequestRender() { TriggerGLRepaint(); }

void SampleWaveformViewer::mouseDown(const juce::MouseEvent&)
{
    if (mPath.empty())
        mClickOnEmptyWaveform();
}

void SampleWaveformViewer::InitAfterAllGUILoaded()
{
    SmartComponent::InitAfterAllGUILoaded();
    EmitLengthSignals();
}

void SampleWaveformViewer::UpdateLayout()
{
    UpdateDisplayData();
}

void SampleWaveformViewer::RenderOpenGLWithinParentContext(juce::Point<int>)
{
    DrawWithSavedGLState([this] {
        const double W = getWidth(), H = getHeight();
        juce::gl::glOrtho(0.0, W - 1.0, H, 0.0, -(W - 1.0), 0.0);
        OpenGLGraphicalUtility::GLScreenPainter painter;
        DrawWaveform(painter, GetContext() != nullptr ? GetContext()->mRenderScale : 1.0f);
    });
}

void SampleWaveformViewer::PaintContent(juce::Graphics& g)
{
    SmartComponent::PaintContent(g);
    if (HasAttachedOpenGLContext())
        return;
    const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    GraphicsScreenPainter painter(g, getLocalBounds().toFloat());
    painter.SetProjection(W - 1.0f, H, 0.0f);
    DrawWaveform(painter, 1.0f);
}

void SampleWaveformViewer::DrawWaveform(ScreenPainter& painter, float pixelScale)
{
    SWaveformDisplay display;
    float amplitude = 1.0f;
    {
        std::lock_guard<std::mutex> lock(mDrawLock);
        display = mDisplay;
        amplitude = mDrawAmplitude;
    }
    const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    painter.SetLineSmoothing(true);
    const float w = 2.0f * pixelScale;
    const float h = H / 2.0f, m = 0.4f * H * amplitude, g = 0.05f * H * amplitude;
    const juce::Colour curve = mCurveColour;
    painter.SetLineWidth(w / 2.0f);
    painter.SetColour(curve.withAlpha(curve.getFloatAlpha() / 2.0f));
    painter.Begin(ScreenPrimitive::kLines);
    painter.Vertex(0.0f, h);
    painter.Vertex(W, h);
    painter.End();
    painter.SetLineWidth(w);
    painter.SetColour(curve);
    const bool columns = !display.lineMode && display.upper.size() == display.lower.size() && !display.upper.empty();
    painter.Begin(ScreenPrimitive::kLineStrip);
    if (display.lineMode && display.points.size() >= 4)
        for (std::size_t i = 0; i + 1 < display.points.size(); i += 2)
            painter.Vertex(display.points[i], display.points[i + 1] * m + h);
    else if (columns)
        for (std::size_t i = 0; i < display.upper.size(); ++i)
        {
            painter.Vertex(static_cast<float>(i), display.upper[i] * m + h - 1.0f);
            painter.Vertex(static_cast<float>(i), display.lower[i] * m + h + 1.0f);
        }
    painter.End();
    painter.SetLineSmoothing(false);
    const juce::Colour glow = mGlowColour;
    if (columns)
    {
        const juce::Colour lit = glow.withAlpha(26.0f / 255.0f);
        const juce::Colour clear = glow.withAlpha(0.0f);
        painter.Begin(ScreenPrimitive::kLines);
        for (std::size_t i = 0; i < display.upper.size(); ++i)
        {
            const float x = static_cast<float>(i), u = display.upper[i] * m + h - 1.0f,
                        l = display.lower[i] * m + h + 1.0f;
            painter.SetColour(lit);
            painter.Vertex(x, u);
            painter.SetColour(clear);
            painter.Vertex(x, u - g);
            painter.Vertex(x, l + g);
            painter.SetColour(lit);
            painter.Vertex(x, l);
        }
        painter.End();
    }
    // The announcement reaches the other widgets on the message thread.
    juce::MessageManager::callAsync([self = juce::Component::SafePointer<SampleWaveformViewer>(this)] {
        if (self == nullptr || !self->mZoomAnnouncement)
            return;
        self->mZoomAnnouncement = false;
        if (self->mZoomStart != self->mZoomEnd)
            self->mZoomChanged(self->mZoomEnd - self->mZoomStart, self->mZoomStart);
    });
}
} // namespace Korvane::JuceKorvaneLib
