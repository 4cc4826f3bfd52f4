// The editor view in a host's X11 window, driven by the host's run loop (needs an X display:
// the suite runs under Xvfb).

#include "editor/EditorTestSupport.h"
#include "editor/XRequests.h"

#include "GUI/JucedBaseView.h"
#include "GUI/JucedViewComp.h"
#include "GUI/MacKeyCodes.h"

#include "vst3/MessageThread.h"
#include "testing/WaitUntil.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace Korvane::WrapperLib;
using namespace Steinberg;
using EditorTests::FakeController;
using EditorTests::FakeFrame;
using EditorTests::FakeOwner;
using Korvane::Platform::MessageThread;

namespace
{
class PaintedRoot : public JucedViewComp
{
public:
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff20a040)); }
};

/// One editor session: the host window, the controller, the view and its root, built on the
/// module's message thread as a controller's createView would.
struct EditorSession
{
    std::shared_ptr<MessageThread> messageThread = MessageThread::Acquire();
    FakeController controller;
    FakeOwner owner;
    std::unique_ptr<juce::Component> hostWindow;
    std::unique_ptr<PaintedRoot> root;
    JucedBaseView* view = nullptr;

    EditorSession()
    {
        owner.hostName = "qnx-testhost";
        EXPECT_TRUE(messageThread->CallSync([this] {
            hostWindow = std::make_unique<juce::Component>("host window");
            hostWindow->setBounds(50, 50, 900, 700);
            hostWindow->addToDesktop(juce::ComponentPeer::windowIsTemporary);
            hostWindow->setVisible(true);
            root = std::make_unique<PaintedRoot>();
            root->setSize(400, 300);
            view = new JucedBaseView(&controller, &owner);
            view->SetRootComponent(root.get());
        }));
    }
    /// The host window's handle, read on the message thread, which changes the window's state.
    void* HostWindowId()
    {
        void* id = nullptr;
        EXPECT_TRUE(messageThread->CallSync([&] { id = hostWindow->getPeer()->getNativeHandle(); }));
        return id;
    }
    /// Tear-down on whatever thread is JUCE's message thread at the end.
    void Close()
    {
        auto destroy = [this] {
            if (view != nullptr)
                view->release();
            view = nullptr;
            root.reset();
            hostWindow.reset();
        };
        EXPECT_TRUE(messageThread->CallSync(destroy));
    }
};
} // namespace

TEST(JucedBaseView, RefusesANullParentAndOtherPlatformTypes)
{
    if (!EditorTests::PrepareDisplay())
        GTEST_SKIP() << "no X display";
    EditorSession session;
    auto* view = session.view;
    EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
    EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeNSView), kResultFalse);
    EXPECT_EQ(view->isPlatformTypeSupported(nullptr), kResultFalse);
    EXPECT_EQ(view->attached(nullptr, kPlatformTypeX11EmbedWindowID), kResultFalse);
    int dummy = 0;
    EXPECT_EQ(view->attached(&dummy, kPlatformTypeHWND), kResultFalse);
    EXPECT_EQ(session.controller.attached.load(), 0);
    ViewRect r(10, 20, 11, 21);
    EXPECT_EQ(view->checkSizeConstraint(&r), kResultOk);
    EXPECT_EQ(r.getWidth(), 400);
    EXPECT_EQ(r.getHeight(), 300);
    EXPECT_EQ(r.left, 10) << "the constraint keeps the origin";
    EXPECT_EQ(view->onSize(nullptr), kResultOk);
    EXPECT_EQ(view->canResize(), kResultFalse);
    session.Close();
    EXPECT_EQ(session.controller.destroyed.load(), 1);
}

// A view that does not resize keeps the panel's size whatever size the host hands it (Ardour's
// GUI first hands a window of 392x1): the view, the panel and what getSize answers stay whole.
TEST(JucedBaseView, AViewThatDoesNotResizeKeepsItsSizeWhateverTheHostAsks)
{
    if (!EditorTests::PrepareDisplay())
        GTEST_SKIP() << "no X display";
    EditorSession session;
    auto* view = session.view;
    ASSERT_EQ(view->canResize(), kResultFalse);
    for (const ViewRect asked : {ViewRect(0, 0, 392, 1), ViewRect(0, 0, 1, 1), ViewRect(0, 0, 2000, 1500)})
    {
        ViewRect given = asked;
        EXPECT_EQ(view->onSize(&given), kResultOk);
        ViewRect size;
        ASSERT_EQ(view->getSize(&size), kResultOk);
        EXPECT_EQ(size.getWidth(), 400) << "asked " << asked.getWidth() << "x" << asked.getHeight();
        EXPECT_EQ(size.getHeight(), 300);
        juce::Rectangle<int> viewBounds;
        juce::Rectangle<int> rootBounds;
        ASSERT_TRUE(session.messageThread->CallSync([&] {
            viewBounds = view->getBounds();
            rootBounds = session.root->getBounds();
        }));
        EXPECT_EQ(viewBounds.getWidth(), 400);
        EXPECT_EQ(viewBounds.getHeight(), 300);
        EXPECT_EQ(rootBounds, juce::Rectangle<int>(0, 0, 400, 300));
    }
    session.Close();
}

// The host may size the view's window itself: Ardour 7's GUI embeds it in a socket that imposes
// its own first sizes (1x1, then 392x1) on the window, and the toolkit hands them to the view's
// bounds. The panel keeps its size, and getSize answers it, so that the host's window is sized
// from it.
TEST(JucedBaseView, APanelKeepsItsSizeWhenTheHostSizesTheViewsWindow)
{
    if (!EditorTests::PrepareDisplay())
        GTEST_SKIP() << "no X display";
    EditorSession session;
    FakeFrame frame;
    frame.offerRunLoop = false;
    auto* view = session.view;
    ASSERT_EQ(view->setFrame(&frame), kResultOk);
    ASSERT_EQ(view->attached(session.HostWindowId(), kPlatformTypeX11EmbedWindowID), kResultOk);
    frame.resizeRequests.clear();
    for (const juce::Rectangle<int> imposed : {juce::Rectangle<int>(0, 0, 1, 1), juce::Rectangle<int>(0, 0, 392, 1)})
    {
        juce::Rectangle<int> rootBounds;
        ASSERT_TRUE(session.messageThread->CallSync([&] {
            view->setBounds(imposed); // as the peer does when the host resizes the window
            rootBounds = session.root->getBounds();
        }));
        EXPECT_EQ(rootBounds, juce::Rectangle<int>(0, 0, 400, 300)) << "imposed " << imposed.toString();
        ViewRect size;
        ASSERT_EQ(view->getSize(&size), kResultOk);
        EXPECT_EQ(size.getWidth(), 400);
        EXPECT_EQ(size.getHeight(), 300);
    }
    for (const auto& r : frame.resizeRequests)
        EXPECT_EQ(r.getWidth(), 400) << "the host was told a shrunk size";
    EXPECT_EQ(view->removed(), kResultOk);
    session.Close();
}

TEST(JucedBaseView, GetSizeWithoutRootIsRefused)
{
    if (!EditorTests::PrepareDisplay())
        GTEST_SKIP() << "no X display";
    EditorSession session;
    EXPECT_TRUE(session.messageThread->CallSync([&] { session.view->SetRootComponent(nullptr); }));
    ViewRect r;
    EXPECT_EQ(session.view->getSize(&r), kResultFalse);
    EXPECT_EQ(session.view->getSize(nullptr), kResultFalse);
    session.Close();
}

TEST(JucedBaseView, AttachesIntoTheHostWindowOnTheHostRunLoopAndReopens)
{
    if (!EditorTests::PrepareDisplay())
        GTEST_SKIP() << "no X display";
    EditorSession session;
    FakeFrame frame;
    std::thread hostUi([&] {
        auto* view = session.view;
        ViewRect size;
        ASSERT_EQ(view->getSize(&size), kResultOk);
        EXPECT_EQ(size.getWidth(), 400);
        EXPECT_EQ(size.getHeight(), 300);
        view->setFrame(&frame);
        for (int round = 0; round < 2; ++round) // close and open again
        {
            ASSERT_EQ(view->attached(session.HostWindowId(), kPlatformTypeX11EmbedWindowID), kResultOk);
            EXPECT_TRUE(view->IsOnHostRunLoop());
            EXPECT_FALSE(session.messageThread->IsRunning()) << "the host's UI thread dispatches";
            EXPECT_TRUE(juce::MessageManager::getInstance()->isThisTheMessageThread());
            EXPECT_FALSE(frame.handlers.empty());
            frame.RunFor(300);
            EXPECT_TRUE(view->isShowing());
            ASSERT_NE(view->getPeer(), nullptr);
            EXPECT_EQ(view->getPeer()->getBounds().getTopLeft(), juce::Point<int>())
                << "embedded at the host window's origin";

            // The root decides the size; the host frame follows.
            frame.resizeRequests.clear();
            session.root->setSize(520, 340 + round);
            ASSERT_FALSE(frame.resizeRequests.empty());
            EXPECT_EQ(frame.resizeRequests.back().getWidth(), 520);
            EXPECT_EQ(frame.resizeRequests.back().getHeight(), 340 + round);
            EXPECT_EQ(view->getWidth(), 520);
            view->getSize(&size);
            EXPECT_EQ(size.getHeight(), 340 + round);

            // The view draws its root.
            frame.RunFor(100);
            const auto shot = view->createComponentSnapshot(view->getLocalBounds());
            EXPECT_EQ(shot.getPixelAt(10, 10).getARGB(), 0xff20a040u);

            // Escape reaches the layout through the root's signal.
            int escapes = 0;
            auto connection = session.root->KeyPressedEchap.connect([&] { ++escapes; });
            EXPECT_TRUE(view->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
            EXPECT_EQ(escapes, 1);
            connection.disconnect();

            EXPECT_EQ(view->removed(), kResultOk);
            EXPECT_FALSE(view->isOnDesktop());
            EXPECT_TRUE(frame.handlers.empty()) << "the host loop is released with the window";
            EXPECT_TRUE(session.messageThread->IsRunning()) << "the module's thread takes over again";
        }
    });
    hostUi.join();
    EXPECT_EQ(session.controller.attached.load(), 2);
    EXPECT_EQ(session.controller.removed.load(), 2);
    session.Close();
    EXPECT_EQ(session.controller.destroyed.load(), 1);
}

TEST(JucedBaseView, WithoutAHostRunLoopTheModuleThreadDrivesTheEditor)
{
    if (!EditorTests::PrepareDisplay())
        GTEST_SKIP() << "no X display";
    EditorSession session;
    FakeFrame frame;
    frame.offerRunLoop = false;
    frame.acceptResize = false;
    auto* view = session.view;
    view->setFrame(&frame);
    ASSERT_EQ(view->attached(session.HostWindowId(), kPlatformTypeX11EmbedWindowID), kResultOk);
    EXPECT_FALSE(view->IsOnHostRunLoop());
    EXPECT_TRUE(session.messageThread->IsRunning());
    bool showing = false;
    EXPECT_TRUE(session.messageThread->CallSync([&] {
        showing = view->isShowing();
        session.root->setSize(450, 320);
    }));
    EXPECT_TRUE(showing);
    ASSERT_FALSE(frame.resizeRequests.empty());
    ViewRect size;
    view->getSize(&size);
    EXPECT_EQ(size.getWidth(), 450) << "a refused resize still leaves the view at the root's size";
    EXPECT_EQ(view->removed(), kResultOk);
    session.Close();
}

TEST(JucedBaseView, StandaloneHostConnectionEnablesAudioSettings)
{
    if (!EditorTests::PrepareDisplay())
        GTEST_SKIP() << "no X display";
    EditorSession session;
    struct Receiver : IStandaloneHostReceiver
    {
        std::vector<int32_t> ids;
        void ReceiveMessage(int32_t id, const void*) override { ids.push_back(id); }
    } receiver;
    std::vector<int> enabled;
    EXPECT_TRUE(session.messageThread->CallSync([&] {
        session.root->SetAudioSettingsEnabled.connect([&](int v) { enabled.push_back(v); });
        session.view->Notify(StandaloneHostNotifier::kOpenAudioSettings, nullptr, 0);
        session.view->SetListener(&receiver);
        session.view->SetListener(&receiver);
    }));
    EXPECT_EQ(receiver.ids, std::vector<int32_t>({0}));
    EXPECT_EQ(enabled, std::vector<int>({1, 1})) << "each connection emits the signal again";
    session.Close();
}

TEST(JucedBaseView, ARebuiltRootLearnsAgainWhetherAudioSettingsCanBeOpened)
{
    if (!EditorTests::PrepareDisplay())
        GTEST_SKIP() << "no X display";
    struct Receiver : IStandaloneHostReceiver
    {
        void ReceiveMessage(int32_t, const void*) override {}
    } receiver;
    for (const bool standalone : {true, false})
    {
        SCOPED_TRACE(standalone ? "standalone host connected" : "no standalone host");
        EditorSession session;
        std::vector<int> enabled;
        EXPECT_TRUE(session.messageThread->CallSync([&] {
            if (standalone)
                session.view->SetListener(&receiver);
            // The controller rebuilds the GUI: a new root replaces the old one in the view.
            auto rebuilt = std::make_unique<PaintedRoot>();
            rebuilt->setSize(420, 310);
            rebuilt->SetAudioSettingsEnabled.connect([&](int v) { enabled.push_back(v); });
            session.view->SetRootComponent(rebuilt.get());
            session.root = std::move(rebuilt);
            session.view->OnGuiRebuilt();
        }));
        EXPECT_EQ(enabled, std::vector<int>({standalone ? 1 : 0}));
        ViewRect size;
        ASSERT_EQ(session.view->getSize(&size), kResultOk);
        EXPECT_EQ(size.getWidth(), 420);
        session.Close();
    }
}

namespace
{
/// A root whose next layout gives it the size `wanted` (none: it keeps its size), as a layout
/// file does.
class SelfSizingRoot : public PaintedRoot
{
public:
    juce::Point<int> wanted;
    void UpdateLayout() override
    {
        if (!wanted.isOrigin() && (getWidth() != wanted.x || getHeight() != wanted.y))
            setSize(wanted.x, wanted.y);
        PaintedRoot::UpdateLayout();
    }
};
} // namespace

TEST(JucedBaseView, TheFrameLaysTheRootOutAndIsAskedToResizeOnlyOnceTheViewIsAttached)
{
    if (!EditorTests::PrepareDisplay())
        GTEST_SKIP() << "no X display";
    EditorSession session;
    FakeFrame frame;
    frame.offerRunLoop = false;
    SelfSizingRoot* selfSizing = nullptr;
    EXPECT_TRUE(session.messageThread->CallSync([&] {
        auto root = std::make_unique<SelfSizingRoot>();
        root->setSize(400, 300);
        session.view->SetRootComponent(root.get());
        selfSizing = root.get();
        session.root = std::move(root);
        selfSizing->wanted = {480, 360};
    }));
    auto* view = session.view;
    EXPECT_EQ(view->setFrame(&frame), kResultOk);
    EXPECT_TRUE(frame.resizeRequests.empty()) << "no host window to resize yet";
    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.getWidth(), 480) << "the host reads the laid-out size";
    EXPECT_EQ(size.getHeight(), 360);
    int width = 0;
    EXPECT_TRUE(session.messageThread->CallSync([&] { width = view->getWidth(); }));
    EXPECT_EQ(width, 480);

    ASSERT_EQ(view->attached(session.HostWindowId(), kPlatformTypeX11EmbedWindowID), kResultOk);
    EXPECT_TRUE(session.messageThread->CallSync([&] {
        selfSizing->wanted = {};
        session.root->setSize(480, 400);
    }));
    ASSERT_EQ(frame.resizeRequests.size(), 1u);
    EXPECT_EQ(frame.resizeRequests.back().getHeight(), 400);
    EXPECT_EQ(view->removed(), kResultOk);
    session.Close();
}

TEST(JucedBaseView, TheHostKindDecidesWhoSizesTheWindowHoldingTheView)
{
    if (!EditorTests::PrepareDisplay())
        GTEST_SKIP() << "no X display";
    // The root grows from 400 x 300 to 520 x 340 and the view is synchronised with force.
    struct Case
    {
        const char* what;
        uint32_t hostType;
        const char* hostName;
        const char* hostPath;
        bool frameAccepts;
        juce::Rectangle<int> viewBounds;
        int rectWidth; // the size the host took (the VST3 rectangle)
        bool repaintOnRefresh;
    };
    const juce::Rectangle<int> grown(0, 0, 520, 340), old(0, 0, 400, 300);
    const Case cases[] = {
        {"any host that takes the size", 0, "qnx-testhost", "", true, grown, 520, false},
        {"any host that refuses: the view still follows its root", 0, "qnx-testhost", "", false, grown, 400, false},
        {"Bitwig sizes the view itself", 10, "qnx-testhost", "/opt/Bitwig Studio/bitwig", true, grown, 520, false},
        {"Bitwig refusing leaves the view alone", 10, "qnx-testhost", "/opt/Bitwig Studio/bitwig", false, old, 400,
         false},
        {"Bitwig from Application Support keeps the bottom edge", 10, "qnx-testhost",
         "/Library/Application Support/Bitwig/bitwig", false, {0, -40, 520, 340}, 400, false},
        {"REAPER under the AU wrapper repaints on refresh", 21, "VST3-AU Wrapper", "", false, grown, 400, true},
        {"WaveLab", 35, "qnx-testhost", "", false, grown, 400, false},
        {"Cubase through the VST2 wrapper resizes itself when refused", 25, "VST2 Wrapper", "", false, grown, 520,
         false},
        {"Cubase elsewhere does not", 25, "VST3-AU Wrapper", "", false, grown, 400, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EditorSession session;
        session.owner.hostType = c.hostType;
        session.owner.hostName = c.hostName;
        session.owner.hostPath = c.hostPath;
        FakeFrame frame;
        frame.offerRunLoop = false;
        frame.acceptResize = c.frameAccepts;
        auto* view = session.view;
        view->setFrame(&frame);
        ASSERT_EQ(view->attached(session.HostWindowId(), kPlatformTypeX11EmbedWindowID), kResultOk);
        juce::Rectangle<int> bounds;
        bool repaint = false;
        EXPECT_TRUE(session.messageThread->CallSync([&] {
            // Only the forced synchronisation below reaches the view.
            session.root->SetBaseView(nullptr);
            session.root->setSize(520, 340);
            frame.resizeRequests.clear();
            view->SyncHostWindowToContent(true);
            bounds = view->getBounds();
            repaint = session.root->IsRepaintOnRefresh();
        }));
        ASSERT_EQ(frame.resizeRequests.size(), 1u) << "the frame is always asked";
        EXPECT_EQ(frame.resizeRequests.back().getWidth(), 520);
        EXPECT_EQ(bounds, c.viewBounds);
        EXPECT_EQ(view->getRect().getWidth(), c.rectWidth);
        EXPECT_EQ(repaint, c.repaintOnRefresh);
        EXPECT_EQ(view->removed(), kResultOk);
        session.Close();
    }
}

TEST(JucedBaseView, OnlyHostsUnderTheAuWrapperThatDeliverNoMouseMovesGetThemSynthesised)
{
    struct Case
    {
        const char* hostName;
        uint32_t hostType;
        bool synthesised;
    };
    const Case cases[] = {
        {"VST3-AU Wrapper", 1, true},  {"VST3-AU Wrapper", 4, true},  {"VST3-AU Wrapper", 7, true},
        {"VST3-AU Wrapper", 15, true}, {"VST3-AU Wrapper", 16, true}, {"VST3-AU Wrapper", 18, true},
        {"VST3-AU Wrapper", 0, false}, {"VST3-AU Wrapper", 5, false}, {"VST3-AU Wrapper", 21, false},
        {"qnx-testhost", 7, false},    {"VST2 Wrapper", 7, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JucedBaseView::SynthesisesMouseMoves(c.hostName, c.hostType), c.synthesised)
            << c.hostName << " " << c.hostType;
}

TEST(JucedBaseView, TheTickAsksTheHostTypeOnlyUnderTheAuWrapper)
{
    // The host type is read from the host's executable: an idle view's tick does not read it
    // ten times a second in a host where it cannot matter.
    if (!EditorTests::PrepareDisplay())
        GTEST_SKIP() << "no X display";
    struct Case
    {
        const char* hostName;
        bool asked;
    };
    for (const Case& c : {Case {"qnx-testhost", false}, Case {"VST2 Wrapper", false}, Case {"VST3-AU Wrapper", true}})
    {
        EditorSession session;
        int asked = 0;
        // On the message thread, where the view's own timer reads the owner.
        EXPECT_TRUE(session.messageThread->CallSync([&] {
            session.owner.hostName = c.hostName;
            const int before = session.owner.hostTypeQuestions;
            // The view's timer is a private base: the cast of the C kind reaches it.
            auto& timer = (juce::Timer&)*session.view;
            for (int tick = 0; tick < 3; ++tick)
                timer.timerCallback();
            asked = session.owner.hostTypeQuestions - before;
        }));
        EXPECT_EQ(asked, c.asked ? 3 : 0) << c.hostName;
        session.Close();
    }
}

// An idle editor's tick asks the X server nothing: in the host's window the view's own window is
// a child window, whose being minimised is never asked (no window manager marks a child so),
// while hiding and showing the view are told to the owner as before.
TEST(JucedBaseView, AnIdleViewsTickInTheHostWindowSendsTheXServerNoRequest)
{
    if (!EditorTests::PrepareDisplay())
        GTEST_SKIP() << "no X display";
    EditorSession session;
    FakeFrame frame;
    std::thread hostUi([&] {
        auto* view = session.view;
        view->setFrame(&frame);
        ASSERT_EQ(view->attached(session.HostWindowId(), kPlatformTypeX11EmbedWindowID), kResultOk);
        frame.RunFor(300);
        ASSERT_NE(EditorTests::NextXRequest(), 0u);
        // The view's timer is a private base: the cast of the C kind reaches it.
        auto& timer = (juce::Timer&)*view;
        timer.timerCallback();
        const unsigned long before = EditorTests::NextXRequest();
        for (int tick = 0; tick < 3; ++tick)
            timer.timerCallback();
        EXPECT_EQ(EditorTests::NextXRequest() - before, 0u) << "requests sent by three ticks of an idle view";
        EXPECT_TRUE(view->IsWindowVisible());
        view->setVisible(false);
        timer.timerCallback();
        EXPECT_FALSE(view->IsWindowVisible());
        ASSERT_FALSE(session.owner.visibility.empty());
        EXPECT_FALSE(session.owner.visibility.back());
        view->setVisible(true);
        timer.timerCallback();
        EXPECT_TRUE(view->IsWindowVisible());
        EXPECT_TRUE(session.owner.visibility.back());
        EXPECT_EQ(view->removed(), kResultOk);
    });
    hostUi.join();
    session.Close();
}

namespace
{
/// A root that tells each run of its size updater (every refresh asks the space below it).
class CountingRoot : public PaintedRoot
{
public:
    std::function<void()> onRefresh;
    int GetSpaceBelowOnScreen() const override
    {
        if (onRefresh)
            onRefresh();
        return PaintedRoot::GetSpaceBelowOnScreen();
    }
};
} // namespace

// An idle view in the host's window keeps no clock of its own: its tick rides the rounds of its
// window's repaint clock (a wake the window costs anyway), and the root's size refresh is part
// of the tick. What the tick serves still follows (here: hiding and showing the view, told to
// the owner with no tick called by hand); without a window the view's own timer ticks again.
TEST(JucedBaseView, AViewInTheHostWindowTicksOnItsWindowsClockWithNoTimerOfItsOwn)
{
    if (!EditorTests::PrepareDisplay())
        GTEST_SKIP() << "no X display";
    EditorSession session;
    FakeFrame frame;
    std::unique_ptr<CountingRoot> root;
    std::atomic<int> refreshes {0};
    // The view's timer is a private base: the cast of the C kind reaches it.
    auto& timer = (juce::Timer&)*session.view;
    EXPECT_TRUE(session.messageThread->CallSync([&] {
        root = std::make_unique<CountingRoot>();
        root->setSize(400, 300);
        root->onRefresh = [&] { ++refreshes; };
        session.view->SetRootComponent(root.get());
        EXPECT_TRUE(timer.isTimerRunning()) << "a view without a window ticks on its own timer";
        const int before = refreshes;
        timer.timerCallback();
        EXPECT_EQ(refreshes, before + 1) << "a tick refreshes the root's size";
    }));
    std::thread hostUi([&] {
        auto* view = session.view;
        view->setFrame(&frame);
        ASSERT_EQ(view->attached(session.HostWindowId(), kPlatformTypeX11EmbedWindowID), kResultOk);
        frame.RunFor(300);
        EXPECT_FALSE(timer.isTimerRunning()) << "the view in the host's window keeps a timer of its own";
        const int inWindow = refreshes;
        view->setVisible(false);
        frame.RunFor(500);
        EXPECT_FALSE(view->IsWindowVisible());
        ASSERT_FALSE(session.owner.visibility.empty());
        EXPECT_FALSE(session.owner.visibility.back());
        view->setVisible(true);
        frame.RunFor(500);
        EXPECT_TRUE(view->IsWindowVisible());
        EXPECT_TRUE(session.owner.visibility.back());
        // 1 s at 10 ticks a second.
        EXPECT_GE(refreshes - inWindow, 5) << "size refreshes on the window's clock in 1 s";
        EXPECT_LE(refreshes - inWindow, 12);
        EXPECT_FALSE(timer.isTimerRunning());
        EXPECT_EQ(view->removed(), kResultOk);
        EXPECT_TRUE(timer.isTimerRunning()) << "out of the window, the view ticks on its own timer again";
    });
    hostUi.join();
    EXPECT_TRUE(session.messageThread->CallSync([&] {
        root->onRefresh = nullptr;
        session.view->SetRootComponent(session.root.get());
        root.reset();
    }));
    session.Close();
}

// An idle view in the host's window gives its tick nothing to do (visibility and focus as they
// were, no X event waiting in Xlib's queue, no size refresh due): the window's clock then posts
// no tick, each of which would be one more message through the toolkit's queue, ten a second.
// Under a host name whose hosts may need synthesised mouse moves the tick still runs every
// period, and what the tick serves still follows (hiding the view is told to the owner). The
// tick asks the host name each time it runs.
TEST(JucedBaseView, AnIdleViewInTheHostWindowPostsNoTickWhenItHasNothingToDo)
{
    if (!EditorTests::PrepareDisplay())
        GTEST_SKIP() << "no X display";
    struct Case
    {
        const char* hostName;
        int fewest;
        int most;
    };
    for (const Case& c : {Case {"qnx-testhost", 0, 0}, Case {"VST3-AU Wrapper", 5, 12}})
    {
        SCOPED_TRACE(c.hostName);
        EditorSession session;
        FakeFrame frame;
        std::atomic<int> ticks {0};
        EXPECT_TRUE(session.messageThread->CallSync([&] {
            session.owner.hostName = c.hostName;
            session.owner.onHostNameAsked = [&ticks] { ++ticks; };
        }));
        std::thread hostUi([&] {
            auto* view = session.view;
            view->setFrame(&frame);
            ASSERT_EQ(view->attached(session.HostWindowId(), kPlatformTypeX11EmbedWindowID), kResultOk);
            // The first ticks take the window's size, visibility and focus.
            frame.RunFor(500);
            const int before = ticks;
            // 1 s at 10 ticks a second.
            frame.RunFor(1000);
            EXPECT_GE(ticks - before, c.fewest) << "ticks run in 1 s of an idle view";
            EXPECT_LE(ticks - before, c.most) << "ticks run in 1 s of an idle view";
            view->setVisible(false);
            frame.RunFor(500);
            EXPECT_FALSE(view->IsWindowVisible());
            ASSERT_FALSE(session.owner.visibility.empty());
            EXPECT_FALSE(session.owner.visibility.back());
            EXPECT_EQ(view->removed(), kResultOk);
        });
        hostUi.join();
        EXPECT_TRUE(session.messageThread->CallSync([&] { session.owner.onHostNameAsked = nullptr; }));
        session.Close();
    }
}

TEST(JucedBaseView, TheRootsSizeUpdaterRunsInTheSameRoundOfTimersAsTheViewsTick)
{
    // Both run every 100 ms (the size refresh is now part of the tick): the toolkit's timer
    // thread wakes and posts once for the two. A round of timers is one message: one that either
    // of them posts is delivered after the round, so two callbacks of one round see the same
    // count of delivered posts.
    if (!EditorTests::PrepareDisplay())
        GTEST_SKIP() << "no X display";
    EditorSession session;
    std::unique_ptr<CountingRoot> root;
    std::atomic<int> delivered {0};
    std::mutex lock;
    std::vector<int> tickRounds, refreshRounds;
    auto mark = [&](std::vector<int>& rounds) {
        {
            std::lock_guard<std::mutex> guard(lock);
            rounds.push_back(delivered.load());
        }
        juce::MessageManager::callAsync([&delivered] { ++delivered; });
    };
    EXPECT_TRUE(session.messageThread->CallSync([&] {
        root = std::make_unique<CountingRoot>();
        root->setSize(400, 300);
        session.owner.onHostNameAsked = [&] { mark(tickRounds); };
        root->onRefresh = [&] { mark(refreshRounds); };
    }));
    const auto seen = [&](const std::vector<int>& rounds, std::size_t count) {
        return QnxTest::WaitUntil([&] {
            std::lock_guard<std::mutex> guard(lock);
            return rounds.size() >= count;
        }, std::chrono::seconds(20), std::chrono::milliseconds(2));
    };
    // The root comes in between two ticks, as a rebuilt GUI does: just after one.
    EXPECT_TRUE(seen(tickRounds, 1)) << "the view never ticked";
    EXPECT_TRUE(session.messageThread->CallSync([&] { session.view->SetRootComponent(root.get()); }));
    seen(refreshRounds, 6);
    EXPECT_TRUE(session.messageThread->CallSync([&] {
        session.owner.onHostNameAsked = nullptr;
        root->onRefresh = nullptr;
        session.view->SetRootComponent(session.root.get());
        root.reset();
    }));
    std::lock_guard<std::mutex> guard(lock);
    ASSERT_GE(refreshRounds.size(), 6u) << "the size updater ran less than six times in 20 s";
    // The first run may come before the view's first tick put it in step.
    for (size_t i = 2; i < refreshRounds.size(); ++i)
        EXPECT_NE(std::find(tickRounds.begin(), tickRounds.end(), refreshRounds[i]), tickRounds.end())
            << "run " << i << " of the size updater came in a round of its own";
    session.Close();
}

TEST(JucedBaseView, ARebuildRunsItsStepsInOrderAndGivesBackOnlyTheReloadingMarkItTook)
{
    if (!EditorTests::PrepareDisplay())
        GTEST_SKIP() << "no X display";
    struct Case
    {
        const char* what;
        bool markFree;
        bool builds;
        std::vector<std::string> steps;
        uint32_t result;
    };
    const Case cases[] = {
        {"a rebuild that builds", true, true, {"begin", "detach", "unload", "load", "end"}, 1u},
        {"a failed build", true, false, {"begin", "detach", "unload", "load", "end"}, 0u},
        {"a GUI already marked as reloading", false, true, {"begin", "detach", "unload", "load"}, 1u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EditorSession session;
        session.owner.reloadMarkFree = c.markFree;
        session.owner.mainGuiBuilds = c.builds;
        uint32_t result = 99;
        juce::Component* root = nullptr;
        EXPECT_TRUE(session.messageThread->CallSync([&] {
            result = session.view->RebuildGUI();
            root = session.view->GetRootComponent();
        }));
        EXPECT_EQ(session.owner.rebuildSteps, c.steps);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(root, nullptr) << "the old root is forgotten; this owner builds none";
        session.Close();
    }

    // Without the preset browser nothing is torn down, and the mark goes back.
    EditorSession session;
    session.owner.browserExists = false;
    EXPECT_TRUE(session.messageThread->CallSync([&] {
        try
        {
            session.view->RebuildGUI();
            ADD_FAILURE() << "the rebuild went on without a browser";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ(e.what(), "The preset Browser Controller hasn't been created yet");
        }
        EXPECT_EQ(session.view->GetRootComponent(), session.root.get());
    }));
    EXPECT_EQ(session.owner.rebuildSteps, std::vector<std::string>({"begin", "detach", "end"}));
    session.Close();
}

TEST(JucedBaseView, TheNoteKeyboardTicksOnlyWhileANoteIsHeld)
{
    if (!EditorTests::PrepareDisplay())
        GTEST_SKIP() << "no X display";
    EditorSession session;
    EXPECT_TRUE(session.messageThread->CallSync([&] {
        ComputerKeyboard& keyboard = session.view->GetComputerKeyboard();
        keyboard.SetStandalone(true);
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
        const juce::KeyPress a('a', juce::ModifierKeys(), 'a');
        EXPECT_FALSE(keyboard.IsReleaseTimerRunning()) << "nothing held: no timer";

        ASSERT_TRUE(keyboard.NoteKeyDown(a, MacVirtualKeyCodeOfChar('a')));
        EXPECT_TRUE(keyboard.IsReleaseTimerRunning()) << "a held note starts it";
        keyboard.timerCallback();
        EXPECT_EQ(session.owner.notes[48], ComputerKeyboard::kNoteOnValue) << "no modal component: nothing released";
        EXPECT_TRUE(keyboard.IsReleaseTimerRunning());

        // The key went up while a modal component took the key events: the tick releases it.
        juce::Component modal;
        modal.enterModalState(false);
        keyboard.timerCallback();
        modal.exitModalState(0);
        EXPECT_EQ(session.owner.notes[48], 0.0f);
        EXPECT_FALSE(keyboard.IsReleaseTimerRunning()) << "the last release stops it";

        ASSERT_TRUE(keyboard.NoteKeyDown(a, MacVirtualKeyCodeOfChar('a')));
        EXPECT_TRUE(keyboard.IsReleaseTimerRunning()) << "the next press starts it again";
        keyboard.ReleaseAll();
        EXPECT_FALSE(keyboard.IsReleaseTimerRunning());
        ASSERT_TRUE(keyboard.NoteKeyDown(a, MacVirtualKeyCodeOfChar('a')));
        keyboard.NoteKeyDown(juce::KeyPress('x', juce::ModifierKeys(), 'x'), MacVirtualKeyCodeOfChar('x'));
        EXPECT_FALSE(keyboard.IsReleaseTimerRunning()) << "an octave shift releases the held notes";
    }));
    session.Close();
}
