#pragma once
// MIDI learn of a controller: the target a click selects, the controller it learns and the
// record every change of an assignment publishes.

#include "Midi/MidiConfigManager.h"
#include "Params/InternalParamIds.h"
#include "Params/ParamValue.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Korvane::WrapperLib
{
class BaseParameter;
struct ParamDescriptor;

/// What MIDI learn reaches of its controller, handed to it at construction (the controller's
/// side implements it).
class MidiLearnHost
{
public:
    virtual ~MidiLearnHost() = default;

    //--- Parameters
    virtual BaseParameter* FindParamInterface(uint32_t id) const = 0;
    virtual const ParamDescriptor& GetParamDescriptor(uint32_t id) const = 0;
    virtual std::optional<uint32_t> GetReservedParamId(uint32_t slot, const std::string& name) const = 0;
    virtual bool SetParamValue(uint32_t origin, uint32_t id, ParamValue& value) = 0;
    bool SetParamValue(uint32_t origin, uint32_t id, float value)
    {
        ParamValue v(value);
        return SetParamValue(origin, id, v);
    }
    /// The id of "MIDI Assign" (kNoParamId without it).
    virtual uint32_t GetMidiAssignParamId() const = 0;
    /// The id of "ParamIdMidiAssignmentChanged" (-1 without it).
    virtual int32_t GetAssignmentChangedParamId() const = 0;
    //--- The mapping manager's assign mode
    virtual bool IsMappingInProgress() const = 0;
    /// The source whose target the next click chooses (-1: none, the selected macro's).
    virtual int32_t GetMappingSourceId() const = 0;
    virtual bool IsMappedToMacro(uint32_t id) const = 0;
    virtual void AssignToSelectedMacro(uint32_t id) = 0;
    /// `id` becomes the pending source's target, and the assign mode ends.
    virtual void AssignPendingSource(uint32_t id) = 0;

    //--- The controller's MIDI learn operations
    virtual void ClearMidiAssignTarget() = 0;
    virtual void SelectForMidiLearn(uint32_t id, bool remove, bool toggle, bool internalToo) = 0;
    virtual bool IsControllerLearnable(int32_t number, int32_t channel) const = 0;
    virtual int32_t GetAssignedParamId(int32_t number, int32_t channel) const = 0;
    /// The controller's assignment (which publishes the change).
    virtual bool SetMIDICCAssigned(int32_t paramId, int32_t number, int32_t channel, bool layout, bool notify) = 0;

    //--- The store of MIDI configurations
    virtual const JuceKorvaneLib::MidiAssignmentConfig& GetCurrentMIDIConfig(bool layout) const = 0;
    /// Tells the configuration's listeners that `id` is selected for assignment.
    virtual void NotifyParamSelected(uint32_t id, bool flag) = 0;
    /// Detaches a factory configuration and marks the side's current record modified.
    virtual void MarkModified(bool layout) = 0;
    /// The store's own assignment and removal, without publishing.
    virtual bool StoreCCAssignment(int32_t paramId, int32_t number, int32_t channel, bool layout) = 0;
    virtual bool StoreCCRemoval(int32_t controller, int32_t channel, bool layout) = 0;
    /// Asks the host to read the MIDI assignments again.
    virtual void RestartHostMidiAssignments() = 0;
};

/// MIDI learn on top of the controller's store of MIDI configurations. The mode, the selected
/// target and the last assignment record live in the reserved parameters "MIDI Assign",
/// "CurrentParamIdSelectedForMidiCCAssignment" and "ParamIdMidiAssignmentChanged" of slot 0.
///
/// Invariant: the target is one MIDI-assignable parameter or none (an internal one only when
/// its caller allows it); its exact id is kept here, since the reserved parameter's float cannot
/// tell internal ids apart, and answered as long as the float still names it. A controller is
/// learnt only while the mode is on and a target is selected, and then drives the target alone:
/// a parameter that held it loses it first. Every change of an assignment is published once, in
/// "ParamIdMidiAssignmentChanged" (the parameter and, when it keeps one, its first remaining
/// controller), and the host reads the assignments again when asked to. Message thread.
class ControllerMidiLearn
{
public:
    using Record = JuceKorvaneLib::MidiAssignmentChangedRecord;

    explicit ControllerMidiLearn(MidiLearnHost& host) : mHost(host) {}
    ControllerMidiLearn(const ControllerMidiLearn&) = delete;
    ControllerMidiLearn& operator=(const ControllerMidiLearn&) = delete;

    /// Whether the learn mode is on ("MIDI Assign" above 0); false when it cannot be read.
    bool IsActive() const;
    void SetActive(bool on);
    /// The selected target; kNoParamId for none.
    uint32_t Target() const;
    /// The parameter the next controller is learnt to: the target while the mode is on, else
    /// kNoParamId.
    uint32_t WaitingTarget() const { return IsActive() ? Target() : kNoParamId; }
    /// Whether `id` is "MIDI Assign" or "CurrentParamIdSelectedForMidiCCAssignment" of slot 0:
    /// a change of it may change WaitingTarget.
    bool IsLearnStateParam(uint32_t id) const;
    /// Makes `id` the target (kNoParamId: none) and tells the configuration's listeners.
    void SelectTarget(uint32_t id, bool flag);
    /// A click on a parameter: in the macro assign mode it becomes a mapping target, then it is
    /// selected for learning (SelectForLearn).
    void SelectClicked(uint32_t id, bool remove, bool toggle);
    /// A MIDI-assignable parameter becomes the target (or with `remove` loses its assignment);
    /// `toggle` also switches the mode on (or, with `remove`, off); the control of "MIDI
    /// Assign" itself clears the target. An internal parameter is refused (logged) unless
    /// `internalToo`.
    void SelectForLearn(uint32_t id, bool remove, bool toggle, bool internalToo);
    /// Binds an incoming controller to the target while the mode is on.
    void Learn(int32_t number, int32_t channel);
    /// Assigns (number -1: removes) the parameter's controller and publishes the change.
    bool Assign(int32_t paramId, int32_t number, int32_t channel, bool layout, bool notify);
    /// Frees one controller and publishes what its parameter still has.
    bool Unassign(int32_t controller, int32_t channel, bool layout);

private:
    /// The record of the assignment of `number` on `channel` in the current configuration.
    void FillRecord(Record& record, int32_t number, int32_t channel, bool layout) const;
    /// Tells the widgets of a record's parameter what it is assigned to now (and the host when asked).
    void Publish(const Record& record, bool notifyHost);

    MidiLearnHost& mHost;
    uint32_t mTarget = kNoParamId;
};
} // namespace Korvane::WrapperLib
