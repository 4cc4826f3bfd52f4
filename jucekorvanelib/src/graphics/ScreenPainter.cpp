#include "graphics/ScreenPainter.h"

#include "graphics/EdgeTableBands.h"
#include "graphics/OpenGLGraphicalUtility.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
namespace GLU = OpenGLGraphicalUtility;

namespace
{
/// The triangles `primitive` forms from `count` vertices, as index triples.
template <typename F>
void ForEachScreenTriangle(ScreenPrimitive primitive, std::size_t count, F&& f)
{
    switch (primitive)
    {
    case ScreenPrimitive::kTriangles:
        for (std::size_t i = 0; i + 2 < count; i += 3)
            f(i, i + 1, i + 2);
        break;
    case ScreenPrimitive::kTriangleStrip:
        for (std::size_t i = 0; i + 2 < count; ++i)
            f(i, i + 1, i + 2);
        break;
    case ScreenPrimitive::kTriangleFan:
        for (std::size_t i = 1; i + 1 < count; ++i)
            f(0, i, i + 1);
        break;
    case ScreenPrimitive::kQuads:
        for (std::size_t i = 0; i + 3 < count; i += 4)
        {
            f(i, i + 1, i + 2);
            f(i, i + 2, i + 3);
        }
        break;
    case ScreenPrimitive::kQuadStrip:
        for (std::size_t i = 0; i + 3 < count; i += 2)
        {
            f(i, i + 1, i + 3);
            f(i, i + 3, i + 2);
        }
        break;
    case ScreenPrimitive::kLines:
    case ScreenPrimitive::kLineStrip:
        break;
    }
}

float ChannelOf(juce::Colour c, int k)
{
    switch (k)
    {
    case 0: return c.getFloatAlpha();
    case 1: return c.getFloatRed();
    case 2: return c.getFloatGreen();
    default: return c.getFloatBlue();
    }
}

float Cross(juce::Point<float> a, juce::Point<float> b) { return a.x * b.y - a.y * b.x; }

/// The colour between two colours, each channel interpolated apart (as OpenGL interpolates a
/// colour between vertices, alpha not multiplied in).
juce::Colour StraightBlend(juce::Colour a, juce::Colour b, float t)
{
    const auto mix = [t](float x, float y) { return x + (y - x) * t; };
    return juce::Colour::fromFloatRGBA(mix(a.getFloatRed(), b.getFloatRed()), mix(a.getFloatGreen(), b.getFloatGreen()),
                                       mix(a.getFloatBlue(), b.getFloatBlue()), mix(a.getFloatAlpha(), b.getFloatAlpha()));
}

/// A toolkit gradient from `a` to `b` whose stops follow the straight interpolation: the toolkit
/// interpolates premultiplied colours between its stops.
juce::ColourGradient StraightGradient(juce::Colour a, juce::Point<float> from, juce::Colour b, juce::Point<float> to,
                                      bool radial)
{
    juce::ColourGradient gradient(a, from, b, to, radial);
    if (a.getAlpha() != b.getAlpha())
        for (int k = 1; k < 16; ++k)
            gradient.addColour(k / 16.0, StraightBlend(a, b, static_cast<float>(k) / 16.0f));
    return gradient;
}
} // namespace

// ---- Shared drawing --------------------------------------------------------------------------

void ScreenPainter::DrawArrays(const std::vector<float>& vertices, ScreenPrimitive primitive)
{
    Begin(primitive);
    for (std::size_t i = 0; i + 1 < vertices.size(); i += 2)
        Vertex(vertices[i], vertices[i + 1]);
    End();
}

void ScreenPainter::FillRadialGradient(juce::Point<float> centre, float radius, juce::Colour inner,
                                       juce::Colour outer, int segments)
{
    Begin(ScreenPrimitive::kTriangleFan);
    SetColour(inner);
    Vertex(centre.x, centre.y);
    SetColour(outer);
    for (int i = 0; i <= segments; ++i)
    {
        const float a = 6.2831855f * static_cast<float>(i) / static_cast<float>(segments);
        Vertex(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a));
    }
    End();
}

void ScreenPainter::FillRect(float x0, float y0, float x1, float y1)
{
    Begin(ScreenPrimitive::kQuads);
    Vertex(x0, y0);
    Vertex(x1, y0);
    Vertex(x1, y1);
    Vertex(x0, y1);
    End();
}

void ScreenPainter::DrawStrip(const std::vector<float>& vertices)
{
    if (vertices.size() < 6)
        return;
    DrawArrays(vertices, ScreenPrimitive::kTriangleStrip);
}

void ScreenPainter::DrawFadingStrip(const std::vector<float>& vertices, juce::Colour colour)
{
    if (vertices.size() < 6)
        return;
    Begin(ScreenPrimitive::kTriangleStrip);
    for (std::size_t i = 0; i + 1 < vertices.size(); i += 2)
    {
        SetColour((i / 2) % 2 == 0 ? colour : colour.withAlpha(static_cast<juce::uint8>(0)));
        Vertex(vertices[i], vertices[i + 1]);
    }
    End();
}

void ScreenPainter::DrawPolyline(const std::vector<juce::Point<float>>& points, float thickness, juce::Colour colour)
{
    if (AntialiasesEdges())
    {
        std::vector<float> strip;
        OpenGLGraphicalUtility::BuildPolyline(points, strip, thickness);
        SetColour(colour);
        DrawStrip(strip);
        return;
    }
    OpenGLGraphicalUtility::PolylineEdges edges;
    OpenGLGraphicalUtility::BuildPolylineEdges(points, thickness, PixelSize(), edges);
    SetColour(colour);
    DrawStrip(edges.core);
    for (const auto& side : edges.sides)
        DrawFadingStrip(side, colour);
}

void ScreenPainter::FillVerticalGradient(float x0, float y0, float x1, float y1, juce::Colour at0, juce::Colour at1)
{
    Begin(ScreenPrimitive::kQuads);
    SetColour(at0);
    Vertex(x0, y0);
    Vertex(x1, y0);
    SetColour(at1);
    Vertex(x1, y1);
    Vertex(x0, y1);
    End();
}

void ScreenPainter::FillEllipse(juce::Colour colour, juce::Point<float> centre, float radiusX, float radiusY)
{
    const int n = GLU::EllipseSegments(radiusX, radiusY);
    std::vector<float> vertices;
    vertices.reserve(static_cast<std::size_t>(n + 2) * 2);
    GLU::AddVertex(vertices, centre);
    for (const auto& d : GLU::EllipseDirections(n))
        GLU::AddVertex(vertices, centre + juce::Point<float>(d.x * radiusX, d.y * radiusY));
    SetColour(colour);
    DrawArrays(vertices, ScreenPrimitive::kTriangleFan);
}

void ScreenPainter::DrawEllipseOutline(juce::Colour colour, juce::Point<float> centre, float radiusX, float radiusY,
                                       float thickness)
{
    const int n = GLU::EllipseSegments(radiusX, radiusY);
    const float t = thickness * 0.5f;
    std::vector<float> vertices;
    vertices.reserve(static_cast<std::size_t>(n + 1) * 4);
    for (const auto& d : GLU::EllipseDirections(n))
    {
        GLU::AddVertex(vertices, centre + juce::Point<float>(d.x * (radiusX + t), d.y * (radiusY + t)));
        GLU::AddVertex(vertices, centre + juce::Point<float>(d.x * (radiusX - t), d.y * (radiusY - t)));
    }
    SetColour(colour);
    DrawArrays(vertices, ScreenPrimitive::kQuadStrip);
}

void ScreenPainter::DrawVudBand(std::size_t count, juce::Colour inner, juce::Colour outer, juce::Point<float> centre,
                                float innerRadius, float outerRadius, float startAngle, float endAngle)
{
    GLU::PointList in, out;
    GLU::AddVudPoints(in, count, centre, innerRadius, startAngle, endAngle);
    GLU::AddVudPoints(out, count, centre, outerRadius, startAngle, endAngle);
    if (in.size() < 2)
        return;
    Begin(ScreenPrimitive::kQuads);
    for (std::size_t i = 0; i + 1 < in.size(); ++i)
    {
        SetColour(inner);
        Vertex(in[i].x, in[i].y);
        Vertex(in[i + 1].x, in[i + 1].y);
        SetColour(outer);
        Vertex(out[i + 1].x, out[i + 1].y);
        Vertex(out[i].x, out[i].y);
    }
    End();
}

void ScreenPainter::DrawRingSector(std::size_t segments, juce::Colour inner, juce::Colour outer,
                                   juce::Point<float> centre, float innerRadius, float outerRadius, float fromAngle,
                                   float toAngle)
{
    if (!(fromAngle < toAngle))
        return;
    DrawVudBand(segments, inner, outer, centre, innerRadius, outerRadius, fromAngle, toAngle);
}

void ScreenPainter::DrawEdgeShadow(float width, float height, float sideWidth, float bandHeight, float opacity)
{
    const float alpha = std::nearbyint(juce::jlimit(0.0f, 1.0f, opacity) * 255.0f) / 255.0f;
    const juce::Colour dark = juce::Colours::black.withAlpha(alpha);
    const juce::Colour clear = juce::Colours::black.withAlpha(0.0f);
    auto quad = [&](std::array<juce::Point<float>, 4> v) {
        SetColour(dark);
        Vertex(v[0].x, v[0].y);
        Vertex(v[1].x, v[1].y);
        SetColour(clear);
        Vertex(v[2].x, v[2].y);
        Vertex(v[3].x, v[3].y);
    };
    Begin(ScreenPrimitive::kQuads);
    quad({{{0, 0}, {0, height}, {sideWidth, height}, {sideWidth, 0}}});
    quad({{{width, 0}, {width, height}, {width - sideWidth, height}, {width - sideWidth, 0}}});
    quad({{{0, 0}, {width, 0}, {width, bandHeight}, {0, bandHeight}}});
    quad({{{0, height}, {width, height}, {width, height - bandHeight}, {0, height - bandHeight}}});
    End();
}

// ---- Software target -------------------------------------------------------------------------

GraphicsScreenPainter::GraphicsScreenPainter(juce::Graphics& g, juce::Rectangle<float> bounds)
    : mGraphics(g), mBounds(bounds)
{
    SetProjection(bounds.getWidth(), 0.0f, bounds.getHeight());
}

GraphicsScreenPainter::~GraphicsScreenPainter() { Flush(); }

void GraphicsScreenPainter::SetProjection(float width, float bottom, float top)
{
    mWidth = width;
    mBottom = bottom;
    mTop = top;
    const float sx = width != 0.0f ? mBounds.getWidth() / width : 0.0f;
    const float sy = top != bottom ? mBounds.getHeight() / (top - bottom) : 0.0f;
    mTransform = juce::AffineTransform(sx, 0.0f, mBounds.getX(), 0.0f, -sy, mBounds.getY() + top * sy);
}

void GraphicsScreenPainter::Begin(ScreenPrimitive primitive)
{
    mPrimitive = primitive;
    mVertices.clear();
}

void GraphicsScreenPainter::Vertex(float x, float y)
{
    juce::Point<float> p(x, y);
    mVertices.push_back({p.transformedBy(mTransform), mColour});
}

void GraphicsScreenPainter::End()
{
    if (mPrimitive == ScreenPrimitive::kLines || mPrimitive == ScreenPrimitive::kLineStrip)
    {
        StrokeLines();
        mVertices.clear();
        return;
    }
    ForEachScreenTriangle(mPrimitive, mVertices.size(), [this](std::size_t a, std::size_t b, std::size_t c) {
        AddTriangle(mVertices[a], mVertices[b], mVertices[c]);
    });
    mVertices.clear();
}

void GraphicsScreenPainter::DrawArrays(const std::vector<float>& vertices, ScreenPrimitive primitive)
{
    // One colour for every vertex: the triangles make one shape.
    Begin(primitive);
    for (std::size_t i = 0; i + 1 < vertices.size(); i += 2)
        Vertex(vertices[i], vertices[i + 1]);
    End();
}

void GraphicsScreenPainter::StrokeLines()
{
    Flush();
    const std::size_t step = mPrimitive == ScreenPrimitive::kLines ? 2 : 1;
    const juce::PathStrokeType stroke(std::max(mLineWidth, 0.0f), juce::PathStrokeType::beveled,
                                      juce::PathStrokeType::butt);
    bool oneColour = true;
    for (const auto& v : mVertices)
        oneColour = oneColour && v.colour == mVertices.front().colour;
    juce::Path lines;
    for (std::size_t i = 0; i + 1 < mVertices.size(); i += step)
    {
        const auto& a = mVertices[i];
        const auto& b = mVertices[i + 1];
        if (oneColour)
        {
            if (step == 2 || i == 0)
                lines.startNewSubPath(a.at);
            lines.lineTo(b.at);
            continue;
        }
        juce::Path segment;
        segment.startNewSubPath(a.at);
        segment.lineTo(b.at);
        if (a.colour == b.colour || a.at == b.at)
            mGraphics.setColour(a.colour);
        else
            mGraphics.setGradientFill(StraightGradient(a.colour, a.at, b.colour, b.at, false));
        mGraphics.strokePath(segment, stroke);
    }
    if (oneColour && !mVertices.empty())
    {
        mGraphics.setColour(mVertices.front().colour);
        StrokePathInBands(mGraphics, lines, stroke);
    }
}

bool GraphicsScreenPainter::ColourField::SameAs(const ColourField& other) const
{
    for (int k = 0; k < 4; ++k)
        if (std::abs(origin[k] - other.origin[k]) > 1e-3f || std::abs(gradient[k].x - other.gradient[k].x) > 1e-6f ||
            std::abs(gradient[k].y - other.gradient[k].y) > 1e-6f)
            return false;
    return true;
}

void GraphicsScreenPainter::AddTriangle(const ColouredVertex& a, const ColouredVertex& b, const ColouredVertex& c)
{
    const juce::Point<float> ab = b.at - a.at;
    const juce::Point<float> ac = c.at - a.at;
    const float area = Cross(ab, ac);
    if (!(std::abs(area) > 1e-9f) || !std::isfinite(area))
        return;
    // The affine colour through the three vertices, channel by channel.
    ColourField field;
    for (int k = 0; k < 4; ++k)
    {
        const float va = ChannelOf(a.colour, k);
        const float db = ChannelOf(b.colour, k) - va;
        const float dc = ChannelOf(c.colour, k) - va;
        const juce::Point<float> gradient((db * ac.y - dc * ab.y) / area, (dc * ab.x - db * ac.x) / area);
        field.gradient[k] = gradient;
        field.origin[k] = va - (gradient.x * a.at.x + gradient.y * a.at.y);
    }
    if (mHasPending && !field.SameAs(mPendingField))
        Flush();
    mPendingField = field;
    mHasPending = true;
    // Every triangle turning the same way: overlapping ones unite under the non-zero rule.
    if (area > 0.0f)
        mPending.push_back({a.at, b.at, c.at});
    else
        mPending.push_back({a.at, c.at, b.at});
}

void GraphicsScreenPainter::Flush()
{
    if (!mHasPending)
        return;
    mHasPending = false;
    const ColourField& f = mPendingField;
    const auto colourAt = [&f](juce::Point<float> p) {
        float v[4];
        for (int k = 0; k < 4; ++k)
            v[k] = juce::jlimit(0.0f, 1.0f, f.origin[k] + f.gradient[k].x * p.x + f.gradient[k].y * p.y);
        return juce::Colour::fromFloatRGBA(v[1], v[2], v[3], v[0]);
    };
    // The channel that changes most gives the gradient's direction; the others follow it
    // exactly when they change along the same direction (the usual case: one colour whose
    // alpha fades, or two colours blended).
    int steepest = 0;
    float steepness = 0.0f;
    for (int k = 0; k < 4; ++k)
    {
        const float s = f.gradient[k].getDistanceFromOrigin();
        if (s > steepness)
        {
            steepness = s;
            steepest = k;
        }
    }
    juce::Point<float> low = mPending.front().a, high = low;
    for (const FillTriangle& t : mPending)
        for (const juce::Point<float>& p : {t.a, t.b, t.c})
        {
            low = {std::min(low.x, p.x), std::min(low.y, p.y)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y)};
        }
    const juce::Rectangle<float> bounds(low, high);
    if (steepness * std::max(bounds.getWidth(), bounds.getHeight()) < 0.5f / 255.0f)
        mGraphics.setColour(colourAt(bounds.getCentre()));
    else
    {
        const juce::Point<float> d = f.gradient[steepest] / steepness;
        float lo = 0.0f, hi = 0.0f;
        bool first = true;
        for (const auto& corner : {bounds.getTopLeft(), bounds.getTopRight(), bounds.getBottomLeft(), bounds.getBottomRight()})
        {
            const float s = corner.x * d.x + corner.y * d.y;
            lo = first ? s : std::min(lo, s);
            hi = first ? s : std::max(hi, s);
            first = false;
        }
        const juce::Point<float> from = d * lo;
        const juce::Point<float> to = d * hi;
        mGraphics.setGradientFill(StraightGradient(colourAt(from), from, colourAt(to), to, false));
    }
    FillTrianglesInTiles(mGraphics, mPending);
    mPending.clear();
}

juce::Path GraphicsScreenPainter::StencilShape(const std::vector<juce::Point<float>>& points, ScreenPrimitive primitive)
{
    juce::Path shape;
    shape.setUsingNonZeroWinding(false);
    if (primitive == ScreenPrimitive::kTriangleFan)
    {
        if (points.size() < 3)
            return shape;
        shape.preallocateSpace(static_cast<int>(points.size()) * 3 + 1);
        shape.startNewSubPath(points.front());
        for (std::size_t i = 1; i < points.size(); ++i)
            shape.lineTo(points[i]);
        shape.closeSubPath();
        return shape;
    }
    // The stencil's inversion per triangle: the triangles' even-odd area.
    ForEachScreenTriangle(primitive, points.size(), [&](std::size_t a, std::size_t b, std::size_t c) {
        // A triangle of no area changes no parity, yet its edges would leave antialiased
        // slivers.
        if (std::abs(Cross(points[b] - points[a], points[c] - points[a])) > 1e-3f)
            shape.addTriangle(points[a], points[b], points[c]);
    });
    return shape;
}

void GraphicsScreenPainter::FillWithStencil(const std::vector<float>& vertices, const std::function<void()>& cover,
                                            ScreenPrimitive primitive)
{
    if (vertices.empty())
        return;
    Flush();
    std::vector<juce::Point<float>> points;
    points.reserve(vertices.size() / 2);
    for (std::size_t i = 0; i + 1 < vertices.size(); i += 2)
        points.push_back(juce::Point<float>(vertices[i], vertices[i + 1]).transformedBy(mTransform));
    const juce::Path shape = StencilShape(points, primitive);
    ForEachEdgeTableBand(mGraphics, shape, shape.getBounds(), [&] {
        juce::Graphics::ScopedSaveState state(mGraphics);
        mGraphics.reduceClipRegion(shape);
        cover();
        Flush();
    });
}

void GraphicsScreenPainter::FillRadialGradient(juce::Point<float> centre, float radius, juce::Colour inner,
                                               juce::Colour outer, int segments)
{
    // One radial gradient over the fan's polygon: no seam between its triangles.
    Flush();
    juce::Path disc;
    for (int i = 0; i <= segments; ++i)
    {
        const float a = 6.2831855f * static_cast<float>(i) / static_cast<float>(std::max(1, segments));
        const juce::Point<float> p(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a));
        if (i == 0)
            disc.startNewSubPath(p.transformedBy(mTransform));
        else
            disc.lineTo(p.transformedBy(mTransform));
    }
    disc.closeSubPath();
    const juce::Point<float> c = centre.transformedBy(mTransform);
    const juce::Point<float> rim = (centre + juce::Point<float>(radius, 0.0f)).transformedBy(mTransform);
    mGraphics.setGradientFill(StraightGradient(inner, c, outer, rim, true));
    mGraphics.fillPath(disc);
}

void GraphicsScreenPainter::DrawBlurred(float sigma, float gain, const std::function<void(ScreenPainter&)>& content)
{
    Flush();
    const float scale = mGraphics.getInternalContext().getPhysicalPixelScaleFactor();
    const int w = std::max(1, juce::roundToInt(mBounds.getWidth() * scale));
    const int h = std::max(1, juce::roundToInt(mBounds.getHeight() * scale));
    juce::Image layer(juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    {
        juce::Graphics lg(layer);
        GraphicsScreenPainter inner(lg, {0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)});
        inner.SetProjection(mWidth, mBottom, mTop);
        content(inner);
    }
    BlurImage(layer, sigma * scale, sigma * scale, gain);
    mGraphics.setOpacity(1.0f);
    mGraphics.drawImage(layer, mBounds, juce::RectanglePlacement::stretchToFit);
}

SegmentProximity MeasureSegments(juce::Point<float> p, const SegmentChunkView& chunk)
{
    SegmentProximity m;
    for (int i = 0; i + 1 < chunk.count && i < 63; ++i)
    {
        const juce::Point<float> a = chunk.points[i];
        const juce::Point<float> b = chunk.points[i + 1];
        const juce::Point<float> ab = b - a;
        const float lengthSquared = ab.x * ab.x + ab.y * ab.y;
        const float t = lengthSquared > 0.0f
            ? std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / lengthSquared, 0.0f, 1.0f)
            : 0.0f;
        m.nearest = std::min(m.nearest, p.getDistanceFrom(a + ab * t));
        if (b.x > a.x && p.x >= a.x && p.x <= b.x)
        {
            m.curveY = a.y + (b.y - a.y) * (p.x - a.x) / (b.x - a.x);
            m.under = true;
        }
    }
    return m;
}

float SmoothStep(float edge0, float edge1, float x)
{
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

void PaintSegmentTrace(juce::Graphics& g, juce::Rectangle<int> bounds, const std::vector<juce::Point<float>>& points,
                       int count, int overlap, const SegmentFragment& fragment)
{
    const int w = bounds.getWidth();
    const int h = bounds.getHeight();
    if (w <= 0 || h <= 0)
        return;
    juce::Image layer(juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    {
        juce::Image::BitmapData data(layer, juce::Image::BitmapData::writeOnly);
        for (const auto& chunk : GLU::PlanSegmentChunks(points, count, overlap))
        {
            const SegmentChunkView view {points.data() + chunk.start, chunk.count, chunk.left, chunk.right,
                                         chunk.iteration};
            // The pixels whose centres the chunk's quad covers.
            const int from = std::max(0, static_cast<int>(std::ceil(chunk.left - 0.5f)));
            const int to = std::min(w, static_cast<int>(std::ceil(chunk.right - 0.5f)));
            for (int x = from; x < to; ++x)
                for (int y = 0; y < h; ++y)
                {
                    const juce::Point<float> p(static_cast<float>(x) + 0.5f, static_cast<float>(h - y) - 0.5f);
                    data.setPixelColour(x, y, fragment(p, view));
                }
        }
    }
    // An image is drawn at the opacity of the current colour: whole, whatever was set before.
    g.setOpacity(1.0f);
    g.drawImageAt(layer, bounds.getX(), bounds.getY());
}

void BlurImage(juce::Image& image, float sigmaX, float sigmaY, float gain, float reach)
{
    const auto usable = [](float sigma) { return sigma > 0.0f && std::isfinite(sigma); };
    if (!image.isValid() || (!usable(sigmaX) && !usable(sigmaY)))
        return;
    image = image.convertedToFormat(juce::Image::ARGB);
    const int w = image.getWidth();
    const int h = image.getHeight();
    std::vector<float> a(static_cast<std::size_t>(w * h) * 4), b(a.size());
    juce::Image::BitmapData data(image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto* p = reinterpret_cast<const juce::PixelARGB*>(data.getPixelPointer(x, y));
            float* o = &a[static_cast<std::size_t>(y * w + x) * 4];
            o[0] = p->getAlpha();
            o[1] = p->getRed();
            o[2] = p->getGreen();
            o[3] = p->getBlue();
        }
    // One pass along (dx, dy) from `from` into `to`; the weights of the taps outside the image
    // are left out.
    const auto pass = [&](const std::vector<float>& from, std::vector<float>& to, float sigma, int dx, int dy) {
        const int radius = std::min(256, static_cast<int>(std::ceil(reach * sigma)));
        std::vector<float> kernel(static_cast<std::size_t>(2 * radius + 1));
        for (int i = -radius; i <= radius; ++i)
            kernel[static_cast<std::size_t>(i + radius)] = std::exp(-0.5f * static_cast<float>(i * i) / (sigma * sigma));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                float acc[4] {};
                float total = 0.0f;
                for (int i = -radius; i <= radius; ++i)
                {
                    const int sx = x + i * dx, sy = y + i * dy;
                    if (sx < 0 || sy < 0 || sx >= w || sy >= h)
                        continue;
                    const float k = kernel[static_cast<std::size_t>(i + radius)];
                    const float* s = &from[static_cast<std::size_t>(sy * w + sx) * 4];
                    for (int c = 0; c < 4; ++c)
                        acc[c] += k * s[c];
                    total += k;
                }
                float* o = &to[static_cast<std::size_t>(y * w + x) * 4];
                for (int c = 0; c < 4; ++c)
                    o[c] = total > 0.0f ? acc[c] / total : 0.0f;
            }
    };
    if (usable(sigmaX))
    {
        pass(a, b, sigmaX, 1, 0);
        a.swap(b);
    }
    if (usable(sigmaY))
    {
        pass(a, b, sigmaY, 0, 1);
        a.swap(b);
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const float* s = &a[static_cast<std::size_t>(y * w + x) * 4];
            const auto byte = [gain](float v) { return static_cast<juce::uint8>(juce::jlimit(0.0f, 255.0f, v * gain + 0.5f)); };
            const juce::uint8 alpha = byte(s[0]);
            const auto channel = [&](float v) { return std::min(alpha, byte(v)); };
            reinterpret_cast<juce::PixelARGB*>(data.getPixelPointer(x, y))
                ->setARGB(alpha, channel(s[1]), channel(s[2]), channel(s[3]));
        }
}

} // namespace Korvane::JuceKorvaneLib
