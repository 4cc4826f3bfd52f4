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
    explicit Links(BaseController& controller);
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
