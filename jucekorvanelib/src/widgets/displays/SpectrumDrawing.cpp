// The spectrum's grid and curves: the dB lines of a range, the geometry of a curve in each
// display mode, and the OpenGL frame drawn from the last snapshot.

#include "widgets/displays/DisplayGL.h"
#include "widgets/displays/Spectrum.h"

#include "graphics/OpenGLGraphicalUtility.h"

#include <algorithm>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace juce::gl;
namespace GLU = OpenGLGraphicalUtility;

SpectrumDbLines ComputeDbLines(float minimum, float maximum, int interval)
{
    SpectrumDbLines lines;
    const bool reset = maximum == Spectrum::kResetMaximum || minimum == Spectrum::kResetMinimum;
    lines.top = reset ? -180.0f : std::min(maximum, 36.0f);
    lines.bottom = reset ? -220.0f : std::max(minimum, -280.0f);
    const int step = std::max(1, interval);
    const int top = static_cast<int>(std::floor(lines.top));
    const int bottom = static_cast<int>(std::floor(lines.bottom));
    for (int v = top - top % step; v > bottom; v -= step)
        lines.values.push_back(v);
    return lines;
}

void BuildSpectrumCurveGeometry(const SpectrumFrame& frame, const SpectrumCurveFrame& curve,
                                SpectrumCurveGeometry& geometry)
{
    const std::size_t n = curve.levels.size();
    geometry.points.resize(n);
    geometry.alphas.resize(n);
    const float lo = frame.dbMinimum;
    const float hi = frame.dbMaximum;
    const float span = Displays::SafeSpan(lo, hi);
    const bool gradient = frame.mode == SpectrumMode::kGradient;
    for (std::size_t i = 0; i < n; ++i)
    {
        const float d = curve.levels[i];
        const float shown = frame.clip && hi >= lo ? std::clamp(d, lo, hi) : d;
        geometry.points[i] = {static_cast<float>(i), gradient ? d : (shown - lo) * frame.height / span};
        geometry.alphas[i] = d;
    }
    geometry.outline.clear();
    if (frame.mode == SpectrumMode::kPlainCurve || frame.mode == SpectrumMode::kCurveGradient
        || frame.mode == SpectrumMode::kPlainCurveOutlined)
    {
        for (const auto& p : geometry.points)
            GLU::AddVertex(geometry.outline, p);
        GLU::AddVertex(geometry.outline, {static_cast<float>(n), 0.0f});
        GLU::AddVertex(geometry.outline, {0.0f, 0.0f});
    }
    if (frame.mode == SpectrumMode::kGradient || frame.mode == SpectrumMode::kCurveGradient)
    {
        const float k = frame.alphaOrder;
        const float denominator = std::exp(k) - 1.0f;
        for (std::size_t i = 0; i < n; ++i)
        {
            float u = hi >= lo ? (std::clamp(curve.levels[i], lo, hi) - lo) / span : 0.0f;
            if (frame.expAlphaMapping && denominator != 0.0f)
                u = (std::exp(k * u) - 1.0f) / denominator;
            geometry.alphas[i] = u;
        }
    }
}

namespace
{
void DrawGradientBars(ScreenPainter& painter, const SpectrumCurveGeometry& geometry, juce::Colour colour, float height)
{
    for (std::size_t i = 0; i < geometry.alphas.size(); ++i)
    {
        painter.SetColour(Displays::WithAlphaTimes(colour, geometry.alphas[i]));
        painter.FillRect(static_cast<float>(i), 0.0f, static_cast<float>(i + 1), height);
    }
}

void FillCurve(ScreenPainter& painter, const SpectrumFrame& frame, const SpectrumCurveGeometry& geometry,
               juce::Colour colour)
{
    painter.FillWithStencil(geometry.outline, [&] {
        if (frame.fillPrettyAlpha)
            painter.FillVerticalGradient(0.0f, 0.0f, frame.width, frame.height, colour.withAlpha(static_cast<juce::uint8>(0)),
                                         colour);
        else
        {
            painter.SetColour(colour);
            painter.FillRect(0.0f, 0.0f, frame.width, frame.height);
        }
    }, ScreenPrimitive::kTriangleFan);
}
} // namespace

void DrawSpectrum(ScreenPainter& painter, const SpectrumFrame& frame, SpectrumCurveGeometry& geometry)
{
    if (frame.width <= 0.0f || frame.height <= 0.0f)
        return;
    const float t = frame.zoom;
    const float fh = frame.fontHeight;
    const float n = static_cast<float>(frame.points);
    painter.SetProjection(frame.width, 0.0f, frame.height);

    painter.SetColour(frame.gridColour);
    if (frame.mode != SpectrumMode::kGradient)
    {
        const float span = Displays::SafeSpan(frame.dbLines.bottom, frame.dbLines.top);
        const float left = frame.amplitudeLabels ? 3.2f * fh : 0.0f;
        for (const int v : frame.dbLines.values)
        {
            const float y = (static_cast<float>(v) - frame.dbLines.bottom) * frame.height / span;
            if (frame.height - y <= 1.1f * fh)
                continue;
            if (frame.flip)
                painter.FillRect(left, frame.height - y - t, n, frame.height - y);
            else
                painter.FillRect(left, y, n, y + t);
        }
    }
    if (frame.verticalLines)
    {
        const float b = frame.frequencyLabels ? fh : 0.0f;
        for (std::size_t i = 0; i < frame.linePositions.size(); ++i)
        {
            const float x = frame.linePositions[i];
            const float s = i < frame.lineShortening.size() ? frame.lineShortening[i] : 0.0f;
            if (frame.labelsOnTop)
                painter.FillRect(x, 0.0f, x + t, frame.height - s * b);
            else
                painter.FillRect(x, s * b, x + t, frame.height);
        }
        painter.SetColour(frame.boldColour);
        for (const float x : frame.labelPositions)
        {
            if (frame.labelsOnTop)
                painter.FillRect(x, 0.0f, x + 2.0f * t, frame.height - b);
            else
                painter.FillRect(x, b, x + 2.0f * t, frame.height);
        }
    }
    if (frame.flip)
        painter.SetProjection(frame.width, frame.height, 0.0f);

    for (const SpectrumCurveFrame& curve : frame.curves)
    {
        BuildSpectrumCurveGeometry(frame, curve, geometry);
        switch (frame.mode)
        {
        case SpectrumMode::kCurve:
            painter.DrawPolyline(geometry.points, frame.curveThickness * frame.zoom, curve.colour);
            break;
        case SpectrumMode::kGradient:
            DrawGradientBars(painter, geometry, curve.colour, frame.height);
            break;
        case SpectrumMode::kPlainCurve:
            FillCurve(painter, frame, geometry, curve.colour);
            break;
        case SpectrumMode::kCurveGradient:
            painter.FillWithStencil(geometry.outline, [&] { DrawGradientBars(painter, geometry, curve.colour, frame.height); },
                                    ScreenPrimitive::kTriangleFan);
            break;
        case SpectrumMode::kPlainCurveOutlined:
            FillCurve(painter, frame, geometry, curve.colour);
            painter.DrawPolyline(geometry.points, frame.curveThickness * frame.zoom, curve.outline);
            break;
        }
    }
}

void Spectrum::DrawPicture(ScreenPainter& painter, bool renderThread)
{
    DrawSpectrum(painter, mFrames.Take(), renderThread ? mGeometry : mPaintGeometry);
}

void Spectrum::RenderOpenGLWithinParentContext(juce::Point<int>)
{
    if (GetContext() == nullptr || juce::OpenGLContext::getCurrentContext() == nullptr)
        return;
    Displays::ScopedWidgetProjection projection(static_cast<float>(std::max(1, getWidth())), 0.0f,
                                                static_cast<float>(std::max(1, getHeight())));
    GLU::GLScreenPainter painter;
    DrawPicture(painter, true);
}

void Spectrum::PaintContent(juce::Graphics& g)
{
    PaintLabels(g);
    if (HasAttachedOpenGLContext())
        return;
    GraphicsScreenPainter painter(g, getLocalBounds().toFloat());
    DrawPicture(painter, false);
}

} // namespace Korvane::JuceKorvaneLib
