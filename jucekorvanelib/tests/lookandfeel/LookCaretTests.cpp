// The caret of the look's text editors: it blinks in the editor that has the keyboard and keeps
// no timer in the others, so that an editor showing text boxes nobody types in ticks nowhere.
//
// The X input focus belongs to the whole display: these tests run on a display of their own
// (the build registers them so), where no other program takes it from the window.

#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "support/WindowInputSupport.h"

#include "lookandfeel/BaseLookAndFeel.h"

#include <gtest/gtest.h>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;

namespace
{
/// The caret somewhere below `component`, null when it has none.
juce::CaretComponent* FindCaret(juce::Component& component)
{
    for (juce::Component* child : component.getChildren())
    {
        if (auto* caret = dynamic_cast<juce::CaretComponent*>(child))
            return caret;
        if (juce::CaretComponent* caret = FindCaret(*child))
            return caret;
    }
    return nullptr;
}

/// Two text editors with the look in a window on the desktop.
class CaretTest : public ::testing::Test
{
protected:
    CaretTest()
    {
        Tests::EnsureJuce();
        Tests::IgnoreXErrors();
        root.setLookAndFeel(&look);
        for (juce::TextEditor* editor : {&first, &second})
        {
            root.addAndMakeVisible(*editor);
            editor->setText("Preset name");
        }
        first.setBounds(10, 10, 200, 24);
        second.setBounds(10, 50, 200, 24);
        window.Hold(root);
        window.Show();
    }
    ~CaretTest() override
    {
        window.removeFromDesktop();
        root.setLookAndFeel(nullptr);
    }

    /// The editor's caret as the look made it.
    static FocusedCaret* CaretOf(juce::TextEditor& editor) { return dynamic_cast<FocusedCaret*>(FindCaret(editor)); }
    /// The window gets the display's focus and gives the keyboard to `editor`.
    bool Focus(juce::TextEditor& editor)
    {
        window.toFront(true);
        editor.grabKeyboardFocus();
        return editor.hasKeyboardFocus(false);
    }

    BaseLookAndFeel look {"caret"};
    Tests::ReturningWindow window;
    juce::Component root;
    juce::TextEditor first {"First"};
    juce::TextEditor second {"Second"};
};
} // namespace

TEST_F(CaretTest, OnlyTheEditorWithTheKeyboardBlinks)
{
    FocusedCaret* firstCaret = CaretOf(first);
    FocusedCaret* secondCaret = CaretOf(second);
    ASSERT_NE(firstCaret, nullptr) << "the editor's caret is not the look's";
    ASSERT_NE(secondCaret, nullptr) << "the editor's caret is not the look's";
    // Nobody types: no caret shows, none keeps a timer.
    first.moveCaretToEnd();
    second.moveCaretToEnd();
    EXPECT_FALSE(firstCaret->IsBlinking());
    EXPECT_FALSE(secondCaret->IsBlinking());
    EXPECT_FALSE(firstCaret->isVisible());

    ASSERT_TRUE(Focus(first)) << "the test window does not get the keyboard";
    EXPECT_TRUE(firstCaret->IsBlinking());
    EXPECT_TRUE(firstCaret->isVisible()) << "the caret shows at once where the keyboard goes";
    EXPECT_FALSE(secondCaret->IsBlinking());

    // The keyboard moves on: the first caret stops with it, the second blinks.
    ASSERT_TRUE(Focus(second));
    EXPECT_FALSE(firstCaret->IsBlinking());
    EXPECT_FALSE(firstCaret->isVisible());
    EXPECT_TRUE(secondCaret->IsBlinking());
    EXPECT_TRUE(secondCaret->isVisible());
}
