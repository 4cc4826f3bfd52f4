// OpenGL drawing of the utility routines on a real context (Mesa under Xvfb in the test run).
#include "lookandfeel/LookTestMain.h"
#include "DeclarativeUI/KorvaneContext.h"
#include "OpenGLTestSupport.h"
#include "graphics/OpenGLGraphicalUtility.h"

#include <gtest/gtest.h>

#include <atomic>

namespace GLU = Korvane::JuceKorvaneLib::OpenGLGraphicalUtility;
using namespace juce::gl;

namespace
{
class FrameRenderer : public juce::OpenGLRenderer
{
public:
    void newOpenGLContextCreated() override {}
    void openGLContextClosing() override {}
    void renderOpenGL() override
    {
        GLTest::BeginFrame(64, 64);
        glDisable(GL_BLEND);
        GLU::BuildCircle(juce::Colour(0xFFFF0000), {32, 32}, 10, 10);
        GLU::DrawEllipseOutline(juce::Colour(0xFF00FF00), {32, 32}, 20, 20, 2);
        GLU::VertexList strip;
        GLU::BuildPolyline({{2, 2}, {2, 2}, {60, 2}}, strip, 2.0f);
        glColor4f(0, 0, 1, 1);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(2, GL_FLOAT, 0, strip.data());
        glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(strip.size() / 2));
        glDisableClientState(GL_VERTEX_ARRAY);
        // A quarter ring up and to the right, and a reversed sector that draws nothing.
        const float pi = juce::MathConstants<float>::pi;
        GLU::DrawRingSector(40, juce::Colour(0xFFFFFF00), juce::Colour(0xFFFFFF00), {32, 32}, 24, 30, 0.0f, pi / 2.0f);
        GLU::DrawRingSector(40, juce::Colour(0xFFFF00FF), juce::Colour(0xFFFF00FF), {32, 32}, 24, 30, pi, pi / 2.0f);
        glFinish();
        sector = GLTest::ReadPixel(51, 51);
        reversed = GLTest::ReadPixel(13, 51);
        centre = GLTest::ReadPixel(32, 32);
        ring = GLTest::ReadPixel(32, 52);
        line = GLTest::ReadPixel(30, 2);
        corner = GLTest::ReadPixel(60, 60);
        errors = GLU::CheckGLError(__FILE__, __LINE__);
        done = true;
    }

    std::atomic<bool> done {false};
    std::atomic<juce::uint32> centre {0}, ring {0}, line {0}, corner {0}, sector {0}, reversed {0};
    std::atomic<int> errors {0};
};

TEST(OpenGLRender, UtilityShapesReachThePixels)
{
    if (!GLTest::HasDisplay())
        GTEST_SKIP() << "no X display";
    LookTest::EnsureJuce();
    FrameRenderer renderer;
    {
        GLTest::ContextOnWindow gl(renderer, 8);
        gl.WaitUntil([&] { return renderer.done.load(); });
    }
    if (!renderer.done)
        GTEST_SKIP() << "no OpenGL context could be created on this display";
    EXPECT_EQ(renderer.centre.load(), 0xFF0000u);
    EXPECT_EQ(renderer.ring.load(), 0x00FF00u);
    EXPECT_EQ(renderer.line.load(), 0x0000FFu);
    EXPECT_EQ(renderer.corner.load(), 0x000000u);
    EXPECT_EQ(renderer.sector.load(), 0xFFFF00u);
    EXPECT_EQ(renderer.reversed.load(), 0x000000u) << "a sector whose end comes first draws nothing";
    EXPECT_EQ(renderer.errors.load(), 0);
}
/// Draws a red square through the Gaussian blur into the middle of the viewport.
class BlurRenderer : public juce::OpenGLRenderer
{
public:
    void newOpenGLContextCreated() override {}
    void openGLContextClosing() override
    {
        blur.Release();
        context.ReleaseShaderPrograms();
    }
    void renderOpenGL() override
    {
        context.mOpenGLContext = juce::OpenGLContext::getCurrentContext();
        GLTest::BeginFrame(64, 64);
        blur.Apply(&context, {16, 16, 32, 32}, [] {
            glMatrixMode(GL_PROJECTION);
            glPushMatrix();
            glLoadIdentity();
            glOrtho(0, 32, 0, 32, -1, 1);
            glColor4f(1, 0, 0, 1);
            glRectf(0, 0, 32, 32);
            glPopMatrix();
            glMatrixMode(GL_MODELVIEW);
        });
        glFinish();
        inside = GLTest::ReadPixel(32, 32);
        outside = GLTest::ReadPixel(4, 4);
        buffers = blur.HasFrameBuffers();
        while (glGetError() != GL_NO_ERROR)
        {
        }
        done = true;
    }

    Korvane::JuceKorvaneLib::DeclarativeUI::KorvaneContext context;
    GLU::GaussianBlur blur;
    std::atomic<bool> done {false};
    std::atomic<bool> buffers {false};
    std::atomic<juce::uint32> inside {0}, outside {0};
};

TEST(OpenGLRender, GaussianBlurPassesTheContentThroughItsFrameBuffers)
{
    if (!GLTest::HasDisplay())
        GTEST_SKIP() << "no X display";
    LookTest::EnsureJuce();
    BlurRenderer renderer;
    {
        GLTest::ContextOnWindow gl(renderer);
        gl.WaitUntil([&] { return renderer.done.load(); });
    }
    if (!renderer.done)
        GTEST_SKIP() << "no OpenGL context could be created on this display";
    // Without the blur shaders of the resources the passes copy the content unchanged.
    EXPECT_EQ(renderer.inside.load() & 0xFF0000u, 0xFF0000u);
    EXPECT_EQ(renderer.outside.load(), 0x000000u);
    EXPECT_TRUE(renderer.buffers.load());
    EXPECT_FALSE(renderer.blur.HasFrameBuffers()) << "released with the context";
}
/// Draws a trace of 130 points through a segment shader whose colour tells which chunk, how many
/// points and which first point each quad received.
class SegmentRenderer : public juce::OpenGLRenderer
{
public:
    void newOpenGLContextCreated() override {}
    void openGLContextClosing() override { program.reset(); }
    void renderOpenGL() override
    {
        if (done)
            return;
        auto* current = juce::OpenGLContext::getCurrentContext();
        program = std::make_unique<juce::OpenGLShaderProgram>(*current);
        const bool built =
            program->addVertexShader("void main() { gl_TexCoord[0] = gl_MultiTexCoord0;"
                                     " gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }") &&
            program->addFragmentShader("uniform float segments[128]; uniform int nb_segments; uniform int iter;"
                                       " void main() { gl_FragColor = vec4(segments[0] / 64.0, float(iter) * 0.25,"
                                       " float(nb_segments) / 64.0, 1.0); }") &&
            program->link();
        GLTest::BeginFrame(64, 64);
        glDisable(GL_BLEND);
        if (built)
        {
            GLU::PointList points;
            for (int i = 0; i < 130; ++i)
                points.push_back({0.5f * static_cast<float>(i), 10.0f});
            program->use();
            GLU::DrawSegments(points, 130, 0, {0, 0, 64, 64}, [this](juce::OpenGLShaderProgram&) { ++prepared; },
                              *program);
            glUseProgram(0);
            glFinish();
            first = GLTest::ReadPixel(10, 32);
            second = GLTest::ReadPixel(45, 32);
            third = GLTest::ReadPixel(63, 32);
        }
        linked = built;
        while (glGetError() != GL_NO_ERROR)
        {
        }
        done = true;
    }

    std::unique_ptr<juce::OpenGLShaderProgram> program;
    std::atomic<bool> done {false};
    std::atomic<bool> linked {false};
    std::atomic<int> prepared {0};
    std::atomic<juce::uint32> first {0}, second {0}, third {0};
};

TEST(OpenGLRender, SegmentTraceIsDrawnChunkByChunkThroughTheShader)
{
    if (!GLTest::HasDisplay())
        GTEST_SKIP() << "no X display";
    LookTest::EnsureJuce();
    SegmentRenderer renderer;
    {
        GLTest::ContextOnWindow gl(renderer);
        gl.WaitUntil([&] { return renderer.done.load(); });
    }
    if (!renderer.done)
        GTEST_SKIP() << "no OpenGL context could be created on this display";
    ASSERT_TRUE(renderer.linked.load());
    EXPECT_EQ(renderer.prepared.load(), 3) << "three chunks: 64, 64 and 4 points";
    // Chunk 0 (x 0 to 31.5): first point x 0, iteration 0, 64 points.
    EXPECT_EQ(renderer.first.load(), 0x0000FFu);
    // Chunk 1 (x 31.5 to 63): first point x 31.5, iteration 1, 64 points.
    const juce::uint32 second = renderer.second.load();
    EXPECT_NEAR(static_cast<int>(second >> 16), 125, 2);
    EXPECT_NEAR(static_cast<int>((second >> 8) & 0xFF), 64, 2);
    EXPECT_EQ(second & 0xFF, 0xFFu);
    // Chunk 2 (x 63 to 64.5): first point x 63, iteration 2, 4 points.
    const juce::uint32 third = renderer.third.load();
    EXPECT_NEAR(static_cast<int>(third >> 16), 251, 2);
    EXPECT_NEAR(static_cast<int>((third >> 8) & 0xFF), 128, 2);
    EXPECT_NEAR(static_cast<int>(third & 0xFF), 16, 2);
}
} // namespace
