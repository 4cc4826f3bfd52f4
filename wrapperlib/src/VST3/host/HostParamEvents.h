#pragma once
// The host's changes of the controller's parameters: an ordinary parameter's value, a program
// change, a write of a read-only parameter, and the MIDI that the host delivers through the
// helper parameters (one per channel and controller number): MIDI learn, assigned controllers,
// relative controllers and RPN/NRPN.

#include "Midi/IMidiAssignmentManager.h"
#include "Midi/MidiRPN.h"
#include "Params/ParamValue.h"

#include "pluginterfaces/base/funknown.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Korvane::WrapperLib
{
class BaseParameter;
class EncoderStepCount;
class VstParam;
struct ParamDescriptor;

/// What the host's parameter events reach of their controller, handed to them at construction
/// (the controller's side implements it). The controller's own operations keep its names.
class HostParamEventsHost
{
public:
    virtual ~HostParamEventsHost() = default;

    //--- Parameters
    /// The instrument of slot 0's live record, whose helper parameters the host writes.
    virtual uint32_t GetMainInstrument() const = 0;
    /// Slot 0's live host parameter at `index`, or null past its list.
    virtual VstParam* GetMainHostParam(uint32_t index) const = 0;
    /// The host-visible parameter object of an id, or null.
    virtual VstParam* FindHostParam(uint32_t id) const = 0;
    /// The host parameters of a slot's record that lookups on the calling thread use (slot below 3).
    virtual const std::vector<VstParam*>& GetLookupHostParams(uint32_t slot) const = 0;
    virtual BaseParameter* FindParamInterface(uint32_t id) const = 0;
    virtual const ParamDescriptor& GetParamDescriptor(uint32_t id) const = 0;
    virtual std::optional<uint32_t> GetReservedParamId(uint32_t slot, const std::string& name) const = 0;
    virtual float GetParamFloatValue(uint32_t id) const = 0;
    /// The processor's read-back of a host controller's turn that reached the parameter before
    /// the host's change of the helper: the parameter's value before it and the value read back.
    /// It stands for that turn whatever the parameter holds since (a value derived again from the
    /// layers the turn moved), until an edit of another hand (the user's, the host's automation)
    /// drops it. Used up; empty when none waits.
    virtual std::optional<std::pair<float, float>> TakeReadBackTurn(uint32_t id) = 0;
    /// Whether the processors step a relative controller of `id` themselves: they run, and each
    /// host block that carries the controller's message steps the parameter from the processor's
    /// copy of it, whose value is read back here.
    virtual bool ProcessorStepsRelativeTurns(uint32_t id) const = 0;
    virtual bool SetParamValue(uint32_t origin, uint32_t id, ParamValue& value) = 0;
    bool SetParamValue(uint32_t origin, uint32_t id, float value)
    {
        ParamValue v(value);
        return SetParamValue(origin, id, v);
    }

    //--- MIDI assignments and learn
    /// The controllers (number, channel) the current configuration assigns to `id`.
    virtual std::vector<std::pair<int32_t, int32_t>> GetControllersOfParam(uint32_t id) const = 0;
    /// The parameter a controller drives in the current configuration, with range and manner.
    virtual JuceKorvaneLib::IMidiAssignmentManager::SCCAssignment FindControllerAssignment(int32_t number,
                                                                                            int32_t channel) const = 0;
    /// Found, and the parameter (which may be -1), of an RPN (`nrpn`: an NRPN) in the current
    /// configuration.
    virtual bool FindRpnAssignment(bool nrpn, int32_t number, int32_t channel, int32_t& paramId) const = 0;
    virtual int32_t GetAssignedParamId(int32_t number, int32_t channel) const = 0;
    /// Offers a controller's turn at `position` to MIDI learn; true when it learnt the controller
    /// with it.
    virtual bool LearnFromTurn(int32_t number, int32_t channel, float position) = 0;
    /// The pick-up of the host's controllers (the host-parameter table of the assignments): see
    /// IMidiAssignmentManager's functions of the same names.
    virtual bool ApplyTakeover(int32_t number, int32_t channel, int32_t mode, float& value, float incoming) = 0;
    virtual void FollowAudioSideTurn(int32_t number, int32_t channel, float before, float value) = 0;
    virtual bool IsCaught(int32_t number, int32_t channel) = 0;
    virtual void NoteControllerPosition(int32_t number, int32_t channel, float position) = 0;
    /// The host's MIDI input: whether it listens to a channel, and its RPN parser (see
    /// HostMidiInput's functions of the same names). Message thread.
    virtual bool Listens(int32_t channel) const = 0;
    virtual bool AwaitsRpnData(int32_t channel) const = 0;
    virtual SRpnMessage ParseRpn(int32_t number, int32_t value, int32_t channel) = 0;
    virtual int32_t GetRpnValueMode() const = 0;

    //--- The host, the processors, the keyboard, the preset manager
    /// The host category (3 hears every controller move through the edit path already).
    virtual int32_t GetHostCategory() const = 0;
    /// Initialised and not terminating: edits may reach the host.
    virtual bool IsRunning() const = 0;
    virtual void PerformHostEdit(uint32_t id, const ParamValue& value) = 0;
    virtual void RequestHostParamRefresh() = 0;
    /// Runs `call` on the message thread as a parameter change of the message listener.
    virtual void PostParamChange(std::function<void()> call) = 0;
    /// Runs now, in their order, the host's changes and the calls posted up to the latest
    /// change of `id` still posted (see BaseControllerMessageListener::RunPostedUpTo); false when
    /// none waited.
    virtual bool RunPostedUpTo(uint32_t id) { return false; }
    /// The host's copy of a value held: the hand-over that carried it is no edit's (nothing
    /// without processors).
    virtual void NoteHostValueHeld(uint32_t id) = 0;
    /// The parameter keeps a value of the plug-in's own over the host's older copy of what it
    /// held: the host is told it, as a value the plug-in changes on its own is (message thread).
    virtual void TellHostOwnValue(uint32_t id) {}
    /// When the keyboard's display shows values: the keyboard's start-up check runs first, then
    /// the display shows the parameter `id` that `controller` moved (`knob`: a knob's pick-up).
    virtual void ShowParameterOnKeyboard(uint32_t id, uint8_t controller, bool knob, float value) = 0;
    /// The preset browser selects a program, a playlist, a song (nothing without a preset
    /// manager).
    virtual void SelectProgram(int32_t program) = 0;
    virtual void SelectPlaylist(int32_t playlist) = 0;
    virtual void SelectSong(int32_t song) = 0;
    /// The browse encoders' steps the audio side counts, while the processors run blocks; null
    /// otherwise (the helper's own value is then the step).
    virtual EncoderStepCount* GetEncoderSteps() { return nullptr; }
};

/// The host's changes of one controller's parameters. Message thread, except where a function
/// says otherwise.
class HostParamEvents
{
public:
    /// Helper parameters per MIDI channel: 128 controllers, channel pressure and pitch bend.
    static constexpr uint32_t kHelperControllers = 130;
    static constexpr uint32_t kHelperCount = 16 * kHelperControllers;

    explicit HostParamEvents(HostParamEventsHost& host);
    HostParamEvents(const HostParamEvents&) = delete;
    HostParamEvents& operator=(const HostParamEvents&) = delete;

    /// True for an id of the block of MIDI-CC helper parameters (16 channels x 130 controllers).
    bool IsMidiHelperParam(uint32_t id) const;
    /// A MIDI helper parameter changed (selection, RPN/NRPN, MIDI learn, assignment).
    Steinberg::tresult HandleMidiHelperChange(uint32_t id, double value);
    /// The browse encoders' steps that the audio side counted since the last call, each handed to
    /// its browse control as a step of its own; false when no processor counts them, or it did
    /// not count for `changed` yet (its helper's value is then the step).
    bool TakeCountedBrowseSteps(std::optional<uint32_t> changed = std::nullopt);
    /// A host change of a program-change parameter selects the preset of that number; empty for other
    /// parameters.
    std::optional<Steinberg::tresult> HandleProgramChange(uint32_t id, double value);
    /// The host's change of an ordinary parameter.
    Steinberg::tresult ApplyHostChange(uint32_t id, double value);
    /// The host's telling of `value` that waited for the processor to have its hand-over: applied
    /// as the host's change, unless a later value of the host's waits (it is newer). Message thread.
    void ApplyHandedOverHostValue(uint32_t id, float value);
    /// The same for a change another thread posted: the host's latest waiting value, if one still waits.
    void ApplyWaitingHostValue(uint32_t id);
    /// A change another thread posted, in its place among the others: `value` when a later value
    /// of the host's waits (`later`, or the waiting value differs), else the waiting one; nothing
    /// when no value waits. `changed`: the value differed from the parameter's when the host told
    /// it; one that did not, while the plug-in gave the parameter a value of its own since (a
    /// Morph move's current value), is the host's copy of the older value, no edit. Message thread.
    void ApplyPostedHostValue(uint32_t id, float value, bool later, bool changed = true);
    /// Applies every host value that still waits for the message thread.
    void ApplyWaitingHostValues();
    /// Whether the host may only read the parameter (read-only in its host flags).
    static bool IsReadOnlyForHost(const VstParam& parameter);
    /// The host's write of a read-only parameter: nothing changes; kResultFalse. Any thread.
    Steinberg::tresult RefuseReadOnlyWrite(uint32_t id, double value, const VstParam& parameter);
    /// The reserved "Browse Preset" or "Browse Filter" parameter of slot 0.
    bool IsBrowseControl(uint32_t id) const;
    /// A control whose MIDI steps carry no position (browse encoders, keyboard buttons).
    bool IsPositionlessControl(uint32_t id) const;
    /// Whether a helper written again at the value it holds still counts.
    bool MovesWhenRepeated(int32_t number, int32_t channel);
    /// A host controller move changed the parameter: performed at the host.
    void TellHostOfControllerMove(uint32_t id);
    /// The keyboard's display shows `value` of `id`, moved by controller `number`, when it shows values.
    void ShowOnKeyboard(uint32_t id, int32_t number, int32_t takeover, float value);
    /// Sets the helpers of the controllers assigned to the parameter to -1 (no value).
    void ForgetAssignedHelperValues(uint32_t id);
    /// The processor's value `value` of `id` (which held `before`), read back, is the one it took
    /// from a controller the host maps to it: the controller's side keeps that controller caught
    /// there, or lets it go as the processor did (see FollowAudioSideTurn). True when it is
    /// the read-back of a relative turn that the helper's change took already (it waits for no
    /// later change, see HostParamEventsHost::TakeReadBackTurn). Message thread.
    bool FollowControllerReadBack(uint32_t id, float before, float value);
    /// The controller's last position that the host gave the helper of `id` (0 before any): what
    /// the host reads from a helper that holds the "no value" mark. Any thread.
    double GetHelperPosition(uint32_t id) const;
    /// What the controller answers the host for `id` (getParamNormalized): the host's latest
    /// value, also while it waits for the message thread, clamped to 0..1; 0.0 for ids of no host
    /// parameter and for a data value (logged); a helper's "no value" mark reads as
    /// GetHelperPosition. Any thread.
    double AnswerNormalized(uint32_t id) const;
    /// The normalised value of an RPN/NRPN data value; empty when out of range or mode unknown.
    std::optional<float> RpnValueToNormalized(uint32_t id, int32_t data) const;

private:
    /// The controllers the current configuration assigns to `id` that drive it, as (channel,
    /// controller), in that order.
    std::vector<std::pair<int32_t, int32_t>> AssignedControllers(uint32_t id) const;

    HostParamEventsHost& mHost;
    /// The controllers' positions, by helper (channel x 130 + controller number), kept apart from
    /// the helpers' values, which a host change of the assigned parameter marks: a host change
    /// moves the parameter, not the controller. Written on the message thread.
    std::array<std::atomic<float>, kHelperCount> mPositions;
    /// What the keyboard's screen shows of a parameter after a relative turn the processor
    /// stepped: the controller, the value shown, whether a read-back showed it ahead of its
    /// turn's change of the helper, and whether that change came first and awaits the read-back
    /// (see FollowControllerReadBack). Message thread.
    struct KeyboardShown
    {
        int32_t number;
        int32_t takeover;
        float value;
        bool byReadBack;
        bool awaited;
    };
    std::map<uint32_t, KeyboardShown> mRelativeShown;
};
} // namespace Korvane::WrapperLib
