#pragma once
// Frames drawn on a real OpenGL context (Mesa under Xvfb in the test run) and read back.

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include "graphics/RendererChoice.h"

#include <dlfcn.h>

#include <cstdlib>
#include <functional>
#include <utility>

namespace GLTest
{
/// Without a window manager the X server reports harmless errors that Xlib's default handler
/// turns into an exit: install a handler that ignores them (Xlib reached through dlopen, so no
/// Xlib header meets the toolkit's names).
inline void IgnoreXErrors()
{
    using Handler = int (*)(void*, void*);
    using SetHandler = Handler (*)(Handler);
    if (void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL))
        if (auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler")))
            set([](void*, void*) { return 0; });
}

inline bool HasDisplay() { return std::getenv("DISPLAY") != nullptr; }

/// Makes `view` (a ViewComp) draw through OpenGL whatever the machine and the environment say:
/// the tests of the OpenGL path take it on a display whose OpenGL is a software rasteriser too.
template <typename View>
void ForceOpenGL(View& view)
{
    Korvane::JuceKorvaneLib::RendererProbe probe = Korvane::JuceKorvaneLib::RendererProbe::Process();
    probe.environment = [](const char*) -> const char* { return nullptr; };
    view.SetRendererProbe(std::move(probe));
    view.SetRendererPreference(Korvane::JuceKorvaneLib::RendererRequest::OpenGL);
}

/// Puts `content` (the BaseView of `view`, a ViewComp) on the desktop at the view's size, makes
/// `view` draw through OpenGL in it and runs the message loop until the render thread has reported
/// the context's version (about five seconds at most). False, with the context released and
/// `content` off the desktop, when no context could be created on this display.
template <typename View, typename Content>
bool AttachOpenGL(View& view, Content& content)
{
    content.setSize(view.getWidth(), view.getHeight());
    content.addToDesktop(0);
    content.setVisible(true);
    ForceOpenGL(view);
    view.SetBaseView(&content);
    view.AttachToParentContext();
    for (int i = 0; i < 250 && content.GetOpenGLVersion().empty(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    if (!content.GetOpenGLVersion().empty())
        return true;
    view.ReleaseOpenGLContext();
    content.removeFromDesktop();
    return false;
}

/// The colour of one pixel of the current frame buffer as 0xRRGGBB (GL rows count from the
/// bottom). Render thread, with the context current.
inline juce::uint32 ReadPixel(int x, int y)
{
    using namespace juce::gl;
    GLubyte rgba[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return (juce::uint32(rgba[0]) << 16) | (juce::uint32(rgba[1]) << 8) | rgba[2];
}

/// Starts a frame: a viewport of width × height cleared to opaque black, no scissor, identity
/// model-view and, with `pixelProjection`, a projection in pixels (origin bottom left), else the
/// identity.
inline void BeginFrame(int width, int height, bool pixelProjection = true)
{
    using namespace juce::gl;
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (pixelProjection)
        glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

/// A context attached to a component on the desktop for the life of the object: by default a
/// 64 × 64 window of its own, continuously repainted, without component painting.
/// `beforeAttach` sees the context before the render thread starts.
class ContextOnWindow
{
public:
    explicit ContextOnWindow(juce::OpenGLRenderer& renderer, int stencilBits = 0, juce::Component* target = nullptr,
                             const std::function<void(juce::OpenGLContext&)>& beforeAttach = {})
        : mTarget(target != nullptr ? *target : mWindow)
    {
        IgnoreXErrors();
        if (target == nullptr)
            mWindow.setSize(64, 64);
        mTarget.addToDesktop(0);
        mTarget.setVisible(true);
        if (stencilBits > 0)
        {
            juce::OpenGLPixelFormat format;
            format.stencilBufferBits = stencilBits;
            context.setPixelFormat(format);
        }
        context.setRenderer(&renderer);
        context.setComponentPaintingEnabled(false);
        context.setContinuousRepainting(true);
        if (beforeAttach)
            beforeAttach(context);
        context.attachTo(mTarget);
    }

    ~ContextOnWindow() { Close(); }

    /// Runs the message loop until `done` answers true or about five seconds have passed;
    /// answers `done` at the end.
    bool WaitUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 250 && !done(); ++i)
        {
            context.triggerRepaint();
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        }
        return done();
    }

    /// Detaches the context (its closing callbacks run) and takes the component off the desktop.
    void Close()
    {
        if (mClosed)
            return;
        mClosed = true;
        context.detach();
        mTarget.removeFromDesktop();
    }

    juce::OpenGLContext context;

private:
    juce::Component mWindow;
    juce::Component& mTarget;
    bool mClosed = false;
};
} // namespace GLTest
