#include "graphics/BlurableComponent.h"

#include "graphics/OpenGLGraphicalUtility.h"
#include "graphics/ScreenPainter.h"

namespace Korvane::JuceKorvaneLib
{
using namespace juce::gl;
namespace GLU = OpenGLGraphicalUtility;

namespace
{
constexpr GLuint kUnset = ~GLuint(0);
}

BlurableComponent::BlurableComponent(const std::string& name) : SmartComponent(name)
{
    mOpenGLRendered = true;
}

BlurableComponent::~BlurableComponent()
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        mSnapshot = juce::Image();
    }
    if (juce::OpenGLHelpers::isContextActive())
    {
        if (mIntermediateTexture != kUnset)
            glDeleteTextures(1, &mIntermediateTexture);
        if (mIntermediateFrameBuffer != kUnset)
            glDeleteFramebuffers(1, &mIntermediateFrameBuffer);
    }
}

int32_t BlurableComponent::GetBlurMode() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mBlurMode;
}

float BlurableComponent::GetBlurAmount() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mBlurAmount;
}

bool BlurableComponent::IsSnapshotPending() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mSnapshotPending;
}

bool BlurableComponent::IsTextureLoaded() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mTextureLoaded;
}

juce::Image BlurableComponent::GetSnapshot() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mSnapshot;
}

void BlurableComponent::SetBlur(int32_t mode, float amount)
{
    mBlurChanged = false;
    if (mode == kNone)
        EndBlur();
    else if (!mBlurActive)
    {
        getInterceptsMouseClicks(mSavedInterceptsClicks, mSavedAllowChildClicks);
        setInterceptsMouseClicks(false, false);
        mBlurActive = true;
        {
            std::lock_guard<std::mutex> lock(mLock);
            mTextureLoaded = false;
            mSnapshotPending = true;
            mBlurMode = mode;
            mBlurChanged = true;
            mSnapshotMark.Set(true);
        }
        // The snapshot is taken by the refresh pass that precedes the next painting.
        repaint();
    }
    else
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (mBlurMode != mode)
        {
            mBlurMode = mode;
            mBlurChanged = true;
        }
    }
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (amount != mBlurAmount)
        {
            mBlurAmount = amount;
            mBlurChanged = true;
        }
    }
    TriggerGLRepaint();
}

void BlurableComponent::ClearBlur()
{
    mBlurChanged = false;
    EndBlur();
}

void BlurableComponent::EndBlur()
{
    if (!mBlurActive)
        return;
    mBlurActive = false;
    setInterceptsMouseClicks(mSavedInterceptsClicks, mSavedAllowChildClicks);
    const auto hidden = std::move(mHiddenChildren);
    mHiddenChildren.clear();
    for (const auto& child : hidden)
        if (child != nullptr)
            child->setVisible(true);
    std::lock_guard<std::mutex> lock(mLock);
    mSnapshotPending = false;
    mSnapshotMark.Set(false);
    mSnapshot = juce::Image();
    mTextureLoaded = false;
    if (mBlurMode != kNone)
        mBlurChanged = true;
    mBlurMode = kNone;
}

void BlurableComponent::RefreshCachedImages()
{
    bool pending = false;
    {
        std::lock_guard<std::mutex> lock(mLock);
        pending = mSnapshotPending && mBlurActive;
    }
    if (pending)
    {
        // The component as shown, OpenGL content included, at its display's scale.
        juce::Image snapshot = CreateSnapshotImage();
        {
            std::lock_guard<std::mutex> lock(mLock);
            mSnapshot = snapshot;
            mSnapshotWidth = getWidth();
            mSnapshotHeight = getHeight();
            ++mSnapshotGeneration;
            mSnapshotPending = false;
            mSnapshotMark.Set(false);
            mTextureLoaded = false;
        }
        for (auto* child : getChildren())
            if (child->isVisible())
            {
                mHiddenChildren.emplace_back(child);
                child->setVisible(false);
            }
    }
    SmartComponent::RefreshCachedImages();
}

void BlurableComponent::PaintContent(juce::Graphics& g)
{
    SmartComponent::PaintContent(g);
    if (HasAttachedOpenGLContext())
        return;
    int32_t mode = kNone;
    float amount = 0.0f;
    juce::Image snapshot;
    uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (mSnapshotPending || mBlurMode == kNone)
            return;
        mode = mBlurMode;
        amount = mBlurAmount;
        snapshot = mSnapshot;
        generation = mSnapshotGeneration;
    }
    if (!snapshot.isValid())
        return;
    // The blur the OpenGL passes make: a Gaussian whose reach is the blur size (a standard
    // deviation of half of it) in snapshot pixels; both axes blur less along x.
    if (!mPaintedBlur.isValid() || mPaintedGeneration != generation || mPaintedMode != mode || mPaintedAmount != amount)
    {
        const float scale = getWidth() > 0 ? static_cast<float>(snapshot.getWidth()) / static_cast<float>(getWidth()) : 1.0f;
        const float along = 0.5f * (amount + 1.0f) * scale;
        const float sigmaX = mode == kHorizontal ? along : (mode == kBoth ? 0.5f * (amount * 0.5f + 1.0f) * scale : 0.0f);
        const float sigmaY = mode == kVertical || mode == kBoth ? along : 0.0f;
        mPaintedBlur = snapshot.createCopy();
        BlurImage(mPaintedBlur, sigmaX, sigmaY, 1.0f, 2.0f);
        mPaintedGeneration = generation;
        mPaintedMode = mode;
        mPaintedAmount = amount;
    }
    g.setOpacity(1.0f);
    g.drawImage(mPaintedBlur, getLocalBounds().toFloat());
}

void BlurableComponent::RenderOpenGLWithinParentContext(juce::Point<int>)
{
    auto* context = GetContext();
    if (context == nullptr)
        return;
    int32_t mode = kNone;
    float amount = 0.0f;
    juce::Image upload;
    uint64_t generation = 0;
    bool needUpload = false;
    int W = 0, H = 0;
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (mSnapshotPending || mBlurMode == kNone)
            return;
        mode = mBlurMode;
        amount = mBlurAmount;
        if (!mTextureLoaded)
        {
            upload = mSnapshot;
            generation = mSnapshotGeneration;
            needUpload = true;
        }
        // The component's size when the snapshot was taken: its own fields belong to the message
        // thread.
        W = mSnapshotWidth;
        H = mSnapshotHeight;
    }
    if (needUpload)
    {
        if (upload.isValid())
            mTexture.loadImage(upload);
        std::lock_guard<std::mutex> lock(mLock);
        if (generation == mSnapshotGeneration)
            mTextureLoaded = true;
    }

    GLuint source = mTexture.getTextureID();
    if (mode == kBoth)
    {
        context->GetShaderProgram("common/BlurX");
        GLU::SetUniform("width", static_cast<GLfloat>(W));
        GLU::SetUniform("texture0", static_cast<GLint>(0));
        GLU::SetUniform("blurSize", amount * 0.5f + 1.0f);
        GLU::SetUniform("bloom", 1.0f);
        glActiveTexture(GL_TEXTURE0);
        if (mIntermediateTexture == kUnset || mIntermediateFrameBuffer == kUnset)
        {
            glGenTextures(1, &mIntermediateTexture);
            glGenFramebuffers(1, &mIntermediateFrameBuffer);
        }
        // Upright: the second pass draws the intermediate texture unturned, like the snapshot of
        // the single-axis modes.
        GLU::CopyTextureThroughFramebuffer(source, mIntermediateTexture, mIntermediateFrameBuffer, W, H, false, true);
    }
    if (mode == kHorizontal)
        context->GetShaderProgram("common/BlurX");
    else if (mode == kVertical)
        context->GetShaderProgram("common/BlurY");
    else if (mode == kBoth)
    {
        context->GetShaderProgram("common/BlurY");
        source = mIntermediateTexture;
    }
    if (mode == kVertical || mode == kBoth)
        GLU::SetUniform("height", static_cast<GLfloat>(H));
    else
        GLU::SetUniform("width", static_cast<GLfloat>(W));
    GLU::SetUniform("texture0", static_cast<GLint>(0));
    GLU::SetUniform("blurSize", amount + 1.0f);
    GLU::SetUniform("bloom", 1.0f);
    GLU::DrawTextureQuad(source, W, H, false, false);
    context->GetShaderProgram("common/Default");
}

void BlurableComponent::OpenGLContextClosing()
{
    mTexture.release();
    if (juce::OpenGLHelpers::isContextActive())
    {
        if (mIntermediateTexture != kUnset)
            glDeleteTextures(1, &mIntermediateTexture);
        if (mIntermediateFrameBuffer != kUnset)
            glDeleteFramebuffers(1, &mIntermediateFrameBuffer);
    }
    mIntermediateTexture = kUnset;
    mIntermediateFrameBuffer = kUnset;
    {
        // The texture went with the context: a blur still shown uploads its snapshot again.
        std::lock_guard<std::mutex> lock(mLock);
        mTextureLoaded = false;
    }
    SmartComponent::OpenGLContextClosing();
}

bool BlurableComponent::HasCachedImageRefreshPending() const
{
    if (mSnapshotMark.IsSet())
        return true;
    return SmartComponent::HasCachedImageRefreshPending();
}

bool BlurableComponent::HasOpenGLRendering() const
{
    bool anyChild = false;
    for (auto* child : getChildren())
        if (auto* smart = dynamic_cast<const SmartComponent*>(child))
        {
            anyChild = true;
            if (smart->HasOpenGLRendering())
                return true;
        }
    return anyChild ? false : IsOpenGLRendered();
}

} // namespace Korvane::JuceKorvaneLib
