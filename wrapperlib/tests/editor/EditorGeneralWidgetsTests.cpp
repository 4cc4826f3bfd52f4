// The general widgets in the plug-in's editor: the undo buttons and history list over the
// instance's real undo history, fed by knob drags; the confirmation button with the message
// popup; the scale corner with the host's frame.

#include "controller/ControllerTestSupport.h"
#include "editor/EditorTestSupport.h"

#include "GUI/JucedViewComp.h"
#include "widgets/buttons/Button.h"
#include "widgets/buttons/ConfirmationButton.h"
#include "widgets/windows/CornerHandles.h"
#include "widgets/sliders/plain/Knob.h"
#include "widgets/tooltips/MessageManager.h"
#include "widgets/text/ParamLabel.h"
#include "widgets/undo/UndoSystemDisplay.h"

#include <fstream>
#include <thread>

using namespace ControllerTest;
using Korvane::JuceKorvaneLib::Button;
using Korvane::JuceKorvaneLib::Knob;
using Korvane::JuceKorvaneLib::UndoSystemDisplayList;
using Korvane::JuceKorvaneLib::DeclarativeUI::SmartComponent;
using Korvane::WrapperLib::JucedViewComp;

namespace
{
constexpr const char* kUndoEditorLayout = R"(<rootnode><components x="0" y="0" w="600" h="400">
  <knob title="A" param="Steiner_Cutoff" x="10" y="10" w="70" h="72"/>
  <knob title="B" param="Steiner_Resonance" x="90" y="10" w="70" h="72"/>
  <undosystemdisplay title="UndoDisplay" x="200" y="10" w="300" h="30">
    <button title="Undo" x="0" y="0" w="100" h="30"/>
    <button title="Redo" x="100" y="0" w="100" h="30"/>
    <button title="ShowHistory" x="200" y="0" w="100" h="30"/>
  </undosystemdisplay>
  <undosystemdisplaylist title="History" x="200" y="50" w="300" h="300" title-color="#FF000000"
    header-color="#FF000000" bar-color="#FF000000" font="Inter" fontsize="12" fontsize-title="14"
    scrollbar-width="8" row-height="20" bg-hover-color="#FF202020" bg-active-color="#FF404040"
    text-hover-color="#FFFFFFFF" text-active-color="#FFFFFF00" text-color-grey="#FF808080"/>
</components></rootnode>)";

class EditorUndoWidgetsTest : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        if (!EditorTests::PrepareDisplay())
            GTEST_SKIP() << "no X display";
        CopyProductGui();
        std::ofstream(mFolder / "Quartonyx Connect_gui.xml", std::ios::trunc) << kUndoEditorLayout;
    }
    template <typename T>
    static T& Find(TestController* c, const std::string& name)
    {
        auto* found = dynamic_cast<T*>(c->GetViewComp()->GetChildComponent(name, true));
        if (found == nullptr)
            throw std::runtime_error("no " + name);
        return *found;
    }
    /// A press, a drag of `dy` pixels and a release at the component's centre.
    static void Drag(juce::Component& component, int dy)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto centre = component.getLocalBounds().getCentre().toFloat();
        const auto time = juce::Time::getCurrentTime();
        auto event = [&](juce::Point<float> at, bool down, bool dragged) {
            return juce::MouseEvent(source, at, down ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys(),
                                    1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, time, centre, time, 1, dragged);
        };
        const auto end = centre + juce::Point<float>(0.0f, static_cast<float>(dy));
        component.mouseDown(event(centre, true, false));
        if (dy != 0)
            component.mouseDrag(event(end, true, true));
        component.mouseUp(event(end, false, dy != 0));
    }
    static std::vector<std::string> Rows(UndoSystemDisplayList& list)
    {
        std::vector<std::string> rows;
        for (int i = 0; i < list.GetNbRows(); ++i)
            rows.push_back(list.GetRowText(i, 0));
        return rows;
    }
};
} // namespace

TEST_F(EditorUndoWidgetsTest, UndoButtonsAndTheHistoryListMoveTheInstancesHistory)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] { ASSERT_TRUE(c->LoadGui(false)) << c->GetGuiState().GuiError(); });
    const uint32_t a = Id("Steiner_Cutoff");
    const uint32_t b = Id("Steiner_Resonance");
    const double a0 = c->getParamNormalized(a);
    const double b0 = c->getParamNormalized(b);
    // The history's clock runs with the steady clock, and the test moves it on where the user
    // would pause.
    auto ahead = std::make_shared<std::atomic<int64_t>>(0);
    OnMessageThread([&] {
        c->GetUndoSystemImpl().SetClock(
            [ahead] { return std::chrono::steady_clock::now() + std::chrono::milliseconds(ahead->load()); });
    });
    OnMessageThread([&] { Drag(Find<Knob>(c, "A"), 60); });
    // A pause longer than the history's merge window: B's drag is a transaction of its own.
    *ahead += 250;
    OnMessageThread([&] { Drag(Find<Knob>(c, "B"), -80); });
    Drain();
    const double a1 = c->getParamNormalized(a);
    const double b1 = c->getParamNormalized(b);
    ASSERT_NE(a1, a0);
    ASSERT_NE(b1, b0);

    std::vector<std::string> rows;
    OnMessageThread([&] {
        auto& list = Find<UndoSystemDisplayList>(c, "History");
        rows = Rows(list);
        EXPECT_EQ(rows.size(), 3u);
        EXPECT_EQ(list.GetSelection(), std::vector<int>({2}));
        auto& undo = Find<Button>(c, "Undo");
        EXPECT_TRUE(undo.isEnabled());
        EXPECT_FALSE(Find<Button>(c, "Redo").isEnabled());
        EXPECT_EQ(undo.mTooltip, "Undo \"" + rows[2] + "\"");
        // A click on "Undo": press and release on the button, the pointer over it.
        undo.mForcedHover = true;
        Drag(undo, 0);
        undo.mForcedHover = false;
    });
    ASSERT_TRUE(WaitFor([&] { return std::abs(c->getParamNormalized(b) - b0) < 1e-6; }));
    EXPECT_NEAR(c->getParamNormalized(a), a1, 1e-6) << "only B's transaction is undone";

    OnMessageThread([&] {
        auto& list = Find<UndoSystemDisplayList>(c, "History");
        list.mouseUp(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {10.0f, 5.0f}, {}, 1.0f, 0.0f,
                                      0.0f, 0.0f, 0.0f, &list, &list, juce::Time(1000), {10.0f, 5.0f},
                                      juce::Time(1000), 1, false));
    });
    ASSERT_TRUE(WaitFor([&] { return std::abs(c->getParamNormalized(a) - a0) < 1e-6; }));
    OnMessageThread([&] {
        EXPECT_TRUE(Find<Button>(c, "Redo").isEnabled());
        EXPECT_FALSE(Find<Button>(c, "Undo").isEnabled());
        auto& list = Find<UndoSystemDisplayList>(c, "History");
        EXPECT_EQ(Rows(list), rows) << "undone steps stay listed for redo";
        EXPECT_EQ(list.GetSelection(), std::vector<int>({0}));
    });

    // The editor opened again shows the same history.
    OnMessageThread([&] { ASSERT_TRUE(c->LoadGui(false)) << c->GetGuiState().GuiError(); });
    OnMessageThread([&] {
        auto& list = Find<UndoSystemDisplayList>(c, "History");
        EXPECT_EQ(Rows(list), rows);
        EXPECT_EQ(list.GetSelection(), std::vector<int>({0}));
        EXPECT_TRUE(Find<Button>(c, "Redo").isEnabled());
    });
}

namespace
{
constexpr const char* kPopupLayout = R"(
  <message-popup title="MessagePopup" x="100" y="100" w="400" h="120" bg-color="#FF202020" hide="1">
    <smartcomponent title="MessagePopup Title" x="16" y="10" w="368" h="22" text="Info"/>
    <smartcomponent title="MessagePopup Message" x="16" y="38" w="368" h="36" text-multiline="1"/>
    <button title="MessagePopup Buttons 1" x="296" y="84" w="88" h="26" monostable="1" text="Ok"/>
    <button title="MessagePopup Buttons 2" x="200" y="84" w="88" h="26" monostable="1" hide="1"/>
  </message-popup>)";

class EditorFrameWidgetsTest : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        if (!EditorTests::PrepareDisplay())
            GTEST_SKIP() << "no X display";
        CopyProductGui();
    }
    void WriteLayout(const std::string& text)
    {
        std::ofstream(mFolder / "Quartonyx Connect_gui.xml", std::ios::trunc) << text;
    }
    template <typename T>
    static T& Find(TestController* c, const std::string& name)
    {
        auto* found = dynamic_cast<T*>(c->GetViewComp()->GetChildComponent(name, true));
        if (found == nullptr)
            throw std::runtime_error("no " + name);
        return *found;
    }
    static juce::MouseEvent At(juce::Component& component, juce::Point<float> at, juce::Point<float> down,
                               bool pressed)
    {
        const auto time = juce::Time::getCurrentTime();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at,
                                pressed ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys(), 1.0f, 0.0f,
                                0.0f, 0.0f, 0.0f, &component, &component, time, down, time, 1, at != down);
    }
    /// A click on a button of the message popup (the pointer over it).
    static void ClickPopupButton(Button& button)
    {
        button.mForcedHover = true;
        button.mouseDown(At(button, {5.0f, 5.0f}, {5.0f, 5.0f}, true));
        button.mouseUp(At(button, {5.0f, 5.0f}, {5.0f, 5.0f}, false));
        button.mForcedHover = false;
    }
};
} // namespace

TEST_F(EditorFrameWidgetsTest, AConfirmationButtonAsksAndOnlyOkSetsItsParameter)
{
    WriteLayout(std::string(R"(<rootnode><components x="0" y="0" w="600" h="400">
      <confirmationbutton title="Confirm" param="Steiner_Resonance" x="10" y="10" w="80" h="30"
        info-text="Set the resonance to its end?"/>)") + kPopupLayout + "</components></rootnode>");
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] { ASSERT_TRUE(c->LoadGui(false)) << c->GetGuiState().GuiError(); });
    const uint32_t id = Id("Steiner_Resonance");
    const double before = c->getParamNormalized(id);
    ASSERT_LT(before, 0.5);
    OnMessageThread([&] {
        auto& button = Find<Korvane::JuceKorvaneLib::ConfirmationButton>(c, "Confirm");
        button.mouseDown(At(button, {5.0f, 5.0f}, {5.0f, 5.0f}, true));
        button.mouseUp(At(button, {5.0f, 5.0f}, {5.0f, 5.0f}, false));
        EXPECT_TRUE(Find<SmartComponent>(c, "MessagePopup").isVisible());
        EXPECT_EQ(Find<SmartComponent>(c, "MessagePopup Title").GetText(), "Warning");
        EXPECT_EQ(Find<SmartComponent>(c, "MessagePopup Message").GetText(), "Set the resonance to its end?");
        EXPECT_EQ(Find<Button>(c, "MessagePopup Buttons 2").GetText(), "Cancel");
        ClickPopupButton(Find<Button>(c, "MessagePopup Buttons 2"));
        EXPECT_FALSE(Find<SmartComponent>(c, "MessagePopup").isVisible());
    });
    Drain();
    EXPECT_NEAR(c->getParamNormalized(id), before, 1e-9) << "Cancel leaves the parameter";

    OnMessageThread([&] {
        auto& button = Find<Korvane::JuceKorvaneLib::ConfirmationButton>(c, "Confirm");
        button.mouseDown(At(button, {5.0f, 5.0f}, {5.0f, 5.0f}, true));
        button.mouseUp(At(button, {5.0f, 5.0f}, {5.0f, 5.0f}, false));
        ClickPopupButton(Find<Button>(c, "MessagePopup Buttons 1"));
        EXPECT_TRUE(button.GetToggleState());
    });
    Drain();
    EXPECT_NEAR(c->getParamNormalized(id), 1.0, 1e-6) << "Ok sets it";
}

TEST_F(EditorFrameWidgetsTest, TheScaleCornerRescalesTheEditorAndAsksTheHostForTheNewSize)
{
    WriteLayout(R"(<rootnode><resolutions>
        <resolution name="75%" w="954" h="640"/><resolution name="100%" w="1272" h="854"/></resolutions>
      <components x="0" y="0" w="1272" h="854">
        <scalecornercomponent title="Corner" x="1252" y="834" w="20" h="20"/>
      </components></rootnode>)");
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    std::unique_ptr<juce::Component> hostWindow;
    OnMessageThread([&] {
        hostWindow = std::make_unique<juce::Component>("host window");
        hostWindow->setBounds(0, 0, 1280, 1000);
        hostWindow->addToDesktop(0);
        hostWindow->setVisible(true);
    });
    Steinberg::IPlugView* view = c->createView("editor");
    ASSERT_NE(view, nullptr);
    EditorTests::FakeFrame frame;
    frame.offerRunLoop = false;
    view->setFrame(&frame);
    OnMessageThread([&] {
        ASSERT_EQ(view->attached(hostWindow->getPeer()->getNativeHandle(), Steinberg::kPlatformTypeX11EmbedWindowID),
                  Steinberg::kResultOk);
    });
    OnMessageThread([&] {
        JucedViewComp* root = c->GetViewComp();
        ASSERT_EQ(root->getWidth(), 1272);
        frame.resizeRequests.clear();
        auto& corner = Find<Korvane::JuceKorvaneLib::ScaleCornerComponent>(c, "Corner");
        const juce::Point<float> press(10.0f, 10.0f);
        corner.mouseDown(At(corner, press, press, true));
        corner.mouseDrag(At(corner, press + juce::Point<float>(-300.0f, -200.0f), press, true));
        EXPECT_LT(root->getWidth(), 1272) << "the editor follows the drag";
        corner.mouseUp(At(corner, press + juce::Point<float>(-300.0f, -200.0f), press, false));
        EXPECT_EQ(root->getWidth(), 954) << "the nearest resolution";
        EXPECT_EQ(corner.getRight(), root->getWidth()) << "the handle stays in the corner";
    });
    Drain();
    ASSERT_FALSE(frame.resizeRequests.empty());
    std::string requests;
    for (const auto& r : frame.resizeRequests)
        requests += std::to_string(r.getWidth()) + "x" + std::to_string(r.getHeight()) + " ";
    int rootWidth = 0;
    OnMessageThread([&] { rootWidth = c->GetViewComp()->getWidth(); });
    EXPECT_EQ(frame.resizeRequests.back().getWidth(), 954) << requests << " root " << rootWidth;
    EXPECT_EQ(view->removed(), Steinberg::kResultOk);
    view->release();
    OnMessageThread([&] { hostWindow.reset(); });
}

TEST_F(EditorFrameWidgetsTest, AParameterTooltipShowsTheParametersValueText)
{
    WriteLayout(R"(<rootnode><sharedcomponents><messagemanager popup-active="1" show-description="2"/>
      </sharedcomponents><components x="0" y="0" w="600" h="400">
        <param-label title="CutoffLabel" param="Steiner_Cutoff" param-tooltip="1" min-val="0" max-val="100"
          unit="%" x="10" y="10" w="80" h="20"/>
      </components></rootnode>)");
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] { ASSERT_TRUE(c->LoadGui(false)) << c->GetGuiState().GuiError(); });
    const uint32_t id = Id("Steiner_Cutoff");
    OnMessageThread([&] { c->setParamNormalized(id, 0.25); });
    Drain();
    OnMessageThread([&] {
        auto& label = Find<Korvane::JuceKorvaneLib::ParamLabel>(c, "CutoffLabel");
        EXPECT_EQ(label.GetText(), "25 %");
        auto* manager = dynamic_cast<Korvane::JuceKorvaneLib::MessageManager*>(
            c->GetViewComp()->GetChildComponent("Message Manager", true));
        ASSERT_NE(manager, nullptr);
        auto* controller = label.GetParamControllerAt(0);
        const std::string valueText = controller->GetValueText();
        ASSERT_FALSE(valueText.empty());
        label.mouseEnter(At(label, {5.0f, 5.0f}, {5.0f, 5.0f}, false));
        EXPECT_TRUE(manager->IsNotificationShown());
        EXPECT_NE(manager->GetNotificationText().find(valueText), std::string::npos)
            << manager->GetNotificationText() << " lacks " << valueText;
    });
}
