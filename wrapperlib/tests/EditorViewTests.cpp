// The editor view in a host's X11 window, driven by the host's run loop (needs an X display:
// the suite runs under Xvfb).

#include "EditorTestSupport.h"

#include "GUI/JucedBaseView.h"
#include "GUI/JucedViewComp.h"

#include "vst3/MessageThread.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <thread>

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
        messageThread->CallSync([this] {
            hostWindow = std::make_unique<juce::Component>("host window");
            hostWindow->setBounds(50, 50, 900, 700);
            hostWindow->addToDesktop(juce::ComponentPeer::windowIsTemporary);
            hostWindow->setVisible(true);
            root = std::make_unique<PaintedRoot>();
            root->setSize(400, 300);
            view = new JucedBaseView(&controller, &owner);
            view->SetRootComponent(root.get());
        });
    }
    void* HostWindowId() { return hostWindow->getPeer()->getNativeHandle(); }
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
        messageThread->CallSync(destroy);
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

TEST(JucedBaseView, GetSizeWithoutRootIsRefused)
{
    if (!EditorTests::PrepareDisplay())
        GTEST_SKIP() << "no X display";
    EditorSession session;
    session.messageThread->CallSync([&] { session.view->SetRootComponent(nullptr); });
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
    session.messageThread->CallSync([&] {
        showing = view->isShowing();
        session.root->setSize(450, 320);
    });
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
    session.messageThread->CallSync([&] {
        session.root->SetAudioSettingsEnabled.connect([&](int v) { enabled.push_back(v); });
        session.view->Notify(StandaloneHostNotifier::kOpenAudioSettings, nullptr, 0);
        session.view->SetListener(&receiver);
        session.view->SetListener(&receiver);
    });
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
        session.messageThread->CallSync([&] {
            if (standalone)
                session.view->SetListener(&receiver);
            // The controller rebuilds the GUI: a new root replaces the old one in the view.
            auto rebuilt = std::make_unique<PaintedRoot>();
            rebuilt->setSize(420, 310);
            rebuilt->SetAudioSettingsEnabled.connect([&](int v) { enabled.push_back(v); });
            session.view->SetRootComponent(rebuilt.get());
            session.root = std::move(rebuilt);
            session.view->OnGuiRebuilt();
        });
        EXPECT_EQ(enabled, std::vector<int>({standalone ? 1 : 0}));
        ViewRect size;
        ASSERT_EQ(session.view->getSize(&size), kResultOk);
        EXPECT_EQ(size.getWidth(), 420);
        session.Close();
    }
}
