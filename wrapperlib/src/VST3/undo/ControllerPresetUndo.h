#pragma once
// The undo step of a preset change: the bracket a preset load opens and closes, and the step it
// records.

#include "Params/ParamValue.h"
#include "Preset/records/PresetData.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Korvane::WrapperLib
{
class IPresetUndoHistory;

/// What the preset undo reaches of its controller, handed to it at construction (the
/// controller's side implements it).
class PresetUndoHost
{
public:
    virtual ~PresetUndoHost() = default;
    /// The controller's undo history.
    virtual IPresetUndoHistory& GetUndoHistory() = 0;
    /// Whether the controller has its preset manager (the preset functions below do nothing,
    /// or answer empty, without it).
    virtual bool HasPresets() const = 0;
    /// The current preset's id and its modified flag.
    virtual JuceKorvaneLib::PresetDataId GetCurrentPresetId() const = 0;
    virtual bool IsCurrentPresetModified() const = 0;
    /// Marks the current preset modified and tells the listeners.
    virtual void MarkCurrentPresetModified() = 0;
    /// Loads `preset` again as the newest load (nothing the loader still holds completes after
    /// it), then sets the current preset's modified flag to `modified`; false when it did not
    /// load.
    virtual bool LoadPresetAgain(const JuceKorvaneLib::PresetData& preset, bool modified) = 0;
    /// Whether a preset's data is being applied to the parameters.
    virtual bool IsApplyingPresetData() const = 0;
    /// Whether a state of the host is being restored.
    virtual bool IsRestoringState() const = 0;
    virtual bool IsInitialized() const = 0;
    virtual JuceKorvaneLib::PresetData GetCurrentPresetData(int32_t part, int32_t slot) = 0;
    /// The controller's edit path: an undo step is a gesture of the controller's own.
    virtual void BeginParamEdit(uint32_t origin, uint32_t id) = 0;
    virtual bool SetParamValue(uint32_t origin, uint32_t id, ParamValue& value) = 0;
    virtual void EndParamEdit(uint32_t origin, uint32_t id) = 0;
};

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
    explicit ControllerPresetUndo(PresetUndoHost& host) : mHost(host) {}
    ControllerPresetUndo(const ControllerPresetUndo&) = delete;
    ControllerPresetUndo& operator=(const ControllerPresetUndo&) = delete;

    /// Undo recording wanted by the editor; switching it off with `clear` empties the history.
    void SetEnabled(bool enabled, bool clear);
    bool IsEnabled() const { return mUndoEnabled; }
    void SetAlwaysRecorded(bool always) { mPresetChangesAlwaysRecorded = always; }
    /// Opens the bracket; when taking the preset throws, no bracket is open.
    void Begin(int32_t reason);
    /// Closes the bracket and records the change as one undo step; while a state of the host is
    /// restored it starts the history afresh instead (the restored sound is its start).
    void End();
    bool IsOpen() const { return mPresetChangeOpen; }
    /// Drops an open bracket without recording it.
    void Cancel();
    /// The preset just loaded holds edits of the user's (values the source had taken from them
    /// before it gave the preset): the current preset is marked modified, and so is the after
    /// side of the load's undo step while that step still ends the history. Message thread.
    void MarkLastLoadModified();
    /// A load was asked for whose owner makes the user's edits of the wait again over it once it
    /// is in (after them, in a step of their own). When the next bracket opens, nothing of the
    /// history undone, cleared or navigated since, the steps recorded since the ask are dropped
    /// and the load's step starts from the sound and mark of the ask: the history holds the
    /// load, then the edits, as the user made them, and no step of those edits on the sound the
    /// load replaced. A mark already taken stays (the first of loads asked in a row). Message
    /// thread.
    void MarkLoadAsked();
    /// The load asked for will not come: the mark goes, the steps since stay.
    void ForgetLoadAsked() { mAsked = {}; }
    /// An undo or redo step sets `id` as an edit of the controller in a gesture of its own; meanwhile
    /// IsApplyingUndoStep(id) holds.
    void ApplyUndoStep(uint32_t id, const ParamValue& value);
    /// Message thread only (checked: logged and false elsewhere): an undo or redo step is
    /// setting `id`. Set for that step alone, whatever ends it (a listener's exception included).
    bool IsApplyingUndoStep(uint32_t id) const;

private:
    PresetUndoHost& mHost;
    bool mUndoEnabled = false;
    bool mPresetChangeOpen = false;
    bool mSavedUndoRecording = true;
    bool mPresetChangesAlwaysRecorded = false;
    int32_t mPresetChangeReason = 0;
    bool mModifiedBefore = false;
    JuceKorvaneLib::PresetData mPresetBefore;
    /// The parameter an undo or redo step is setting (ApplyUndoStep), -1 when none.
    int64_t mUndoStepParam = -1;
    /// The last recorded load: its after side's modified flag, and where the history stood then.
    struct LastLoad
    {
        std::shared_ptr<bool> afterModified;
        int32_t step = -1;
        std::size_t count = 0;
    } mLastLoad;
    /// MarkLoadAsked's: where the history stood, and the sound then.
    struct AskedLoad
    {
        bool set = false;
        std::size_t count = 0;
        uint64_t moves = 0;
        JuceKorvaneLib::PresetData before;
        bool modifiedBefore = false;
    } mAsked;
};
} // namespace Korvane::WrapperLib
