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
void GradientStrip(juce::Colour colour, float width, const std::vector<std::pair<float, std::pair<float, float>>>& rows)
{
    glBegin(GL_QUAD_STRIP);
    for (const auto& row : rows)
    {
        Displays::SetColour(Displays::WithAlphaTimes(colour, row.second.first));
        glVertex2f(0.0f, row.first);
        Displays::SetColour(Displays::WithAlphaTimes(colour, row.second.second));
        glVertex2f(width, row.first);
    }
    glEnd();
}

void DrawAudioStream(const TracerFrame& frame, const TracerStreamFrame& stream)
{
    const float w = frame.width;
    const float h = frame.height;
    TracerGL::VertexList outline;
    for (const auto& point : stream.points)
        TracerGL::AddVertex(outline, point);
    if (!stream.points.empty())
        TracerGL::AddVertex(outline, stream.points.front());
    if (!outline.empty())
        TracerGL::FillWithStencil(outline, [&] {
            if (stream.plain)
            {
                Displays::SetColour(stream.colour);
                Displays::FillRect(0.0f, 0.0f, w, h);
            }
            else if (frame.bipolar)
                GradientStrip(stream.colour, w, {{0.0f, {0.4f, 0.8f}}, {h / 2.0f, {0.5f, 1.0f}}, {h, {0.4f, 0.8f}}});
            else
                GradientStrip(stream.colour, w, {{0.0f, {0.5f, 1.0f}}, {h, {0.4f, 0.8f}}});
        }, GL_TRIANGLE_FAN);
    if (stream.lineColour.getAlpha() == 0 || stream.points.empty())
        return;
    const std::size_t n = stream.points.size() / 2;
    const TracerGL::PointList edge = frame.bipolar
        ? stream.points
        : TracerGL::PointList(stream.points.begin(), stream.points.begin() + static_cast<std::ptrdiff_t>(n));
    TracerGL::VertexList strip;
    TracerGL::BuildPolyline(edge, strip, frame.zoom * stream.thickness);
    Displays::SetColour(stream.lineColour);
    Displays::DrawStrip(strip);
}

void DrawValueStream(const TracerFrame& frame, const TracerStreamFrame& stream)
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
        TracerGL::FillWithStencil(area, [&] {
            if (frame.bipolar)
                GradientStrip(stream.colour, w, {{0.0f, {g, g}}, {h / 2.0f, {0.0f, 0.0f}}, {h, {g, g}}});
            else
                GradientStrip(stream.colour, w, {{0.0f, {g, g}}, {h, {0.0f, 0.0f}}});
        }, GL_TRIANGLE_FAN);
    }
    TracerGL::VertexList strip;
    TracerGL::BuildPolyline(stream.points, strip, frame.zoom * stream.thickness);
    Displays::SetColour(stream.colour);
    Displays::DrawStrip(strip);
}
} // namespace

void StreamFeedbackTracer::RenderOpenGLWithinParentContext(juce::Point<int>)
{
    if (GetContext() == nullptr || juce::OpenGLContext::getCurrentContext() == nullptr)
        return;
    const TracerFrame frame = mFrames.Take();
    if (frame.width <= 0.0f || frame.height <= 0.0f)
        return;
    const float w = frame.width;
    const float h = frame.height;
    const float z = frame.zoom;
    Displays::ScopedWidgetProjection projection(w, 0.0f, h);
    Displays::SetColour(frame.baseline);
    if (frame.bipolar)
        Displays::FillRect(0.0f, h / 2.0f - z, w, h / 2.0f + z);
    else
        Displays::FillRect(0.0f, 0.0f, w, 2.0f * z);
    for (const bool audio : {true, false})
        for (const TracerStreamFrame& stream : frame.streams)
        {
            if (stream.audio != audio || !stream.shown)
                continue;
            const auto draw = [&] { audio ? DrawAudioStream(frame, stream) : DrawValueStream(frame, stream); };
            draw();
            if (!stream.mirror)
                continue;
            Displays::ScopedWidgetProjection::Set(w, h, 0.0f);
            draw();
            Displays::ScopedWidgetProjection::Set(w, 0.0f, h);
        }
}

} // namespace Korvane::JuceKorvaneLib
