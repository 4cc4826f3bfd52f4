#pragma once
// A component that can show a blurred snapshot of itself in place of its live content (pages of
// sliding tab groups are motion-blurred while they slide).

#include "DeclarativeUI/SmartComponent.h"

#include <juce_opengl/juce_opengl.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

/// Layout element "blurable-component". SetBlur, ClearBlur and the cached-image refresh pass run
/// on the message thread, the render operation on the OpenGL render thread; the blur state both
/// threads read is guarded by one lock and the snapshot is handed over by value.
/// A blur always ends with the click settings and the child visibility the component had before
/// it started.
class BlurableComponent : public DeclarativeUI::SmartComponent
{
public:
    enum BlurMode : int32_t
    {
        kNone = 0,
        kHorizontal = 1,
        kVertical = 2,
        kBoth = 3
    };

    explicit BlurableComponent(const std::string& name);
    ~BlurableComponent() override;

    /// Starts a blur (a snapshot is taken by the next refresh pass) or changes its mode or
    /// amount (pixels) without a new snapshot. Mode 0 ends the blur as ClearBlur does.
    void SetBlur(int32_t mode, float amount);
    /// Ends the blur: children shown and clicks restored as before the blur; a snapshot still
    /// pending is cancelled. Nothing changes on a component that is not blurred.
    void ClearBlur();

    void RefreshCachedImages() override;
    bool HasCachedImageRefreshPending() const override;
    /// While a blur is shown without an OpenGL context, the snapshot blurred in software.
    void PaintContent(juce::Graphics& g) override;
    void RenderOpenGLWithinParentContext(juce::Point<int> offset) override;
    void OpenGLContextClosing() override;
    bool HasOpenGLRendering() const override;

    /// Raised by SetBlur or ClearBlur whenever the mode or the amount changed.
    bool HasBlurChanged() const { return mBlurChanged; }
    int32_t GetBlurMode() const;
    float GetBlurAmount() const;
    bool IsSnapshotPending() const;
    bool IsTextureLoaded() const;
    juce::Image GetSnapshot() const;

private:
    void EndBlur();

    bool mBlurChanged = false;
    bool mSavedInterceptsClicks = true;
    bool mSavedAllowChildClicks = true;
    bool mBlurActive = false;
    /// The children the refresh pass hid, shown again when the blur ends.
    std::vector<juce::Component::SafePointer<juce::Component>> mHiddenChildren;

    // Render thread only.
    juce::OpenGLTexture mTexture;
    GLuint mIntermediateTexture = ~GLuint(0);
    GLuint mIntermediateFrameBuffer = ~GLuint(0);

    // Shared with the render thread.
    mutable std::mutex mLock;
    juce::Image mSnapshot;
    // Message thread only: the software paint's blurred snapshot and what it was made from.
    juce::Image mPaintedBlur;
    uint64_t mPaintedGeneration = 0;
    int32_t mPaintedMode = kNone;
    float mPaintedAmount = -1.0f;
    uint64_t mSnapshotGeneration = 0;
    int mSnapshotWidth = 0;
    int mSnapshotHeight = 0;
    float mBlurAmount = 0.0f;
    int32_t mBlurMode = kNone;
    bool mSnapshotPending = false;
    bool mTextureLoaded = false;
    /// Set while the snapshot waits to be taken (mSnapshotPending and mBlurActive).
    DeclarativeUI::CachedImageRefreshMark mSnapshotMark;
};

} // namespace Korvane::JuceKorvaneLib
