// PresetBrowserController: the browse tree that a controller keyboard walks, and its type buttons.
// Message thread.

#include "PresetBrowser/PresetBrowserController.h"

#include "PresetBrowser/PresetDatabase.h"

#include <CLog.h>

#include <algorithm>

namespace Korvane::JuceKorvaneLib
{
namespace
{
/// The preset types of the keyboard's type buttons 1 to 8.
const char* const kHardwareTypes[] = {"Piano", "Electric Piano", "Organ", "Pad", "Bass", "Lead", "Sequence", "Keys"};
constexpr int32_t kHardwareMultiType = 9;
} // namespace

Visitable* PresetBrowserController::AddChildVisitable(Visitable& parent, const std::string& name, int32_t kind,
                                                      SmartFilledController* controller, void* view)
{
    auto node = std::make_unique<Visitable>();
    node->mName = name;
    node->mKind = kind;
    node->mController = controller;
    node->mView = view;
    node->mParent = &parent;
    parent.mChildren.push_back(std::move(node));
    return parent.mChildren.back().get();
}

Visitable* PresetBrowserController::FindOrAddChildVisitable(Visitable& parent, const std::string& name, int32_t kind)
{
    for (const auto& child : parent.mChildren)
        if (child->mKind == kind && child->mName == name)
            return child.get();
    return AddChildVisitable(parent, name, kind, nullptr, nullptr);
}

void PresetBrowserController::ClearVisitableChildren(Visitable& node)
{
    for (const Visitable* walk = mCurrentVisitable; walk != nullptr; walk = walk->mParent)
        if (walk->mParent == &node)
        {
            mCurrentVisitable = &node;
            break;
        }
    node.mChildren.clear();
    node.mItemsFromController = false;
}

void PresetBrowserController::BuildBrowseTree()
{
    ClearVisitableChildren(mRootVisitable);
    mRootVisitable.mChildren.reserve(4);
    const auto addList = [&](const char* name, int32_t kind, SmartFilledController& controller) {
        Visitable* node = AddChildVisitable(mRootVisitable, name, kind, &controller, nullptr);
        node->mItemsFromController = true;
        node->mAutoDescend = 0;
        return node;
    };
    if (mVariationsController.mCategoryEnabled)
        AddChildVisitable(*addList("Instruments", 0, mVariationsController), "", 4, nullptr, nullptr);
    if (mTypesController.mCategoryEnabled)
    {
        Visitable* subtypes = AddChildVisitable(*addList("Types", 1, mTypesController), "", 2, &mSubtypesController, nullptr);
        subtypes->mItemsFromController = true;
        subtypes->mAutoDescend = 2;
        AddChildVisitable(*subtypes, "", 4, nullptr, nullptr);
    }
    RebuildMyFavoritesFilter();
    RebuildMyPlaylistsFilter({});
    if (mPacksController.mCategoryEnabled)
        AddChildVisitable(*addList("Sound Banks", 3, mPacksController), "", 4, nullptr, nullptr);
}

void PresetBrowserController::RebuildMyFavoritesFilter()
{
    Visitable* favorites = FindOrAddChildVisitable(mRootVisitable, "My Favorites", 5);
    ClearVisitableChildren(*favorites);
    AddChildVisitable(*favorites, "Liked Sounds", 6, nullptr, nullptr);
    if (!HasDatabase())
        return;
    try
    {
        for (const TagRow& tag : GetDatabase().GetTags(true))
            AddChildVisitable(*favorites, tag.mDisplayName, 7, nullptr, nullptr);
    }
    catch (const DatabaseError& e)
    {
        KLOG("database", kLogError, "Cannot read the menu tags: ", e.what());
    }
}

void PresetBrowserController::RebuildMyPlaylistsFilter(const std::vector<std::string>& playlists)
{
    if (playlists.empty())
        return;
    Visitable* node = FindOrAddChildVisitable(mRootVisitable, "My Playlists", 8);
    ClearVisitableChildren(*node);
    for (const std::string& playlist : playlists)
        AddChildVisitable(*node, playlist, 9, nullptr, nullptr);
}

int32_t PresetBrowserController::CountVisitableItems(Visitable& node)
{
    if (node.mItemsFromController && node.mController != nullptr)
        return static_cast<int32_t>(node.mController->GetVisibleIndices().size());
    return static_cast<int32_t>(node.mChildren.size());
}

void PresetBrowserController::LeaveVisitable()
{
    mCurrentVisitable = nullptr;
    mModel.mBrowseMode = 0;
}

bool PresetBrowserController::SetCurrentFilterCategory(int32_t kind)
{
    mHardwareBrowsing = false;
    LeaveVisitable();
    for (const auto& child : mRootVisitable.mChildren)
        if (child->mKind == kind)
        {
            mCurrentVisitable = child.get();
            mCurrentVisitable->mHighlightedIndex = 0;
            const BrowseDisplay display = GetBrowseDisplay();
            if (mAnnounce)
                mAnnounce("Browsing " + display.mCategory + ", " + display.mItem);
            return true;
        }
    KLOG("controllers", kLogError, ": Subvisitable not found - ", kind);
    return false;
}

namespace
{
std::string HighlightedItemText(Visitable& node)
{
    if (node.mItemsFromController && node.mController != nullptr)
        return node.mController->GetItemAt(node.mHighlightedIndex);
    if (node.mHighlightedIndex < 0 || static_cast<std::size_t>(node.mHighlightedIndex) >= node.mChildren.size())
        return {};
    return node.mChildren[static_cast<std::size_t>(node.mHighlightedIndex)]->mName;
}
} // namespace

void PresetBrowserController::ApplyHighlightedItem()
{
    if (mCurrentVisitable == nullptr || mCurrentVisitable->mController == nullptr)
        return;
    SmartFilledController& controller = *mCurrentVisitable->mController;
    const std::string text = HighlightedItemText(*mCurrentVisitable);
    if (!(controller.mHasAllItem && text == kAllItemName))
    {
        ClearAllFilters(false);
        controller.SetSelectedItems({text}, true);
    }
    UpdateActiveFilters();
}

BrowseDisplay PresetBrowserController::GetBrowseDisplay()
{
    BrowseDisplay display;
    if (mCurrentVisitable == nullptr)
        return display;
    display.mCategory = mCurrentVisitable->mName;
    if (mCurrentVisitable->mPending)
        display.mItem = "Back";
    else
        display.mItem = HighlightedItemText(*mCurrentVisitable);
    return display;
}

bool PresetBrowserController::SelectHardwareType(int32_t previousType, int32_t newType)
{
    const int32_t type = previousType == 0 || previousType != newType ? newType : 0;
    ClearAllFilters(false);
    if (type >= 1 && type <= 8)
        mTypesController.SetSelectedItems({kHardwareTypes[type - 1]}, false);
    else if (type == kHardwareMultiType)
        mVariationsController.SetSelectedItems({"Multi"}, false);
    std::string announced;
    if (mTypesController.mSelectedItems.size() == 1)
        announced = *mTypesController.mSelectedItems.begin();
    else if (mVariationsController.mSelectedItems.size() == 1)
        announced = *mVariationsController.mSelectedItems.begin();
    if (!announced.empty() && mAnnounce)
        mAnnounce("Select " + announced);
    OnFilterSelectionChanged(&mTypesController);
    UpdateActiveFilters();
    mStepRemainder = 0.0f;
    GetPresetIdAtStep(0, 0.0f);
    LoadPendingRow();
    return true;
}

} // namespace Korvane::JuceKorvaneLib
