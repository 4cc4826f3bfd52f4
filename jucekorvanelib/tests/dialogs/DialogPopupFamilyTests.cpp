// The popups built on the message popup (checkbox, details, re-opening callbacks, progress bar,
// text input, pack choice), the popups helper, and the dialogs in windows of their own.

#include "DeclarativeUI/BuilderTestLayouts.h"
#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "support/PopupTestElements.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "dialogs/BrowserComboboxMessagePopup.h"
#include "dialogs/MessagePopup.h"
#include "dialogs/OkCancelDialog.h"
#include "dialogs/PopupsHelper.h"
#include "dialogs/ProgressBarPopup.h"
#include "dialogs/TextInputPopup.h"
#include "widgets/buttons/Button.h"
#include "widgets/indicators/ProgressBar.h"
#include "widgets/text/TextBox.h"

#include <gtest/gtest.h>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using BuilderTest::Layout;

namespace
{
/// The children of a message-type popup called `name`, 300 x 120 with a 40-pixel message.
std::string FamilyPopupChildren(const std::string& name, const std::string& body = "", bool checkbox = false)
{
    return "<smartcomponent title=\"" + name + " Title\" x=\"10\" y=\"5\" w=\"280\" h=\"20\"/>"
           "<smartcomponent title=\"" + name + " Message\" x=\"10\" y=\"30\" w=\"280\" h=\"40\" fontsize=\"13\"/>" +
           body +
           (checkbox ? "<button title=\"" + name + " Checkbox\" x=\"10\" y=\"72\" w=\"10\" h=\"10\"/>"
                       "<smartcomponent title=\"" + name + " Checkbox Text\" x=\"25\" y=\"72\" w=\"100\" h=\"10\"/>"
                     : std::string()) +
           "<button title=\"" + name + " Buttons 1\" x=\"200\" y=\"85\" w=\"80\" h=\"25\" monostable=\"1\"/>"
           "<button title=\"" + name + " Buttons 2\" x=\"110\" y=\"85\" w=\"80\" h=\"25\" monostable=\"1\"/>"
           "<button title=\"" + name + " Buttons 3\" x=\"20\" y=\"85\" w=\"80\" h=\"25\" monostable=\"1\"/>";
}

std::string FamilyPopup(const std::string& element, const std::string& name, const std::string& body = "",
                  bool checkbox = false)
{
    return "<" + element + " title=\"" + name + "\" x=\"50\" y=\"50\" w=\"300\" h=\"120\" hide=\"1\">" +
           FamilyPopupChildren(name, body, checkbox) + "</" + element + ">";
}

class PopupFamilyTest : public ::testing::Test
{
protected:
    PopupFamilyTest() : mRoot("JUCED_VIEW_COMP")
    {
        PopupTest::RegisterElements();
        mRoot.setSize(600, 500);
        mBuilder = std::make_unique<BuilderTest::TestBuilder>(&mPresets, &mRoot, 0);
    }
    int Build(const std::string& components)
    {
        return mBuilder->BuildUI(
            mFolder.Write("gui.xml", Layout("<components x=\"0\" y=\"0\">" + components + "</components>")));
    }
    /// The family's message popup, built and found by `helper`; null when either fails.
    MessagePopup* BuildMessagePopup(PopupsHelper& helper)
    {
        if (Build(FamilyPopup("message-popup", "MessagePopup")) != 1)
            return nullptr;
        helper.FindPopups(&mRoot);
        return helper.mMessagePopup;
    }
    template <typename T>
    T* Find(const std::string& name)
    {
        return dynamic_cast<T*>(mBuilder->GetShared().FindComponent(name));
    }
    static void Click(Button& button) { button.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)); }
    static void RunMessages(int ms = 50) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

    BuilderTest::TempFolder mFolder;
    BuilderTest::FakePresets mPresets;
    ViewComp mRoot;
    std::unique_ptr<BuilderTest::TestBuilder> mBuilder;
};
} // namespace

TEST_F(PopupFamilyTest, ACallbackThatReopensThePopupWithANewMessageKeepsItOpen)
{
    ASSERT_EQ(Build(FamilyPopup("message-popup", "MessagePopup")), 1) << mBuilder->GetLastError();
    auto* popup = Find<MessagePopup>("MessagePopup");
    ASSERT_NE(popup, nullptr);
    PopupsHelper helper;
    helper.FindPopups(&mRoot);
    ASSERT_EQ(helper.mMessagePopup, popup);

    // "Retry" starts the transfer again, which fails at once: the new message must stay.
    popup->Reset();
    popup->SetMessage("Sending project...");
    popup->SetButton(1, "Retry", [&] {
        helper.OpenMessagePopup("Error", "Sending project aborted", false);
        return true;
    }, true, true);
    popup->Open();
    Click(*popup->GetButton(1));
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->GetMessageComponent()->GetText(), "Sending project aborted");
    EXPECT_EQ(popup->GetTitleComponent()->GetText(), "Error");
    // Its own "Ok" then closes it.
    Click(*popup->GetButton(0));
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(PopupFamilyTest, TheCheckboxCallbackRunsForItsTriggerButtonsWhileTicked)
{
    ASSERT_EQ(Build(FamilyPopup("message-popup", "MessagePopup", "", true)), 1) << mBuilder->GetLastError();
    auto* popup = Find<MessagePopup>("MessagePopup");
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->GetCheckbox(), nullptr);
    EXPECT_FALSE(popup->GetCheckbox()->isVisible());
    struct Case
    {
        bool ticked;
        int button;
        bool runs;
    };
    for (const Case& c : {Case {true, 0, true}, Case {true, 1, false}, Case {false, 0, false}})
    {
        popup->Reset();
        std::vector<std::string> order;
        popup->SetButton(0, "Ok", [&] { order.push_back("button"); return true; }, true, true);
        popup->SetButton(1, "Cancel", [&] { order.push_back("button"); return true; }, true, true);
        popup->SetCheckbox("Don't ask again", [&] {
            order.push_back(popup->isVisible() ? "checkbox-open" : "checkbox-closed");
            return true;
        }, {0}, c.ticked);
        EXPECT_TRUE(popup->GetCheckbox()->isVisible());
        EXPECT_EQ(popup->GetCheckboxText()->GetText(), "Don't ask again");
        popup->Open();
        Click(*popup->GetButton(c.button));
        const std::vector<std::string> expected =
            c.runs ? std::vector<std::string> {"button", "checkbox-open"} : std::vector<std::string> {"button"};
        EXPECT_EQ(order, expected) << c.ticked << c.button;
        EXPECT_FALSE(popup->isVisible());
    }
    popup->Reset();
    EXPECT_FALSE(popup->IsCheckboxShown());
    EXPECT_FALSE(popup->GetCheckbox()->isVisible());
}

TEST_F(PopupFamilyTest, DetailsUnfoldBelowTheMessageAndFoldBack)
{
    ASSERT_EQ(Build(FamilyPopup("message-popup", "MessagePopup",
                          "<smartcomponent title=\"MessagePopup_Message_Details\" x=\"10\" y=\"80\" w=\"280\" "
                          "h=\"1\" fontsize=\"12\"/>")),
              1)
        << mBuilder->GetLastError();
    auto* popup = Find<MessagePopup>("MessagePopup");
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->GetDetails(), nullptr);
    popup->SetMessage("Loading the preset failed.");
    const int height = popup->getHeight();
    const int buttonY = popup->GetButton(0)->getY();
    popup->ShowDetails(true);
    EXPECT_TRUE(popup->GetDetails()->isVisible());
    EXPECT_EQ(popup->getHeight(), height + 200);
    EXPECT_EQ(popup->GetDetails()->getHeight(), 200);
    EXPECT_EQ(popup->GetButton(0)->getY(), buttonY + 200);
    EXPECT_EQ(popup->GetButton(2)->getY(), buttonY + 200);
    popup->ShowDetails(false);
    EXPECT_FALSE(popup->GetDetails()->isVisible());
    EXPECT_EQ(popup->getHeight(), height);
    EXPECT_EQ(popup->GetButton(0)->getY(), buttonY);
    // A reset folds nothing that is folded: the new message's geometry stays.
    popup->Reset();
    popup->SetMessage("Short");
    const int fitted = popup->getHeight();
    popup->Reset();
    popup->SetMessage("Short");
    EXPECT_EQ(popup->getHeight(), fitted);
}

TEST_F(PopupFamilyTest, AnOpenMessagePopupDarkensItsParentAndGivesTheFocusBack)
{
    ASSERT_EQ(Build("<button title=\"Load\" x=\"0\" y=\"0\" w=\"50\" h=\"20\"/>" + FamilyPopup("message-popup", "MessagePopup")),
              1)
        << mBuilder->GetLastError();
    auto* popup = Find<MessagePopup>("MessagePopup");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetFlags(), ATopLevelComponent::kDarkenParent | ATopLevelComponent::kCentreInParent);
    popup->SetMessage("Broken preset");
    popup->Open();
    EXPECT_TRUE(popup->GetTransparentPanel().isVisible());
    EXPECT_EQ(popup->getX(), (popup->getParentComponent()->getWidth() - popup->getWidth()) / 2);
    Click(*popup->GetButton(0));
    EXPECT_FALSE(popup->GetTransparentPanel().isVisible());
}

TEST_F(PopupFamilyTest, TheProgressBarPopupNeedsAStatusBarAndCancels)
{
    const std::pair<std::string, std::string> refused[] = {
        {"", "Missing mandatory ProgressBar in ProgressBarPopup"},
        {"<smartcomponent title=\"ProgressBarPopup ProgressBar\" x=\"10\" y=\"72\" w=\"280\" h=\"8\"/>",
         "Missing mandatory ProgressBar in ProgressBarPopup"},
    };
    for (const auto& [body, error] : refused)
    {
        EXPECT_EQ(Build(FamilyPopup("progressbar-popup", "ProgressBarPopup", body)), 0);
        EXPECT_NE(mBuilder->GetLastError().find(error), std::string::npos) << mBuilder->GetLastError();
    }
    // Found at any depth.
    ASSERT_EQ(Build(FamilyPopup("progressbar-popup", "Librarian ProgressBarPopup",
                          "<smartcomponent title=\"Frame\" x=\"10\" y=\"72\" w=\"280\" h=\"10\">"
                          "<test-progressbar title=\"Librarian ProgressBarPopup ProgressBar\" x=\"0\" y=\"0\" "
                          "w=\"280\" h=\"8\"/></smartcomponent>")),
              1)
        << mBuilder->GetLastError();
    auto* popup = Find<ProgressBarPopup>("Librarian ProgressBarPopup");
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->GetProgressBar(), nullptr);
    EXPECT_EQ(popup->GetButton(0)->GetText(), "Cancel");
    int cancels = 0;
    popup->SetCancelCallback([&] { ++cancels; });
    for (int round = 1; round <= 2; ++round)
    {
        popup->Open();
        EXPECT_FALSE(popup->IsCancelled());
        // A click on the darkened panel beside it does nothing.
        popup->onSmartComponentClicked(&popup->GetTransparentPanel(), {juce::Desktop::getInstance().getMainMouseSource(),
                                                                        {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, popup,
                                                                        popup, juce::Time(), {}, juce::Time(), 1, false});
        EXPECT_TRUE(popup->isVisible());
        Click(*popup->GetButton(0));
        EXPECT_TRUE(popup->IsCancelled());
        EXPECT_EQ(cancels, round);
        EXPECT_FALSE(popup->isVisible());
    }

    PopupsHelper helper;
    helper.mProgressBarPopupPrefix = "Librarian ";
    Tests::LogCapture log;
    helper.FindPopups(&mRoot);
    EXPECT_EQ(helper.mProgressBarPopup, popup);
    EXPECT_EQ(helper.mMessagePopup, nullptr);
    EXPECT_TRUE(log.Contains("Mandatory component MessagePopup not found"));
    EXPECT_TRUE(log.Contains("Mandatory component TextInputPopup not found"));
    // Without a message popup, showing a message does nothing.
    EXPECT_NO_THROW(helper.OpenMessagePopup("Title", "Text", false));
}

TEST_F(PopupFamilyTest, TheHelperShowsWaitNoticesWithoutAButton)
{
    PopupsHelper helper;
    MessagePopup* found = BuildMessagePopup(helper);
    ASSERT_NE(found, nullptr) << mBuilder->GetLastError();
    MessagePopup& popup = *found;
    helper.OpenMessagePopup("Librarian", "Receiving the bank...", true);
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.GetMessageComponent()->GetText(), "Receiving the bank...");
    for (int i = 0; i < MessagePopup::kButtonCount; ++i)
        EXPECT_FALSE(popup.GetButton(i)->isVisible()) << i;
    helper.OpenMessagePopup("Librarian", "Done", false);
    EXPECT_TRUE(popup.GetButton(0)->isVisible());
    EXPECT_EQ(popup.GetButton(0)->GetText(), "Ok");
}

TEST_F(PopupFamilyTest, EscapeClosesANoticeWithOnlyOkButNeitherAWaitNorTheQuestionShownNext)
{
    PopupsHelper helper;
    MessagePopup* found = BuildMessagePopup(helper);
    ASSERT_NE(found, nullptr) << mBuilder->GetLastError();
    MessagePopup& popup = *found;
    const juce::KeyPress escape(juce::KeyPress::escapeKey);

    helper.OpenMessagePopup("Missing information", "Please fill in the Sound Designer", false);
    ASSERT_TRUE(popup.isVisible());
    popup.keyPressed(escape);
    EXPECT_FALSE(popup.isVisible());

    // A wait notice closes when its work ends, not on a key.
    helper.OpenMessagePopup("Librarian", "Receiving the bank...", true);
    popup.keyPressed(escape);
    EXPECT_TRUE(popup.isVisible());

    // A question opened after a notice waits for its answer.
    helper.OpenMessagePopup("Error", "Sending project aborted", false);
    popup.Reset();
    popup.SetTitle("Overwrite?");
    popup.SetButton(0, "Yes", [] { return true; }, true, true);
    popup.SetButton(1, "No", [] { return true; }, true, true);
    popup.Open();
    popup.keyPressed(escape);
    EXPECT_TRUE(popup.isVisible());
    popup.Close();
}

TEST_F(PopupFamilyTest, TheTextInputPopupRefusesNamesThatAreNotNamesAndHandsOverGoodOnes)
{
    ASSERT_EQ(Build(FamilyPopup("text-input-popup", "TextInputPopup",
                          "<test-textentry title=\"TextInputPopup Text Entry\" x=\"10\" y=\"72\" w=\"280\" h=\"12\"/>")),
              1)
        << mBuilder->GetLastError();
    auto* popup = Find<TextInputPopup>("TextInputPopup");
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->GetEditor(), nullptr);
    std::vector<std::string> received;
    const auto setup = [&](const std::string& text) {
        popup->Setup([&](const std::string& name) { received.push_back(name); return true; }, text, "New Project", "",
                     32);
        popup->Open();
    };
    for (const char* refused : {"a/b", "..", ".", "name.", ".hidden", "   ", "CON"})
    {
        setup(refused);
        Click(*popup->GetButton(0));
        EXPECT_TRUE(popup->isVisible()) << refused;
        popup->Close();
    }
    EXPECT_TRUE(received.empty());
    // "Ok" trims the blanks, Return hands the text as typed (here refused for its blanks).
    setup("  My Project  ");
    Click(*popup->GetButton(0));
    EXPECT_FALSE(popup->isVisible());
    setup("  My Project  ");
    popup->ConfirmAsTyped();
    EXPECT_TRUE(popup->isVisible());
    popup->GetEditor()->setText("My Project 2", false);
    popup->ConfirmAsTyped();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(received, (std::vector<std::string> {"My Project", "My Project 2"}));

    // Typing is limited to the allowed characters and the length.
    setup("");
    popup->GetEditor()->setReadOnly(false);
    popup->GetEditor()->insertTextAtCaret("ab/c:d*e");
    EXPECT_EQ(popup->GetEditor()->getText(), "abcde");
    popup->GetEditor()->insertTextAtCaret(std::string(40, 'x'));
    EXPECT_EQ(popup->GetEditor()->getText().length(), 32);
    popup->Close();
}

TEST_F(PopupFamilyTest, TheTextBoxIsEditableAsItOpensAndNotAfterClosing)
{
    ASSERT_EQ(Build(FamilyPopup("text-input-popup", "Bank TextInputPopup",
                          "<test-textentry title=\"Bank TextInputPopup Text Entry\" x=\"10\" y=\"72\" w=\"280\" "
                          "h=\"12\"/>")),
              1)
        << mBuilder->GetLastError();
    auto* popup = Find<TextInputPopup>("Bank TextInputPopup");
    ASSERT_NE(popup, nullptr);
    int cancels = 0;
    popup->SetCancelCallback([&] { ++cancels; });
    popup->Setup([](const std::string&) { return true; }, "New bank", "New bank", "", 256);
    popup->Open();
    EXPECT_FALSE(popup->GetEditor()->isReadOnly());
    popup->Close();
    RunMessages(700);
    EXPECT_TRUE(popup->GetEditor()->isReadOnly());
    popup->Open();
    EXPECT_FALSE(popup->GetEditor()->isReadOnly());
    // Setup cleared the cancel function.
    Click(*popup->GetButton(1));
    EXPECT_EQ(cancels, 0);
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(PopupFamilyTest, ThePackChoiceFallsBackToTheDefaultTextAndClosesOnPlainEscape)
{
    const std::string selector = "<test-textentry title=\"BrowserComboboxMessagePopup Save Pack Selector\" x=\"10\" "
                                 "y=\"72\" w=\"280\" h=\"12\"/>";
    EXPECT_EQ(Build(FamilyPopup("combobox-popup", "BrowserComboboxMessagePopup")), 0);
    EXPECT_NE(mBuilder->GetLastError().find("Missing mandatory BrowserCombobox in BrowserComboboxMessagePopup"),
              std::string::npos);
    ASSERT_EQ(Build(FamilyPopup("combobox-popup", "BrowserComboboxMessagePopup", selector)), 1) << mBuilder->GetLastError();
    auto* popup = Find<BrowserComboboxMessagePopup>("BrowserComboboxMessagePopup");
    ASSERT_NE(popup, nullptr);
    std::vector<std::string> chosen;
    popup->SetDefaultText("User");
    popup->SetOkCallback([&](const std::string& text) { chosen.push_back(text); });
    popup->Open();
    Click(*popup->GetButton(0));
    EXPECT_FALSE(popup->isVisible());
    popup->Open();
    popup->GetEditor()->setText("Pads", false);
    popup->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_FALSE(popup->isVisible());
    popup->Open();
    popup->GetEditor()->setText("..", false);
    Click(*popup->GetButton(0));
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(chosen, (std::vector<std::string> {"User", "Pads"}));

    popup->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_TRUE(popup->isVisible());
    popup->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_FALSE(popup->isVisible());
}

namespace
{
class DialogTest : public PopupFamilyTest
{
protected:
    DialogTest() { Tests::IgnoreXErrors(); }
};
} // namespace

TEST_F(DialogTest, TheButtonRowShrinksToFitAndFieldsStackBelowTheDescription)
{
    KorvaneDialog dialog("Curve", 200, 150, nullptr, false);
    for (const char* text : {"A", "B", "C"})
        dialog.AddButton(text, nullptr);
    for (int i = 0; i < 3; ++i)
    {
        const juce::Rectangle<int> bounds = dialog.GetBottomButton(i)->getBounds();
        EXPECT_EQ(bounds.getWidth(), 46) << i;
        EXPECT_EQ(bounds.getX(), 200 - (3 - i) * 66) << i;
        EXPECT_EQ(bounds.getY(), 150 - 32 + 5) << i;
        EXPECT_EQ(bounds.getHeight(), 22) << i;
    }
    dialog.SetDescription("Name the curve", 40);
    dialog.AddTextEditor("first", "First", "one", 20, 16, nullptr, false);
    dialog.AddTextEditor("second", "Second", "two", 20, 16, nullptr, false);
    EXPECT_EQ(dialog.GetTextField(0)->getY(), 5 + 40 + 5);
    EXPECT_EQ(dialog.GetTextField(1)->getY(), 5 + 40 + 5 + 20 + 5);
    EXPECT_EQ(dialog.GetTextField(0)->getWidth(), 0);
    Tests::LogCapture log;
    EXPECT_EQ(dialog.GetAttributeValue("first"), "");
    EXPECT_TRUE(log.Contains("Attribute first not found for dialog Curve"));
    dialog.CollectValues();
    EXPECT_EQ(dialog.GetAttributeValue("second"), "two");
}

TEST_F(DialogTest, AModalRunEndsWithTheButtonWhoseCallbackAgreesAndCallsBackLater)
{
    auto dialog = std::make_unique<OkCancelDialog>("Save curve", "Name of the curve",
                                                   [](KorvaneDialog&) { return true; });
    dialog->AddTextField("name", "Name", "");
    // The extra button is hidden but keeps its place.
    EXPECT_FALSE(dialog->GetBottomButton(0)->isVisible());
    EXPECT_EQ(dialog->GetBottomButton(1)->getX(), 400);
    EXPECT_EQ(dialog->GetBottomButton(2)->getX(), 500);

    std::vector<int> results;
    dialog->RunModal([&](int result) { results.push_back(result); });
    ASSERT_NE(dialog->GetWindow(), nullptr);
    EXPECT_TRUE(dialog->GetWindow()->isCurrentlyModal());
    // "Ok" with an empty name: red message, "Ok" disabled, still open.
    dialog->GetBottomButton(OkCancelDialog::kOkButton)->triggerClick();
    RunMessages();
    EXPECT_EQ(dialog->GetDescriptionLabel().getText(), "Please enter a name for this config");
    EXPECT_FALSE(dialog->GetBottomButton(OkCancelDialog::kOkButton)->isEnabled());
    EXPECT_TRUE(results.empty());
    for (const char* refused : {"a/b", "..", "curve."})
    {
        dialog->GetTextField(0)->setText(refused, true);
        RunMessages();
        EXPECT_TRUE(dialog->GetBottomButton(OkCancelDialog::kOkButton)->isEnabled());
        dialog->GetBottomButton(OkCancelDialog::kOkButton)->triggerClick();
        RunMessages();
        EXPECT_FALSE(dialog->GetBottomButton(OkCancelDialog::kOkButton)->isEnabled()) << refused;
        EXPECT_TRUE(results.empty()) << refused;
    }
    dialog->GetTextField(0)->setText("Soft curve (2)", true);
    dialog->GetBottomButton(OkCancelDialog::kOkButton)->triggerClick();
    RunMessages();
    EXPECT_EQ(results, std::vector<int> {2});
    EXPECT_EQ(dialog->GetWindow(), nullptr);
    EXPECT_EQ(dialog->GetAttributeValue("name"), "Soft curve (2)");

    // The window's close button ends the run with -1.
    dialog->RunModal([&](int result) { results.push_back(result); });
    dialog->GetWindow()->closeButtonPressed();
    RunMessages();
    EXPECT_EQ(results, (std::vector<int> {2, -1}));

    // A dialog that goes while its run is open calls nothing back.
    dialog->RunModal([&](int result) { results.push_back(result); });
    dialog.reset();
    RunMessages();
    EXPECT_EQ(results.size(), 2u);
}

TEST_F(DialogTest, ALayoutDialogCoversItsParentWhileOpenAndANonModalOneStaysOpenOnButtons)
{
    EXPECT_EQ(Build("<dialog title=\"Settings\" x=\"0\" y=\"0\" w=\"300\" h=\"200\"/>"), 0);
    EXPECT_NE(mBuilder->GetLastError().find("Attribute (window-title) required not defined"), std::string::npos);
    ASSERT_EQ(Build("<dialog title=\"Settings\" window-title=\"Tutorial\" modal=\"false\" darkening-parent=\"true\" "
                    "x=\"0\" y=\"0\" w=\"300\" h=\"200\" hide=\"1\"/>"),
              1)
        << mBuilder->GetLastError();
    auto* dialog = Find<KorvaneDialog>("Settings");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetTitle(), "Tutorial");
    EXPECT_FALSE(dialog->IsModal());
    int clicks = 0;
    dialog->AddButton("Apply", [&](KorvaneDialog&) { ++clicks; return true; });
    dialog->Open();
    ASSERT_NE(dialog->GetWindow(), nullptr);
    EXPECT_TRUE(dialog->GetTransparentPanel().isVisible());
    EXPECT_EQ(dialog->GetTransparentPanel().mBackgroundColour, juce::Colour(0x80000000));
    dialog->GetBottomButton(0)->triggerClick();
    RunMessages();
    EXPECT_EQ(clicks, 1);
    EXPECT_NE(dialog->GetWindow(), nullptr);
    dialog->Close();
    EXPECT_NE(dialog->GetWindow(), nullptr);
    RunMessages();
    EXPECT_EQ(dialog->GetWindow(), nullptr);
    EXPECT_FALSE(dialog->GetTransparentPanel().isVisible());
}

TEST_F(PopupFamilyTest, WithTheTextBoxReturnConfirmsOnceAndTheRestrictionHolds)
{
    ASSERT_EQ(Build(FamilyPopup("text-input-popup", "TextInputPopup",
                                "<textbox title=\"TextInputPopup Text Entry\" x=\"10\" y=\"72\" w=\"280\" h=\"12\" "
                                "editable=\"1\"/>")),
              1)
        << mBuilder->GetLastError();
    auto* popup = Find<TextInputPopup>("TextInputPopup");
    ASSERT_NE(popup, nullptr);
    auto* box = dynamic_cast<TextBox*>(popup->GetTextBox());
    ASSERT_NE(box, nullptr);
    std::vector<std::string> received;
    popup->Setup([&](const std::string& name) { received.push_back(name); return true; }, "New bank", "New bank", "",
                 24);
    EXPECT_EQ(box->GetEditor().getText(), "New bank");
    popup->Open();
    box->GetEditor().setText("", false);
    box->GetEditor().insertTextAtCaret("..");
    box->textEditorReturnKeyPressed(box->GetEditor());
    EXPECT_TRUE(popup->isVisible());
    box->GetEditor().setText("", false);
    box->GetEditor().insertTextAtCaret("Bank/A:" + std::string(30, 'x'));
    EXPECT_EQ(box->GetEditor().getText(), "BankA" + juce::String(std::string(19, 'x')));
    box->textEditorReturnKeyPressed(box->GetEditor());
    EXPECT_EQ(received, std::vector<std::string> {"BankA" + std::string(19, 'x')});
    EXPECT_FALSE(popup->isVisible());
}
