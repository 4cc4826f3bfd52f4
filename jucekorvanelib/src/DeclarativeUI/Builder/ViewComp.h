#pragma once
// The component that holds a built GUI: the root of a layout, its OpenGL context and the render
// context shared by every component below it.

#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Performance/RenderFrameProbe.h"
#include "graphics/MappedMemory.h"
#include "graphics/RendererChoice.h"

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Korvane::JuceKorvaneLib::Performance
{
class IPerformanceManager;
} // namespace Korvane::JuceKorvaneLib::Performance

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class BaseView;
class IMessagePopup;

/// A component drawn behind the GUI through OpenGL; it decides what the context renders.
class IOpenGLBackground
{
public:
    virtual ~IOpenGLBackground() = default;
    /// The component that the OpenGL context renders.
    virtual juce::Component* GetRenderTarget() = 0;
};

/// Root of a built GUI. It outlives editor windows: each window's BaseView receives it. Message
/// thread, except the renderer callbacks (OpenGL render thread).
class ViewComp : public SmartComponent, public juce::DragAndDropContainer, public juce::OpenGLRenderer
{
public:
    explicit ViewComp(const std::string& name);
    ~ViewComp() override;

    /// Shows this component in the view (none: forgets the view) and reports a failed build.
    void SetBaseView(BaseView* view);
    BaseView* GetBaseView() const { return mContentView; }
    void ApplyOpenGLPixelFormat();
    void SetOpenGLFrameRate(int framesPerSecond);
    int GetOpenGLFrameRate() const { return mFrameRate; }
    void SetMultisampling(bool on) { mMultisampling = on; }
    /// Detaches and destroys the OpenGL context; the render context forgets it.
    void ReleaseOpenGLContext();
    /// The user's choice of renderer, weighed at the next set-up (the environment's
    /// QUARTONYX_RENDERER overrides it).
    void SetRendererPreference(RendererRequest preference) { mRendererPreference = preference; }
    RendererRequest GetRendererPreference() const { return mRendererPreference; }
    /// The user's choice (the settings menu): told to the callback, which keeps it, and applied
    /// at once when the view is in a window.
    void ChangeRendererPreference(RendererRequest preference);
    void SetRendererChosenCallback(std::function<void(RendererRequest)> callback) { mRendererChosen = std::move(callback); }
    /// The renderer chosen at the last set-up (software also when the OpenGL context was given up
    /// since: a software rasteriser, no usable version).
    Renderer GetRenderer() const { return mOpenGLContext ? Renderer::OpenGL : Renderer::Software; }
    /// The seam of the renderer choice's answers (the process's own by default).
    void SetRendererProbe(RendererProbe probe) { mRendererProbe = std::move(probe); }
    /// Puts the view's first complete frame on the screen before it returns, so that the window
    /// never shows the OpenGL surface empty: the components painted in software here, handed to
    /// the render thread, which draws the OpenGL widgets, lays the painted components over them
    /// and swaps. Message thread, context attached; the render thread needs nothing of the
    /// message thread meanwhile. Waits at most `bound`; false when no frame was shown in that time
    /// (the toolkit's own frames follow either way). With `frame`, it receives the frame as the
    /// render thread read it back (ARGB, bottom row first) and `width`, `height` its size.
    /// Without a context (the software renderer) the view's window is painted at once, and
    /// `frame` receives the same picture in that form (the caller can make it the window's
    /// background while a host has not shown the window yet).
    bool ShowFirstFrame(std::chrono::milliseconds bound, MappedPixels* frame = nullptr, int* width = nullptr,
                        int* height = nullptr);
    /// Opens the product's page of the maker's web site.
    virtual void OpenProductWebPage();
    void SetOpenGLBackground(IOpenGLBackground* background) { mOpenGLBackground = background; }
    IOpenGLBackground* GetOpenGLBackground() const { return mOpenGLBackground; }
    bool IsRenderingAllowed() const { return mRenderingAllowed; }
    bool HasRendered() const { return mRendered; }
    void SetResizing(bool resizing) { mResizing = resizing; }
    bool IsResizing() const { return mResizing; }
    /// The repaint-zone flag: while set, every area the view paints is filled with a translucent
    /// colour of random hue. Clearing it repaints the whole view.
    void SetRepaintFlash(bool on);
    bool GetRepaintFlash() const { return mRepaintFlash; }
    /// The manager that receives one render data point per OpenGL frame (not owned; none: frames
    /// are not measured). It must outlive the view's OpenGL context.
    void SetPerformanceManager(Performance::IPerformanceManager* manager) { mPerformanceManager.store(manager); }
    Performance::IPerformanceManager* GetPerformanceManager() const { return mPerformanceManager.load(); }
    juce::OpenGLContext* GetOpenGLContext() const { return mOpenGLContext.get(); }
    KorvaneContext& GetKorvaneContext() { return *mKorvaneContext; }
    IMessagePopup* GetMessagePopup() const { return mMessagePopup; }
    void FitContentView();
    /// Emits "GuiWillRebuild".
    void EmitGuiWillRebuild() { mGuiWillRebuild(); }

    // SmartComponent
    void PaintDebugOutline(juce::Graphics& g) override;
    void AttachToParentContext() override;
    void UpdateLayout() override;
    void PropagateLayout() override;
    void SetSize(int width, int height) override;
    /// The height last asked of SetSize (it can exceed the height shown, which the screen bounds).
    int GetRequestedHeight() const { return mRequestedHeight; }
    int GetSpaceBelowOnScreen() const override;

    // juce::OpenGLRenderer
    void newOpenGLContextCreated() override;
    /// A frame of the context, made while the render thread holds the message manager's lock:
    /// the refresh pass of the frozen images, then `RenderFrame`; with an OpenGL background it
    /// asks for the next frame. Nothing without that lock, nor while a snapshot of the view is
    /// being taken.
    void renderOpenGL() override;
    void openGLContextClosing() override;
    /// Draws the view's OpenGL content into the current context (a frame, or the view's pass of
    /// a snapshot). Render thread, context current.
    void RenderFrame();
    /// The component the OpenGL context renders: the OpenGL background's choice, except while a
    /// snapshot of the view is being taken (then the view itself).
    juce::Component* GetRenderTarget();

    /// The interval between frames for a frame rate (0 counts as 100000 frames per second).
    static int FrameIntervalMs(int framesPerSecond);
    /// Whether a version text of glGetString(GL_VERSION) allows drawing through OpenGL (2 or later).
    static bool IsUsableOpenGLVersion(const std::string& version);

protected:
    /// Tells the user, without a message popup, that the GUI could not be built.
    virtual void ShowLoadErrorAlert();

private:
    void ApplyFrameRate();
    /// Message thread: the version string that the render thread found for `context` (ignored
    /// when that context is no longer this view's). Below version 2, or without a version, the
    /// context is released and the GUI is drawn without OpenGL.
    /// A context whose `renderer` (GL_RENDERER) is a software rasteriser is released as well when
    /// the renderer was chosen automatically, and the process draws in software from then on.
    void ApplyOpenGLVersion(const std::string& version, const std::string& renderer, const juce::OpenGLContext* context);
    /// `ShowFirstFrame` without a context, with the view painted in `panel`; false without a window.
    bool ShowFirstFrameInSoftware(const juce::Image& panel, MappedPixels* frame, int* width, int* height);
    void DestroyOpenGLContext();
    /// Render thread, context current: one whole frame of `panel` (the view painted in software,
    /// at the viewport's size) over the OpenGL widgets.
    void DrawFrameWithPanel(const juce::Image& panel);

    std::unique_ptr<juce::OpenGLContext> mOpenGLContext;
    RendererRequest mRendererPreference = RendererRequest::Automatic;
    RendererProbe mRendererProbe = RendererProbe::Process();
    RendererDecision mRendererDecision;
    std::function<void(RendererRequest)> mRendererChosen;
    bool mRenderingAllowed = true;
    bool mMultisampling = false;
    int mFrameRate = 50;
    std::atomic<bool> mRendered {false};
    IOpenGLBackground* mOpenGLBackground = nullptr;
    std::chrono::steady_clock::time_point mLastFrame = std::chrono::steady_clock::now();
    float mRenderTime = 0.0f;
    BaseView* mContentView = nullptr;
    float mFirstWidth = 0.0f;
    int mRequestedHeight = 0;
    bool mInResize = false;
    bool mResizing = false;
    bool mRepaintFlash = false;
    IMessagePopup* mMessagePopup = nullptr;
    SignalOf<e_void_void> mGuiWillRebuild;
    std::unique_ptr<KorvaneContext> mKorvaneContext;
    std::atomic<Performance::IPerformanceManager*> mPerformanceManager {nullptr};
    Performance::RenderFrameProbe mFrameProbe; ///< render thread only
};

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
