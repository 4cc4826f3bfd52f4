// PresetBrowserController: a controller keyboard walking the browse tree (its encoder moves the
// highlight, its push enters the highlighted entry, and at a leaf turns step through presets), and
// the same moves through a playlist's items in playlist mode. Message thread.

#include "PresetBrowser/controller/PresetBrowserController.h"

#include "PresetBrowser/controller/PresetBrowserSteps.h"
#include "PresetBrowser/database/PresetDatabase.h"
#include "UserPresets/PlaylistController.h"

#include <CLog.h>

#include <algorithm>

namespace Korvane::JuceKorvaneLib
{
void PresetBrowserController::ClickVisitableButton(Visitable& node)
{
    if (node.mView == nullptr || node.mView->GetToggleState())
        return;
    node.mView->Click();
    node.mView->Refresh();
}

void PresetBrowserController::UpdateVisitableHighlight()
{
    if (mCurrentVisitable == nullptr)
        return;
    Visitable& node = *mCurrentVisitable;
    mPendingTagMenuText.clear();
    if (mHooks.mHighlightPlaylist)
        mHooks.mHighlightPlaylist(-1);
    if (node.mController != nullptr)
        node.mController->SetHighlightedIndex(node.mHighlightedIndex, mStepRemainder);
    if (node.mItemsFromController)
    {
        if (!node.mChildren.empty() && node.mChildren.front()->mView != nullptr)
        {
            node.mChildren.front()->mView->SetToggleState(true);
            node.mChildren.front()->mView->Refresh();
        }
    }
    else
        for (std::size_t i = 0; i < node.mChildren.size(); ++i)
        {
            Visitable& child = *node.mChildren[i];
            const bool highlighted = static_cast<int32_t>(i) == node.mHighlightedIndex;
            if (child.mView != nullptr)
            {
                child.mView->SetToggleState(highlighted);
                child.mView->Refresh();
            }
            else if (child.mKind == 7 && highlighted && HasDatabase())
                mPendingTagMenuText = GetDatabase().GetTagNameByDisplayName(child.mName);
        }
    if (node.mKind == 8 && mHooks.mHighlightPlaylist &&
        node.mHighlightedIndex >= -1 && node.mHighlightedIndex < static_cast<int32_t>(node.mChildren.size()))
        mHooks.mHighlightPlaylist(node.mHighlightedIndex);
}

void PresetBrowserController::StepVisitable(int32_t step, bool flag)
{
    if (mCurrentVisitable == nullptr)
    {
        mCurrentVisitable = &mRootVisitable;
        const auto& children = mRootVisitable.mChildren;
        const auto types = std::find_if(children.begin(), children.end(), [](const auto& child) { return child->mKind == 1; });
        if (types == children.end())
        {
            LeaveVisitable();
            return;
        }
        mRootVisitable.mHighlightedIndex = static_cast<int32_t>(types - children.begin());
        EnterHighlightedVisitable(flag ? 1 : 0, true);
        return;
    }
    Visitable& node = *mCurrentVisitable;
    const int32_t count = CountVisitableItems(node);
    if (count == 0)
    {
        if (mNavigationFlags[0])
            GetPresetIdAtStep(step, 0.0f);
        else
        {
            LeaveVisitable();
            if (mCurrentVisitable != nullptr && mCurrentVisitable->mKind == 2)
                LeaveVisitable();
        }
        return;
    }
    const int32_t highlight = node.mHighlightedIndex;
    int32_t next = 0;
    if (node.mItemsFromController && node.mController != nullptr)
        next = node.mController->GetNextVisibleIndex(highlight, step);
    else if (node.mWraps)
        next = (((highlight + step) % count) + count) % count;
    else
        next = std::clamp(highlight + step, 0, count - 1);
    if (step < 0 && (highlight == -1 || next == highlight))
    {
        // Stepped back past the first entry.
        if (mNavigationFlags[2] && node.mKind == 2)
        {
            node.mPending = true;
            node.mHighlightedIndex = -1;
        }
        else if (!mNavigationFlags[0] && node.mKind == 1)
            mCurrentVisitable = nullptr;
        else
            LeaveVisitable();
        return;
    }
    node.mPending = false;
    node.mHighlightedIndex = next;
    ClickVisitableButton(node);
    UpdateVisitableHighlight();
}

void PresetBrowserController::EnterHighlightedVisitable(int32_t mode, bool select)
{
    if (mCurrentVisitable == nullptr)
        return;
    Visitable* node = mCurrentVisitable;
    if (node->mPending)
    {
        node->mPending = false;
        LeaveVisitable();
        return;
    }
    mStepRemainder = 0.0f;
    const std::string text = node->GetEntryText(node->mHighlightedIndex);
    Visitable* child = nullptr;
    if (CountVisitableItems(*node) > 0)
    {
        if (node == &mRootVisitable && mBrowserView != nullptr && !mBrowserView->IsFilterPanelShown())
            mBrowserView->ShowFilterPanel();
        if (node->mItemsFromController)
        {
            if (!node->mChildren.empty())
                child = node->mChildren.front().get();
            SmartFilledController* controller = node->mController;
            if (select && controller != nullptr && !text.empty() && !(controller->mHasAllItem && text == kAllItemName))
            {
                ClearAllFilters(false);
                controller->SetSelectedItems({text}, true);
                UpdateActiveFilters();
            }
        }
        else if (node->mHighlightedIndex >= 0 && static_cast<std::size_t>(node->mHighlightedIndex) < node->mChildren.size())
            child = node->mChildren[static_cast<std::size_t>(node->mHighlightedIndex)].get();
        if (child != nullptr)
        {
            ClickVisitableButton(*child);
            if (child->mKind == 7 && HasDatabase())
            {
                mCurrentTagName = GetDatabase().GetTagNameByDisplayName(child->mName);
                if (mHooks.mOnCurrentTagChanged)
                    mHooks.mOnCurrentTagChanged(mCurrentTagName);
                SetBrowseMode(2, true);
            }
            else if (child->mKind == 6)
                SetBrowseMode(1, true);
        }
    }
    else if (mNavigationFlags[0])
        LoadSteppedPreset();
    if (child == nullptr)
        return;
    if (mNavigationFlags[1] && node->mKind == 2 && child->mKind == 4)
    {
        // The type's only level: the type itself is the choice.
        mTypesController.SetSelectedItems({node->mName}, true);
        if (!mNavigationFlags[0])
        {
            mHardwareBrowsing = false;
            if (mBrowserView != nullptr)
                mBrowserView->Refresh();
        }
        return;
    }
    if (node->mItemsFromController)
        child->mName = text;
    mCurrentVisitable = child;
    const int32_t count = CountVisitableItems(*child);
    if (count == 0)
    {
        GetPresetIdAtStep(0, 0.0f);
        if (mBrowserView != nullptr)
            mBrowserView->Refresh();
        if (IBrowserHardwareOutput* output = mHooks.mGetHardwareOutput ? mHooks.mGetHardwareOutput() : nullptr)
            output->LeaveBrowseScreen();
    }
    else
    {
        const bool fromController = child->mItemsFromController && child->mController != nullptr;
        const int32_t listSize =
            fromController ? static_cast<int32_t>(child->mController->GetNavigationList().size()) : count;
        if (child->mHighlightedIndex < 0 || child->mHighlightedIndex >= listSize)
            child->mHighlightedIndex = fromController ? std::max(child->mController->GetNextVisibleIndex(-1, 1), 0) : 0;
        UpdateVisitableHighlight();
    }
    if (mode == 3)
        return;
    if (child->mItemsFromController && child->mAutoDescend != 0)
    {
        if (count == 1)
            EnterHighlightedVisitable(mode, child->mAutoDescend == 1);
        else if (count == 0 && child->mAutoDescend == 2)
            EnterHighlightedVisitable(mode, false);
    }
    if (child->mKind == 9)
        if (IPlaylistController* playlists = GetPlaylistController())
            playlists->SetPlaylist(text);
}

void PresetBrowserController::LeaveVisitable()
{
    // Leaving several levels at once clears the filters once: a level whose filters are clear
    // already needs no new query.
    const bool filtered =
        mModel.GetBrowseMode() != 0 || !mTypesController.mSelectedItems.empty() || HasActiveFilters();
    mModel.SetBrowseMode(0);
    SelectRowOfPath(mModel.GetSelectedPath());
    if (filtered)
        ClearAllFilters(true);
    mStepRemainder = 0.0f;
    if (mCurrentVisitable != nullptr)
    {
        mCurrentVisitable = mCurrentVisitable->mParent;
        if (mCurrentVisitable != nullptr)
            ClickVisitableButton(*mCurrentVisitable);
    }
    UpdateVisitableHighlight();
    if (mCurrentVisitable != nullptr && mCurrentVisitable != &mRootVisitable)
    {
        Visitable* node = mCurrentVisitable;
        if (node->mParent != nullptr && node->mParent->mController != nullptr)
        {
            // The list above selects its highlighted item again and comes back down here.
            mCurrentVisitable = node->mParent;
            EnterHighlightedVisitable(3, true);
        }
        if (!(node->mAutoDescend != 0 && CountVisitableItems(*node) > 1))
            LeaveVisitable();
        return;
    }
    mCurrentVisitable = &mRootVisitable;
    mRootVisitable.mHighlightedIndex = -1;
    UpdateVisitableHighlight();
    mRootVisitable.mHighlightedIndex = 0;
    EnterHighlightedVisitable(3, true);
}

BrowseDisplay PresetBrowserController::StepBrowse(int32_t step, float fraction)
{
    const int32_t whole = TakeWholeSteps(mStepRemainder, step, fraction);
    BrowseDisplay display;
    if (IsPlaylistBrowsing())
    {
        IPlaylistController& playlists = *GetPlaylistController();
        const auto& items = playlists.GetItems();
        const int32_t current = playlists.GetCurrentItem();
        const int32_t header = PlaylistStepper::FindSongHeader(items, current);
        const bool songHasPresets =
            header >= 0 && !items[static_cast<std::size_t>(header)].song.presets.empty();
        if (whole != 0 && !playlists.GetSongs().empty() &&
            (songHasPresets || mCurrentVisitable == nullptr || CountVisitableItems(*mCurrentVisitable) == 0))
        {
            const int32_t target = PlaylistStepper::FindPresetItem(items, current, whole > 0 ? 1 : -1);
            if (target >= 0)
                playlists.SetCurrentItem(target, false);
        }
        else if (whole != 0)
            PlaylistStepper::StepSong(GetPlaylistController(), whole > 0 ? 1 : -1);
        display = GetBrowseDisplay();
    }
    else
    {
        StepVisitable(whole, true);
        display = GetBrowseDisplay();
    }
    if (mAnnounce)
        mAnnounce(display.mItem.empty() ? display.mCategory : display.mCategory + ", " + display.mItem);
    return display;
}

BrowseDisplay PresetBrowserController::EnterBrowse(bool select)
{
    if (IsPlaylistBrowsing())
    {
        LoadSteppedPreset();
        return GetBrowseDisplay();
    }
    if (mCurrentVisitable == nullptr)
        StepVisitable(0, select);
    else
        EnterHighlightedVisitable(1, select);
    const BrowseDisplay display = GetBrowseDisplay();
    if (mNavigationFlags[3] && mCurrentVisitable != nullptr && mCurrentVisitable->mParent != nullptr &&
        mCurrentVisitable->mParent->mName != "Root")
        LoadFirstResultRow();
    return display;
}

PresetDataId PresetBrowserController::ExitBrowse(bool showBrowser)
{
    mHardwareBrowsing = false;
    mStepRemainder = 0.0f;
    if (mCurrentVisitable != nullptr)
    {
        mCurrentVisitable->mHighlightedIndex = -1;
        UpdateVisitableHighlight();
        mCurrentVisitable = nullptr;
    }
    const PresetDataId id = GetPresetIdAtStep(0, 0.0f);
    if (mHooks.mSignalBrowsing)
        mHooks.mSignalBrowsing(1.0f);
    if (!IsPlaylistBrowsing())
        ForwardPresetIdToHardware(id);
    if (showBrowser && mBrowserView != nullptr)
    {
        mBrowserView->EndFilterBrowsing();
        mBrowserView->OpenExplorePage();
    }
    return id;
}

void PresetBrowserController::AnnounceBrowsing()
{
    mStepRemainder = 0.0f;
    IPlaylistController* playlists = GetPlaylistController();
    if (IsPlaylistBrowsing() && !mHardwareBrowsing)
    {
        mHardwareBrowsing = true;
        if (playlists->GetCurrentItem() < 0)
        {
            const int32_t first = PlaylistStepper::FindPresetItem(playlists->GetItems(), -1, 1);
            if (first >= 0)
                playlists->SetCurrentItem(first, true);
        }
    }
    else
    {
        if (mHooks.mHighlightPlaylist)
            mHooks.mHighlightPlaylist(-1);
        if (IsPlaylistBrowsing())
            ExitPlaylists();
    }
    mHardwareBrowsing = true;
    LeaveVisitable();
    const BrowseDisplay display = GetBrowseDisplay();
    if (mAnnounce)
        mAnnounce("Browsing " + display.mCategory + ", " + display.mItem);
    ForwardBrowseDisplayToHardware(display);
    if (mHooks.mSignalBrowsing)
        mHooks.mSignalBrowsing(0.0f);
}

void PresetBrowserController::ExitPlaylists()
{
    if (mHooks.mExitPlaylists)
        mHooks.mExitPlaylists();
}

bool PresetBrowserController::HandlePlaylistKey(int32_t keyCode)
{
    constexpr int32_t kUpArrow = 0xF700;
    constexpr int32_t kDownArrow = 0xF701;
    if (!IsPlaylistBrowsing() || (keyCode != kUpArrow && keyCode != kDownArrow))
        return false;
    PlaylistStepper::StepItem(GetPlaylistController(), keyCode == kUpArrow ? -1 : 1);
    return true;
}

void PresetBrowserController::LoadSteppedPreset()
{
    if (IsPlaylistBrowsing())
    {
        IPlaylistController& playlists = *GetPlaylistController();
        const int32_t position = playlists.GetCurrentItem();
        if (position >= 0 && position < static_cast<int32_t>(playlists.GetItems().size()) &&
            !playlists.GetItems()[static_cast<std::size_t>(position)].isSong)
            playlists.SetCurrentItem(position, false);
        return;
    }
    LoadPendingRow();
}

int32_t PresetBrowserController::SelectStep(int32_t direction, bool force)
{
    const bool stepPresets = force || !mHardwareBrowsing;
    if (IsPlaylistBrowsing())
    {
        if (stepPresets || GetPlaylistController()->GetSongs().size() < 2)
            PlaylistStepper::StepItem(GetPlaylistController(), direction);
        else
            PlaylistStepper::StepSong(GetPlaylistController(), direction);
        return direction;
    }
    if (stepPresets)
    {
        mStepRemainder = 0.0f;
        GetPresetIdAtStep(direction, 0.0f);
        LoadPendingRow();
        return direction;
    }
    if (mCurrentVisitable == nullptr || mCurrentVisitable->mParent == nullptr)
        return 0;
    // The keyboard browses a list: the neighbouring entry of the level above is entered.
    mCurrentVisitable->mHighlightedIndex = -1;
    UpdateVisitableHighlight();
    Visitable* parent = mCurrentVisitable->mParent;
    mCurrentVisitable = parent;
    if (parent->mParent != nullptr && parent->mParent->mController != nullptr)
    {
        mCurrentVisitable = parent->mParent;
        ApplyHighlightedItem();
        mCurrentVisitable = parent;
    }
    StepVisitable(direction, false);
    EnterHighlightedVisitable(2, true);
    return direction;
}

BrowserDisplayRecord PresetBrowserController::BrowseFilter(int32_t step)
{
    const BrowseDisplay display = StepBrowse(step, 0.0f);
    return {display.mCategory, display.mItem, display.mDetail, display.mSelected};
}

BrowserDisplayRecord PresetBrowserController::ValidateFilter(int32_t index, bool toggle)
{
    (void)index;
    const BrowseDisplay display = EnterBrowse(toggle);
    return {display.mCategory, display.mItem, display.mDetail, display.mSelected};
}

} // namespace Korvane::JuceKorvaneLib
