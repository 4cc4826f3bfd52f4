#pragma once
// Drawing routines of the OpenGL-drawn widgets: vertex builders (no OpenGL call) and legacy
// fixed-function drawing inside the toolkit's active OpenGL context (render thread only).

#include "graphics/ScreenPainter.h"

#include <juce_opengl/juce_opengl.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class KorvaneContext;
}

namespace Korvane::JuceKorvaneLib::OpenGLGraphicalUtility
{
using PointList = std::vector<juce::Point<float>>;
using VertexList = std::vector<float>;

// ----- Vertex builders -----

/// Appends count + 1 points of an arc of `radius` round `centre`; nothing when start >= end.
void AddVudPoints(PointList& out, std::size_t count, juce::Point<float> centre, float radius, float startAngle,
                  float endAngle);
/// Replaces `out` by 20 samples per cubic segment (start, control 1, control 2, end) plus the end.
void FlattenCubics(const std::vector<std::array<juce::Point<float>, 4>>& segments, PointList& out);
/// Appends one point list per sub-path of the flattened path.
void FlattenPathToPointLists(const juce::Path& path, std::vector<PointList>& out);
/// Appends one line strip per sub-path of the flattened path: the start point of every
/// flattened segment, and the end point too of a segment that closes its sub-path (so a closed
/// strip ends with its first point). Nothing for a path without line or curve segments.
void PathToLineStrips(const juce::Path& path, std::vector<PointList>& strips);
/// Replaces `out` by a triangle strip covering the line strip with the given thickness.
/// Repeated points are skipped, so no joint is computed from a zero-length segment.
void BuildPolyline(const PointList& points, VertexList& out, float thickness);
/// A line strip as a target without antialiasing draws it so that it looks as an antialiased
/// one: the line's core one pixel narrower than `thickness`, and on each side a band one pixel
/// wide about the line's edge whose colour fades from the line's to transparent outwards, so
/// that a pixel there is covered about as much as it lies inside the line.
struct PolylineEdges
{
    /// A triangle strip.
    VertexList core;
    /// Triangle strips of alternating inner and outer vertices, one per side.
    std::array<VertexList, 2> sides;
};
/// The edges of the line strip through `points` (repeated points skipped; closed when it ends
/// where it begins), its joints as BuildPolyline makes them. `pixel` is the size of one pixel in drawing units along x and y.
void BuildPolylineEdges(const PointList& points, float thickness, juce::Point<float> pixel, PolylineEdges& out);
/// Appends x then y.
void AddVertex(VertexList& out, juce::Point<float> p);
/// Number of segments of an ellipse: max(max(rx, ry) / 2, 20).
int EllipseSegments(float radiusX, float radiusY);
/// The n + 1 unit directions of an ellipse's segments, from straight up, the last one again
/// the first.
std::vector<juce::Point<float>> EllipseDirections(int n);

/// One shader call of DrawSegments: the points start ... start + count - 1 go to the shader, the
/// quad covers left ... right.
struct SegmentChunk
{
    int start = 0;
    int count = 0;
    float left = 0.0f;
    float right = 0.0f;
    int iteration = 0;
};
/// Most points one shader call of DrawSegments receives.
constexpr int kSegmentChunkSize = 64;
/// The chunks of a trace of `count` points (at most the list's size): at most 64 points each,
/// every chunk's quad starting where the previous one ended, its points starting up to
/// `overlap` further left. Every chunk starts after the previous one, whatever the overlap.
std::vector<SegmentChunk> PlanSegmentChunks(const PointList& points, int count, int overlap);

// ----- Immediate drawing (OpenGL render thread, context current) -----

/// The OpenGL target of the screens' drawing: the fixed-function pipeline of the current
/// context, a projection with the given depth planes.
class GLScreenPainter : public ScreenPainter
{
public:
    explicit GLScreenPainter(float nearPlane = -1.0f, float farPlane = 1.0f) : mNear(nearPlane), mFar(farPlane) {}

    void SetProjection(float width, float bottom, float top) override;
    void SetColour(juce::Colour colour) override;
    void SetLineWidth(float width) override;
    void SetLineSmoothing(bool on) override;
    void Begin(ScreenPrimitive primitive) override;
    void Vertex(float x, float y) override;
    void End() override;
    void DrawArrays(const std::vector<float>& vertices, ScreenPrimitive primitive) override;
    void FillWithStencil(const std::vector<float>& vertices, const std::function<void()>& cover,
                         ScreenPrimitive primitive) override;
    /// Only into a multisampled frame buffer.
    bool AntialiasesEdges() const override;
    /// From the current projection, model view and viewport.
    juce::Point<float> PixelSize() const override;

    static GLenum ModeOf(ScreenPrimitive primitive);

private:
    float mNear;
    float mFar;
};

/// The current fixed-function colour: the four channels divided by 255.
void SetColour(juce::Colour colour);

void BuildCircle(juce::Colour colour, juce::Point<float> centre, float radiusX, float radiusY);
void DrawEllipseOutline(juce::Colour colour, juce::Point<float> centre, float radiusX, float radiusY, float thickness);
void DrawVudBand(std::size_t count, juce::Colour inner, juce::Colour outer, juce::Point<float> centre,
                 float innerRadius, float outerRadius, float startAngle, float endAngle);
/// The ring sector of the knobs: the band from `fromAngle` up to `toAngle` (nothing when the
/// sector is empty or reversed); a radius of 0 fills a disc sector.
void DrawRingSector(std::size_t segments, juce::Colour inner, juce::Colour outer, juce::Point<float> centre,
                    float innerRadius, float outerRadius, float fromAngle, float toAngle);
/// Outer vertices of a line halo (the band drawn by DrawLineHalo); empty for fewer than 3 points.
PointList LineHaloOuterPoints(const PointList& points, float distance);
void DrawLineHalo(const PointList& points, juce::Colour line, juce::Colour outer, float distance);
void DrawEdgeShadow(float width, float height, float sideWidth, float bandHeight, float opacity);
void FillWithStencil(const VertexList& vertices, const std::function<void()>& cover, GLenum mode);
void FillPath(const VertexList& vertices, juce::Rectangle<float> bounds, juce::Colour colour, GLenum mode);
/// A long trace drawn through a segment shader, one textured quad per chunk of
/// PlanSegmentChunks; `prepare` is called with the program before each quad.
void DrawSegments(const PointList& points, int count, int overlap, const juce::Rectangle<float>& area,
                  const std::function<void(juce::OpenGLShaderProgram&)>& prepare, juce::OpenGLShaderProgram& program);
void RenderToFramebuffer(juce::OpenGLFrameBuffer* frameBuffer, const std::function<void()>& draw, juce::Colour clear);
void DrawTextureQuad(GLuint texture, int width, int height, bool rotate180, bool clear);
void CopyTextureThroughFramebuffer(GLuint source, GLuint destination, GLuint frameBuffer, int width, int height,
                                   bool rotate180, bool clear);
/// A separable Gaussian blur of drawn content through two frame buffers, kept between frames
/// and rebuilt when the area's size changes. Owned by one widget; render thread only.
class GaussianBlur
{
public:
    GaussianBlur() = default;
    GaussianBlur(const GaussianBlur&) = delete;
    GaussianBlur& operator=(const GaussianBlur&) = delete;
    ~GaussianBlur();

    /// Draws `drawContent` blurred over `area` (vertical pass into a frame buffer, horizontal
    /// pass onto the current target). Nothing without a context or for an empty area.
    void Apply(DeclarativeUI::KorvaneContext* context, const juce::Rectangle<float>& area,
               const std::function<void()>& drawContent);
    /// Releases both frame buffers; call while the OpenGL context is still current.
    void Release();

    bool HasFrameBuffers() const { return mFirst != nullptr || mSecond != nullptr; }

    /// Standard-deviation factor (the shaders receive it times the zoom factor).
    float mSigma = 1.0f;
    /// Gain the blur shaders apply.
    float mGlowMultiplier = 1.0f;

private:
    std::unique_ptr<juce::OpenGLFrameBuffer> mFirst;
    std::unique_ptr<juce::OpenGLFrameBuffer> mSecond;
    juce::Rectangle<float> mLastArea;
};

/// The program in use, 0 when none.
GLuint CurrentProgram();
/// Sets a uniform of the program in use; nothing when no program is in use or it has no such
/// uniform.
void SetUniform(const char* name, GLint value);
void SetUniform(const char* name, GLfloat value);

/// Reports pending OpenGL errors on standard output; answers how many there were.
int CheckGLError(const char* file, int line);

} // namespace Korvane::JuceKorvaneLib::OpenGLGraphicalUtility
