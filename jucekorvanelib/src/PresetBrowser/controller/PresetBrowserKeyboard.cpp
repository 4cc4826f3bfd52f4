// The preset browser as a controller keyboard browses it: the highlight, the filter list it
// opens and leaves, and the loads of the highlighted preset.

#include "PresetBrowser/controller/PresetBrowserController.h"

#include "Preset/manager/IPresetManager.h"
#include "UserPresets/PlaylistController.h"

#include <CLog.h>

namespace Korvane::JuceKorvaneLib
{
PresetData PresetBrowserController::GetPresetAtOffset(int32_t offset)
{
    PresetData preset;
    if (IsPlaylistBrowsing())
    {
        for (int32_t step = 0; step < (offset < 0 ? -offset : offset); ++step)
            PlaylistStepper::StepItem(GetPlaylistController(), offset < 0 ? -1 : 1);
        preset.mId = GetCurrentPresetId();
        return preset;
    }
    if (mModel.GetResultRows().empty())
        return preset;
    preset.mId = GetPresetIdAtStep(offset, 0.0f);
    return preset;
}

void PresetBrowserController::SelectPreset(const PresetData& preset)
{
    (void)preset;
    if (mBrowserView != nullptr && mModel.GetPendingRow() >= 0)
        mBrowserView->HighlightResultRow(mModel.GetPendingRow(), 0.0f);
}

void PresetBrowserController::SelectFirstResultIfNone(bool shownInstead)
{
    if (IsPlaylistBrowsing())
    {
        if (GetPlaylistController()->GetCurrentItem() < 0)
            PlaylistStepper::StepItem(GetPlaylistController(), 1);
        return;
    }
    if (mModel.GetSelectedRow() >= 0 || mModel.GetPendingRow() >= 0)
        return;
    // Also while no row is listed yet (the start's library pass): the rows listed later begin
    // before the first as well.
    if (shownInstead)
        mModel.StandBeforeFirstRow();
    if (mModel.GetResultRows().empty())
        return;
    mModel.SetPendingRow(0);
    GetPresetIdAtStep(0, 0.0f);
}

void PresetBrowserController::StandBeforeFirstResultIfNone()
{
    if (!IsPlaylistBrowsing() && mModel.GetSelectedRow() < 0 && mModel.GetPendingRow() < 0)
        mModel.StandBeforeFirstRow();
}

void PresetBrowserController::ValidateFilterEntry()
{
    const BrowseDisplay display = EnterBrowse(true);
    ForwardBrowseDisplayToHardware(display);
}

void PresetBrowserController::EndFilterBrowsing(bool refresh)
{
    mStateFlag = false;
    ExitBrowse(refresh);
}

void PresetBrowserController::LoadPresetIntoSlot(const PresetData* preset, int32_t slot, const std::string& path,
                                                 int32_t mode, int32_t flag)
{
    (void)preset, (void)mode;
    if (!path.empty())
    {
        LoadPresetFromPath(slot, false, path, flag);
        return;
    }
    if ((slot != 1 && slot != 2) || mPresetManager == nullptr)
        return;
    if (!mPresetManager->ConvertCurrentPresetToSingle(slot))
        KLOG("preset", kLogWarning, "LoadPresetIntoSlot: part ", slot, " could not be removed");
}
} // namespace Korvane::JuceKorvaneLib
