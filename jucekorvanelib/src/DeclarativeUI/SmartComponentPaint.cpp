// SmartComponent: painting, images and the OpenGL walk.
#include "DeclarativeUI/SmartComponent.h"

#include "DeclarativeUI/Builder/ViewComp.h"
#include "images/ImageStripFile.h"
#include "images/KorvaneImageManager.h"

#include <CLog.h>

#include <algorithm>
#include <cmath>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

using namespace juce::gl;

bool SmartComponent::IsInsideCachedImage() const
{
    if (mFrozen || mAncestorFrozen)
        return true;
    if (auto* parent = GetSmartParent())
        return parent->IsInsideCachedImage();
    return false;
}

juce::Rectangle<int> SmartComponent::GetPaintBounds() const
{
    juce::Rectangle<int> bounds = getBounds();
    if (mEffects != nullptr)
        for (const auto& effect : mEffects->mEffects)
            if (effect != nullptr)
                if (const auto area = effect->GetBounds(); area.getWidth() > 0 && area.getHeight() > 0)
                    bounds = bounds.getUnion(area);
    return bounds;
}

void SmartComponent::PaintEffects(juce::Graphics& g, int32_t layer, juce::Rectangle<int> area)
{
    if (mEffects == nullptr)
        return;
    for (const auto& effect : mEffects->mEffects)
        if (effect != nullptr && effect->GetLayer() == layer)
            effect->Paint(g, area);
}

void SmartComponent::SetEffects(std::unique_ptr<ComponentFXStack> effects)
{
    mEffects = std::move(effects);
    RepaintPaintBounds();
}

void SmartComponent::ActivateEffect(std::size_t index, int value)
{
    if (mEffects != nullptr && index < mEffects->mEffects.size() && mEffects->mEffects[index] != nullptr)
    {
        auto& effect = *mEffects->mEffects[index];
        if (value >= 1)
        {
            if (!effect.mOn)
                effect.DropCache();
            effect.mOn = true;
        }
        else
            effect.mOn = false;
    }
    RepaintPaintBounds();
}

std::optional<juce::Path> SmartComponent::GetChildrenClipPath() const
{
    if (!mClipChildren)
        return std::nullopt;
    return ShapeToPath(mClipInsideBorders ? GetInnerShape() : GetShape());
}

void SmartComponent::RepaintPaintBounds()
{
    repaint(GetPaintBounds() - getPosition());
}

FrozenImageFlag& FrozenImageFlag::operator=(bool value)
{
    mValue = value;
    mOwner.mFrozenRefreshMark.Set(mOwner.mFrozen && mOwner.mRefreshRequested);
    return *this;
}

void SmartComponent::RefreshCachedImages()
{
    if (mFrozen && mRefreshRequested)
    {
        mFrozen = false;
        mFrozenImage = CreateSnapshotImage();
        mFrozen = true;
        mRefreshRequested = false;
        return;
    }
    for (auto* child : getChildren())
        if (child->isVisible())
            if (auto* smart = dynamic_cast<SmartComponent*>(child))
                smart->RefreshCachedImages();
}

bool SmartComponent::HasCachedImageRefreshPending() const
{
    // Nothing waits anywhere: no need to walk the tree.
    if (CachedImageRefreshMark::Count() == 0)
        return false;
    if (mFrozen)
        return mRefreshRequested;
    for (auto* child : getChildren())
        if (child->isVisible())
            if (auto* smart = dynamic_cast<const SmartComponent*>(child); smart != nullptr &&
                                                                         smart->HasCachedImageRefreshPending())
                return true;
    return false;
}

void SmartComponent::RefreshCachedImagesBeforePainting()
{
    if (mRefreshPassRunning || !HasCachedImageRefreshPending())
        return;
    mRefreshPassRunning = true;
    try
    {
        RefreshCachedImages();
    }
    catch (const std::exception& e)
    {
        KLOG("gui", kLogError, "SmartComponent:", __LINE__, " [RefreshCachedImages] ", e.what());
    }
    catch (...)
    {
        KLOG("gui", kLogError, "SmartComponent:", __LINE__, " [RefreshCachedImages] unknown exception");
    }
    mRefreshPassRunning = false;
}

namespace
{
/// Keeps a component's snapshot flag set for the life of the object (restoring what it was).
class SnapshotFlag
{
public:
    explicit SnapshotFlag(SmartComponent& component) : mComponent(component), mWas(component.IsTakingSnapshot())
    {
        mComponent.SetTakingSnapshot(true);
    }
    ~SnapshotFlag() { mComponent.SetTakingSnapshot(mWas); }
    SnapshotFlag(const SnapshotFlag&) = delete;
    SnapshotFlag& operator=(const SnapshotFlag&) = delete;

private:
    SmartComponent& mComponent;
    bool mWas;
};
} // namespace

juce::Image SmartComponent::CreateSnapshotImage()
{
    const auto* display =
        juce::Desktop::getInstance().getDisplays().getDisplayForPoint(localPointToGlobal(juce::Point<int>()));
    if (display == nullptr)
        return {};
    SnapshotFlag flag(*this);
    const juce::Image snapshot = createComponentSnapshot(getLocalBounds(), true, static_cast<float>(display->scale));
    juce::Image image(juce::Image::ARGB, snapshot.getWidth(), snapshot.getHeight(), true);
    {
        juce::Graphics g(image);
        {
            // The view's own pass is read back at the render scale: bring it to the display's.
            g.saveState();
            if (mContext != nullptr && mContext->mRenderScale > 0.0f)
                g.addTransform(juce::AffineTransform::scale(static_cast<float>(display->scale) / mContext->mRenderScale));
            RenderRootGLIntoSnapshot(g);
            g.restoreState();
        }
        g.drawImageTransformed(snapshot, juce::AffineTransform());
        RenderGLIntoSnapshot(g, getLocalBounds(), display->scale);
    }
    return image;
}

bool SmartComponent::HasOpenGLSnapshotContent() const
{
    return mContext != nullptr && mContext->mOpenGLContext != nullptr && mContext->mNeedsOpenGL &&
           HasOpenGLRendering();
}

namespace
{
/// The blending of every OpenGL snapshot pass: colours over, alpha accumulated.
void EnableSnapshotBlending()
{
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_ONE);
}

void ClearToTransparent()
{
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT);
}
} // namespace

void SmartComponent::RenderRootGLIntoSnapshot(juce::Graphics& g)
{
    if (!HasOpenGLSnapshotContent() || mContext->mView != this)
        return;
    auto* view = dynamic_cast<ViewComp*>(this);
    if (view == nullptr || view->GetOpenGLContext() == nullptr)
        return;
    KorvaneContext& context = *mContext;
    const auto whole = KorvaneContext::ScaleOutwards(getLocalBounds(), context.mRenderScale);
    const bool ran = context.RunOnRenderThread([&] {
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, whole.getWidth(), whole.getHeight());
        ClearToTransparent();
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        EnableSnapshotBlending();
        view->RenderFrame();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        context.ReadBackRenderImage();
    });
    if (ran)
        context.DrawRenderImageFlipped(g, whole.getHeight());
}

void SmartComponent::RenderGLIntoSnapshot(juce::Graphics& g, juce::Rectangle<int> area, double scale)
{
    if (!HasOpenGLSnapshotContent())
        return;
    KorvaneContext& context = *mContext;
    // The walk places the component at the root's top edge, its rows counted from the bottom.
    const int rootHeight = context.mView != nullptr ? context.mView->getHeight() : getHeight();
    const int offsetY = std::max(rootHeight - getHeight(), 0);
    const bool ran = context.RunOnRenderThread([&] {
        context.PushClip(area);
        ClearToTransparent();
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        EnableSnapshotBlending();
        if (isVisible())
            RenderOpenGL({0, offsetY});
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        context.PopClip();
        context.ReadBackRenderImage();
    });
    if (ran)
        context.DrawRenderImageFlipped(
            g, KorvaneContext::ScaleOutwards({0, 0, 1, rootHeight - offsetY}, context.mRenderScale).getHeight(),
            context.mRenderScale > 0.0f ? static_cast<float>(scale) / context.mRenderScale : 1.0f);
}

void SmartComponent::paint(juce::Graphics& g)
{
    // The root of a painted tree first brings its frozen images up to date. A paint made by an
    // OpenGL context's render thread leaves that to the view's frame, which precedes it.
    if (GetSmartParent() == nullptr && juce::OpenGLContext::getCurrentContext() == nullptr)
        RefreshCachedImagesBeforePainting();
    const int W = getWidth();
    const int H = getHeight();
    const bool excluded = mExcludedW > 0.0f && mExcludedH > 0.0f;
    if (excluded)
    {
        g.saveState();
        g.excludeClipRegion({static_cast<int>(W * mExcludedX), static_cast<int>(H * mExcludedY),
                             static_cast<int>(W * mExcludedW), static_cast<int>(H * mExcludedH)});
    }
    auto* parent = GetSmartParent();
    mAncestorFrozen = parent != nullptr && parent->IsInsideCachedImage();
    if (mFrozen)
    {
        if (mFrozenImage.isValid())
            g.drawImage(mFrozenImage, 0, 0, W, H, 0, 0, mFrozenImage.getWidth(), mFrozenImage.getHeight());
    }
    else if (!mAncestorFrozen)
    {
        mFrozenImage = juce::Image();
        const auto area = GetPaintBounds() - getPosition();
        PaintEffects(g, 0, area);
        BeforePaintContent();
        PaintContent(g);
        PaintEffects(g, 1, area);
    }
    if (excluded)
        g.restoreState();
}

void SmartComponent::paintOverChildren(juce::Graphics& g)
{
    if (mFrozen)
        return;
    const int W = getWidth();
    const int H = getHeight();
    const bool excluded = mExcludedW > 0.0f && mExcludedH > 0.0f;
    if (excluded)
    {
        g.saveState();
        g.excludeClipRegion({static_cast<int>(W * mExcludedX), static_cast<int>(H * mExcludedY),
                             static_cast<int>(W * mExcludedW), static_cast<int>(H * mExcludedH)});
    }
    if (!mAncestorFrozen)
        PaintDebugOutline(g);
    if (excluded)
        g.restoreState();
    if (mEffects != nullptr && !mAncestorFrozen)
        PaintEffects(g, 2, GetPaintBounds() - getPosition());
}

void SmartComponent::PaintContent(juce::Graphics& g)
{
    const int W = getWidth();
    const int H = getHeight();
    if (mOverrideImage.isValid())
    {
        g.drawImage(mOverrideImage, 0, 0, W, H, 0, 0, mOverrideImage.getWidth(), mOverrideImage.getHeight());
        return;
    }
    const bool enabled = IsEnabledWithAncestors();
    if (!enabled && mDisabledBackgroundColour.getARGB() != kUnsetColour)
        FillBackground(g, false, false, mDisabledBackgroundColour, mBackgroundGradient);
    else if (enabled && IsHovered())
        FillBackground(g, isMouseButtonDown(false), true, GetHoverColour(), mBackgroundGradient);
    else
        FillBackground(g, false, false, juce::Colour(kUnsetColour), mBackgroundGradient);

    const float Z = GetZoomFactor();
    const int ox = static_cast<int>(2.0f * Z * mBgImageMarginX);
    const int oy = static_cast<int>(2.0f * Z * mBgImageMarginY);
    const juce::Rectangle<int> area(ox, oy, std::max(W - 2 * ox, 0), std::max(H - 2 * oy, 0));

    // The rounded frame shared by the background image and the noise texture.
    const bool relative = mWidth >= 1 && mRelW > 0.0f;
    const float radius = relative ? mCornerSize * mRelW * static_cast<float>(mWidth) : mCornerSize;
    const float inset = relative ? mRelW * static_cast<float>(mWidth) * mBorderOffset : mBorderOffset;
    auto clipToFrame = [&] {
        juce::Path frame;
        frame.addRoundedRectangle(inset, inset, static_cast<float>(W) - 2.0f * inset,
                                  static_cast<float>(H) - 2.0f * inset, radius);
        g.saveState();
        g.reduceClipRegion(frame);
    };

    const std::string imagePath = GetImagePathOf("bg-image");
    const bool vector = imagePath.size() >= 4 && imagePath.compare(imagePath.size() - 4, 4, ".svg") == 0;
    if (vector)
    {
        if (juce::Drawable* drawing = KorvaneImageManager::GetInstance()->GetDrawable(imagePath))
        {
            // Black in the drawing stands for the text colour of the component.
            g.setColour(mTextColour);
            drawing->replaceColour(juce::Colours::black, mTextColour);
            drawing->drawWithin(g, area.toFloat(), juce::RectanglePlacement::centred, 1.0f);
            drawing->replaceColour(mTextColour, juce::Colours::black);
        }
    }
    else
    {
        const juce::Image image = GetImage("bg-image");
        const juce::Image hoverImage = GetImage("bg-image-hover");
        if (mBgImageCorners)
            clipToFrame();
        const juce::Image& shown = IsHovered() && hoverImage.isValid() ? hoverImage : image;
        if (shown.isValid())
            g.drawImage(shown, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 0, 0, shown.getWidth(),
                        shown.getHeight());
        if (mBgImageCorners)
            g.restoreState();
    }

    // The layout registers the texture as "bg-noise-texture"; widgets may set "noise-texture".
    juce::Image noise;
    if (mNoise)
    {
        noise = GetImage("bg-noise-texture");
        if (!noise.isValid())
            noise = GetImage("noise-texture");
    }
    if (noise.isValid())
    {
        const bool rounded = radius > 0.0f;
        if (rounded)
            clipToFrame();
        g.setTiledImageFill(noise, 0, 0, mNoiseOpacity);
        g.fillRect(0, 0, W, H);
        if (rounded)
            g.restoreState();
    }

    if (mBorder)
        DrawBorder(g, mBorderColour, GetAbsoluteThickness(), {});
    if (mDebugTrace && GetComponentName() != "RootWindow")
    {
        g.drawRect(0, 0, W, H, 1);
        g.drawText(juce::String(GetComponentName()), 0, 0, W, H, juce::Justification::centred);
    }
    DrawText(g, mEllipsize);
    for (auto& drawable : mExtraDrawables)
        drawable->Draw(g);
    if (mForegroundColour.getARGB() != kUnsetColour)
        FillBackground(g, enabled && isMouseButtonDown(false), IsHovered(), mForegroundColour, mForegroundGradient);
}

void SmartComponent::PaintDisabledOverlay(juce::Graphics& g)
{
    if (!IsEnabledWithAncestors() && mDisabledColour.getARGB() != kUnsetColour)
        FillBackground(g, false, IsHovered(), mDisabledColour, mForegroundGradient);
}

void SmartComponent::PaintDebugOutline(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    if (mSelectionOutline)
    {
        FillBackground(g, false, false, juce::Colour(0x33FF0000u), false);
        g.setColour(juce::Colour(0xFFFF0000u));
        g.drawRect(bounds, 3.0f);
    }
    if (mContrastOutline)
    {
        juce::Colour colour(0xFFFFFF00u);
        if (mBackgroundColour.getAlpha() != 0)
        {
            const double r = mBackgroundColour.getRed() / 255.0;
            const double gr = mBackgroundColour.getGreen() / 255.0;
            const double b = mBackgroundColour.getBlue() / 255.0;
            const double brightness = std::sqrt(0.241 * r * r + 0.691 * gr * gr + 0.068 * b * b);
            colour = brightness >= 0.5 ? juce::Colour(0xFF000000u) : juce::Colour(0xFFFFFFFFu);
        }
        g.setColour(colour);
        g.drawRect(bounds, 3.0f);
    }
}

// ---- Images ------------------------------------------------------------------------------------

const std::vector<SmartComponent::ImageEntry>& SmartComponent::Images() const
{
    static const std::vector<ImageEntry> none;
    return mRare != nullptr ? mRare->images : none;
}

bool SmartComponent::SetImage(const std::string& name, const std::string& reference, bool resolve)
{
    auto* manager = KorvaneImageManager::GetInstance();
    std::string resolved;
    if (reference.empty() || !manager->ResolveImagePath(reference, resolved, false, resolve))
        return false;
    if (mRare != nullptr)
        for (auto& entry : mRare->images)
            if (entry.name == name)
            {
                entry.path = resolved;
                return true;
            }
    if (!manager->SplitStripName(resolved).empty())
        Rare().images.push_back({name, resolved});
    return true;
}

bool SmartComponent::SetImageStrip(const std::string& name, const std::string& reference)
{
    auto* manager = KorvaneImageManager::GetInstance();
    std::string resolved;
    if (reference.empty() || !manager->ResolveImagePath(reference, resolved, true, true))
        return false;
    manager->ReloadImageStrip(resolved);
    SetImagePath(name, resolved);
    return true;
}

void SmartComponent::SetImagePath(const std::string& name, const std::string& path)
{
    auto& images = Rare().images;
    for (auto& entry : images)
        if (entry.name == name)
        {
            entry.path = path;
            return;
        }
    images.push_back({name, path});
}

void SmartComponent::RemoveImage(const std::string& name)
{
    if (mRare == nullptr)
        return;
    auto& images = mRare->images;
    for (auto it = images.begin(); it != images.end(); ++it)
        if (it->name == name)
        {
            images.erase(it);
            return;
        }
}

std::string SmartComponent::GetImagePathOf(const std::string& name) const
{
    for (const auto& entry : Images())
        if (entry.name == name)
            return entry.path;
    return {};
}

juce::Image SmartComponent::GetImage(const std::string& name) const
{
    for (const auto& entry : Images())
        if (entry.name == name)
        {
            // The manager's cache decodes each file (or strip frame) once for every component.
            auto* manager = KorvaneImageManager::GetInstance();
            if (auto cached = manager->FindImage(entry.path); cached.has_value() && cached->isValid())
                return *cached;
            manager->ReloadImage(entry.path);
            if (auto loaded = manager->FindImage(entry.path); loaded.has_value() && loaded->isValid())
                return *loaded;
            return {};
        }
    return {};
}

bool SmartComponent::GetImageSize(const std::string& name, int& width, int& height) const
{
    for (const auto& entry : Images())
        if (entry.name == name)
        {
            const std::string file = KorvaneImageManager::GetInstance()->SplitStripName(entry.path);
            if (file.empty())
                return false;
            const auto size = ReadImageFileSize(file);
            if (!size.has_value())
                return false;
            width = static_cast<int>(size->first);
            height = static_cast<int>(size->second);
            return true;
        }
    return false;
}

bool SmartComponent::HasAttachedOpenGLContext() const
{
    return mContext != nullptr && mContext->mOpenGLContext != nullptr && mContext->mOpenGLContext->isAttached();
}

void SmartComponent::TriggerGLRepaint()
{
    if (HasAttachedOpenGLContext())
        mContext->mOpenGLContext->triggerRepaint();
    else
        repaint();
}

void SmartComponent::FitSizeToImage(const std::string& name)
{
    int width = 0;
    int height = 0;
    if (!GetImageSize(name, width, height))
        return;
    setBounds(getX(), getY(), getWidth() > 0 ? getWidth() : width, getHeight() > 0 ? getHeight() : height);
}

// ---- OpenGL ------------------------------------------------------------------------------------

void SmartComponent::AttachToParentContext()
{
    if (auto* parent = GetSmartParent())
    {
        mContext = parent->mContext;
        RegisterOpenGLNeed();
    }
}

void SmartComponent::RegisterOpenGLNeed()
{
    if (mContext != nullptr && IsOpenGLRendered())
        mContext->mNeedsOpenGL = true;
}

bool SmartComponent::HasOpenGLRendering() const
{
    if (IsOpenGLRendered())
        return true;
    for (const auto& entry : mChildren)
        if (entry.child != nullptr && entry.child->isVisible() && entry.child->HasOpenGLRendering())
            return true;
    return false;
}

void SmartComponent::OpenGLContextCreated()
{
    for (auto* child : getChildren())
        if (auto* smart = dynamic_cast<SmartComponent*>(child))
            smart->OpenGLContextCreated();
}

void SmartComponent::OpenGLContextClosing()
{
    for (auto* child : getChildren())
        if (auto* smart = dynamic_cast<SmartComponent*>(child))
            smart->OpenGLContextClosing();
}

void SmartComponent::RenderOpenGL(juce::Point<int> offset)
{
    auto* parent = GetSmartParent();
    mAncestorFrozen = parent != nullptr && parent->IsInsideCachedImage();
    if (mFrozen || mAncestorFrozen || mContext == nullptr)
        return;
    if (IsOpenGLRendered())
        RenderOpenGLWithinParentContext(offset);
    if (mContext->mView == nullptr)
    {
        for (auto* child : getChildren())
            if (auto* smart = dynamic_cast<SmartComponent*>(child); smart != nullptr && smart->isVisible())
                smart->RenderOpenGL(offset + child->getPosition());
        return;
    }
    const int RH = mContext->mView->getHeight();
    for (auto* child : getChildren())
    {
        auto* smart = dynamic_cast<SmartComponent*>(child);
        if (smart == nullptr || !smart->isVisible())
            continue;
        const auto position = offset + child->getPosition();
        const int x = position.getX();
        const int y = position.getY();
        const int w = child->getWidth();
        const int h = child->getHeight();
        const float a = smart->mRotation;
        if (a != 0.0f)
        {
            glMatrixMode(GL_MODELVIEW);
            glPushMatrix();
            glTranslatef(w / 2.0f, h / 2.0f, 0.0f);
            glRotatef(-a, 0.0f, 0.0f, 1.0f);
            glTranslatef(-w / 2.0f, -h / 2.0f, 0.0f);
            const double radians = -a * juce::MathConstants<double>::pi / 180.0;
            const double s = std::sin(radians);
            const double c = std::cos(radians);
            const double cx = w / 2.0;
            const double cy = h / 2.0;
            const int ix = static_cast<int>(std::fabs(c * cx - (s * cy + cx)) + 0.5);
            const int iy = static_cast<int>(std::fabs(s * cx - cy + c * cy) + 0.5);
            mContext->PushClip({x - ix, RH - y - h - iy, std::max(w + 2 * ix, 0), std::max(h + 2 * iy, 0)});
            glTranslatef(static_cast<float>(ix), static_cast<float>(iy), 0.0f);
        }
        else
            mContext->PushClip({x, RH - y - h, w, h});
        const auto top = mContext->mScissorStack.back();
        if (top.getWidth() > 0 && top.getHeight() > 0)
        {
            if (smart->IsOpenGLRendered())
            {
                glEnable(GL_LINE_SMOOTH);
                glMatrixMode(GL_PROJECTION);
                glEnable(GL_BLEND);
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_ONE);
                glLoadIdentity();
            }
            smart->RenderOpenGL(position);
        }
        mContext->PopClip();
        if (a != 0.0f)
        {
            glMatrixMode(GL_MODELVIEW);
            glPopMatrix();
        }
    }
    if (mOpenGLOverlayColour.getAlpha() != 0)
    {
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(0.0, getWidth(), 0.0, getHeight(), -1.0, 1.0);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_ONE);
        glColor4f(mOpenGLOverlayColour.getFloatRed(), mOpenGLOverlayColour.getFloatGreen(),
                  mOpenGLOverlayColour.getFloatBlue(), mOpenGLOverlayColour.getFloatAlpha());
        glRectf(0.0f, 0.0f, static_cast<float>(getWidth()), static_cast<float>(getHeight()));
        glPopMatrix();
    }
}

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
