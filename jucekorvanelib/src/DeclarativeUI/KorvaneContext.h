#pragma once
// The OpenGL render context of a view, shared by every component of the view.

#include <juce_opengl/juce_opengl.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

/// Per-view record of the OpenGL rendering: scales, zoom, clip and viewport stacks, shader
/// programs and the image into which OpenGL output is read back. The render image is guarded by
/// its own lock: the message thread (re)allocates it while the render thread reads into it.
class KorvaneContext
{
public:
    KorvaneContext() = default;
    KorvaneContext(const KorvaneContext&) = delete;
    KorvaneContext& operator=(const KorvaneContext&) = delete;
    ~KorvaneContext();

    /// Keeps the render image at least as large as the scaled view (never shrinks); releases it
    /// while no component needs OpenGL. Message thread.
    void UpdateRenderImage();
    /// Selects the named program ("common/Default" selects none), compiling it on first use.
    /// Render thread with the context current.
    void GetShaderProgram(std::string_view name);
    /// Deletes every program and forgets the selected name. Render thread, context current.
    void ReleaseShaderPrograms();
    /// Applies the top scissor and viewport when both stacks hold one.
    void ApplyTopClip();
    /// Pushes a component rectangle (component pixels, y from the root's bottom).
    void PushClip(juce::Rectangle<int> area);
    void PopClip();

    /// Runs `work` with the view's OpenGL context current: at once when the calling thread is
    /// the render thread with that context current, otherwise on the render thread while the
    /// caller waits, at most `timeoutMs`. Answers whether the work ran; it does not run without
    /// an attached context or when the render thread does not take it in time. An exception of
    /// the work is logged and ends it.
    bool RunOnRenderThread(const std::function<void()>& work, int timeoutMs = 2000);
    /// Reads the frame buffer (BGRA, rows from the bottom) into the render image; nothing without
    /// one. Render thread, context current.
    void ReadBackRenderImage();
    /// Draws the render image into g upside down, so that its row `height` - 1 lands on g's top
    /// row and rows from `height` up fall above it: the read-back frame the right way up. The
    /// flipped image is then resized by `scale` (g's pixels per render-image pixel).
    void DrawRenderImageFlipped(juce::Graphics& g, int height, float scale = 1.0f) const;

    /// Pixel rectangle of an area at the render scale (floor left/bottom, ceil right/top,
    /// saturated to the int range).
    static juce::Rectangle<int> ScaleOutwards(juce::Rectangle<int> area, float scale);

    juce::Component* mView = nullptr;
    juce::OpenGLContext* mOpenGLContext = nullptr;
    float mRenderTime = 0.0f;
    std::deque<juce::Rectangle<int>> mScissorStack;
    std::deque<juce::Rectangle<int>> mViewportStack;
    std::string mCurrentProgram;
    std::map<std::string, std::unique_ptr<juce::OpenGLShaderProgram>> mPrograms;
    float mZoomFactor = 1.0f;
    float mLargestDisplayScale = 1.0f;
    float mRenderScale = 1.0f;
    bool mNeedsOpenGL = false;
    /// Number of program selections made (program 0 included); for measurements and tests.
    int mProgramSelections = 0;

    /// The render image (may be null) and its lock.
    juce::Image GetRenderImage() const;
    std::mutex& GetRenderImageLock() const { return mRenderImageLock; }

private:
    void SetGLState(juce::Rectangle<int> scissor, juce::Rectangle<int> viewport);

    mutable std::mutex mRenderImageLock;
    juce::Image mRenderImage;
};

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
