// OpenGL drawing of the utility routines on a real context (Mesa under Xvfb in the test run).
#include "LookTestMain.h"
#include "DeclarativeUI/KorvaneContext.h"
#include "graphics/OpenGLGraphicalUtility.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>

namespace GLU = Korvane::JuceKorvaneLib::OpenGLGraphicalUtility;
using namespace juce::gl;

namespace
{
/// Without a window manager the X server reports harmless errors that Xlib's default handler
/// turns into an exit: install a handler that only ignores them (Xlib reached through dlopen,
/// so no Xlib header meets the toolkit's names).
void InstallXErrorHandler()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    if (xlib == nullptr)
        return;
    using Handler = int (*)(void*, void*);
    using SetHandler = Handler (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetErrorHandler")))
        set([](void*, void*) { return 0; });
}

class Renderer : public juce::OpenGLRenderer
{
public:
    void newOpenGLContextCreated() override {}
    void openGLContextClosing() override {}
    void renderOpenGL() override
    {
        const int w = 64, h = 64;
        glViewport(0, 0, w, h);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, w, 0, h, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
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
        glFinish();
        auto read = [](int x, int y) {
            GLubyte rgba[4] = {};
            glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
            return (juce::uint32(rgba[0]) << 16) | (juce::uint32(rgba[1]) << 8) | rgba[2];
        };
        centre = read(32, 32);
        ring = read(32, 52);
        line = read(30, 2);
        corner = read(60, 60);
        errors = GLU::CheckGLError(__FILE__, __LINE__);
        done = true;
    }

    std::atomic<bool> done {false};
    std::atomic<juce::uint32> centre {0}, ring {0}, line {0}, corner {0};
    std::atomic<int> errors {0};
};

TEST(OpenGLRender, UtilityShapesReachThePixels)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display";
    LookTest::EnsureJuce();
    InstallXErrorHandler();
    juce::Component window;
    window.setSize(64, 64);
    window.addToDesktop(0);
    window.setVisible(true);
    Renderer renderer;
    juce::OpenGLContext context;
    juce::OpenGLPixelFormat format;
    format.stencilBufferBits = 8;
    context.setPixelFormat(format);
    context.setRenderer(&renderer);
    context.setComponentPaintingEnabled(false);
    context.setContinuousRepainting(true);
    context.attachTo(window);
    for (int i = 0; i < 200 && !renderer.done; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(25);
    context.detach();
    window.removeFromDesktop();
    if (!renderer.done)
        GTEST_SKIP() << "no OpenGL context could be created on this display";
    EXPECT_EQ(renderer.centre.load(), 0xFF0000u);
    EXPECT_EQ(renderer.ring.load(), 0x00FF00u);
    EXPECT_EQ(renderer.line.load(), 0x0000FFu);
    EXPECT_EQ(renderer.corner.load(), 0x000000u);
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
        glViewport(0, 0, 64, 64);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 64, 0, 64, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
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
        auto read = [](int x, int y) {
            GLubyte rgba[4] = {};
            glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
            return (juce::uint32(rgba[0]) << 16) | (juce::uint32(rgba[1]) << 8) | rgba[2];
        };
        inside = read(32, 32);
        outside = read(4, 4);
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
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display";
    LookTest::EnsureJuce();
    InstallXErrorHandler();
    juce::Component window;
    window.setSize(64, 64);
    window.addToDesktop(0);
    window.setVisible(true);
    BlurRenderer renderer;
    juce::OpenGLContext context;
    context.setRenderer(&renderer);
    context.setComponentPaintingEnabled(false);
    context.setContinuousRepainting(true);
    context.attachTo(window);
    for (int i = 0; i < 200 && !renderer.done; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(25);
    context.detach();
    window.removeFromDesktop();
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
        glViewport(0, 0, 64, 64);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 64, 0, 64, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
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
            auto read = [](int x, int y) {
                GLubyte rgba[4] = {};
                glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
                return (juce::uint32(rgba[0]) << 16) | (juce::uint32(rgba[1]) << 8) | rgba[2];
            };
            first = read(10, 32);
            second = read(45, 32);
            third = read(63, 32);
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
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display";
    LookTest::EnsureJuce();
    InstallXErrorHandler();
    juce::Component window;
    window.setSize(64, 64);
    window.addToDesktop(0);
    window.setVisible(true);
    SegmentRenderer renderer;
    juce::OpenGLContext context;
    context.setRenderer(&renderer);
    context.setComponentPaintingEnabled(false);
    context.setContinuousRepainting(true);
    context.attachTo(window);
    for (int i = 0; i < 200 && !renderer.done; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(25);
    context.detach();
    window.removeFromDesktop();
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
