#include "graphics/OpenGLGraphicalUtility.h"

#include "DeclarativeUI/KorvaneContext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Korvane::JuceKorvaneLib::OpenGLGraphicalUtility
{
using namespace juce::gl;

namespace
{
constexpr float kByte = 0.003921569f;

/// 1 / sqrt(x) refined by one Newton step; 0 for a zero or non-finite length.
float InverseLength(float x)
{
    if (!(x > 1e-12f) || !std::isfinite(x))
        return 0.0f;
    float y = 1.0f / std::sqrt(x);
    y = y * 0.5f * (3.0f - x * y * y);
    return y;
}

juce::Point<float> UnitOf(juce::Point<float> v)
{
    return v * InverseLength(v.x * v.x + v.y * v.y);
}

juce::Point<float> Perp(juce::Point<float> v)
{
    return {-v.y, v.x};
}

float Dot(juce::Point<float> a, juce::Point<float> b)
{
    return a.x * b.x + a.y * b.y;
}

void DrawArrays(const VertexList& vertices, GLenum mode)
{
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices.data());
    glDrawArrays(mode, 0, static_cast<GLsizei>(vertices.size() / 2));
    glDisableClientState(GL_VERTEX_ARRAY);
}
} // namespace

std::vector<juce::Point<float>> EllipseDirections(int n)
{
    constexpr float twoPi = 6.2831855f;
    const float step = twoPi / static_cast<float>(n);
    const float c = std::cos(step), s = std::sin(step);
    std::vector<juce::Point<float>> directions;
    directions.reserve(static_cast<size_t>(n) + 1);
    juce::Point<float> d(0.0f, 1.0f);
    for (int k = 0; k <= n; ++k)
    {
        directions.push_back(d);
        d = {d.x * c - d.y * s, d.x * s + d.y * c};
    }
    return directions;
}

void SetColour(juce::Colour c)
{
    glColor4f(c.getRed() * kByte, c.getGreen() * kByte, c.getBlue() * kByte, c.getAlpha() * kByte);
}

int EllipseSegments(float radiusX, float radiusY)
{
    const float r = std::max(radiusX, radiusY) * 0.5f;
    if (!std::isfinite(r))
        return 20;
    return static_cast<int>(std::min(std::max(r, 20.0f), 100000.0f));
}

void AddVudPoints(PointList& out, std::size_t count, juce::Point<float> centre, float radius, float startAngle,
                  float endAngle)
{
    if (!(startAngle < endAngle) || count == 0)
        return;
    out.reserve(out.size() + count + 1);
    const float step = (endAngle - startAngle) * (1.0f / static_cast<float>(count));
    for (std::size_t i = 0; i <= count; ++i)
    {
        const float angle = startAngle + static_cast<float>(i) * step;
        out.push_back(centre + juce::Point<float>(std::cos(angle), std::sin(angle)) * radius);
    }
}

void FlattenCubics(const std::vector<std::array<juce::Point<float>, 4>>& segments, PointList& out)
{
    out.clear();
    for (const auto& s : segments)
        for (float t = 0.0f; t < 1.0f; t += 0.05f)
        {
            const float u = 1.0f - t;
            out.push_back(s[0] * (u * u * u) + s[1] * (3 * u * u * t) + s[2] * (3 * u * t * t) + s[3] * (t * t * t));
        }
    if (!segments.empty())
        out.push_back(segments.back()[3]);
}

void PathToLineStrips(const juce::Path& path, std::vector<PointList>& strips)
{
    bool hasSegments = false;
    for (juce::Path::Iterator it(path); it.next() && !hasSegments;)
        hasSegments = it.elementType == juce::Path::Iterator::lineTo ||
                      it.elementType == juce::Path::Iterator::quadraticTo ||
                      it.elementType == juce::Path::Iterator::cubicTo;
    if (!hasSegments)
        return;
    juce::PathFlatteningIterator it(path, juce::AffineTransform(), juce::Path::defaultToleranceForMeasurement);
    bool startsStrip = true;
    juce::Point<float> lastEnd;
    while (it.next())
    {
        const juce::Point<float> start(it.x1, it.y1);
        if (startsStrip || start != lastEnd)
            strips.emplace_back();
        strips.back().push_back(start);
        if (it.closesSubPath)
            strips.back().emplace_back(it.x2, it.y2);
        startsStrip = it.closesSubPath;
        lastEnd = {it.x2, it.y2};
    }
}

void FlattenPathToPointLists(const juce::Path& path, std::vector<PointList>& out)
{
    bool hasSegments = false;
    for (juce::Path::Iterator it(path); it.next();)
        hasSegments = hasSegments || it.elementType == juce::Path::Iterator::lineTo ||
                      it.elementType == juce::Path::Iterator::quadraticTo ||
                      it.elementType == juce::Path::Iterator::cubicTo;
    if (!hasSegments)
        return;
    juce::PathFlatteningIterator it(path, juce::AffineTransform(), 0.6f);
    bool startNew = true;
    while (it.next())
    {
        if (startNew)
        {
            out.emplace_back();
            startNew = false;
        }
        out.back().push_back({it.x1, it.y1});
        if (it.closesSubPath)
        {
            out.back().push_back({it.x2, it.y2});
            startNew = true;
        }
    }
}

void AddVertex(VertexList& out, juce::Point<float> p)
{
    out.push_back(p.x);
    out.push_back(p.y);
}

namespace
{
/// The finite points of `input` without repeats: a zero-length segment has no direction.
PointList DistinctPoints(const PointList& input)
{
    PointList points;
    points.reserve(input.size());
    for (const auto& p : input)
        if (std::isfinite(p.x) && std::isfinite(p.y) && (points.empty() || points.back() != p))
            points.push_back(p);
    return points;
}

/// The offset from a joint to the line's edge on the left of the travel: the mitre between the
/// segment arriving along `in` and the one leaving along `out`, or the leaving segment's
/// normal where the line turns back sharply (`sharp`).
juce::Point<float> JointOffset(juce::Point<float> in, juce::Point<float> out, float half, bool& sharp)
{
    sharp = Dot(in, out) < -0.75f;
    if (sharp)
        return Perp(out) * half;
    const juce::Point<float> s = UnitOf(in + out);
    const juce::Point<float> ps = Perp(s);
    const float c = Dot(ps, Perp(out));
    if (std::abs(c) < 1e-6f)
        return Perp(out) * half;
    return ps * (half / c);
}
} // namespace

void BuildPolylineEdges(const PointList& input, float thickness, juce::Point<float> pixel, PolylineEdges& out)
{
    out.core.clear();
    for (auto& side : out.sides)
        side.clear();
    const PointList points = DistinctPoints(input);
    const std::size_t n = points.size();
    if (n < 2 || !(pixel.x > 0.0f) || !(pixel.y > 0.0f))
        return;
    const float half = thickness * 0.5f;
    // A strip ending where it began is a closed loop (as BuildPolyline takes it): its joint
    // there turns from the last segment into the first, and the strips end where they began.
    const bool closed = n > 3 && points.front().getDistanceFrom(points.back()) < 0.0001f;
    const std::size_t joints = closed ? n - 1 : n;
    for (std::size_t j = 0; j <= joints; ++j)
    {
        if (j == joints && !closed)
            break;
        const std::size_t k = j % joints;
        const juce::Point<float> p = points[k];
        const juce::Point<float> before = k > 0 ? points[k - 1] : (closed ? points[n - 2] : p * 2.0f - points[1]);
        const juce::Point<float> in = UnitOf(p - before);
        const juce::Point<float> leaving = k + 1 < n ? UnitOf(points[k + 1] - p) : in;
        bool sharp = false;
        const juce::Point<float> offset = JointOffset(in, leaving, half, sharp);
        // The half width along the offset in pixels: the band spans half a pixel either side.
        const float length = juce::Point<float>(offset.x / pixel.x, offset.y / pixel.y).getDistanceFromOrigin();
        const float inner = length > 0.5f ? (length - 0.5f) / length : 0.0f;
        const float outer = length > 0.0f ? (length + 0.5f) / length : 0.0f;
        AddVertex(out.core, p + offset * inner);
        AddVertex(out.core, p - offset * inner);
        AddVertex(out.sides[0], p + offset * inner);
        AddVertex(out.sides[0], p + offset * outer);
        AddVertex(out.sides[1], p - offset * inner);
        AddVertex(out.sides[1], p - offset * outer);
    }
}

void BuildPolyline(const PointList& input, VertexList& out, float thickness)
{
    out.clear();
    const PointList points = DistinctPoints(input);
    const std::size_t n = points.size();
    if (n < 2)
        return;
    const float half = thickness * 0.5f;
    const bool open = n == 2 || points.front().getDistanceFrom(points.back()) >= 0.0001f;
    PointList e;
    std::size_t segments = 0;
    if (open)
    {
        e.push_back(points[0] * 2.0f - points[1]);
        e.insert(e.end(), points.begin(), points.end());
        e.push_back(points[n - 1] * 2.0f - points[n - 2]);
        segments = n - 1;
    }
    else
    {
        PointList q = points;
        q.back() = q.front();
        if (n < 3)
            return;
        e.push_back(q[n - 2]);
        e.insert(e.end(), q.begin(), q.end());
        e.push_back(q[1]);
        e.push_back(q[2 % n]);
        segments = n;
    }
    for (std::size_t i = 1; i <= segments; ++i)
    {
        const juce::Point<float> a = e[i - 1], p = e[i], m = e[i + 1], w = e[i + 2];
        const juce::Point<float> u1 = UnitOf(p - a), u2 = UnitOf(m - p), u3 = UnitOf(w - m);
        bool sharpP = false, sharpM = false;
        const juce::Point<float> offsetP = JointOffset(u1, u2, half, sharpP);
        if (sharpP)
        {
            // Bevel on the outer side of the turn.
            const float side = (u1.x * u2.y - u1.y * u2.x) >= 0.0f ? -1.0f : 1.0f;
            AddVertex(out, p + Perp(u1) * (half * side));
            AddVertex(out, p + Perp(u2) * (half * side));
            AddVertex(out, p);
        }
        juce::Point<float> offsetM = JointOffset(u2, u3, half, sharpM);
        if (sharpM)
            offsetM = Perp(u2) * half;
        AddVertex(out, p + offsetP);
        AddVertex(out, p - offsetP);
        AddVertex(out, m + offsetM);
        AddVertex(out, m - offsetM);
    }
}

void BuildCircle(juce::Colour colour, juce::Point<float> centre, float radiusX, float radiusY)
{
    GLScreenPainter().FillEllipse(colour, centre, radiusX, radiusY);
}

void DrawEllipseOutline(juce::Colour colour, juce::Point<float> centre, float radiusX, float radiusY, float thickness)
{
    GLScreenPainter().DrawEllipseOutline(colour, centre, radiusX, radiusY, thickness);
}

void DrawVudBand(std::size_t count, juce::Colour inner, juce::Colour outer, juce::Point<float> centre,
                 float innerRadius, float outerRadius, float startAngle, float endAngle)
{
    GLScreenPainter().DrawVudBand(count, inner, outer, centre, innerRadius, outerRadius, startAngle, endAngle);
}

void DrawRingSector(std::size_t segments, juce::Colour inner, juce::Colour outer, juce::Point<float> centre,
                    float innerRadius, float outerRadius, float fromAngle, float toAngle)
{
    GLScreenPainter().DrawRingSector(segments, inner, outer, centre, innerRadius, outerRadius, fromAngle, toAngle);
}

PointList LineHaloOuterPoints(const PointList& points, float distance)
{
    PointList outerPoints;
    const std::size_t n = points.size();
    if (n < 3)
        return outerPoints;
    const bool closed = points.front() == points.back();
    outerPoints.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        const juce::Point<float> previous = i > 0 ? points[i - 1] : (closed ? points[n - 2] : points[0]);
        const juce::Point<float> next = i + 1 < n ? points[i + 1] : (closed ? points[1] : points[n - 1]);
        const juce::Point<float> s = UnitOf(points[i] - previous) + UnitOf(next - points[i]);
        // Repeated points (or a full turn back) leave no direction: no offset rather than NaN.
        const float inverse = InverseLength(s.x * s.x + s.y * s.y);
        outerPoints.push_back(points[i] + juce::Point<float>(s.y, -s.x) * (distance * inverse));
    }
    return outerPoints;
}

void DrawLineHalo(const PointList& points, juce::Colour line, juce::Colour outer, float distance)
{
    const PointList outerPoints = LineHaloOuterPoints(points, distance);
    if (outerPoints.empty())
        return;
    glBegin(GL_QUAD_STRIP);
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        SetColour(line);
        glVertex2f(points[i].x, points[i].y);
        SetColour(outer);
        glVertex2f(outerPoints[i].x, outerPoints[i].y);
    }
    glEnd();
}

void DrawEdgeShadow(float width, float height, float sideWidth, float bandHeight, float opacity)
{
    GLScreenPainter().DrawEdgeShadow(width, height, sideWidth, bandHeight, opacity);
}

void FillWithStencil(const VertexList& vertices, const std::function<void()>& cover, GLenum mode)
{
    if (vertices.empty())
        return;
    glEnable(GL_STENCIL_TEST);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glStencilFunc(GL_NEVER, 0, 1);
    glStencilOp(GL_INVERT, GL_INVERT, GL_INVERT);
    DrawArrays(vertices, mode);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilFunc(GL_EQUAL, 1, 1);
    glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    cover();
    glDisable(GL_STENCIL_TEST);
    glClear(GL_STENCIL_BUFFER_BIT);
}

// ---- GLScreenPainter ---------------------------------------------------------------------------

GLenum GLScreenPainter::ModeOf(ScreenPrimitive primitive)
{
    switch (primitive)
    {
    case ScreenPrimitive::kTriangles: return GL_TRIANGLES;
    case ScreenPrimitive::kTriangleStrip: return GL_TRIANGLE_STRIP;
    case ScreenPrimitive::kTriangleFan: return GL_TRIANGLE_FAN;
    case ScreenPrimitive::kQuads: return GL_QUADS;
    case ScreenPrimitive::kQuadStrip: return GL_QUAD_STRIP;
    case ScreenPrimitive::kLines: return GL_LINES;
    default: return GL_LINE_STRIP;
    }
}

void GLScreenPainter::SetProjection(float width, float bottom, float top)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, width, bottom, top, mNear, mFar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

juce::Point<float> GLScreenPainter::PixelSize() const
{
    // The x and y scales from drawing units to the viewport's normalised ones (glOrtho's and
    // glScale's: the screens neither rotate nor shear), then to its pixels.
    GLfloat projection[16] {}, modelView[16] {};
    GLint viewport[4] {};
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    glGetIntegerv(GL_VIEWPORT, viewport);
    const float sx = std::abs(projection[0] * modelView[0]) * 0.5f * static_cast<float>(viewport[2]);
    const float sy = std::abs(projection[5] * modelView[5]) * 0.5f * static_cast<float>(viewport[3]);
    return {sx > 0.0f ? 1.0f / sx : 1.0f, sy > 0.0f ? 1.0f / sy : 1.0f};
}

bool GLScreenPainter::AntialiasesEdges() const
{
    GLint sampleBuffers = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    return sampleBuffers > 0 && glIsEnabled(GL_MULTISAMPLE) == GL_TRUE;
}

void GLScreenPainter::SetColour(juce::Colour colour) { OpenGLGraphicalUtility::SetColour(colour); }
void GLScreenPainter::SetLineWidth(float width) { glLineWidth(width); }

void GLScreenPainter::SetLineSmoothing(bool on)
{
    if (on)
        glEnable(GL_LINE_SMOOTH);
    else
        glDisable(GL_LINE_SMOOTH);
}

void GLScreenPainter::Begin(ScreenPrimitive primitive) { glBegin(ModeOf(primitive)); }
void GLScreenPainter::Vertex(float x, float y) { glVertex2f(x, y); }
void GLScreenPainter::End() { glEnd(); }

void GLScreenPainter::DrawArrays(const std::vector<float>& vertices, ScreenPrimitive primitive)
{
    if (!vertices.empty())
        OpenGLGraphicalUtility::DrawArrays(vertices, ModeOf(primitive));
}

void GLScreenPainter::FillWithStencil(const std::vector<float>& vertices, const std::function<void()>& cover,
                                      ScreenPrimitive primitive)
{
    OpenGLGraphicalUtility::FillWithStencil(vertices, cover, ModeOf(primitive));
}


void FillPath(const VertexList& vertices, juce::Rectangle<float> bounds, juce::Colour colour, GLenum mode)
{
    FillWithStencil(vertices, [&] {
        SetColour(colour);
        glRectf(bounds.getX(), bounds.getY(), bounds.getRight(), bounds.getBottom());
    }, mode);
}

std::vector<SegmentChunk> PlanSegmentChunks(const PointList& points, int count, int overlap)
{
    std::vector<SegmentChunk> chunks;
    count = std::min(count, static_cast<int>(points.size()));
    if (count <= 0)
        return chunks;
    const float reach = static_cast<float>(overlap);
    int start = 0;
    int edge = 0;
    int iteration = 0;
    for (;;)
    {
        const int remaining = count - start;
        const int k = std::min(remaining, kSegmentChunkSize);
        const int last = start + k - 1;
        const float left = points[static_cast<size_t>(edge)].x;
        int newEdge = last;
        if (remaining > kSegmentChunkSize)
        {
            // Walk back to the first point at least `overlap` left of the chunk's end, but never
            // to or before the previous edge: the quads must move on.
            const int lowest = std::min(last, std::max(start, edge) + 1);
            const float limit = points[static_cast<size_t>(last)].x - reach;
            while (newEdge > lowest && points[static_cast<size_t>(newEdge)].x > limit)
                --newEdge;
        }
        const float right = points[static_cast<size_t>(newEdge)].x;
        chunks.push_back({start, k, left, right, iteration});
        if (k == remaining)
            break;
        // The next chunk's points begin up to `overlap` left of this quad's right edge, yet
        // after this chunk's first point.
        int next = newEdge;
        if (overlap > 0)
        {
            const float limit = right - reach;
            while (next > start + 1 && points[static_cast<size_t>(next)].x > limit)
                --next;
        }
        start = next;
        edge = newEdge;
        ++iteration;
    }
    return chunks;
}

void DrawSegments(const PointList& points, int count, int overlap, const juce::Rectangle<float>& area,
                  const std::function<void(juce::OpenGLShaderProgram&)>& prepare, juce::OpenGLShaderProgram& program)
{
    const auto chunks = PlanSegmentChunks(points, count, overlap);
    std::array<GLfloat, 2 * kSegmentChunkSize> segments {};
    const float height = area.getHeight();
    for (const auto& chunk : chunks)
    {
        segments.fill(0.0f);
        for (int i = 0; i < chunk.count; ++i)
        {
            const auto& p = points[static_cast<size_t>(chunk.start + i)];
            segments[static_cast<size_t>(2 * i)] = p.x;
            segments[static_cast<size_t>(2 * i + 1)] = p.y;
        }
        using Uniform = juce::OpenGLShaderProgram::Uniform;
        Uniform(program, "segments").set(segments.data(), static_cast<int>(segments.size()));
        Uniform(program, "nb_segments").set(static_cast<GLint>(chunk.count));
        Uniform(program, "width").set(chunk.right - chunk.left);
        Uniform(program, "total_width").set(area.getWidth());
        Uniform(program, "offset_x").set(chunk.left);
        Uniform(program, "height").set(height);
        Uniform(program, "iter").set(static_cast<GLint>(chunk.iteration));
        prepare(program);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(chunk.left, 0);
        glTexCoord2f(0, 1);
        glVertex2f(chunk.left, height);
        glTexCoord2f(1, 1);
        glVertex2f(chunk.right, height);
        glTexCoord2f(1, 0);
        glVertex2f(chunk.right, 0);
        glEnd();
    }
}

void RenderToFramebuffer(juce::OpenGLFrameBuffer* frameBuffer, const std::function<void()>& draw, juce::Colour clear)
{
    if (frameBuffer == nullptr)
        return;
    glPushMatrix();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    int width = 0, height = 0;
    const bool bound = frameBuffer->isValid();
    if (bound)
    {
        frameBuffer->makeCurrentRenderingTarget();
        width = frameBuffer->getWidth();
        height = frameBuffer->getHeight();
    }
    glViewport(0, 0, width, height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, width, height);
    glLoadIdentity();
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_ONE);
    glClearColor(clear.getFloatRed(), clear.getFloatGreen(), clear.getFloatBlue(), clear.getFloatAlpha());
    glClear(GL_COLOR_BUFFER_BIT);
    draw();
    if (bound)
        frameBuffer->releaseAsRenderingTarget();
    glPopAttrib();
    glPopMatrix();
}

void DrawTextureQuad(GLuint texture, int width, int height, bool rotate180, bool clear)
{
    glOrtho(0, width, 0, height, -1, 1);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    if (clear)
        glClear(GL_COLOR_BUFFER_BIT);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float tex[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    const float rot[4][2] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};
    const float pos[4][2] = {{0, 0}, {0, h}, {w, h}, {w, 0}};
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; ++i)
    {
        const float* t = rotate180 ? rot[i] : tex[i];
        glTexCoord2f(t[0], t[1]);
        glVertex2f(pos[i][0], pos[i][1]);
    }
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
}

void CopyTextureThroughFramebuffer(GLuint source, GLuint destination, GLuint frameBuffer, int width, int height,
                                   bool rotate180, bool clear)
{
    glActiveTexture(GL_TEXTURE0);
    glPushMatrix();
    glLoadIdentity();
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    glBindTexture(GL_TEXTURE_2D, destination);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, destination, 0);
    DrawTextureQuad(source, width, height, rotate180, clear);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPopMatrix();
}

namespace
{
/// Draws a texture over the quad (x, y)-(x + w, y + h) in opaque white.
void DrawTexturedQuad(GLuint texture, float x, float y, float w, float h)
{
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(x, y);
    glTexCoord2f(0, 1);
    glVertex2f(x, y + h);
    glTexCoord2f(1, 1);
    glVertex2f(x + w, y + h);
    glTexCoord2f(1, 0);
    glVertex2f(x + w, y);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
}

void SetBlurUniforms(const char* sizeName, float size, float sigma, float gain)
{
    SetUniform(sizeName, size);
    SetUniform("sourceTexture", static_cast<GLint>(0));
    SetUniform("sigma", sigma);
    SetUniform("glowMultiplier", gain);
}
} // namespace

GaussianBlur::~GaussianBlur() { Release(); }

void GaussianBlur::Release()
{
    for (auto* buffer : {&mFirst, &mSecond})
        if (*buffer != nullptr)
        {
            (*buffer)->release();
            buffer->reset();
        }
}

void GaussianBlur::Apply(DeclarativeUI::KorvaneContext* context, const juce::Rectangle<float>& area,
                         const std::function<void()>& drawContent)
{
    if (context == nullptr)
        return;
    const float w = area.getWidth();
    const float h = area.getHeight();
    if (w != mLastArea.getWidth() || h != mLastArea.getHeight())
        Release();
    // An area under one pixel has no frame buffer to blur through.
    if (!(w >= 1.0f) || !(h >= 1.0f))
        return;
    juce::OpenGLContext* gl =
        context->mOpenGLContext != nullptr ? context->mOpenGLContext : juce::OpenGLContext::getCurrentContext();
    if (gl == nullptr)
        return;
    const float sigma = mSigma * context->mZoomFactor;
    if (mFirst == nullptr)
    {
        mFirst = std::make_unique<juce::OpenGLFrameBuffer>();
        mFirst->initialise(*gl, static_cast<int>(w), static_cast<int>(h));
    }
    RenderToFramebuffer(mFirst.get(), drawContent, juce::Colours::transparentBlack);
    if (mSecond == nullptr)
    {
        mSecond = std::make_unique<juce::OpenGLFrameBuffer>();
        mSecond->initialise(*gl, static_cast<int>(w), static_cast<int>(h));
    }
    RenderToFramebuffer(
        mSecond.get(),
        [&] {
            // The pass fills its own frame buffer whatever projection the caller has set.
            glMatrixMode(GL_PROJECTION);
            glPushMatrix();
            glLoadIdentity();
            glOrtho(0, w, 0, h, -1, 1);
            glMatrixMode(GL_MODELVIEW);
            glPushMatrix();
            glLoadIdentity();
            context->GetShaderProgram("common/ConvoBlurY");
            SetBlurUniforms("height", h, sigma, mGlowMultiplier);
            DrawTexturedQuad(mFirst->getTextureID(), 0.0f, 0.0f, w, h);
            context->GetShaderProgram("common/Default");
            glPopMatrix();
            glMatrixMode(GL_PROJECTION);
            glPopMatrix();
            glMatrixMode(GL_MODELVIEW);
        },
        juce::Colours::transparentBlack);
    context->GetShaderProgram("common/ConvoBlurX");
    SetBlurUniforms("width", w, sigma, mGlowMultiplier);
    DrawTexturedQuad(mSecond->getTextureID(), area.getX(), area.getY(), w, h);
    context->GetShaderProgram("common/Default");
    mLastArea = area;
}

GLuint CurrentProgram()
{
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    return static_cast<GLuint>(program);
}

void SetUniform(const char* name, GLint value)
{
    if (const GLuint program = CurrentProgram(); program != 0)
        if (const GLint location = glGetUniformLocation(program, name); location >= 0)
            glUniform1i(location, value);
}

void SetUniform(const char* name, GLfloat value)
{
    if (const GLuint program = CurrentProgram(); program != 0)
        if (const GLint location = glGetUniformLocation(program, name); location >= 0)
            glUniform1f(location, value);
}

int CheckGLError(const char* file, int line)
{
    int count = 0;
    for (GLenum code = glGetError(); code != GL_NO_ERROR; code = glGetError())
    {
        const char* name = code == GL_INVALID_ENUM        ? "GL_INVALID_ENUM"
                           : code == GL_INVALID_VALUE     ? "GL_INVALID_VALUE"
                           : code == GL_INVALID_OPERATION ? "GL_INVALID_OPERATION"
                           : code == GL_OUT_OF_MEMORY     ? "GL_OUT_OF_MEMORY"
                                                          : "Unknown error";
        std::printf("[OpenGL Error] %s  at %s : %d", name, file, line);
        ++count;
        if (count > 64)
            break; // a lost context keeps answering errors
    }
    return count;
}

} // namespace Korvane::JuceKorvaneLib::OpenGLGraphicalUtility
