// The result list header: sort buttons, column titles and key menus, and what it tells its
// listeners.

#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "GeneralWidgetTestSupport.h"

#include "widgets/buttons/Button.h"
#include "widgets/lists/ResultListHeader.h"

#include <gtest/gtest.h>
#include <cstdlib>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using GeneralWidgetTest::MouseAt;

namespace
{
struct HeaderCalls : ResultListHeader::IListener
{
    void OnColumnValueChosen(int column, int value, bool flag) override
    {
        calls.push_back("chosen " + std::to_string(column) + " " + std::to_string(value) + (flag ? " true" : " false"));
    }
    void OnSortChanged(int column, int value, bool state) override
    {
        calls.push_back("sort " + std::to_string(column) + " " + std::to_string(value) + (state ? " up" : " down"));
    }
    std::vector<std::string> calls;
};

/// A header of three columns: sort buttons for 1 and 2, a key menu for 2, a title component for 3.
class HeaderFixture : public ::testing::Test
{
protected:
    HeaderFixture() : header("Results", SResultListInfos {})
    {
        header.setBounds(0, 0, 300, 40);
        auto add = [this](SmartComponent* child) {
            header.AddChildComponent(child);
            header.addAndMakeVisible(child);
            return child;
        };
        sort1 = static_cast<Button*>(add(new Button("Results Sort Button 1", 0)));
        sort2 = static_cast<Button*>(add(new Button("Results Sort Button 2", 0)));
        keys2 = static_cast<Button*>(add(new Button("Results Sel Button 2", 0)));
        title3 = add(new SmartComponent("Results Header Component 3"));
        auto& columns = header.GetColumns();
        columns.resize(3);
        columns[1].values = {"Name", "Author", "Date"};
        columns[2].title = "Bank";
        header.UpdateAfterChildrenLoading();
        header.AddHeaderListener(&listener);
    }
    void Click(SmartComponent& c) { header.onSmartComponentClicked(&c, MouseAt(c, {1.0f, 1.0f})); }

    ResultListHeader header;
    Button* sort1 = nullptr;
    Button* sort2 = nullptr;
    Button* keys2 = nullptr;
    SmartComponent* title3 = nullptr;
    HeaderCalls listener;
};
} // namespace

TEST_F(HeaderFixture, SortButtonsFlipTheActiveColumnAndActivateTheOthers)
{
    EXPECT_EQ(header.GetActiveColumn(), 0u);
    Click(*sort1);
    EXPECT_EQ(sort1->GetIconText(), ResultListHeader::kSortUpGlyph) << "the active column flips";
    Click(*sort2);
    EXPECT_EQ(header.GetActiveColumn(), 1u);
    EXPECT_EQ(sort2->GetIconText(), ResultListHeader::kSortDownGlyph) << "another column only becomes active";
    const std::vector<std::string> expected {"sort 0 0 up", "sort 1 0 down"};
    EXPECT_EQ(listener.calls, expected);
}

TEST_F(HeaderFixture, AChosenKeyRenamesTheColumnAndADismissedMenuChangesNothing)
{
    header.ApplyMenuChoice(1, 0);
    EXPECT_TRUE(listener.calls.empty());
    header.ApplyMenuChoice(1, 3);
    const std::vector<std::string> expected {"chosen 1 2 true", "sort 1 2 down"};
    EXPECT_EQ(listener.calls, expected);
    EXPECT_EQ(header.GetColumns()[1].title, "Date");
    EXPECT_EQ(header.GetActiveColumn(), 1u);
}

TEST_F(HeaderFixture, TheTitleOfAnInactiveColumnActivatesItWithItsFirstKey)
{
    Click(*title3);
    Click(*title3);
    const std::vector<std::string> expected {"chosen 2 0 true", "sort 2 0 down", "sort 2 0 up"};
    EXPECT_EQ(listener.calls, expected);
}

TEST_F(HeaderFixture, TheTitleOfAnInactiveColumnActivatesItWithTheKeyItShows)
{
    header.GetColumns()[2].values = {"Bank", "Designer"};
    header.ApplyMenuChoice(2, 2);
    Click(*sort1);
    listener.calls.clear();
    Click(*title3);
    const std::vector<std::string> expected {"chosen 2 1 true", "sort 2 1 down"};
    EXPECT_EQ(listener.calls, expected);
    EXPECT_EQ(header.GetColumns()[2].title, "Designer");
}

TEST(ResultListHeaderMenu, AKeyMenuOpensWithoutWaitingAndItsLateAnswerFindsNoHeader)
{
    // The menu opens in a window of its own on the desktop.
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display";
    Tests::IgnoreXErrors();
    juce::Component window;
    window.setBounds(0, 0, 300, 100);
    window.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    window.setVisible(true);
    auto header = std::make_unique<ResultListHeader>("Results", SResultListInfos {});
    header->setBounds(0, 0, 300, 40);
    auto* keys = new Button("Results Sel Button 1", 0);
    header->AddChildComponent(keys);
    header->addAndMakeVisible(keys);
    header->GetColumns().resize(1);
    header->GetColumns()[0].values = {"Name", "Author"};
    header->UpdateAfterChildrenLoading();
    window.addAndMakeVisible(*header);
    HeaderCalls listener;
    header->AddHeaderListener(&listener);
    // The click returns at once: the menu runs no loop of its own.
    header->onSmartComponentClicked(keys, MouseAt(*keys, {1.0f, 1.0f}));
    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus()) << "the menu is open";
    header.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_TRUE(listener.calls.empty()) << "the dismissed menu of a gone header reports nothing";
}
