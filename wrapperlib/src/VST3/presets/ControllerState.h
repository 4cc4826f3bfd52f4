#pragma once
// The controller's state as the host keeps it: what getState saves, what setState reads and
// applies, and the MIDI side a restored state brings.

#include "Preset/records/PresetData.h"

#include "pluginterfaces/base/funknown.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Steinberg
{
class IBStream;
}

namespace Korvane::JuceKorvaneLib
{
class IPresetManager;
class MidiAssignmentConfig;
struct MidiConfigKey;
} // namespace Korvane::JuceKorvaneLib

namespace Korvane::WrapperLib
{
class BaseParameter;
class OutputHWManager;

/// What the state reaches of its controller, handed to it at construction (the controller's side
/// implements it).
class ControllerStateHost
{
public:
    /// Something of the controller held open while it lives.
    class Scope
    {
    public:
        virtual ~Scope() = default;
    };

    virtual ~ControllerStateHost() = default;

    //--- Around a load
    /// A host refresh scope (BaseController::HostRefreshScope).
    virtual std::unique_ptr<Scope> OpenHostRefresh() = 0;
    /// A host refresh scope whose refresh is only marked in `due` (see TellHostValuesChanged).
    virtual std::unique_ptr<Scope> OpenHostRefresh(bool& due) = 0;
    /// Tells the host that its parameters' values changed; from the thread the host called on.
    virtual void TellHostValuesChanged() = 0;
    /// A processor load scope (BaseController::ProcessorLoadScope).
    virtual std::unique_ptr<Scope> OpenProcessorLoad() = 0;
    /// Runs on the message thread and waits for it; false when the call failed.
    virtual bool CallOnMessageThread(const std::function<void()>& call) = 0;
    /// The mapping manager waits while a state is restored.
    virtual void SetMappingRestoring(bool restoring) = 0;
    /// The mapping manager follows slot 0's values (once a restore is over).
    virtual void UpdateMappingOfMainSlot() = 0;
    virtual int32_t setStateFromPresetData(JuceKorvaneLib::PresetData& preset, bool applyModified) = 0;
    /// The mark of a state being restored.
    virtual void SetRestoringState(bool restoring) = 0;
    virtual void RecordLockedValues() = 0;
    virtual void ApplyWaitingHostValues() = 0;
    /// What the processors derived from the values told so far reaches the parameters now (a
    /// state read holds a value and what follows from it together).
    virtual void TakeProcessorOutputs() = 0;

    //--- The preset manager (the functions below do nothing, or answer empty, without one)
    /// Whether the controller has its preset manager.
    virtual bool HasPresets() const = 0;
    /// The loader forgets its request and what it runs: nothing it still runs or has posted
    /// completes after the load that follows.
    virtual void ForgetPendingLoads() = 0;
    /// Loads `preset` through the preset manager; false when it was refused.
    virtual bool LoadPreset(JuceKorvaneLib::PresetData& preset) = 0;
    virtual void MarkCurrentPresetModified() = 0;
    /// A restored state's preset is in: the keyboard shows it, the preset manager marks its
    /// state restored.
    virtual void AnnounceRestoredPreset() = 0;
    /// The current preset as a state saves it: its values (read in state-load mode), id,
    /// children and groups, stamped with this version's when no load stamped it.
    virtual JuceKorvaneLib::PresetData ReadCurrentPreset() = 0;
    virtual bool IsCurrentPresetModified() const = 0;
    /// The browser's entries of the state (ControllerState::kStateLiked and the others): the
    /// liked browse mode, the current playlist and its item, the stage view; none without a
    /// browser.
    virtual void AddBrowserStateEntries(JuceKorvaneLib::PresetData& preset) const = 0;
    /// Consumes the browser's entries of a restored state and applies them to the browser.
    virtual void RestoreBrowserState(JuceKorvaneLib::PresetData& preset) = 0;

    //--- The controller
    virtual const std::string& GetHostKind() const = 0;
    virtual bool IsInitialized() const = 0;
    virtual bool IsPreviewMode() const = 0;
    virtual bool IsStateAvailable() const = 0;
    virtual void AfterSetState() = 0;
    /// The restored values reach the audio side's decisions (the host hands them to the
    /// controller only).
    virtual void AfterValuesRestored() = 0;
    /// Every controller's pick-up starts afresh (both takeover tables): a controller's next turn
    /// only tells where it stands, as after the plug-in starts. Message thread.
    virtual void RestartControllerPickUp() = 0;
    virtual void AddProductStateEntries(JuceKorvaneLib::PresetData& state) = 0;

    //--- The MIDI side
    virtual bool SetCurrentMIDIConfigFromXml(const std::string& text) = 0;
    virtual std::string GetCurrentMIDIConfigXml() const = 0;
    virtual std::string GetCurrentMIDIConfigName() const = 0;
    virtual const JuceKorvaneLib::MidiAssignmentConfig& GetCurrentMIDIConfig(bool layout) const = 0;
    virtual void SelectMIDIConfig(const JuceKorvaneLib::MidiConfigKey& key) = 0;
    virtual void SelectControllerConfig(const std::string& modelName) = 0;
    /// The output manager that holds the keyboard's definition takes the controller definition
    /// `model` (nothing without one).
    virtual void SelectKeyboardController(const std::string& model) = 0;
    virtual std::optional<uint32_t> GetReservedParamId(uint32_t slot, const std::string& name) const = 0;
    virtual BaseParameter* FindParamInterface(uint32_t id) const = 0;
    virtual bool SetParamValue(uint32_t origin, uint32_t id, float value) = 0;
};

/// The state of one controller.
///
/// Invariant: a state the host hands over is read whole before anything changes; one that
/// does not read, or that the preset manager refuses, changes nothing and is answered false,
/// and one applied becomes the last state received. The state saved is the current preset with
/// the reserved entries (modified flag, MIDI configuration outside the standalone program, the
/// browser's entries, the product's); while a preset is previewed it is the last state
/// received, else the one from before the preview. Apply and the restores on the message
/// thread; Get and Set from the host's thread, their work done on the message thread; Set
/// tells the host of the values it changed from the host's thread before it returns.
class ControllerState
{
public:
    /// Reserved text entries of the state.
    static constexpr const char* kStateModified = "__STATE__RESERVED__MODIFIED";
    static constexpr const char* kStateMidiConfig = "__STATE__RESERVED__MIDICONFIG";
    static constexpr const char* kStateLiked = "__STATE__RESERVED__LIKED";
    static constexpr const char* kStatePlaylist = "__STATE__RESERVED__PL";
    static constexpr const char* kStatePlaylistUuid = "__STATE__RESERVED__PL__UUID";
    static constexpr const char* kStateStageView = "__STATE__RESERVED__STAGE_VIEW";
    /// Largest state the host may hand over.
    static constexpr std::size_t kMaxStateSize = 64u * 1024u * 1024u;

    explicit ControllerState(ControllerStateHost& host) : mHost(host) {}
    ControllerState(const ControllerState&) = delete;
    ControllerState& operator=(const ControllerState&) = delete;

    Steinberg::tresult Get(Steinberg::IBStream* state);
    Steinberg::tresult Set(Steinberg::IBStream* state);
    Steinberg::tresult SetComponent(Steinberg::IBStream* state);
    /// 0 read, 1 failed, 2 nothing to read. A failed read leaves `preset` unchanged.
    int32_t Read(Steinberg::IBStream* stream, JuceKorvaneLib::PresetData& preset);
    /// Applies a restored record through the preset manager; answers its Load result.
    int32_t Apply(JuceKorvaneLib::PresetData& preset, bool applyModified);
    /// Applies the last state received again, with its MIDI side (nothing before one came).
    void ApplyLastReceived();
    /// A later initialise starts from the defaults, not from the state of this session.
    void Forget();
    /// A preset preview begins (the sound before it is what the host saves meanwhile) or ends.
    void NotePreview(bool on);
    /// The record of the last state the host restored (empty before the first).
    const JuceKorvaneLib::PresetData& LastReceived() const { return mStatePresetData; }

private:
    /// Applies a restored state and brings the MIDI side in line with it: the MIDI
    /// configuration the state carries, or else (outside the standalone program) the controller
    /// model saved in it. The mapping manager waits meanwhile. False when the preset was refused.
    bool RestoreAfterState(const JuceKorvaneLib::PresetData& state);
    /// The MIDI configuration a restored state carries becomes current, or else the saved
    /// controller model's configuration.
    void RestoreMidiConfigFromState(const JuceKorvaneLib::PresetData& preset);
    /// Makes the controller model saved in the state current (configuration, MIDI output and
    /// the model choice).
    void RestoreSavedControllerModel();
    /// The current preset as the state saves it (message thread; the preset manager exists).
    JuceKorvaneLib::PresetData CurrentStatePreset();
    /// Writes a state record to the host's stream; false (logged) when the stream took less.
    bool WritePresetDataToIBStream(Steinberg::IBStream* state, JuceKorvaneLib::PresetData& preset) const;
    /// Reads the record from the stream's remaining bytes; false (logged) when they cannot be
    /// read. A malformed archive throws.
    bool ReadPresetDataFromIBStream(JuceKorvaneLib::PresetData& preset, Steinberg::IBStream* stream) const;
    /// Places the stream at the state archive among its remaining bytes (the second one when
    /// several follow each other); false (logged) when none is there.
    bool SeekToStateArchive(Steinberg::IBStream* stream) const;
    void WriteStateDebugFile(const JuceKorvaneLib::PresetData& preset, const std::string& name) const;
    /// Logs a failed state operation with the place it failed at (and the exception's text).
    void LogStateAssert(int line, const char* file, const std::string& what = {}) const;

    ControllerStateHost& mHost;
    JuceKorvaneLib::PresetData mStatePresetData;
    bool mStateReceived = false;
    JuceKorvaneLib::PresetData mComponentStatePresetData;
    int32_t mSetStateCount = 0;
    /// The sound from before the preview began, kept while one is previewed.
    JuceKorvaneLib::PresetData mPreviewStatePresetData;
    bool mPreviewStateTaken = false;
};

/// The configuration name of a controller model saved in a state: older model names map onto
/// the model's current name; any other name stays.
std::string NormaliseSavedControllerModel(const std::string& name);
} // namespace Korvane::WrapperLib
