#pragma once
// The controller's reactions to its reserved parameters: the keyboard's controls, the editor
// switches, the MIDI and MPE settings and the key lights.

#include "Params/ParamValue.h"
#include "VST3/keyboard/EditorSwitches.h"
#include "VST3/keyboard/KeyboardControlActions.h"
#include "VST3/keyboard/KeyboardMidiSetup.h"
#include "VST3/keyboard/MidiHostSettings.h"
#include "VST3/keyboard/PartControls.h"
#include "VST3/keyboard/ReservedReactionState.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Korvane::JuceKorvaneLib
{
class KeyboardPresetBrowser;
} // namespace Korvane::JuceKorvaneLib

namespace Korvane::WrapperLib
{
class BaseParameter;
class KeyboardScreen;
struct ParamDescriptor;
struct SlotRecord;

/// What the reserved reactions reach of their controller, handed to them at construction (the
/// controller's side implements it; tests give a fake): slot 0's parameters and the keyboard's
/// screen here, and what the reactions do with the MIDI input and the host, the keyboard's MIDI
/// side, its controls, the parts and the editor in an interface each. The controller's own
/// operations keep its names; the objects it owns (null while it has none) are reached only where
/// a reaction drives them itself.
class ReservedReactionHost : public MidiHostSettings,
                             public KeyboardMidiSetup,
                             public KeyboardControlActions,
                             public PartControls,
                             public EditorSwitches
{
public:
    virtual ~ReservedReactionHost() = default;

    //--- Slot 0's parameters
    /// The instrument of slot 0 in the record that lookups on the calling thread use.
    virtual uint32_t GetLookupInstrument() const = 0;
    virtual float GetParamFloatValue(uint32_t id) const = 0;
    virtual const ParamDescriptor& GetParamDescriptor(uint32_t id) const = 0;
    virtual bool SetParamValue(uint32_t origin, uint32_t id, ParamValue& value) = 0;
    bool SetParamValue(uint32_t origin, uint32_t id, float value)
    {
        ParamValue v(value);
        return SetParamValue(origin, id, v);
    }
    virtual BaseParameter* FindParamInterface(uint32_t id) const = 0;
    virtual std::optional<uint32_t> GetReservedParamId(uint32_t slot, const std::string& name) const = 0;
    /// The id of a reserved name in the active parameter set of slot 0, or -1.
    virtual uint32_t FindReservedId(const std::string& name) const = 0;

    //--- Listening to slot 0's record (its live record or its background copy)
    /// Drops the reactions' registrations in the bank of `record` (those of the instrument it held
    /// before); false when there is no registry to listen in, and nothing more is listened to.
    virtual bool StopReservedListening(const SlotRecord& record) = 0;
    /// Listens to the parameter `id` of `record` in its bank.
    virtual void ListenToReserved(const SlotRecord& record, uint32_t id) = 0;

    //--- The controller keyboard's screen
    /// The keyboard's screen, or null while the controller has no hardware output.
    virtual KeyboardScreen* GetKeyboardScreen() = 0;
};

/// The reactions of one controller to the changes of its slot-0 parameters that have a
/// reserved name, and the state they keep between changes (ReservedReactionState).
///
/// Invariant: a change gets at most one reaction, that of the first row its id matches; a
/// notification (origin 6) gets none, and while MIDI learn is on only the controller-model
/// choice acts. The controller listens to every reserved parameter its slot-0 record's
/// instrument has (each block with all its ids) and to no parameter of the instrument the record
/// held before; the names are resolved once per instrument. Message thread.
class ReservedReactions
{
public:
    explicit ReservedReactions(ReservedReactionHost& host) : mHost(host) {}
    ReservedReactions(const ReservedReactions&) = delete;
    ReservedReactions& operator=(const ReservedReactions&) = delete;

    /// Listens to the reserved parameters of slot 0's record (live or background) instead of
    /// those of its previous instrument.
    void Listen(SlotRecord& record);
    /// A change of a reserved parameter of slot 0.
    void React(uint32_t id, const ParamValue& value, int32_t origin);
    /// Gives the MIDI assignment the pick-up mode that the "MIDITakeOverMode" parameter holds now.
    /// The preferences set that parameter without telling anyone, and the editor announces it
    /// only when it opens: the controller calls this once its preferences are read, so that a
    /// plug-in without an editor picks controllers up alike.
    void ApplyTakeoverMode();
    ReservedReactionState& State() const { return mState; }
    /// Where key presses and key-light colours go (the plain notifier only logs them; null
    /// hands the plain one back).
    void SetNksNotifier(std::unique_ptr<NKSHostNotifier> notifier);
    NKSHostNotifier& NksNotifier() const { return *mState.mNks; }
    /// Takes the NKS interface of a plain VST3 host from the host context for the notifier (none
    /// when the host lacks it), releasing the previous one.
    void AttachNksHost(Steinberg::FUnknown* context);
    /// Drops the NKS host interface (terminate).
    void DetachNksHost();
    /// What the reactions keep: the part MIDI channels (part 1 or 2, else 0), the multi-core switch,
    /// the latency-pending flag, the two filter-chip flags (chip 0 or 1, else false) and the
    /// remembered text of the keyboard's display.
    int32_t GetPartMidiChannel(int32_t part) const { return part == 1 || part == 2 ? mState.mPartMidiChannel[part - 1] : 0; }
    bool IsMultiCoreEnabled() const { return mState.mMultiCore.load(); }
    bool IsLatencyPending() const { return mState.mLatencyPending; }
    bool GetFilterChipFlag(int32_t chip) const { return chip == 0 || chip == 1 ? mState.mFilterChip[chip] : false; }
    const std::string& GetHardwareDisplayText() const { return mState.mHardwareDisplayText; }
    /// Entry index of a normalised value over `count` entries (clamped; 0 for none).
    static int32_t EntryIndex(float value, std::size_t count);
    /// The preset browser `browser` (see PresetBrowsing::FindKeyboardBrowser), ready for hardware
    /// browsing: its announcements reach the screen reader through the controller, and a pending
    /// initialisation is completed. Null (logged with `where`) when the manager has no browser
    /// controller yet: the keyboard's reactions run in parameter callbacks, which nothing may
    /// leave with an exception.
    static JuceKorvaneLib::KeyboardPresetBrowser* ReadyBrowser(JuceKorvaneLib::KeyboardPresetBrowser* browser,
                                                               const std::function<void(const std::string&)>& announce,
                                                               const char* where);

private:
    /// The reserved names of the instrument that slot 0 looks up, resolved once per instrument.
    const ReservedNameIds& IdsOfLookupInstrument() const;
    void TakeTakeoverModeOf(uint32_t id);
    void SelectControllerModel(uint32_t id, float value, int32_t origin);
    void HandleSaveButton(float value, int32_t origin);
    void SendKeyLightColours(const ReservedNameIds& ids, const std::string& changed);
    void SelectPresetByTimeoutControl(uint32_t id, float value);
    /// The browsing rows that act on the preset browser directly.
    void HandleBrowsingControl(const std::string& name, uint32_t id, float value);
    void HandleOctaveButton(const std::string& name);
    void HandlePartButton(int32_t button, float value);
    void HandlePartTabButton(float value);

    ReservedReactionHost& mHost;
    mutable ReservedReactionState mState;
};
} // namespace Korvane::WrapperLib
