#pragma once
// The plug-in instance as the host sees it: component, audio processor and edit controller in one.
//
// Threads: the host calls in on its own threads. Everything that touches parameters, presets,
// the undo history or listeners runs on the module's message thread (see vst3/MessageThread.h):
// `SetParamValue` posts itself there when called elsewhere, `setState` posts the restored
// preset there. `process` runs on the host's audio thread and touches only the processor
// hosting (mixer, process data manager), which hands values back through its timer on the
// message thread.

#include "GUI/IEditorViewOwner.h"
#include "KorvaneProcessor/IProcessingHost.h"
#include "KorvaneProcessor/PlugInsMixer.h"
#include "Params/IParamListener.h"
#include "Params/IParamManager.h"
#include "Params/InternalParamIds.h"
#include "Params/ParamListenerRegistry.h"
#include "Preset/IPresetManager.h"
#include "Preset/IPresetParamWrapper.h"
#include "Preset/PresetData.h"
#include "Undo/IUndoSystemGetter.h"
#include "VST3/SlotRecord.h"
#include "VST3/UndoSystem.h"

#include "vst2/IVst2HostLink.h"
#include "vst3/SingleComponentEffect.h"

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::Platform
{
class MessageThread;
}

namespace Korvane::WrapperLib
{
class BaseControllerMessageListener;
class ContentLoader;
class JucedBaseView;
class JucedViewComp;
class PresetPreviewPlayer;
class PlugInsManager;
class ProcessDataManager;
class PlugInsMixer;

/// Origin codes of parameter changes.
enum ParamChangeOrigin : uint32_t
{
    kOriginHostAutomation = 0,
    kOriginSilent = 1,
    kOriginController = 2,
    kOriginProcessor = 3,
    kOriginSilentInternal = 4,
    kOriginHostMidi = 5,
    kOriginNotify = 6,
    kOriginNoUndo = 7,
    kOriginRefresh = 8,
    kOriginNoMapping = 9,
    kOriginSingleHostEdit = 10,
    kOriginUser = 11
};

/// The base of the product's controller: one per plug-in instance.
class BaseController : public Steinberg::Vst::SingleComponentEffect,
                       public Vst2::IVst2HostLink,
                       public IProcessingHost,
                       public IParamManager,
                       public IParamListener,
                       public JuceKorvaneLib::IUndoSystemGetter,
                       public JuceKorvaneLib::IPresetParamWrapper,
                       public IEditorViewOwner
{
public:
    /// Reserved text entries of the state.
    static constexpr const char* kStateModified = "__STATE__RESERVED__MODIFIED";
    static constexpr const char* kStateMidiConfig = "__STATE__RESERVED__MIDICONFIG";
    /// Largest state the host may hand over.
    static constexpr std::size_t kMaxStateSize = 64u * 1024u * 1024u;

    BaseController();
    ~BaseController() override;

    //--- Host calls
    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API terminate() SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream* state) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID tag,
                                                     Steinberg::Vst::ParamValue value) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API setProcessing(Steinberg::TBool state) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) SMTG_OVERRIDE;
    Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) SMTG_OVERRIDE;
    void PLUGIN_API setVst2Host(void* effect, void* hostCallback) SMTG_OVERRIDE;

    OBJ_METHODS(BaseController, SingleComponentEffect)
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) SMTG_OVERRIDE;
    REFCOUNT_METHODS(SingleComponentEffect)

    //--- Editor (host UI thread, which is JUCE's message thread while an editor is attached)
    /// Builds a new editor view around the controller's GUI root (loading the GUI first when
    /// there is none) and makes it the current view; null when the view could not be made.
    JucedBaseView* createView();
    void editorAttached(Steinberg::Vst::EditorView* view) SMTG_OVERRIDE;
    void editorRemoved(Steinberg::Vst::EditorView* view) SMTG_OVERRIDE;
    /// Forgets the view when it is the current one; an older view going leaves a newer alone.
    void editorDestroyed(Steinberg::Vst::EditorView* view) SMTG_OVERRIDE;
    /// Builds the main GUI into a new root. A view that shows the old root is moved to the new
    /// one first. `check` turns on the letter-case check of resource paths for this build.
    virtual bool LoadGui(bool check);
    /// Creates the GUI root and makes it the controller's root (the previous one is detached
    /// from the current view, then deleted).
    void CreateViewComp();
    /// Rebuilds the GUI of the open editor; 0 when no editor is open.
    uint32_t RebuildEditor();
    JucedBaseView* GetPlugView() const { return mPlugView; }
    JucedViewComp* GetViewComp() const { return mViewComp.get(); }
    /// The last error of the main GUI build (empty after a good build).
    const std::string& GetGuiError() const { return mGuiError; }
    /// Writes the parameter-names file of a slot's instrument; an empty path means the desktop,
    /// which is written to only in developer mode. False for a slot above 2 or a failed write.
    bool ExportParamNames(const std::string& path, uint32_t slot);
    /// Whether the developer-mode marker file exists in the maker's data folder.
    static bool IsDeveloperMode();
    /// The version text of the plug-in itself, compared with its resources' version.
    static constexpr const char* kPluginVersion = "3.1.1.1188";

    //--- Undo of preset changes (message thread)
    /// Undo recording wanted by the editor; switching it off with `clear` empties the history.
    virtual void SetUndoEnabled(bool enabled, bool clear);
    virtual bool IsUndoEnabled() const { return mUndoEnabled; }
    /// Opens the bracket of a preset change: its parameter changes are not recorded one by one,
    /// the preset before is kept. A second begin inside an open bracket is ignored. When taking
    /// the preset throws, recording is as before and no bracket is open.
    void BeginPresetUndoRecord(int32_t reason);
    /// Closes the bracket and records the change as one undo step. Recording is always given
    /// back as it was at the begin, also when nothing is recorded.
    void EndPresetUndoRecord();
    bool IsPresetUndoRecordOpen() const { return mPresetChangeOpen; }

    //--- Audio output
    /// Soft limiter: samples up to +8 dBFS pass unchanged, louder ones bend smoothly towards
    /// +12 dBFS, which they never exceed. In place; audio thread.
    static void SoftLimit(float* samples, int32_t count);
    /// The preset audio preview: the address of a preset's demo, and playing it or fading it out
    /// (message thread; nothing happens when the product does not ask for previews).
    void SetPresetPreviewUrl(const std::string& url);
    void PlayPresetPreview(bool play);
    PresetPreviewPlayer* GetPreviewPlayer() const { return mPreviewPlayer.get(); }

    //--- IEditorViewOwner
    bool SetGuiVisible(bool visible) override;
    std::string GetEditorHostName() const override { return mHostKind.empty() ? mHostName : mHostKind; }
    float GetKeyboardNoteValue(int noteIndex) override;
    void SetKeyboardNoteValue(int noteIndex, float value) override;

    //--- Parameter values
    /// Every change of a value passes here; posted to the message thread when called elsewhere
    /// (the value is then taken over and the caller's left holding 0).
    virtual bool SetParamValue(uint32_t origin, uint32_t id, ParamValue& value);
    bool SetParamValue(uint32_t origin, uint32_t id, float value)
    {
        ParamValue v(value);
        return SetParamValue(origin, id, v);
    }
    /// The parameter object of an id of any slot, or null.
    BaseParameter* FindParamInterface(uint32_t id) const;
    /// Sends a value straight to the processors.
    virtual bool SendParamDataToProcessor(uint32_t id, const ParamValue& value);
    virtual void BeginParamEdit(uint32_t origin, uint32_t id);
    virtual void EndParamEdit(uint32_t origin, uint32_t id);
    void RecordParamChangeForUndo(uint32_t origin, uint32_t id, const ParamValue& newValue, bool force);
    /// Id of a parameter of slot 0's instrument by name.
    std::optional<uint32_t> FindParamId(const std::string& name) const;

    //--- State
    /// 0 read, 1 failed, 2 nothing to read. A failed read leaves `preset` unchanged.
    int32_t readState(Steinberg::IBStream* stream, JuceKorvaneLib::PresetData& preset);
    /// Applies a restored record through the preset manager; answers its Load result.
    int32_t setStateFromPresetData(JuceKorvaneLib::PresetData& preset, bool applyModified);

    //--- Slots, resources
    uint32_t GetSlotCount() const override { return kSlotCount; }
    uint32_t GetSlotInstrument(uint32_t slot) const override;
    const std::string& GetParamXML() const { return mParamXML; }
    const std::string& GetGUIXML() const { return mGUIXML; }
    const std::string& GetActionsXML() const { return mActionsXML; }
    const std::string& GetControllersXML() const { return mControllersXML; }
    /// Derives the resource file paths from the base name of the plug-in file.
    virtual void SetResourceFileNames(const std::string& name);
    bool IsInitialized() const { return mInitialized; }
    JuceKorvaneLib::IPresetManager* GetPresetManager() const { return mPresetManager.get(); }
    UndoSystem& GetUndoSystemImpl() { return mUndoSystem; }
    /// Removes the controller from the registry of initialised controllers; the last one
    /// releases the process-wide GUI singletons.
    static void ShutdownJuceIfLastInstance(BaseController* controller);
    static std::size_t GetInitializedControllerCount();
    BaseControllerMessageListener* GetMessageListener() const { return mMessageListener.get(); }

    //--- IProcessingHost
    bool IsAudioProcessing() const override { return mIsProcessing.load(); }
    void SetParamValueFromProcessor(uint32_t paramId, const ParamValue& value) override;
    bool FindParamFloatValue(uint32_t paramId, float& value) const override;
    bool GetParamValue(uint32_t paramId, ParamValue& value) const override;
    std::optional<uint32_t> GetReservedParamId(uint32_t slot, const std::string& name) const override;
    void DeliverEngineValues() override;

    //--- IParamManager
    const ParamDescriptor& GetParamDescriptor(uint32_t id) const override;
    ParamInterface* AddParamListener(uint32_t id, IParamListener* listener) override;
    void UnregisterController(uint32_t id, GuiParamController* controller) override;

    //--- IParamListener (the reserved parameters)
    void onParamChanged(uint32_t id, const ParamValue& value, int origin) override;

    //--- IUndoSystemGetter
    void AddUndoListener(JuceKorvaneLib::IUndoSystem::Listener* listener) override;
    void RemoveUndoListener(JuceKorvaneLib::IUndoSystem::Listener* listener) override;
    JuceKorvaneLib::IUndoSystem* GetUndoSystem() override { return &mUndoSystem; }

    //--- IPresetParamWrapper
    JuceKorvaneLib::PresetData GetCurrentPresetData(int32_t part, int32_t slot) override;
    bool ApplyPresetData(const JuceKorvaneLib::PresetData& preset, int32_t slot) override;

protected:
    /// Hooks of the product controller.
    virtual void OnInitialized() {}
    virtual void OnBeforeTerminate() {}
    virtual void AfterSetState() {}
    /// The instrument id of slot 0.
    virtual uint32_t GetMainInstrumentId() const;
    /// The reader of the instrument's parameter XML (the product adds its curves).
    virtual std::unique_ptr<ContentLoader> CreateContentLoader(uint32_t instrumentId);
    /// Builds the layout file `path` under the GUI root; false with `error` set when it fails.
    /// The base builds nothing and reports that no layout builder is available.
    virtual bool BuildMainGui(JucedViewComp& root, const std::string& path, std::string& error);
    /// Whether the product plays preset audio previews (the player is made at the first set-up).
    virtual bool WantsPresetPreview() const { return false; }
    /// The resources' version as read from the parameter XML (empty when it has none).
    virtual std::string GetResourcesVersion() const;

    bool ApplyParamValue(uint32_t origin, uint32_t id, const ParamValue& value, BaseParameter* parameter,
                         uint32_t slot);
    void CreateSlotParams(uint32_t slot, uint32_t instrumentId);
    void PerformHostEdit(uint32_t id, const ParamValue& value);

    std::string mParamXML;
    std::string mActionsXML;
    std::string mControllersXML;
    std::string mGUIXML;
    std::string mAccessibilityStateFile;
    std::string mHostKind;
    std::string mHostName;

private:
    bool InitializeBody(Steinberg::FUnknown* context);
    void StartProcessors();
    void StopProcessors();
    void ApplyStateOnMessageThread();
    void WriteStateDebugFile(const JuceKorvaneLib::PresetData& preset, const std::string& name) const;
    bool ReadPresetFromBytes(const std::string& bytes, JuceKorvaneLib::PresetData& preset) const;
    /// Runs on the message thread and waits for it; false when the call failed.
    bool CallOnMessageThread(const std::function<void()>& call);
    /// Takes the GUI root out of the open view and deletes it on the message thread.
    void ReleaseGui();
    /// End of every block: the preview joins the first output bus, then every output is limited.
    void FinishOutputs(Steinberg::Vst::ProcessData& data);
    /// Processing set-up of the preview (creates the player when the product wants previews).
    void SetUpPresetPreview(int32_t maxBlockSize, double sampleRate);

    std::shared_ptr<Platform::MessageThread> mMessageThread;
    std::unique_ptr<ParamListenerRegistry> mListeners;
    std::array<SlotRecord, kSlotCount> mSlots;
    std::unique_ptr<ContentLoader> mContentLoader;
    std::unique_ptr<JuceKorvaneLib::IPresetManager> mPresetManager;
    UndoSystem mUndoSystem;
    std::unique_ptr<PlugInsManager> mPlugInsManager;
    std::unique_ptr<ProcessDataManager> mProcessDataManager;
    std::unique_ptr<PlugInsMixer> mMixer;
    SlotRunState mRunState;

    JuceKorvaneLib::PresetData mStatePresetData;
    bool mStateReceived = false;
    JuceKorvaneLib::PresetData mComponentStatePresetData;
    int32_t mSetStateCount = 0;

    std::map<std::string, float> mPresetValueCopies;
    std::set<uint32_t> mUndoSkipSet;
    bool mUndoRecording = true;
    bool mApplyingPresetData = false;
    int32_t mParamIdAutomation = -1;
    std::set<uint32_t> mHostEditsOpen;

    bool mHostValuesChanged = false;
    std::atomic<bool> mProcessFlag {false};
    /// Audio blocks inside the mixer right now; the processors are torn down only at 0.
    std::atomic<int32_t> mBlocksInMixer {0};
    std::atomic<bool> mMixerOpen {false};
    std::atomic<bool> mIsProcessing {false};
    bool mInitialized = false;
    bool mInitializing = false;
    bool mTerminating = false;
    bool mProcessorsRunning = false;
    bool mControllerFlag = true;
    std::unique_ptr<BaseControllerMessageListener> mMessageListener;

    std::unique_ptr<PresetPreviewPlayer> mPreviewPlayer;

    // Undo of preset changes.
    bool mUndoEnabled = false;
    bool mPresetChangeOpen = false;
    bool mSavedUndoRecording = true;
    int32_t mPresetChangeReason = 0;
    bool mModifiedBefore = false;
    JuceKorvaneLib::PresetData mPresetBefore;

    // Editor. The root belongs to the controller and outlives the views; the view belongs to
    // the host's reference count and is only remembered while it lives.
    std::unique_ptr<JucedViewComp> mViewComp;
    JucedBaseView* mPlugView = nullptr;
    Steinberg::Vst::EditorView* mPlugEditorView = nullptr;
    std::array<std::atomic<uint8_t>, kSlotCount> mGuiVisible {};
    bool mGuiReloading = false;
    bool mGuiBuilt = false;
    std::string mGuiError;
};
} // namespace Korvane::WrapperLib
