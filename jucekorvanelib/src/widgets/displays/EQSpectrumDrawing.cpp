// The EQ spectrum's overlay: filter curves, fills between them, the HP/LP pass band and the
// control points, drawn from the last frame over the spectrum.

#include "widgets/displays/DisplayGL.h"
#include "widgets/displays/EQSpectrum.h"

#include "graphics/OpenGLGraphicalUtility.h"

#include <algorithm>

namespace Korvane::JuceKorvaneLib
{
using namespace juce::gl;
namespace GLU = OpenGLGraphicalUtility;

namespace
{
/// The points of a filter curve: one per column, dB mapped to the filter range (not clamped).
GLU::PointList CurvePoints(const EQSpectrumFrame& frame, const std::vector<float>& curve)
{
    GLU::PointList points(curve.size());
    const float span = Displays::SafeSpan(frame.filterDbMinimum, frame.filterDbMaximum);
    for (std::size_t j = 0; j < curve.size(); ++j)
        points[j] = {static_cast<float>(j), frame.height * (curve[j] - frame.filterDbMinimum) / span};
    return points;
}
} // namespace

void DrawEQOverlay(ScreenPainter& painter, const EQSpectrumFrame& frame)
{
    if (frame.width <= 0.0f || frame.height <= 0.0f)
        return;
    painter.SetProjection(frame.width, frame.flip ? frame.height : 0.0f, frame.flip ? 0.0f : frame.height);
    const float z = frame.zoom;
    for (const auto& filter : frame.filters)
    {
        if (!filter.drawn)
            continue;
        painter.DrawPolyline(CurvePoints(frame, filter.curve), filter.thickness * z, filter.colour);
    }
    painter.SetColour(frame.fillColour);
    for (const auto& [a, b] : frame.fills)
    {
        if (a >= frame.filters.size() || b >= frame.filters.size())
            continue;
        const GLU::PointList first = CurvePoints(frame, frame.filters[a].curve);
        const GLU::PointList second = CurvePoints(frame, frame.filters[b].curve);
        const std::size_t count = std::min(first.size(), second.size());
        painter.Begin(ScreenPrimitive::kQuads);
        for (std::size_t j = 0; j + 1 < count; ++j)
        {
            painter.Vertex(first[j].x, first[j].y);
            painter.Vertex(first[j + 1].x, first[j + 1].y);
            painter.Vertex(second[j + 1].x, second[j + 1].y);
            painter.Vertex(second[j].x, second[j].y);
        }
        painter.End();
    }
    if (frame.passBand.size() >= 2)
    {
        painter.DrawPolyline(frame.passBand, frame.passBandThickness * z, frame.passBandColour);
    }
    for (std::size_t p = 0; p < frame.controlPoints.size(); ++p)
    {
        const juce::Point<float> at = frame.controlPoints[p];
        if (p < frame.activePoints.size() && frame.activePoints[p])
        {
            painter.DrawEllipseOutline(frame.controlPointColour, at, 20.0f * z, 20.0f * z, 2.0f * z);
            painter.FillEllipse(frame.controlPointColour, at, 8.0f * z, 8.0f * z);
        }
        else
        {
            painter.DrawEllipseOutline(frame.controlPointColour, at, 14.0f * z, 14.0f * z, 2.0f * z);
            painter.DrawEllipseOutline(frame.controlPointColour, at, 8.0f * z, 8.0f * z, 2.0f * z);
        }
    }
}

void EQSpectrum::DrawPicture(ScreenPainter& painter, bool renderThread)
{
    Spectrum::DrawPicture(painter, renderThread);
    DrawEQOverlay(painter, mEQFrames.Take());
}

} // namespace Korvane::JuceKorvaneLib
