#include "graphics/OpenGLRenderedSmartComponent.h"

#include "graphics/OpenGLGraphicalUtility.h"

#include <climits>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace juce::gl;
namespace GLU = OpenGLGraphicalUtility;

namespace
{
bool OnMessageThread()
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager == nullptr || manager->isThisTheMessageThread();
}

int SaturateToInt(double value)
{
    if (!(value > INT_MIN))
        return INT_MIN;
    if (value >= INT_MAX)
        return INT_MAX;
    return static_cast<int>(value);
}

/// Runs `f` on the message thread: at once when already there, else posted (dropped when the
/// component is gone by then).
template <typename F>
void OnMessageThreadOf(juce::Component& component, F&& f)
{
    if (OnMessageThread())
    {
        f();
        return;
    }
    juce::Component::SafePointer<juce::Component> safe(&component);
    juce::MessageManager::callAsync([safe, f]() mutable {
        if (safe != nullptr)
            f();
    });
}
} // namespace

// ---- CachedTexture ---------------------------------------------------------------------------

bool OpenGLRenderedSmartComponent::CachedTexture::invalidateAll()
{
    const auto bounds = mOwner.getLocalBounds();
    {
        std::lock_guard<std::mutex> lock(mLock);
        mDirtyRegion.clear();
        if (!bounds.isEmpty())
            mDirtyRegion.add(bounds);
    }
    mOwner.mPainter.triggerAsyncUpdate();
    return true;
}

bool OpenGLRenderedSmartComponent::CachedTexture::invalidate(const juce::Rectangle<int>& area)
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        mDirtyRegion.add(area);
    }
    mOwner.mPainter.triggerAsyncUpdate();
    return true;
}

juce::RectangleList<int> OpenGLRenderedSmartComponent::CachedTexture::GetDirtyRegion() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mDirtyRegion;
}

juce::RectangleList<int> OpenGLRenderedSmartComponent::CachedTexture::TakeDirtyRegion()
{
    std::lock_guard<std::mutex> lock(mLock);
    juce::RectangleList<int> taken;
    taken.swapWith(mDirtyRegion);
    return taken;
}

// ---- OpenGLRenderedSmartComponent ------------------------------------------------------------

OpenGLRenderedSmartComponent::OpenGLRenderedSmartComponent(const std::string& name) : SmartComponent(name)
{
    mOpenGLRendered = true;
}

OpenGLRenderedSmartComponent::~OpenGLRenderedSmartComponent()
{
    mPainter.cancelPendingUpdate();
    mCachedTexture = nullptr;
    setCachedComponentImage(nullptr);
}

juce::RectangleList<int> OpenGLRenderedSmartComponent::ScaleRegion(const juce::RectangleList<int>& region, float scale)
{
    juce::RectangleList<int> scaled;
    const double k = scale;
    for (const auto& r : region)
    {
        const int left = SaturateToInt(std::floor(r.getX() * k));
        const int top = SaturateToInt(std::floor(r.getY() * k));
        const int right = SaturateToInt(std::ceil((static_cast<double>(r.getX()) + r.getWidth()) * k));
        const int bottom = SaturateToInt(std::ceil((static_cast<double>(r.getY()) + r.getHeight()) * k));
        scaled.addWithoutMerging({left, top, SaturateToInt(static_cast<double>(right) - left),
                                  SaturateToInt(static_cast<double>(bottom) - top)});
    }
    return scaled;
}

std::size_t OpenGLRenderedSmartComponent::GetPendingPatchCount() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mPatches.size();
}

int OpenGLRenderedSmartComponent::GetFrameBufferWidth() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mFrameBufferWidth;
}

float OpenGLRenderedSmartComponent::PixelScale() const
{
    auto* context = GetContext();
    const float s = context != nullptr ? context->mRenderScale : 1.0f;
    return s > 0.0f && std::isfinite(s) ? s : 1.0f;
}

void OpenGLRenderedSmartComponent::InstallCachedTexture()
{
    OnMessageThreadOf(*this, [this] {
        mCachedTexture = nullptr;
        setCachedComponentImage(new CachedTexture(*this));
        mCachedTexture = dynamic_cast<CachedTexture*>(getCachedComponentImage());
        {
            std::lock_guard<std::mutex> lock(mLock);
            mTextureInstalled = mCachedTexture != nullptr;
        }
        if (mCachedTexture != nullptr)
            mCachedTexture->invalidateAll();
        repaint();
    });
}

void OpenGLRenderedSmartComponent::RemoveCachedTexture()
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        mTextureInstalled = false;
        mPatches.clear();
    }
    OnMessageThreadOf(*this, [this] {
        mPainter.cancelPendingUpdate();
        mCachedTexture = nullptr;
        setCachedComponentImage(nullptr);
        mCanvas = juce::Image();
        repaint();
    });
}

void OpenGLRenderedSmartComponent::OpenGLContextCreated()
{
    SmartComponent::OpenGLContextCreated();
    InstallCachedTexture();
}

void OpenGLRenderedSmartComponent::OpenGLContextClosing()
{
    // Called with the closing context current: its frame buffer goes with it.
    if (mFrameBuffer != nullptr && juce::OpenGLHelpers::isContextActive())
        mFrameBuffer->release();
    mFrameBuffer.reset();
    {
        std::lock_guard<std::mutex> lock(mLock);
        mFrameBufferWidth = 0;
    }
    RemoveCachedTexture();
    SmartComponent::OpenGLContextClosing();
}

void OpenGLRenderedSmartComponent::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    if (mCachedTexture != nullptr)
        mCachedTexture->invalidateAll();
}

void OpenGLRenderedSmartComponent::PaintDirtyRegions()
{
    if (mCachedTexture == nullptr)
        return;
    const float s = PixelScale();
    const int W = getWidth();
    const int H = getHeight();
    const int pixelWidth = static_cast<int>(W * s);
    const int pixelHeight = static_cast<int>(H * s);
    juce::RectangleList<int> dirty = mCachedTexture->TakeDirtyRegion();
    bool whole = false;
    {
        std::lock_guard<std::mutex> lock(mLock);
        whole = mFullPaintRequested;
        mFullPaintRequested = false;
    }
    if (pixelWidth <= 0 || pixelHeight <= 0)
    {
        std::lock_guard<std::mutex> lock(mLock);
        mPatches.clear();
        mPixelWidth = mPixelHeight = 0;
        mComponentWidth = W;
        mComponentHeight = H;
        return;
    }
    if (!mCanvas.isValid() || mCanvas.getWidth() != pixelWidth || mCanvas.getHeight() != pixelHeight)
    {
        mCanvas = juce::Image(juce::Image::ARGB, pixelWidth, pixelHeight, true, juce::SoftwareImageType());
        whole = true;
    }
    if (whole)
    {
        dirty.clear();
        dirty.add(getLocalBounds());
    }
    juce::RectangleList<int> scaled = ScaleRegion(dirty, s);
    scaled.clipTo(mCanvas.getBounds());
    if (scaled.isEmpty())
        return;
    for (const auto& r : scaled)
        mCanvas.clear(r);
    {
        juce::Graphics g(mCanvas);
        g.reduceClipRegion(scaled);
        g.addTransform(juce::AffineTransform::scale(s));
        paintEntireComponent(g, false);
    }
    std::vector<Patch> patches;
    if (whole)
        patches.push_back({mCanvas.getBounds(), mCanvas.createCopy()});
    else
        for (const auto& r : scaled)
            patches.push_back({r, mCanvas.getClippedImage(r).createCopy()});

    std::lock_guard<std::mutex> lock(mLock);
    if (whole || mPixelWidth != pixelWidth || mPixelHeight != pixelHeight)
        mPatches.clear();
    for (auto& patch : patches)
        mPatches.push_back(std::move(patch));
    mPixelWidth = pixelWidth;
    mPixelHeight = pixelHeight;
    mComponentWidth = W;
    mComponentHeight = H;
}

void OpenGLRenderedSmartComponent::RenderOpenGLWithinParentContext(juce::Point<int>)
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (!mTextureInstalled)
            return;
    }
    // Without a current context no OpenGL call may be made: only the hooks run.
    const bool current = juce::OpenGLContext::getCurrentContext() != nullptr;
    const auto layer = [current](auto&& hook) {
        if (current)
        {
            glMatrixMode(GL_PROJECTION);
            glPushMatrix();
            glLoadIdentity();
        }
        hook();
        if (current)
        {
            glMatrixMode(GL_PROJECTION);
            glPopMatrix();
        }
    };
    layer([this] { RenderBottomLayer(); });
    if (current)
    {
        glPushAttrib(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT | GL_VIEWPORT_BIT);
        RenderCachedTexture();
        glPopAttrib();
    }
    layer([this] { RenderTopLayer(); });
}

void OpenGLRenderedSmartComponent::RenderCachedTexture()
{
    auto* gl = juce::OpenGLContext::getCurrentContext();
    auto* context = GetContext();
    std::vector<Patch> patches;
    int pixelWidth = 0, pixelHeight = 0, W = 0, H = 0;
    {
        std::lock_guard<std::mutex> lock(mLock);
        patches.swap(mPatches);
        pixelWidth = mPixelWidth;
        pixelHeight = mPixelHeight;
        W = mComponentWidth;
        H = mComponentHeight;
    }
    if (pixelWidth <= 0 || pixelHeight <= 0)
        return;
    const auto requestWholePaint = [this] {
        {
            std::lock_guard<std::mutex> lock(mLock);
            mFullPaintRequested = true;
        }
        mPainter.triggerAsyncUpdate();
    };
    if (mFrameBuffer == nullptr || !mFrameBuffer->isValid() || mFrameBuffer->getWidth() != pixelWidth ||
        mFrameBuffer->getHeight() != pixelHeight)
    {
        if (mFrameBuffer == nullptr)
            mFrameBuffer = std::make_unique<juce::OpenGLFrameBuffer>();
        const bool ok = mFrameBuffer->initialise(*gl, pixelWidth, pixelHeight);
        {
            std::lock_guard<std::mutex> lock(mLock);
            mFrameBufferWidth = ok ? pixelWidth : 0;
        }
        const bool covered = !patches.empty() && patches.front().area == juce::Rectangle<int>(pixelWidth, pixelHeight);
        if (!ok || !covered)
            requestWholePaint();
        if (!ok)
            return;
        patches.insert(patches.begin(), Patch {{0, 0, pixelWidth, pixelHeight}, juce::Image()});
    }

    if (!patches.empty())
    {
        // Clear the areas first: the toolkit's upload blends over what is there.
        GLint previous = 0;
        GLint viewport[4] = {};
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        glGetIntegerv(GL_VIEWPORT, viewport);
        mFrameBuffer->makeCurrentRenderingTarget();
        glViewport(0, 0, pixelWidth, pixelHeight);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glEnable(GL_SCISSOR_TEST);
        for (const auto& patch : patches)
        {
            const auto& r = patch.area;
            glScissor(r.getX(), pixelHeight - r.getHeight() - r.getY(), r.getWidth(), r.getHeight());
            glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        for (const auto& patch : patches)
            if (patch.pixels.isValid())
            {
                const juce::Image::BitmapData data(patch.pixels, juce::Image::BitmapData::readOnly);
                mFrameBuffer->writePixels(reinterpret_cast<const juce::PixelARGB*>(data.data), patch.area);
            }
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        // The toolkit's upload leaves no program in use.
        glUseProgram(0);
        if (context != nullptr)
            context->mCurrentProgram = "common/Default";
    }

    if (mFrameBuffer->getTextureID() != 0)
    {
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_BLEND);
        if (context != nullptr)
        {
            context->ApplyTopClip();
            context->GetShaderProgram("common/Texture");
            GLU::SetUniform("texture0", static_cast<GLint>(0));
        }
        glColor4f(1.0f, 1.0f, 1.0f, 0.0f);
        glActiveTexture(GL_TEXTURE0);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        GLU::DrawTextureQuad(mFrameBuffer->getTextureID(), W, H, false, false);
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        if (context != nullptr)
            context->GetShaderProgram("common/Default");
    }
}

} // namespace Korvane::JuceKorvaneLib
