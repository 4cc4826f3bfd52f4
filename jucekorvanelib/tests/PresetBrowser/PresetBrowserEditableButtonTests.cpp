// The editable button: the shortened display of long names, editing in place (Return replaces,
// Escape keeps, the typed name is restricted), the glyph button that lets clicks through, and
// hovering the button and its children as one group.

#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "support/WindowInputSupport.h"

#include "PresetBrowser/filters/EditableButton.h"
#include "PresetBrowser/controller/PresetBrowserNames.h"
#include "widgets/text/TextBox.h"

#include <Resources.h>

#include <gtest/gtest.h>

#include <vector>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;

namespace
{
class EditableButtonTest : public ::testing::Test
{
protected:
    EditableButtonTest()
    {
        Tests::EnsureJuce();
        root.setSize(400, 100);
    }

    std::unique_ptr<EditableButton> Make(bool editable)
    {
        auto button = std::make_unique<EditableButton>("Item", editable);
        button->setBounds(10, 10, 200, 24);
        button->mMaxEditLength = PresetBrowserNames::EditableButtonNames::kNameMaxLength;
        button->mAllowedChars = std::string(PresetBrowserNames::EditableButtonNames::kNameCharacters);
        root.addAndMakeVisible(*button);
        return button;
    }
    void Click(EditableButton& button)
    {
        // The pointer is over the button: a release there is a click.
        button.mForcedHover = true;
        const auto event = Tests::MouseEventOn(button);
        button.mouseDown(event);
        button.mouseUp(event);
    }

    DeclarativeUI::SmartComponent root {"root"};
};
} // namespace

namespace
{
/// Notes what a button asks of its owner, by the index it was given.
class RecordingOwner : public EditableButton::Owner
{
public:
    void ApplyOwnerStateTo(std::size_t index) override { applied.push_back(index); }
    void OnOwnedFullTextChanged(std::size_t index) override { texts.push_back(index); }
    std::vector<std::size_t> applied;
    std::vector<std::size_t> texts;
};
} // namespace

TEST_F(EditableButtonTest, AButtonAsksItsOwnerByItsIndexUntilItHasNone)
{
    RecordingOwner owner;
    auto button = Make(false);
    button->SetOwner(&owner, 7);
    EXPECT_EQ(button->GetOwner(), &owner);
    button->ApplyOwnerState();
    button->SetToggleState(true);
    static_cast<void>(button->hitTest(5, 5));
    button->SetText("Bass");
    button->mMaxDisplayChars = 6;
    button->SetText("A long name");
    EXPECT_EQ(owner.applied, (std::vector<std::size_t> {7, 7, 7}));
    EXPECT_EQ(owner.texts, (std::vector<std::size_t> {7, 7}));
    button->SetOwner(&owner, 40000);
    button->ApplyOwnerState();
    EXPECT_EQ(owner.applied.back(), 40000u);

    button->SetOwner(nullptr, 0);
    EXPECT_EQ(button->GetOwner(), nullptr);
    button->ApplyOwnerState();
    button->SetToggleState(false);
    button->SetText("Lead");
    EXPECT_EQ(owner.applied.size(), 4u);
    EXPECT_EQ(owner.texts.size(), 2u);
}

TEST(EditableButtonDisplay, LongTextsShowTheirHeadAndTailWithoutSplittingACharacter)
{
    struct Case
    {
        std::string text;
        int limit;
        std::string expected;
    };
    const Case cases[] = {
        {"0123456789abcdefghijkl", 10, "012345...ijkl"},
        {"0123456789abcdefghijkl", 0, "0123456789abcdefghijkl"},
        {"short", 10, "short"},
        {"exactly10!", 10, "exactly10!"},
        // "é" is two bytes: the head backs off before it, the tail starts after it.
        {"abcd\xC3\xA9" "fghijklmno\xC3\xA9", 7, "abc...no\xC3\xA9"},
        {"ab\xC3\xA9" "cdefgh\xC3\xA9" "123", 7, "ab...123"},
        // Limits below 5 keep one byte of head.
        {"0123456789", 2, "0...6789"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EditableButton::ShortenForDisplay(c.text, c.limit), c.expected) << c.text << " / " << c.limit;
}

TEST_F(EditableButtonTest, TheFullTextStaysBehindAShortenedDisplay)
{
    auto button = Make(false);
    button->SetText("0123456789abcdefghijkl");
    EXPECT_EQ(button->GetText(), "0123456789abcdefghijkl");
    EXPECT_EQ(button->GetFullText(), "0123456789abcdefghijkl");
    button->mMaxDisplayChars = 10;
    button->SetText("0123456789abcdefghijkl");
    EXPECT_EQ(button->GetText(), "012345...ijkl");
    EXPECT_EQ(button->GetFullText(), "0123456789abcdefghijkl");
}

TEST_F(EditableButtonTest, AClickOnANonEditableButtonTogglesItAndOpensNothing)
{
    auto button = Make(false);
    Click(*button);
    EXPECT_TRUE(button->GetToggleState());
    EXPECT_EQ(button->GetEditor(), nullptr);
}

TEST_F(EditableButtonTest, ReturnReplacesTheTextEscapeKeepsIt)
{
    auto button = Make(true);
    button->SetText(" + ");
    Click(*button);
    ASSERT_NE(button->GetEditor(), nullptr);
    EXPECT_TRUE(button->IsEditing());
    EXPECT_FALSE(button->mTextDisplay) << "the button's own text hides while editing";
    juce::TextEditor& editor = button->GetEditor()->GetEditor();
    EXPECT_TRUE(editor.getText().isEmpty()) << "the editor starts empty";
    editor.insertTextAtCaret("Warm Pads");
    // The editor tells its listeners in the order they were added: the text box, then the button.
    button->GetEditor()->textEditorReturnKeyPressed(editor);
    button->textEditorReturnKeyPressed(editor);
    EXPECT_EQ(button->GetFullText(), "Warm Pads");
    EXPECT_FALSE(button->IsEditing());
    EXPECT_TRUE(button->mTextDisplay);
    EXPECT_FALSE(button->GetToggleState());

    Click(*button);
    editor.insertTextAtCaret("Other");
    button->GetEditor()->textEditorEscapeKeyPressed(editor);
    button->textEditorEscapeKeyPressed(editor);
    EXPECT_EQ(button->GetFullText(), "Warm Pads") << "Escape keeps the button's text";
    EXPECT_FALSE(button->IsEditing());
}

TEST_F(EditableButtonTest, TypedNamesKeepTwentyAllowedCharacters)
{
    auto button = Make(true);
    Click(*button);
    ASSERT_NE(button->GetEditor(), nullptr);
    juce::TextEditor& editor = button->GetEditor()->GetEditor();
    editor.insertTextAtCaret("abc/def:ghi");
    EXPECT_EQ(editor.getText(), "abcdefghi") << "characters outside the set are refused";
    editor.insertTextAtCaret("jklmnopqrstuvwxyz");
    EXPECT_EQ(editor.getText().length(), 20);
    button->EndEditing();
    EXPECT_TRUE(editor.getText().isEmpty());
}

TEST_F(EditableButtonTest, TheGlyphButtonLetsClicksThroughAndIsMadeOnce)
{
    const std::string saved = Resources::GetInstance()->GetResourcesFolder();
    Resources::GetInstance()->SetResourcesFolder(std::string(QNX_SOURCE_DIR) + "/resources");
    auto button = Make(false);
    button->AddDeleteButton(std::string(PresetBrowserNames::EditableButtonNames::kDeleteGlyph), 1.0f);
    Button* cross = button->GetDeleteButton();
    ASSERT_NE(cross, nullptr);
    bool childClicks = true, ownClicks = true;
    cross->getInterceptsMouseClicks(ownClicks, childClicks);
    EXPECT_FALSE(ownClicks);
    EXPECT_FALSE(childClicks);
    EXPECT_EQ(cross->GetText(), "\xEE\xA4\x85");
    // Height 24: the glyph is 18 pixels square, 3 pixels from the top and right edges.
    EXPECT_EQ(cross->getBounds(), juce::Rectangle<int>(200 - 3 - 21, 4, 18, 18));
    button->AddDeleteButton("x", 1.0f);
    EXPECT_EQ(button->GetDeleteButton(), cross);
    Resources::GetInstance()->SetResourcesFolder(saved);
}

namespace
{
/// A button in a desktop window, hovered by the mouse as the display moves it (through the
/// window's peer, no button held).
class EditableButtonHoverTest : public ::testing::Test
{
protected:
    EditableButtonHoverTest()
    {
        Tests::EnsureJuce();
        Tests::IgnoreXErrors();
        window.Hold(root);
        // A button without images takes the mouse where its background is drawn.
        button.mBackgroundColour = juce::Colours::grey;
        button.setBounds(10, 10, 200, 24);
        root.addAndMakeVisible(button);
        window.Show();
    }
    ~EditableButtonHoverTest() override
    {
        root.removeAllChildren();
        window.removeFromDesktop();
    }
    /// The mouse moved to (x, y) of the window; then the message loop runs (the group reports
    /// from it).
    bool MoveTo(int x, int y)
    {
        juce::ComponentPeer* peer = window.getPeer();
        if (peer == nullptr)
            return false;
        juce::Desktop::setMousePosition(window.localPointToGlobal(juce::Point<int>(x, y)));
        mLastEventMs = std::max(juce::Time::currentTimeMillis(), mLastEventMs + 20);
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, juce::Point<float>(float(x), float(y)),
                               {}, 0.0f, 0.0f, mLastEventMs);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
        return true;
    }

    Tests::ReturningWindow window;
    DeclarativeUI::SmartComponent root {"root"};
    EditableButton button {"Item", false};
    juce::int64 mLastEventMs = 0;
};
} // namespace

TEST_F(EditableButtonHoverTest, TheMouseOnTheButtonOrStraightOnAChildHoversTheGroup)
{
    // A button nobody hovered has no listener yet (one not on the screen: the display's pointer,
    // which other programs on the display move, may rest where the window shows).
    {
        EditableButton unseen {"Unseen", false};
        unseen.setBounds(10, 10, 200, 24);
        EXPECT_FALSE(unseen.IsWatching());
    }
    ASSERT_TRUE(MoveTo(300, 200));
    ASSERT_TRUE(MoveTo(50, 20));
    EXPECT_TRUE(button.IsReportedInside());
    ASSERT_TRUE(MoveTo(300, 200));
    EXPECT_FALSE(button.IsReportedInside());

    // A child that takes the mouse: entered from outside, the button itself is never entered.
    EditableButton other {"Other", false};
    other.mBackgroundColour = juce::Colours::grey;
    other.setBounds(10, 60, 200, 24);
    root.addAndMakeVisible(other);
    juce::Component child;
    child.setBounds(150, 0, 50, 24);
    other.addAndMakeVisible(child);
    EXPECT_TRUE(other.IsWatching());
    ASSERT_TRUE(MoveTo(180, 70));
    EXPECT_TRUE(other.IsReportedInside());
    ASSERT_TRUE(MoveTo(50, 70));
    EXPECT_TRUE(other.IsReportedInside());
    ASSERT_TRUE(MoveTo(300, 200));
    EXPECT_FALSE(other.IsReportedInside());
    other.removeChildComponent(&child);
    root.removeChildComponent(&other);
}
