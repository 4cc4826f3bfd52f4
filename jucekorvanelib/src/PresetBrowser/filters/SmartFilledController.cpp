#include "PresetBrowser/filters/SmartFilledController.h"

#include "PresetBrowser/controller/PresetBrowserController.h"
#include "PresetBrowser/database/PresetDatabase.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace Korvane::JuceKorvaneLib
{
namespace
{
int ReadDescriptionRow(void* context, int columns, char** texts, char**)
{
    if (columns >= 2 && texts[0] != nullptr && texts[1] != nullptr)
        (*static_cast<std::map<std::string, std::string>*>(context))[texts[0]] = texts[1];
    return 0;
}

int ReadItemRow(void* context, int columns, char** texts, char**)
{
    if (columns >= 1 && texts[0] != nullptr)
        static_cast<std::vector<std::string>*>(context)->emplace_back(texts[0]);
    return 0;
}
} // namespace

FilterCategoryDescriptor MakeFilterCategoryDescriptor(std::string table, std::string column, std::string displayName,
                                                      std::string alias)
{
    return {std::move(table), std::move(column), std::move(displayName), std::move(alias), true, false};
}

bool LessCaseInsensitive(const std::string& left, const std::string& right)
{
    const std::size_t common = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < common; ++i)
    {
        // Signed characters, as the browser has always sorted: bytes from 0x80 up come first.
        const auto a = static_cast<signed char>(std::toupper(static_cast<unsigned char>(left[i])));
        const auto b = static_cast<signed char>(std::toupper(static_cast<unsigned char>(right[i])));
        if (a != b)
            return a < b;
    }
    return left.size() < right.size();
}

void SmartFilledController::Init(const FilterCategoryDescriptor& descriptor, PresetBrowserController* owner)
{
    mTableName = descriptor.mTableName;
    mColumnName = descriptor.mColumnName;
    mDisplayName = descriptor.mDisplayName;
    mAlias = descriptor.mAlias;
    mSorted = descriptor.mSorted;
    mMultiSelection = descriptor.mMultiSelection;
    mOwner = owner;
    if (mOwner != nullptr && mOwner->HasDatabase())
        mOwner->GetDatabase().execute("SELECT name, description FROM Descriptions WHERE table_display_name = ?",
                                      {mDisplayName}, ReadDescriptionRow, &mDescriptions);
}

void SmartFilledController::ClearViews()
{
    mViews.clear();
    mSecondaryView = nullptr;
}

SqlText SmartFilledController::BuildItemsQuery(const std::string& joins, const SqlText& where, const std::string& alias,
                                               const std::string& extraColumns, const std::string& prefix)
{
    SqlText query(prefix + "SELECT DISTINCT " + alias + "." + (mUseDisplayName ? "display_name" : "name") + " " +
                  extraColumns + " FROM Preset_Id pi " + joins);
    query += where;
    return query;
}

void SmartFilledController::Refresh(const SqlText& query)
{
    std::vector<std::string> items;
    if (mHasAllItem)
        items.emplace_back(kAllItemName);
    if (mOwner != nullptr)
        ReadItems(query, items);
    SortItems(items);
    mItems = std::move(items);
    RebuildAvailableItems(mItems);
    for (auto it = mSelectedItems.begin(); it != mSelectedItems.end();)
        it = std::find(mItems.begin(), mItems.end(), *it) == mItems.end() ? mSelectedItems.erase(it) : std::next(it);
}

void SmartFilledController::ReadItems(const SqlText& query, std::vector<std::string>& items)
{
    mOwner->GetDatabase().execute(query, ReadItemRow, &items);
}

void SmartFilledController::SortItems(std::vector<std::string>& items)
{
    if (mSorted)
        std::stable_sort(items.begin(), items.end(), LessCaseInsensitive);
}

std::string SmartFilledController::GetItemImagePath(const std::string& name)
{
    for (ISmartFilledView* view : mViews)
        if (view != nullptr)
            if (std::string path = view->GetItemImagePath(name, false, true); !path.empty())
                return path;
    return {};
}

void SmartFilledController::OnItemClicked(bool closeWhenSingle)
{
    IPresetBrowserView* panel = mOwner != nullptr ? mOwner->GetBrowserView() : nullptr;
    if (panel == nullptr)
        return;
    const bool multi = mMultiSelection || juce::ModifierKeys::currentModifiers.isCommandDown();
    if (!multi && closeWhenSingle)
        panel->EndFilterBrowsing();
    panel->EmitPanelSignal("ShowHideResultButton", multi ? "1" : "0");
}

void SmartFilledController::ShowItemInfo(juce::Component* itemView, bool isFirstInRow, bool isLastInRow, float size)
{
    if (itemView == nullptr)
        return;
    juce::Component* top = itemView->getTopLevelComponent();
    const juce::Rectangle<int> bounds =
        top != nullptr && top != itemView ? top->getLocalArea(itemView, itemView->getLocalBounds())
                                          : itemView->getLocalBounds();
    const int centreX = bounds.getX() + bounds.getWidth() / 2;
    const int centreY = bounds.getY() + bounds.getHeight() / 2;
    // An item is a button showing its name; another component carries it as its name.
    const auto* button = dynamic_cast<juce::Button*>(itemView);
    const std::string text = (button != nullptr ? button->getButtonText() : itemView->getName()).toStdString();
    const std::string name = text;
    const auto description = mDescriptions.find(name);
    IPresetBrowserView* panel = mOwner != nullptr ? mOwner->GetBrowserView() : nullptr;
    if (panel == nullptr)
        return;
    panel->ShowFilterItemInfo(this, centreX, centreY, name, text, size,
                              description != mDescriptions.end() ? description->second : std::string(),
                              GetItemImagePath(name), isFirstInRow, isLastInRow);
}

void SmartFilledController::UpdateViews()
{
    for (ISmartFilledView* view : mViews)
        if (view != nullptr)
            view->FillWithSharedNames(mItems.Snapshot(), false, true);
    if (mSecondaryView != nullptr)
        mSecondaryView->FillWithSharedNames(mItems.Snapshot(), false, true);
}

void SmartFilledController::NotifySelectionChanged()
{
    if (mOwner != nullptr)
        mOwner->OnFilterSelectionChanged(this);
}

void SmartFilledController::SetHighlightedIndex(int32_t index, float value)
{
    mHighlightedIndex = index;
    for (ISmartFilledView* view : mViews)
        if (view != nullptr)
            view->HighlightItem(index, value);
    if (!mViews.empty() && mViews.front() != nullptr)
        mViews.front()->ScrollToItem(index);
}

void SmartFilledController::SelectHighlightedItem()
{
    const std::vector<std::string> list = GetNavigationList();
    if (mHighlightedIndex < 0 || static_cast<std::size_t>(mHighlightedIndex) >= list.size())
        return;
    SetItemSelected(list[static_cast<std::size_t>(mHighlightedIndex)], false, false, true);
    for (ISmartFilledView* view : mViews)
        if (view != nullptr)
            view->RefreshItem(mHighlightedIndex);
    if (mSecondaryView != nullptr)
        mSecondaryView->RefreshItem(mHighlightedIndex);
}

std::vector<int32_t> SmartFilledController::GetVisibleIndices()
{
    std::vector<int32_t> indices;
    for (std::size_t i = 0; i < mItems.size(); ++i)
        if (IsItemVisible(mItems[i], mAllowEmptyNames))
            indices.push_back(static_cast<int32_t>(i));
    return indices;
}

std::vector<std::string> SmartFilledController::GetVisibleItems()
{
    const std::vector<std::string> list = GetNavigationList();
    std::vector<std::string> visible;
    for (const int32_t index : GetVisibleIndices())
        if (index >= 0 && static_cast<std::size_t>(index) < list.size())
            visible.push_back(list[static_cast<std::size_t>(index)]);
    return visible;
}

std::vector<int32_t> SmartFilledController::GetAvailableIndices()
{
    std::vector<int32_t> indices;
    if (mOwner == nullptr)
        return indices;
    for (std::size_t i = 0; i < mItems.size(); ++i)
        if (mAvailableItems.count(mItems[i]) != 0)
            indices.push_back(static_cast<int32_t>(i));
    return indices;
}

int32_t SmartFilledController::NextVisibleIndexIn(const std::vector<std::string>& list, int32_t current,
                                                  int32_t step) const
{
    if (step == 0)
        return current;
    const int32_t direction = step > 0 ? 1 : -1;
    const auto count = static_cast<int32_t>(list.size());
    int32_t candidate = current + direction;
    for (; candidate >= 0 && candidate < count; candidate += direction)
        if (IsItemVisible(list[static_cast<std::size_t>(candidate)], mAllowEmptyNames))
            return candidate;
    const std::string currentItem =
        current >= 0 && current < count ? list[static_cast<std::size_t>(current)] : std::string();
    if (IsItemVisible(currentItem, mAllowEmptyNames))
        return current;
    if (count == 0)
        return current + direction < 0 ? 0 : -1;
    return std::clamp(candidate, 0, count - 1);
}

int32_t SmartFilledController::GetNextVisibleIndex(int32_t current, int32_t step)
{
    return NextVisibleIndexIn(mItems, current, step);
}

std::string SmartFilledController::GetItemAt(int32_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= mItems.size())
        return {};
    return mItems[static_cast<std::size_t>(index)];
}

void SmartFilledController::GetFilterClause(const std::string& separator, SqlText& clause, std::string& joins)
{
    (void)joins;
    clause = SqlText();
    if (mSelectedItems.empty())
        return;
    BuildSelectionClause(separator, std::vector<std::string>(mSelectedItems.begin(), mSelectedItems.end()), clause);
}

void SmartFilledController::BuildSelectionClause(const std::string& separator, const std::vector<std::string>& names,
                                                 SqlText& clause)
{
    std::vector<std::string> kept;
    for (const std::string& name : names)
        if (!name.empty())
            kept.push_back(name);
    if (kept.empty() || mOwner == nullptr)
        return;
    const std::string column = mUseDisplayName ? "display_name" : "name";
    std::vector<std::string> keys;
    mOwner->GetDatabase().execute(SqlText("SELECT key_id FROM " + mTableName + " WHERE " + column + " IN ") +
                                      SqlInList(kept),
                                  CollectColumnTexts, &keys);
    std::string text;
    for (const std::string& key : keys)
    {
        // Keys are the table's integers as SQLite prints them; anything else is not a key.
        if (key.empty() || key.find_first_not_of("0123456789-") != std::string::npos)
            continue;
        text += (text.empty() ? "(" : separator) + mColumnName + "=" + key;
    }
    if (!text.empty())
        clause = SqlText(text + ")");
}

void SmartFilledController::SetItemSelected(const std::string& name, bool keepOthers, bool notify, bool updateSearch)
{
    if (mSelectedItems.count(name) == 0)
    {
        if (!mMultiSelection && !keepOthers)
        {
            mSelectedItems.clear();
            OnSelectionReplaced();
        }
        mSelectedItems.insert(name);
        if (mOwner != nullptr)
            mOwner->RecordUsageEvent("Filter", mDisplayName, name);
    }
    else
        mSelectedItems.erase(name);
    UpdateViews();
    if (notify)
        NotifySelectionChanged();
    if (mOwner != nullptr && updateSearch)
        mOwner->UpdateActiveFilters();
}

void SmartFilledController::SetSelectedItems(const std::vector<std::string>& names, bool notify)
{
    mSelectedItems = std::set<std::string>(names.begin(), names.end());
    if (mHasAllItem && mSelectedItems.count(kAllItemName) != 0)
        mSelectedItems.clear();
    UpdateViews();
    if (notify)
        NotifySelectionChanged();
}

void SmartFilledController::SetAvailableItems(const std::set<std::string>& names)
{
    mAvailableItems = names;
    if (mHasAllItem)
        mAvailableItems.insert(kAllItemName);
    UpdateViews();
}

void SmartFilledController::RebuildAvailableItems(const std::vector<std::string>& names)
{
    mAvailableItems = FilterNameSet::Names(names.begin(), names.end());
    if (mHasAllItem)
        mAvailableItems.insert(kAllItemName);
    UpdateViews();
}

void SmartFilledController::SetHasAllItem(bool hasAll)
{
    if (hasAll == mHasAllItem)
        return;
    if (hasAll)
    {
        mItems.insert(mItems.begin(), kAllItemName);
        mAvailableItems.insert(kAllItemName);
    }
    else
    {
        if (!mItems.empty() && mItems.front() == kAllItemName)
            mItems.erase(mItems.begin());
        mAvailableItems.erase(kAllItemName);
    }
    mHasAllItem = hasAll;
    UpdateViews();
}

void SmartFilledController::SetExpanded(bool expanded)
{
    mExpanded = expanded;
    const bool selected = !mSelectedItems.empty();
    std::vector<ISmartFilledView*> views = mViews;
    views.push_back(mSecondaryView);
    for (ISmartFilledView* view : views)
        if (view != nullptr && view->IsViewEnabled())
            view->SetExpandedState(expanded, expanded || selected, !expanded && selected);
}

void SmartFilledController::AddView(ISmartFilledView* view)
{
    if (view == nullptr || std::find(mViews.begin(), mViews.end(), view) != mViews.end())
        return;
    mViews.push_back(view);
    view->FillWithSharedNames(mItems.Snapshot(), false, true);
}

bool SmartFilledController::IsItemVisible(const std::string& name, bool allowEmpty) const
{
    if (!allowEmpty && name.empty())
        return false;
    if (mSelectedItems.count(name) != 0)
        return true;
    return mExpanded && mAvailableItems.count(name) != 0;
}

} // namespace Korvane::JuceKorvaneLib
