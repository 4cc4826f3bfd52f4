#pragma once
// The model of one filter category of the preset browser (types, subtypes, characteristics, banks,
// sound designers, artists, instrument variations): the names it offers, the selected ones, those
// that still match the other filters, and the SQL that loads the names and filters presets by the
// selection.

#include "PresetBrowser/database/PresetSql.h"
#include "PresetBrowser/filters/FilterItemNames.h"
#include "PresetBrowser/filters/FilterNameSet.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace juce
{
class Component;
}

namespace Korvane::JuceKorvaneLib
{
class PresetBrowserController;
class SmartFilledController;

/// What a list view of a filter category does for its controller. The views are components of
/// the browser panel; the controller never owns one. Every operation has a neutral default.
class ISmartFilledView
{
public:
    virtual ~ISmartFilledView() = default;
    /// Shows the names (the list, whether to keep the selection, whether to refresh).
    virtual void FillWithNames(const std::vector<std::string>& names, bool keepSelection, bool refresh)
    {
        (void)names, (void)keepSelection, (void)refresh;
    }
    /// FillWithNames with the controller's names as a snapshot that never changes (see
    /// FilterItemNames): a view may keep it instead of a copy, and knows it unchanged when handed
    /// the same again.
    virtual void FillWithSharedNames(const std::shared_ptr<const std::vector<std::string>>& names, bool keepSelection,
                                     bool refresh)
    {
        FillWithNames(*names, keepSelection, refresh);
    }
    virtual void HighlightItem(int32_t index, float value) { (void)index, (void)value; }
    virtual void ScrollToItem(int32_t index) { (void)index; }
    virtual void RefreshItem(int32_t index) { (void)index; }
    virtual std::string GetItemImagePath(const std::string& name, bool hover, bool fallback)
    {
        (void)name, (void)hover, (void)fallback;
        return {};
    }
    virtual std::vector<std::string> GetSelectedNames() const { return {}; }
    /// Tells the view's listeners its title colour (the packs lists after a refill).
    virtual void EmitListenersColor() {}
    virtual bool IsViewEnabled() const { return true; }
    /// Opens or closes the list, shows or hides it, marks a collapsed list with a selection.
    virtual void SetExpandedState(bool open, bool visible, bool collapsedWithSelection)
    {
        (void)open, (void)visible, (void)collapsedWithSelection;
    }
    /// The view's component name (type views registered again replace the older one).
    virtual std::string GetComponentName() const { return {}; }
    /// The controller the view shows; set when the browser binds the view.
    SmartFilledController* mController = nullptr;
};

/// The record each filter controller receives once at start-up.
struct FilterCategoryDescriptor
{
    std::string mTableName;
    std::string mColumnName;
    std::string mDisplayName;
    std::string mAlias;
    bool mSorted = true;
    bool mMultiSelection = false;
};
FilterCategoryDescriptor MakeFilterCategoryDescriptor(std::string table, std::string column, std::string displayName,
                                                      std::string alias);

/// The model of one filter category. Message thread; reaches the database through its owner.
class SmartFilledController
{
public:
    SmartFilledController() = default;
    virtual ~SmartFilledController() = default;
    SmartFilledController(const SmartFilledController&) = delete;
    SmartFilledController& operator=(const SmartFilledController&) = delete;

    /// Takes the descriptor and the owner and loads the category's descriptions.
    virtual void Init(const FilterCategoryDescriptor& descriptor, PresetBrowserController* owner);
    virtual void ForgetView(ISmartFilledView* view) { (void)view; }
    virtual void ClearViews();
    /// The statement that lists the category's names under the owner's joins and conditions.
    virtual SqlText BuildItemsQuery(const std::string& joins, const SqlText& where, const std::string& alias,
                                    const std::string& extraColumns, const std::string& prefix);
    /// Reloads the names with the statement, sorts them, makes them all available and drops
    /// selected names that are gone.
    virtual void Refresh(const SqlText& query);
    /// Appends the names the statement lists, in the order the category shows them.
    virtual void ReadItems(const SqlText& query, std::vector<std::string>& items);
    /// Case-insensitive stable sort when the category is sorted.
    virtual void SortItems(std::vector<std::string>& items);
    virtual std::string GetItemImagePath(const std::string& name);
    /// An item of a list was clicked: a single choice (no multi-selection, no command key) with
    /// `closeWhenSingle` ends the panel's filter browsing; the panel's result button follows.
    virtual void OnItemClicked(bool closeWhenSingle);
    /// The panel shows what the item is: its centre in the top-level window, its description and
    /// image.
    virtual void ShowItemInfo(juce::Component* itemView, bool isFirstInRow, bool isLastInRow, float size);
    virtual void ClearSelection(bool notify) { SetSelectedItems({}, notify); }
    virtual void UpdateViews();
    virtual void NotifySelectionChanged();
    virtual void SetHighlightedIndex(int32_t index, float value);
    virtual void SelectHighlightedItem();
    virtual std::vector<int32_t> GetVisibleIndices();
    std::vector<std::string> GetVisibleItems();
    /// The names of the items the controller lists now, in its order (GetVisibleItems).
    std::vector<std::string> GetVisibleItemNames() { return GetVisibleItems(); }
    virtual std::vector<int32_t> GetAvailableIndices();
    virtual int32_t GetNextVisibleIndex(int32_t current, int32_t step);
    virtual std::string GetItemAt(int32_t index);
    virtual void OnSelectionReplaced() {}
    /// The condition on presets of the selected names (empty when none resolves); may add the
    /// joins it needs to `joins`. `separator` joins the alternatives (" OR ", or " AND ").
    virtual void GetFilterClause(const std::string& separator, SqlText& clause, std::string& joins);

    /// Toggles one name; `keepOthers` keeps the other selected names of a single-selection
    /// category.
    void SetItemSelected(const std::string& name, bool keepOthers, bool notify, bool updateSearch);
    void SetSelectedItems(const std::vector<std::string>& names, bool notify);
    void SetAvailableItems(const std::set<std::string>& names);
    void RebuildAvailableItems(const std::vector<std::string>& names);
    void SetHasAllItem(bool hasAll);
    void SetExpanded(bool expanded);
    void AddView(ISmartFilledView* view);
    bool IsItemVisible(const std::string& name, bool allowEmpty) const;

    /// The list the visible indices refer to (the items; a type's subtypes for the subtypes).
    virtual std::vector<std::string> GetNavigationList() { return mItems.Get(); }

    PresetBrowserController* mOwner = nullptr;
    std::vector<ISmartFilledView*> mViews;
    ISmartFilledView* mSecondaryView = nullptr;
    std::string mTableName;
    std::string mColumnName;
    std::string mDisplayName;
    std::string mAlias;
    bool mSorted = true;
    bool mMultiSelection = false;
    bool mCategoryEnabled = true;
    bool mExpanded = true;
    bool mMatchTracking = true;
    bool mAllowEmptyNames = true;
    bool mHasAllItem = false;
    int32_t mHighlightedIndex = -1;
    bool mUseDisplayName = false;
    /// The names, in the category's order; every change of them goes through FilterItemNames,
    /// which keeps the snapshot the views were handed as it was.
    FilterItemNames mItems;
    std::set<std::string> mSelectedItems;
    /// The names that still match the other filters; every change of them goes through
    /// FilterNameSet, which keeps its hashed look-up as one with them.
    FilterNameSet mAvailableItems;
    std::map<std::string, std::string> mDescriptions;

protected:
    /// The key condition of the names: "(column=k1 OR column=k2)" with the keys the lookup table
    /// gives for the names (looked up with bound names).
    void BuildSelectionClause(const std::string& separator, const std::vector<std::string>& names, SqlText& clause);
    /// The search over `list` with the visibility rule of GetNextVisibleIndex.
    int32_t NextVisibleIndexIn(const std::vector<std::string>& list, int32_t current, int32_t step) const;
};

/// The literal item that stands for "no filter in this category".
inline constexpr const char* kAllItemName = "All";

/// Case-insensitive, byte-wise comparison of the browser's lists (the empty text first).
bool LessCaseInsensitive(const std::string& left, const std::string& right);

} // namespace Korvane::JuceKorvaneLib
