#include "GUI/JucedBaseView.h"

#include "GUI/HostKeys.h"
#include "GUI/IEditorViewOwner.h"
#include "GUI/JucedViewComp.h"
#include "GUI/MacKeyCodes.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "widgets/FileChooserRunner.h"
#include "widgets/tooltips/MessageManager.h"
#include "widgets/tooltips/ParamTooltipManager.h"
#include "widgets/tooltips/TextTooltipManager.h"
#include "widgets/windows/ATopLevelComponent.h"
#include "widgets/windows/KeyboardReturn.h"

#include "vst3/DisplayConnection.h"
#include "vst3/HostKeySender.h"
#include "vst3/HostRunLoopAttachment.h"
#include "vst3/MessageThread.h"

#include "CLog.h"
#include "PathFunctions.h"
#include "Preset/manager/IPresetManager.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "Undo/IUndoSystem.h"

#include <filesystem>
#include <mutex>

#include <cstring>

using namespace Steinberg;

namespace Korvane::WrapperLib
{
namespace
{
/// The tick's period.
constexpr int kViewTimerMs = 100;
/// A round of the window's clock this close to the tick's period runs the tick (the clock's
/// rounds come 10 ms apart on a display that tells no rate, 16.7 ms at 60 Hz).
constexpr juce::uint32 kWindowClockSlackMs = 5;
/// The longest that opening waits for the first frame (the OpenGL driver's start on a loaded
/// machine); past it the toolkit's own frames follow.
constexpr int kFirstFrameWaitMs = 5000;
/// Delay of the tooltip's hiding when the window loses the focus.
constexpr int kTooltipHideMs = 50;
/// How long the message of a key command stays in the layout's message display.
constexpr int kKeyMessageMs = 2000;

/// Host codes whose window holding the view is sized by the host itself: Bitwig (10), REAPER
/// (21) and 32 to 36 (WaveLab among them).
constexpr uint32_t kBitwigHost = 10;
bool HostSizesTheViewWindow(uint32_t hostType)
{
    return hostType == kBitwigHost || hostType == 21 || (hostType >= 32 && hostType <= 36);
}
/// The Cubase and Nuendo codes.
bool IsCubaseHost(uint32_t hostType)
{
    return hostType >= 22 && hostType <= 27;
}
/// How long after opening the first frame stays on the windows that cover the view.
constexpr int kFirstFrameKeptMs = 5000;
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
    startTimer(kViewTimerMs);
    mWindowClock = std::make_unique<juce::VBlankAttachment>(this, [this] { OnWindowClock(); });
}

JucedBaseView::~JucedBaseView()
{
    mWindowClock.reset();
    stopTimer();
    cancelPendingUpdate();
    juce::Desktop::getInstance().removeFocusChangeListener(&mMouseHandler);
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
        {
            // Never deleted here, off the message thread: a view that thread did not take is
            // left allocated on purpose.
            if (!messageThread->CallSync([this] { delete this; }))
                KLOG("gui", kLogError, "the message thread did not take the deletion of an editor view: it is left allocated");
        }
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
    else if (!mMessageThread->CallSync(fn))
        KLOG("gui", kLogError, "the message thread did not take a call of an editor view: it did not run");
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
    mMayMoveMouse = mOwner != nullptr && MaySynthesiseMouseMoves(mOwner->GetEditorHostName());
    if (Platform::DisplayConnection::IsLost())
    {
        KLOG("gui", kLogError, "JucedBaseView::attached: the connection to the X display is lost.");
        return kResultFalse;
    }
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
        AttachToHostView(parent);
        EditorView::attached(parent, type); // stores the window, tells the controller
        setVisible(true);
        if (auto* root = mRoot.getComponent())
        {
            // The view draws through OpenGL while it is in a window, or with the toolkit's
            // software renderer where OpenGL would itself be a software rasteriser (the view
            // root decides, without loading an OpenGL driver), unless the user asked otherwise.
            if (auto* smart = dynamic_cast<JuceKorvaneLib::DeclarativeUI::SmartComponent*>(root))
                smart->AttachToParentContext();
            PropagateLayout();
            root->setVisible(true);
            rect = ViewRect(0, 0, getWidth(), getHeight());
            if (auto* viewComp = GetViewComp())
            {
                viewComp->SetSizeRefreshFlag(true);
                // The window shows the whole panel from its first frame on, and input finds it
                // ready: the OpenGL surface is never on screen empty (in software the window is
                // painted at once).
                ShowFirstFrame();
            }
        }
    });
    KLOG("gui", kLogNotice, "Out : ", "JucedBaseView::attached");
    if (mOwner != nullptr && mOwner->GetEditorHostName() == ComputerKeyboard::kStandaloneHostName)
        OnMessageThread([this] { SyncHostWindowToContent(true); });
    return result;
}

tresult PLUGIN_API JucedBaseView::removed()
{
    OnMessageThread([this] {
        // A file chooser still open belongs to the editor that goes.
        JuceKorvaneLib::DismissFileChoosers();
        if (auto* viewComp = GetViewComp())
            viewComp->ReleaseOpenGLContext();
        if (isOnDesktop())
            removeFromDesktop();
        FollowWindowClock();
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
    // The view does not resize (canResize answers false): it keeps the panel's size whatever
    // the host asks. A host that sizes its window before it has asked for ours (Ardour's GUI
    // hands a 392x1 window first) would otherwise shrink the panel with the view, and getSize
    // would answer the shrunk size from then on.
    const ViewRect asked = *newSize;
    OnMessageThread([this, asked] {
        ViewRect kept = asked;
        if (auto* root = mRoot.getComponent())
        {
            kept.right = kept.left + root->getWidth();
            kept.bottom = kept.top + root->getHeight();
            if (kept.getWidth() != asked.getWidth() || kept.getHeight() != asked.getHeight())
                KLOG("gui", kLogInfo, "The host asked for an editor of ", asked.getWidth(), "x", asked.getHeight(),
                     "; the editor keeps its size of ", kept.getWidth(), "x", kept.getHeight());
        }
        rect = kept;
        setBounds(getX(), getY(), kept.getWidth(), kept.getHeight());
    });
    return kResultOk;
}

tresult PLUGIN_API JucedBaseView::setFrame(IPlugFrame* frame)
{
    plugFrame = frame;
    // The root lays itself out for the view; a size it pushes reaches the host's frame only
    // once the view is in the host's window.
    OnMessageThread([this] {
        if (auto* root = mRoot.getComponent())
        {
            setBounds(getX(), getY(), root->getWidth(), root->getHeight());
            if (auto* smart = dynamic_cast<JuceKorvaneLib::DeclarativeUI::SmartComponent*>(root))
                smart->UpdateLayout();
        }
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
    // Otherwise the host sized the view's window: the panel keeps its size.
}

void* JucedBaseView::AttachToHostView(void* parent)
{
    addToDesktop(0, parent);
    setVisible(true);
    toFront(false);
    return parent;
}

void JucedBaseView::SetNativeViewFrame(int width, int height)
{
    SetOwnBounds({getX(), getY(), width, height});
}

bool JucedBaseView::IsHostWindowVisible() const
{
    // In the host's window the view's own window is a child window, which no window manager marks
    // minimised (it marks the host's top-level window): isShowing would ask the X server about it,
    // a round trip on every tick of an idle editor, for an answer that is always no there.
    if (mParentWindow != 0)
        return isVisible() && getPeer() != nullptr;
    return isShowing();
}

bool JucedBaseView::HasHostWindowFocus() const
{
    return hasKeyboardFocus(true);
}

void JucedBaseView::SetOwnBounds(juce::Rectangle<int> bounds)
{
    if (getBounds() == bounds)
        return;
    const bool sizing = mContentSizing;
    mContentSizing = false;
    setBounds(bounds);
    mContentSizing = sizing;
}

void JucedBaseView::SyncHostWindowToContent(bool force)
{
    auto* root = mRoot.getComponent();
    if (root == nullptr || !(mContentSizing || force))
        return;
    const int w = root->getWidth();
    const int h = root->getHeight();
    const uint32_t hostType = mOwner != nullptr ? mOwner->GetEditorHostType() : 0;
    const std::string hostName = mOwner != nullptr ? mOwner->GetEditorHostName() : std::string();
    const ViewRect old = rect;
    const bool hostSized = HostSizesTheViewWindow(hostType);
    if (!hostSized)
        SetNativeViewFrame(w, h);
    if (plugFrame == nullptr || !isAttached())
        return;
    ViewRect wanted(0, 0, w, h);
    if (force || rect.getWidth() != w || rect.getHeight() != h)
    {
        // The host answers by calling onSize, or refuses.
        if (plugFrame->resizeView(this, &wanted) != kResultTrue)
        {
            if (IsCubaseHost(hostType) && hostName == "VST2 Wrapper")
                onSize(&wanted);
            else
                KLOG("gui", kLogInfo, "The host refused to resize the editor to ", w, "x", h);
        }
    }
    if (!hostSized)
        return;
    if (hostType == kBitwigHost)
    {
        // This Bitwig keeps the view's bottom edge where it was.
        if (mOwner != nullptr && mOwner->GetEditorHostPath().find("Application Support") != std::string::npos)
            SetOwnBounds({0, old.bottom - (old.top + h), w, h});
    }
    else
    {
        if (auto* viewComp = GetViewComp(); viewComp != nullptr && hostName == "VST3-AU Wrapper")
            viewComp->SetRepaintOnRefresh(true);
        SetOwnBounds({0, 0, w, h});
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
    if (mVersionError.empty())
        return;
    const int w = getWidth();
    const int h = getHeight();
    const juce::Rectangle<int> box(w / 4, h / 4, w / 2, h / 2);
    g.setColour(juce::Colours::black);
    g.fillRect(box);
    g.setColour(juce::Colours::white);
    g.drawRect(box, 1);
    g.drawMultiLineText(juce::String::fromUTF8(mVersionError.c_str()), w / 4 + w / 16, h / 4 + h / 8,
                        w / 2 - w / 8, juce::Justification::left, 0.0f);
}

void JucedBaseView::SetVersionError(const std::string& text)
{
    if (mVersionError == text)
        return;
    mVersionError = text;
    repaint();
}

void JucedBaseView::parentHierarchyChanged()
{
    BaseView::parentHierarchyChanged();
    FollowWindowClock();
}

void JucedBaseView::FollowWindowClock()
{
    // A window's clock stops the timer at its first round; a view without a window has none.
    if (getPeer() == nullptr && !isTimerRunning())
        startTimer(kViewTimerMs);
}

void JucedBaseView::OnWindowClock()
{
    if (isTimerRunning())
        stopTimer();
    const juce::uint32 now = juce::Time::getMillisecondCounter();
    if (now - mLastTickMs + kWindowClockSlackMs < static_cast<juce::uint32>(kViewTimerMs))
        return;
    mLastTickMs = now;
    // An idle view's tick changes nothing: it is posted only when it has something to do, and
    // then not run here, as the clock's round goes on to the window's repaints after this and a
    // tick may close the view and its window.
    if (TickHasWork())
        triggerAsyncUpdate();
}

bool JucedBaseView::TickHasWork() const
{
    if (IsHostWindowVisible() != mWindowVisible.load() || HasHostWindowFocus() != mWindowFocused.load())
        return true;
    if (Platform::DisplayConnection::HasQueuedEvents())
        return true;
    if (const auto* viewComp = GetViewComp(); viewComp != nullptr && viewComp->SizeRefreshDue())
        return true;
    return mMayMoveMouse.load();
}

void JucedBaseView::handleAsyncUpdate()
{
    Tick();
}

void JucedBaseView::timerCallback()
{
    mLastTickMs = juce::Time::getMillisecondCounter();
    Tick();
}

void JucedBaseView::Tick()
{
    const bool visible = IsHostWindowVisible();
    const bool focused = HasHostWindowFocus();
    {
        // Events that another reader's round trip (the toolkit's own, the render thread's buffer
        // swaps) took into Xlib's queue wake nothing in the event loop: they are dispatched here
        // (the tick itself asks the X server nothing); one of them may close the view.
        const juce::Component::SafePointer<juce::Component> self(this);
        try
        {
            Platform::DisplayConnection::DispatchQueuedEvents();
        }
        catch (...)
        {
            KLOG("gui", kLogError, "An X event dispatched from the view's timer failed");
        }
        if (self == nullptr)
            return;
    }
    if (auto* viewComp = GetViewComp())
        viewComp->RefreshSizeOnTick();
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
    // The window lost the keyboard focus: a tooltip that is showing or pending goes.
    if (mWindowFocused.exchange(focused) != focused && !focused)
        if (auto* builder = GetBuilder())
        {
            if (auto* tooltips = builder->GetParamTooltipManager())
                tooltips->HideTooltipAfter(kTooltipHideMs);
            if (auto* tooltips = builder->GetTextTooltipManager())
                tooltips->HideTooltipAfter(kTooltipHideMs);
        }
    if (mOwner == nullptr)
        return;
    // The host type is read from the host's executable at each question: it is asked only
    // under the host name whose hosts may need the moves.
    const std::string hostName = mOwner->GetEditorHostName();
    if (!MaySynthesiseMouseMoves(hostName) || !SynthesisesMouseMoves(hostName, mOwner->GetEditorHostType()))
        return;
    try
    {
        SynthesiseMouseMove();
    }
    catch (const std::exception& e)
    {
        KLOG("gui", kLogError, "A synthesised mouse move failed: ", e.what());
    }
}

bool JucedBaseView::MaySynthesiseMouseMoves(const std::string& hostName) { return hostName == "VST3-AU Wrapper"; }

bool JucedBaseView::SynthesisesMouseMoves(const std::string& hostName, uint32_t hostType)
{
    if (!MaySynthesiseMouseMoves(hostName))
        return false;
    // Ableton Live 6, 7, 8 and later, Logic, FL Studio, GarageBand and MainStage.
    switch (hostType)
    {
    case 1:
    case 2:
    case 3:
    case 4:
    case 7:
    case 15:
    case 16:
    case 18:
        return true;
    default:
        return false;
    }
}

namespace
{
// Whether a component is an editor view or holds one among its descendants.
bool HoldsEditorView(juce::Component* component)
{
    if (dynamic_cast<JuceKorvaneLib::DeclarativeUI::BaseView*>(component) != nullptr)
        return true;
    for (auto* child : component->getChildren())
        if (HoldsEditorView(child))
            return true;
    return false;
}

void SendMouseMove(juce::Component& component, juce::Point<float> screenPosition, juce::ModifierKeys modifiers)
{
    if (auto* peer = component.getPeer())
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, screenPosition,
                               modifiers, juce::MouseInputSource::defaultPressure,
                               juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
}
} // namespace

void JucedBaseView::SynthesiseMouseMove()
{
    auto& desktop = juce::Desktop::getInstance();
    const juce::Point<float> position = desktop.getMainMouseSource().getScreenPosition();
    if (mLastMousePosition && *mLastMousePosition == position)
        return;
    mLastMousePosition = position;
    const juce::ModifierKeys modifiers = juce::ModifierKeys::getCurrentModifiersRealtime();
    if (modifiers.isAnyMouseButtonDown())
        return;
    // The desktop keeps its windows from back to front.
    for (int i = desktop.getNumComponents() - 1; i >= 0; --i)
    {
        juce::Component* window = desktop.getComponent(i);
        if (window == nullptr || !window->isVisible() || !window->getScreenBounds().toFloat().contains(position))
            continue;
        juce::Component* under = window->getComponentAt(window->getLocalPoint(nullptr, position));
        if (under == nullptr)
            break;
        if (!HoldsEditorView(under->getTopLevelComponent()))
            return;
        mLastHovered = under;
        if (auto* peer = under->getPeer())
            SendMouseMove(*under, peer->globalToLocal(position), modifiers);
        return;
    }
    if (auto* last = mLastHovered.getComponent())
        SendMouseMove(*last, {-1.0f, -1.0f}, modifiers);
    mLastHovered = nullptr;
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

namespace
{
constexpr int kShift = 1, kControl = 2, kAlt = 4, kCommand = 8;
constexpr const char* kStandaloneHostName = "Standalone Korvane";

/// The modifier flags of a key as the commands read them (shift 1, control 2, alt 4, command 8).
/// The toolkit's command key is the control key outside macOS: there it counts as command only.
int ModifierFlags(const juce::ModifierKeys& mods)
{
    int flags = 0;
    flags |= mods.isShiftDown() ? kShift : 0;
    flags |= mods.isAltDown() ? kAlt : 0;
    if (mods.isCommandDown())
        flags |= kCommand;
#if JUCE_MAC
    flags |= mods.isCtrlDown() ? kControl : 0;
#endif
    return flags;
}

bool IsLetter(const juce::KeyPress& key, char upper)
{
    const int code = key.getKeyCode();
    return code == upper || code == upper + ('a' - 'A');
}

/// The digit 1 to 9 of a digit key or a number-pad key; 0 for any other key.
int FilterDigit(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (code >= '1' && code <= '9')
        return code - '0';
    if (code >= juce::KeyPress::numberPad1 && code <= juce::KeyPress::numberPad9)
        return code - juce::KeyPress::numberPad0;
    return 0;
}
} // namespace

std::string JucedBaseView::UndoMessageText(const std::string& description, bool redo)
{
    std::string text = "\"" + description;
    if (text.size() >= 151)
        text = text.substr(0, 147) + "...";
    return text + "\"" + (redo ? " Redone !" : " Undone !");
}

std::string JucedBaseView::ActivateLogging()
{
    std::string configuration;
    // A configuration on the desktop is a developer's tool.
    if (JuceKorvaneLib::DeclarativeUI::UIBuilder::ReadModeFile("debug"))
    {
        std::string desktop;
        std::error_code error;
        if (GetSpecialFolder(kFolderDesktop, desktop) && std::filesystem::exists(desktop + "/sdk.log.conf", error))
            configuration = desktop + "/sdk.log.conf";
    }
    const std::string output = (mOwner != nullptr ? mOwner->GetEditorInstrumentName() : std::string("Quartonyx Connect"))
        + "_Log.txt";
    bool open = false;
    {
        std::lock_guard<std::mutex> lock(CLog::GetInstance()->GetConfMutex());
        CLog::GetInstance()->ParseConfFile(configuration, output, false, false);
        open = CLog::GetInstance()->IsFileOpen();
    }
    // The user is told when no file could be made (the logger has said which one on the
    // standard error).
    if (!open)
    {
        ShowKeyMessage("Log file could not be created.");
        return mLastKeyMessage;
    }
    KLOG("gui", kLogNotice, "Activate Logs for this session");
    ShowKeyMessage("Logs activated on this session.");
    return mLastKeyMessage;
}

void JucedBaseView::ShowKeyMessage(const std::string& text)
{
    mLastKeyMessage = text;
    auto* builder = GetBuilder();
    auto* messages = builder != nullptr
        ? dynamic_cast<JuceKorvaneLib::MessageManager*>(builder->GetShared().mMessageManager)
        : nullptr;
    if (messages == nullptr)
        return;
    // The message stays for a while; the next key message takes its place.
    messages->ShowTimedNotification(text, kKeyMessageMs);
}

void JucedBaseView::Rebuild()
{
    if (mOwner == nullptr)
        return;
    // Reached from the toolkit's timer: nothing may leave.
    try
    {
        if (!mOwner->RebuildGuiFromView())
            KLOG("gui", kLogError, "The GUI could not be rebuilt");
    }
    catch (const std::exception& e)
    {
        KLOG("gui", kLogError, "The GUI could not be rebuilt: ", e.what());
    }
    catch (...)
    {
        KLOG("gui", kLogError, "The GUI could not be rebuilt: unknown exception");
    }
}

uint32_t JucedBaseView::RebuildGUI()
{
    if (mOwner == nullptr)
        return 0;
    // The reloading mark this call takes is given back on every way out.
    struct ReloadMark
    {
        IEditorViewOwner* owner;
        bool taken;
        ~ReloadMark()
        {
            if (taken)
                owner->EndGuiReload();
        }
    } mark {mOwner, mOwner->BeginGuiReload()};
    mOwner->DetachPresetBrowserViews();
    // The old root and its builder go with the old GUI.
    SetRootComponent(nullptr);
    SetBuilder(nullptr);
    mOwner->UnloadPartGuis();
    const bool built = mOwner->LoadMainGui();
    auto* builder = GetBuilder();
    auto* root = builder != nullptr ? dynamic_cast<JuceKorvaneLib::DeclarativeUI::ViewComp*>(builder->GetRootComponent())
                                    : nullptr;
    if (root != nullptr)
    {
        if (mRoot.getComponent() != root)
            SetRootComponent(root);
        OnGuiRebuilt();
    }
    return built ? 1u : 0u;
}

void JucedBaseView::OnGuiRebuilt()
{
    auto* root = dynamic_cast<JuceKorvaneLib::DeclarativeUI::ViewComp*>(mRoot.getComponent());
    if (root == nullptr)
        return;
    SyncHostWindowToContent(true);
    if (isOnDesktop())
    {
        root->AttachToParentContext();
        ShowFirstFrame();
    }
    if (auto* viewComp = GetViewComp())
        viewComp->SetAudioSettingsEnabled(mAudioSettingsEnabled ? 1 : 0);
}

void JucedBaseView::ShowFirstFrame()
{
    auto* viewComp = GetViewComp();
    if (viewComp == nullptr)
        return;
    // The frame also stays as the background of the window it is drawn in (the OpenGL window
    // until the next swap, or the view's own window in software): a host that shows its own
    // window only after the view is in it still finds the frame there.
    JuceKorvaneLib::MappedPixels frame;
    int width = 0, height = 0;
    using Keep = bool (*)(unsigned long, int, int, const uint32_t*);
    const Keep keep = viewComp->GetOpenGLContext() != nullptr ? &Platform::DisplayConnection::KeepFrameOnCoveringWindows
                                                              : &Platform::DisplayConnection::KeepFrameOnWindow;
    const bool kept = viewComp->ShowFirstFrame(std::chrono::milliseconds(kFirstFrameWaitMs), &frame, &width, &height)
        && getPeer() != nullptr && keep(reinterpret_cast<unsigned long>(getPeer()->getNativeHandle()), width, height, frame.data());
    // By then the toolkit's frames have long taken over: the first frame no longer stands in for
    // them (a part uncovered later shows the next frame, not the first).
    if (!kept)
        return;
    juce::Timer::callAfterDelay(kFirstFrameKeptMs, [self = juce::Component::SafePointer<JucedBaseView>(this), keep, width, height] {
        if (self != nullptr && self->getPeer() != nullptr)
            keep(reinterpret_cast<unsigned long>(self->getPeer()->getNativeHandle()), width, height, nullptr);
    });
}

bool JucedBaseView::DispatchKey(const juce::KeyPress& key)
{
    const int flags = ModifierFlags(key.getModifiers());
    const bool command = (flags & kCommand) != 0;
    const bool alt = (flags & kAlt) != 0;
    const bool shift = (flags & kShift) != 0;
    auto* builder = GetBuilder();
    // Preset browser shortcuts: they need the browser of the builder's preset manager.
    auto browser = [builder]() -> JuceKorvaneLib::PresetBrowserController* {
        if (builder == nullptr || builder->GetPresetManager() == nullptr)
            return nullptr;
        return &builder->GetPresetManager()->GetPresetBrowserController(); // throws without one
    };
    if (IsLetter(key, 'F') && (flags == kCommand || flags == kControl))
    {
        if (auto* b = browser())
        {
            b->ClickBrowseButton();
            b->FocusSearchField();
        }
        return true;
    }
    if (IsLetter(key, 'L') && alt && command)
    {
        if (auto* b = browser())
            b->ResetSearch();
        return true;
    }
    // Alt, command and a digit 1 to 9 (also on the number pad): that filter-list entry.
    if (const int digit = FilterDigit(key); digit > 0 && alt && command)
    {
        if (auto* b = browser())
        {
            b->ClickBrowseButton();
            b->SetBrowseMode(2, true);
            b->SelectFilterListItem(digit - 1);
            b->RunFilterQuery(1, true);
        }
        return true;
    }
    if (IsLetter(key, 'L') && shift && command)
    {
        ActivateLogging();
        return true;
    }
    if (IsLetter(key, 'S') && alt && (command || (flags & kControl) != 0))
    {
        if (auto* b = browser())
            b->SaveShortcut(shift);
        return true;
    }
    if (IsLetter(key, 'R') && shift)
    {
        if (builder == nullptr || !JuceKorvaneLib::DeclarativeUI::UIBuilder::ReadModeFile("debug"))
            return false;
        StartRebuild();
        return true;
    }
    if (IsLetter(key, 'D') && shift)
    {
        if (builder == nullptr || !JuceKorvaneLib::DeclarativeUI::UIBuilder::ReadModeFile("debug"))
            return false;
        builder->ToggleDebugWindow(command || (flags & kControl) != 0);
        grabKeyboardFocus();
        return true;
    }
    // Escape
    const auto text = key.getTextCharacter();
    if (key.getKeyCode() == juce::KeyPress::escapeKey && flags == 0 && (text == 0 || text == 27))
    {
        // The popup in front takes the key as if it had the focus (one opened before the window
        // showed never got it): it closes when it closes on Escape.
        if (auto* popup = JuceKorvaneLib::ATopLevelComponent::FindFront(mRoot.getComponent(), false))
            return popup->keyPressed(key);
        if (auto* viewComp = GetViewComp())
            viewComp->KeyPressedEchap();
        return true;
    }
    // Undo and redo belong to the standalone host's own menu otherwise.
    if (mOwner != nullptr && mOwner->GetEditorHostName() == kStandaloneHostName)
        if (auto* undo = mOwner->GetUndoSystem(); undo != nullptr && command)
        {
            const bool undoKey = IsLetter(key, 'Z') && !shift;
            const bool redoKey = IsLetter(key, 'Y') || (IsLetter(key, 'Z') && shift);
            if (undoKey && undo->CanUndo())
            {
                const int index = undo->GetCurrentTransactionNumber();
                ShowKeyMessage(UndoMessageText(undo->GetTransactionName(static_cast<unsigned>(index)), false));
                undo->Undo();
                return true;
            }
            if (redoKey && undo->CanRedo())
            {
                const int index = undo->GetCurrentTransactionNumber() + 1;
                ShowKeyMessage(UndoMessageText(undo->GetTransactionName(static_cast<unsigned>(index)), true));
                undo->Redo();
                return true;
            }
        }
    // Note keyboard
    if (mKeyboard.IsActive())
    {
        const int nativeCode = MacVirtualKeyCode(key);
        if (nativeCode >= 0 && mKeyboard.NoteKeyDown(key, nativeCode))
            return true;
    }
    // Zoom: command and plus (also typed as shift and equals), the number-pad plus; command and
    // minus or the number-pad minus.
    const int code = key.getKeyCode();
    const bool plus = code == '+' || (code == '=' && flags == (kCommand | kShift));
    if ((flags == kCommand && (plus || code == juce::KeyPress::numberPadAdd)) || (flags == (kCommand | kShift) && plus))
        return Zoom(true);
    if (flags == kCommand && (code == '-' || code == juce::KeyPress::numberPadSubtract))
        return Zoom(false);
    if (onUnhandledKey && onUnhandledKey(key))
        return true;
    // A key no part of the editor used goes on to the host's window, for the host's own shortcuts
    // (its window never sees the keys our window takes), unless a text box holds the focus. The
    // stand-alone host's window is the editor's own.
    if (mParentWindow == 0 || (mOwner != nullptr && mOwner->GetEditorHostName() == kStandaloneHostName)
        || !KeyGoesToHost(key, juce::Component::getCurrentlyFocusedComponent()))
        return false;
    // A parent window of this toolkit's own would hand the key straight back to the focused view.
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if (reinterpret_cast<unsigned long>(juce::ComponentPeer::getPeer(i)->getNativeHandle()) == mParentWindow)
            return false;
    const std::optional<HostKey> hostKey = ToHostKey(key);
    if (!hostKey || !Platform::SendKeyToHostWindow(mParentWindow, hostKey->keysym, hostKey->state))
        return false;
    KLOG("gui", kLogInfo, "Key passed on to the host: ", key.getTextDescription().toStdString());
    return true;
}

bool JucedBaseView::Zoom(bool in)
{
    if (auto* builder = GetBuilder())
    {
        if (in)
            builder->SetNextResolution();
        else
            builder->SetPreviousResolution();
        return true;
    }
    return mOwner != nullptr && mOwner->ZoomGui(in);
}

bool JucedBaseView::keyStateChanged(bool isKeyDown)
{
    if (!isKeyDown && mKeyboard.IsActive())
        mKeyboard.ReleaseReleasedKeys();
    return false;
}

void JucedBaseView::focusGained(FocusChangeType)
{
    JuceKorvaneLib::ReturnKeyboard(GetRootComponent());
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
