// The search bar's pause before announcing a search, and the filled lists bound to a filter
// controller: names, selection and availability from the controller, the keyboard highlight,
// collapsing, adding a typed name and the lists with images.

#include "DeclarativeUITestSupport.h"

#include "PresetBrowser/EditableButton.h"
#include "PresetBrowser/SmartFilledComponent.h"
#include "PresetBrowser/SmartFilledController.h"
#include "PresetBrowser/SmartSearchBar.h"

#include <gtest/gtest.h>

#include <boost/any.hpp>

#include <filesystem>
#include <fstream>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;

namespace
{
class SearchBarTest : public ::testing::Test
{
protected:
    SearchBarTest()
    {
        Tests::EnsureJuce();
        bar.setSize(200, 24);
        Connect<IntSignal>("IsEmpty");
        Connect<VoidSignal>("SearchChanged");
        Connect<StringSignal>("SearchChangedString");
    }
    template <typename Signal>
    void Connect(const std::string& name)
    {
        SignalInfo info;
        ASSERT_TRUE(bar.GetSignal(name, info)) << name;
        connections.emplace_back(boost::any_cast<Signal*>(info.value)->connect([this, name](auto... values) {
            std::string line = name;
            ((line += " " + Text(values)), ...);
            told.push_back(line);
        }));
    }
    static std::string Text(int value) { return std::to_string(value); }
    static std::string Text(const std::string& value) { return value; }
    /// Types like a user: the editor tells the bar of each change.
    void Type(const std::string& text)
    {
        for (const char c : text)
        {
            bar.GetEditor().insertTextAtCaret(juce::String::charToString(static_cast<juce::juce_wchar>(c)));
            bar.textEditorTextChanged(bar.GetEditor());
        }
    }

    SmartSearchBar bar {"Search", [] {
                            TextBox::STextBoxAttribute attributes;
                            attributes.mEditable = true;
                            return attributes;
                        }()};
    std::vector<std::string> told;
    std::vector<boost::signals2::scoped_connection> connections;
};

SimpleFilledComponent::SFilledComponentData BoundListData()
{
    SimpleFilledComponent::SFilledComponentData data;
    data.elemByRow = 3;
    data.padding = 10;
    data.itemHeight = 20;
    return data;
}

class BoundListTest : public ::testing::Test
{
protected:
    BoundListTest()
    {
        Tests::EnsureJuce();
        controller.mItems = {"Bass", "Keys", "Lead", "Pad"};
        controller.mAvailableItems = {"Bass", "Lead", "Pad"};
        controller.mMultiSelection = true;
    }
    template <typename List>
    void Bind(List& list)
    {
        list.setSize(300, 20);
        list.mController = &controller;
        controller.AddView(&list);
        controller.UpdateViews();
    }
    void Press(SimpleFilledComponent& list, std::size_t index)
    {
        EditableButton* item = list.GetItem(index);
        item->mouseDown(Tests::MouseEventOn(*item));
    }

    SmartFilledController controller;
};
} // namespace

TEST_F(SearchBarTest, TheSearchIsAnnouncedOnceTypingPauses)
{
    Type("pad");
    EXPECT_EQ(told, (std::vector<std::string> {"IsEmpty 0", "IsEmpty 0", "IsEmpty 0"}));
    EXPECT_TRUE(bar.isTimerRunning(SmartSearchBar::kSearchTimer));
    EXPECT_EQ(bar.getTimerInterval(SmartSearchBar::kSearchTimer), 400);
    told.clear();
    bar.timerCallback(SmartSearchBar::kSearchTimer);
    EXPECT_EQ(told, (std::vector<std::string> {"SearchChanged", "SearchChangedString pad"}));
    EXPECT_FALSE(bar.isTimerRunning(SmartSearchBar::kSearchTimer)) << "one announcement per pause";

    // Deleting the last characters tells "empty" at once and the empty search after the pause.
    told.clear();
    bar.GetEditor().setText("", false);
    bar.textEditorTextChanged(bar.GetEditor());
    EXPECT_EQ(told, std::vector<std::string> {"IsEmpty 1"});
    bar.timerCallback(SmartSearchBar::kSearchTimer);
    EXPECT_EQ(told.back(), "SearchChangedString ");

    // Clearing an empty field still announces the empty search.
    told.clear();
    Tests::CallSlot(bar, "ClearSearchBar");
    EXPECT_EQ(told, std::vector<std::string> {"IsEmpty 1"});
    EXPECT_TRUE(bar.isTimerRunning(SmartSearchBar::kSearchTimer));
}

TEST_F(SearchBarTest, AChangeTheEditorTellsAfterThePauseIsAnnouncedOnce)
{
    Type("d");
    // The last character deleted just before the pause ends; the editor's notice comes after it.
    bar.GetEditor().setText("", false);
    told.clear();
    bar.timerCallback(SmartSearchBar::kSearchTimer);
    EXPECT_EQ(told, (std::vector<std::string> {"IsEmpty 1", "SearchChanged", "SearchChangedString "}))
        << "the search is the text the editor holds";
    told.clear();
    bar.textEditorTextChanged(bar.GetEditor());
    EXPECT_TRUE(told.empty());
    EXPECT_FALSE(bar.isTimerRunning(SmartSearchBar::kSearchTimer)) << "no second announcement of the same search";
}

TEST_F(SearchBarTest, TypedSearchesKeepTwentyFileNameCharacters)
{
    bar.GetEditor().insertTextAtCaret("bass/lead*pad");
    EXPECT_EQ(bar.GetEditor().getText(), "bassleadpad");
    bar.GetEditor().insertTextAtCaret("0123456789abc");
    EXPECT_EQ(bar.GetEditor().getText().length(), 20);
}

TEST_F(BoundListTest, NamesSelectionAndAvailabilityComeFromTheController)
{
    SmartFilledComponent list("Types", BoundListData());
    Bind(list);
    ASSERT_EQ(list.GetCount(), 4u);
    EXPECT_EQ(list.GetNames(), controller.mItems);
    EXPECT_FALSE(list.GetItem(1)->isEnabled()) << "Keys is not available";
    EXPECT_TRUE(list.GetItem(0)->isEnabled());

    Press(list, 2);
    EXPECT_EQ(controller.mSelectedItems, std::set<std::string> {"Lead"});
    EXPECT_TRUE(list.GetItem(2)->GetToggleState());
    EXPECT_EQ(list.GetSelectedNames(), std::vector<std::string> {"Lead"});
    Press(list, 2);
    EXPECT_TRUE(controller.mSelectedItems.empty()) << "a second press toggles it off";

    list.SetNamesSelected({"Bass", "Pad"}, false, false);
    EXPECT_EQ(controller.mSelectedItems, (std::set<std::string> {"Bass", "Pad"}));
    list.ClearSelection(false);
    EXPECT_TRUE(controller.mSelectedItems.empty());

    // The keyboard highlight: white at 40 % without "item-hover-color".
    controller.SetHighlightedIndex(3, 1.0f);
    EXPECT_EQ(list.GetItemBackgroundColour(3, false), juce::Colour(0x66FFFFFFu));
    EXPECT_EQ(list.GetHighlightedIndex(), 3);

    // Collapsed with a selection: only the selected names stay.
    list.SetNamesSelected({"Pad"}, false, false);
    controller.SetExpanded(false);
    EXPECT_FALSE(list.GetItem(0)->isVisible());
    EXPECT_TRUE(list.GetItem(3)->isVisible());
    controller.SetExpanded(true);
    EXPECT_TRUE(list.GetItem(0)->isVisible());
}

TEST_F(BoundListTest, AnEditedLastItemAddsTheTypedNameToTheController)
{
    controller.mItems.push_back(" + ");
    controller.mAvailableItems.insert(" + ");
    auto flow = BoundListData();
    flow.elemByRow = 0;
    EditableSmartFilledComponent list("Tags", flow);
    Bind(list);
    EditableButton* plus = list.GetItem(4);
    ASSERT_EQ(plus->GetFullText(), " + ");
    EXPECT_TRUE(plus->IsEditable());

    // Opening the editor widens the item; closing it empty gives " + " back.
    plus->SetToggleState(true);
    EXPECT_EQ(plus->getWidth(), list.mEditWidth);
    plus->SetText("");
    plus->SetToggleState(false);
    EXPECT_EQ(plus->GetFullText(), " + ");
    EXPECT_EQ(plus->getWidth(), 2 * plus->getHeight()) << "back to the narrow item of the flow";
    EXPECT_EQ(controller.mItems.size(), 5u) << "nothing added";

    plus->SetToggleState(true);
    plus->SetText("Dark");
    plus->SetToggleState(false);
    ASSERT_EQ(controller.mItems.size(), 6u);
    EXPECT_EQ(controller.mItems.back(), "Dark");
    EXPECT_EQ(controller.mSelectedItems.count("Dark"), 1u);
    EXPECT_EQ(controller.mAvailableItems.count("Dark"), 1u);
}

TEST_F(BoundListTest, AnIconListShowsExistingImagesAtTheirAspectRatio)
{
    const auto folder = std::filesystem::temp_directory_path() / "qnx-icon-list";
    std::filesystem::create_directories(folder);
    const std::string present = (folder / "wide.png").string();
    {
        juce::Image image(juce::Image::ARGB, 40, 10, true);
        juce::FileOutputStream out(juce::File(juce::String::fromUTF8(present.c_str())));
        out.setPosition(0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream(image, out);
    }
    const std::string missing = (folder / "missing.png").string();
    controller.mItems = {present, missing};
    controller.mAvailableItems = {present, missing};
    SmartFilledIcon list("Icons", BoundListData());
    Bind(list);
    EXPECT_EQ(list.GetItem(0)->GetImagePathOf("bg-image"), present);
    EXPECT_EQ(list.GetItem(0)->getWidth(), 4 * list.GetItem(0)->getHeight());
    EXPECT_TRUE(list.GetItem(1)->GetImagePathOf("bg-image").empty());
    std::filesystem::remove_all(folder);
}
