#include "GUI/JucedBaseView.h"

#include "GUI/IEditorViewOwner.h"
#include "GUI/JucedViewComp.h"
#include "GUI/MacKeyCodes.h"

#include "DeclarativeUI/Builder/UIBuilder.h"

#include "vst3/HostRunLoopAttachment.h"
#include "vst3/MessageThread.h"

#include "CLog.h"

#include <cstring>

using namespace Steinberg;

namespace Korvane::WrapperLib
{
namespace
{
constexpr int kViewTimerMs = 100;
constexpr int kKeyboardTimerMs = 50;
} // namespace

JucedBaseView::JucedBaseView(Vst::EditController* controller, IEditorViewOwner* owner)
    : EditorView(controller)
    , BaseView(nullptr, nullptr, true)
    , mOwner(owner)
    , mMessageThread(Platform::MessageThread::Acquire())
    , mKeyboard(owner)
    , mMouseHandler(&mKeyboard)
{
    setName("JucedBaseView");
    setOpaque(true);
    setWantsKeyboardFocus(true);
    juce::Desktop::getInstance().addFocusChangeListener(&mMouseHandler);
    mKeyboard.startTimer(kKeyboardTimerMs);
    startTimer(kViewTimerMs);
}

JucedBaseView::~JucedBaseView()
{
    stopTimer();
    juce::Desktop::getInstance().removeFocusChangeListener(&mMouseHandler);
    mKeyboard.stopTimer();
    if (auto* root = mRoot.getComponent())
    {
        if (auto* viewComp = dynamic_cast<JucedViewComp*>(root))
            viewComp->SetBaseView(nullptr);
        removeChildComponent(root);
    }
    if (isOnDesktop())
        removeFromDesktop();
    mRunLoopAttachment.reset();
}

uint32 PLUGIN_API JucedBaseView::release()
{
    if (FUnknownPrivate::atomicAdd(refCount, -1) == 0)
    {
        refCount = -1000;
        // Components belong to the message thread; a host may drop its last reference elsewhere.
        auto messageThread = mMessageThread;
        if (juce::MessageManager::getInstanceWithoutCreating() != nullptr
            && !juce::MessageManager::getInstance()->isThisTheMessageThread())
            messageThread->CallSync([this] { delete this; });
        else
            delete this;
        return 0;
    }
    return static_cast<uint32>(refCount);
}

void JucedBaseView::OnMessageThread(const std::function<void()>& fn)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || mm->isThisTheMessageThread())
        fn();
    else
        mMessageThread->CallSync(fn);
}

void JucedBaseView::SetRootComponent(juce::Component* root)
{
    if (auto* old = mRoot.getComponent(); old != nullptr && old != root)
    {
        if (auto* viewComp = dynamic_cast<JucedViewComp*>(old))
            viewComp->SetBaseView(nullptr);
        removeChildComponent(old);
    }
    mRoot = root;
    SetViewComponent(dynamic_cast<JuceKorvaneLib::DeclarativeUI::ViewComp*>(root));
    if (root == nullptr)
    {
        SetGuiLoaded(true);
        return;
    }
    addAndMakeVisible(root);
    root->setTopLeftPosition(0, 0);
    setSize(root->getWidth(), root->getHeight());
    if (auto* viewComp = dynamic_cast<JucedViewComp*>(root))
        viewComp->SetBaseView(this);
    repaint();
}

void JucedBaseView::OpenAboutBox()
{
    if (auto* builder = GetBuilder())
        builder->OpenAboutBox();
}

JucedViewComp* JucedBaseView::GetViewComp() const
{
    return dynamic_cast<JucedViewComp*>(mRoot.getComponent());
}

tresult PLUGIN_API JucedBaseView::isPlatformTypeSupported(FIDString type)
{
    if (type != nullptr && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0)
        return kResultTrue;
    return kResultFalse;
}

tresult PLUGIN_API JucedBaseView::attached(void* parent, FIDString type)
{
    if (parent == nullptr)
    {
        KLOG("gui", kLogError, "JucedBaseView::attached called with a null parent.");
        return kResultFalse;
    }
    if (isPlatformTypeSupported(type) != kResultTrue)
    {
        KLOG("gui", kLogError, "JucedBaseView::attached called with unsupported type ", type != nullptr ? type : "(null)");
        return kResultFalse;
    }
    KLOG("gui", kLogNotice, "In : ", "JucedBaseView::attached");
    // With a host run loop, the host's UI thread becomes JUCE's message thread from here on.
    if (plugFrame != nullptr && mRunLoopAttachment == nullptr)
    {
        Linux::IRunLoop* runLoop = nullptr;
        if (plugFrame->queryInterface(Linux::IRunLoop::iid, reinterpret_cast<void**>(&runLoop)) == kResultTrue
            && runLoop != nullptr)
        {
            mRunLoopAttachment = std::make_unique<Platform::HostRunLoopAttachment>(runLoop, mMessageThread);
            runLoop->release();
        }
    }
    tresult result = kResultOk;
    OnMessageThread([&] {
        if (isOnDesktop())
            removeFromDesktop();
        setOpaque(true);
        setVisible(false);
        mParentWindow = reinterpret_cast<unsigned long>(parent);
        if (auto* root = mRoot.getComponent())
            setSize(root->getWidth(), root->getHeight());
        addToDesktop(0, parent);
        EditorView::attached(parent, type); // stores the window, tells the controller
        setVisible(true);
        if (auto* root = mRoot.getComponent())
        {
            root->setVisible(true);
            rect = ViewRect(0, 0, getWidth(), getHeight());
            if (auto* viewComp = GetViewComp())
                viewComp->SetSizeRefreshFlag(true);
        }
        toFront(false);
    });
    KLOG("gui", kLogNotice, "Out : ", "JucedBaseView::attached");
    if (mOwner != nullptr && mOwner->GetEditorHostName() == ComputerKeyboard::kStandaloneHostName)
        OnMessageThread([this] { SyncHostWindowToContent(true); });
    return result;
}

tresult PLUGIN_API JucedBaseView::removed()
{
    OnMessageThread([this] {
        if (isOnDesktop())
            removeFromDesktop();
        if (auto* root = mRoot.getComponent())
            root->setVisible(false);
        setVisible(false);
        mParentWindow = 0;
        EditorView::removed(); // clears the window, tells the controller
    });
    // The host's loop no longer dispatches JUCE's events once its window is gone.
    mRunLoopAttachment.reset();
    return kResultOk;
}

tresult PLUGIN_API JucedBaseView::getSize(ViewRect* size)
{
    if (size == nullptr)
        return kResultFalse;
    bool known = false;
    OnMessageThread([&] {
        if (auto* root = mRoot.getComponent())
        {
            *size = ViewRect(0, 0, root->getWidth(), root->getHeight());
            known = true;
        }
    });
    return known ? kResultOk : kResultFalse;
}

tresult PLUGIN_API JucedBaseView::onSize(ViewRect* newSize)
{
    if (newSize == nullptr)
        return kResultOk;
    rect = *newSize;
    const ViewRect r = *newSize;
    OnMessageThread([this, r] { setBounds(getX(), getY(), r.getWidth(), r.getHeight()); });
    return kResultOk;
}

tresult PLUGIN_API JucedBaseView::setFrame(IPlugFrame* frame)
{
    plugFrame = frame;
    OnMessageThread([this] {
        if (auto* root = mRoot.getComponent())
            setBounds(getX(), getY(), root->getWidth(), root->getHeight());
    });
    return kResultOk;
}

tresult PLUGIN_API JucedBaseView::checkSizeConstraint(ViewRect* r)
{
    if (r == nullptr)
        return kResultFalse;
    bool known = false;
    OnMessageThread([&] {
        if (auto* root = mRoot.getComponent())
        {
            r->right = r->left + root->getWidth();
            r->bottom = r->top + root->getHeight();
            known = true;
        }
    });
    return known ? kResultOk : kResultFalse;
}

void JucedBaseView::ResizeToContent(int width, int height)
{
    mContentSizing = true;
    setBounds(0, 0, width, height);
    // The view may have the size already (the root placed it): the host window still follows.
    SyncHostWindowToContent(false);
    mContentSizing = false;
}

void JucedBaseView::resized()
{
    if (mContentSizing)
        SyncHostWindowToContent(false);
    else if (auto* root = mRoot.getComponent(); root != nullptr && root->getBounds() != getLocalBounds())
        root->setBounds(getLocalBounds());
}

void JucedBaseView::SyncHostWindowToContent(bool force)
{
    auto* root = mRoot.getComponent();
    if (root == nullptr || !(mContentSizing || force))
        return;
    const int w = root->getWidth();
    const int h = root->getHeight();
    ViewRect wanted(0, 0, w, h);
    if (plugFrame != nullptr && (rect.getWidth() != w || rect.getHeight() != h))
    {
        // The host answers by calling onSize (or not at all); either way the view takes the size.
        if (plugFrame->resizeView(this, &wanted) != kResultTrue)
            KLOG("gui", kLogInfo, "The host refused to resize the editor to ", w, "x", h);
    }
    rect = wanted;
    if (getWidth() != w || getHeight() != h)
    {
        const bool sizing = mContentSizing;
        mContentSizing = false;
        setSize(w, h);
        mContentSizing = sizing;
    }
}

void JucedBaseView::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
}

void JucedBaseView::paintOverChildren(juce::Graphics& g)
{
    // A GUI that could not be built shows its error screen over whatever was built.
    PaintDebugOutline(g);
}

void JucedBaseView::timerCallback()
{
    const bool visible = isShowing();
    const bool focused = hasKeyboardFocus(true);
    // No exception leaves a timer callback.
    try
    {
        if (mWindowVisible.exchange(visible) != visible && mOwner != nullptr)
            mOwner->SetGuiVisible(visible);
    }
    catch (const std::exception& e)
    {
        KLOG("gui", kLogError, "Reporting the editor's visibility failed: ", e.what());
    }
    catch (...)
    {
        KLOG("gui", kLogError, "Reporting the editor's visibility failed with an unknown exception");
    }
    mWindowFocused.exchange(focused);
}

bool JucedBaseView::keyPressed(const juce::KeyPress& key)
{
    // No exception crosses into JUCE's key dispatch.
    try
    {
        return DispatchKey(key);
    }
    catch (const std::exception& e)
    {
        KLOG("gui", kLogError, "Key command failed: ", e.what());
    }
    catch (...)
    {
        KLOG("gui", kLogError, "Key command failed with an unknown exception");
    }
    return true;
}

bool JucedBaseView::DispatchKey(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const bool noModifier = !(mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown());
    // Escape
    if (key.getKeyCode() == juce::KeyPress::escapeKey && noModifier)
    {
        if (auto* viewComp = GetViewComp())
            viewComp->KeyPressedEchap();
        return true;
    }
    // Note keyboard
    if (mKeyboard.IsActive())
    {
        const int nativeCode = MacVirtualKeyCode(key);
        if (nativeCode >= 0 && mKeyboard.NoteKeyDown(key, nativeCode))
            return true;
    }
    // Zoom: command and plus (shift allowed: plus is shift and equals), command and minus.
    const int code = key.getKeyCode();
    const bool command = mods.isCommandDown() && !mods.isAltDown();
    if (command && (code == '+' || code == '=' || code == juce::KeyPress::numberPadAdd))
        return mOwner != nullptr && mOwner->ZoomGui(true);
    if (command && !mods.isShiftDown() && (code == '-' || code == juce::KeyPress::numberPadSubtract))
        return mOwner != nullptr && mOwner->ZoomGui(false);
    if (onUnhandledKey)
        return onUnhandledKey(key);
    return false;
}

bool JucedBaseView::keyStateChanged(bool isKeyDown)
{
    if (!isKeyDown && mKeyboard.IsActive())
        mKeyboard.ReleaseReleasedKeys();
    return false;
}

void JucedBaseView::focusLost(FocusChangeType)
{
    if (mKeyboard.IsActive())
        mKeyboard.ReleaseAll();
}

void JucedBaseView::focusOfChildComponentChanged(FocusChangeType)
{
    if (mKeyboard.IsActive())
        mKeyboard.ReleaseAll();
}

void JucedBaseView::SetListener(IStandaloneHostReceiver* receiver)
{
    StandaloneHostNotifier::SetListener(receiver);
    if (receiver == nullptr)
        return;
    mAudioSettingsEnabled = true;
    if (auto* viewComp = GetViewComp())
        viewComp->SetAudioSettingsEnabled(1);
}
} // namespace Korvane::WrapperLib
