#pragma once
// The MIDI assignment manager with the host side: controller lookups, takeover of incoming
// values and the MIDI learn state.

#include "Midi/MidiConfigManager.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
/// True for the generic controller names "Generic 9 Knobs", "Generic 9 Knobs + 9 Faders" and
/// "Generic MIDI Controller", exactly.
bool IsGenericConfigName(const std::string& name);

/// A MidiConfigManager with the operations that need the host parameters. The plug-in controller
/// implements the host operations; BasicMidiAssignmentManager answers them without a host.
class IMidiAssignmentManager : public MidiConfigManager
{
public:
    /// Takeover tables: one per caller so that no table has two writers.
    static constexpr int32_t kHostParameterTable = 0;
    static constexpr int32_t kAudioProcessingTable = 1;

    virtual bool IsChannelPressureController(int32_t controller) const = 0;
    virtual bool IsPitchBendController(int32_t controller) const = 0;
    virtual bool CheckMidiAssignmentDimensions(int32_t channels, int32_t controllersPerChannel) const = 0;
    /// Whether MIDI learn is on: the next controller moved is learnt for the selected parameter.
    virtual bool IsMidiAssignActive() const = 0;
    virtual void SetMidiAssignMode(bool on) = 0;
    virtual int32_t GetSelectedParamIdForAssignment() const = 0;
    virtual void SelectParamForAssignment(int32_t paramId, bool layout) = 0;
    virtual int32_t GetMidiLearnParamId() const = 0;
    virtual int32_t GetAssignmentChangedParamId() const = 0;
    /// The assignment-changed parameter as the one id a view binds to; none when there is none
    /// (-1). The parameter is internal: its id has the top bit set and reads as negative here.
    std::vector<uint32_t> GetAssignmentChangedParamIds() const
    {
        const int32_t id = GetAssignmentChangedParamId();
        return id == -1 ? std::vector<uint32_t> {} : std::vector<uint32_t> {static_cast<uint32_t>(id)};
    }
    virtual std::string GetParamName(int32_t paramId) const = 0;

    /// Selects the default configuration of the controller model named in `modelName` (its
    /// chosen one, else the model's factory configuration) and tells the listeners. That model
    /// becomes the one the instance plays (GetControllerModel).
    void SelectControllerConfig(const std::string& modelName);
    /// The controller model (GetLayoutIndex's index) of the keyboard the instance plays, as the
    /// last SelectControllerConfig named it: the choice of configuration never changes it. Until
    /// then the model of the current layout.
    int32_t GetControllerModel() const;
    /// The name of that model ("Generic", "Pellorn 3" or "Clavix").
    std::string GetControllerModelName() const;

    /// The parameter a controller drives, with range (fractions) and manner. With `consultLayout`
    /// the current layout may decide before the current configuration. Reads the records: the
    /// thread that changes the configuration only.
    void GetCCAssignment(int32_t controller, int32_t channel, bool consultLayout, int32_t& paramId, float& min,
                         float& max, bool& relative, int32_t& takeover) const;
    /// GetCCAssignment's answer as one record (paramId -1: nothing assigned).
    struct SCCAssignment
    {
        int32_t paramId = -1;
        float min = 0.0f;
        float max = 1.0f;
        bool relative = false;
        int32_t takeover = 0;
    };
    SCCAssignment FindCCAssignment(int32_t controller, int32_t channel, bool consultLayout) const
    {
        SCCAssignment a;
        GetCCAssignment(controller, channel, consultLayout, a.paramId, a.min, a.max, a.relative, a.takeover);
        return a;
    }
    /// What GetCCAssignment answers without the layout, as last published by a change of the
    /// configuration: the audio side's lookup. Any thread; no lock, no allocation.
    void GetPublishedCCAssignment(int32_t controller, int32_t channel, int32_t& paramId, float& min, float& max,
                                  bool& relative, int32_t& takeover) const;
    /// Found and the slot's parameter (which may be -1); false when the record has no name.
    bool GetRpnAssignment(int32_t number, int32_t channel, bool layout, int32_t& paramId) const;
    bool GetNrpnAssignment(int32_t number, int32_t channel, bool layout, int32_t& paramId) const;

    /// Turns an incoming controller value into a parameter value without jumps. `value` holds the
    /// parameter's current value on entry and the new one when the answer is true. Touches only
    /// the caller's table; no lock, no allocation.
    bool ApplyTakeover(int32_t table, int32_t controller, int32_t channel, int32_t mode, float& value,
                       float incoming);
    /// The audio side applied `value` from the controller's turn to its parameter, which held
    /// `before`, and the host table may never see that turn: a host hands the controller only the
    /// latest of a helper's values (JUCE's host, at its timer), so that a turn the processor took
    /// can be replaced by the next before the controller hears of it. A caught controller of the
    /// host table keeps the parameter when `before` is the value it gave it: the processor's value
    /// is the last one the controller gave it, not another's move. When another hand had moved
    /// the parameter since, the audio side let it go and picked it up anew: so does the host
    /// table, from the controller's position (see ApplyTakeover). Host table's thread (the
    /// message thread); nothing for a controller not caught there.
    void FollowAudioSideTurn(int32_t controller, int32_t channel, float before, float value);
    /// Whether the controller has caught its parameter in `table` (drives it directly), after
    /// the resets asked of that table. The table's own thread.
    bool IsCaught(int32_t table, int32_t controller, int32_t channel);
    /// A controller's position that moves no parameter (the turn that learnt it): the caller's
    /// table keeps it as the controller's previous value, from which the next turn is picked up,
    /// with nothing applied or caught. Touches only the caller's table; no lock, no allocation.
    void NoteControllerPosition(int32_t table, int32_t controller, int32_t channel, float incoming);

private:
    /// The caller's state of the controller, after the resets asked of that table; null for a
    /// controller or table out of range.
    TakeoverState* TakeoverStateOf(int32_t table, int32_t controller, int32_t channel);
    bool LookupRpn(bool isNrpn, int32_t number, int32_t channel, bool layout, int32_t& paramId) const;

    /// GetControllerModel's model; -1 until SelectControllerConfig named one.
    int32_t mControllerModel = -1;
};
} // namespace Korvane::JuceKorvaneLib
