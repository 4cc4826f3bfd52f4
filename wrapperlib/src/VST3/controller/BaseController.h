#pragma once
// The plug-in instance as the host sees it: component, audio processor and edit controller in one.
//
// Threads: the host calls in on its own threads. Everything that touches parameters, presets,
// the undo history or listeners runs on the module's message thread (see vst3/MessageThread.h):
// other threads hand their changes there with `PostParamValue`, `setState` posts the restored
// preset there. `process` runs on the host's audio thread and touches only the processor
// hosting (mixer, process data manager), which hands values back through its timer on the
// message thread.

#include "GUI/IBaseController.h"
#include "GUI/IEditorViewOwner.h"
#include "GUI/StandaloneHostNotifier.h"
#include "KorvaneProcessor/hosting/IProcessingHost.h"
#include "KorvaneProcessor/hosting/MixerPerformanceListener.h"
#include "Macros/ParamMappingMgr.h"
#include "Params/IParamListener.h"
#include "Params/IParamManager.h"
#include "Params/InternalParamIds.h"
#include "Params/ParamListenerRegistry.h"
#include "Midi/IMidiAssignmentManager.h"
#include "Midi/OutputHWManager.h"
#include "Preset/manager/IPresetManager.h"
#include "Preset/records/PresetData.h"
#include "Undo/IUndoSystemGetter.h"
#include "VST3/collaborators/AccessibilityState.h"
#include "VST3/host/ControllerAudioEntry.h"
#include "VST3/host/ControllerAudioOutput.h"
#include "VST3/host/ControllerBuses.h"
#include "VST3/collaborators/EditorFocus.h"
#include "VST3/links/ControllerHostLink.h"
#include "VST3/collaborators/ControllerExtensionPoints.h"
#include "VST3/collaborators/ControllerGuiState.h"
#include "VST3/collaborators/ControllerLifecycle.h"
#include "VST3/collaborators/ControllerMessagePlumbing.h"
#include "VST3/host/ControllerProcessors.h"
#include "VST3/collaborators/ControllerProductHooks.h"
#include "VST3/collaborators/ControllerRemoteConsole.h"
#include "VST3/host/HostMidiInput.h"
#include "VST3/host/IParametersModifier.h"
#include "VST3/keyboard/KeyboardMidiOutput.h"
#include "VST3/keyboard/KeyboardPartModes.h"
#include "VST3/host/ParamChangeOrigin.h"
#include "VST3/collaborators/RelativeStep.h"
#include "VST3/slots/SlotRecord.h"
#include "VST3/slots/SlotTables.h"
#include "VST3/undo/UndoSystem.h"
#include "actions/IParamActionHost.h"
#include "math/mapping/PotardMappingHolder.h"

#include "vst2/IVst2HostLink.h"
#include "vst3/NksInterfaces.h"
#include "vst3/SingleComponentEffect.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class ISamplesManager;
namespace DeclarativeUI
{
class SmartComponent;
}
}

namespace Korvane::JuceKorvaneLib::Performance
{
class IPerformanceManager;
class PerformanceManagerImpl;
} // namespace Korvane::JuceKorvaneLib::Performance

namespace Korvane::WrapperLib
{
class BaseControllerMessageListener;
class ParamEditPath;
class ControllerMidiLearn;
class ControllerPresetUndo;
class ControllerState;
class ControllerEditorView;
class ReservedReactions;
class KeyboardBrowsing;
class HostParamEvents;
class PresetLoadSets;
class ControllerSlotSwitch;
class SlotActionPasses;
class MixerPerformanceListener;
class ContentLoader;
class JucedBaseView;
class JucedViewComp;
class JucedUIBuilder;
class PlugInsManager;
class EngineCache;
class RemoteController;

/// The base of the product's controller: one per plug-in instance.
class BaseController : public Steinberg::Vst::SingleComponentEffect,
                       public Steinberg::Vst::IMidiMapping,
                       public Vst2::IVst2HostLink,
                       public IProcessingHost,
                       public IBaseController,
                       public IParamManager,
                       public IParamListener,
                       public JuceKorvaneLib::IUndoSystemGetter,
                       public IParamActionHost,
                       public JuceKorvaneLib::IMidiAssignmentManager,
                       public IEditorViewOwner,
                       public StandaloneHostNotifier,
                       public IStandaloneHostListener,
                       public IParametersModifier,
                       public nks::INKSMetadataPlugin,
                       public nks::INKS1Plugin,
                       public StandaloneHost::IStandaloneHostLink,
                       public ControllerExtensionPoints,
                       public ControllerProductHooks
{
public:
    BaseController();
    ~BaseController() override;

    //--- Host calls
    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API terminate() SMTG_OVERRIDE;
    /// Exchanged on the message thread, whichever thread the host calls from; open gestures end at
    /// the handler they began at before it goes.
    Steinberg::tresult PLUGIN_API setComponentHandler(Steinberg::Vst::IComponentHandler* handler) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream* state) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID tag,
                                                     Steinberg::Vst::ParamValue value) SMTG_OVERRIDE;
    /// The host's gesture calls. Inside a host refresh scope no gesture begins at the host; one
    /// begun before the scope still ends there.
    Steinberg::tresult beginEdit(Steinberg::Vst::ParamID tag) SMTG_OVERRIDE;
    Steinberg::tresult endEdit(Steinberg::Vst::ParamID tag) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API setProcessing(Steinberg::TBool state) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) final;
    /// Accepts no bus or a stereo first arrangement on each side.
    Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                                     Steinberg::int32 numIns,
                                                     Steinberg::Vst::SpeakerArrangement* outputs,
                                                     Steinberg::int32 numOuts) SMTG_OVERRIDE;
    /// The latency of slot 0's processor (its report, else its rebuffer block size; 0 without one).
    Steinberg::uint32 PLUGIN_API getLatencySamples() SMTG_OVERRIDE;
    /// The buses the host sees (see ControllerBuses).
    ControllerBuses& GetBuses() { return mBuses; }
    /// Binds the stream parameters of `instrumentId` in `slot` to the slot's engine value streams;
    /// throws CException on a stream number that two parameters share.
    void SetUpEngineValueStreams(uint32_t instrumentId, uint32_t slot);
    /// Reads the init preset of `variant` into the default preset record; false (logged) on failure.
    bool LoadDefaultPreset(const std::string& variant) override;
    const JuceKorvaneLib::PresetData& GetDefaultPreset() const { return mDefaultPreset; }
    /// The user's saved default preset of a variant (beside the resources folder).
    virtual std::string GetDefaultPresetPrefPath(const std::string& variant) const;
    /// The folder of the user's presets and the preset database (empty when it cannot be made).
    virtual std::string GetPresetsRootFolder() const;
    Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) SMTG_OVERRIDE;
    /// Answers success; with an editor open it shows the editor's about box.
    Steinberg::tresult PLUGIN_API openAboutBox(Steinberg::TBool onlyCheck) SMTG_OVERRIDE;
    /// The unit of an event input channel: channels 0 to 15 of input bus 0 are units 1 to 16.
    Steinberg::tresult PLUGIN_API getUnitByBus(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                               Steinberg::int32 busIndex, Steinberg::int32 channel,
                                               Steinberg::Vst::UnitID& unitId) SMTG_OVERRIDE;
    /// Inside the VST2 wrapper: the NKS notifier reaches the host through the effect and its callback.
    void PLUGIN_API setVst2Host(void* effect, void* hostCallback) SMTG_OVERRIDE;
    /// The VST2 host's vendor-specific requests: answered as HandleNKSVendorQuery (1 handled).
    intptr_t PLUGIN_API vst2VendorSpecific(Steinberg::int32 index, intptr_t value, void* ptr, float opt) SMTG_OVERRIDE;

    OBJ_METHODS(BaseController, SingleComponentEffect)
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) SMTG_OVERRIDE;
    REFCOUNT_METHODS(SingleComponentEffect)

    //--- Editor (host UI thread, which is JUCE's message thread while an editor is attached);
    //    the current view: see ControllerEditorView.
    JucedBaseView* createView();
    void editorAttached(Steinberg::Vst::EditorView* view) SMTG_OVERRIDE;
    void editorRemoved(Steinberg::Vst::EditorView* view) SMTG_OVERRIDE;
    void editorDestroyed(Steinberg::Vst::EditorView* view) SMTG_OVERRIDE;
    /// Builds the main GUI into a new root; `check` turns on the letter-case check of resource paths.
    bool LoadGui(bool check) override;
    /// Creates the GUI root and makes it the controller's root (the previous one is deleted).
    void CreateViewComp();
    uint32_t RebuildEditor() override;
    /// Refreshes slot 0's parameters towards their listeners once, 500 ms after the view of an
    /// NKS-aware host was created, so that the host takes the parameter colours again.
    class NKSColorUpdaterTimer;
    /// The colour updater of the last view created in an NKS-aware host (null: none).
    NKSColorUpdaterTimer* GetNKSColorUpdater() const;
    JucedBaseView* GetPlugView() const;
    JucedViewComp* GetViewComp() const { return mGui.mViewComp.get(); }
    /// The slot's builder; throws std::runtime_error "No UI builder available for this slot idx: "
    /// and the index when the slot has none.
    JucedUIBuilder& GetSlotUIBuilder(uint32_t slot) const override;
    /// Writes the parameter-names file of a slot's instrument (empty path: the desktop, developer mode).
    bool ExportParamNames(const std::string& path, uint32_t slot) override;
    /// Writes the NKS parameter pages and descriptions into `stream`: 0 when written, else 1.
    int32_t GetNKSMetadata(Steinberg::IBStream* stream) const;
    Steinberg::tresult PLUGIN_API getMetadata(Steinberg::IBStream* stream) SMTG_OVERRIDE;
    /// The NKS host's vendor-specific request: answered by HandleVendorSpecific (1 handled).
    Steinberg::TBool PLUGIN_API HandleNKSVendorQuery(Steinberg::int32 index, Steinberg::int64 value,
                                                     void* location) SMTG_OVERRIDE;
    /// The controller's vendor-specific entry: the NKS host notifier answers the request.
    virtual bool HandleVendorSpecific(int32_t index, int64_t value, void* location);
    /// The resources' version as written in the parameter XML (empty when it has none).
    virtual std::string GetResourcesVersion() const;

    //--- Sample rates
    /// Tells the user that the rate is not supported and asks the host to read the latency again.
    /// Message thread; throws std::runtime_error when the open GUI has no message popup.
    void ShowSampleRateWarning();

    //--- Undo of preset changes (see ControllerPresetUndo). Message thread.
    void SetUndoEnabled(bool enabled, bool clear) override;
    bool IsUndoEnabled() const override;
    /// The bracket of preset changes, the undo switch and the undo steps being applied.
    ControllerPresetUndo& GetPresetUndo() { return *mPresetUndo; }

    //--- The preset manager's side of a load. Two sets of parameters per slot, the live set and
    //    the loading set, as the preset manager loads them (see PresetLoadSets).
    PresetLoadSets& GetLoadSets() const { return *mLoadSets; }
    /// Writes a loaded value into the live set through the full edit path, recorded as no edit.
    bool ApplyLoadedValue(uint32_t id, const ParamValue& value);
    /// The same for a value of a restored state: the host hears it in the one refresh at the end.
    bool ApplyRestoredValue(uint32_t id, const ParamValue& value);
    /// Tells the host that parameter values changed.
    void RequestHostParamRefresh();
    /// The scopes of one load of values (see ControllerLoadScopes.h): the host hears it by one
    /// refresh at the end, and the processors acknowledge its edits together.
    class HostRefreshScope;
    class ProcessorLoadScope;
    bool IsRestoringState() const override { return mLifecycle.IsRestoringState(); }
    /// A value of a preset or a state is being written (a load's or a restore's, not an edit).
    bool IsApplyingPresetData() const { return mApplyingPresetData; }

    //--- Audio output: the preset preview and the soft limiter (see ControllerAudioOutput)
    ControllerAudioOutput& GetAudioOutput() { return mAudioOutput; }

    //--- IEditorViewOwner
    bool SetGuiVisible(bool visible) override;
    std::string GetEditorHostName() const override { return mHostKind.empty() ? mHostName : mHostKind; }
    float GetKeyboardNoteValue(int noteIndex) override;
    void SetKeyboardNoteValue(int noteIndex, float value) override;
    bool RebuildGuiFromView() override { return RebuildEditor() != 0; }
    uint32_t GetEditorHostType() const override;
    std::string GetEditorHostPath() const override;
    bool BeginGuiReload() override;
    void EndGuiReload() override;
    void DetachPresetBrowserViews() override;
    void UnloadPartGuis() override;
    bool LoadMainGui() override { return LoadGui(false); }

    //--- Parameter values
    /// Every change of a value passes here. Message thread only (asserted; a Release build logs
    /// a call from elsewhere and posts it); other threads use PostParamValue.
    virtual bool SetParamValue(uint32_t origin, uint32_t id, ParamValue& value);
    bool SetParamValue(uint32_t origin, uint32_t id, float value)
    {
        ParamValue v(value);
        return SetParamValue(origin, id, v);
    }
    /// From a thread other than the message thread: posts the change to SetParamValue there (the
    /// value is taken over and the caller's left holding 0); false when it could not be posted.
    bool PostParamValue(uint32_t origin, uint32_t id, ParamValue& value) override;
    bool PostParamValue(uint32_t origin, uint32_t id, float value)
    {
        ParamValue v(value);
        return PostParamValue(origin, id, v);
    }
    /// As SetParamValue, but applies only a value that differs from the current one.
    bool SetParamValueIfChanged(uint32_t origin, uint32_t id, ParamValue& value);
    /// A value the processors derive, applied as their report of it is (the processors' origin,
    /// no edit of the host's; a changed host parameter has the host read the values again), by
    /// the controller that derives it where the processors' report may not come. From another
    /// thread it is posted to the message thread.
    bool SetDerivedParamValue(uint32_t id, float value);
    /// The parameter object of an id of any slot, or null. On the preset loader's worker, while
    /// it fills the background copy, the lookups here see that copy.
    BaseParameter* FindParamInterface(uint32_t id) const;
    /// The view of one slot that a lookup is made in (see ControllerLookupTypes.h).
    struct SlotData;
    /// The live records of a slot (0 to 2) as a lookup view.
    SlotData GetLiveSlotData(uint32_t slot);
    /// The parameter object of `id` within the slot of `slotData`, or null with an error log
    /// naming the id and the sizes of the slot's lists (an id of another slot finds nothing).
    BaseParameter* FindParamInterface(uint32_t id, const SlotData& slotData) const;
    /// Whether lookups on the calling thread use the background copy being loaded.
    bool UsesLoadingCopy() const;
    /// Sends a value straight to the processors.
    virtual bool SendParamDataToProcessor(uint32_t id, const ParamValue& value);
    virtual void BeginParamEdit(uint32_t origin, uint32_t id);
    virtual void EndParamEdit(uint32_t origin, uint32_t id);
    /// Records a change as a step of the history (or part of the open one) where the history
    /// takes changes of its origin; `namedByItsEdit` for a change made for another edit that
    /// names the step (see ParameterUndoableChange::NameByItsEdit).
    void RecordParamChangeForUndo(uint32_t origin, uint32_t id, const ParamValue& newValue, bool force,
                                  bool namedByItsEdit = false);
    /// Id of a parameter of slot 0's instrument by name.
    std::optional<uint32_t> FindParamId(const std::string& name) const;
    /// Number of parameters the host sees (slot 0's host parameters).
    uint32_t GetHostParameterCount() const { return static_cast<uint32_t>(mSlots[0].mVstParameters.size()); }

    //--- Queries by parameter name (the instrument's descriptors). Unknown names answer false
    //    and leave `defaultValue` untouched; it receives the descriptor's default when a float.
    bool ParamNameExists(uint32_t instrumentId, const std::string& name) const override;
    bool IsParamOptimizeSaveByName(uint32_t instrumentId, const std::string& name, float& defaultValue) const override;
    bool IsParamSavedInStateByName(uint32_t instrumentId, const std::string& name, float& defaultValue) const override;
    bool IsParamSavedInPresetByName(uint32_t instrumentId, const std::string& name, float& defaultValue) const override;
    bool IsParamResetOnLoadByName(uint32_t instrumentId, const std::string& name) const override;

    //--- Values by id. Id -1 and unknown ids never fail.
    /// The float value; -1.0 for id -1 or an unknown id; a data value reads as 0 (logged).
    float GetParamFloatValue(uint32_t id) const override;
    /// As GetParamFloatValue, also giving the parameter's value-set flag.
    virtual float GetParamFloatValueAndFlag(uint32_t id, bool& valueSet) const;
    /// The value's bytes and value-set flag; size 0 and null for an unknown id.
    virtual bool GetParamValueData(uint32_t id, uint32_t& size, const void*& data, bool& valueSet) const;
    virtual void GetParamValueDataOnly(uint32_t id, uint32_t& size, const void*& data) const;
    /// The parameter object of an id, or null (also for id -1).
    BaseParameter* GetParamInterfaceForLoading(uint32_t id) const;

    //--- What the host shows
    /// A new title (empty: the descriptor's); the host is asked to read the titles again.
    virtual void SetParamTitle(uint32_t id, const std::string& title);
    virtual std::string GetParamTextForValue(uint32_t id, float value) const;
    void SetParamMapping(uint32_t id, const MappingTools::PotardMappingHolder& mapping) override;
    virtual void SetParamUnitText(uint32_t id, const std::string& text);

    //--- Controller queries
    /// The edit path of ApplyParamValue: its host edit mark names the host edit being applied.
    ParamEditPath& GetEditPath() const { return *mEditPath; }
    /// True in the AAX wrapper.
    virtual bool IsAAXWrapper() const { return mHostKind == "Korvane AAX Wrapper"; }
    /// True while a slot's view is rebuilt, the start-up values load or a state is restored.
    virtual bool IsBusy() const;
    /// Releases every unit and program list.
    virtual void ClearUnitsAndProgramLists();
    /// Writes the values of the slot's preferences into its parameters; no listener is told.
    void ApplySlotPreferences(uint32_t slot);
    /// Stores slot state parameters (one, or all of them) in the slot's preferences and saves them.
    void StoreParamValuesInSlotState(uint32_t slot, std::optional<uint32_t> id = std::nullopt);
    /// Writes "1" or "0" into the accessibility flag file and keeps the state process-wide (see
    /// AccessibilityState, which also keeps the file's path).
    void StoreAccessibilityFlag(bool enabled) { mAccessibility.Store(enabled); }
    AccessibilityState& GetAccessibility() { return mAccessibility; }
    /// The slot's preferences (slot state parameters).
    Preferences& GetSlotPreferences(uint32_t slot) { return mSlots.at(slot).mPreferences; }

    //--- Defaults of the product controller's extension points
    /// Whether the controller handles a host change of this parameter itself.
    virtual bool IsParamHandledByController(uint32_t id) const;
    /// Whether a host change of `id` goes to another parameter, named in `target`.
    virtual bool RedirectParamChange(uint32_t id, uint32_t& target) const;
    /// Whether MIDI learn may bind this controller number and channel.
    virtual bool IsControllerLearnable(int32_t number, int32_t channel) const;
    /// True once after each `process` call.
    bool TestAndClearProcessFlag() override { return mProcessors.State().mProcessFlag.exchange(false); }
    /// A flag of the controller, true from construction.
    bool GetControllerFlag() const override { return mControllerFlag; }
    /// The builder of the main GUI (slot 0), or null while none is built.
    JucedUIBuilder* GetMainUIBuilder() const override { return mGui.mSlotUIBuilders[0].get(); }
    /// A change of `id` to `value` that drives further parameters: the base adds none. Each
    /// (id, value) added is set with the origin of the change.
    virtual void GetLinkedParamValues(uint32_t id, float value, std::vector<std::pair<uint32_t, float>>& linked);
    /// A change became an undo step. The base does nothing.
    virtual void OnParamChangeRecorded(uint32_t origin, uint32_t id, const ParamValue& value);

    /// The reader of the instrument's parameter XML (null before initialise).
    ContentLoader* GetContentLoader() const override { return mContentLoader.get(); }

    //--- Re-announcing and deferring
    /// Sends the slot's current values to their listeners again. Message thread.
    void RefreshSlotParams(uint32_t slot, int32_t origin, const std::function<void()>& completion = {});
    /// Announces again the slots whose refresh flag is set (`slot` 0 or -1: all); `completion` runs
    /// after each. Message thread; throws std::runtime_error when origin 4 finds no preset browser.
    void RefreshSlots(int32_t slot, int32_t origin, const std::function<void()>& completion = {});
    /// Every controller's pick-up starts afresh (see MidiConfigManager::ResetTakeoverStates), then
    /// OnMidiControllerStateReset: after a preset load of slot 0 and a restored state. Message thread.
    void RestartControllerPickUp();
    /// Whether the preset side is ready for the keyboard's browser (KeyboardBrowsing's start-up check).
    virtual bool IsReadyForKeyboardBrowser() const;
    /// Message kinds of PostToMessageThread.
    enum PostKind : int32_t
    {
        kPostRestoreAfterState = 2,
        kPostRefreshSlots = 3,
        kPostSampleRateWarning = 4,
        kPostLoadMonoStereoDefaultPreset = 5
    };
    /// Hands a request of a PostKind to the message thread (at once on it). Any thread; never blocks.
    virtual void PostToMessageThread(int32_t kind, int32_t value, float number);

    //--- MIDI learn (see ControllerMidiLearn). Message thread.
    virtual void SetLastSelectedParameterId(uint32_t id, bool remove, bool toggle);
    void SelectForMidiLearn(uint32_t id, bool remove, bool toggle, bool internalToo);
    void ClearMidiAssignTarget();
    /// The selected target; -1 for none.
    uint32_t GetMidiAssignTargetParamId() const;
    static bool IsAfterTouchController(int32_t number) { return number == 128; }
    static bool IsProgramChangeController(int32_t a, int32_t b) { return a == 16 && b == 130; }
    bool IsMidiAssignActive() const override;
    void SetMidiAssignMode(bool on) override;
    uint32_t GetMidiAssignParamId() const;
    /// The parameter that (number, channel) drives in the current configuration, or -1.
    int32_t GetAssignedParamId(int32_t number, int32_t channel) const;
    void LearnMidiController(int32_t number, int32_t channel);
    /// Tells the audio side which parameter the next controller is learnt to (none while the
    /// mode is off or nothing is selected): after each change of the mode or the target, and of
    /// slot 0's records that hold them.
    void PublishMidiLearnTarget();

    //--- IMidiAssignmentManager
    bool IsChannelPressureController(int32_t controller) const override { return IsAfterTouchController(controller); }
    bool IsPitchBendController(int32_t controller) const override { return controller == 129; }
    bool CheckMidiAssignmentDimensions(int32_t channels, int32_t controllersPerChannel) const override;
    int32_t GetSelectedParamIdForAssignment() const override;
    void SelectParamForAssignment(int32_t paramId, bool layout) override;
    int32_t GetMidiLearnParamId() const override { return static_cast<int32_t>(GetMidiAssignParamId()); }
    int32_t GetAssignmentChangedParamId() const override;
    std::string GetParamName(int32_t paramId) const override;
    bool SetMIDICCAssigned(int32_t paramId, int32_t number, int32_t channel, bool layout, bool notify) override;
    bool UnassignMIDICC(int32_t controller, int32_t channel, bool layout) override;
    void DeleteMIDIConfig(const JuceKorvaneLib::MidiConfigKey& key) override;

    //--- MIDI from the host through the helper parameters, and the host's other changes
    /// The host's changes of the parameters, helpers included (see HostParamEvents).
    HostParamEvents& GetHostParamEvents() const { return *mHostEvents; }
    /// Whether the current MIDI controller shows the values that its controls change.
    virtual bool ControllerDisplaysValues() const;
    /// The channel filter, the MPE zone (read by getMidiControllerAssignment) and the RPN parser
    /// of the host's MIDI input (see HostMidiInput).
    HostMidiInput& GetMidiInput() { return mMidiInput; }

    //--- Relative changes from encoders and buttons
    /// Moves a parameter by the step (at least one item for a parameter with items), kept in 0..1.
    void ApplyRelativeParamChange(uint32_t id, const RelativeStep& step);
    /// The step an encoder's value means; relative encoders are set back to their centre.
    RelativeStep DecodeEncoderValue(uint32_t id, float value);
    /// Encoder ticks to steps (one step per five ticks for the slow model).
    virtual int32_t AccumulateEncoderTicks(int32_t ticks);
    /// The model name of the current controller keyboard's definition; empty without one.
    virtual std::string GetControllerModelName() const;
    /// The controller keyboard's MIDI output, on its own port (see KeyboardMidiOutput).
    KeyboardMidiOutput& GetKeyboardOutput() { return mKeyboardOutput; }
    /// The keyboard's definition changed (its port is open): stores and shows it.
    void OnMidiControllerChanged(const std::string& name);

    //--- The background copy of a slot (a preset loaded in the background). Message thread.
    /// Builds the parameters of a slot's background copy for an instrument.
    void CreateBackgroundSlotParams(uint32_t slot, uint32_t instrumentId);
    SlotRecord& GetBackgroundSlot(uint32_t slot) { return mBackgroundSlots.at(slot); }
    const SlotRecord& GetLiveSlot(uint32_t slot) const { return mSlots.at(slot); }
    /// The parameter object of an id in the live and in the background slot.
    std::pair<BaseParameter*, BaseParameter*> GetSlotParamPair(uint32_t id) const;
    /// Carries the values a preset does not hold from the live slot into its background copy.
    void SyncBackgroundSlotParams(uint32_t slot);
    /// Switches the slot-active parameter of slot number 1 to 3: on for an instrument, off for none.
    void SetSlotActive(uint32_t slotNumber, int32_t instrumentId);
    /// Exchanges the slot with its background copy.
    void ExchangeBackgroundSlot(uint32_t slot, bool exchange) override;

    //--- Parameter actions
    /// Reads the actions file of a slot and builds its actions into the slot; a missing file means no
    /// actions, a failing one is logged and rethrown.
    void CreateAndAddAllParamActions(uint32_t slot, const std::string& name);
    /// The slot's parameter actions.
    const SlotParamActions& GetSlotParamActions(uint32_t slot) const { return mSlots.at(slot).mActions; }

    //--- State (see ControllerState)
    int32_t readState(Steinberg::IBStream* stream, JuceKorvaneLib::PresetData& preset);
    int32_t setStateFromPresetData(JuceKorvaneLib::PresetData& preset, bool applyModified) override;

    //--- Slots, resources
    uint32_t GetSlotCount() const override { return kSlotCount; }
    /// The instrument id of a slot's record of the set in use; 0 when none.
    uint32_t GetSlotInstrument(uint32_t slot) const override;
    /// The instrument id of a slot's live record: the instrument whose processor plays now.
    uint32_t GetPlayingSlotInstrument(uint32_t slot) const override;
    const std::string& GetControllersXML() const { return mControllersXML; }
    /// Derives the resource file paths from the base name of the plug-in file.
    void SetResourceFileNames(const std::string& name) override;
    bool IsInitialized() const override { return mLifecycle.IsInitialized(); }
    const ControllerLifecycle& GetLifecycle() const { return mLifecycle; }
    JuceKorvaneLib::IPresetManager* GetPresetManager() const { return mPresetManager.get(); }
    bool AddPresetListener(JuceKorvaneLib::IPresetManager::IListener* listener) override;
    void RemovePresetListener(JuceKorvaneLib::IPresetManager::IListener* listener) override;
    std::string GetSampleRootFolder() const override;
    UndoSystem& GetUndoSystemImpl() { return mUndoSystem; }
    /// Unregisters an initialised controller; the last releases the process-wide GUI singletons
    /// (see ControllerInstances).
    static void ShutdownJuceIfLastInstance(BaseController* controller);
    /// The name chosen by the last initialise (empty: none; see MidiControllerChoice.h).
    const std::string& GetChosenMidiController() const { return mChosenMidiController; }
    /// The processor manager's set-up and the loading of the processor libraries; false when
    /// either fails (both are tried, each failure logged).
    bool InitProcessing();
    BaseControllerMessageListener* GetMessageListener() const { return mMessages.Listener(); }
    /// The job of a tick of the message listener's timer `timerId` (message thread).
    void OnListenerTimer(int timerId);
    /// How long a host that set its handler from its own thread may take to end its set-up
    /// before the controller says so in the log and tells the host its held edits by a restart:
    /// the timer kTimerHostSetUp, whose tick (OnListenerTimer) tests give themselves.
    static constexpr std::chrono::milliseconds kHostSetUpBound {10000};
    /// While the editor is attached, its root view is given the keyboard focus until it holds it.
    EditorFocus& GetEditorFocus() { return mEditorFocus; }

    //--- IProcessingHost
    bool IsAudioProcessing() const override { return mProcessors.State().mIsProcessing.load(); }
    bool MixerRunsSlots() const override { return mProcessors.State().mMixerOpen.load() && !mProcessors.State().mPresetStateLoading.load(); }
    void SetParamValueFromProcessor(uint32_t paramId, const ParamValue& value) override;
    bool FindParamFloatValue(uint32_t paramId, float& value) const override;
    bool GetParamValue(uint32_t paramId, ParamValue& value) const override;
    std::optional<uint32_t> GetReservedParamId(uint32_t slot, const std::string& name) const override;
    /// Message thread, after each timer tick of the process data manager: ApplyProcessorOutputs.
    void DeliverEngineValues() override;
    /// The second read-back list of a slot is read while the slot is active. Final, as
    /// IsSlotActive is: the question a block's read-back asks (GetSecondListQuestion) answers it
    /// from the slot switches' flags, without the controller or its table of functions.
    bool ReadsSecondEngineValueList(uint32_t slot) const final;
    SecondListQuestion GetSecondListQuestion() const override;
    /// The preset manager's loader mode while it uses the alternate slot records, else 0.
    int32_t GetPresetLoaderMode() const override;
    const SlotRecord& GetSlotRecord(uint32_t slot, bool& hasInstrument) const override;
    SlotParamContext GetSlotParamContext(uint32_t slot) override;
    /// Exchanges one slot of the current and the stored slot tables (flag 0: nothing).
    void SwapSlotTables(uint32_t slot, int32_t flag) override;
    /// Keeps the MIDI controller model's name in the settings and tells the browser and the keyboard;
    /// throws std::runtime_error without a preset browser controller.
    void SetMidiControllerName(const std::string& name) override;
    /// The controller's text settings.
    const std::map<std::string, std::string>& GetSettings() const { return mSettings; }
    /// Applies the values the processors reported for slots 0 to 2 (message thread).
    void ApplyProcessorOutputs();
    /// One reported value of a slot's parameter `index`; true when a value was set.
    bool ApplyActiveSlotOutput(uint32_t slot, uint32_t index, const ParamValue& value, int32_t kind);
    //--- Slot switches: the preset manager's requests (see ControllerSlotSwitch)
    bool IsSlotActive(uint32_t slot) const final;
    bool RequestSlotInstruments(const std::array<int32_t, kSlotCount>& instruments, bool alternate) override;
    bool RequestSlotInstrument(uint32_t slot, int32_t instrument, bool alternate) override;
    void ReleaseRetiredHandlers() override;
    void LockSlotProcessing(bool lock, uint32_t slot) override;
    void RequestSlotMute(uint32_t slot, bool mute) override;
    /// The slot switches themselves (the slots' processor instruments, the load mute, the
    /// switch-over records).
    ControllerSlotSwitch& GetSlotSwitches() const { return *mSlotSwitches; }
    /// The processor hosting (see ControllerProcessors): its managers, the mixer, the run
    /// state, the processing flags and the working rate.
    ControllerProcessors& GetProcessors() { return mProcessors; }
    const ControllerProcessors& GetProcessors() const { return mProcessors; }
    /// The main slot's engine-cache action (its preset-transition settings); null without one.
    const EngineCache* GetMainEngineCache() const;
    /// The controller itself: its assignments and takeover tables serve the host's MIDI-CC
    /// helper parameters on the audio side too.
    JuceKorvaneLib::IMidiAssignmentManager* GetMidiAssignmentManager() const override;
    virtual ParamMappingMgr& GetParamMappingMgr() { return *mParamMappingMgr; }
    /// The parameter chosen as source of a parameter transfer (kNoParamId: none).
    uint32_t GetTransferSourceId() const { return mTransferSourceId; }
    void SetTransferSourceId(uint32_t id) { mTransferSourceId = id; }

    //--- IParamManager
    const ParamDescriptor& GetParamDescriptor(uint32_t id) const override;
    ParamInterface* AddParamListener(uint32_t id, IParamListener* listener) override;
    void UnregisterController(uint32_t id, GuiParamController* controller) override;

    //--- IParamListener (the reserved parameters)
    void onParamChanged(uint32_t id, const ParamValue& value, int origin) override;

    //--- Parameter access by id and by reserved name. Message thread and the preset loader's
    //    worker: on the worker, while the loader fills the background copy, the lookups see that
    //    copy and new listeners go into its registry.
    /// The read-only form of GetParamInterface (same log and exception for an unknown id).
    const ParamInterface* GetParamInterface(uint32_t id) const;
    /// 1 on the preset loader's worker while it fills the background copy, else 0.
    virtual int32_t GetThreadPresetLoadingState() const;
    /// Listener registration for a reserved name (index into its table) of slot 0 to 2; false when
    /// the index, slot or name is missing.
    bool AddReservedInternalParamListener(std::size_t index, uint32_t slot, IParamListener* listener);
    bool RemoveReservedInternalParamListener(std::size_t index, uint32_t slot, IParamListener* listener);
    bool AddProductParamListener(std::size_t index, uint32_t slot, IParamListener* listener);
    /// The parameter of a product name, or null when out of range or absent.
    const ParamInterface* GetProductParamInterface(std::size_t index, uint32_t slot) const;
    ParamInterface* GetProductParamInterface(std::size_t index, uint32_t slot);
    /// The parameter of a reserved internal or VST name; throws std::out_of_range naming the
    /// parameter when the slot's instrument lacks it (or the index or slot is out of range).
    const ParamInterface* GetReservedInternalParamInterface(std::size_t index, uint32_t slot) const;
    ParamInterface* GetReservedInternalParamInterface(std::size_t index, uint32_t slot);
    const ParamInterface* GetReservedVstParamInterface(std::size_t index, uint32_t slot) const;
    ParamInterface* GetReservedVstParamInterface(std::size_t index, uint32_t slot);
    bool HasReservedInternalParam(std::size_t index, uint32_t slot) const;
    bool HasReservedVstParam(std::size_t index, uint32_t slot) const;
    /// The resolved id of a reserved name, kNoParamId when absent or out of range.
    uint32_t GetProductParamId(std::size_t index, uint32_t slot) const;
    uint32_t GetReservedInternalParamId(std::size_t index, uint32_t slot) const;
    uint32_t GetReservedVstParamId(std::size_t index, uint32_t slot) const;

    //--- GUIs of the parts (slots 1 and 2), placed in "Slot <n> View" of the main GUI. Message
    //    thread; none of them throws.
    /// After a preset changed a part: rebuilds the part's GUI when its instrument changed.
    void BuildSlotGui(uint32_t slot) override;
    /// Builds the GUI of instrument `name` for the part and moves its toolbars into the main GUI; false
    /// when nothing was built.
    bool LoadSlotGui(uint32_t slot, const std::string& name, bool light, bool check) override;
    /// Unloads a part's GUI; answers the previous GUI-visible flag.
    bool UnloadSlotGui(uint32_t slot, bool reset) override;
    /// The slots' builders, what each part's GUI is and the last build's messages (see
    /// ControllerGuiState).
    const ControllerGuiState& GetGuiState() const { return mGui; }

    //--- Instruments of the parts
    /// Loads instrument `id` (0: none) into a part; false (logged) when its parameter file does not
    /// read. Preset loader's worker or message thread.
    bool SetSlotInstrument(uint32_t slot, uint32_t id);
    /// Makes the actions prepared in the loading set current.
    void SwapSlotParamSets(uint32_t slot);
    /// The maker's shared data folder, where installed instruments keep their own folders.
    virtual std::string GetMakerFolder() const;

    //--- Parameter exports (developer tools; the NKS2 export: see ParameterGroups.h)
    /// The name of an instrument as files and folders use it; empty for an unknown id.
    virtual std::string GetInstrumentName(uint32_t instrumentId) const;

    //--- Small services for the editor (message thread)
    /// Sets "Mono", "MonoInput" and "MonoOutput" of slot 0, each when it exists; false when none does.
    bool SetMono(bool inputMono, bool outputMono) override;
    /// Sets the reserved "MIDI Controller" of slot 0 to 0; throws like the reserved getters.
    void ResetMidiController() override;
    bool HasMacroTargetNotMinusOne() const;
    bool HasMacroTargetBelowMinusOne() const;
    std::pair<bool, int32_t> GenerateMacros(float value, int32_t index, bool onlyThisIndex);
    void LoadMappingForCurrentSlot(bool value, bool first, bool second);
    /// The preset manager's current preset, or an empty record without a preset manager.
    JuceKorvaneLib::PresetData GetCurrentPresetData() override;
    /// For an existing id: its discrete flag, number of value texts and name.
    bool GetParamBasicInfo(uint32_t id, bool& discrete, std::size_t& itemCount, std::string& name) const;
    /// A query the preset manager forwards; the base answers 0.
    virtual int32_t AnswerPresetManagerQuery(int32_t a, int32_t b, int32_t c, float d, const std::string& e);
    /// Makes the MIDI output manager (replacing the previous one); the base makes a plain one.
    virtual void CreateOutputMidiManager();

    //--- IUndoSystemGetter
    void AddUndoListener(JuceKorvaneLib::IUndoSystem::Listener* listener) override;
    void RemoveUndoListener(JuceKorvaneLib::IUndoSystem::Listener* listener) override;
    JuceKorvaneLib::IUndoSystem* GetUndoSystem() override { return &mUndoSystem; }

    /// The live values of the part (0: the whole preset) read into a copy of the current preset,
    /// as a save takes them.
    virtual JuceKorvaneLib::PresetData GetCurrentPresetData(int32_t part, int32_t slot);

    //--- IParamActionHost
    uint32_t TakeNextOriginId() override { return mNextOriginId++; }
    /// The shown name (SetParamTitle); empty restores the descriptor's.
    void SetParamDisplayName(uint32_t id, const std::string& name) override { SetParamTitle(id, name); }
    /// The unit text of the parameter and its descriptor (SetParamUnitText).
    void SetParamUnit(uint32_t id, const std::string& unit) override { SetParamUnitText(id, unit); }
    /// The normalised default of the parameter (the host is told for its parameters).
    void SetParamDefaultValue(uint32_t id, float value) override;
    /// A preset is applied, a state restored, or a slot's view built.
    bool IsLoading() const override;
    bool IsApplyingHistory() const override { return mUndoSystem.IsBusy(); }
    uint32_t GetSlotInstrumentId(uint32_t slot) const override;
    void SetPresetEdited(uint32_t id) override;
    /// After a preset was applied: the preset-parameter locks put their values back.
    bool RestoreLockedValues(uint32_t slot);
    /// The passes over every slot's actions: settling a load, the locks, the voice limiters.
    SlotActionPasses& GetActionPasses() const { return *mActionPasses; }
    /// Name -> slot x 1000000 + index in the slot's instrument, or -1 (all bits) when unknown.
    ParamNameToIdFunction GetFunParamNameToId(uint32_t slot) const override;

    //--- Host parameter access (any thread; the lookups take no lock)
    /// The host-visible parameter object of an id, or null.
    VstParam* FindHostParam(uint32_t id) const;
    /// The parameter object of an id of slots 0 to 2; never null: an id without one is logged
    /// and throws std::out_of_range "ParamInterface <id> not found".
    virtual ParamInterface* GetParamInterface(uint32_t id);
    /// The bytes of a data-valued parameter (see ControllerLookupTypes.h).
    struct ParamData;
    ParamData GetParamDataValue(uint32_t id) const;
    /// The host's latest value from any thread; 0.0 for ids of no host parameter.
    Steinberg::Vst::ParamValue PLUGIN_API getParamNormalized(Steinberg::Vst::ParamID tag) SMTG_OVERRIDE;
    /// The host's reads of its parameter list and of each entry's description (titles, units,
    /// default, unit, the text of a value), from any thread: each is made whole under the lock
    /// that every change of the list or of a description takes, so the host never reads one
    /// half changed.
    Steinberg::int32 PLUGIN_API getParameterCount() SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API getParameterInfo(Steinberg::int32 paramIndex,
                                                   Steinberg::Vst::ParameterInfo& info) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API getParamStringByValue(Steinberg::Vst::ParamID tag, Steinberg::Vst::ParamValue valueNormalized,
                                                        Steinberg::Vst::String128 string) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API getParamValueByString(Steinberg::Vst::ParamID tag, Steinberg::Vst::TChar* string,
                                                        Steinberg::Vst::ParamValue& valueNormalized) SMTG_OVERRIDE;
    Steinberg::Vst::ParamValue PLUGIN_API normalizedParamToPlain(Steinberg::Vst::ParamID tag,
                                                                 Steinberg::Vst::ParamValue valueNormalized) SMTG_OVERRIDE;
    Steinberg::Vst::ParamValue PLUGIN_API plainParamToNormalized(Steinberg::Vst::ParamID tag,
                                                                 Steinberg::Vst::ParamValue plainValue) SMTG_OVERRIDE;
    /// Changes the description of a host parameter (see above) with the host's reads held off
    /// until the change is whole; false for an id of no host parameter. Message thread.
    bool ChangeHostParamInfo(uint32_t id, const std::function<void(VstParam&)>& change);
    /// The host parameter that receives a MIDI controller of an input channel. From any thread
    /// but the audio thread: it reads only what is published or kept under the list's lock, and
    /// never waits for the message thread to run.
    Steinberg::tresult PLUGIN_API getMidiControllerAssignment(Steinberg::int32 busIndex, Steinberg::int16 channel,
                                                              Steinberg::Vst::CtrlNumber midiControllerNumber,
                                                              Steinberg::Vst::ParamID& id) SMTG_OVERRIDE;

    //--- Registered GUI parameter controllers (message thread)
    /// Registers a GUI controller for an id; answers a running registration number.
    uint32_t RegisterController(uint32_t id, GuiParamController* controller) override;
    /// Moves a GUI controller from one parameter to another (-1: none).
    void ChangeRegisteredController(GuiParamController* controller, uint32_t oldId, uint32_t newId) override;

    //--- What reaches the host through its component handler, and the host's category
    ControllerHostLink& GetHostLink() { return mHostLink; }

    //--- Forwarding to the preset manager, the editor view and the controller keyboard
    /// One request to the preset manager; 0 without one.
    virtual int32_t ForwardToPresetManager(int32_t request, int32_t slot, int32_t value, float number,
                                           const std::string& text);
    /// Makes the preset browser controller over `databasePath` and hands it to the preset manager.
    virtual void CreatePresetBrowserController(const std::string& databasePath,
                                               const std::vector<std::string>& instrumentNames);
    /// Forwarded to the edit hooks of the open editor view; nothing without a view.
    void ForwardGuiBeginEdit(uint32_t id, int32_t context) override;
    void ForwardGuiEndEdit(uint32_t id, int32_t context) override;
    void ForwardGuiValueSet(uint32_t id, int32_t context) override;
    /// The controller-keyboard output (null when there is none).
    OutputHWManager* GetOutputHWManager() const { return mOutputHWManager.get(); }
    /// Makes the controller-keyboard output (the base makes the plain one).
    virtual void CreateOutputHWManager();
    /// Replaces the controller-keyboard output (null removes it).
    void SetOutputHWManager(std::unique_ptr<OutputHWManager> manager);
    /// The keyboard's LED-enable flag: clears it (EnableHardwareLed sets it when clear).
    virtual void SetHardwareLedEnabled();
    virtual void EnableHardwareLed();

    //--- Preset preview mode
    /// Whether the host may save the current preset (false while a preset is previewed: the
    /// state saved is then the last one received, else the one current when the preview began).
    virtual bool IsStateAvailable() const { return !mPreviewMode; }
    /// The preview mode changed: copied into "Preview Mode" and told to the listeners. Posted from other threads.
    void PreviewModeChanged(bool on) override;
    bool IsPreviewMode() const { return mPreviewMode; }

    //--- Part modes of the controller keyboard (see KeyboardPartModes)
    KeyboardPartModes& GetPartModes() { return mPartModes; }
    /// KeyboardPartModes::SwapControlId with the browser's shift; throws without a browser controller.
    void SwapPartControlId(uint32_t& id) const;

    //--- Reserved parameters: the controller's reactions to the keyboard's controls, the editor
    //    switches, MIDI and MPE settings and key lights. Message thread.
    /// Every change of a reserved-name parameter of slot 0 arrives here; products override it for their
    /// own parameters and pass the rest on.
    virtual void HandleParamChange(uint32_t id, const ParamValue& value, int32_t origin);
    /// The state the reactions keep (the part MIDI channels, the multi-core switch, the
    /// latency-pending flag, the filter-chip flags, the keyboard's display text) is read there.
    ReservedReactions& GetReservedReactions() const { return *mReactions; }
    /// The capability bytes of the current controller definition; 0 without a MIDI output manager.
    virtual uint64_t GetControllerCapabilities() const;

    //--- The controller keyboard's browsing, parts and button timers (see KeyboardBrowsing).
    //    Message thread.
    KeyboardBrowsing& GetKeyboardBrowsing() const { return *mKeyboard; }
    /// Posts the text to screen readers while announcements are on (also logged).
    virtual void Announce(const std::string& text);
    /// A button value as the keyboard means it (see ToggleButtonValue).
    float LatchButtonValue(uint32_t id, float value) const;
    /// Timer 1 or 3 fired (KeyboardBrowsing::OnTimer).
    virtual void OnControllerTimer(int32_t timer);

    //--- The standalone host (message thread)
    /// A MIDI port name for the standalone host to open (kind 1).
    void SendTextToStandaloneHost(const std::string& text);
    /// Delivers what waits, then sends the MIDI port settings.
    void SetListener(IStandaloneHostReceiver* receiver) override;
    /// Events of the standalone host: 0 device name, 1 console, 2 tempo, 3 first start.
    void OnStandaloneHostEvent(int32_t kind, const void* data) override;
    //--- IStandaloneHostLink: the maker's standalone host program reaches the controller here;
    //    both run their work on the message thread and wait for it.
    void PLUGIN_API setStandaloneHostReceiver(StandaloneHost::IStandaloneHostReceiver* receiver) SMTG_OVERRIDE;
    void PLUGIN_API sendStandaloneHostEvent(Steinberg::int32 kind, const void* data) SMTG_OVERRIDE;
    /// Puts a text on the keyboard's display parameter ("Hardware Display", cut to its size).
    virtual void SetHardwareDisplayText(const std::string& text);
    /// The processor hosting that StartProcessors sets up; products may give their own.
    virtual std::unique_ptr<PlugInsManager> CreatePlugInsManager();
    /// Makes a new remote console (event 1) on the endpoint "Quartonyx Connect.control".
    virtual std::unique_ptr<RemoteController> CreateRemoteController();
    /// The remote console the standalone host asked for (see ControllerRemoteConsole).
    ControllerRemoteConsole& GetRemoteConsole() { return mRemoteConsole; }
    /// The instance's performance manager, created with the controller and gone with it.
    JuceKorvaneLib::Performance::IPerformanceManager* GetPerformanceManager() const;

protected:
    /// The record of the last state the host restored (empty before the first).
    const JuceKorvaneLib::PresetData& GetRestoredState() const;
    /// The instrument id of slot 0.
    virtual uint32_t GetMainInstrumentId() const;
    /// The reader of the instrument's parameter XML (the product adds its curves); it lists the
    /// MIDI controller names of the controllers XML as the "MIDI Controller" choices. The main
    /// instrument's description (`isMainContent`) declares the processors and the MIDI CC helpers;
    /// a part's description only its own parameters.
    virtual std::unique_ptr<ContentLoader> CreateContentLoader(uint32_t instrumentId, bool isMainContent);
    /// The controller names of the controllers XML, read at initialise (empty without the file).
    const std::vector<std::string>& GetMidiControllerNames() const { return mMidiControllerNames; }
    /// Builds the layout file `path` under the GUI root through the slot-0 UI builder; false with
    /// `error` set when it fails.
    virtual bool BuildGui(JucedViewComp& root, const std::string& path, std::string& error);
    /// Creates a UI builder for a slot (bound to this controller) and makes it the slot's builder,
    /// deleting the previous one.
    void CreateSlotUIBuilder(uint32_t slot, JucedViewComp* root);
    /// The same construction, handed to the caller; a product gives its own builder class.
    virtual std::unique_ptr<JucedUIBuilder> CreateUIBuilder(uint32_t slot, JucedViewComp* root);
    /// The builder of a part's GUI, built under the part's own view.
    virtual std::unique_ptr<JucedUIBuilder> CreatePartUIBuilder(uint32_t slot,
                                                                JuceKorvaneLib::DeclarativeUI::SmartComponent* root);
    /// The reloading mark of a view creation or rebuild: slot 0's mark and the mapping
    /// manager's (ControllerEditorView takes both back).
    void MarkMainGuiReloading();
    /// Slot 0's GUI takes the resolution that the "GUI Size" parameter `id` names at `value`.
    void ShowGuiSizeOfParameter(uint32_t id, float value);
    /// The samples manager of a slot's instrument (not owned), or null when it has none.
    JuceKorvaneLib::ISamplesManager* GetSlotSamplesManager(uint32_t slot) const;
    /// After the live actions of a slot changed: its UI builder knows the slot's samples manager
    /// of now (message thread; elsewhere the GUI learns it at its next build).
    void HandSamplesManagerToBuilder(uint32_t slot);

    bool ApplyParamValue(uint32_t origin, uint32_t id, const ParamValue& value, BaseParameter* parameter,
                         uint32_t slot);
    void CreateSlotParams(uint32_t slot, uint32_t instrumentId);
    void PerformHostEdit(uint32_t id, const ParamValue& value);
    /// Installs the mapping manager (the default one knows no mappings). Before initialize only:
    /// the processor hosting keeps a pointer to it.
    void SetParamMappingMgr(std::unique_ptr<ParamMappingMgr> manager);
    /// Adds the root unit, the program units and lists of the 16 MIDI channels (when the
    /// instrument has program-change parameters) and the parameter-group units.
    void CreateUnits();
    /// Builds a slot record's parameters; host parameters of slot 0 go into `container`.
    void BuildSlotParams(SlotRecord& record, uint32_t slot, uint32_t instrumentId,
                         Steinberg::Vst::ParameterContainer* container);

    std::string mParamXML;
    /// Why the instrument description was not found (the file and the folders searched); empty once found.
    std::string mMissingResources;
    std::string mActionsXML;
    std::string mControllersXML;
    std::vector<std::string> mMidiControllerNames;
    std::string mGUIXML;
    std::string mHostKind;
    std::string mHostName;

    /// The processor's read-back of a host controller's turn that changed the parameter before
    /// the host's change of the helper reached the controller: the value the parameter held
    /// before it and the value read back. Used up; empty when none waits. Message thread.
    std::optional<std::pair<float, float>> TakeReadBackTurn(uint32_t id);
    /// Whether the processors step a relative controller of `id` themselves and read the result
    /// back: they are processing, and `id` is a host parameter of slot 0 that slot 0's processor
    /// takes and reports (see HostParamEventsHost::ProcessorStepsRelativeTurns). Message thread.
    bool ProcessorStepsRelativeTurns(uint32_t id) const;

private:
    /// The origin of a read-back (see ControllerProcessors::HostControllerAnswer).
    uint32_t ReadBackOrigin(uint32_t id, float value);
    /// The read-backs of host controllers' turns waiting for the host's change of their helper
    /// (see TakeReadBackTurn), by parameter. Message thread.
    std::map<uint32_t, std::pair<float, float>> mReadBackTurns;
    /// Per parameter of slot 0: whether the processor answered the last read of its value (see
    /// ProcessorStepsRelativeTurns). Message thread.
    std::map<uint32_t, bool> mReadBackAnswered;
    bool InitializeBody(Steinberg::FUnknown* context);
    void SetUpMidiControllers();
    std::string mChosenMidiController;
    void SetUpPresetDatabase();
    bool StartProcessors();
    /// The slot record that lookups on the calling thread use (the live one, or the background
    /// copy on the loader's worker during a background load).
    const SlotRecord& LookupSlot(uint32_t slot) const;
    void LoadSlotPreferences(uint32_t slot);
    bool PutSlotProcessor(uint32_t slot, int32_t processor, uint32_t instrumentId, bool bind);
    void BindVst3Controllers(SlotRecord& record, uint32_t slot, uint32_t id, const std::string& name);
    void PlaceSlotPreferences(SlotRecord& record, const std::string& name, const std::string& parameterFile);
    [[nodiscard]] bool CallOnMessageThread(const std::function<void()>& call);
    void ReleaseGui();
    bool BuildSlotGuiInPlace(uint32_t slot, const std::string& name, const std::string& path, bool light, bool check);

    /// First made and last gone: the mixer and the editor's OpenGL context report to it.
    std::unique_ptr<JuceKorvaneLib::Performance::PerformanceManagerImpl> mPerformanceManager;
    /// The message thread and the listener that carries calls to it.
    ControllerMessagePlumbing mMessages;
    std::unique_ptr<ParamListenerRegistry> mListeners;
    std::array<SlotRecord, kSlotCount> mSlots;
    std::array<SlotRecord, kSlotCount> mBackgroundSlots;
    /// Host parameters of slot 0's background copy.
    Steinberg::Vst::ParameterContainer mBackgroundParameters;
    /// Held by the host's reads of its list (`parameters`) and of each entry's description, and
    /// by every change of them: the host reads from its own thread. Held too by the MIDI mapping
    /// the host asks for, which reads the live slot records' parameter lists and instrument, and
    /// by every change of those. No holder calls the host or waits for another thread with it.
    mutable std::mutex mHostListLock;
    /// IsMidiAssignActive as the host's thread reads it (mHostListLock held).
    bool IsMidiLearnOnForHost() const;
    std::unique_ptr<ContentLoader> mContentLoader;
    std::unique_ptr<JuceKorvaneLib::IPresetManager> mPresetManager;
    UndoSystem mUndoSystem;
    std::unique_ptr<ParamMappingMgr> mParamMappingMgr = std::make_unique<ParamMappingMgr>(this);

    std::map<std::string, float> mPresetValueCopies;
    std::set<uint32_t> mUndoSkipSet;
    bool mUndoRecording = true;
    bool mApplyingPresetData = false;
    uint32_t mNextOriginId = 12;
    float mEncoderAccumulator = 0.0f;
    /// The channel listened to, the MPE zone and the RPN parser of the host's MIDI input.
    HostMidiInput mMidiInput;
    /// What each collaborator below reaches of the controller (see ControllerLinks.h): made
    /// before them, gone after them.
    class Links;
    std::unique_ptr<Links> mLinks;
    std::unique_ptr<HostParamEvents> mHostEvents;
    std::unique_ptr<PresetLoadSets> mLoadSets;
    /// The edit path of ApplyParamValue (and the host edit mark).
    std::unique_ptr<ParamEditPath> mEditPath;
    std::unique_ptr<ControllerMidiLearn> mMidiLearn;
    std::unique_ptr<ControllerPresetUndo> mPresetUndo;
    std::unique_ptr<ControllerState> mState;
    /// The passes over the live slots' actions.
    std::unique_ptr<SlotActionPasses> mActionPasses;
    /// The component handler's side: gestures, perform edits, restarts, refresh scopes, host category.
    ControllerHostLink mHostLink {[this] { return componentHandler; }};
    /// The host has called one of the operations that follow its set-up (from its thread): the
    /// held edits are told to the host, on the message thread.
    void EndHostSetUp();
    /// The awaited set-up has run past its bound (message thread).
    void OnHostSetUpOverdue();

    JuceKorvaneLib::PresetData mDefaultPreset;
    bool mControllerFlag = true;

    ControllerBuses mBuses {*this, mHostKind, [this] { return IsAAXWrapper(); }};
    SlotTables mCurrentSlotTables {0};
    SlotTables mStoredSlotTables {1};
    std::map<std::string, std::string> mSettings;
    /// The slot switches (the slots' processor instruments and the slot-active flags).
    std::unique_ptr<ControllerSlotSwitch> mSlotSwitches;
    /// What every block reads of the controller lies together, from here to the processing flags
    /// of mProcessors: a block meets one page of the object, a few lines of it.
    /// The mixer's statistics listener, on the performance manager above.
    MixerPerformanceListener mMixerPerformanceListener;
    /// Initialised, initialising, terminating, restoring a state (see ControllerLifecycle).
    ControllerLifecycle mLifecycle;
    /// The preset preview and the soft limiter at the end of every block.
    ControllerAudioOutput mAudioOutput;
    /// The MIDI manager's takeover reset flag (PlaceTakeoverResetFlag) and the mapping manager's
    /// reset request (PlaceResetRequest), which blocks read: here, not in the managers' objects.
    std::atomic<bool> mTakeoverResetDone {false};
    std::atomic<uint8_t> mMappingResetRequest {0};
    /// The host output changes' waiting words (HostOutputChanges::PlaceWaitingWords), which every
    /// block reads: here beside the processing flags, not 17 pages before them in the host link.
    HostOutputChanges::WaitingWords mHostOutputsWaiting;
    /// The audio processor answered to the host (queryInterface): its `process` needs no thunk.
    ControllerAudioEntry mAudioEntry {*this};
    /// The processor hosting, the slots' run state and the processing flags.
    ControllerProcessors mProcessors {*mSlotSwitches, *mListeners};
    // Host access, registrations, forwarding.
    uint32_t mRegistrationCount = 0;
    uint32_t mTransferSourceId = kNoParamId;
    std::unique_ptr<OutputHWManager> mOutputHWManager;
    /// The keyboard's output manager and the owner it asks the controller through.
    KeyboardMidiOutput mKeyboardOutput {[this] { return GetOutputMidiManagerForProcessing(); }};
    bool mPreviewMode = false;
    KeyboardPartModes mPartModes;
    /// Reserved-parameter reactions and their state (see ReservedReactions).
    std::unique_ptr<ReservedReactions> mReactions;
    /// The keyboard's browsing, parts and button timers (sharing the reactions' state).
    std::unique_ptr<KeyboardBrowsing> mKeyboard;
    uint32_t FindReservedId(const std::string& name) const;
    void BindBrowserToKeyboard();

    /// The editor's root, the slots' builders and GUIs (see ControllerGuiState); the root outlives
    /// the views (see ControllerEditorView).
    ControllerGuiState mGui;
    std::unique_ptr<ControllerEditorView> mEditorView;
    EditorFocus mEditorFocus;

    /// The accessibility switch and the file that remembers it.
    AccessibilityState mAccessibility;
    /// The remote console (standalone host only), replaced on each request of the host.
    ControllerRemoteConsole mRemoteConsole {mMessages};
};
} // namespace Korvane::WrapperLib
