#pragma once
// The drawing vocabulary of the OpenGL-drawn screens, written once and drawn either through
// OpenGL (render thread, context current) or through juce::Graphics (the toolkit's software
// renderer, message thread): a projection, a current colour, coloured primitives with a colour
// per vertex, and fills clipped to a shape.

#include "graphics/EdgeTableBands.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <memory>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

/// How a run of vertices between Begin and End forms triangles (as the OpenGL modes of the
/// same names).
enum class ScreenPrimitive
{
    kTriangles,
    kTriangleStrip,
    kTriangleFan,
    kQuads,
    kQuadStrip,
    /// Lines of the current line width: pairs of vertices, or one line through them all.
    kLines,
    kLineStrip
};

/// One drawing target. Coordinates are those of the projection last set: x from 0 to `width`
/// across the component, y from `bottom` at its bottom edge to `top` at its top edge.
class ScreenPainter
{
public:
    virtual ~ScreenPainter() = default;

    virtual void SetProjection(float width, float bottom, float top) = 0;
    /// The colour of the vertices that follow.
    virtual void SetColour(juce::Colour colour) = 0;
    /// The width of the lines that follow, in the target's pixels.
    virtual void SetLineWidth(float width) = 0;
    /// Whether the lines that follow are antialiased (the software target always does).
    virtual void SetLineSmoothing(bool) {}
    /// Whether the edges of filled primitives are drawn with their pixels' coverage (the
    /// software target's always are); else a pixel is filled whole or not at all.
    virtual bool AntialiasesEdges() const { return true; }
    /// The size of one of the target's pixels in drawing units along x and y.
    virtual juce::Point<float> PixelSize() const { return {1.0f, 1.0f}; }
    virtual void Begin(ScreenPrimitive primitive) = 0;
    virtual void Vertex(float x, float y) = 0;
    virtual void End() = 0;
    /// The (x, y) pairs of `vertices` as one primitive in the current colour.
    virtual void DrawArrays(const std::vector<float>& vertices, ScreenPrimitive primitive);
    /// Draws `cover` only where an odd number of the triangles of `vertices` (formed as
    /// `primitive` forms them) lie. Nothing for no vertices.
    virtual void FillWithStencil(const std::vector<float>& vertices, const std::function<void()>& cover,
                                 ScreenPrimitive primitive) = 0;

    /// A disc of `segments` segments whose colour runs from `inner` at the centre to `outer`
    /// on the rim.
    virtual void FillRadialGradient(juce::Point<float> centre, float radius, juce::Colour inner, juce::Colour outer,
                                    int segments);

    /// A filled axis-aligned rectangle in the current colour.
    void FillRect(float x0, float y0, float x1, float y1);
    /// A triangle strip of (x, y) pairs in the current colour (nothing under three points).
    void DrawStrip(const std::vector<float>& vertices);
    /// A triangle strip of alternating inner and outer vertices, `colour` on the inner ones
    /// fading to transparent on the outer ones.
    void DrawFadingStrip(const std::vector<float>& vertices, juce::Colour colour);
    /// The line through `points` (a closed loop when it ends where it began), `thickness`
    /// drawing units wide, in `colour`. A target that fills whole pixels draws its core a pixel
    /// narrower and its edges fading out over a pixel, or a gentle slope shows as steps.
    void DrawPolyline(const std::vector<juce::Point<float>>& points, float thickness, juce::Colour colour);
    /// A rectangle whose colour runs from `at0` along y0 to `at1` along y1.
    void FillVerticalGradient(float x0, float y0, float x1, float y1, juce::Colour at0, juce::Colour at1);
    /// A filled ellipse (a fan of EllipseSegments segments).
    void FillEllipse(juce::Colour colour, juce::Point<float> centre, float radiusX, float radiusY);
    /// The ring of an ellipse, `thickness` wide across the radius.
    void DrawEllipseOutline(juce::Colour colour, juce::Point<float> centre, float radiusX, float radiusY,
                            float thickness);
    /// The band between two arcs round `centre` from `startAngle` to `endAngle` in `count`
    /// quads, `inner` on the inner arc and `outer` on the outer one (nothing when start >= end).
    void DrawVudBand(std::size_t count, juce::Colour inner, juce::Colour outer, juce::Point<float> centre,
                     float innerRadius, float outerRadius, float startAngle, float endAngle);
    /// The ring sector of the knobs: the band from `fromAngle` up to `toAngle` (nothing when the
    /// sector is empty or reversed); a radius of 0 fills a disc sector.
    void DrawRingSector(std::size_t segments, juce::Colour inner, juce::Colour outer, juce::Point<float> centre,
                        float innerRadius, float outerRadius, float fromAngle, float toAngle);
    /// The dark bands along the four edges of a width × height area, fading inwards.
    void DrawEdgeShadow(float width, float height, float sideWidth, float bandHeight, float opacity);
};

/// The software target: draws into `g` over the component area `bounds` (in g's coordinates).
/// Primitives whose vertices share one colour field are filled as one shape; a stencil fill is
/// a clip to the shape's even-odd area.
class GraphicsScreenPainter : public ScreenPainter
{
public:
    GraphicsScreenPainter(juce::Graphics& g, juce::Rectangle<float> bounds);
    ~GraphicsScreenPainter() override;

    void SetProjection(float width, float bottom, float top) override;
    void SetColour(juce::Colour colour) override { mColour = colour; }
    void SetLineWidth(float width) override { mLineWidth = width; }
    void Begin(ScreenPrimitive primitive) override;
    void Vertex(float x, float y) override;
    void End() override;
    void DrawArrays(const std::vector<float>& vertices, ScreenPrimitive primitive) override;
    void FillWithStencil(const std::vector<float>& vertices, const std::function<void()>& cover,
                         ScreenPrimitive primitive) override;
    void FillRadialGradient(juce::Point<float> centre, float radius, juce::Colour inner, juce::Colour outer,
                            int segments) override;

    /// Draws `content` (through this painter's projection) blurred by a Gaussian of standard
    /// deviation `sigma` component pixels, times `gain`.
    void DrawBlurred(float sigma, float gain, const std::function<void(ScreenPainter&)>& content);
    /// The projection as a transform into g's coordinates.
    juce::AffineTransform GetTransform() const { return mTransform; }
    /// The even-odd shape where an odd number of the triangles of `points` (formed as
    /// `primitive` forms them) lie. A fan's is its outline, the polygon of its points: the
    /// triangles' parity there is the polygon's winding parity, and a clip to the outline
    /// meets a few edges per row where one to the triangles meets two per triangle.
    static juce::Path StencilShape(const std::vector<juce::Point<float>>& points, ScreenPrimitive primitive);

private:
    struct ColouredVertex
    {
        juce::Point<float> at;
        juce::Colour colour;
    };
    void Flush();
    void StrokeLines();
    void AddTriangle(const ColouredVertex& a, const ColouredVertex& b, const ColouredVertex& c);

    juce::Graphics& mGraphics;
    juce::Rectangle<float> mBounds;
    juce::AffineTransform mTransform;
    float mWidth = 1.0f, mBottom = 0.0f, mTop = 1.0f;
    juce::Colour mColour {0xFFFFFFFFu};
    float mLineWidth = 1.0f;
    ScreenPrimitive mPrimitive = ScreenPrimitive::kTriangles;
    std::vector<ColouredVertex> mVertices;
    /// A colour affine over g's plane: channel k (alpha, red, green, blue, 0 … 1) is
    /// origin[k] + gradient[k] · p.
    struct ColourField
    {
        float origin[4] {};
        juce::Point<float> gradient[4];
        bool SameAs(const ColourField& other) const;
    };
    /// The shape being gathered (transformed), filled at once when its colour field changes.
    std::vector<FillTriangle> mPending;
    ColourField mPendingField;
    bool mHasPending = false;
};

/// The points of one chunk of a segment trace as its shader receives them, and where its quad lies.
struct SegmentChunkView
{
    const juce::Point<float>* points = nullptr;
    int count = 0;
    float left = 0.0f;
    float right = 0.0f;
    int iteration = 0;
};
/// What a segment shader learns of a point from its chunk: the distance to the nearest
/// segment, and the curve's height above the point's x when a rising-x segment spans it.
struct SegmentProximity
{
    float nearest = 1.0e6f;
    float curveY = 0.0f;
    bool under = false;
};
SegmentProximity MeasureSegments(juce::Point<float> p, const SegmentChunkView& chunk);
/// GLSL's smoothstep.
float SmoothStep(float edge0, float edge1, float x);
/// The colour a segment shader gives the point `p` (drawing units, y up) of a chunk.
using SegmentFragment = std::function<juce::Colour(juce::Point<float> p, const SegmentChunkView& chunk)>;
/// The software form of a trace drawn chunk by chunk through a segment shader: the chunks as
/// the OpenGL drawing plans them, each pixel centre of a chunk's columns coloured by `fragment`,
/// over `bounds` of g (the drawing units are its pixels, y up from its bottom edge).
void PaintSegmentTrace(juce::Graphics& g, juce::Rectangle<int> bounds, const std::vector<juce::Point<float>>& points,
                       int count, int overlap, const SegmentFragment& fragment);

/// Separable Gaussian blur of an ARGB image in place (alpha and colours alike), times `gain`,
/// reaching `reach` standard deviations to either side; a standard deviation of 0 leaves that
/// axis unblurred.
void BlurImage(juce::Image& image, float sigmaX, float sigmaY, float gain, float reach = 3.0f);

} // namespace Korvane::JuceKorvaneLib
