#pragma once
// A component whose toolkit painting is kept in an OpenGL frame buffer of its own and drawn as
// one texture; only invalidated regions are painted again.

#include "DeclarativeUI/SmartComponent.h"

#include <juce_opengl/juce_opengl.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

/// Layout element "opengl-smartcomponent", and the base of the OpenGL-drawn popups, windows,
/// tooltips and overlays, which add their own drawing through the two layer hooks.
///
/// Threads: the component tree belongs to the message thread. Invalidated regions are painted
/// there (asynchronously after a repaint or a layout change, or at once by PaintDirtyRegions)
/// into a canvas at the render scale, and the painted patches are handed to the render thread
/// under a lock; the render thread only uploads them into its frame buffer and draws the
/// texture. The render thread never reads the component's own state.
class OpenGLRenderedSmartComponent : public DeclarativeUI::SmartComponent
{
public:
    /// The component's cached image while an OpenGL context exists: it collects the regions to
    /// repaint (message thread) and paints nothing through the software path.
    class CachedTexture : public juce::CachedComponentImage
    {
    public:
        explicit CachedTexture(OpenGLRenderedSmartComponent& owner) : mOwner(owner) {}

        void paint(juce::Graphics&) override {}
        /// The whole component (nothing when it has no area). Answers true.
        bool invalidateAll() override;
        bool invalidate(const juce::Rectangle<int>& area) override;
        /// The frame buffer belongs to the render thread, which releases it with its context.
        void releaseResources() override {}

        /// The regions waiting to be painted, in component coordinates.
        juce::RectangleList<int> GetDirtyRegion() const;
        /// Hands the regions over to the caller and leaves none.
        juce::RectangleList<int> TakeDirtyRegion();

    private:
        mutable std::mutex mLock;
        juce::RectangleList<int> mDirtyRegion;
        OpenGLRenderedSmartComponent& mOwner;
    };

    explicit OpenGLRenderedSmartComponent(const std::string& name);
    ~OpenGLRenderedSmartComponent() override;

    void RenderOpenGLWithinParentContext(juce::Point<int> offset) override;
    void OpenGLContextCreated() override;
    void OpenGLContextClosing() override;
    /// The component draws into its own frame buffer: it does not ask for the render image.
    void RegisterOpenGLNeed() override {}
    void UpdateLayout() override;
    bool HasOpenGLRendering() const override { return false; }

    /// OpenGL drawing after the cached texture (identity projection).
    virtual void RenderTopLayer() {}
    /// OpenGL drawing before the cached texture (identity projection).
    virtual void RenderBottomLayer() {}

    /// The installed cached texture, or null while no OpenGL context exists. Message thread.
    CachedTexture* GetCachedTexture() const { return mCachedTexture; }
    /// Paints the invalidated regions and hands them to the render thread. Message thread.
    void PaintDirtyRegions();
    /// Number of painted patches not yet taken by the render thread.
    std::size_t GetPendingPatchCount() const;
    /// Width of the render thread's frame buffer, 0 without one. Render thread.
    int GetFrameBufferWidth() const;

    /// The frame-buffer rectangles of component regions at the pixel scale (left and top
    /// rounded down, right and bottom up, saturated to the int range).
    static juce::RectangleList<int> ScaleRegion(const juce::RectangleList<int>& region, float scale);

private:
    /// A painted piece of the canvas, in frame-buffer pixels.
    struct Patch
    {
        juce::Rectangle<int> area;
        juce::Image pixels;
    };
    struct Painter : juce::AsyncUpdater
    {
        explicit Painter(OpenGLRenderedSmartComponent& o) : owner(o) {}
        void handleAsyncUpdate() override { owner.PaintDirtyRegions(); }
        OpenGLRenderedSmartComponent& owner;
    };

    void InstallCachedTexture();
    void RemoveCachedTexture();
    void RenderCachedTexture();
    float PixelScale() const;

    CachedTexture* mCachedTexture = nullptr; // message thread
    juce::Image mCanvas;                     // message thread
    Painter mPainter {*this};
    std::unique_ptr<juce::OpenGLFrameBuffer> mFrameBuffer; // render thread

    // Handed over between the threads.
    mutable std::mutex mLock;
    bool mTextureInstalled = false;
    std::vector<Patch> mPatches;
    int mPixelWidth = 0;
    int mPixelHeight = 0;
    int mComponentWidth = 0;
    int mComponentHeight = 0;
    bool mFullPaintRequested = false;
    int mFrameBufferWidth = 0;
};

} // namespace Korvane::JuceKorvaneLib
