#pragma once
// The undo step of a preset change: the bracket a preset load opens and closes, and the step it
// records.

#include "Preset/PresetData.h"

#include <cstdint>

namespace Korvane::WrapperLib
{
class BaseController;

/// Makes each preset change of its controller one undo step holding the preset before and after,
/// instead of one step per parameter.
///
/// Invariant: at most one bracket is open (a second begin inside it is ignored); while it is
/// open the undo system records no single change; when it closes, is cancelled, or its begin
/// fails, the undo system records as it did before the begin, whatever happens in between. A
/// closed bracket records one step, whose undo and redo load the preset (and its modified flag)
/// of either side; with `always` it is recorded also while single changes are not. Message
/// thread.
class ControllerPresetUndo
{
public:
    explicit ControllerPresetUndo(BaseController& controller) : mController(controller) {}
    ControllerPresetUndo(const ControllerPresetUndo&) = delete;
    ControllerPresetUndo& operator=(const ControllerPresetUndo&) = delete;

    /// Undo recording wanted by the editor; switching it off with `clear` empties the history.
    void SetEnabled(bool enabled, bool clear);
    bool IsEnabled() const { return mUndoEnabled; }
    void SetAlwaysRecorded(bool always) { mPresetChangesAlwaysRecorded = always; }
    /// Opens the bracket; when taking the preset throws, no bracket is open.
    void Begin(int32_t reason);
    /// Closes the bracket and records the change as one undo step.
    void End();
    bool IsOpen() const { return mPresetChangeOpen; }
    /// Drops an open bracket without recording it.
    void Cancel();

private:
    BaseController& mController;
    bool mUndoEnabled = false;
    bool mPresetChangeOpen = false;
    bool mSavedUndoRecording = true;
    bool mPresetChangesAlwaysRecorded = false;
    int32_t mPresetChangeReason = 0;
    bool mModifiedBefore = false;
    JuceKorvaneLib::PresetData mPresetBefore;
};
} // namespace Korvane::WrapperLib
