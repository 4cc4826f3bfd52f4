// The controller's timers on its message listener: the editor's focus request while it is
// attached, timer ticks whose job throws, and the controller keyboard's start-up check.

#include "controller/ControllerTestSupport.h"
#include "editor/EditorTestSupport.h"

#include <GUI/JucedBaseView.h>
#include <GUI/JucedViewComp.h>
#include <Midi/OutputHWManager.h>
#include <PresetBrowser/controller/PresetBrowserController.h>
#include <VST3/controller/BaseControllerMessageListener.h>
#include <VST3/keyboard/KeyboardBrowsing.h>
#include <testing/LogCapture.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <thread>

using namespace ControllerTest;
using namespace Steinberg;
using Korvane::WrapperLib::BaseControllerMessageListener;

namespace
{
/// A keyboard output that counts the starts of its browser.
class BrowsingKeyboard : public Korvane::WrapperLib::OutputHWManager
{
public:
    void EnsureHighlightedPreset() override { ++mBrowserStarts; }
    int mBrowserStarts = 0;
};

/// A product that counts its own start-ups of the keyboard's screens.
class ScreensController : public TestController
{
public:
    void StartKeyboardScreens() override { ++mScreenStarts; }
    int mScreenStarts = 0;
};

class ControllerTimerTest : public ControllerFixture
{
protected:
    /// An initialised product controller whose keyboard is of that model.
    ScreensController* OpenScreens(const std::string& model)
    {
        auto* c = new ScreensController();
        c->SetResourceFileNames("Quartonyx Connect");
        c->mModel = model;
        mControllers.push_back(c);
        EXPECT_EQ(c->initialize(nullptr), Steinberg::kResultOk);
        return c;
    }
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

    // Attached, and somebody else holds the focus before the first request: all in one call on
    // the message thread, so no tick of the requests comes in between. The controller then keeps
    // asking until its root has the focus.
    OnMessageThread([&] {
        ASSERT_EQ(view->attached(hostWindow->getPeer()->getNativeHandle(), kPlatformTypeX11EmbedWindowID), kResultOk);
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
    OnMessageThread([&] { c->GetEditorFocus().Start(); });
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
    OnMessageThread([&] { c->GetEditorFocus().Start(); });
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
        for (int id = BaseControllerMessageListener::kTimerProcessorSwaps; id <= BaseControllerMessageListener::kTimerLast;
             ++id)
            EXPECT_FALSE(listener->IsTimerRunning(id)) << id;
    });
}

TEST_F(ControllerTimerTest, TheKeyboardStartUpCheckRunsOnceAndOnlyTheBrowsingKeyboardStartsItsBrowser)
{
    struct Case
    {
        const char* model;
        bool browser;  // the preset manager has its browser controller
        bool keyboard; // there is a keyboard output
        int browserStarts;
        int screenStarts;
    };
    const Case cases[] = {
        {"Clavix Solo mk3", true, true, 1, 0},
        {"Clavix Solo mk3", false, true, 0, 1},
        {"Clavix Solo mk3", true, false, 0, 1},
        {"Clavix mk3", true, true, 0, 1},
    };
    for (const Case& k : cases)
    {
        ScreensController* c = OpenScreens(k.model);
        BaseControllerMessageListener* listener = c->GetMessageListener();
        BrowsingKeyboard* keyboard = nullptr;
        OnMessageThread([&] {
            auto output = std::make_unique<BrowsingKeyboard>();
            keyboard = output.get();
            c->SetOutputHWManager(k.keyboard ? std::move(output) : nullptr);
            c->GetPresetManager()->SetPresetBrowserController(
                k.browser ? std::make_unique<Korvane::JuceKorvaneLib::PresetBrowserController>() : nullptr);
            listener->StopTimer(BaseControllerMessageListener::kTimerKeyboardStartUp);

            // Choosing the keyboard model starts the check; it runs once.
            ASSERT_TRUE(c->SetParamValue(kOriginUser, Id("MIDI Controller"), 1.0f));
            EXPECT_TRUE(listener->IsTimerRunning(BaseControllerMessageListener::kTimerKeyboardStartUp));
            c->GetKeyboardBrowsing().RunKeyboardStartUpCheck();
            c->GetKeyboardBrowsing().RunKeyboardStartUpCheck();
            EXPECT_FALSE(listener->IsTimerRunning(BaseControllerMessageListener::kTimerKeyboardStartUp));
            EXPECT_TRUE(c->GetKeyboardBrowsing().IsKeyboardStartUpChecked());
            EXPECT_EQ(k.keyboard ? keyboard->mBrowserStarts : 0, k.browserStarts) << k.model;
            EXPECT_EQ(c->mScreenStarts, k.screenStarts) << k.model << k.browser << k.keyboard;
            ASSERT_TRUE(c->SetParamValue(kOriginUser, Id("MIDI Controller"), 0.0f));
            EXPECT_FALSE(listener->IsTimerRunning(BaseControllerMessageListener::kTimerKeyboardStartUp))
                << "a later choice does not check again";
        });
        Close();
    }
}

TEST_F(ControllerTimerTest, TheKeyboardsFirstInputBeforeItsStartUpCheckRunsTheCheckFirst)
{
    // The check shows the current preset and puts the browser back to browsing presets: after an
    // input it would cover what the input showed (a filter the keyboard browses).
    class OrderKeyboard : public Korvane::WrapperLib::OutputHWManager
    {
    public:
        void EnsureHighlightedPreset() override { mCalls.push_back("start"); }
        void OnScreenButton(int32_t index, bool pressed) override
        {
            mCalls.push_back("button " + std::to_string(index) + (pressed ? " down" : " up"));
        }
        void OnBrowsePresetTurn(int32_t steps, float) override { mCalls.push_back("turn " + std::to_string(steps)); }
        std::vector<std::string> mCalls;
    };
    for (const bool ready : {true, false})
    {
        ScreensController* c = OpenScreens("Clavix Solo mk3");
        BaseControllerMessageListener* listener = c->GetMessageListener();
        OrderKeyboard* keyboard = nullptr;
        OnMessageThread([&] {
            auto output = std::make_unique<OrderKeyboard>();
            keyboard = output.get();
            c->SetOutputHWManager(std::move(output));
            c->GetPresetManager()->SetPresetBrowserController(
                ready ? std::make_unique<Korvane::JuceKorvaneLib::PresetBrowserController>() : nullptr);
            ASSERT_TRUE(c->SetParamValue(kOriginUser, Id("MIDI Controller"), 1.0f));
            ASSERT_TRUE(listener->IsTimerRunning(BaseControllerMessageListener::kTimerKeyboardStartUp));
            c->SetParamValue(kOriginHostMidi, Id("HardwareDisplayControl1"), 1.0f);
            c->SetParamValue(kOriginHostMidi, Id("HardwareDisplayControl1"), 0.0f);
            if (ready)
            {
                c->SetParamValue(kOriginHostMidi, Id("Browse Preset"), 65.0f / 127.0f);
                EXPECT_EQ(keyboard->mCalls, (std::vector<std::string> {"start", "button 0 down", "button 0 up", "turn 1"}));
                EXPECT_FALSE(listener->IsTimerRunning(BaseControllerMessageListener::kTimerKeyboardStartUp));
                c->GetKeyboardBrowsing().RunKeyboardStartUpCheck();
                EXPECT_EQ(keyboard->mCalls.size(), 4u) << "the check runs once";
                EXPECT_EQ(c->mScreenStarts, 0);
            }
            else
            {
                // Without the browser the check cannot start it yet: it stays for its timer.
                EXPECT_EQ(keyboard->mCalls, (std::vector<std::string> {"button 0 down", "button 0 up"}));
                EXPECT_TRUE(listener->IsTimerRunning(BaseControllerMessageListener::kTimerKeyboardStartUp));
                EXPECT_FALSE(c->GetKeyboardBrowsing().IsKeyboardStartUpChecked());
            }
            listener->StopAllTimers();
        });
        Close();
    }
}

TEST_F(ControllerTimerTest, AHeldScreenButtonKeepsItsPressedLightWhenTheLightsAreRefreshed)
{
    // The start-up check (or any preset change) refreshes every light while a button may be held.
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    c->mModel = "Clavix Solo mk3";
    OnMessageThread([&] {
        c->GetPresetManager()->SetPresetBrowserController(std::make_unique<Korvane::JuceKorvaneLib::PresetBrowserController>());
        Korvane::WrapperLib::OutputHWManager keyboard(*c);
        const uint32_t light = Id("HardwareDisplayLEDControl4");
        keyboard.OnScreenButton(3, true);
        ASSERT_FLOAT_EQ(c->GetParamFloatValue(light), 0.5f) << "the pressed light";
        keyboard.OnPresetChanged(c->GetPresetManager()->GetCurrentPreset(), false);
        EXPECT_FLOAT_EQ(c->GetParamFloatValue(light), 0.5f) << "a refresh while held keeps it";
        keyboard.OnScreenButton(3, false);
        EXPECT_FLOAT_EQ(c->GetParamFloatValue(light), 0.25f);
        keyboard.OnPresetChanged(c->GetPresetManager()->GetCurrentPreset(), false);
        EXPECT_FLOAT_EQ(c->GetParamFloatValue(light), 0.25f);
        c->GetMessageListener()->StopAllTimers();
    });
}

TEST_F(ControllerTimerTest, AValidatedFilterSendsItsResultsOnATimerThatLeavesTheButtonTimersRunning)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    BaseControllerMessageListener* listener = c->GetMessageListener();
    OnMessageThread([&] {
        c->GetPresetManager()->SetPresetBrowserController(
            std::make_unique<Korvane::JuceKorvaneLib::PresetBrowserController>());
        for (int id : {BaseControllerMessageListener::kTimerHardwareFilter, BaseControllerMessageListener::kTimerKeyboardCheck})
            listener->StartTimer(id, 100000);
        // Validating a filter waits for the browser's results on a timer of its own.
        c->GetKeyboardBrowsing().SetHardwareFilterBrowsing(false);
        EXPECT_TRUE(listener->IsTimerRunning(BaseControllerMessageListener::kTimerFilterResults));
        listener->StartTimer(BaseControllerMessageListener::kTimerHardwareFilter, 100000);
        c->GetKeyboardBrowsing().SendHardwareFilterResults(true);
        EXPECT_FALSE(listener->IsTimerRunning(BaseControllerMessageListener::kTimerFilterResults));
        EXPECT_TRUE(listener->IsTimerRunning(BaseControllerMessageListener::kTimerHardwareFilter)) << "the validate hold";
        EXPECT_TRUE(listener->IsTimerRunning(BaseControllerMessageListener::kTimerKeyboardCheck)) << "the part-tab press";
        EXPECT_TRUE(c->GetKeyboardBrowsing().IsHardwareFilterBrowseDone());
        listener->StopAllTimers();
    });
}
