// The browser's active filters: they follow the filter lists, feed the chips of the active-filter
// bar, toggle their values back in their controllers, and survive callbacks that reshape them.

#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "PresetBrowserTestSupport.h"

#include "PresetBrowser/controller/SearchFilters.h"
#include "PresetBrowser/filters/EditableButton.h"
#include "PresetBrowser/filters/SmartFilledComponent.h"

#include <gtest/gtest.h>

using namespace Korvane::JuceKorvaneLib;
using Category = SearchFilters::FiltersCategories;

namespace
{
class ActiveFilters : public QnxTest::PresetBrowserTest
{
protected:
    void SetUp() override
    {
        PresetBrowserTest::SetUp();
        Bind(mTypes, mBrowser->GetTypesController());
        Bind(mPacks, mBrowser->GetPacksController());
        Filters().SetActiveFiltersBar(&mBar);
    }
    static void Bind(SmartFilledComponent& view, SmartFilledController& controller)
    {
        view.mController = &controller;
        controller.AddView(&view);
    }
    SearchFilters& Filters() { return mBrowser->GetSearchFilters(); }
    std::vector<std::string> Values() const
    {
        std::vector<std::string> values;
        for (const SearchFilters::Filter& filter : mBrowser->GetSearchFilters().GetFilters())
            values.push_back(filter.mValue);
        return values;
    }
    /// The texts of the chips the bar shows.
    static std::vector<std::string> Chips(const SimpleFilledComponent& bar)
    {
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < bar.GetCount(); ++i)
            texts.push_back(bar.GetItem(i)->GetFullText());
        return texts;
    }
    void Toggle(SmartFilledController& controller, const std::string& value)
    {
        controller.SetItemSelected(value, true, true, true);
    }

    SmartFilledComponent mTypes {"Types", {}};
    SmartFilledComponent mPacks {"Banks", {}};
    SmartFilledComponent mBar {"Active Filters", {}};
};
} // namespace

TEST_F(ActiveFilters, SelectingAddsAFilterAndAChipAtTheEndAndAgainRemovesThem)
{
    Toggle(mBrowser->GetPacksController(), "Pads");
    Toggle(mBrowser->GetTypesController(), "Bass");
    // Types are reconciled before banks, but a new filter always goes to the end.
    EXPECT_EQ(Values(), (std::vector<std::string> {"Pads", "Bass"}));
    EXPECT_EQ(mBar.GetNames(), (std::vector<std::string> {"Pads", "Bass"}));
    EXPECT_TRUE(Filters().Contains(Category::Type, "Bass"));

    Toggle(mBrowser->GetTypesController(), "Bass");
    EXPECT_EQ(Values(), (std::vector<std::string> {"Pads"}));
    EXPECT_FALSE(Filters().Contains(Category::Type, "Bass"));
}

TEST_F(ActiveFilters, RemovingAChipTogglesItsValueOffAndKeepsTheOrder)
{
    Toggle(mBrowser->GetTypesController(), "Bass");
    Toggle(mBrowser->GetTypesController(), "Pad");
    Toggle(mBrowser->GetPacksController(), "Pads");
    ASSERT_EQ(Values(), (std::vector<std::string> {"Bass", "Pad", "Pads"}));
    Filters().RemoveFilter(1, true);
    EXPECT_EQ(Values(), (std::vector<std::string> {"Bass", "Pads"}));
    EXPECT_EQ(mBrowser->GetTypesController().mSelectedItems.count("Pad"), 0u);
    // The last filter: its callback already removed it; the index is past the end then.
    Filters().RemoveFilter(1, true);
    EXPECT_EQ(Values(), (std::vector<std::string> {"Bass"}));
    // The only filter left: the list is emptied.
    Filters().RemoveFilter(0, true);
    EXPECT_TRUE(Values().empty());
    EXPECT_TRUE(mBar.GetSelectedNames().empty());
    // Indices outside the list change nothing.
    Filters().RemoveFilter(5, true);
    Filters().RemoveFilter(-1, false);
}

TEST_F(ActiveFilters, TheBoundChipBarShowsTheFiltersAndAChipClickRemovesItsOwn)
{
    ActiveFiltersComponent chips("Active Filters", {});
    Toggle(mBrowser->GetTypesController(), "Bass");
    Filters().BindActiveFiltersBar(&chips);
    // Binding shows the filters already active.
    EXPECT_EQ(Chips(chips), (std::vector<std::string> {"Bass"}));
    Toggle(mBrowser->GetTypesController(), "Pad");
    Toggle(mBrowser->GetPacksController(), "Pads");
    ASSERT_EQ(Chips(chips), (std::vector<std::string> {"Bass", "Pad", "Pads"}));

    chips.onSmartComponentClicked(chips.GetItem(1), Tests::MouseEventOn(*chips.GetItem(1)));
    EXPECT_EQ(Values(), (std::vector<std::string> {"Bass", "Pads"}));
    EXPECT_EQ(Chips(chips), (std::vector<std::string> {"Bass", "Pads"}));
    EXPECT_EQ(mBrowser->GetTypesController().mSelectedItems.count("Pad"), 0u);
    // The last chip, then the only one.
    chips.onSmartComponentClicked(chips.GetItem(1), Tests::MouseEventOn(*chips.GetItem(1)));
    chips.onSmartComponentClicked(chips.GetItem(0), Tests::MouseEventOn(*chips.GetItem(0)));
    EXPECT_TRUE(Values().empty());
    EXPECT_TRUE(Chips(chips).empty());
    EXPECT_TRUE(mBrowser->GetTypesController().mSelectedItems.empty());

    // With "Clear all" as the last chip: hidden while no filter is active, and the chips before
    // it are the filters in their order.
    SimpleFilledComponent::SFilledComponentData clearAll;
    clearAll.lastElement = true;
    clearAll.lastElementName = "Clear all";
    ActiveFiltersComponent withClearAll("Active Filters", clearAll);
    withClearAll.setSize(600, 24);
    Filters().BindActiveFiltersBar(&withClearAll);
    ASSERT_EQ(Chips(withClearAll), (std::vector<std::string> {"Clear all"}));
    EXPECT_FALSE(withClearAll.GetItem(0)->isVisible());
    Toggle(mBrowser->GetTypesController(), "Bass");
    ASSERT_EQ(Chips(withClearAll), (std::vector<std::string> {"Bass", "Clear all"}));
    EXPECT_TRUE(withClearAll.GetItem(1)->isVisible());
    withClearAll.onSmartComponentClicked(withClearAll.GetItem(0), Tests::MouseEventOn(*withClearAll.GetItem(0)));
    EXPECT_TRUE(Values().empty());
    EXPECT_FALSE(withClearAll.GetItem(0)->isVisible());

    // Unbound, the chips no longer act on the filters.
    Filters().BindActiveFiltersBar(nullptr);
    EXPECT_FALSE(chips.mRemoveFilter);
    EXPECT_EQ(Filters().GetActiveFiltersBar(), nullptr);
}

TEST_F(ActiveFilters, StaleFiltersGoWhileACallbackReshapesTheList)
{
    Toggle(mBrowser->GetTypesController(), "Bass");
    Toggle(mBrowser->GetTypesController(), "Pad");
    ASSERT_EQ(Values(), (std::vector<std::string> {"Bass", "Pad"}));
    // "Bass" is no longer offered; "Pad" is selected but disabled: its callback toggles it off and
    // the nested update removes both before the outer scan ends.
    auto& items = mBrowser->GetTypesController().mItems.Edit();
    items.erase(std::remove(items.begin(), items.end(), "Bass"), items.end());
    mBrowser->GetTypesController().UpdateViews();
    for (std::size_t i = 0; i < mTypes.GetCount(); ++i)
        if (mTypes.GetItem(i)->GetFullText() == "Pad")
            mTypes.GetItem(i)->setEnabled(false);
    Filters().UpdateFromBrowser();
    // The filters follow what the browser selects and offers afterwards (the toggle's query may
    // offer "Bass" again).
    SmartFilledController& types = mBrowser->GetTypesController();
    EXPECT_EQ(types.mSelectedItems.count("Pad"), 0u);
    EXPECT_FALSE(Filters().Contains(Category::Type, "Pad"));
    const bool bassOffered = std::find(types.mItems.begin(), types.mItems.end(), "Bass") != types.mItems.end();
    EXPECT_EQ(Filters().Contains(Category::Type, "Bass"), bassOffered && types.mSelectedItems.count("Bass") != 0);
    EXPECT_EQ(Filters().GetFilters().size(), bassOffered ? 1u : 0u);
}

TEST_F(ActiveFilters, CallbacksOfEveryCategoryAndTheUnknownOne)
{
    for (int32_t c = 0; c < SearchFilters::kCategoryCount; ++c)
        EXPECT_NO_THROW(SearchFilters::Filter(static_cast<Category>(c), "x", nullptr)) << c;
    EXPECT_THROW(SearchFilters::Filter(static_cast<Category>(7), "x", nullptr), std::runtime_error);
    SearchFilters::Filter filter(Category::Bank, "Bass", nullptr);
    EXPECT_NO_THROW(filter.mCallback("Bass", nullptr));
    EXPECT_STREQ(SearchFilters::GetSpokenWord(2), "sub-type");
    EXPECT_STREQ(SearchFilters::GetSpokenWord(9), "unknown category");
    EXPECT_STREQ(SearchFilters::GetTableName(Category::Style), "Characteristics");
}

TEST_F(ActiveFilters, CategoryQueriesMatchTypedTextWithoutBlanksAndQuotesBound)
{
    auto names = [this](Category category, const std::string& typed) {
        std::vector<std::string> found =
            mBrowser->GetDatabase().QueryTexts(SearchFilters::BuildCategoryQuery(category, typed, mBrowser.get()));
        std::sort(found.begin(), found.end());
        return found;
    };
    EXPECT_EQ(names(Category::Type, "as"), (std::vector<std::string> {"Bass"}));
    EXPECT_EQ(names(Category::Subtype, "sub b"), (std::vector<std::string> {"Sub Bass"}));
    EXPECT_EQ(names(Category::Bank, "PAD"), (std::vector<std::string> {"Pads"}));
    EXPECT_EQ(names(Category::Style, "compl"), (std::vector<std::string> {"Complex"}));
    EXPECT_TRUE(names(Category::Type, "x' OR '1'='1").empty());
    EXPECT_TRUE(names(Category::Type, "%").empty());
}
