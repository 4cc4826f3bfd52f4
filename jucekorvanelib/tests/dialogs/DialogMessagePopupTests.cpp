// The message popup built from its layout element: its children and default content, fitting
// to the message, the button rules, placement over the parent and the layout errors.

#include "DeclarativeUI/BuilderTestLayouts.h"
#include "DeclarativeUI/DeclarativeUITestSupport.h"

#include "dialogs/MessagePopup.h"
#include "widgets/buttons/Button.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using BuilderTest::Layout;

namespace
{
/// A popup of 300 x 120 whose message takes 40 pixels: 80 pixels of fixed part; its buttons sit
/// 35 pixels above its bottom edge.
std::string MessagePopupElement(const std::string& name = "MessagePopup", bool withMessage = true)
{
    return "<message-popup title=\"" + name + "\" x=\"50\" y=\"50\" w=\"300\" h=\"120\" hide=\"1\">"
           "<smartcomponent title=\"" + name + " Title\" x=\"10\" y=\"5\" w=\"280\" h=\"20\"/>" +
           (withMessage ? "<smartcomponent title=\"" + name + " Message\" x=\"10\" y=\"30\" w=\"280\" h=\"40\" "
                          "fontsize=\"13\" text-justify=\"tl\"/>"
                        : std::string()) +
           "<button title=\"" + name + " Buttons 1\" x=\"200\" y=\"85\" w=\"80\" h=\"25\" monostable=\"1\"/>"
           "<button title=\"" + name + " Buttons 2\" x=\"110\" y=\"85\" w=\"80\" h=\"25\" monostable=\"1\"/>"
           "</message-popup>";
}

class MessagePopupTest : public ::testing::Test
{
protected:
    MessagePopupTest() : mRoot("JUCED_VIEW_COMP")
    {
        mRoot.setSize(400, 300);
        mBuilder = std::make_unique<BuilderTest::TestBuilder>(&mPresets, &mRoot, 0);
    }
    int Build(const std::string& components)
    {
        return mBuilder->BuildUI(
            mFolder.Write("gui.xml", Layout("<components x=\"0\" y=\"0\">" + components + "</components>")));
    }
    MessagePopup* BuildPopup()
    {
        EXPECT_EQ(Build(MessagePopupElement()), 1) << mBuilder->GetLastError();
        return dynamic_cast<MessagePopup*>(mBuilder->GetShared().FindComponent("MessagePopup"));
    }
    static void Click(Button& button) { button.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)); }

    BuilderTest::TempFolder mFolder;
    BuilderTest::FakePresets mPresets;
    ViewComp mRoot;
    std::unique_ptr<BuilderTest::TestBuilder> mBuilder;
};
} // namespace

TEST_F(MessagePopupTest, ABuiltPopupIsHiddenWithTheDefaultContent)
{
    MessagePopup* popup = BuildPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(popup->GetTitleComponent()->GetText(), "Info");
    EXPECT_EQ(popup->GetMessageComponent()->GetText(), "");
    ASSERT_NE(popup->GetButton(0), nullptr);
    ASSERT_NE(popup->GetButton(1), nullptr);
    EXPECT_EQ(popup->GetButton(2), nullptr);
    EXPECT_EQ(popup->GetButton(0)->GetText(), "Ok");
    EXPECT_TRUE(popup->GetButton(0)->isVisible());
    EXPECT_FALSE(popup->GetButton(1)->isVisible());
    // An empty message is 15 % of the fixed part high; the buttons keep their distance to the bottom.
    EXPECT_EQ(popup->GetFixedHeight(), 80);
    EXPECT_EQ(popup->GetMessageComponent()->getHeight(), 12);
    EXPECT_EQ(popup->getHeight(), 92);
    EXPECT_EQ(popup->getHeight() - popup->GetButton(0)->getY(), 35);
}

TEST_F(MessagePopupTest, TheMessageSetsThePopupsHeight)
{
    MessagePopup* popup = BuildPopup();
    ASSERT_NE(popup, nullptr);
    popup->SetMessage("One line");
    const int oneLine = popup->GetMessageComponent()->getHeight();
    popup->SetMessage("Many words that cannot fit on one line of a message two hundred and eighty pixels wide, "
                      "so that the text needs several lines to be read in full.");
    const int severalLines = popup->GetMessageComponent()->getHeight();
    EXPECT_GT(oneLine, 12);
    EXPECT_GT(severalLines, 2 * (oneLine - 12));
    EXPECT_EQ(popup->getHeight(), severalLines + 80);
    EXPECT_EQ(popup->getHeight() - popup->GetButton(0)->getY(), 35);
    EXPECT_EQ(popup->GetTitleComponent()->getY(), 5);
    // A layout pass keeps the fitted geometry.
    popup->UpdateLayout();
    EXPECT_EQ(popup->GetMessageComponent()->getHeight(), severalLines);
    EXPECT_EQ(popup->getHeight() - popup->GetButton(0)->getY(), 35);
}

TEST_F(MessagePopupTest, ButtonsCloseThePopupOnlyWhenTheyCloseAndTheirCallbackAgrees)
{
    struct Case
    {
        bool answer;
        bool closes;
        bool closed;
    };
    const Case cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    MessagePopup* popup = BuildPopup();
    ASSERT_NE(popup, nullptr);
    for (const Case& c : cases)
    {
        popup->Reset();
        int calls = 0;
        popup->SetButton(1, "Retry", [&] { ++calls; return c.answer; }, true, c.closes);
        popup->Open();
        ASSERT_TRUE(popup->isVisible());
        Click(*popup->GetButton(1));
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(popup->isVisible(), !c.closed) << c.answer << c.closes;
    }
    // After a reset the "Ok" button closes it; a click on the popup itself does nothing.
    popup->Reset();
    popup->Open();
    popup->onSmartComponentClicked(popup, juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {},
                                                           0.0f, 0.0f, 0.0f, 0.0f, 0.0f, popup, popup, juce::Time(),
                                                           {}, juce::Time(), 1, false));
    EXPECT_TRUE(popup->isVisible());
    Click(*popup->GetButton(0));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_THROW(popup->SetButton(3, "", [] { return true; }, true, true), std::out_of_range);

    // A failing callback is logged; nothing leaves the click.
    popup->SetButton(0, "Ok", []() -> bool { throw std::runtime_error("broken"); }, true, true);
    popup->Open();
    EXPECT_NO_THROW(Click(*popup->GetButton(0)));
    EXPECT_TRUE(popup->isVisible());
}

// The content is being answered only while the callback of a button that closes the popup runs,
// and only until the callback gives the popup a new content; a failing callback ends it too.
TEST_F(MessagePopupTest, ItsContentIsAnsweredOnlyWhileAClosingButtonsCallbackRunsOnIt)
{
    MessagePopup* popup = BuildPopup();
    ASSERT_NE(popup, nullptr);
    struct Case
    {
        const char* what;
        bool closes;
        bool refills;
        bool answering, answeringAfterRefill;
    };
    const Case cases[] = {{"a closing button", true, false, true, true},
                          {"a button that keeps the popup", false, false, false, false},
                          {"a closing button that gives a new content", true, true, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        popup->Reset();
        std::optional<bool> during;
        std::optional<bool> afterRefill;
        popup->SetButton(1, "Go", [&] {
            during = popup->IsAnswering();
            if (c.refills)
            {
                popup->Reset();
                popup->SetTitle("Next");
            }
            afterRefill = popup->IsAnswering();
            return true;
        }, true, c.closes);
        popup->Open();
        EXPECT_FALSE(popup->IsAnswering());
        Click(*popup->GetButton(1));
        EXPECT_EQ(during, std::optional<bool>(c.answering));
        EXPECT_EQ(afterRefill, std::optional<bool>(c.answeringAfterRefill));
        EXPECT_FALSE(popup->IsAnswering());
    }
    popup->SetButton(0, "Ok", []() -> bool { throw std::runtime_error("broken"); }, true, true);
    popup->Open();
    EXPECT_NO_THROW(Click(*popup->GetButton(0)));
    EXPECT_FALSE(popup->IsAnswering());
}

TEST_F(MessagePopupTest, OpeningCentresThePopupOverItsParent)
{
    MessagePopup* popup = BuildPopup();
    ASSERT_NE(popup, nullptr);
    popup->SetMessage("Centred");
    popup->Open();
    ASSERT_NE(popup->getParentComponent(), nullptr);
    const juce::Component& parent = *popup->getParentComponent();
    EXPECT_EQ(popup->getX(), (parent.getWidth() - popup->getWidth()) / 2);
    EXPECT_EQ(popup->getY(), (parent.getHeight() - popup->getHeight()) / 2);
}

TEST_F(MessagePopupTest, LayoutErrorsNameTheRule)
{
    const std::pair<std::string, std::string> cases[] = {
        {MessagePopupElement("Notice"), "Popup title must have the format \"<some optional string> MessagePopup\""},
        {MessagePopupElement("Error MessagePopup", false), "Missing mandatory component in IMessagePopup"},
    };
    for (const auto& [element, error] : cases)
    {
        EXPECT_EQ(Build(element), 0) << error;
        EXPECT_NE(mBuilder->GetLastError().find(error), std::string::npos) << mBuilder->GetLastError();
    }
}
