#pragma once
// The links through which the controller's collaborators reach it: one per collaborator, each
// defined in its own header (ControllerEditPathLink.h, ...). Private to the controller's sources.

#include "VST3/controller/BaseController.h"

#include <memory>

namespace Korvane::WrapperLib
{
/// The controller's links, made with the controller before the collaborators they serve and
/// gone after them; each holds the controller and answers its collaborator's interface.
class BaseController::Links
{
public:
    /// What the controller hands its links beside itself: the owners of the state that several of
    /// its collaborators share. The links reach the rest of the controller through its functions.
    struct Parts
    {
        ControllerLifecycle& mLifecycle;
        /// The message listener's timers (the keyboard's button timers).
        ControllerMessagePlumbing& mMessages;
        ParamListenerRegistry& mListeners;
        std::array<SlotRecord, kSlotCount>& mLiveSlots;
        /// The preset's values as the undo history last saw them, by parameter name.
        std::map<std::string, float>& mPresetValueCopies;
        const std::string& mHostKind;
        ControllerGuiState& mGui;
    };

    Links(BaseController& controller, const Parts& parts);
    ~Links();
    Links(const Links&) = delete;
    Links& operator=(const Links&) = delete;

    class HostEventsLink;
    class LoadSetsLink;
    class EditPathLink;
    class MidiLearnLink;
    class PresetUndoLink;
    class StateLink;
    class SlotSwitchLink;
    class ReservedLink;
    class EditorViewLink;

    std::unique_ptr<HostEventsLink> mHostEvents;
    std::unique_ptr<LoadSetsLink> mLoadSets;
    std::unique_ptr<EditPathLink> mEditPath;
    std::unique_ptr<MidiLearnLink> mMidiLearn;
    std::unique_ptr<PresetUndoLink> mPresetUndo;
    std::unique_ptr<StateLink> mState;
    std::unique_ptr<SlotSwitchLink> mSlotSwitch;
    std::unique_ptr<ReservedLink> mReserved;
    std::unique_ptr<EditorViewLink> mEditorView;
};
} // namespace Korvane::WrapperLib
