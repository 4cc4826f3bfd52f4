// The filled list: the "simplefilledcomponent" element, items filled from names, selection
// signals, and the two keyboard navigation modes with their accessibility handlers and the
// items' place in the navigation layer.

#include "DeclarativeUI/BuilderTestLayouts.h"
#include "DeclarativeUI/DeclarativeUITestSupport.h"

#include "PresetBrowser/filters/EditableButton.h"
#include "PresetBrowser/filters/SimpleFilledComponent.h"
#include "actions/keyboard/AccessibilityLayer.h"
#include "widgets/buttons/Button.h"
#include "widgets/lists/ZoomableComponent.h"

#include <gtest/gtest.h>

#include <boost/any.hpp>

#include <algorithm>
#include <set>
#include <functional>
#include <tuple>
#include <string>
#include <vector>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using BuilderTest::Layout;

namespace
{
class FilledList : public ::testing::Test
{
protected:
    FilledList() : mRoot("JUCED_VIEW_COMP")
    {
        mRoot.setSize(400, 300);
        mBuilder = std::make_unique<BuilderTest::TestBuilder>(&mPresets, &mRoot, 0);
    }
    /// Builds the components beside the GUI's message popup, which every list needs.
    int Build(const std::string& components, bool withMessagePopup = true)
    {
        const std::string popup =
            withMessagePopup ? R"(<smartcomponent title="MessagePopup" x="0" y="0" w="10" h="10"/>)" : "";
        return mBuilder->BuildUI(mFolder.Write(
            "gui.xml", Layout("<components x=\"0\" y=\"0\">" + popup + components + "</components>")));
    }
    SimpleFilledComponent* List(const std::string& name)
    {
        return dynamic_cast<SimpleFilledComponent*>(mBuilder->GetShared().FindComponent(name));
    }

    BuilderTest::TempFolder mFolder;
    BuilderTest::FakePresets mPresets;
    ViewComp mRoot;
    std::unique_ptr<BuilderTest::TestBuilder> mBuilder;
};

const char* const kTypes =
    R"(<simplefilledcomponent title="Types" x="0" y="0" w="300" h="20" item-h="20" elem-by-row="3" padding="10"/>)";
} // namespace

TEST_F(FilledList, EachRefillGivesTheItemsTheirNewTextsAndAccessibleNames)
{
    ASSERT_EQ(Build(kTypes), 1) << mBuilder->GetLastError();
    SimpleFilledComponent* list = List("Types");
    ASSERT_NE(list, nullptr);
    const std::string suffix = ", use arrow keys to navigate through.";
    // Same names again, other names, non-ASCII names, fewer names, then a grown list again.
    const std::vector<std::vector<std::string>> fills {
        {"Bass", "Lead", "Pad"},
        {"Bass", "Lead", "Pad"},
        {"Lead", "Bass", "Keys"},
        {"Bässe", "L\xc3\xa9" "ad \xe2\x99\xab", "Keys"},
        {"Pad"},
        {"Pad", "Bässe", "Strings", "Keys"},
    };
    for (std::size_t f = 0; f < fills.size(); ++f)
    {
        list->FillWithNames(fills[f]);
        ASSERT_EQ(list->GetCount(), fills[f].size()) << "fill " << f;
        for (std::size_t i = 0; i < fills[f].size(); ++i)
        {
            EXPECT_EQ(list->GetItem(i)->GetText(), fills[f][i]) << "fill " << f << " item " << i;
            EXPECT_EQ(list->GetItem(i)->getTitle(), juce::String::fromUTF8((fills[f][i] + suffix).c_str()))
                << "fill " << f << " item " << i;
        }
    }
}

// A refill with the names the items hold already leaves their texts alone: what changed since
// the last fill (the suffix, an item's texts given by whoever was handed it) is set again.
TEST_F(FilledList, ARefillWithTheSameNamesGivesTheItemsWhatChangedSinceTheLastFill)
{
    const std::string arrows = ", use arrow keys to navigate through.";
    const std::string tab = ", use tab to navigate through.";
    struct Case
    {
        const char* what;
        std::function<void(SimpleFilledComponent&)> change;
        std::string suffix;
    };
    const std::vector<Case> cases {
        {"nothing", [](SimpleFilledComponent&) {}, arrows},
        {"tab navigation", [](SimpleFilledComponent& l) { l.SetArrowKeyNavigation(false); }, tab},
        {"arrow keys again",
         [](SimpleFilledComponent& l) {
             l.SetArrowKeyNavigation(false);
             l.FillWithNames({"Bass", "Lead"});
             l.SetArrowKeyNavigation(true);
         },
         arrows},
        {"another suffix", [](SimpleFilledComponent& l) { l.SetItemAccessibilitySuffix(", filter"); }, ", filter"},
        {"an item retitled",
         [](SimpleFilledComponent& l) { l.GetItem(1)->SetAccessibilityTexts("Other", "Told", "Help", false); }, arrows},
        {"an item given another text", [](SimpleFilledComponent& l) { l.GetItem(1)->SetText("Keys"); }, arrows},
        {"an item's own title", [](SimpleFilledComponent& l) { l.GetItem(0)->setTitle("Other"); }, arrows},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SimpleFilledComponent::SFilledComponentData data;
        data.elemByRow = 2;
        data.itemHeight = 20;
        auto list = std::make_unique<SimpleFilledComponent>("Types", data);
        list->setSize(300, 20);
        list->FillWithNames({"Bass", "Lead"});
        c.change(*list);
        list->FillWithNames({"Bass", "Lead"});
        const std::vector<std::string> names {"Bass", "Lead"};
        for (std::size_t i = 0; i < names.size(); ++i)
        {
            EditableButton* item = list->GetItem(i);
            EXPECT_EQ(item->GetText(), names[i]) << "item " << i;
            EXPECT_EQ(item->getTitle(), juce::String(names[i] + c.suffix)) << "item " << i;
            EXPECT_EQ(item->getDescription(), "") << "item " << i;
            EXPECT_EQ(item->getHelpText(), "") << "item " << i;
        }
    }
}

TEST_F(FilledList, FillsItemsInAGridAndReportsClickedSelections)
{
    ASSERT_EQ(Build(kTypes), 1) << mBuilder->GetLastError();
    SimpleFilledComponent* list = List("Types");
    ASSERT_NE(list, nullptr);
    Tests::CallSlot<const std::string&>(*list, "FillWithNames", std::string("Bass,Lead,Pad,Keys"));
    ASSERT_EQ(list->GetCount(), 4u);
    EXPECT_EQ(list->GetItem(1)->GetText(), "Lead");
    // The slot also selects every name it filled.
    EXPECT_EQ(list->GetSelectedNames(), (std::vector<std::string> {"Bass", "Keys", "Lead", "Pad"}));
    EXPECT_EQ(list->GetItem(0)->getTitle(), "Bass, use arrow keys to navigate through.");
    // Three columns of (300 - 2 * 10) / 3 pixels, the fourth item on the next row.
    EXPECT_EQ(list->GetItem(1)->getBounds(), juce::Rectangle<int>(103, 0, 93, 20));
    EXPECT_EQ(list->GetItem(3)->getBounds(), juce::Rectangle<int>(0, 30, 93, 20));

    SignalInfo info;
    ASSERT_TRUE(list->GetSignal("SelectedNames", info));
    std::vector<std::string> reported;
    boost::signals2::scoped_connection connection =
        boost::any_cast<StringSignal*>(info.value)->connect([&](const std::string& t) { reported.push_back(t); });
    // A press toggles an item; the list reports what is selected now.
    Button* pad = list->GetItem(2);
    pad->mouseDown(Tests::MouseEventOn(*pad));
    EXPECT_FALSE(pad->GetToggleState());
    EXPECT_EQ(reported, std::vector<std::string> {"Bass,Keys,Lead"});

    // Shrinking hides the items beyond the count and keeps them for later.
    Tests::CallSlot<const std::string&>(*list, "FillWithNames", std::string("Drums"));
    EXPECT_EQ(list->GetCount(), 1u);
    EXPECT_FALSE(list->GetItem(3)->isVisible());
    EXPECT_EQ(list->GetSelectedNames(), std::vector<std::string> {"Drums"});
}

TEST_F(FilledList, AListThatFitsItsHeightToItsRowsKeepsItsPlaceThroughItsParentsResizes)
{
    // The info panel's characteristic sets under their labels: the panel resized to 75 %, 90 %
    // and back to 100 % (the window's sizes) puts the set where it was, below its label.
    ASSERT_EQ(Build(R"(<smartcomponent title="Panel" x="0" y="0" w="348" h="280">
      <smartcomponent title="Label" x="12" y="100" w="270" h="16"/>
      <simplefilledcomponent title="Set" x="12" y="120" w="324" h="24" item-h="20" elem-by-row="4" padding="6"/>
    </smartcomponent>)"), 1) << mBuilder->GetLastError();
    SmartComponent* panel = mBuilder->GetShared().FindComponent("Panel");
    SimpleFilledComponent* set = List("Set");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(set, nullptr);
    set->FillWithNames({"Acid", "Bizarre", "Bright", "Complex", "Dark", "Hard", "Simple", "Soft"});
    const juce::Rectangle<int> placed = set->getBounds();
    ASSERT_EQ(placed.getY(), 120);
    ASSERT_GT(placed.getHeight(), 24) << "two rows make the list taller than the layout says";
    for (const float size : {0.75f, 0.9f, 1.0f})
        panel->setSize(juce::roundToInt(348.0f * size), juce::roundToInt(280.0f * size));
    EXPECT_EQ(set->getPosition(), placed.getPosition());
    EXPECT_EQ(set->getWidth(), placed.getWidth());
}

TEST_F(FilledList, TabNavigationPutsTheItemsAfterTheListInItsLayerOnce)
{
    ASSERT_EQ(Build(kTypes), 1) << mBuilder->GetLastError();
    SimpleFilledComponent* list = List("Types");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->createAccessibilityHandler()->getRole(), juce::AccessibilityRole::button);

    SmartComponent before("Before"), after("After");
    AccessibilityLayer layer("Main Layer");
    ASSERT_TRUE(layer.AddComponent(&before, 0));
    ASSERT_TRUE(layer.AddComponent(list, 1));
    ASSERT_TRUE(layer.AddComponent(&after, 2));
    list->SetArrowKeyNavigation(false);
    auto handler = list->createAccessibilityHandler();
    EXPECT_NE(dynamic_cast<SimpleFilledComponent::SimpleFilledComponentIgnoredAH*>(handler.get()), nullptr);
    EXPECT_EQ(handler->getRole(), juce::AccessibilityRole::ignored);

    list->FillWithNames({"Bass", "Lead"});
    EXPECT_EQ(list->GetItem(0)->getTitle(), "Bass, use tab to navigate through.");
    const std::vector<SmartComponent*> expected {&before, list, list->GetItem(0), list->GetItem(1), &after};
    EXPECT_EQ(layer.GetComponents(), expected);
    // Refreshing or refilling never inserts an item twice; a new item follows the others.
    list->RefreshItem(0);
    list->FillWithNames({"Bass", "Lead", "Pad"});
    const std::vector<SmartComponent*> grown {&before, list, list->GetItem(0), list->GetItem(1), list->GetItem(2),
                                              &after};
    EXPECT_EQ(layer.GetComponents(), grown);
    EXPECT_EQ(list->GetLayerInsertOffset(), 4);
    EXPECT_THROW(list->RefreshItem(3), CException);

    // An item that another layer also took keeps its one place in the list's layer.
    AccessibilityLayer other("Other Layer");
    ASSERT_TRUE(other.AddComponent(list->GetItem(1), 0));
    list->FillWithNames({"Bass", "Lead", "Pad"});
    EXPECT_EQ(layer.GetComponents(), grown);
    EXPECT_EQ(list->GetLayerInsertOffset(), 4);
}

TEST_F(FilledList, TabNavigationPutsTheItemsOfAFillInTheirOrderWhereverTheLayerCursorStands)
{
    // The items of one fill (or of one refresh of every item) go into the layer together: as one
    // by one, in item order right after the list and the items before them, and the layer's
    // cursor moves on past them when it stood where they go.
    ASSERT_EQ(Build(kTypes), 1) << mBuilder->GetLastError();
    SimpleFilledComponent* list = List("Types");
    ASSERT_NE(list, nullptr);
    list->SetArrowKeyNavigation(false);
    SmartComponent before("Before"), after("After");
    AccessibilityLayer layer("Main Layer");
    ASSERT_TRUE(layer.AddComponent(&before, 0));
    ASSERT_TRUE(layer.AddComponent(list, 1));
    ASSERT_TRUE(layer.AddComponent(&after, 2));
    layer.onSmartComponentTextEditStarted(&after);

    list->FillWithNames({"Bass", "Lead", "Pad"});
    const std::vector<SmartComponent*> filled {&before, list, list->GetItem(0), list->GetItem(1), list->GetItem(2),
                                               &after};
    EXPECT_EQ(layer.GetComponents(), filled);
    EXPECT_EQ(list->GetLayerInsertOffset(), 4);
    EXPECT_EQ(layer.GetNextComponent(false), list->GetItem(2)) << "the cursor still stands on After";
    EXPECT_EQ(layer.GetNextComponent(true), &before) << "After is the last: Tab goes round";
}

TEST_F(FilledList, TabNavigationPutsItemsFilledOutsideALayerInAtTheNextRefreshOfAll)
{
    ASSERT_EQ(Build(kTypes), 1) << mBuilder->GetLastError();
    SimpleFilledComponent* later = List("Types");
    ASSERT_NE(later, nullptr);
    later->SetArrowKeyNavigation(false);
    later->FillWithNames({"Keys", "Pluck"});
    AccessibilityLayer second("Second Layer");
    ASSERT_TRUE(second.AddComponent(later, 0));
    EXPECT_EQ(second.GetComponents().size(), 1u);
    later->ClearSelection(false);
    EXPECT_EQ(second.GetComponents(), std::vector<SmartComponent*>({later, later->GetItem(0), later->GetItem(1)}));
    for (std::size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(later->GetItem(i)->GetNavigationLayer(), &second);
        EXPECT_TRUE(later->GetItem(i)->getWantsKeyboardFocus());
    }
    later->ClearSelection(false);
    EXPECT_EQ(second.GetComponents().size(), 3u) << "never twice";
}

TEST_F(FilledList, NeedsAnItemHeight)
{
    EXPECT_EQ(Build(R"(<simplefilledcomponent title="NoHeight" x="0" y="0" w="300" h="20"/>)"), 0);
    EXPECT_NE(mBuilder->GetLastError().find("item-h"), std::string::npos) << mBuilder->GetLastError();
}

namespace
{
/// A list made directly, at zoom 1, with the signals it reports recorded.
class FilledListParts : public ::testing::Test
{
protected:
    FilledListParts() { Tests::EnsureJuce(); }
    std::unique_ptr<SimpleFilledComponent> Make(SimpleFilledComponent::SFilledComponentData data, int width = 300)
    {
        auto list = std::make_unique<SimpleFilledComponent>("List", data);
        list->setSize(width, 20);
        return list;
    }
    template <typename Signal>
    void Record(SimpleFilledComponent& list, const std::string& name, std::vector<std::string>& out)
    {
        SignalInfo info;
        ASSERT_TRUE(list.GetSignal(name, info)) << name;
        connections.emplace_back(boost::any_cast<Signal*>(info.value)->connect([&out, name](auto... values) {
            std::string line = name;
            ((line += " " + ToText(values)), ...);
            out.push_back(line);
        }));
    }
    static std::string ToText(int value) { return std::to_string(value); }
    static std::string ToText(const std::string& value) { return value; }

    std::vector<boost::signals2::scoped_connection> connections;
};

/// A list whose names match only when they start with a capital letter.
class CapitalsOnlyList : public SimpleFilledComponent
{
public:
    using SimpleFilledComponent::SimpleFilledComponent;
    bool IsNameAvailable(const std::string& name) const override { return !name.empty() && std::isupper(name[0]); }
};

SimpleFilledComponent::SFilledComponentData GridData(int columns, int maxRows = 0, int padding = 10)
{
    SimpleFilledComponent::SFilledComponentData data;
    data.elemByRow = columns;
    data.maxRows = maxRows;
    data.padding = padding;
    data.itemHeight = 20;
    return data;
}
} // namespace

TEST_F(FilledList, ReadsEveryAttributeFromTheNodeOrItsStyle)
{
    struct Case
    {
        const char* attributes;
        std::function<void(const SimpleFilledComponent::SFilledComponentData&)> check;
    };
    using Data = SimpleFilledComponent::SFilledComponentData;
    const Case cases[] = {
        {"", [](const Data& d) {
             EXPECT_EQ(d.notMatching, 1);
             EXPECT_FLOAT_EQ(d.highlightAlpha, 0.6f);
             EXPECT_EQ(d.imageType, "png");
             EXPECT_TRUE(d.closeOnClick);
             EXPECT_TRUE(d.multipleSelectionUsingCommand);
             EXPECT_EQ(d.titleJustification, 36);
         }},
        {R"(not-matching="hide")", [](const Data& d) { EXPECT_EQ(d.notMatching, 2); }},
        {R"(not-matching="show")", [](const Data& d) { EXPECT_EQ(d.notMatching, 0); }},
        {R"(not-matching="Hide")", [](const Data& d) { EXPECT_EQ(d.notMatching, 1); }},
        {R"(separator="0" cross="2")", [](const Data& d) {
             EXPECT_FALSE(d.separator);
             EXPECT_TRUE(d.cross);
         }},
        {R"(last-element="1" last-element-name="More" nb-char-before-ellipsize="12abc")", [](const Data& d) {
             EXPECT_TRUE(d.lastElement);
             EXPECT_EQ(d.lastElementName, "More");
             EXPECT_EQ(d.charactersBeforeEllipsis, 12);
         }},
        {R"(predefined-style="ListStyle")", [](const Data& d) {
             EXPECT_EQ(d.elemByRow, 4) << "read from the style";
             EXPECT_EQ(d.itemBackgroundColour, juce::Colour(0xFF102030u));
         }},
        {R"(item-bg-img-on="on.png" title-bounds="0,0,40,12" dynamic-width="1" highlight-alpha="0.25")",
         [](const Data& d) {
             EXPECT_EQ(d.imageOn, "on.png");
             EXPECT_EQ(d.titleBounds, "0,0,40,12");
             EXPECT_TRUE(d.dynamicWidth);
             EXPECT_FLOAT_EQ(d.highlightAlpha, 0.25f);
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        const std::string layout =
            R"(<sharedcomponents><predefined-style title="ListStyle" elem-by-row="4" item-bg-color="ff102030"/>)"
            R"(</sharedcomponents><components x="0" y="0">)"
            R"(<smartcomponent title="MessagePopup" x="0" y="0" w="10" h="10"/>)"
            R"(<simplefilledcomponent title="L" x="0" y="0" w="300" h="20" item-h="20" )"
            + std::string(c.attributes) + "/></components>";
        ASSERT_EQ(mBuilder->BuildUI(mFolder.Write("gui.xml", Layout(layout))), 1) << mBuilder->GetLastError();
        ASSERT_NE(List("L"), nullptr);
        c.check(List("L")->GetData());
    }
}

TEST_F(FilledListParts, ATabNavigatedListLeavesItsLayerWithItsItemsAndTheOthersInOrder)
{
    SmartComponent before("Before"), after("After");
    AccessibilityLayer layer("Main Layer");
    auto list = Make(GridData(3));
    ASSERT_TRUE(layer.AddComponent(&before, 0));
    ASSERT_TRUE(layer.AddComponent(list.get(), 1));
    ASSERT_TRUE(layer.AddComponent(&after, 2));
    list->SetArrowKeyNavigation(false);
    list->FillWithNames({"Bass", "Lead", "Pad", "Keys"});
    ASSERT_EQ(layer.GetComponents().size(), 7u);
    // The items shown then shrunk away stay in the layer until the list goes.
    list->FillWithNames({"Bass"});
    EditableButton* kept = list->GetItem(0);
    ASSERT_EQ(kept->GetNavigationLayer(), &layer);
    list.reset();
    EXPECT_EQ(layer.GetComponents(), std::vector<SmartComponent*>({&before, &after}));
    EXPECT_EQ(before.GetNavigationLayer(), &layer);
    EXPECT_EQ(after.GetNavigationLayer(), &layer);
}

/// Notes, as each item of a list is deleted, whether it is still a child of the list and whether
/// the item made before it still is.
class ItemDeletions : public juce::ComponentListener
{
public:
    struct Deletion
    {
        std::size_t index;
        bool stillAChild;
        bool previousStillAChild;
        bool wantedTheFocus;
    };
    explicit ItemDeletions(SimpleFilledComponent& list) : mList(list)
    {
        for (std::size_t i = 0; i < list.GetItemTotal(); ++i)
        {
            mItems.push_back(list.GetItem(i));
            mItems.back()->addComponentListener(this);
        }
    }
    void componentBeingDeleted(juce::Component& component) override
    {
        const auto found = std::find(mItems.begin(), mItems.end(), &component);
        ASSERT_NE(found, mItems.end());
        const auto index = static_cast<std::size_t>(found - mItems.begin());
        const bool previous = index > 0 && mItems[index - 1] != nullptr && mItems[index - 1]->getParentComponent() == &mList;
        deletions.push_back({index, component.getParentComponent() == &mList, previous, component.getWantsKeyboardFocus()});
        *found = nullptr;
    }
    std::vector<Deletion> deletions;

private:
    SimpleFilledComponent& mList;
    std::vector<juce::Component*> mItems;
};

TEST_F(FilledListParts, ATeardownTakesEachItemOffTheListAndDeletesItBeforeTheNext)
{
    // Each item leaves the list (and its navigation layer) and goes in one step, the last first,
    // while the items made before it are still the list's: the teardown reads each item once. An
    // item moved among the children (brought to the front) still goes, once, as every other. A
    // longer list has more items than the teardown asks for ahead of the one it deletes.
    const struct
    {
        const char* name;
        std::size_t items;
        int broughtToFront;
        bool eachWithItsLeaving;
        bool tabInALayer;
    } cases[] = {{"items in their order, among separators", 5, -1, true, false},
                 {"an item brought to the front", 5, 1, false, false},
                 {"a list navigated with tab in a layer", 5, -1, true, true},
                 {"a longer list, in its order", 23, -1, true, false},
                 {"a longer list, an item near its end brought to the front", 23, 20, false, false},
                 {"a longer list navigated with tab in a layer", 23, -1, true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SmartComponent before("Before"), after("After");
        AccessibilityLayer layer("Main Layer");
        auto data = GridData(2);
        data.separator = true;
        auto list = Make(data);
        if (c.tabInALayer)
        {
            ASSERT_TRUE(layer.AddComponent(&before, 0));
            ASSERT_TRUE(layer.AddComponent(list.get(), 1));
            ASSERT_TRUE(layer.AddComponent(&after, 2));
            list->SetArrowKeyNavigation(false);
        }
        const std::vector<std::string> five = {"Bass", "Lead", "Pad", "Keys", "Pluck"};
        std::vector<std::string> names;
        for (std::size_t i = 0; i < c.items; ++i)
            names.push_back(five[i % five.size()] + (i < five.size() ? "" : " " + std::to_string(i)));
        list->FillWithNames(names);
        ASSERT_GT(list->GetSeparators().size(), 0u);
        ASSERT_EQ(list->GetItemTotal(), c.items);
        if (c.tabInALayer)
        {
            ASSERT_EQ(layer.GetComponents().size(), c.items + 3);
        }
        if (c.broughtToFront >= 0)
            list->GetItem(static_cast<std::size_t>(c.broughtToFront))->toFront(false);
        ItemDeletions deletions(*list);
        list.reset();
        ASSERT_EQ(deletions.deletions.size(), c.items);
        std::vector<std::size_t> order;
        for (const auto& d : deletions.deletions)
        {
            order.push_back(d.index);
            EXPECT_FALSE(d.stillAChild) << "item " << d.index;
            EXPECT_FALSE(d.wantedTheFocus) << "item " << d.index;
            if (c.eachWithItsLeaving && d.index > 0)
            {
                EXPECT_TRUE(d.previousStillAChild) << "item " << d.index;
            }
        }
        std::vector<std::size_t> lastFirst(c.items);
        for (std::size_t i = 0; i < c.items; ++i)
            lastFirst[i] = c.items - 1 - i;
        EXPECT_EQ(order, lastFirst);
        if (c.tabInALayer)
        {
            EXPECT_EQ(layer.GetComponents(), std::vector<SmartComponent*>({&before, &after}));
            EXPECT_EQ(after.GetNavigationLayer(), &layer);
        }
    }
}

TEST_F(FilledListParts, BoundsListsTakeExactlyFourIntegers)
{
    EXPECT_EQ(SimpleFilledComponent::ParseBounds("0,0,40,12", "L"), (std::vector<int32_t> {0, 0, 40, 12}));
    EXPECT_TRUE(SimpleFilledComponent::ParseBounds("0,0,40", "L").empty());
    EXPECT_TRUE(SimpleFilledComponent::ParseBounds("", "L").empty());
    EXPECT_THROW(SimpleFilledComponent::ParseBounds("0,x,40,12", "L"), CException);
    auto data = GridData(3);
    data.titleBounds = "1,2,3,4";
    EXPECT_EQ(Make(data)->GetTitleBounds(), (std::vector<int32_t> {1, 2, 3, 4}));
}

TEST_F(FilledListParts, OwnHeightFollowsTheRowsAndThePadding)
{
    auto empty = Make(GridData(3));
    empty->FillWithNames({});
    EXPECT_EQ(empty->getHeight(), 1) << "an empty list keeps one pixel";

    auto data = GridData(2, 0, 4);
    data.itemHeight = 30;
    data.bottomPadding = true;
    auto padded = Make(data);
    padded->FillWithNames({"a", "b", "c"});
    EXPECT_EQ(padded->GetRows(), 2u);
    EXPECT_EQ(padded->getHeight(), 15 + 3 * 4 * 2 + 2 * 31);

    auto tight = Make(GridData(3, 0, 0));
    tight->FillWithNames({"a", "b", "c", "d"});
    EXPECT_EQ(tight->GetItem(3)->getY(), 21) << "padding 0 still leaves a one-pixel gap";
}

TEST_F(FilledListParts, PagingMovesByOneRowLessThanAPageAndTellsTheEnds)
{
    struct Case
    {
        int columns;
        std::vector<const char*> steps; // "next" or "previous"
        std::vector<int> firstShown;
    };
    const Case cases[] = {
        {4, {"next", "next", "next", "previous", "previous"}, {3, 6, 6, 3, 0}},
        // One column still moves one item at a time.
        {1, {"next", "next", "previous"}, {1, 2, 1}},
    };
    for (const auto& c : cases)
    {
        auto list = Make(GridData(c.columns, 1));
        std::vector<std::string> signals;
        Record<IntSignal>(*list, "DisablePrevious", signals);
        Record<IntSignal>(*list, "DisableNext", signals);
        list->FillWithNames({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"});
        EXPECT_EQ(list->GetFirstShownIndex(), 0);
        for (std::size_t i = 0; i < c.steps.size(); ++i)
        {
            if (std::string(c.steps[i]) == "next")
                list->ScrollNext();
            else
                list->ScrollPrevious();
            EXPECT_EQ(list->GetFirstShownIndex(), c.firstShown[i]) << c.columns << " columns, step " << i;
        }
        const int first = list->GetFirstShownIndex();
        EXPECT_EQ(signals.back(), "DisableNext 0");
        EXPECT_EQ(signals[signals.size() - 2], first == 0 ? "DisablePrevious 1" : "DisablePrevious 0");
        for (std::size_t i = 0; i < list->GetCount(); ++i)
            EXPECT_EQ(list->GetItem(i)->isVisible(), static_cast<int>(i) >= first && static_cast<int>(i) < first + c.columns)
                << i;
        list->ShowAll(1);
        EXPECT_TRUE(list->IsShowingAll());
        EXPECT_TRUE(list->GetItem(9)->isVisible());
    }
}

TEST_F(FilledListParts, SelectionSkipsTheAdditionalAndTheLastElement)
{
    auto data = GridData(3);
    data.lastElement = true;
    data.lastElementName = "More";
    auto list = Make(data);
    std::vector<std::string> signals;
    Record<StringSignal>(*list, "SelectedNames", signals);
    Record<SignalOf<e_void_string_int>>(*list, "AddOrRemoveNames", signals);
    Record<VoidSignal>(*list, "LastAdditionalElementClicked", signals);
    Record<VoidSignal>(*list, "ElementClicked", signals);

    Tests::CallSlot<const std::string&>(*list, "FillWithNames", std::string("a,b"));
    ASSERT_EQ(list->GetCount(), 3u);
    EXPECT_EQ(list->GetItem(2)->GetFullText(), "More");
    EXPECT_EQ(list->GetSelectedNames(), (std::vector<std::string> {"a", "b"}));

    list->FillWithNames({"b", "a", "b", " + "});
    list->SetSelectedNames({"a", "b", " + "});
    EXPECT_EQ(list->GetSelectedNames(), (std::vector<std::string> {"a", "b"}));

    signals.clear();
    list->SetSelectedNames({"a", "b"}, true);
    EXPECT_EQ(signals, std::vector<std::string> {"SelectedNames a,b"}) << "one signal for the whole change";

    signals.clear();
    list->SetNameSelected(true, " + ", false, true);
    EXPECT_TRUE(signals.empty()) << "the additional element is never reported";
    list->onSmartComponentClicked(list->GetItem(4), Tests::MouseEventOn(*list->GetItem(4)));
    EXPECT_EQ(signals, std::vector<std::string> {"LastAdditionalElementClicked"});
    signals.clear();
    list->onSmartComponentClicked(list->GetItem(1), Tests::MouseEventOn(*list->GetItem(1)));
    EXPECT_EQ(signals, (std::vector<std::string> {"AddOrRemoveNames a 1", "SelectedNames a,b", "ElementClicked"}));
}

TEST_F(FilledListParts, TheSelectedNamesSignalJoinsEachSelectedTextOnceInOrder)
{
    // The signal's text is made from the texts in their order, neighbours taken together: every
    // shape of selection must give each selected text once, in order, commas only between them.
    struct Case
    {
        const char* what;
        std::vector<std::string> filled;
        std::vector<std::string> selected;
        std::string told;
    };
    const std::vector<Case> cases {
        {"every name, in the items' order", {"d", "b", "a", "c"}, {"d", "b", "a", "c"}, "a,b,c,d"},
        {"every name, in another order", {"d", "b", "a", "c"}, {"a", "b", "c", "d"}, "a,b,c,d"},
        {"names apart", {"d", "b", "a", "c"}, {"d", "a"}, "a,d"},
        {"neighbours in the middle", {"d", "b", "a", "c"}, {"c", "b"}, "b,c"},
        {"the first and the last apart from a run", {"e", "d", "b", "a", "c"}, {"a", "c", "d", "e"}, "a,c,d,e"},
        {"a text on two items", {"b", "a", "b", " + "}, {"a", "b", " + "}, "a,b"},
        {"only the text on two items", {"b", "a", "b", " + "}, {"b"}, "b"},
        {"names repeated and unknown", {"a", "b", "c"}, {"zz", "c", "c", "a"}, "a,c"},
        {"nothing", {"a", "b"}, {}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto list = Make(GridData(3));
        std::vector<std::string> signals;
        Record<StringSignal>(*list, "SelectedNames", signals);
        list->FillWithNames(c.filled);
        list->SetSelectedNames(c.selected, true);
        EXPECT_EQ(signals, std::vector<std::string> {"SelectedNames " + c.told});
    }
    // Items beyond the names in use keep their old texts: one of them matching a name given is
    // not in use, and selects nothing.
    auto list = Make(GridData(3));
    std::vector<std::string> signals;
    Record<StringSignal>(*list, "SelectedNames", signals);
    list->FillWithNames({"a", "b", "c", "d", "e"});
    list->FillWithNames({"e", "a"});
    list->SetSelectedNames({"a", "c", "d", "e"}, true);
    EXPECT_EQ(signals, std::vector<std::string> {"SelectedNames a,e"});
    EXPECT_EQ(list->GetSelectedNames(), (std::vector<std::string> {"a", "e"}));
}

TEST_F(FilledListParts, AListenerThatRefillsTheListStillReadsTheSelectionItWasTold)
{
    // Every name selected is told with the list's own text buffer: a listener that refills the
    // list (a filter narrowing its lists) must still read the text it was told, whole.
    auto list = Make(GridData(3));
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i)
        names.push_back("Characteristic " + std::to_string(i));
    std::vector<std::string> refill;
    for (int i = 0; i < 60; ++i)
        refill.push_back("Other name " + std::to_string(i));
    list->FillWithNames(names);
    SignalInfo info;
    ASSERT_TRUE(list->GetSignal("SelectedNames", info));
    std::vector<std::string> told;
    bool refilled = false;
    boost::signals2::scoped_connection connection =
        boost::any_cast<StringSignal*>(info.value)->connect([&](const std::string& text) {
            const std::size_t size = text.size();
            if (!refilled)
            {
                refilled = true;
                list->FillWithNames(refill);
                list->SetSelectedNames(refill, true);
            }
            EXPECT_EQ(text.size(), size);
            told.push_back(text);
        });
    list->SetSelectedNames(names, true);
    const auto joinedInOrder = [](std::vector<std::string> texts) {
        std::sort(texts.begin(), texts.end());
        std::string joined;
        for (const std::string& text : texts)
            joined += (joined.empty() ? "" : ",") + text;
        return joined;
    };
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0], joinedInOrder(refill)) << "the listener told during its own call";
    EXPECT_EQ(told[1], joinedInOrder(names));
}

TEST_F(FilledListParts, ARefillKeepsTheSelectedNamesWhereverTheyMoveAndSelectsNoOther)
{
    // The list refilled in another order (the narrowing of a filter list reorders it): the place
    // of a selected name does not pass its selection to the name that comes there.
    auto list = Make(GridData(3));
    list->FillWithNames({"a", "b", "c"});
    list->SetSelectedNames({"b"});
    list->FillWithNames({"b", "c", "a"});
    EXPECT_EQ(list->GetSelectedNames(), std::vector<std::string> {"b"});
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(list->GetItem(i)->GetToggleState(), list->GetItem(i)->GetFullText() == "b") << i;
    list->FillWithNames({"d", "e"});
    EXPECT_TRUE(list->GetSelectedNames().empty());
}

/// Counts the repaints that reach the list (its own and its items'): the list's cached image hears
/// each one first, and keeps it from going further.
struct RepaintCounter : juce::CachedComponentImage
{
    int count = 0;
    void paint(juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++count;
        return false;
    }
    bool invalidate(const juce::Rectangle<int>&) override
    {
        ++count;
        return false;
    }
    void releaseResources() override {}
};

/// A list whose filter the test changes.
class FilteredList : public SimpleFilledComponent
{
public:
    using SimpleFilledComponent::SimpleFilledComponent;
    bool IsNameAvailable(const std::string& name) const override { return name != mFilteredOut; }
    std::string mFilteredOut;
};

TEST_F(FilledListParts, TheKeptSelectionFollowsEveryChangeAndAChangeOfManyRepaintsOnce)
{
    // The selected names are collected once and kept until a change: each change below must
    // reach them, and they must always equal the toggled-on items in use.
    auto data = GridData(3);
    data.notMatching = 2; // hidden when not matching: a refresh turns such an item off
    FilteredList list("Filtered", data);
    list.setSize(300, 20);
    list.setVisible(true);
    const auto toggledOn = [&list] {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < list.GetCount(); ++i)
            if (list.GetItem(i)->GetToggleState())
                names.push_back(list.GetItem(i)->GetFullText());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> all {"Bass", "Keys", "Lead", "Pad"};
    auto* repaints = new RepaintCounter; // the list owns it
    list.setCachedComponentImage(repaints);
    struct Step
    {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> selected;
        int fewestRepaints;
        int mostRepaints;
    };
    const int any = 1000;
    const std::vector<Step> steps {
        {"filled", [&] { list.FillWithNames(all); }, {}, 0, any},
        {"select all", [&] { list.SetSelectedNames(all, true); }, all, 1, 1},
        {"a press turns one off", [&] { list.GetItem(1)->mouseDown(Tests::MouseEventOn(*list.GetItem(1))); },
         {"Bass", "Lead", "Pad"}, 1, any},
        {"a toggle from elsewhere", [&] { list.GetItem(0)->SetToggleState(false); }, {"Lead", "Pad"}, 1, any},
        {"select none", [&] { list.SetSelectedNames({}, true); }, {}, 1, 1},
        {"select all again", [&] { list.SetSelectedNames(all); }, all, 1, 1},
        {"the filter hides a selected name",
         [&] {
             list.mFilteredOut = "Keys";
             list.RefreshItemsInUse();
         },
         {"Bass", "Lead", "Pad"}, 0, any},
        {"refilled in another order", [&] { list.FillWithNames({"Pad", "Lead", "Bass", "Keys"}); },
         {"Bass", "Lead", "Pad"}, 0, any},
        {"a name more comes in off", [&] { list.FillWithNames({"Pad", "Lead", "Bass", "Keys", "Organ"}); },
         {"Bass", "Lead", "Pad"}, 0, any},
        {"cleared", [&] { list.ClearSelection(); }, {}, 0, any},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        repaints->count = 0;
        step.change();
        EXPECT_EQ(list.GetSelectedNames(), toggledOn());
        EXPECT_EQ(list.GetSelectedNames(), step.selected);
        for (const std::string& name : all)
            EXPECT_EQ(list.IsNameSelected(name), std::count(step.selected.begin(), step.selected.end(), name) == 1)
                << name;
        EXPECT_GE(repaints->count, step.fewestRepaints);
        EXPECT_LE(repaints->count, step.mostRepaints);
    }
}

TEST_F(FilledListParts, ItemsTakeASelectionSetFromOutsideWhenPaintedPressedToggledOrRenamed)
{
    // A selection set from outside is the list's until an item is seen: each way of seeing or
    // changing an item must first give it the list's state. The items are taken as the list's
    // children, not through GetItem (which gives them their state first).
    auto data = GridData(4, 0, 4);
    data.itemBackgroundColour = juce::Colour(0xFF0000FFu);
    data.itemActiveColour = juce::Colour(0xFFFF0000u);
    const std::vector<std::string> all {"Bass", "Keys", "Lead", "Pad"};
    const auto itemOf = [](SimpleFilledComponent& list, int index) {
        return dynamic_cast<EditableButton*>(list.getChildComponent(index));
    };
    const auto shownAt = [](SimpleFilledComponent& list, EditableButton& item) {
        juce::Image image(juce::Image::ARGB, list.getWidth(), list.getHeight(), true);
        juce::Graphics g(image);
        list.paintEntireComponent(g, false);
        return image.getPixelAt(item.getX() + 2, item.getY() + 2);
    };
    struct Case
    {
        const char* what;
        std::vector<std::string> selectedFirst;
        std::function<void(SimpleFilledComponent&, EditableButton&)> act;
        std::vector<std::string> selected;
        std::vector<std::string> names;
        bool itemOn;
    };
    const std::vector<Case> cases {
        {"painted after select all", all, [](SimpleFilledComponent&, EditableButton&) {}, all, all, true},
        {"painted after select none", {}, [](SimpleFilledComponent&, EditableButton&) {}, {}, all, false},
        {"pressed after select all",
         all,
         [](SimpleFilledComponent&, EditableButton& item) { item.mouseDown(Tests::MouseEventOn(item)); },
         {"Bass", "Lead", "Pad"}, all, false},
        {"toggled off from elsewhere after select all",
         all,
         [](SimpleFilledComponent&, EditableButton& item) { item.SetToggleState(false); },
         {"Bass", "Lead", "Pad"}, all, false},
        {"toggled on from elsewhere after select none",
         {},
         [](SimpleFilledComponent&, EditableButton& item) { item.SetToggleState(true); },
         {"Keys"}, all, true},
        {"renamed after select all",
         all,
         [](SimpleFilledComponent&, EditableButton& item) { item.SetText("Organ"); },
         {"Bass", "Lead", "Organ", "Pad"}, {"Bass", "Organ", "Lead", "Pad"}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto list = Make(data, 400);
        list->FillWithNames(all);
        list->SetSelectedNames(all.size() == c.selectedFirst.size() ? std::vector<std::string> {} : all);
        list->SetSelectedNames(c.selectedFirst, true);
        EditableButton* item = itemOf(*list, 1);
        ASSERT_NE(item, nullptr);
        c.act(*list, *item);
        EXPECT_EQ(list->GetSelectedNames(), c.selected);
        EXPECT_EQ(list->GetNames(), c.names);
        EXPECT_EQ(shownAt(*list, *item), c.itemOn ? data.itemActiveColour : data.itemBackgroundColour);
        EXPECT_EQ(item->GetToggleState(), c.itemOn);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(itemOf(*list, i)->GetToggleState(), list->IsNameSelected(list->GetNames()[static_cast<std::size_t>(i)]))
                << "item " << i << " once painted";
    }
}

TEST_F(FilledListParts, AddingATypedNameKeepsOneAdditionalElementLast)
{
    struct Case
    {
        std::vector<std::string> items;
        std::string typed;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{"a", "x"}, "x", {"a", "x", " + "}},
        {{"x", "b", "x"}, "x", {"x", "b", " + "}},
        {{"a", " + "}, "a", {"a", " + "}},
    };
    for (const auto& c : cases)
    {
        auto list = Make(GridData(4));
        list->FillWithNames(c.items);
        list->AddName(c.typed);
        std::vector<std::string> names;
        for (std::size_t i = 0; i < list->GetCount(); ++i)
            names.push_back(list->GetItem(i)->GetFullText());
        EXPECT_EQ(names, c.expected) << c.typed;
        EXPECT_TRUE(list->GetItem(0)->GetToggleState() || c.items[0] != c.typed);
    }
}

TEST_F(FilledListParts, ObscuredItemsThatNeitherMatchNorAreSelectedAreDisabledAndFaded)
{
    auto data = GridData(3);
    data.itemActiveColour = juce::Colour(0xFF00FF00u);
    data.itemBackgroundColour = juce::Colour(0xFF000000u);
    CapitalsOnlyList list("Caps", data);
    list.setSize(300, 20);
    list.SetTextColour(juce::Colour(0xFFFFFFFFu));
    list.FillWithNames({"Bass", "lead", "pad"});
    list.SetSelectedNames({"pad"});
    for (std::size_t i = 0; i < 3; ++i)
        list.RefreshItem(i);
    EXPECT_TRUE(list.GetItem(0)->isEnabled());
    EXPECT_FALSE(list.GetItem(1)->isEnabled());
    EXPECT_EQ(list.GetItem(1)->GetTextColourOff().getAlpha(), 0x66);
    EXPECT_TRUE(list.GetItem(2)->isEnabled()) << "selected items stay usable";
    EXPECT_EQ(list.GetItem(2)->mBackgroundColour, juce::Colour(0xFF00FF00u));

    data.notMatching = 2;
    CapitalsOnlyList hiding("Hiding", data);
    hiding.setSize(300, 20);
    hiding.FillWithNames({"Bass", "lead"});
    EXPECT_TRUE(hiding.GetItem(0)->isVisible());
    EXPECT_FALSE(hiding.GetItem(1)->isVisible());
}

TEST_F(FilledListParts, ColoursReportedToListenersFollowTheSelection)
{
    auto data = GridData(3);
    data.titleTextColour = juce::Colour(0xFF111111u);
    auto list = Make(data);
    std::vector<std::string> signals;
    Record<StringSignal>(*list, "UpdateListenersColor", signals);
    list->FillWithNames({"a", "b"});
    EXPECT_EQ(signals.back(), "UpdateListenersColor FF111111");
    list->SetSelectedNames({"a"});
    Tests::CallSlot<const std::string&>(*list, "SetTextColorActive", std::string("ff00ff00"));
    EXPECT_EQ(signals.back(), "UpdateListenersColor FF00FF00");
    EXPECT_EQ(list->GetItem(0)->GetTextColourOn(), juce::Colour(0xFF00FF00u));
    Tests::CallSlot<const std::string&>(*list, "SetTextColorActive", std::string("zz"));
    EXPECT_EQ(list->GetData().textColourActive, juce::Colour(SmartComponent::kUnsetColour));
}

TEST_F(FilledListParts, FlowItemsAreAsWideAsTheirTextsAndWrap)
{
    auto list = Make(GridData(0, 0, 4), 200);
    list->FillWithNames({"Bass", "", "A rather long name", "Pad"});
    EXPECT_FALSE(list->GetItem(1)->isVisible()) << "an empty text takes no room";
    EXPECT_EQ(list->GetItem(0)->getPosition(), juce::Point<int>(0, 0));
    EXPECT_GE(list->GetItem(0)->getWidth(), 40) << "at least twice its height";
    const auto* last = list->GetItem(3);
    EXPECT_GT(list->GetRows(), 1u);
    EXPECT_LE(last->getRight(), 200);
    EXPECT_EQ(list->getHeight(), static_cast<int>((list->GetRows() + 1) * 4 + list->GetRows() * 21));
}

TEST_F(FilledListParts, ArrowKeysSkipHiddenItemsAndStopAtTheEnds)
{
    auto list = Make(GridData(4));
    list->FillWithNames({"a", "b", "c", "d"});
    list->GetItem(1)->setVisible(false);
    list->OnItemFocusGained(list->GetItem(0));
    EXPECT_EQ(list->GetFocusedIndex(), 0u);
    list->MoveFocus(true);
    EXPECT_EQ(list->GetFocusedIndex(), 2u);
    list->MoveFocus(true);
    list->MoveFocus(true);
    EXPECT_EQ(list->GetFocusedIndex(), 3u) << "the focus stays on the last item";
    list->MoveFocus(false);
    list->MoveFocus(false);
    EXPECT_EQ(list->GetFocusedIndex(), 0u);
    EXPECT_TRUE(list->keyPressed(juce::KeyPress(juce::KeyPress::endKey)));
    EXPECT_EQ(list->GetFocusedIndex(), 3u);
    EXPECT_TRUE(list->keyPressed(juce::KeyPress(juce::KeyPress::homeKey)));
    EXPECT_EQ(list->GetFocusedIndex(), 0u);
    list->mTabConsumed = false;
    EXPECT_FALSE(list->keyPressed(juce::KeyPress(juce::KeyPress::tabKey))) << "an item has the focus: mTabConsumed";

    list->HighlightItem(2);
    EXPECT_EQ(list->GetHighlightedIndex(), 2);
    EXPECT_TRUE(list->GetItem(2)->IsHovered());
    list->HighlightItem(3);
    EXPECT_FALSE(list->GetItem(2)->IsHovered());
}

TEST_F(FilledList, AListNeedsTheGuisMessagePopup)
{
    EXPECT_EQ(Build(kTypes, false), 0);
    EXPECT_NE(mBuilder->GetLastError().find("Mandatory component MessagePopup not found"), std::string::npos)
        << mBuilder->GetLastError();
    ASSERT_EQ(Build(kTypes), 1) << mBuilder->GetLastError();
    EXPECT_NE(List("Types")->GetMessagePopup(), nullptr);
}

namespace
{
/// Counts what a component tells its listeners of its visibility.
struct VisibilityHearer : ISmartComponentListener
{
    int visibilityCalls = 0;
    int shownCalls = 0;
    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
    bool onSmartComponentVisibilityChanged(SmartComponent*, bool) override
    {
        ++visibilityCalls;
        return true;
    }
    void onSmartComponentShown(SmartComponent*, bool) override { ++shownCalls; }
};
} // namespace

TEST_F(FilledListParts, ARefreshTellsAnItemsVisibilityToWhoeverHearsItBesideTheListAndShowsAHiddenItemAgain)
{
    // A refresh leaves out the visibility call of an item that shows already what it is asked
    // to and that only the list hears; whoever else hears the item still hears it at every
    // refresh, and an item hidden from outside is shown again.
    struct Case
    {
        const char* what;
        std::function<void(EditableButton&, VisibilityHearer&, std::vector<int>&, SimpleFilledComponent&)> change;
        int visibilityCalls;
        int shownCalls;
        std::size_t signalled;
    };
    const std::vector<Case> cases {
        {"another listener",
         [](EditableButton& item, VisibilityHearer& hearer, std::vector<int>&, SimpleFilledComponent&) {
             item.AddListener(&hearer);
         },
         1, 1, 0},
        {"a built-in signal asked for",
         [this](EditableButton& item, VisibilityHearer&, std::vector<int>& told, SimpleFilledComponent&) {
             SignalInfo info;
             ASSERT_TRUE(item.GetSignal("VisibilityChanged", info));
             connections.emplace_back(boost::any_cast<SignalOf<e_void_int>*>(info.value)->connect(
                 [&told](int visible) { told.push_back(visible); }));
         },
         0, 0, 1},
        {"a child in its table that the list does not hear",
         [](EditableButton& item, VisibilityHearer& hearer, std::vector<int>&, SimpleFilledComponent&) {
             auto child = std::make_unique<SmartComponent>("Badge");
             child->setVisible(true);
             child->AddListener(&hearer);
             item.AddChildComponent(std::move(child));
         },
         0, 1, 0},
        {"hidden from outside",
         [](EditableButton& item, VisibilityHearer& hearer, std::vector<int>&, SimpleFilledComponent&) {
             item.setVisible(false);
             item.AddListener(&hearer);
         },
         1, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        VisibilityHearer hearer;
        std::vector<int> told;
        SimpleFilledComponent::SFilledComponentData data;
        data.elemByRow = 2;
        data.itemHeight = 20;
        auto list = Make(data);
        list->FillWithNames({"Bass", "Lead"});
        EditableButton& item = *list->GetItem(0);
        c.change(item, hearer, told, *list);
        list->FillWithNames({"Bass", "Lead"});
        EXPECT_TRUE(item.isVisible());
        EXPECT_EQ(hearer.visibilityCalls, c.visibilityCalls);
        EXPECT_EQ(hearer.shownCalls, c.shownCalls);
        ASSERT_EQ(told.size(), c.signalled);
        if (!told.empty())
        {
            EXPECT_EQ(told.back(), 1);
        }
        // The item no one else hears is left as it is and stays shown.
        EXPECT_TRUE(list->GetItem(1)->isVisible());
        for (std::size_t i = 0; i < 2; ++i)
            list->GetItem(i)->RemoveListener(&hearer);
        connections.clear();
    }
}

TEST_F(FilledListParts, ARefillAfterAChangeOfTheListPlacesItsItemsAsAListMadeThatWayDoes)
{
    // The layout stores an item's bounds, corner and border only where they differ: after a
    // change of the list's width, columns' gap, corner or border, a refill with the same names
    // gives each item what a list made that way from the start gives it.
    struct Case
    {
        const char* what;
        std::function<void(SimpleFilledComponent&)> change;
    };
    const std::vector<Case> cases {
        {"wider", [](SimpleFilledComponent& l) { l.setSize(420, l.getHeight()); }},
        {"narrower", [](SimpleFilledComponent& l) { l.setSize(180, l.getHeight()); }},
        {"corner", [](SimpleFilledComponent& l) { l.mCornerSize = 6.0f; }},
        {"border", [](SimpleFilledComponent& l) {
             l.mBorder = true;
             l.mBorderThickness = 2.0f;
         }},
    };
    const std::vector<std::string> names {"Bass", "Lead", "Pad", "Keys", "Brass"};
    SimpleFilledComponent::SFilledComponentData data;
    data.elemByRow = 2;
    data.itemHeight = 20;
    data.padding = 4;
    const auto placeOf = [](const EditableButton& item) {
        return std::make_tuple(item.getBounds(), item.mCornerSize, item.mBorderThickness, item.isVisible());
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto list = Make(data);
        list->FillWithNames(names);
        list->FillWithNames(names);
        const auto before = placeOf(*list->GetItem(1));
        c.change(*list);
        list->FillWithNames(names);
        auto made = Make(data);
        c.change(*made);
        made->FillWithNames(names);
        EXPECT_NE(placeOf(*list->GetItem(1)), before);
        for (std::size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(placeOf(*list->GetItem(i)), placeOf(*made->GetItem(i))) << "item " << i;
        EXPECT_EQ(list->getHeight(), made->getHeight());
    }
}

TEST_F(FilledListParts, ARefreshAndALayoutGiveBackTheLookAChangeFromOutsideTookFromAnItem)
{
    // The refresh and the layout store only what differs from what an item holds: what was
    // changed on an item from outside still gets the list's value again, whatever the state.
    struct Case
    {
        const char* what;
        std::function<void(EditableButton&)> change;
        std::function<void(const EditableButton&, const SimpleFilledComponent&)> check;
    };
    const juce::Colour background(0xFF203040u);
    const juce::Colour active(0xFFA0B0C0u);
    const std::vector<Case> cases {
        {"background", [](EditableButton& i) { i.mBackgroundColour = juce::Colours::red; },
         [&](const EditableButton& i, const SimpleFilledComponent&) {
             EXPECT_EQ(i.mBackgroundColour, i.GetToggleState() ? active : background);
         }},
        {"text colour", [](EditableButton& i) { i.SetTextColour(juce::Colours::red); },
         [&](const EditableButton& i, const SimpleFilledComponent&) {
             EXPECT_NE(i.mTextColour, juce::Colours::red);
             EXPECT_EQ(i.mTextColour, i.GetToggleState() ? i.GetTextColourOn() : i.GetTextColourOff());
         }},
        {"corner and border thickness",
         [](EditableButton& i) {
             i.mCornerSize = 99.0f;
             i.mBorderThickness = 99.0f;
         },
         [](const EditableButton& i, const SimpleFilledComponent&) {
             EXPECT_FLOAT_EQ(i.mCornerSize, 0.0f);
             EXPECT_FLOAT_EQ(i.mBorderThickness, 0.0f);
         }},
        {"justification", [](EditableButton& i) { i.mJustification = 1; },
         [](const EditableButton& i, const SimpleFilledComponent& l) { EXPECT_EQ(i.mJustification, l.mJustification); }},
    };
    for (const Case& c : cases)
        for (const bool selected : {false, true})
        {
            SCOPED_TRACE(std::string(c.what) + (selected ? ", selected" : ", not selected"));
            SimpleFilledComponent::SFilledComponentData data;
            data.elemByRow = 2;
            data.itemHeight = 20;
            data.itemBackgroundColour = background;
            data.itemActiveColour = active;
            data.textColourActive = juce::Colour(0xFF00FF00u);
            auto list = Make(data);
            list->FillWithNames({"Bass", "Lead"});
            if (selected)
                list->SetSelectedNames({"Bass"});
            list->FillWithNames({"Bass", "Lead"});
            EditableButton& item = *list->GetItem(0);
            ASSERT_EQ(item.GetToggleState(), selected);
            c.change(item);
            list->FillWithNames({"Bass", "Lead"});
            c.check(item, *list);
            // Unchanged, a refill leaves the same look.
            const juce::Colour shownText = item.mTextColour;
            const juce::Colour shownBackground = item.mBackgroundColour;
            list->FillWithNames({"Bass", "Lead"});
            EXPECT_EQ(item.mTextColour, shownText);
            EXPECT_EQ(item.mBackgroundColour, shownBackground);
            EXPECT_EQ(item.GetToggleState(), selected);
        }
}

namespace
{
/// A grid list of four columns (rows 30 px apart: items of 20, a gap of 10, 290 px wide so that
/// the columns leave no remainder to spread over the gaps) shown in a viewport of four rows, as
/// the library page shows its lists: the list keeps components for the rows in view and a view's
/// height each side.
class FilledListInAViewport : public ::testing::Test
{
protected:
    static constexpr int kRowStep = 30;
    static constexpr int kViewHeight = 4 * kRowStep;
    /// At most: the rows of the view and of a view each side, and a row cut at each edge.
    static constexpr std::size_t kMostComponents = 4 * (3 * 4 + 2);

    FilledListInAViewport()
    {
        Tests::EnsureJuce();
        mList = MakeList("List");
        mViewport.setSize(300, kViewHeight);
        mViewport.setViewedComponent(mList.get(), false);
    }
    ~FilledListInAViewport() override { mViewport.setViewedComponent(nullptr, false); }

    static std::unique_ptr<SimpleFilledComponent> MakeList(const std::string& name)
    {
        auto list = std::make_unique<SimpleFilledComponent>(name, GridData(4));
        list->setSize(290, 20);
        return list;
    }

    static std::vector<std::string> Names(std::size_t count)
    {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < count; ++i)
            names.push_back("Name " + std::to_string(i));
        return names;
    }
    void ScrollToRow(int row) { mViewport.setViewPosition(0, row * kRowStep); }
    /// The items of the rows in view, each with its own text and place.
    void ExpectRowsInViewShown(int firstRow, const std::vector<std::string>& names)
    {
        for (int row = firstRow; row < firstRow + 4; ++row)
            for (int column = 0; column < 4; ++column)
            {
                const auto index = static_cast<std::size_t>(row * 4 + column);
                if (index >= names.size())
                    return;
                EditableButton* item = mList->GetItem(index);
                ASSERT_NE(item, nullptr) << index;
                EXPECT_EQ(item->GetFullText(), names[index]) << index;
                EXPECT_EQ(item->getTitle(), juce::String(names[index] + mList->kArrowKeyText)) << index;
                EXPECT_EQ(item->getY(), row * kRowStep) << index;
                EXPECT_TRUE(item->isVisible()) << index;
            }
    }

    juce::Viewport mViewport;
    std::unique_ptr<SimpleFilledComponent> mList;
};
} // namespace

TEST_F(FilledListInAViewport, HoldsComponentsForTheRowsInViewWhateverTheCountAndThroughAScrollToTheEnd)
{
    for (const std::size_t count : {std::size_t {200}, std::size_t {2000}, std::size_t {20000}})
    {
        SCOPED_TRACE(count);
        const std::vector<std::string> names = Names(count);
        mList->FillWithNames(names);
        ASSERT_TRUE(mList->IsItemWindowInUse());
        EXPECT_EQ(mList->GetCount(), count);
        EXPECT_EQ(mList->GetRows(), count / 4);
        EXPECT_EQ(mList->getHeight(), static_cast<int>((count / 4 + 1) * 10 + count / 4 * 21)) << "all the rows";
        EXPECT_LE(mList->GetItemComponentCount(), kMostComponents);
        ExpectRowsInViewShown(0, names);
        const int lastRow = static_cast<int>(count / 4) - 4;
        for (int row = 0; row <= lastRow; row += 4)
            ScrollToRow(row);
        ScrollToRow(lastRow);
        EXPECT_LE(mList->GetItemComponentCount(), kMostComponents) << "the components are reused";
        ExpectRowsInViewShown(lastRow, names);
        ScrollToRow(0);
    }
}

TEST_F(FilledListInAViewport, AComponentReusedForAnotherItemShowsItsNameAndState)
{
    const std::vector<std::string> names = Names(1000);
    mList->FillWithNames(names);
    mList->SetSelectedNames({"Name 0", "Name 801"});
    const juce::Component::SafePointer<EditableButton> first = mList->GetItem(0);
    ASSERT_TRUE(first->GetToggleState());
    ScrollToRow(200);
    ASSERT_NE(first.getComponent(), nullptr) << "kept for reuse, not deleted";
    EXPECT_NE(mList->GetItem(0), first.getComponent()) << "item 0 left the window";
    for (std::size_t index = 800; index < 816; ++index)
    {
        EditableButton* item = mList->GetItem(index);
        EXPECT_EQ(item->GetFullText(), names[index]);
        EXPECT_EQ(item->GetToggleState(), index == 801) << index;
        EXPECT_EQ(item->GetComponentName(), "List filters button " + std::to_string(index));
    }
    // Every component kept was reused: the window at row 200 holds more items than the top's.
    const std::size_t shownIndex = first->GetOwnerIndex();
    ASSERT_LT(shownIndex, names.size()) << "the component of item 0 shows another item";
    EXPECT_EQ(mList->GetItem(shownIndex), first.getComponent());
    EXPECT_EQ(first->GetFullText(), names[shownIndex]);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->GetToggleState(), shownIndex == 801) << "on for item 0, off for the one it shows now";
    ExpectRowsInViewShown(200, names);
    EXPECT_EQ(mList->GetSelectedNames(), (std::vector<std::string> {"Name 0", "Name 801"}));
}

TEST_F(FilledListInAViewport, ASelectionSurvivesScrollingOutAndBackAndARefill)
{
    const std::vector<std::string> names = Names(2000);
    mList->FillWithNames(names);
    mList->GetItem(5)->SetToggleState(true); // as the user's click
    EXPECT_EQ(mList->GetSelectedNames(), (std::vector<std::string> {"Name 5"}));
    ScrollToRow(300);
    EXPECT_EQ(mList->GetSelectedNames(), (std::vector<std::string> {"Name 5"})) << "out of view";
    EXPECT_TRUE(mList->IsNameSelected("Name 5"));
    mList->FillWithNames(names);
    EXPECT_EQ(mList->GetSelectedNames(), (std::vector<std::string> {"Name 5"})) << "refilled out of view";
    ScrollToRow(0);
    EXPECT_TRUE(mList->GetItem(5)->GetToggleState()) << "back in view";
    EXPECT_FALSE(mList->GetItem(4)->GetToggleState());
}

TEST_F(FilledListInAViewport, ARefillWithTheNamesItHoldsOrAlmostThemShowsEveryNameGiven)
{
    // Each case changes what the list holds or what it is given before the same refill; the
    // refill must show exactly the names given, in view and out of it, with nothing selected.
    struct Case
    {
        const char* what;
        std::function<void(SimpleFilledComponent&, std::vector<std::string>&)> change;
    };
    const std::vector<Case> cases = {
        {"the same names", [](SimpleFilledComponent&, std::vector<std::string>&) {}},
        {"an item's text edited in view",
         [](SimpleFilledComponent& list, std::vector<std::string>&) { list.GetItem(2)->SetText("Edited"); }},
        {"an item in view selected",
         [](SimpleFilledComponent& list, std::vector<std::string>&) { list.GetItem(1)->SetToggleState(true); }},
        {"a name out of view changed", [](SimpleFilledComponent&, std::vector<std::string>& names) { names[1995] = "Late"; }},
        {"a name in view changed", [](SimpleFilledComponent&, std::vector<std::string>& names) { names[3] = "Early"; }},
        {"the last name left out", [](SimpleFilledComponent&, std::vector<std::string>& names) { names.pop_back(); }},
        {"a name added", [](SimpleFilledComponent&, std::vector<std::string>& names) { names.push_back("Added"); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<std::string> names = Names(2000);
        mList = MakeList("List");
        mViewport.setViewedComponent(mList.get(), false);
        mList->FillWithNames(names);
        mList->FillWithNames(names);
        c.change(*mList, names);
        mList->ClearSelection();
        mList->FillWithNames(names);
        EXPECT_EQ(mList->GetCount(), names.size());
        const std::vector<std::string> held = mList->GetNames();
        ASSERT_GE(held.size(), names.size());
        EXPECT_EQ(std::vector<std::string>(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(names.size())), names);
        EXPECT_TRUE(mList->GetSelectedNames().empty());
        ExpectRowsInViewShown(0, names);
        const int lastRow = static_cast<int>((names.size() + 3) / 4) - 4;
        ScrollToRow(lastRow);
        ExpectRowsInViewShown(lastRow, names);
        ScrollToRow(0);
    }
}

TEST_F(FilledListInAViewport, SelectAllThenScrollShowsEveryItemOnAndTellsEveryName)
{
    const std::vector<std::string> names = Names(20000);
    mList->FillWithNames(names);
    SignalInfo info;
    ASSERT_TRUE(mList->GetSignal("SelectedNames", info));
    std::string told;
    boost::signals2::scoped_connection connection =
        boost::any_cast<StringSignal*>(info.value)->connect([&told](const std::string& text) { told = text; });
    mList->SetSelectedNames(names, true);
    EXPECT_EQ(std::count(told.begin(), told.end(), ','), 19999);
    for (const int row : {0, 2500, 4996})
    {
        ScrollToRow(row);
        for (std::size_t index = static_cast<std::size_t>(row) * 4; index < static_cast<std::size_t>(row) * 4 + 16; ++index)
            EXPECT_TRUE(mList->GetItem(index)->GetToggleState()) << index;
    }
    EXPECT_EQ(mList->GetSelectedNames().size(), 20000u);
    mList->SetSelectedNames({}, true);
    EXPECT_TRUE(told.empty());
    EXPECT_FALSE(mList->GetItem(19999)->GetToggleState());
}

TEST_F(FilledListInAViewport, KeyboardStepsReachItemsOutOfViewAndTheFocusedOneKeepsItsComponent)
{
    const std::vector<std::string> names = Names(20000);
    mList->FillWithNames(names);
    EXPECT_TRUE(mList->keyPressed(juce::KeyPress(juce::KeyPress::endKey)));
    EXPECT_EQ(mList->GetFocusedIndex(), 19999u);
    EditableButton* last = mList->GetItem(19999);
    EXPECT_EQ(last->GetFullText(), "Name 19999");
    EXPECT_EQ(last->getY(), 4999 * kRowStep) << "at its place in the last row";
    mList->MoveFocus(false);
    EXPECT_EQ(mList->GetFocusedIndex(), 19998u);
    EXPECT_TRUE(mList->keyPressed(juce::KeyPress(juce::KeyPress::homeKey)));
    EXPECT_EQ(mList->GetFocusedIndex(), 0u);
    mList->MoveFocus(true);
    EXPECT_EQ(mList->GetFocusedIndex(), 1u);
    EXPECT_LE(mList->GetItemComponentCount(), kMostComponents + 2);
}

TEST_F(FilledListInAViewport, AHighlightOutOfViewScrollsTheContainerToTheItem)
{
    ZoomableComponent container("Container", "Shown", "", false, false, false, false);
    container.setSize(300, kViewHeight);
    SimpleFilledComponent* list = nullptr;
    {
        std::unique_ptr<SimpleFilledComponent> made = MakeList("Shown");
        list = made.get();
        container.addAndMakeVisible(list);
        container.AddChildComponent(std::move(made));
    }
    container.UpdateAfterChildrenLoading();
    container.UpdateLayout();
    list->SetScrollContainer(&container);
    const std::vector<std::string> names = Names(20000);
    list->FillWithNames(names);
    ASSERT_TRUE(list->IsItemWindowInUse());
    list->HighlightItem(1);
    EXPECT_TRUE(list->GetItem(1)->IsHovered());
    list->HighlightItem(401);
    EditableButton* item = list->GetItem(401);
    EXPECT_EQ(item->GetFullText(), "Name 401");
    EXPECT_TRUE(item->IsHovered());
    const juce::Rectangle<int> view = container.GetViewport().getViewArea();
    EXPECT_TRUE(view.contains(item->getBounds())) << "scrolled into view: " << view.toString() << " "
                                                 << item->getBounds().toString();
    EXPECT_FALSE(list->GetItem(1)->IsHovered()) << "the highlight moved";
    EXPECT_LE(list->GetItemComponentCount(), kMostComponents + 2);
    list->SetScrollContainer(nullptr);
}

// A list that cannot keep a window (separators between its rows) keeps a component for every
// item, also in a viewport.
TEST_F(FilledListInAViewport, ListsOfOtherKindsKeepAComponentForEveryItem)
{
    const std::vector<std::string> names = Names(300);
    mList->FillWithNames(names);
    ASSERT_TRUE(mList->IsItemWindowInUse());
    auto separated = GridData(4);
    separated.separator = true;
    mViewport.setViewedComponent(nullptr, false);
    mList = std::make_unique<SimpleFilledComponent>("Separated", separated);
    mList->setSize(290, 20);
    mViewport.setViewedComponent(mList.get(), false);
    mList->FillWithNames(names);
    EXPECT_FALSE(mList->IsItemWindowInUse());
    EXPECT_EQ(mList->GetItemComponentCount(), 300u);
    for (std::size_t index : {0u, 150u, 299u})
        EXPECT_EQ(mList->GetItem(index)->GetFullText(), names[index]);
    EXPECT_EQ(mList->GetItem(299)->getY(), 74 * kRowStep);
}

// A paging grid ("max-rows") keeps components for its page only, in a viewport or not, and shows
// each item where the same grid with a component for every item (with separators) shows it,
// page after page; showing all, it keeps the rows in view of its viewport.
TEST_F(FilledListInAViewport, APagingGridKeepsComponentsForItsPageAndShowsEachItemAsTheGridOfEveryComponent)
{
    const std::vector<std::string> names = Names(2000);
    const auto data = GridData(4, 3);
    SimpleFilledComponent alone("Alone", data);
    alone.setSize(290, 20);
    // Asked for no item (an item asked for is given a component, kept for reuse).
    SimpleFilledComponent counted("Counted", data);
    counted.setSize(290, 20);
    // Separators between its rows keep a component for every item, placed as without them.
    auto separated = data;
    separated.separator = true;
    SimpleFilledComponent whole("Whole", separated);
    whole.setSize(290, 20);
    mViewport.setViewedComponent(nullptr, false);
    mList = std::make_unique<SimpleFilledComponent>("Paged", data);
    mList->setSize(290, 20);
    mViewport.setViewedComponent(mList.get(), false);
    for (SimpleFilledComponent* list : {mList.get(), &alone, &counted, &whole})
        list->FillWithNames(names);
    const auto expectAsWhole = [&](SimpleFilledComponent& paged) {
        ASSERT_TRUE(paged.IsItemWindowInUse());
        EXPECT_EQ(paged.GetFirstShownIndex(), whole.GetFirstShownIndex());
        EXPECT_EQ(paged.GetRows(), whole.GetRows());
        EXPECT_EQ(paged.getHeight(), whole.getHeight());
        const auto first = static_cast<std::size_t>(std::max(whole.GetFirstShownIndex(), 0));
        std::vector<std::size_t> indices {0, 1999};
        for (std::size_t i = first >= 8 ? first - 8 : 0; i < first + 20; ++i)
            indices.push_back(i);
        for (const std::size_t i : indices)
        {
            const EditableButton* expected = whole.GetItem(i);
            const EditableButton* item = paged.GetItem(i);
            ASSERT_NE(item, nullptr) << i;
            EXPECT_EQ(item->GetFullText(), expected->GetFullText()) << i;
            EXPECT_EQ(item->isVisible(), expected->isVisible()) << i;
            if (expected->isVisible())
            {
                EXPECT_EQ(item->getBounds(), expected->getBounds()) << i;
            }
        }
    };
    for (const char* step : {"", "next", "next", "next", "previous", "next", "next"})
    {
        SCOPED_TRACE(std::string("after ") + step);
        for (SimpleFilledComponent* list : {mList.get(), &alone, &counted, &whole})
        {
            if (std::string(step) == "next")
                list->ScrollNext();
            else if (std::string(step) == "previous")
                list->ScrollPrevious();
        }
        EXPECT_TRUE(counted.IsItemWindowInUse());
        EXPECT_EQ(counted.GetItemComponentCount(), 12u) << "the page's only";
        expectAsWhole(*mList);
        expectAsWhole(alone);
    }
    mList->ShowAll(1);
    whole.ShowAll(1);
    EXPECT_TRUE(mList->IsItemWindowInUse()) << "in its viewport";
    EXPECT_EQ(mList->GetRows(), 500u);
    EXPECT_EQ(mList->GetRows(), whole.GetRows());
    EXPECT_LE(mList->GetItemComponentCount(), kMostComponents + 12u);
    ScrollToRow(300);
    EXPECT_LE(mList->GetItemComponentCount(), kMostComponents + 12u) << "the components are reused";
    ExpectRowsInViewShown(300, names);
    EXPECT_EQ(mList->GetItem(1201)->getBounds(), whole.GetItem(1201)->getBounds());
    mList->ShowAll(0);
    ScrollToRow(0);
    EXPECT_EQ(mList->GetRows(), 3u);
    EXPECT_LE(mList->GetItemComponentCount(), kMostComponents + 12u);
    EXPECT_TRUE(mList->GetItem(static_cast<std::size_t>(mList->GetFirstShownIndex()))->isVisible());
    EXPECT_FALSE(mList->GetItem(1201)->isVisible()) << "off the page again";
}

namespace
{
/// Names of many widths (some empty), as a library's designers or characteristics are.
std::vector<std::string> FlowNames(std::size_t count)
{
    static const char* const kStems[] = {"Bass", "A rather long name", "Pad", "", "Keys and more keys", "Lead"};
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::string stem = kStems[i % 6];
        names.push_back(stem.empty() ? stem : stem + " " + std::to_string(i));
    }
    return names;
}
} // namespace

// A flow in a viewport keeps components for the rows in view, and places each item where the
// same flow outside any viewport (a component for every item) places it.
TEST_F(FilledListInAViewport, AFlowKeepsTheRowsInViewAndPlacesEachItemAsAFlowOfEveryComponent)
{
    // The rows of the window (as the grid's), each of at most seven items of 40 px and more.
    constexpr std::size_t kMostFlowComponents = 7 * (3 * 4 + 2) + 2;
    auto flow = GridData(0);
    auto windowed = std::make_unique<SimpleFilledComponent>("Flow", flow);
    windowed->setSize(290, 20);
    mViewport.setViewedComponent(windowed.get(), false);
    SimpleFilledComponent whole("Whole", flow);
    whole.setSize(290, 20);
    for (const std::size_t count : {std::size_t {2000}, std::size_t {20000}})
    {
        SCOPED_TRACE(count);
        const std::vector<std::string> names = FlowNames(count);
        windowed->FillWithNames(names);
        ASSERT_TRUE(windowed->IsItemWindowInUse());
        EXPECT_LE(windowed->GetItemComponentCount(), kMostFlowComponents);
        if (count == 2000)
        {
            // Every seventh item handed out, in a list of its own (the components handed out
            // stay with it for reuse).
            juce::Viewport view;
            view.setSize(300, kViewHeight);
            SimpleFilledComponent compared("Compared", flow);
            compared.setSize(290, 20);
            view.setViewedComponent(&compared, false);
            compared.FillWithNames(names);
            ASSERT_TRUE(compared.IsItemWindowInUse());
            whole.FillWithNames(names);
            ASSERT_FALSE(whole.IsItemWindowInUse());
            EXPECT_EQ(compared.GetRows(), whole.GetRows());
            EXPECT_EQ(compared.getHeight(), whole.getHeight());
            for (std::size_t index = 0; index < count; index += 7)
            {
                EditableButton* item = compared.GetItem(index);
                EXPECT_EQ(item->GetFullText(), names[index]) << index;
                EXPECT_EQ(item->isVisible(), whole.GetItem(index)->isVisible()) << index;
                if (item->isVisible())
                {
                    EXPECT_EQ(item->getBounds(), whole.GetItem(index)->getBounds()) << index;
                }
            }
            view.setViewedComponent(nullptr, false);
        }
        const int end = windowed->getHeight() - mViewport.getViewHeight();
        for (int y = 0; y < end; y += mViewport.getViewHeight())
            mViewport.setViewPosition(0, y);
        mViewport.setViewPosition(0, end);
        EXPECT_LE(windowed->GetItemComponentCount(), kMostFlowComponents) << "the components are reused";
        EditableButton* last = windowed->GetItem(count - 1);
        EXPECT_EQ(last->GetFullText(), names[count - 1]);
        EXPECT_EQ(last->getY(), static_cast<int>(windowed->GetRows() - 1) * kRowStep) << "in the last row";
        mViewport.setViewPosition(0, 0);
    }
    windowed->SetSelectedNames({"Pad 2", "Lead 19997"});
    mViewport.setViewPosition(0, windowed->getHeight());
    EXPECT_TRUE(windowed->GetItem(19997)->GetToggleState());
    const std::vector<std::string> selected = windowed->GetSelectedNames();
    EXPECT_EQ(std::set<std::string>(selected.begin(), selected.end()), (std::set<std::string> {"Lead 19997", "Pad 2"}));
    mViewport.setViewPosition(0, 0);
    EXPECT_TRUE(windowed->GetItem(2)->GetToggleState());
    EXPECT_FALSE(windowed->GetItem(0)->GetToggleState());
    mViewport.setViewedComponent(nullptr, false);
}

// A flow in the window keeps its places while nothing they follow from changes: each step below
// changes one thing (or none) in both lists, and the window's flow must place every item as the
// flow of every component does.
TEST_F(FilledListInAViewport, AFlowRefilledOrResizedPlacesEachItemAsAFlowOfEveryComponent)
{
    auto flow = GridData(0);
    auto windowed = std::make_unique<SimpleFilledComponent>("Flow", flow);
    windowed->setSize(290, 20);
    mViewport.setViewedComponent(windowed.get(), false);
    SimpleFilledComponent whole("Whole", flow);
    whole.setSize(290, 20);
    std::vector<std::string> names = FlowNames(300);
    struct Step
    {
        const char* what;
        std::function<void(SimpleFilledComponent&)> apply;
    };
    const std::vector<Step> steps = {
        {"the first fill", [&](SimpleFilledComponent& list) { list.FillWithNames(names); }},
        {"the same names again", [&](SimpleFilledComponent& list) { list.FillWithNames(names); }},
        {"a name of the first row made long, the same count",
         [&](SimpleFilledComponent& list) {
             std::vector<std::string> changed = names;
             changed[1] = "A much longer name than any other";
             list.FillWithNames(changed);
         }},
        {"the list made narrower", [&](SimpleFilledComponent& list) { list.setSize(200, list.getHeight()); }},
        {"the first names again", [&](SimpleFilledComponent& list) { list.FillWithNames(names); }},
        {"an item's text edited", [&](SimpleFilledComponent& list) { list.GetItem(2)->SetText("Edited, and long"); }},
        {"a refill that puts it back", [&](SimpleFilledComponent& list) { list.FillWithNames(names); }},
        {"one name fewer",
         [&](SimpleFilledComponent& list) {
             list.FillWithNames(std::vector<std::string>(names.begin(), names.end() - 1));
         }},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.apply(*windowed);
        step.apply(whole);
        ASSERT_TRUE(windowed->IsItemWindowInUse());
        ASSERT_FALSE(whole.IsItemWindowInUse());
        EXPECT_EQ(windowed->GetRows(), whole.GetRows());
        EXPECT_EQ(windowed->getHeight(), whole.getHeight());
        for (std::size_t index = 0; index < windowed->GetCount(); ++index)
        {
            EditableButton* item = windowed->GetItem(index);
            EXPECT_EQ(item->GetFullText(), whole.GetItem(index)->GetFullText()) << index;
            EXPECT_EQ(item->isVisible(), whole.GetItem(index)->isVisible()) << index;
            if (item->isVisible())
            {
                EXPECT_EQ(item->getBounds(), whole.GetItem(index)->getBounds()) << index;
            }
        }
    }
    mViewport.setViewedComponent(nullptr, false);
}

// A flow whose items are wider than their texts (a cross, a last element, an icon, a shortened
// text) keeps a component for every item.
TEST_F(FilledListInAViewport, AFlowOfItemsWiderThanTheirTextsKeepsAComponentForEveryItem)
{
    const std::vector<std::string> names = Names(300);
    for (int kind = 0; kind < 3; ++kind)
    {
        auto data = GridData(0);
        if (kind == 0)
            data.cross = true;
        else if (kind == 1)
            data.lastElement = true;
        else
            data.charactersBeforeEllipsis = 4;
        auto list = std::make_unique<SimpleFilledComponent>("Flow", data);
        list->setSize(290, 20);
        mViewport.setViewedComponent(list.get(), false);
        list->FillWithNames(names);
        EXPECT_FALSE(list->IsItemWindowInUse()) << kind;
        EXPECT_GE(list->GetItemComponentCount(), 300u) << kind;
        mViewport.setViewedComponent(nullptr, false);
    }
}

namespace
{
/// A window on the desktop (the focus needs one) holding a widget, a list navigated with Tab in a
/// viewport of four rows, and another widget, the three in one navigation layer in that order.
class TabListFocusTest : public ::testing::Test
{
protected:
    static constexpr int kRowStep = 30;
    static constexpr std::size_t kCount = 300;
    static constexpr int kBefore = -1;
    static constexpr int kAfter = -2;

    TabListFocusTest()
    {
        Tests::EnsureJuce();
        Tests::IgnoreXErrors();
        mRoot.setBounds(0, 0, 320, 200);
        mBefore.setBounds(0, 0, 20, 10);
        mAfter.setBounds(0, 180, 20, 10);
        mViewport.setBounds(0, 20, 300, 4 * kRowStep);
        mRoot.addAndMakeVisible(mBefore);
        mRoot.addAndMakeVisible(mViewport);
        mRoot.addAndMakeVisible(mAfter);
        mList = std::make_unique<SimpleFilledComponent>("List", GridData(4));
        mList->setSize(290, 20);
        mList->SetArrowKeyNavigation(false);
        mViewport.setViewedComponent(mList.get(), false);
        mLayer.AddComponent(&mBefore, 0);
        mLayer.AddComponent(mList.get(), 1);
        mLayer.AddComponent(&mAfter, 2);
        mRoot.addToDesktop(0);
        mRoot.setVisible(true);
        for (std::size_t i = 0; i < kCount; ++i)
            mNames.push_back("Name " + std::to_string(i));
        mList->FillWithNames(mNames);
    }
    ~TabListFocusTest() override
    {
        mRoot.removeFromDesktop();
        mViewport.setViewedComponent(nullptr, false);
        mList.reset();
    }

    /// What holds the focus: kBefore, kAfter, the index of the list's item, or a text saying what
    /// else (a component kept for reuse, none).
    std::string Focused() const
    {
        const juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
        if (focused == &mBefore)
            return std::to_string(kBefore);
        if (focused == &mAfter)
            return std::to_string(kAfter);
        if (focused == nullptr)
            return "(none)";
        if (const auto* item = dynamic_cast<const EditableButton*>(focused);
            item != nullptr && item->getParentComponent() == mList.get() && item->GetOwnerIndex() < kCount)
            return std::to_string(item->GetOwnerIndex());
        return "(a component that shows no item: " + focused->getName().toStdString() + ")";
    }
    /// The layer holds the widget before, the list, its bound items in row order (each showing its
    /// own name), and the widget after.
    void ExpectLayerInRowOrder() const
    {
        const auto& order = mLayer.GetComponents();
        ASSERT_GE(order.size(), 3u);
        EXPECT_EQ(order.front(), &mBefore);
        EXPECT_EQ(order[1], mList.get());
        EXPECT_EQ(order.back(), &mAfter);
        std::size_t previous = 0;
        for (std::size_t k = 2; k + 1 < order.size(); ++k)
        {
            const auto* item = dynamic_cast<const EditableButton*>(order[k]);
            ASSERT_NE(item, nullptr) << k;
            const std::size_t index = item->GetOwnerIndex();
            ASSERT_LT(index, kCount) << "a component kept for reuse in the layer, at " << k;
            EXPECT_EQ(item->GetFullText(), mNames[index]) << k;
            EXPECT_TRUE(k == 2 || index > previous) << "row order at " << k;
            previous = index;
        }
        EXPECT_LE(order.size(), 3u + 4u * (3 * 4 + 2) + 4u) << "the window's rows and the items Tab reaches";
    }

    SmartComponent mRoot {"Root"};
    SmartComponent mBefore {"Before"};
    SmartComponent mAfter {"After"};
    AccessibilityLayer mLayer {"Main Layer"};
    juce::Viewport mViewport;
    std::unique_ptr<SimpleFilledComponent> mList;
    std::vector<std::string> mNames;
};

/// One step of a user and what holds the focus after it.
struct TabStep
{
    enum Action
    {
        kFocusBefore,
        kFocusAfter,
        kTab,
        kShiftTab,
        kScrollToRow,
        kSelectAll
    };
    Action action;
    int row;
    int focused;
};

/// `action` pressed again and again, the focus on each of `from` to `to` in turn.
std::vector<TabStep> Walk(TabStep::Action action, int from, int to)
{
    std::vector<TabStep> steps;
    for (int i = from;; i += from <= to ? 1 : -1)
    {
        steps.push_back({action, 0, i});
        if (i == to)
            break;
    }
    return steps;
}
std::vector<TabStep> Then(std::vector<TabStep> steps, const std::vector<TabStep>& more)
{
    steps.insert(steps.end(), more.begin(), more.end());
    return steps;
}
} // namespace

// Tab and Shift+Tab walk the rows in order through the item window, from the widget before to the
// one after and back; the focused row shows (the view scrolls by a row at its edge) and keeps its
// component when the wheel scrolls it away, and Tab goes on from it; a selection of all stays.
TEST_F(TabListFocusTest, TabAndShiftTabWalkTheRowsInOrderThroughTheWindowWhateverTheScroll)
{
    using S = TabStep;
    const int last = static_cast<int>(kCount) - 1;
    struct Case
    {
        const char* name;
        std::vector<TabStep> steps;
    };
    const std::vector<Case> cases {
        {"Tab from the widget before to the one after",
         Then(Then({{S::kFocusBefore, 0, kBefore}}, Walk(S::kTab, 0, last)), {{S::kTab, 0, kAfter}})},
        {"Shift+Tab from the widget after to the one before",
         Then(Then({{S::kFocusAfter, 0, kAfter}}, Walk(S::kShiftTab, last, 0)), {{S::kShiftTab, 0, kBefore}})},
        {"the wheel scrolls the focused row away, Tab and Shift+Tab go on from it",
         Then(Then({{S::kFocusBefore, 0, kBefore}}, Walk(S::kTab, 0, 5)),
              {{S::kScrollToRow, 60, 5}, {S::kTab, 0, 6}, {S::kScrollToRow, 71, 6}, {S::kShiftTab, 0, 5},
               {S::kScrollToRow, 0, 5}, {S::kShiftTab, 0, 4}})},
        {"into the list from either side whatever the view shows",
         {{S::kFocusBefore, 0, kBefore}, {S::kScrollToRow, 40, kBefore}, {S::kTab, 0, 0}, {S::kShiftTab, 0, kBefore},
          {S::kScrollToRow, 20, kBefore}, {S::kFocusAfter, 0, kAfter}, {S::kShiftTab, 0, last},
          {S::kTab, 0, kAfter}}},
        {"select all, then Tab across the window and past the margin",
         Then(Then({{S::kFocusBefore, 0, kBefore}, {S::kSelectAll, 0, kBefore}}, Walk(S::kTab, 0, 60)),
              {{S::kScrollToRow, 70, 60}, {S::kShiftTab, 0, 59}})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mList->SetSelectedNames({});
        mViewport.setViewPosition(0, 0);
        bool allSelected = false;
        for (std::size_t n = 0; n < c.steps.size(); ++n)
        {
            const TabStep& step = c.steps[n];
            SCOPED_TRACE("step " + std::to_string(n));
            juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
            const juce::KeyPress tab(
                juce::KeyPress::tabKey,
                juce::ModifierKeys(step.action == S::kShiftTab ? juce::ModifierKeys::shiftModifier : 0), 0);
            switch (step.action)
            {
            case S::kFocusBefore:
                mBefore.grabKeyboardFocus();
                ASSERT_TRUE(mBefore.hasKeyboardFocus(false)) << "the window does not hold the focus";
                break;
            case S::kFocusAfter:
                mAfter.grabKeyboardFocus();
                break;
            case S::kTab:
            case S::kShiftTab:
                ASSERT_NE(focused, nullptr);
                EXPECT_TRUE(focused->keyPressed(tab));
                break;
            case S::kScrollToRow:
                mViewport.setViewPosition(0, step.row * kRowStep);
                break;
            case S::kSelectAll:
                mList->SetSelectedNames(mNames, true);
                allSelected = true;
                break;
            }
            ASSERT_EQ(Focused(), std::to_string(step.focused));
            if (step.focused >= 0)
            {
                const auto index = static_cast<std::size_t>(step.focused);
                EXPECT_EQ(mList->GetFocusedIndex(), index);
                const auto* item = dynamic_cast<const EditableButton*>(juce::Component::getCurrentlyFocusedComponent());
                ASSERT_NE(item, nullptr);
                EXPECT_EQ(item->GetFullText(), mNames[index]);
                EXPECT_EQ(item->getY(), step.focused / 4 * kRowStep) << "at its row";
                EXPECT_EQ(mList->GetItem(index), item) << "the item's own component";
                EXPECT_EQ(item->GetToggleState(), allSelected);
                if (step.action == S::kTab || step.action == S::kShiftTab)
                {
                    EXPECT_TRUE(mViewport.getViewArea().contains(item->getBounds()))
                        << "the focused row shows: " << mViewport.getViewArea().toString();
                }
            }
            EXPECT_EQ(mList->GetSelectedNames().size(), allSelected ? kCount : 0u);
            ExpectLayerInRowOrder();
            if (HasFatalFailure() || HasFailure())
                return;
        }
    }
}
