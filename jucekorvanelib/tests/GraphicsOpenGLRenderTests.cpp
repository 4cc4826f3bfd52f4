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
} // namespace
