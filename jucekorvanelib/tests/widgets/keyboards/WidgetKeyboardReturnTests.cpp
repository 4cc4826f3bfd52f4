// The keyboard's way back when a window's focus event is handled late: a desktop window whose own
// component gives the keyboard on through ReturnKeyboard, as the editor's view does.

#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "support/WindowInputSupport.h"

#include "DeclarativeUI/SmartComponent.h"
#include "widgets/windows/ATopLevelComponent.h"
#include "widgets/windows/KeyboardReturn.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;

namespace
{
/// A window of 400 x 300 on the desktop holding a root with a control and popups.
///
/// The X input focus belongs to the whole display: these tests run on a display of their own
/// (the build registers them so), where no other program takes it from the window. The window's
/// focus event is what the toolkit runs when the display's focus-in event for the window is read
/// (ComponentPeer::handleFocusGain): the tests run it at the moment the race puts it, after the
/// keyboard went to a popup. The window never had the focus before, so the toolkit knows no
/// component to give it back to and gives it to the window's own component.
class KeyboardReturnTest : public ::testing::Test
{
protected:
    KeyboardReturnTest()
    {
        Tests::EnsureJuce();
        Tests::IgnoreXErrors();
        window.Hold(root);
        control = Child(root, "Control", 10, 10);
        window.Show();
    }
    ~KeyboardReturnTest() override { window.removeFromDesktop(); }

    /// A visible component of `parent` (which owns it) that takes the keyboard.
    static SmartComponent* Child(SmartComponent& parent, const std::string& name, int x, int y)
    {
        auto* child = new SmartComponent(name);
        child->setBounds(x, y, 100, 20);
        child->setWantsKeyboardFocus(true);
        parent.addAndMakeVisible(child);
        parent.AddChildComponent(child);
        return child;
    }
    /// A closed popup of `parent` (the root or another popup, which owns it), with a field
    /// named after it (" Field") that takes the keyboard.
    static ATopLevelComponent& Popup(SmartComponent& parent, const std::string& name, uint8_t flags)
    {
        auto* popup = new ATopLevelComponent(name, flags);
        popup->setBounds(50, 50, 200, 150);
        parent.addChildComponent(popup);
        parent.AddChildComponent(popup);
        popup->UpdateAfterChildrenLoading();
        Child(*popup, name + " Field", 10, 10);
        return *popup;
    }
    static SmartComponent& FieldOf(ATopLevelComponent& popup)
    {
        return *popup.GetChildComponent(popup.GetComponentName() + " Field", false);
    }
    /// The press of a click on the control: the window asks the display for the focus (its
    /// focus event comes later) and the control takes the keyboard.
    void PressOnControl()
    {
        window.getPeer()->toFront(true);
        control->grabKeyboardFocus();
    }
    /// The window's focus event, read late.
    void WindowFocusEvent() { window.getPeer()->handleFocusGain(); }
    static std::string FocusedName()
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        return focused == nullptr ? "(none)" : focused->getName().toStdString();
    }

    Tests::ReturningWindow window;
    SmartComponent root {"Root"};
    SmartComponent* control = nullptr;
};
} // namespace

TEST_F(KeyboardReturnTest, APopupThatTookTheKeyboardBeforeTheWindowsFocusEventKeepsItAndTakesEscape)
{
    ATopLevelComponent& question = Popup(root, "Question", ATopLevelComponent::kCloseOnEscape);
    ATopLevelComponent& list = Popup(root, "List", ATopLevelComponent::kCloseOnEscape);
    question.Open();
    PressOnControl();
    ASSERT_TRUE(control->hasKeyboardFocus(false)) << "the test window does not get the keyboard";

    // The click's action opens the list and closes the question; then the focus event.
    control->setVisible(false);
    list.Open();
    question.Close();
    ASSERT_TRUE(list.hasKeyboardFocus(false));
    WindowFocusEvent();
    EXPECT_EQ(FocusedName(), "List");

    // Escape, as the display's key press reaches the window, closes the list.
    window.getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_FALSE(list.isVisible());
}

TEST_F(KeyboardReturnTest, TheFocusEventGivesTheKeyboardToTheFrontPopupsFieldThePopupOrTheRoot)
{
    PressOnControl();
    ASSERT_TRUE(control->hasKeyboardFocus(false)) << "the test window does not get the keyboard";
    ATopLevelComponent& outer = Popup(root, "Outer", 0);
    ATopLevelComponent& inner = Popup(outer, "Inner", 0);
    ATopLevelComponent& notice = Popup(root, "Notice", ATopLevelComponent::kModeless);
    // Each step sets the keyboard and the popups up; then the window's focus event comes.
    const auto check = [&](const char* what, const char* expected) {
        WindowFocusEvent();
        EXPECT_EQ(FocusedName(), expected) << what;
    };

    check("no popup", "Root");
    // A popup inside a popup: the inner one is in front.
    outer.Open();
    FieldOf(outer).grabKeyboardFocus();
    inner.Open();
    check("the inner popup holds the keyboard", "Inner");
    FieldOf(inner).grabKeyboardFocus();
    check("the inner popup's field took the keyboard", "Inner Field");
    control->grabKeyboardFocus();
    check("a component behind the popups took the keyboard", "Inner Field");
    inner.Close();
    check("the inner popup closed: the outer one is in front", "Outer Field");
    outer.Close();
    // A reopened popup starts afresh: its field took the keyboard in the last opening only.
    outer.Open();
    control->grabKeyboardFocus();
    check("the outer popup reopened", "Outer");
    outer.Close();
    // A notice (modeless) leaves the keyboard where it was, also when it opens last.
    notice.Open();
    check("a notice shows", "Root");
    notice.Close();
}
