// The search bar's pause before announcing a search, and the filled lists bound to a filter
// controller: names, selection and availability from the controller, the keyboard highlight,
// collapsing, adding a typed name and the lists with images.

#include "DeclarativeUI/DeclarativeUITestSupport.h"

#include "PresetBrowser/filters/EditableButton.h"
#include "PresetBrowser/filters/SmartFilledComponent.h"
#include "PresetBrowser/filters/SmartFilledController.h"
#include "PresetBrowser/panel/SmartSearchBar.h"

#include <gtest/gtest.h>

#include <boost/any.hpp>

#include <filesystem>
#include <functional>
#include <fstream>
#include <set>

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

namespace
{
/// A bound list of four columns (rows 30 px apart) shown in a viewport of four rows, its names,
/// selection and availability the controller's: the list keeps components for the rows in view
/// and a view's height each side, and the controller's every change refills it.
class BoundListInAViewport : public BoundListTest
{
protected:
    static constexpr int kRowStep = 30;
    /// At most: the rows of the view and of a view each side, a row cut at each edge, and the
    /// item with the keyboard focus.
    static constexpr std::size_t kMostComponents = 4 * (3 * 4 + 2) + 1;

    BoundListInAViewport()
    {
        auto data = BoundListData();
        data.elemByRow = 4;
        mList = std::make_unique<SmartFilledComponent>("Designers", data);
        mList->setSize(290, 20);
        mViewport.setSize(300, 4 * kRowStep);
        mViewport.setViewedComponent(mList.get(), false);
    }
    ~BoundListInAViewport() override
    {
        controller.ClearViews();
        mViewport.setViewedComponent(nullptr, false);
    }

    void Fill(std::size_t count)
    {
        controller.mItems.clear();
        for (std::size_t i = 0; i < count; ++i)
            controller.mItems.push_back("Name " + std::to_string(i));
        controller.RebuildAvailableItems(controller.mItems);
        controller.mSelectedItems.clear();
        mList->mController = &controller;
        controller.AddView(mList.get());
        controller.UpdateViews();
    }
    void ScrollToRow(int row) { mViewport.setViewPosition(0, row * kRowStep); }
    std::string Name(std::size_t index) const { return controller.mItems[index]; }
    /// The items of the four rows from `firstRow`: their own texts, places and states.
    void ExpectRowsShown(int firstRow, const std::set<std::string>& on)
    {
        for (std::size_t index = static_cast<std::size_t>(firstRow) * 4;
             index < static_cast<std::size_t>(firstRow + 4) * 4 && index < controller.mItems.size(); ++index)
        {
            EditableButton* item = mList->GetItem(index);
            ASSERT_NE(item, nullptr) << index;
            EXPECT_EQ(item->GetFullText(), Name(index)) << index;
            EXPECT_EQ(item->getY(), static_cast<int>(index / 4) * kRowStep) << index;
            EXPECT_TRUE(item->isVisible()) << index;
            EXPECT_EQ(item->GetToggleState(), on.count(Name(index)) != 0) << index;
        }
    }

    juce::Viewport mViewport;
    std::unique_ptr<SmartFilledComponent> mList;
};
} // namespace

TEST_F(BoundListInAViewport, HoldsComponentsForTheRowsInViewWhateverTheCountAndThroughAScrollToTheEnd)
{
    for (const std::size_t count : {std::size_t {2000}, std::size_t {20000}})
    {
        SCOPED_TRACE(count);
        Fill(count);
        ASSERT_TRUE(mList->IsItemWindowInUse());
        EXPECT_EQ(mList->GetCount(), count);
        EXPECT_EQ(mList->GetRows(), count / 4);
        EXPECT_LE(mList->GetItemComponentCount(), kMostComponents);
        ExpectRowsShown(0, {});
        const int lastRow = static_cast<int>(count / 4) - 4;
        for (int row = 0; row <= lastRow; row += 4)
            ScrollToRow(row);
        ScrollToRow(lastRow);
        EXPECT_LE(mList->GetItemComponentCount(), kMostComponents) << "the components are reused";
        ExpectRowsShown(lastRow, {});
        ScrollToRow(0);
    }
}

TEST_F(BoundListInAViewport, APressOnAReusedItemSelectsItsNameInTheControllerAndTheStateFollowsTheScroll)
{
    Fill(20000);
    ScrollToRow(3000);
    Press(*mList, 12001);
    EXPECT_EQ(controller.mSelectedItems, std::set<std::string> {"Name 12001"});
    EXPECT_EQ(mList->GetSelectedNames(), std::vector<std::string> {"Name 12001"});
    ExpectRowsShown(3000, {"Name 12001"});
    ScrollToRow(0);
    ExpectRowsShown(0, {"Name 12001"});
    EXPECT_LE(mList->GetItemComponentCount(), kMostComponents);
    ScrollToRow(3000);
    ExpectRowsShown(3000, {"Name 12001"});
    Press(*mList, 12001);
    EXPECT_TRUE(controller.mSelectedItems.empty()) << "a second press toggles it off";
    ExpectRowsShown(3000, {});
}

TEST_F(BoundListInAViewport, SelectingEveryNameInTheControllerShowsEveryItemOnWhereverTheViewGoes)
{
    Fill(20000);
    controller.SetSelectedItems(controller.mItems, false);
    const std::set<std::string> every(controller.mItems.begin(), controller.mItems.end());
    for (const int row : {0, 2500, 4996})
    {
        ScrollToRow(row);
        ExpectRowsShown(row, every);
    }
    EXPECT_EQ(mList->GetSelectedNames().size(), 20000u);
    controller.ClearSelection(false);
    ExpectRowsShown(4996, {});
    ScrollToRow(0);
    ExpectRowsShown(0, {});
}

TEST_F(BoundListInAViewport, TheControllersHighlightAndTheKeysReachItemsOutOfView)
{
    Fill(20000);
    controller.SetHighlightedIndex(19999, 1.0f);
    EXPECT_EQ(mList->GetHighlightedIndex(), 19999);
    EditableButton* last = mList->GetItem(19999);
    EXPECT_EQ(last->GetFullText(), "Name 19999");
    EXPECT_TRUE(last->IsHovered());
    EXPECT_EQ(mList->GetItemBackgroundColour(19999, false), juce::Colour(0x66FFFFFFu));
    controller.SetHighlightedIndex(2, 1.0f);
    EXPECT_TRUE(mList->GetItem(2)->IsHovered());
    EXPECT_FALSE(mList->GetItem(19999)->IsHovered()) << "the highlight moved";

    EXPECT_TRUE(mList->keyPressed(juce::KeyPress(juce::KeyPress::endKey)));
    EXPECT_EQ(mList->GetFocusedIndex(), 19999u);
    EXPECT_EQ(mList->GetItem(19999)->getY(), 4999 * kRowStep) << "at its place in the last row";
    mList->MoveFocus(false);
    EXPECT_EQ(mList->GetFocusedIndex(), 19998u);
    EXPECT_TRUE(mList->keyPressed(juce::KeyPress(juce::KeyPress::homeKey)));
    EXPECT_EQ(mList->GetFocusedIndex(), 0u);
    EXPECT_LE(mList->GetItemComponentCount(), kMostComponents + 2);
}

// The info panel's place for an item is found from the list's own texts: a component reused for
// another item tells that item's index and place in its row.
TEST_F(BoundListInAViewport, AnItemsPreviewAfterAScrollTellsTheItemItShowsNow)
{
    Fill(20000);
    const juce::Component::SafePointer<EditableButton> top = mList->GetItem(1);
    ScrollToRow(4000);
    for (const std::size_t index : {std::size_t {16000}, std::size_t {16003}, std::size_t {16005}})
    {
        const SmartFilledComponent::ItemPreview preview = mList->ShowItemPreview(mList->GetItem(index));
        EXPECT_EQ(preview.index, static_cast<int32_t>(index));
        EXPECT_EQ(preview.first, index % 4 == 0) << index;
        EXPECT_EQ(preview.last, index % 4 == 3) << index;
    }
    ASSERT_NE(top.getComponent(), nullptr);
    const std::size_t shown = top->GetOwnerIndex();
    ASSERT_LT(shown, controller.mItems.size()) << "the top's component shows another item";
    EXPECT_EQ(mList->ShowItemPreview(top.getComponent()).index, static_cast<int32_t>(shown));
}

TEST_F(BoundListInAViewport, ACollapsedListShowsItsSelectedItemsFromTheTopAndAllAgainWhenOpened)
{
    Fill(20000);
    controller.SetSelectedItems({"Name 15000", "Name 19999"}, false);
    controller.SetExpanded(false);
    EXPECT_EQ(mList->GetRows(), 1u);
    EXPECT_EQ(mList->GetItem(15000)->getPosition(), juce::Point<int>(0, 0));
    EXPECT_TRUE(mList->GetItem(15000)->isVisible());
    EXPECT_TRUE(mList->GetItem(19999)->isVisible());
    EXPECT_FALSE(mList->GetItem(0)->isVisible());
    controller.SetExpanded(true);
    EXPECT_EQ(mList->GetRows(), 5000u);
    ExpectRowsShown(0, {});
    EXPECT_EQ(mList->GetItem(15000)->getY(), 3750 * kRowStep);
}

// The controller's names reach the list as a snapshot it keeps instead of a copy: a change of a
// name no component shows, by any of the controller's ways of changing them, shows once the
// controller refills the list, on the component that comes to show the row, and in the list's
// names and previews; until then the list shows the names it was filled with.
TEST_F(BoundListInAViewport, ARefillAfterAChangeOfARowOutOfViewShowsTheChangeWhenTheRowComesIntoView)
{
    struct Case
    {
        const char* what;
        std::function<void(FilterItemNames&)> change;
        std::size_t index;
        std::string expected;
    };
    const std::vector<Case> cases {
        {"renamed in place", [](FilterItemNames& names) { names.Edit()[12001] = "Renamed"; }, 12001, "Renamed"},
        {"new names", [](FilterItemNames& names) {
             std::vector<std::string> fresh = names.Get();
             fresh[12001] = "Fresh";
             names = std::move(fresh);
         }, 12001, "Fresh"},
        {"one inserted first", [](FilterItemNames& names) { names.insert(names.begin(), "First"); }, 12001, "Name 12000"},
        {"one erased", [](FilterItemNames& names) { names.erase(names.begin() + 5); }, 12001, "Name 12002"},
        {"one added last", [](FilterItemNames& names) { names.push_back("Added"); }, 20000, "Added"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Fill(20000);
        ASSERT_TRUE(mList->IsItemWindowInUse());
        const std::string before = c.index < 20000 ? Name(c.index) : std::string();
        c.change(controller.mItems);
        ASSERT_EQ(controller.mItems[c.index], c.expected);
        ScrollToRow(static_cast<int>(c.index / 4));
        if (c.index < 20000)
        {
            EXPECT_EQ(mList->GetItem(c.index)->GetFullText(), before) << "not refilled yet";
        }
        ScrollToRow(0);
        controller.RebuildAvailableItems(controller.mItems);
        EXPECT_EQ(mList->GetCount(), controller.mItems.size());
        ScrollToRow(static_cast<int>(c.index / 4));
        EXPECT_EQ(mList->GetItem(c.index)->GetFullText(), c.expected);
        EXPECT_EQ(mList->ShowItemPreview(mList->GetItem(c.index)).index, static_cast<int32_t>(c.index));
        EXPECT_EQ(mList->GetNames(), controller.mItems);
        ExpectRowsShown(static_cast<int>(c.index / 4) - 1, {});
        EXPECT_LE(mList->GetItemComponentCount(), kMostComponents);
        ScrollToRow(0);
    }
}

// A refill with the names unchanged (a change of the selection) reads no name, and still shows the
// selection on the rows that come into view and on those in view.
TEST_F(BoundListInAViewport, ASelectionChangedOutOfViewShowsOnTheRowsThatComeIntoView)
{
    Fill(20000);
    const std::shared_ptr<const std::vector<std::string>> snapshot = controller.mItems.Snapshot();
    controller.SetItemSelected("Name 16001", false, false, false);
    controller.SetItemSelected("Name 2", false, false, false);
    EXPECT_EQ(controller.mItems.Snapshot(), snapshot) << "the names were not copied";
    ExpectRowsShown(0, {"Name 16001", "Name 2"});
    ScrollToRow(4000);
    ExpectRowsShown(4000, {"Name 16001", "Name 2"});
    controller.ClearSelection(false);
    ExpectRowsShown(4000, {});
    ScrollToRow(0);
    ExpectRowsShown(0, {});
}

// The names a view was handed never change: each change copies them first while a view holds
// them, and makes no copy while none does.
TEST(FilterItemNamesSnapshot, AChangeLeavesTheSnapshotAViewHoldsAsItWas)
{
    struct Case
    {
        const char* what;
        std::function<void(FilterItemNames&)> change;
        std::vector<std::string> after;
    };
    const std::vector<Case> cases {
        {"push_back", [](FilterItemNames& n) { n.push_back("D"); }, {"A", "B", "C", "D"}},
        {"emplace_back", [](FilterItemNames& n) { n.emplace_back("D"); }, {"A", "B", "C", "D"}},
        {"insert", [](FilterItemNames& n) { n.insert(n.begin() + 1, "X"); }, {"A", "X", "B", "C"}},
        {"erase", [](FilterItemNames& n) { n.erase(n.begin()); }, {"B", "C"}},
        {"clear", [](FilterItemNames& n) { n.clear(); }, {}},
        {"assign", [](FilterItemNames& n) { n = {"Z"}; }, {"Z"}},
        {"edit", [](FilterItemNames& n) { n.Edit()[2] = "Y"; }, {"A", "B", "Y"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FilterItemNames names {"A", "B", "C"};
        const std::shared_ptr<const std::vector<std::string>> held = names.Snapshot();
        c.change(names);
        EXPECT_EQ(*held, (std::vector<std::string> {"A", "B", "C"}));
        EXPECT_EQ(names, c.after);
        EXPECT_NE(names.Snapshot(), held);
        EXPECT_EQ(*names.Snapshot(), c.after);

        FilterItemNames alone {"A", "B", "C"};
        const std::vector<std::string>* before = alone.Snapshot().get();
        if (std::string(c.what) != "assign")
        {
            c.change(alone);
            EXPECT_EQ(alone.Snapshot().get(), before) << "changed in place while nobody holds it";
        }
    }
}

// The available names answer a look-up as the ordered set they hold, after every change, in a
// copy whose source then changes or goes, and in what a move leaves on either side.
TEST(FilterNameSetLookUp, EveryChangeAnswersAsTheOrderedSetItHolds)
{
    using Names = std::set<std::string>;
    struct Case
    {
        const char* what;
        std::function<FilterNameSet()> make;
        Names expected;
    };
    const std::vector<Case> cases {
        {"listed", [] { return FilterNameSet {"Bass", "Lead", "Pad"}; }, {"Bass", "Lead", "Pad"}},
        {"a new name added", [] {
             FilterNameSet names {"Bass", "Lead"};
             EXPECT_TRUE(names.insert("Pad"));
             return names;
         }, {"Bass", "Lead", "Pad"}},
        {"a name there added", [] {
             FilterNameSet names {"Bass", "Lead"};
             EXPECT_FALSE(names.insert("Lead"));
             return names;
         }, {"Bass", "Lead"}},
        {"a name erased, one not there", [] {
             FilterNameSet names {"Bass", "Lead", "Pad"};
             EXPECT_EQ(names.erase("Lead"), 1u);
             EXPECT_EQ(names.erase("Keys"), 0u);
             return names;
         }, {"Bass", "Pad"}},
        {"cleared and refilled", [] {
             FilterNameSet names {"Bass", "Lead"};
             names.clear();
             names.insert("Keys");
             return names;
         }, {"Keys"}},
        {"a set assigned", [] {
             FilterNameSet names {"Bass"};
             names = Names {"Keys", "Pad"};
             return names;
         }, {"Keys", "Pad"}},
        {"a copy whose source was emptied and refilled", [] {
             auto source = std::make_unique<FilterNameSet>(FilterNameSet {"Bass", "Lead", "Pad"});
             FilterNameSet copy(*source);
             source->clear();
             *source = Names {"Bask", "Leaf", "Pat"}; // nodes of the same size, taken again
             source.reset();
             return copy;
         }, {"Bass", "Lead", "Pad"}},
        {"a copy assigned, its source then changed", [] {
             FilterNameSet source {"Bass", "Lead"};
             FilterNameSet copy {"Keys"};
             copy = source;
             source.erase("Bass");
             source.insert("Bask");
             return copy;
         }, {"Bass", "Lead"}},
        {"moved into", [] {
             FilterNameSet source {"Bass", "Lead"};
             FilterNameSet moved(std::move(source));
             FilterNameSet other {"Keys"};
             other = std::move(moved);
             return other;
         }, {"Bass", "Lead"}},
        {"what a move leaves behind", [] {
             FilterNameSet source {"Bass", "Lead"};
             FilterNameSet moved(std::move(source));
             source.insert("Pad");
             return source;
         }, {"Pad"}},
    };
    const std::vector<std::string> probes {"Bass", "Bask", "Keys", "Lead", "Leaf", "Pad", "Pat", ""};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const FilterNameSet names = c.make();
        EXPECT_EQ(names, c.expected);
        EXPECT_EQ(names.size(), c.expected.size());
        for (const std::string& probe : probes)
            EXPECT_EQ(names.count(probe), c.expected.count(probe)) << probe;
    }
}

// The bound lists that read their items by index keep a component for every item.
TEST_F(BoundListInAViewport, BoundListsReadByIndexKeepAComponentForEveryItem)
{
    auto data = BoundListData();
    data.elemByRow = 4;
    std::vector<std::unique_ptr<SmartFilledComponent>> lists;
    lists.push_back(std::make_unique<EditableSmartFilledComponent>("Tags", data));
    lists.push_back(std::make_unique<SmartFilledIcon>("Icons", data));
    lists.push_back(std::make_unique<SmartFilledWithImage>("Images", data));
    mViewport.setViewedComponent(nullptr, false);
    for (auto& list : lists)
    {
        SCOPED_TRACE(list->GetComponentName());
        mList = std::move(list);
        mList->setSize(290, 20);
        mViewport.setViewedComponent(mList.get(), false);
        Fill(300);
        EXPECT_FALSE(mList->IsItemWindowInUse());
        EXPECT_EQ(mList->GetItemComponentCount(), 300u);
        controller.ClearViews();
        mViewport.setViewedComponent(nullptr, false);
    }
}

// The library page's filter lists are flows ("elem-by-row" 0) that obscure or hide the names no
// preset of the search carries: in a viewport such a list keeps the rows in view, each item where
// the same list with a component for every item puts it, in the same state.
TEST_F(BoundListInAViewport, ABoundFlowPlacesAndShowsEachItemAsTheListOfEveryComponent)
{
    for (const int32_t notMatching : {int32_t {1}, int32_t {2}})
    {
        SCOPED_TRACE(notMatching);
        auto data = BoundListData();
        data.elemByRow = 0;
        data.notMatching = notMatching;
        mViewport.setViewedComponent(nullptr, false);
        controller.ClearViews();
        mList = std::make_unique<SmartFilledComponent>("Designers", data);
        mList->setSize(290, 20);
        mViewport.setViewedComponent(mList.get(), false);
        SmartFilledComponent whole("Whole", data);
        whole.setSize(290, 20);
        whole.mController = &controller;
        Fill(2000);
        controller.AddView(&whole);
        // Every third name is carried by no preset; two are selected, one of them so.
        std::set<std::string> available;
        for (std::size_t i = 0; i < controller.mItems.size(); ++i)
            if (i % 3 != 0)
                available.insert(Name(i));
        controller.SetSelectedItems({"Name 10", "Name 1501"}, false);
        controller.SetAvailableItems(available);
        ASSERT_TRUE(mList->IsItemWindowInUse());
        ASSERT_FALSE(whole.IsItemWindowInUse());
        EXPECT_EQ(mList->GetRows(), whole.GetRows());
        EXPECT_EQ(mList->getHeight(), whole.getHeight());
        EXPECT_LE(mList->GetItemComponentCount(), 7 * (3 * 4 + 2) + 2u);
        const auto expectAsWhole = [&](std::size_t index) {
            EditableButton* item = mList->GetItem(index);
            const EditableButton* other = whole.GetItem(index);
            EXPECT_EQ(item->GetFullText(), other->GetFullText()) << index;
            EXPECT_EQ(item->isVisible(), other->isVisible()) << index;
            if (other->isVisible())
            {
                EXPECT_EQ(item->getBounds(), other->getBounds()) << index;
            }
            EXPECT_EQ(item->GetToggleState(), other->GetToggleState()) << index;
            EXPECT_EQ(item->isEnabled(), other->isEnabled()) << index;
        };
        for (const std::size_t index : {0u, 1u, 10u, 11u, 1500u, 1501u, 1502u, 1999u})
            expectAsWhole(index);
        // A press on an item reached by scrolling selects its own name.
        mViewport.setViewPosition(0, mList->GetItem(1502)->getY());
        Press(*mList, 1502);
        EXPECT_EQ(controller.mSelectedItems, (std::set<std::string> {"Name 10", "Name 1501", "Name 1502"}));
        for (const std::size_t index : {1500u, 1501u, 1502u, 1503u})
            expectAsWhole(index);
        mViewport.setViewPosition(0, 0);
        expectAsWhole(10);
        controller.ClearViews();
    }
}

// The library page's filter lists lie in a plain container that cuts a list taller than it: the
// list keeps the rows the container leaves uncut (and a view's height below), follows the
// container's size, and places an item below the cut where it belongs when one is asked for.
TEST_F(BoundListInAViewport, ABoundFlowInAContainerKeepsTheRowsItsContainerLeavesUncut)
{
    auto data = BoundListData();
    data.elemByRow = 0;
    mViewport.setViewedComponent(nullptr, false);
    juce::Component container;
    container.setSize(300, 4 * kRowStep);
    auto inView = std::make_unique<SmartFilledComponent>("Designers", data);
    inView->setSize(290, 20);
    mViewport.setViewedComponent(inView.get(), false);
    mList = std::make_unique<SmartFilledComponent>("Designers", data);
    mList->setSize(290, 20);
    container.addAndMakeVisible(mList.get());
    Fill(20000);
    inView->mController = &controller;
    controller.AddView(inView.get());
    ASSERT_TRUE(mList->IsItemWindowInUse());
    EXPECT_GT(mList->getHeight(), 100 * kRowStep) << "taller than its container";
    const std::size_t few = mList->GetItemComponentCount();
    EXPECT_LE(few, 7 * (3 * 4 + 2) + 2u);
    // The same places as the list in a viewport's view at its top.
    for (const std::size_t index : {0u, 5u, 17u})
        EXPECT_EQ(mList->GetItem(index)->getBounds(), inView->GetItem(index)->getBounds()) << index;
    // A taller container leaves more rows uncut: they get their components.
    container.setSize(300, 40 * kRowStep);
    EXPECT_GT(mList->GetItemComponentCount(), few);
    EditableButton* low = mList->GetItem(120);
    EXPECT_EQ(low->getBounds(), inView->GetItem(120)->getBounds());
    EXPECT_TRUE(low->isVisible());
    Press(*mList, 120);
    EXPECT_EQ(controller.mSelectedItems, std::set<std::string> {"Name 120"});
    EXPECT_TRUE(mList->GetItem(120)->GetToggleState());
    EXPECT_TRUE(inView->GetItem(120)->GetToggleState());
    EXPECT_FALSE(mList->GetItem(19999)->GetToggleState());
    controller.ClearViews();
    container.removeChildComponent(mList.get());
    mViewport.setViewedComponent(nullptr, false);
}
