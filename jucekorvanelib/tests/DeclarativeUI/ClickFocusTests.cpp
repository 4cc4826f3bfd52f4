// Where a click puts the keyboard: real presses through a desktop window's peer on a small layout
// built as the editor's is (a header and a section whose controls are in the Tab order, labels,
// a button outside the Tab order, a list that takes the keyboard itself).

#include "DeclarativeUITestSupport.h"
#include "support/WindowInputSupport.h"

#include "DeclarativeUI/SmartComponent.h"
#include "actions/keyboard/AccessibilityLayer.h"
#include "widgets/text/TextBox.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;

namespace
{
/// A window of 400 x 300 on the desktop. Header (y 0 to 40): "Settings" (a button that takes no
/// keyboard) at (100, 5), "Library" (in the Tab order) at (200, 5). Section (y 50 to 250): "Knob"
/// and "Knob 2" (in the Tab order) at (15, 28) and (73, 28) of it, "Knob Label" below the first.
/// "Name Box" (an editable text box in no Tab order, as the library's info panel's name) at
/// (150, 100) of the section, 200 x 26.
/// "List" (y 260 to 300) takes the keyboard itself; its "Row" does not. "Page" (hidden, opaque,
/// y 40 to 260) lies in front of the section once opened, as the editor's pages lie over its panel.
///
/// The X input focus belongs to the whole display: these tests run on a display of their own
/// (the build registers them so), where no other program takes it from the window.
class ClickFocusTest : public ::testing::Test
{
protected:
    ClickFocusTest()
    {
        Tests::EnsureJuce();
        Tests::IgnoreXErrors();
        window.Hold(root);
        SmartComponent& header = Child(root, "Header", {0, 0, 400, 40});
        Child(header, "Settings", {100, 5, 26, 26});
        SmartComponent& library = Child(header, "Library", {200, 5, 80, 26});
        SmartComponent& section = Child(root, "Section", {0, 50, 400, 200});
        SmartComponent& knob = Child(section, "Knob", {15, 28, 44, 44});
        SmartComponent& knob2 = Child(section, "Knob 2", {73, 28, 44, 44});
        Child(section, "Knob Label", {8, 74, 60, 12});
        nameBox.setBounds(150, 100, 200, 26);
        section.addAndMakeVisible(nameBox);
        SmartComponent& list = Child(root, "List", {0, 260, 400, 40});
        list.setWantsKeyboardFocus(true);
        Child(list, "Row", {10, 5, 200, 20});
        SmartComponent& page = Child(root, "Page", {0, 40, 400, 220});
        page.mBackgroundColour = juce::Colour(0xFF1B1D22);
        page.setVisible(false);
        mainLayer.AddSubLayer(&headerLayer);
        mainLayer.AddSubLayer(&panelLayer);
        headerLayer.AddComponent(&library, 0);
        panelLayer.AddComponent(&knob, 0);
        panelLayer.AddComponent(&knob2, 1);
        window.Show();
    }
    ~ClickFocusTest() override { window.removeFromDesktop(); }

    /// A visible child of `parent` (which owns it) that takes no keyboard.
    static SmartComponent& Child(SmartComponent& parent, const std::string& name, juce::Rectangle<int> bounds)
    {
        auto* child = new SmartComponent(name);
        child->setBounds(bounds);
        parent.addAndMakeVisible(child);
        parent.AddChildComponent(child);
        return *child;
    }
    /// A click of the left button at (x, y) of the window (see Tests::PeerClicks).
    void Click(int x, int y) { ASSERT_TRUE(mClicks.Click(window, x, y)) << "the window has no peer"; }
    /// The key as the window's peer delivers it: to the focused component, then its parents.
    void Press(const juce::KeyPress& key) { window.getPeer()->handleKeyPress(key); }
    /// The window gets the display's focus and gives the keyboard to the root, as the editor's
    /// window does when it shows.
    bool WindowFocused()
    {
        window.toFront(true);
        root.grabKeyboardFocus();
        return root.hasKeyboardFocus(false);
    }
    static std::string FocusedName()
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        return focused == nullptr ? "(none)" : focused->getName().toStdString();
    }

    AccessibilityLayer mainLayer {"Main Layer"};
    AccessibilityLayer headerLayer {"Header Layer", false, 0};
    AccessibilityLayer panelLayer {"Panel Layer", false, 1};
    Tests::ReturningWindow window;
    SmartComponent root {"Root"};
    TextBox nameBox {"Name Box", [] {
                         TextBox::STextBoxAttribute attributes;
                         attributes.mEditable = true;
                         return attributes;
                     }()};
    Tests::PeerClicks mClicks;
};
} // namespace

TEST_F(ClickFocusTest, AClickOnWhatTakesNoKeyboardPutsItOnNoControl)
{
    struct Case
    {
        const char* what;
        int x, y;
    };
    // The label under the section's first control, the section's background, the header's
    // button outside the Tab order (the toolkit asked the section, then the header, for their
    // first control: Knob, Library).
    const std::vector<Case> cases = {{"the knob's label", 30, 130}, {"the section's background", 300, 200},
                                     {"the settings button", 110, 20}};
    for (const Case& c : cases)
    {
        ASSERT_TRUE(WindowFocused()) << "the test window does not get the keyboard";
        Click(c.x, c.y);
        EXPECT_EQ(FocusedName(), "Root") << "a click on " << c.what;
    }
    // The focus a click on a label or the background leaves where it was.
    Click(100, 100);
    ASSERT_EQ(FocusedName(), "Knob 2");
    for (const Case& c : {cases[0], cases[1]})
    {
        Click(c.x, c.y);
        EXPECT_EQ(FocusedName(), "Knob 2") << "a click on " << c.what;
    }
}

TEST_F(ClickFocusTest, AClickOnAControlThatTakesTheKeyboardFocusesItAndTabGoesOnFromIt)
{
    ASSERT_TRUE(WindowFocused()) << "the test window does not get the keyboard";
    Click(37, 100);
    EXPECT_EQ(FocusedName(), "Knob");
    Press(juce::KeyPress(juce::KeyPress::tabKey));
    EXPECT_EQ(FocusedName(), "Knob 2");
    Click(240, 20);
    EXPECT_EQ(FocusedName(), "Library");
    Press(juce::KeyPress(juce::KeyPress::tabKey));
    EXPECT_EQ(FocusedName(), "Knob");
    // A list's row takes no keyboard itself: the click on it gives it to the list.
    Click(50, 275);
    EXPECT_EQ(FocusedName(), "List");
    // A click on a label after it leaves the keys on no control of the Tab order.
    Click(30, 130);
    EXPECT_EQ(FocusedName(), "Root");
}

namespace
{
/// Counts the clicks and arrow keys that reach a component's listeners.
struct KeyEffects : ISmartComponentListener
{
    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override { ++clicks; }
    bool onSmartComponentArrowKeyPressed(SmartComponent*, bool) override
    {
        ++arrows;
        return true;
    }
    int clicks = 0;
    int arrows = 0;
};
} // namespace

// A single click on an editable text box gives its editor the keyboard, as the toolkit's own text
// editor takes it, whatever held it before (the header's button, a knob, nothing): the name typed
// then goes into the box and Return validates it there, not on the control that held the keys.
TEST_F(ClickFocusTest, ASingleClickOnAnEditableBoxGivesItTheKeysAndReturnValidatesItsText)
{
    struct Case
    {
        const char* before;
        int x, y; ///< The click that puts the keyboard where it was; none at (-1, -1).
    };
    auto* library = root.GetChildComponent("Library", true);
    ASSERT_NE(library, nullptr);
    KeyEffects effects;
    library->AddListener(&effects);
    const std::vector<Case> cases = {{"Library", 240, 20}, {"Knob", 37, 100}, {"Root", -1, -1}};
    int round = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("the keyboard on ") + c.before);
        ASSERT_TRUE(WindowFocused()) << "the test window does not get the keyboard";
        if (c.x >= 0)
            Click(c.x, c.y);
        ASSERT_EQ(FocusedName(), c.before);
        const int clicksBefore = effects.clicks;
        Click(250, 163);
        EXPECT_TRUE(nameBox.GetEditor().hasKeyboardFocus(true)) << "the keyboard is on " << FocusedName();
        const std::string typed = "Name " + std::to_string(++round);
        Press(juce::KeyPress('a', juce::ModifierKeys::ctrlModifier, 0));
        for (const char ch : typed)
            Press(juce::KeyPress(ch, juce::ModifierKeys(), static_cast<juce::juce_wchar>(ch)));
        Press(juce::KeyPress(juce::KeyPress::returnKey));
        // The toolkit's editor tells its listeners of the text and of Return by messages.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
        EXPECT_EQ(nameBox.GetEditor().getText().toStdString(), typed);
        EXPECT_EQ(nameBox.GetText(), typed);
        EXPECT_FALSE(nameBox.IsEditing()) << "Return did not end the edit";
        EXPECT_EQ(effects.clicks, clicksBefore) << "Return pressed the Library button";
    }
    library->RemoveListener(&effects);
}

// A box that selects its text when it takes the keys (the info panel's name): the click that
// starts its edit selects the whole name, which typing replaces; a click in the box it edits puts
// the caret there. Any other box puts the caret under the first click too. Each click lies 8 or
// more pixels from the one before, which the toolkit would take for a double click.
TEST_F(ClickFocusTest, AClickThatStartsANameEditSelectsTheNameAndAClickInItPutsTheCaret)
{
    struct Case
    {
        bool selectAll;
        const char* typedGives; ///< What "Pad" typed after the first click leaves; any other text at nullptr.
        int x; ///< The first click's column (after the name's end); the second one at 200, in the name.
    };
    const juce::String name = "Warm Glass";
    const auto type = [this](const std::string& text) {
        for (const char ch : text)
            Press(juce::KeyPress(ch, juce::ModifierKeys(), static_cast<juce::juce_wchar>(ch)));
    };
    // Return ends the edit by a message of the toolkit's editor: a bounded number of rounds.
    const auto endEdit = [this] {
        Press(juce::KeyPress(juce::KeyPress::returnKey));
        for (int i = 0; i < 100 && nameBox.IsEditing(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        EXPECT_FALSE(nameBox.IsEditing()) << "Return did not end the edit";
    };
    for (const Case& c : {Case {true, "Pad", 260}, Case {false, nullptr, 300}})
    {
        SCOPED_TRACE(c.selectAll ? "a box that selects its text" : "a box that puts the caret");
        nameBox.mSelectAllOnFocus = c.selectAll;
        for (const bool typing : {false, true})
        {
            nameBox.SetTextBoxText(name.toStdString());
            ASSERT_TRUE(WindowFocused()) << "the test window does not get the keyboard";
            ASSERT_FALSE(nameBox.GetEditor().hasKeyboardFocus(true));
            Click(c.x + (typing ? 15 : 0), 163);
            ASSERT_TRUE(nameBox.GetEditor().hasKeyboardFocus(true)) << "the keyboard is on " << FocusedName();
            if (typing)
            {
                type("Pad");
                endEdit();
                if (c.typedGives != nullptr)
                    EXPECT_EQ(nameBox.GetText(), c.typedGives);
                else
                    EXPECT_EQ(nameBox.GetText(), name + "Pad") << "typed at the caret, after the name";
                continue;
            }
            const juce::Range<int> selected = nameBox.GetEditor().getHighlightedRegion();
            EXPECT_EQ(selected == juce::Range<int>(0, name.length()), c.selectAll)
                << "selected " << selected.getStart() << " to " << selected.getEnd();
            // A second click, in the name it edits: the caret under it, nothing selected.
            Click(200, 163);
            EXPECT_TRUE(nameBox.GetEditor().getHighlightedRegion().isEmpty());
            EXPECT_GT(nameBox.GetEditor().getCaretPosition(), 0);
            EXPECT_LT(nameBox.GetEditor().getCaretPosition(), name.length());
            endEdit();
        }
    }
}

namespace
{
/// The toolkit editors below `c`.
int ToolkitEditors(juce::Component& c)
{
    int count = dynamic_cast<juce::TextEditor*>(&c) != nullptr ? 1 : 0;
    for (auto* child : c.getChildren())
        count += ToolkitEditors(*child);
    return count;
}
/// Whether the toolkit polls the pointer: its desktop's timer runs while any global mouse
/// listener exists (every toolkit editor holds one for its whole life). The timer is a private
/// base of the desktop, reached by the cast that may name one.
bool PointerPolled()
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
    return ((juce::Timer&) juce::Desktop::getInstance()).isTimerRunning();
#pragma GCC diagnostic pop
}
/// The validations a box tells.
struct Validations : ISmartComponentListener
{
    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentTextValidated(SmartComponent*, bool validated) override { told.push_back(validated); }
    std::vector<bool> told;
};
} // namespace

// A box at rest holds no toolkit editor, so that nothing polls the pointer: the click that starts
// its entry makes one, the entry's end drops it (once the keyboard has left it), and the entry's
// keys work as they did with a kept editor.
TEST_F(ClickFocusTest, ABoxHoldsAToolkitEditorOnlyFromItsEntrysStartToItsEnd)
{
    struct Case
    {
        const char* how;
        std::function<void()> end;
        std::string gives;
        std::vector<bool> told; ///< The validations told, in order.
    };
    const juce::KeyPress returnKey(juce::KeyPress::returnKey), escapeKey(juce::KeyPress::escapeKey);
    const std::vector<Case> cases = {
        {"Return applies, then a click elsewhere", [&] { Press(returnKey); Click(300, 200); }, "Pad", {true, true}},
        {"Escape cancels, then a click elsewhere", [&] { Press(escapeKey); Click(300, 200); }, "Warm Glass", {false, true}},
        {"a click elsewhere validates", [&] { Click(300, 200); }, "Pad", {true}},
        {"Tab goes on and validates", [&] { Press(juce::KeyPress(juce::KeyPress::tabKey)); }, "Pad", {true}},
    };
    // Escape brings back the value of the entry's start only where typing does not write it.
    TextBox::STextBoxAttribute attributes;
    attributes.mEditable = true;
    attributes.mImmediateTextUpdate = false;
    TextBox box("Late Box", attributes);
    box.mSelectAllOnFocus = true;
    box.setBounds(10, 150, 120, 26);
    root.GetChildComponent("Section", true)->addAndMakeVisible(box);
    Validations validations;
    box.SmartComponent::AddListener(&validations);
    const auto waitFor = &Tests::MessagesUntil;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.how);
        box.SetTextBoxText("Warm Glass");
        validations.told.clear();
        ASSERT_TRUE(WindowFocused()) << "the test window does not get the keyboard";
        EXPECT_TRUE(waitFor([&] { return ToolkitEditors(window) == 0 && !PointerPolled(); }, "rest"));
        Click(60, 213);
        ASSERT_NE(box.GetLiveEditor(), nullptr) << "the click made no editor";
        EXPECT_TRUE(box.GetLiveEditor()->hasKeyboardFocus(true)) << "the keyboard is on " << FocusedName();
        EXPECT_EQ(ToolkitEditors(window), 1);
        EXPECT_TRUE(PointerPolled());
        for (const char ch : std::string("Pad"))
            Press(juce::KeyPress(ch, juce::ModifierKeys(), static_cast<juce::juce_wchar>(ch)));
        c.end();
        EXPECT_TRUE(waitFor([&] { return ToolkitEditors(window) == 0 && !PointerPolled(); },
                            "the entry ends and its editor goes"));
        EXPECT_EQ(box.GetText(), c.gives);
        EXPECT_EQ(validations.told, c.told);
        EXPECT_FALSE(box.IsEditing());
        EXPECT_EQ(box.GetEditorText().toStdString(), c.gives) << "what the box paints at rest";
    }
    box.SmartComponent::RemoveListener(&validations);
}

// The window lost the display's focus (the user went to another window) and the click on the box
// brings it back: the window's focus event, read after the click, gives the keyboard to the
// control that had it when the window went (the header's button, the box itself) or to the
// window's own component, and the box that the click started editing takes it back.
TEST_F(ClickFocusTest, AClickThatBringsTheWindowBackKeepsTheKeysInTheBoxItStartedEditing)
{
    auto* library = root.GetChildComponent("Library", true);
    ASSERT_NE(library, nullptr);
    KeyEffects effects;
    library->AddListener(&effects);
    struct Case
    {
        const char* before;
        int x, y; ///< The click that put the keyboard where it was; none at (-1, -1).
    };
    const std::vector<Case> cases = {{"Library", 240, 20}, {"the box", 250, 163}, {"Root", -1, -1}};
    int round = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("the keyboard on ") + c.before + " when the window went");
        ASSERT_TRUE(WindowFocused()) << "the test window does not get the keyboard";
        if (c.x >= 0)
            Click(c.x, c.y);
        window.getPeer()->handleFocusLoss();
        Click(250, 163);
        window.getPeer()->handleFocusGain();
        // The desktop tells of the focus change by a message: a bounded number of rounds.
        for (int i = 0; i < 100 && !nameBox.GetEditor().hasKeyboardFocus(true); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        EXPECT_TRUE(nameBox.GetEditor().hasKeyboardFocus(true)) << "the keyboard is on " << FocusedName();
        const int clicksBefore = effects.clicks;
        const std::string typed = "Back " + std::to_string(++round);
        Press(juce::KeyPress('a', juce::ModifierKeys::ctrlModifier, 0));
        for (const char ch : typed)
            Press(juce::KeyPress(ch, juce::ModifierKeys(), static_cast<juce::juce_wchar>(ch)));
        Press(juce::KeyPress(juce::KeyPress::returnKey));
        juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
        EXPECT_EQ(nameBox.GetText(), typed);
        EXPECT_EQ(effects.clicks, clicksBefore) << "Return pressed the Library button";
    }
    library->RemoveListener(&effects);
}

TEST_F(ClickFocusTest, TabFromAControlOutsideTheLayersSkipsWhatAnOpenedPageCovers)
{
    // The library's list takes the keyboard itself and is in no navigation layer: the toolkit's
    // order takes Tab and Shift+Tab from it, which went to the knobs behind the page.
    auto* page = root.GetChildComponent("Page", true);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(WindowFocused()) << "the test window does not get the keyboard";
    page->setVisible(true);
    for (const bool back : {false, true})
    {
        Click(300, 280);
        ASSERT_EQ(FocusedName(), "List");
        Press(juce::KeyPress(juce::KeyPress::tabKey, back ? juce::ModifierKeys::shiftModifier : juce::ModifierKeys(), 0));
        EXPECT_EQ(FocusedName(), "Library") << (back ? "Shift+Tab" : "Tab") << " from the list";
    }
}

TEST_F(ClickFocusTest, AControlBehindAnOpenedPageTakesNeitherTheTabNorTheKeys)
{
    auto* knob = root.GetChildComponent("Knob", true);
    auto* page = root.GetChildComponent("Page", true);
    ASSERT_NE(knob, nullptr);
    ASSERT_NE(page, nullptr);
    KeyEffects effects;
    knob->AddListener(&effects);
    ASSERT_TRUE(WindowFocused()) << "the test window does not get the keyboard";
    // Before the page opens, Return and the arrows act on the focused knob.
    Click(37, 100);
    ASSERT_EQ(FocusedName(), "Knob");
    Press(juce::KeyPress(juce::KeyPress::returnKey));
    Press(juce::KeyPress(juce::KeyPress::upKey));
    ASSERT_EQ(effects.clicks, 2) << "the click and Return";
    ASSERT_EQ(effects.arrows, 1);
    // The page opens over the section while the knob has the keys: they change nothing there.
    page->setVisible(true);
    Press(juce::KeyPress(juce::KeyPress::returnKey));
    Press(juce::KeyPress(juce::KeyPress::upKey));
    Press(juce::KeyPress(juce::KeyPress::downKey));
    EXPECT_EQ(effects.clicks, 2) << "Return clicked the knob behind the page";
    EXPECT_EQ(effects.arrows, 1) << "an arrow reached the knob behind the page";
    // Tab and Shift+Tab from the header skip both knobs behind the page.
    Click(240, 20);
    ASSERT_EQ(FocusedName(), "Library");
    Press(juce::KeyPress(juce::KeyPress::tabKey));
    EXPECT_EQ(FocusedName(), "Library") << "Tab reached a control behind the page";
    Press(juce::KeyPress(juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_EQ(FocusedName(), "Library") << "Shift+Tab reached a control behind the page";
    // Closed again, the page gives the section's controls back to the Tab.
    page->setVisible(false);
    Press(juce::KeyPress(juce::KeyPress::tabKey));
    EXPECT_EQ(FocusedName(), "Knob");
    knob->RemoveListener(&effects);
}
