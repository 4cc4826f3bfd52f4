#include "DeclarativeUI/Builder/ViewComp.h"

#include "Performance/IPerformanceManager.h"

#include "DeclarativeUI/Builder/BaseView.h"
#include "DeclarativeUI/Builder/IMessagePopup.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/KorvaneContext.h"
#include "images/KorvaneImageManager.h"

#include <CLog.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

ViewComp::ViewComp(const std::string& name)
    : SmartComponent(name), mKorvaneContext(std::make_unique<KorvaneContext>())
{
    SetContext(mKorvaneContext.get());
    RegisterSignal("GuiWillRebuild", e_void_void, &mGuiWillRebuild);
    // 0 enables rendering, any other value stops it.
    RegisterSlot<void(int)>("SetOpenGLRendering", e_void_int, [this](int value) { mRenderingAllowed = value == 0; });
    mBackgroundColour = juce::Colour(static_cast<juce::uint8>(42), 42, 42, static_cast<juce::uint8>(238));
    setOpaque(true);
}

ViewComp::~ViewComp()
{
    DestroyOpenGLContext();
    RemoveAllChildComponents();
    mGuiWillRebuild.disconnect_all_slots();
    SetContext(nullptr);
}

void ViewComp::DestroyOpenGLContext()
{
    if (mOpenGLContext)
    {
        if (mOpenGLContext->isAttached())
            mOpenGLContext->detach();
        mOpenGLContext.reset();
    }
    if (mKorvaneContext)
    {
        mKorvaneContext->mOpenGLContext = nullptr;
        mKorvaneContext->mView = nullptr;
    }
}

void ViewComp::ReleaseOpenGLContext() { DestroyOpenGLContext(); }

void ViewComp::ChangeRendererPreference(RendererRequest preference)
{
    mRendererPreference = preference;
    if (mRendererChosen)
        mRendererChosen(preference);
    if (mContentView != nullptr && mContentView->getPeer() != nullptr)
    {
        AttachToParentContext();
        mContentView->repaint();
    }
}

void ViewComp::SetBaseView(BaseView* view)
{
    mContentView = view;
    if (view == nullptr)
        return;
    setVisible(true);
    view->addChildComponent(this);
    setVisible(true);
    setTopLeftPosition(0, 0);
    UIBuilder* builder = view->GetBuilder();
    if (builder == nullptr || builder->GetLastError().empty())
    {
        view->SetGuiLoaded(true);
        return;
    }
    SmartComponent* found = GetChildComponent("MessagePopup", true);
    mMessagePopup = dynamic_cast<IMessagePopup*>(found);
    if (mMessagePopup != nullptr)
    {
        mMessagePopup->SetTitle("Error on GUI loading");
        mMessagePopup->SetMessage(builder->GetLastError());
        mMessagePopup->FitToText();
        mMessagePopup->SetButton(0, "Ok", [] { return true; }, true, true);
        mMessagePopup->SetButton(1, "Reinstall", [this] { OpenProductWebPage(); return true; }, true, true);
        found->Open();
        view->SetGuiLoaded(true);
        return;
    }
    view->SetGuiLoaded(false);
    ShowLoadErrorAlert();
}

void ViewComp::ShowLoadErrorAlert()
{
    juce::Component::SafePointer<ViewComp> self(this);
    juce::AlertWindow::showOkCancelBox(
        juce::MessageBoxIconType::InfoIcon, "Error while loading the plugin interface",
        "Something went wrong, we strongly recommend you to reinstall the product.", "Reinstall", "Cancel", nullptr,
        juce::ModalCallbackFunction::create([self](int result) {
            if (result != 0 && self != nullptr)
                self->OpenProductWebPage();
        }));
}

void ViewComp::OpenProductWebPage()
{
    juce::URL("https://www.korvane.com/fr/products/software-instruments/quartonyx-connect/resources")
        .launchInDefaultBrowser();
}

// ----- OpenGL -----

int ViewComp::FrameIntervalMs(int framesPerSecond)
{
    const int rate = framesPerSecond <= 0 ? 100000 : framesPerSecond;
    return 1000 / rate;
}

bool ViewComp::IsUsableOpenGLVersion(const std::string& version)
{
    return !version.empty() && version[0] > '1' && version[0] <= '9';
}

void ViewComp::ApplyFrameRate()
{
    if (!mOpenGLContext)
        return;
    // The toolkit paces the cached image's repaints with the swap interval; a rate of 0 (or one
    // above the display's) lets frames follow without pause.
    mOpenGLContext->setSwapInterval(FrameIntervalMs(mFrameRate) == 0 ? 0 : 1);
}

void ViewComp::SetOpenGLFrameRate(int framesPerSecond)
{
    mFrameRate = framesPerSecond;
    ApplyFrameRate();
}

void ViewComp::ApplyOpenGLPixelFormat()
{
    if (!mOpenGLContext)
        return;
    const bool attached = mOpenGLContext->isAttached();
    if (attached)
        mOpenGLContext->detach();
    juce::OpenGLPixelFormat format(8, 8, 16, 1);
    format.multisamplingLevel = mMultisampling ? 4 : 0;
    mOpenGLContext->setPixelFormat(format);
    mOpenGLContext->setMultisamplingEnabled(mMultisampling);
    if (attached && mContentView != nullptr)
    {
        mOpenGLContext->attachTo(*mContentView);
        ApplyFrameRate();
    }
}

void ViewComp::AttachToParentContext()
{
    if (mContentView == nullptr)
        return;
    DestroyOpenGLContext();
    // Decided before any OpenGL call: asking the driver would load it into the host.
    mRendererDecision = ChooseRenderer(ReadRendererFacts(mRendererProbe, mRendererPreference));
    if (mRendererDecision.renderer == Renderer::Software)
    {
        KLOG("gui", kLogNotice, "The editor draws in software: ", mRendererDecision.reason, ".");
        if (auto* popup = dynamic_cast<SmartComponent*>(mMessagePopup))
            popup->UpdateLayout();
        mContentView->repaint();
        return;
    }
    KLOG("gui", kLogNotice, "The editor draws through OpenGL: ", mRendererDecision.reason, ".");
    mOpenGLContext = std::make_unique<juce::OpenGLContext>();
    mOpenGLContext->setPixelFormat(juce::OpenGLPixelFormat(8, 8, 16, 0));
    mOpenGLContext->setContinuousRepainting(false);
    mOpenGLContext->setImageCacheSize(67108864);
    mOpenGLContext->setRenderer(this);
    ApplyOpenGLPixelFormat();
    mOpenGLContext->attachTo(*mContentView);
    ApplyFrameRate();
    if (auto* popup = dynamic_cast<SmartComponent*>(mMessagePopup))
        popup->UpdateLayout();
    mKorvaneContext->mView = this;
    mKorvaneContext->mOpenGLContext = mOpenGLContext.get();
    // The version is read where the context is current: on the render thread, as soon as the
    // native context exists (newOpenGLContextCreated). Making it current here instead would take
    // it from the render thread, which owns it from the moment it is attached.
}

bool ViewComp::ShowFirstFrame(std::chrono::milliseconds bound, MappedPixels* frame, int* width, int* height)
{
    if ((mOpenGLContext && !mOpenGLContext->isAttached()) || mContentView == nullptr || !mRenderingAllowed
        || mContentView->getWidth() <= 0 || mContentView->getHeight() <= 0)
        return false;
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(mContentView->getScreenBounds());
    const float scale = display != nullptr && display->scale > 0.0 ? static_cast<float>(display->scale) : 1.0f;
    // Window-sized and made at every opening: mapped for it alone (see MappedMemory.h).
    juce::Image panel = MakeMappedImage(juce::roundToInt(static_cast<float>(mContentView->getWidth()) * scale),
                                        juce::roundToInt(static_cast<float>(mContentView->getHeight()) * scale));
    {
        juce::Graphics g(panel);
        g.addTransform(juce::AffineTransform::scale(scale));
        mContentView->paintEntireComponent(g, true);
    }
    if (!mOpenGLContext)
        return ShowFirstFrameInSoftware(panel, frame, width, height);
    // What the render thread reads: the painted view, handed over whole before it starts.
    struct Handover
    {
        juce::Image panel;
        std::mutex mutex;
        std::condition_variable shown;
        bool done = false;
        bool abandoned = false;
        bool readBack = false;
        MappedPixels frame;
    };
    auto handover = std::make_shared<Handover>();
    handover->readBack = frame != nullptr;
    handover->panel = panel;
    // A worker runs on the render thread even while the toolkit's frame waits for the message
    // thread, which this one is: it takes no lock of the message thread.
    mOpenGLContext->executeOnGLThread(
        [this, handover](juce::OpenGLContext& context) {
            {
                const std::lock_guard<std::mutex> lock(handover->mutex);
                if (handover->abandoned)
                    return;
            }
            DrawFrameWithPanel(handover->panel);
            if (handover->readBack)
            {
                const int w = handover->panel.getWidth();
                const int h = handover->panel.getHeight();
                handover->frame.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
                juce::gl::glPixelStorei(juce::gl::GL_PACK_ALIGNMENT, 4);
                juce::gl::glReadPixels(0, 0, w, h, juce::gl::GL_BGRA, juce::gl::GL_UNSIGNED_BYTE, handover->frame.data());
            }
            context.swapBuffers();
            const std::lock_guard<std::mutex> lock(handover->mutex);
            handover->done = true;
            handover->shown.notify_all();
        },
        false);
    std::unique_lock<std::mutex> lock(handover->mutex);
    const bool shown = handover->shown.wait_for(lock, bound, [&] { return handover->done; });
    if (!shown)
    {
        handover->abandoned = true;
        KLOG("gui", kLogWarning, "The first OpenGL frame took longer than ", bound.count(), " ms; the toolkit's frames follow.");
        return false;
    }
    if (frame != nullptr)
    {
        *frame = std::move(handover->frame);
        if (width != nullptr)
            *width = handover->panel.getWidth();
        if (height != nullptr)
            *height = handover->panel.getHeight();
    }
    lock.unlock();
    // A round trip on the display connection that the frame went through: the server holds the
    // swapped frame before the caller (a host) looks at the window.
    juce::ModifierKeys::getCurrentModifiersRealtime();
    return true;
}

bool ViewComp::ShowFirstFrameInSoftware(const juce::Image& panel, MappedPixels* frame, int* width,
                                        int* height)
{
    auto* peer = mContentView->getPeer();
    if (peer == nullptr)
        return false;
    if (frame != nullptr)
    {
        // The frame as the render thread reads one back: bottom row first.
        const juce::Image::BitmapData pixels(panel, juce::Image::BitmapData::readOnly);
        const auto w = static_cast<std::size_t>(panel.getWidth());
        frame->resize(w * static_cast<std::size_t>(panel.getHeight()));
        for (int y = 0; y < panel.getHeight(); ++y)
            std::memcpy(frame->data() + static_cast<std::size_t>(panel.getHeight() - 1 - y) * w, pixels.getLinePointer(y),
                        w * sizeof(uint32_t));
        if (width != nullptr)
            *width = panel.getWidth();
        if (height != nullptr)
            *height = panel.getHeight();
    }
    // The toolkit's own frame at once, and a round trip on the display connection: the server
    // holds the painted window before the caller (a host) looks at it.
    mContentView->repaint();
    peer->performAnyPendingRepaintsNow();
    juce::ModifierKeys::getCurrentModifiersRealtime();
    return true;
}

void ViewComp::DrawFrameWithPanel(const juce::Image& panel)
{
    using namespace juce::gl;
    const int width = panel.getWidth();
    const int height = panel.getHeight();
    glViewport(0, 0, width, height);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // The painted components first (premultiplied colours), the OpenGL widgets over them: the
    // panel's OpenGL-rendered parts show their software-painted look until their own textures
    // are in, and the screens draw over their painted backgrounds.
    const juce::Image::BitmapData pixels(panel, juce::Image::BitmapData::readOnly);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glUseProgram(0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, width, height, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, pixels.lineStride / pixels.pixelStride);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(static_cast<float>(width), 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(static_cast<float>(width), static_cast<float>(height));
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(0.0f, static_cast<float>(height));
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &texture);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
    RenderFrame();
}

void ViewComp::ApplyOpenGLVersion(const std::string& version, const std::string& renderer,
                                  const juce::OpenGLContext* context)
{
    if (context == nullptr || context != mOpenGLContext.get())
        return; // a context that has been replaced or released since
    if (mRendererDecision.request == RendererRequest::Automatic && NamesSoftwareRasteriser(renderer))
    {
        // Its driver stays loaded, but its frames cost more than the toolkit's own.
        NoteSoftwareRasteriser();
        KLOG("gui", kLogNotice, "The OpenGL renderer is ", renderer, ", a software rasteriser: the editor draws in software.");
        DestroyOpenGLContext();
        if (mContentView != nullptr)
            mContentView->repaint();
        return;
    }
    if (version.empty())
    {
        KLOG("gui", kLogWarning, "glGetString returned nullptr");
        DestroyOpenGLContext();
        return;
    }
    if (mContentView != nullptr)
        mContentView->SetOpenGLVersion(version);
    if (mOpenGLBackground != nullptr)
        mOpenGLContext->triggerRepaint();
    if (IsUsableOpenGLVersion(version))
        mKorvaneContext->UpdateRenderImage();
    else
        DestroyOpenGLContext();
    KLOG("gui", kLogNotice, "Found OpenGl version : ", version[0] - '0');
    KLOG("timing", kLogNotice, "[Images] Total Loading time : ",
         KorvaneImageManager::GetInstance()->GetTotalLoadTime() / 1000, " ms.");
}

void ViewComp::newOpenGLContextCreated()
{
    OpenGLContextCreated();
    // Render thread, context current: report the version to the message thread.
    auto text = [](GLenum name) {
        const auto* value = reinterpret_cast<const char*>(juce::gl::glGetString(name));
        return std::string(value != nullptr ? value : "");
    };
    const std::string version = text(juce::gl::GL_VERSION);
    const std::string renderer = text(juce::gl::GL_RENDERER);
    const juce::OpenGLContext* context = juce::OpenGLContext::getCurrentContext();
    juce::Component::SafePointer<ViewComp> self(this);
    juce::MessageManager::callAsync([self, version, renderer, context] {
        if (self != nullptr)
            self->ApplyOpenGLVersion(version, renderer, context);
    });
}

void ViewComp::openGLContextClosing()
{
    OpenGLContextClosing();
    mFrameProbe.Release();
    if (mKorvaneContext)
        mKorvaneContext->ReleaseShaderPrograms();
    mRendered = false;
}

void ViewComp::renderOpenGL()
{
    // The frame walks the component tree, which the message thread changes: it runs only while
    // this thread holds the message manager's lock. The toolkit takes that lock for every frame
    // that paints components, which every frame of the view is (continuous repainting stays
    // off), and the message thread aborts its wait when the context detaches.
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager == nullptr || !manager->currentThreadHasLockedMessageManager())
        return;
    // An OpenGL background is animated: each frame asks for the next one, which paints
    // components and so holds the lock too.
    if (mOpenGLBackground != nullptr)
        if (auto* context = juce::OpenGLContext::getCurrentContext())
            context->triggerRepaint();
    if (IsTakingSnapshot())
        return;
    Performance::IPerformanceManager* performance = mPerformanceManager.load(std::memory_order_acquire);
    if (performance != nullptr)
        mFrameProbe.BeginFrame();
    // The frozen images are brought up to date before the components are painted.
    RefreshCachedImagesBeforePainting();
    if (performance != nullptr)
        mFrameProbe.EndRepaint();
    RenderFrame();
    if (performance != nullptr)
        performance->PushRenderStatistics(mFrameProbe.EndFrame());
}

juce::Component* ViewComp::GetRenderTarget()
{
    if (mOpenGLBackground != nullptr && !IsTakingSnapshot())
        return mOpenGLBackground->GetRenderTarget();
    return this;
}

void ViewComp::RenderFrame()
{
    if (!mRenderingAllowed || !mKorvaneContext || !isVisible())
        return;
    if (mContentView != nullptr && !mContentView->IsRenderable())
        return;
    const auto now = std::chrono::steady_clock::now();
    mRenderTime += std::chrono::duration<float>(now - mLastFrame).count();
    mLastFrame = now;
    mKorvaneContext->mRenderTime = mRenderTime;
    if (mOpenGLContext)
    {
        const auto scale = static_cast<float>(mOpenGLContext->getRenderingScale());
        if (scale > 0.0f && scale != mKorvaneContext->mRenderScale)
            mKorvaneContext->mRenderScale = scale;
    }
    float largest = 1.0f;
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        largest = std::max(largest, static_cast<float>(display.scale));
    mKorvaneContext->mLargestDisplayScale = largest;
    juce::gl::glClear(juce::gl::GL_DEPTH_BUFFER_BIT);
    mKorvaneContext->PushClip(getBounds());
    RenderOpenGL(getPosition());
    mKorvaneContext->PopClip();
    mRendered = true;
}

// ----- Layout -----

void ViewComp::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    if (mFirstWidth == 0.0f)
        mFirstWidth = static_cast<float>(getWidth());
    mKorvaneContext->UpdateRenderImage();
    if (!mInResize)
        FitContentView();
}

void ViewComp::PropagateLayout()
{
    SmartComponent::PropagateLayout();
    if (mKorvaneContext && getWidth() > 0 && getHeight() > 0)
    {
        const auto centre = localPointToGlobal(getLocalBounds().getCentre());
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(centre))
            if (display->scale > 0.0)
                mKorvaneContext->mRenderScale = static_cast<float>(display->scale);
    }
    mKorvaneContext->UpdateRenderImage();
}

void ViewComp::SetSize(int width, int height)
{
    mRequestedHeight = height;
    const int used = std::min(height, GetSpaceBelowOnScreen());
    if (mInResize)
    {
        setBounds(getX(), getY(), width, used);
        return;
    }
    mInResize = true;
    setBounds(getX(), getY(), width, used);
    FitContentView();
    mInResize = false;
    mLastFrame = std::chrono::steady_clock::now();
    mRenderTime = 0.0f;
}

int ViewComp::GetSpaceBelowOnScreen() const
{
    const int space = SmartComponent::GetSpaceBelowOnScreen();
    return space == INT_MAX ? space : space - 22;
}

void ViewComp::FitContentView()
{
    if (mContentView != nullptr)
        mContentView->setBounds(0, 0, getWidth(), getHeight());
}

void ViewComp::SetRepaintFlash(bool on)
{
    mRepaintFlash = on;
    if (!on)
        repaint();
}

void ViewComp::PaintDebugOutline(juce::Graphics& g)
{
    if (!mRepaintFlash)
        return;
    const float hue = static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX);
    g.fillAll(juce::Colour::fromHSV(hue, 0.7f, 0.7f, 64.0f / 255.0f));
}

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
