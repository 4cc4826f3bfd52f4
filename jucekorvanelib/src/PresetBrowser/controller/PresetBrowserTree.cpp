// PresetBrowserController: the browse tree that a controller keyboard walks, its nodes
// (BrowseTreeNodes) and its type buttons. Message thread.

#include "PresetBrowser/controller/PresetBrowserController.h"

#include "PresetBrowser/database/PresetDatabase.h"
#include "PresetBrowser/filters/SmartFilledController.h"
#include "UserPresets/PlaylistController.h"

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

Visitable* BrowseTreeNodes::AddChildVisitable(Visitable& parent, const std::string& name, int32_t kind,
                                              SmartFilledController* controller, IVisitableButton* view)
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

Visitable* BrowseTreeNodes::FindOrAddChildVisitable(Visitable& parent, const std::string& name, int32_t kind)
{
    for (const auto& child : parent.mChildren)
        if (child->mKind == kind && child->mName == name)
            return child.get();
    return AddChildVisitable(parent, name, kind, nullptr, nullptr);
}

void BrowseTreeNodes::ClearVisitableChildren(Visitable& node)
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

int32_t BrowseTreeNodes::CountVisitableItems(Visitable& node)
{
    if (node.mItemsFromController && node.mController != nullptr)
        return static_cast<int32_t>(node.mController->GetVisibleIndices().size());
    return static_cast<int32_t>(node.mChildren.size());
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
    RebuildMyPlaylistsFilter();
    if (mPacksController.mCategoryEnabled)
        AddChildVisitable(*addList("Sound Banks", 3, mPacksController), "", 4, nullptr, nullptr);
    BindTreeButtons();
}

void PresetBrowserController::RebuildMyFavoritesFilter()
{
    Visitable* favorites = FindOrAddChildVisitable(mRootVisitable, "My Favorites", 5);
    ClearVisitableChildren(*favorites);
    AddChildVisitable(*favorites, "Liked Sounds", 6, nullptr,
                      mBrowserView != nullptr ? mBrowserView->FindPanelButton(BrowserPanelNames::kLikedSoundsButton)
                                              : nullptr);
    if (!HasDatabase())
        return;
    for (const TagRow& tag : GetTagRows(true))
        AddChildVisitable(*favorites, tag.mDisplayName, 7, nullptr, nullptr);
}

void PresetBrowserController::RebuildMyPlaylistsFilter()
{
    if (!HasDatabase())
        return;
    try
    {
        RebuildMyPlaylistsFilter(GetDatabase().GetPlaylistNames(mInstrumentId));
    }
    catch (const DatabaseError& e)
    {
        KLOG("database", kLogError, "Cannot read the playlists: ", e.what());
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

bool PresetBrowserController::SetCurrentFilterCategory(int32_t kind)
{
    mHardwareBrowsing = false;
    LeaveVisitable();
    const auto& children = mRootVisitable.mChildren;
    const auto found = std::find_if(children.begin(), children.end(), [kind](const auto& child) { return child->mKind == kind; });
    if (found == children.end())
    {
        KLOG("controllers", kLogError, ": Subvisitable not found - ", kind);
        return false;
    }
    mCurrentVisitable = found->get();
    mCurrentVisitable->mHighlightedIndex = 0;
    UpdateVisitableHighlight();
    ClickVisitableButton(*mCurrentVisitable);
    const BrowseDisplay display = GetBrowseDisplay();
    if (mAnnounce)
        mAnnounce("Browsing " + display.mCategory + ", " + display.mItem);
    ForwardBrowseDisplayToHardware(display);
    return true;
}

void PresetBrowserController::LeaveCategory()
{
    LeaveVisitable();
    ForwardBrowseDisplayToHardware(GetBrowseDisplay());
}

std::string Visitable::GetEntryText(int32_t index) const
{
    if (mItemsFromController && mController != nullptr)
        return mController->GetItemAt(index);
    if (index < 0 || static_cast<std::size_t>(index) >= mChildren.size())
        return {};
    return mChildren[static_cast<std::size_t>(index)]->mName;
}

void PresetBrowserController::ApplyHighlightedItem()
{
    if (mCurrentVisitable == nullptr || mCurrentVisitable->mController == nullptr)
        return;
    SmartFilledController& controller = *mCurrentVisitable->mController;
    const std::string text = mCurrentVisitable->GetEntryText(mCurrentVisitable->mHighlightedIndex);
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
    if (IsPlaylistBrowsing())
    {
        IPlaylistController& playlists = *GetPlaylistController();
        const auto& items = playlists.GetItems();
        if (playlists.GetCurrentItem() < 0)
            for (std::size_t i = 0; i < items.size(); ++i)
                if (!items[i].isSong)
                {
                    playlists.SetCurrentItem(static_cast<int32_t>(i), true);
                    break;
                }
        const int32_t current = playlists.GetCurrentItem();
        if (current >= 0 && current < static_cast<int32_t>(items.size()))
        {
            display.mItem = items[static_cast<std::size_t>(current)].preset.name;
            display.mCategory = playlists.GetSongOfItem(current).name;
        }
        return display;
    }
    if (mCurrentVisitable == nullptr)
        return display;
    Visitable& node = *mCurrentVisitable;
    display.mCategory = node.mName;
    if (node.mPending)
    {
        display.mItem = "Back";
        return display;
    }
    if (node.mChildren.empty() && mNavigationFlags[0])
    {
        const int32_t row = mModel.GetPendingRow() != -1 ? mModel.GetPendingRow() : mModel.GetSelectedRow();
        if (row >= 0 && static_cast<std::size_t>(row) < mModel.GetResultRows().size())
        {
            const PresetResultRow& result = mModel.GetResultRows()[static_cast<std::size_t>(row)];
            display.mItem = result.mId.mName;
            if (result.mId.mIsLiked)
                if (IBrowserHardwareOutput* output = mHooks.mGetHardwareOutput ? mHooks.mGetHardwareOutput() : nullptr)
                    display.mDetail = output->GetLikedMark();
            display.mSelected = row == mModel.GetSelectedRow();
            return display;
        }
    }
    display.mItem = node.GetEntryText(node.mHighlightedIndex);
    return display;
}

bool PresetBrowserController::SelectHardwareType(int32_t previousType, int32_t newType)
{
    const int32_t type = previousType == 0 || previousType != newType ? newType : 0;
    if (IsPlaylistBrowsing())
    {
        ExitPlaylists();
        if (mBrowserView != nullptr)
        {
            mBrowserView->EmitPanelSignal("OpenGuiPageLibrary", "");
            mBrowserView->OpenExplorePage();
        }
    }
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
    if (mHooks.mSetTypeSelection)
        mHooks.mSetTypeSelection(static_cast<float>(type));
    mStepRemainder = 0.0f;
    GetPresetIdAtStep(0, 0.0f);
    LoadPendingRow();
    return true;
}

namespace
{
IBrowserHardwareOutput* HardwareOutputOf(const PresetBrowserHooks& hooks)
{
    return hooks.mGetHardwareOutput ? hooks.mGetHardwareOutput() : nullptr;
}
} // namespace

void PresetBrowserController::ForwardCurrentPresetToHardware(bool flag)
{
    if (IBrowserHardwareOutput* output = HardwareOutputOf(mHooks))
        output->ShowPreset(mHooks.mGetCurrentPreset ? mHooks.mGetCurrentPreset() : PresetData(), flag);
}

void PresetBrowserController::ForwardPartsScreenToHardware()
{
    if (IBrowserHardwareOutput* output = HardwareOutputOf(mHooks))
        output->ShowPartsScreen();
}

void PresetBrowserController::ForwardPartsChangeToHardware()
{
    if (IBrowserHardwareOutput* output = HardwareOutputOf(mHooks))
        output->RefreshParts();
}

void PresetBrowserController::ForwardPartSelectionToHardware()
{
    if (IBrowserHardwareOutput* output = HardwareOutputOf(mHooks))
        output->SelectPart();
}

void PresetBrowserController::ForwardPresetIdToHardware(const PresetDataId& id)
{
    if (IBrowserHardwareOutput* output = HardwareOutputOf(mHooks))
    {
        PresetData preset;
        preset.mId = id;
        output->ShowPreset(preset, false);
    }
}

void PresetBrowserController::ForwardBrowseDisplayToHardware(const BrowseDisplay& display)
{
    if (IBrowserHardwareOutput* output = HardwareOutputOf(mHooks))
        output->ShowBrowseDisplay(display);
}

} // namespace Korvane::JuceKorvaneLib
