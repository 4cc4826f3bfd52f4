// The controller's timers on its message listener: the editor's focus request while it is
// attached, and timer ticks whose job throws.

#include "ControllerTestSupport.h"
#include "EditorTestSupport.h"

#include <GUI/JucedBaseView.h>
#include <GUI/JucedViewComp.h>
#include <VST3/BaseControllerMessageListener.h>
#include <testing/LogCapture.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <thread>

using namespace ControllerTest;
using namespace Steinberg;
using Korvane::WrapperLib::BaseControllerMessageListener;

namespace
{
class ControllerTimerTest : public ControllerFixture
{
};
} // namespace

TEST_F(ControllerTimerTest, TheAttachedEditorIsGivenTheKeyboardFocusAndTheRequestsThenStop)
{
    if (!EditorTests::PrepareDisplay())
        GTEST_SKIP() << "no X display";
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    BaseControllerMessageListener* listener = c->GetMessageListener();
    std::unique_ptr<juce::Component> hostWindow;
    OnMessageThread([&] {
        hostWindow = std::make_unique<juce::Component>("host window");
        hostWindow->setBounds(40, 40, 900, 700);
        hostWindow->addToDesktop(0);
        hostWindow->setVisible(true);
    });
    IPlugView* view = c->createView("editor");
    ASSERT_NE(view, nullptr);
    EditorTests::FakeFrame frame;
    frame.offerRunLoop = false; // the module's own thread drives the editor
    view->setFrame(&frame);
    EXPECT_FALSE(listener->IsTimerRunning(BaseControllerMessageListener::kTimerEditorFocus));
    ASSERT_EQ(view->attached(hostWindow->getPeer()->getNativeHandle(), kPlatformTypeX11EmbedWindowID), kResultOk);

    // Somebody else holds the focus at first: the controller keeps asking until its root has it.
    OnMessageThread([&] {
        EXPECT_TRUE(listener->IsTimerRunning(BaseControllerMessageListener::kTimerEditorFocus));
        c->GetViewComp()->giveAwayKeyboardFocus();
    });
    EXPECT_TRUE(WaitFor([&] {
        juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
        return focused != nullptr && (focused == c->GetViewComp() || c->GetViewComp()->isParentOf(focused));
    })) << "the root never got the keyboard focus";
    EXPECT_TRUE(WaitFor([&] { return !listener->IsTimerRunning(BaseControllerMessageListener::kTimerEditorFocus); }))
        << "the requests go on after the root has the focus";

    // Detached: no more requests.
    OnMessageThread([&] { c->StartEditorFocus(); });
    EXPECT_EQ(view->removed(), kResultOk);
    OnMessageThread([&] { EXPECT_FALSE(listener->IsTimerRunning(BaseControllerMessageListener::kTimerEditorFocus)); });
    view->release();
    OnMessageThread([&] { hostWindow.reset(); });
}

TEST_F(ControllerTimerTest, WithoutAnEditorTheFocusRequestStopsAtItsFirstTick)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    BaseControllerMessageListener* listener = c->GetMessageListener();
    OnMessageThread([&] { c->StartEditorFocus(); });
    EXPECT_TRUE(WaitFor([&] { return !listener->IsTimerRunning(BaseControllerMessageListener::kTimerEditorFocus); }));
}

TEST_F(ControllerTimerTest, ATimerJobThatThrowsIsLoggedAndTerminateStopsEveryTimer)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    BaseControllerMessageListener* listener = c->GetMessageListener();
    QnxTest::LogCapture log({"internal"});
    std::atomic<int> ticks {0};
    OnMessageThread([&] {
        listener->SetTimerHandler([&](int) {
            ++ticks;
            throw std::runtime_error("The preset Browser Controller hasn't been created yet");
        });
        listener->StartTimer(BaseControllerMessageListener::kTimerHardwareFilter, 10);
    });
    EXPECT_TRUE(WaitFor([&] { return ticks.load() >= 2; })) << "a throwing job keeps its timer alive";
    EXPECT_GE(log.Count("Timer 1 failed: The preset Browser Controller hasn't been created yet"), 1);
    c->terminate();
    OnMessageThread([&] {
        for (int id = BaseControllerMessageListener::kTimerProcessorSwaps; id <= BaseControllerMessageListener::kTimerPreview;
             ++id)
            EXPECT_FALSE(listener->IsTimerRunning(id)) << id;
    });
}
