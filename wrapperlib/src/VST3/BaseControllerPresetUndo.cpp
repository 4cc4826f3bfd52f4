// Undo records of preset changes: a preset load becomes one undo step holding the preset before
// and after, instead of one step per parameter.

#include "VST3/BaseController.h"

#include "VST3/LambdaUndoableChange.h"

#include <CLog.h>

namespace Korvane::WrapperLib
{
namespace
{
/// Restores a preset (values, id, modified flag) as the undo step's undo or redo.
bool RestorePreset(BaseController& controller, const JuceKorvaneLib::PresetData& preset, bool modified)
{
    JuceKorvaneLib::IPresetManager* manager = controller.GetPresetManager();
    if (manager == nullptr)
        return false;
    // The undo history's load is the newest: nothing the loader still has completes after it.
    manager->GetPresetLoader().ResetKeptRequest();
    JuceKorvaneLib::PresetData copy = preset;
    const bool loaded = manager->Load(copy, JuceKorvaneLib::PresetToLoadInfo());
    manager->SetModified(modified);
    return loaded;
}
} // namespace

void BaseController::SetUndoEnabled(bool enabled, bool clear)
{
    mUndoEnabled = enabled;
    if (clear && !enabled)
        mUndoSystem.Clear();
}

void BaseController::BeginPresetUndoRecord(int32_t reason)
{
    if (mPresetChangeOpen)
        return;
    if (mUndoSystem.IsBusy() || mApplyingPresetData || mRestoringState || !mInitialized || !mUndoEnabled
        || mPresetManager == nullptr)
        return;
    // Take the preset first: when that throws, nothing has changed yet.
    JuceKorvaneLib::PresetData before = GetCurrentPresetData(0, 0);
    before.mId = mPresetManager->GetCurrentPreset().mId;
    const bool modifiedBefore = mPresetManager->IsModified();

    mSavedUndoRecording = mUndoSystem.IsEnabled();
    mUndoSystem.SetEnabled(false); // the load's parameter changes are not recorded one by one
    mPresetChangeReason = reason;
    mPresetBefore = std::move(before);
    mModifiedBefore = modifiedBefore;
    mPresetChangeOpen = true;
}

void BaseController::CancelPresetUndoRecord()
{
    if (!mPresetChangeOpen)
        return;
    mPresetChangeOpen = false;
    mPresetChangeReason = 0;
    mPresetBefore = {};
    mUndoSystem.SetEnabled(mSavedUndoRecording);
}

void BaseController::EndPresetUndoRecord()
{
    const bool open = mPresetChangeOpen;
    if (open)
    {
        // Whatever happens below, the bracket is closed and recording is as it was.
        mPresetChangeOpen = false;
        mPresetChangeReason = 0;
        mUndoSystem.SetEnabled(mSavedUndoRecording);
    }
    if (!mUndoEnabled)
        return;
    if (mApplyingPresetData || !mInitialized)
    {
        mUndoSystem.Clear();
        return;
    }
    if (!open || mUndoSystem.IsBusy() || mPresetManager == nullptr)
        return;
    JuceKorvaneLib::PresetData after = GetCurrentPresetData(0, 0);
    after.mId = mPresetManager->GetCurrentPreset().mId;
    const bool modifiedAfter = mPresetManager->IsModified();
    JuceKorvaneLib::PresetData before = std::move(mPresetBefore);
    mPresetBefore = {};
    const bool modifiedBefore = mModifiedBefore;
    const std::string name = "Preset " + after.mId.mName;
    auto change = std::make_unique<LambdaUndoableChange>(
        [this, after, modifiedAfter] { return RestorePreset(*this, after, modifiedAfter); },
        [this, before, modifiedBefore] { return RestorePreset(*this, before, modifiedBefore); }, name);
    // Recording of single changes may be off while preset changes are still wanted: switched on
    // for this change alone, and back as it was whatever happens.
    struct Recording
    {
        UndoSystem& undo;
        bool was;
        ~Recording() { undo.SetEnabled(was); }
    } recording {mUndoSystem, mUndoSystem.IsEnabled()};
    if (mPresetChangesAlwaysRecorded)
        mUndoSystem.SetEnabled(true);
    mUndoSystem.SetNextTransactionName(name);
    mUndoSystem.AddChange(std::move(change));
}
} // namespace Korvane::WrapperLib
