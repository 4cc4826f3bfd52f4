// Undo records of preset changes: a preset load becomes one undo step holding the preset before
// and after, instead of one step per parameter.

#include "VST3/undo/ControllerPresetUndo.h"

#include "Preset/manager/IPresetManager.h"
#include "VST3/controller/BaseController.h"
#include "VST3/controller/BaseControllerMessageListener.h"
#include "VST3/links/ControllerPresetUndoLink.h"
#include "VST3/undo/LambdaUndoableChange.h"
#include "VST3/undo/IPresetUndoHistory.h"

#include <CLog.h>

namespace Korvane::WrapperLib
{
void ControllerPresetUndo::SetEnabled(bool enabled, bool clear)
{
    mUndoEnabled = enabled;
    if (clear && !enabled)
        mHost.GetUndoHistory().Clear();
}

void ControllerPresetUndo::Begin(int32_t reason)
{
    PresetUndoHost& c = mHost;
    if (mPresetChangeOpen)
        return;
    if (c.GetUndoHistory().IsBusy() || c.IsApplyingPresetData() || c.IsRestoringState() || !c.IsInitialized() || !mUndoEnabled
        || !c.HasPresets())
        return;
    // Take the preset first: when that throws, nothing has changed yet.
    JuceKorvaneLib::PresetData before = c.GetCurrentPresetData(0, 0);
    before.mId = c.GetCurrentPresetId();
    bool modifiedBefore = c.IsCurrentPresetModified();
    // The load asked for comes: what the user did while it was on its way is made again after
    // it, so the history goes from the sound of the ask to the load.
    AskedLoad asked = std::move(mAsked);
    mAsked = {};
    IPresetUndoHistory& undo = c.GetUndoHistory();
    if (asked.set && asked.moves == undo.GetMoveCount() && undo.DropTransactionsFrom(asked.count))
    {
        before = std::move(asked.before);
        modifiedBefore = asked.modifiedBefore;
    }

    mSavedUndoRecording = c.GetUndoHistory().IsEnabled();
    c.GetUndoHistory().SetEnabled(false); // the load's parameter changes are not recorded one by one
    mPresetChangeReason = reason;
    mPresetBefore = std::move(before);
    mModifiedBefore = modifiedBefore;
    mPresetChangeOpen = true;
}

void ControllerPresetUndo::MarkLoadAsked()
{
    PresetUndoHost& c = mHost;
    IPresetUndoHistory& undo = c.GetUndoHistory();
    if (mAsked.set || mPresetChangeOpen || undo.IsBusy() || c.IsApplyingPresetData()
        || c.IsRestoringState() || !c.IsInitialized() || !mUndoEnabled || !c.HasPresets())
        return;
    AskedLoad asked;
    asked.before = c.GetCurrentPresetData(0, 0);
    asked.before.mId = c.GetCurrentPresetId();
    asked.modifiedBefore = c.IsCurrentPresetModified();
    // The steps undone after it go with the next step recorded.
    asked.count = static_cast<std::size_t>(undo.GetCurrentTransactionNumber());
    asked.moves = undo.GetMoveCount();
    asked.set = true;
    mAsked = std::move(asked);
}

void ControllerPresetUndo::Cancel()
{
    if (!mPresetChangeOpen)
        return;
    mPresetChangeOpen = false;
    mPresetChangeReason = 0;
    mPresetBefore = {};
    mHost.GetUndoHistory().SetEnabled(mSavedUndoRecording);
}

void ControllerPresetUndo::End()
{
    PresetUndoHost& c = mHost;
    const bool open = mPresetChangeOpen;
    if (open)
    {
        // Whatever happens below, the bracket is closed and recording is as it was.
        mPresetChangeOpen = false;
        mPresetChangeReason = 0;
        c.GetUndoHistory().SetEnabled(mSavedUndoRecording);
    }
    if (!mUndoEnabled)
        return;
    if (c.IsApplyingPresetData() || !c.IsInitialized())
    {
        c.GetUndoHistory().Clear();
        return;
    }
    // A state the host restores is the session the user saved: the history starts at it, as a
    // new instance's does. Kept, the steps before it would undo past it to the sound it replaced
    // and redo that sound's steps over it, and nothing would lead back to it. Restarted, not
    // cleared: the user's first edit after the restore is a step at once.
    if (c.IsRestoringState())
    {
        KLOG("undo", kLogDebug, "A restored state starts the history");
        c.GetUndoHistory().Restart();
        return;
    }
    if (!open || c.GetUndoHistory().IsBusy() || !c.HasPresets())
        return;
    JuceKorvaneLib::PresetData after = c.GetCurrentPresetData(0, 0);
    after.mId = c.GetCurrentPresetId();
    const bool modifiedAfter = c.IsCurrentPresetModified();
    JuceKorvaneLib::PresetData before = std::move(mPresetBefore);
    mPresetBefore = {};
    const bool modifiedBefore = mModifiedBefore;
    const std::string name = "Preset " + after.mId.mName;
    // The after side's flag stays open to MarkLastLoadModified while this load is the last step.
    auto afterModified = std::make_shared<bool>(modifiedAfter);
    auto change = std::make_unique<LambdaUndoableChange>(
        [&c, after, afterModified] { return c.LoadPresetAgain(after, *afterModified); },
        [&c, before, modifiedBefore] { return c.LoadPresetAgain(before, modifiedBefore); }, name);
    // Recording of single changes may be off while preset changes are still wanted: switched on
    // for this change alone, and back as it was whatever happens.
    struct Recording
    {
        IPresetUndoHistory& undo;
        bool was;
        ~Recording() { undo.SetEnabled(was); }
    } recording {c.GetUndoHistory(), c.GetUndoHistory().IsEnabled()};
    if (mPresetChangesAlwaysRecorded)
        c.GetUndoHistory().SetEnabled(true);
    KLOG("undo", kLogDebug, "Change \"", name, "\" offered (modified before ", modifiedBefore, ", after ", modifiedAfter,
         ")");
    c.GetUndoHistory().SetNextTransactionName(name);
    c.GetUndoHistory().AddChange(std::move(change));
    mLastLoad = {std::move(afterModified), c.GetUndoHistory().GetCurrentTransactionNumber(),
                 c.GetUndoHistory().GetTransactionCount()};
}

void ControllerPresetUndo::MarkLastLoadModified()
{
    PresetUndoHost& c = mHost;
    if (!c.HasPresets())
        return;
    c.MarkCurrentPresetModified();
    // The step still ends the history as it was recorded (nothing undone, nothing after it but
    // what joined its own transaction): its redo gives this load back with the mark.
    IPresetUndoHistory& undo = c.GetUndoHistory();
    if (mLastLoad.afterModified != nullptr && undo.GetCurrentTransactionNumber() == mLastLoad.step
        && undo.GetTransactionCount() == mLastLoad.count)
        *mLastLoad.afterModified = true;
    KLOG("undo", kLogDebug, "The last load holds edits of the user: marked modified");
}

void BaseController::SetUndoEnabled(bool enabled, bool clear)
{
    mPresetUndo->SetEnabled(enabled, clear);
}

bool BaseController::IsUndoEnabled() const
{
    return mPresetUndo->IsEnabled();
}

// An undo or redo step of the history sets `id` back or again, as an edit of the controller
// (origin 2) inside a gesture of its own; while it is set, IsApplyingUndoStep(id) holds, so
// that the listeners can tell the user's edit given back from the controller's own writes.
void ControllerPresetUndo::ApplyUndoStep(uint32_t id, const ParamValue& value)
{
    // The mark is taken back whatever ends the step (a listener's exception included).
    struct Mark
    {
        int64_t& mark;
        int64_t was;
        ~Mark() { mark = was; }
    } mark {mUndoStepParam, mUndoStepParam};
    mUndoStepParam = static_cast<int64_t>(id);
    mHost.BeginParamEdit(kOriginController, id);
    ParamValue copy = value;
    mHost.SetParamValue(kOriginController, id, copy);
    mHost.EndParamEdit(kOriginController, id);
}

bool ControllerPresetUndo::IsApplyingUndoStep(uint32_t id) const
{
    if (!BaseControllerMessageListener::IsMessageThread())
    {
        KLOG("internal", kLogError, "whether an undo step is being applied is asked off the message thread (param ",
             id, ")");
        return false;
    }
    return mUndoStepParam == static_cast<int64_t>(id);
}

// ----- What the preset undo reaches of the controller -----

bool BaseController::Links::PresetUndoLink::HasPresets() const
{
    return mController.GetPresetManager() != nullptr;
}

JuceKorvaneLib::PresetDataId BaseController::Links::PresetUndoLink::GetCurrentPresetId() const
{
    const JuceKorvaneLib::IPresetManager* presets = mController.GetPresetManager();
    return presets != nullptr ? presets->GetCurrentPreset().mId : JuceKorvaneLib::PresetDataId();
}

bool BaseController::Links::PresetUndoLink::IsCurrentPresetModified() const
{
    const JuceKorvaneLib::IPresetManager* presets = mController.GetPresetManager();
    return presets != nullptr && presets->IsModified();
}

void BaseController::Links::PresetUndoLink::MarkCurrentPresetModified()
{
    if (JuceKorvaneLib::IPresetManager* presets = mController.GetPresetManager())
        presets->MarkCurrentPresetModified(0);
}

// Restores a preset (values, id, modified flag) as an undo step's undo or redo.
bool BaseController::Links::PresetUndoLink::LoadPresetAgain(const JuceKorvaneLib::PresetData& preset, bool modified)
{
    JuceKorvaneLib::IPresetManager* manager = mController.GetPresetManager();
    if (manager == nullptr)
        return false;
    // The undo history's load is the newest: nothing the loader still has completes after it.
    manager->GetPresetLoader().ResetKeptRequest();
    KLOG("undo", kLogDebug, "Step loads \"", preset.mId.mName, "\" again, modified ", modified);
    JuceKorvaneLib::PresetData copy = preset;
    const bool loaded = manager->Load(copy, JuceKorvaneLib::PresetToLoadInfo());
    // After the load's own notifications: the toolbar's mark shows the flag of that side.
    manager->SetCurrentPresetModified(modified);
    return loaded;
}
} // namespace Korvane::WrapperLib
