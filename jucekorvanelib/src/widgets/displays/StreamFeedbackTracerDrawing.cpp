// The stream tracer's OpenGL frame: audio streams as filled bands, value streams as lines with an
// optional gradient beneath, each optionally mirrored, above a baseline; built from the last
// frame the message thread handed over.

#include "widgets/displays/DisplayGL.h"
#include "widgets/displays/StreamFeedbackTracer.h"

#include "graphics/OpenGLGraphicalUtility.h"

namespace Korvane::JuceKorvaneLib
{
using namespace juce::gl;
namespace TracerGL = OpenGLGraphicalUtility;

namespace
{
/// A quad strip over the widget in `colour`, the alpha of each row multiplied by its factor: rows
/// at the heights given, two vertices (left, right) each.
void GradientStrip(ScreenPainter& painter, juce::Colour colour, float width, const std::vector<std::pair<float, std::pair<float, float>>>& rows)
{
    painter.Begin(ScreenPrimitive::kQuadStrip);
    for (const auto& row : rows)
    {
        painter.SetColour(Displays::WithAlphaTimes(colour, row.second.first));
        painter.Vertex(0.0f, row.first);
        painter.SetColour(Displays::WithAlphaTimes(colour, row.second.second));
        painter.Vertex(width, row.first);
    }
    painter.End();
}

void DrawAudioStream(ScreenPainter& painter, const TracerFrame& frame, const TracerStreamFrame& stream)
{
    const float w = frame.width;
    const float h = frame.height;
    TracerGL::VertexList outline;
    for (const auto& point : stream.points)
        TracerGL::AddVertex(outline, point);
    if (!stream.points.empty())
        TracerGL::AddVertex(outline, stream.points.front());
    if (!outline.empty())
        painter.FillWithStencil(outline, [&] {
            if (stream.plain)
            {
                painter.SetColour(stream.colour);
                painter.FillRect(0.0f, 0.0f, w, h);
            }
            else if (frame.bipolar)
                GradientStrip(painter, stream.colour, w, {{0.0f, {0.4f, 0.8f}}, {h / 2.0f, {0.5f, 1.0f}}, {h, {0.4f, 0.8f}}});
            else
                GradientStrip(painter, stream.colour, w, {{0.0f, {0.5f, 1.0f}}, {h, {0.4f, 0.8f}}});
        }, ScreenPrimitive::kTriangleFan);
    if (stream.lineColour.getAlpha() == 0 || stream.points.empty())
        return;
    const std::size_t n = stream.points.size() / 2;
    const TracerGL::PointList edge = frame.bipolar
        ? stream.points
        : TracerGL::PointList(stream.points.begin(), stream.points.begin() + static_cast<std::ptrdiff_t>(n));
    painter.DrawPolyline(edge, frame.zoom * stream.thickness, stream.lineColour);
}

void DrawValueStream(ScreenPainter& painter, const TracerFrame& frame, const TracerStreamFrame& stream)
{
    if (stream.points.empty())
        return;
    const float w = frame.width;
    const float h = frame.height;
    if (stream.gradient)
    {
        const float base = frame.bipolar ? h / 2.0f : 0.0f;
        TracerGL::VertexList area;
        for (const auto& point : stream.points)
            TracerGL::AddVertex(area, point);
        TracerGL::AddVertex(area, {w, base});
        TracerGL::AddVertex(area, {stream.points.front().x, base});
        const float g = stream.gradientAlpha;
        painter.FillWithStencil(area, [&] {
            if (frame.bipolar)
                GradientStrip(painter, stream.colour, w, {{0.0f, {g, g}}, {h / 2.0f, {0.0f, 0.0f}}, {h, {g, g}}});
            else
                GradientStrip(painter, stream.colour, w, {{0.0f, {g, g}}, {h, {0.0f, 0.0f}}});
        }, ScreenPrimitive::kTriangleFan);
    }
    painter.DrawPolyline(stream.points, frame.zoom * stream.thickness, stream.colour);
}
} // namespace

void DrawStreamTracer(ScreenPainter& painter, const TracerFrame& frame)
{
    if (frame.width <= 0.0f || frame.height <= 0.0f)
        return;
    const float w = frame.width;
    const float h = frame.height;
    const float z = frame.zoom;
    painter.SetProjection(w, 0.0f, h);
    painter.SetColour(frame.baseline);
    if (frame.bipolar)
        painter.FillRect(0.0f, h / 2.0f - z, w, h / 2.0f + z);
    else
        painter.FillRect(0.0f, 0.0f, w, 2.0f * z);
    for (const bool audio : {true, false})
        for (const TracerStreamFrame& stream : frame.streams)
        {
            if (stream.audio != audio || !stream.shown)
                continue;
            const auto draw = [&] {
                audio ? DrawAudioStream(painter, frame, stream) : DrawValueStream(painter, frame, stream);
            };
            draw();
            if (!stream.mirror)
                continue;
            painter.SetProjection(w, h, 0.0f);
            draw();
            painter.SetProjection(w, 0.0f, h);
        }
}

void StreamFeedbackTracer::RenderOpenGLWithinParentContext(juce::Point<int>)
{
    if (GetContext() == nullptr || juce::OpenGLContext::getCurrentContext() == nullptr)
        return;
    const TracerFrame frame = mFrames.Take();
    if (frame.width <= 0.0f || frame.height <= 0.0f)
        return;
    Displays::ScopedWidgetProjection projection(frame.width, 0.0f, frame.height);
    TracerGL::GLScreenPainter painter;
    DrawStreamTracer(painter, frame);
}

void StreamFeedbackTracer::PaintContent(juce::Graphics& g)
{
    PaintGrid(g);
    if (HasAttachedOpenGLContext())
        return;
    GraphicsScreenPainter painter(g, getLocalBounds().toFloat());
    DrawStreamTracer(painter, mFrames.Take());
}

} // namespace Korvane::JuceKorvaneLib
