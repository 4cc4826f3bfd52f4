#pragma once
// The product's controller: the plug-in instance that the class factory creates, and the
// instance's link to the synthesizer.

#include "VST3/controller/BaseController.h"

#include "controller/EditBufferWriteWatch.h"
#include "controller/InstanceState.h"
#include "controller/KeepAliveThread.h"
#include "controller/MidiInputRing.h"
#include "controller/MultiInstanceManagerImpl.h"
#include "hardware/SynthExchangeStatus.h"
#include "KorvaneProcessor/datamanager/ProcessDataManager.h"
#include "Midi/IOutputMidiOwner.h"
#include "Midi/MidiRPN.h"

#include <chrono>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace Korvane
{
class MidiInputPort;
}
namespace Korvane::WrapperLib
{
class KeyboardArrivalWatch;
}
namespace juce
{
class MidiMessage;
}

namespace Korvane::QuartonyxEditor
{
class GlobalSettings;
class QuartonyxOutputMidiManager;
class QuartonyxPresetBrowserController;

/// The synthesizer's controller. Exactly one instance of the process is the active one
/// (MultiInstanceManagerImpl decides); only it talks to the synthesizer: it exchanges the current
/// preset after connecting, sends edits as NRPN through its output manager, drains the
/// synthesizer's MIDI into its parameters every 20 ms, pings once a second and keeps the
/// synthesizer's global settings in step. Message thread unless noted. An instance (460 KiB) is
/// a block mapped for it alone (MappedBlock.h): a host's scan makes and drops one before it
/// keeps one, and the free of a block that large would raise the host's thresholds.
class QuartonyxController : public WrapperLib::BaseController,
                            public IInstanceController,
                            private juce::MultiTimer,
                            private juce::ChangeListener,
                            public MappedObject
{
public:
    static constexpr uint32_t kNoId = 0xFFFFFFFFu;
    /// Timer ids: the drain of the incoming MIDI, the one-shot start-up exchange, and the retry of
    /// an instance state held back while a firmware update ran.
    static constexpr int kDrainTimer = 0;
    static constexpr int kStartupTimer = 1;
    static constexpr int kDeferredStateTimer = 2;
    static constexpr int kDeferredStatePeriodMs = 250;
    static constexpr int kDrainPeriodMs = 20;
    /// How long an instance that closes waits for its edit buffer's writes still waiting. The
    /// whole close stays under the 10 s after which hosts (and our own message thread) take a
    /// plug-in for hung; a write over a working link takes well under a second, so this lets the
    /// running write and the one waiting behind it end and leaves the rest of the close its time.
    /// Past it the running transfer is cut short at its next packet.
    static constexpr std::chrono::milliseconds kCloseWritesBound {5000};
    static constexpr int kStartupDelayMs = 500;
    /// Host name of the maker's standalone program, whose instance activates itself.
    static constexpr const char* kStandaloneHostName = "Standalone Korvane";
    /// The state entry that keeps the "Instance State" value of the saved instance.
    static constexpr const char* kStateInstanceState = "__STATE__RESERVED__INSTANCESTATE";
    /// The state entry ("1") of an instance saved Inactive while another instance held the
    /// synthesizer: reopened, it leaves the synthesizer alone until its Connect.
    static constexpr const char* kStateSavedBesideHolder = "__STATE__RESERVED__SAVEDBESIDEHOLDER";

    /// The class factory's create function: a new controller as its edit-controller interface.
    static Steinberg::FUnknown* CreateInstance(void* context);

    QuartonyxController();
    ~QuartonyxController() override;

    //--- The registry's decisions (message thread)
    void SetInstanceState(Utils::InstanceState state) override;
    void SetHardwareType(uint16_t productId) override;
    /// The controller keyboard follows the instance that holds the synthesizer: an Inactive
    /// instance beside a holder (here or in another program) sends nothing to the keyboard, and
    /// shows the current preset on it again once it no longer leaves it to another.
    void HolderChanged() override;
    Utils::InstanceState GetInstanceState() const { return mInstanceState.load(std::memory_order_acquire); }

    //--- The preset loads the browser asks for (message thread)
    /// A load of the main slot (the browser's request `request`, not 0) was asked for: what is
    /// sent to the synthesizer from now on goes again, with the panel's value, once the edit
    /// buffer's write of that load has ended (the write puts the preset there whole, over what
    /// went before it; the edit is the later action), and the user's edits made from now on are
    /// made again over the load as it ends (it gives the panel the preset's values over those
    /// made while its file was read), in a step of the history of their own. Only the instance
    /// that holds the synthesizer counts.
    void OnLoadAsked(uint64_t request);
    /// No load asked for or announced waits any more: the history and the preset's mark stop
    /// counting the edits made since as made again over one.
    void ForgetLoadAsked();
    /// The user asked for a load that the browser requests after a short delay: the edits made
    /// from now on are the later action, as from OnLoadAsked (whose request takes this window
    /// over). OnLoadWithdrawn: no request follows.
    void OnLoadAnnounced();
    void OnLoadWithdrawn();
    /// The load of `request` has ended (loaded, missing, failed; one that a newer request took
    /// the place of ends with it): the edits made since it was asked for are made again over it
    /// at once (those of the loads asked before it, never applied, are not); what was sent since
    /// it, and since the loads asked before it, goes again once the edit buffer's last write
    /// asked for has ended, or at once when none waits or runs (no write of that load, or
    /// already over). An unknown request ends nothing.
    void OnLoadEnded(uint64_t request);
    /// Loads asked for whose end has not come (for tests).
    size_t GetAskedLoadCount() const { return mAskedLoads.size(); }

    //--- Parameters
    using BaseController::SetParamValue;
    /// Keeps the two split points 36 steps apart and routes the memory-protect switch.
    bool SetParamValue(uint32_t origin, uint32_t id, WrapperLib::ParamValue& value) override;
    /// The special parameters: activation, the synthesizer's preset reports, split point, MPE.
    void HandleParamChange(uint32_t id, const WrapperLib::ParamValue& value, int32_t origin) override;
    /// While MIDI assignment is on, a selected parameter goes to "MatrixAssign" (4 bytes, its
    /// id) and becomes the target of MIDI learn; the base's macro assign mode does not run here.
    void SetLastSelectedParameterId(uint32_t id, bool remove, bool toggle) override;
    std::unique_ptr<WrapperLib::IParamAction> CreateProductParamAction(
        WrapperLib::SlotParamActions& slot, const rapidxml::xml_node<char>& node,
        JuceKorvaneLib::DeclarativeUI::SShared& shared, const WrapperLib::ParamNameToIdFunction& nameToId) override;

    //--- Incoming MIDI: MIDI input thread, never blocks.
    void handleIncomingMidiMessage(MidiInputPort* source, const juce::MidiMessage& message);
    /// The incoming messages lost so far (the input ring was full), as known after the last drain
    /// of the ring: a loss counted there came after every message that drain handed on. Message
    /// thread.
    uint64_t GetIncomingMidiLossCount() const { return mIncomingMidiLoss; }
    /// Runs `call` on the message thread: at once there, posted from elsewhere. Any thread.
    void CallInGuiThread(std::function<void()> call);

    //--- What tests and tools look at
    QuartonyxOutputMidiManager* GetOutputMidiManager() const { return mOutput.get(); }
    /// The product's preset browser controller that the preset manager holds; null before
    /// initialise, after terminate or when the manager holds another kind of browser.
    QuartonyxPresetBrowserController* GetQuartonyxBrowser() const;
    GlobalSettings* GetGlobalSettings() const { return mGlobalSettings; }
    bool IsKeepAliveRunning() const { return mKeepAlive.IsRunning(); }
    /// How many times the synthesizer's input was drained (message thread, read from any): a drain
    /// counted after a message reached the input has handed it on.
    uint64_t GetIncomingMidiDrains() const { return mIncomingMidiDrains.load(std::memory_order_acquire); }
    int32_t GetStartupMode() const { return mStartupMode.load(); }
    /// Whether the synthesizer answers, what it left unanswered (asked again), and what the
    /// header says of it.
    const SynthExchangeStatus& GetExchangeStatus() const { return *mExchangeStatus; }
    bool IsStartupExchangeDone() const { return mStartupExchangeDone; }
    void AddInstanceStateListener(Utils::IInstanceStateListener* listener) { mInstanceListeners.insert(listener); }
    void RemoveInstanceStateListener(Utils::IInstanceStateListener* listener) { mInstanceListeners.erase(listener); }

    /// Whether a change of "LoadingPreset" or "SavingPreset" with this origin is the
    /// synthesizer's report: it comes in as MIDI (from its port or the host's input). The same
    /// values announced again (an editor opening, a loaded slot, a host handing its values back)
    /// report nothing.
    static bool IsSynthesizerReport(int32_t origin);
    /// The slot of a "LoadingPreset" value: below 0.5 the edit buffer (127/127), else
    /// n = trunc(v x 8192 - 4096), bank n / 96, program n mod 96.
    static void DecodePresetSlot(float value, int& bank, int& program);
    /// Split_Point_Internal for a Split_Point value and back (value counts of both lists).
    static float SplitPointToInternal(float splitPoint, uint32_t splitCount, uint32_t internalCount);
    static float InternalToSplitPoint(float internal, uint32_t splitCount, uint32_t internalCount);
    /// The product's web pages as a JSON object with the keys "support", "overview", "resources"
    /// and "store"; the last three are the pages of the attached model (the twelve-voice one when
    /// "Hardware_Type" is 0.5, else the six-voice one). False when the object cannot be produced.
    /// Message thread.
    bool GetProductLinks(std::string& json) const;
    /// The preference naming the editor's skin.
    static constexpr const char* kSkinPreference = "__SKIN__";
    /// Gives the preferences a skin for the model when they have none: "qx12" for the
    /// twelve-voice synthesizer, else "qx6". A skin already chosen stays.
    static void ChooseDefaultSkin(WrapperLib::Preferences& preferences, Utils::HardwareType type);

    //--- The maker's standalone host
    /// The numeric preference that records that the host was once told to use the synthesizer's
    /// MIDI port; from then on the user's own choice of device stays.
    static constexpr const char* kMidiDeviceForcedPreference = "Quartonyx_MIDI_Device_Forced";
    /// The host's message asking it to use a MIDI device (data: the port name, NUL-terminated).
    static constexpr int32_t kSelectMidiDeviceMessage = 1;
    static constexpr const char* kHostMidiPortName = "Quartonyx MIDI";
    /// Connects the standalone host; the first time ever, it is asked to use "Quartonyx MIDI".
    void SetListener(WrapperLib::IStandaloneHostReceiver* receiver) override;

protected:
    void OnInitialized() override;
    void OnBeforeTerminate() override;
    void AfterSetState() override;
    /// The instance state goes into the host's state (the parameter itself is not saved there).
    void AddProductStateEntries(JuceKorvaneLib::PresetData& state) override;
    std::unique_ptr<WrapperLib::ContentLoader> CreateContentLoader(uint32_t instrumentId, bool isMainContent) override;
    /// The product plays the audio demos of presets: the player is made by initialise.
    bool UsesPresetPreviewPlayer() const override { return true; }
    WrapperLib::OutputMidiManager* GetOutputMidiManagerForProcessing() override;
    /// The keyboard's output starts muted: until the registry has told this instance whether
    /// another holds the synthesizer (HolderChanged), it sends nothing to the keyboard, whose
    /// screen may show another program's holder's preset.
    void CreateOutputMidiManager() override;
    /// Builds the editor with the model's default skin, then applies the instance state again so
    /// that the new view's listeners are found (message thread). Throws std::runtime_error
    /// without a preset browser controller.
    bool BuildGui(WrapperLib::JucedViewComp& root, const std::string& path, std::string& error) override;
    /// The product's builder, which hands the memory view's list and progress bar to the
    /// memory librarian.
    std::unique_ptr<WrapperLib::JucedUIBuilder> CreateUIBuilder(uint32_t slot, WrapperLib::JucedViewComp* root) override;
    /// The product's browser, with the synthesizer's preset transfer (device "Quartonyx") and
    /// the preset converter, installed in the preset manager, which owns it from then on. The
    /// converter's parameter map is built once the synthesizer's MIDI layout is loaded.
    void CreatePresetBrowserController(const std::string& databasePath,
                                       const std::vector<std::string>& instrumentNames) override;

private:
    class OutputOwner;
    class LayerEditForwarder;

    void timerCallback(int timerId) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    /// The browser; throws std::runtime_error when the preset manager holds none.
    QuartonyxPresetBrowserController& RequireBrowser() const;
    /// A load or a restore writes the values now (a preset's, a state's, the synthesizer's).
    bool IsWritingLoadedValues() const;
    void LookUpParameters();
    void LookUpMpeParameters();
    /// Listens to the performance controls that reach the synthesizer as channel messages.
    void LookUpPerformanceControls();
    /// The controller keyboard's browsing controls (browse, select, like, save, undo...).
    void LookUpKeyboardControls();
    /// A browsing control of the keyboard that reached this instance while another holds the
    /// synthesizer: handed to the holder of this process (true), dropped when the holder is in
    /// another program (true, that one's host hands it its own); false when this instance acts.
    bool HandKeyboardControlToHolder(uint32_t id, const WrapperLib::ParamValue& value, int32_t origin);
    /// Whether the keyboard's output stays muted: before the registry knows this instance, or
    /// while it is Inactive beside a holder (here or in another program).
    bool KeyboardLeftToAnother() const;
    /// A device arrived or left: without a keyboard's port open, a connected keyboard is chosen
    /// and opened as at the start (muted while another instance holds the synthesizer).
    void LookForLateKeyboard();
    void SetUpOutput();
    void DrainIncomingMidi();
    /// Message thread, after the load of a read of the edit buffer or the write of an asked load:
    /// the user's edits made while it ran (the last value of each), sorted against the panel,
    /// made again over it; those the read's load holds mark the loaded preset modified.
    void MakeEditsAgain(const EditBufferWriteWatch::EditsAfterLoad& sorted);
    /// Message thread, at each tick of the process data manager: its values, then the incoming
    /// MIDI (one 20 ms timer for both while the processors run).
    void DeliverEngineValues() override;
    /// Before a layer's reported value: the host's tell of its current value, when it still
    /// waits for the message thread, is applied first (its morph link sends the layers).
    void BeforeProcessorReport(uint32_t id) override;
    /// A reported current value derived from layers with an edit not yet applied (the morph link's
    /// layers for an edit the processor had from the host's hand-over) is dropped; a step of the
    /// host's controller the processor took is kept.
    bool ReportPredatesSourceEdit(uint32_t id, const WrapperLib::ParamValue& value) override;
    /// The drain of the synthesizer's input rides on the ticks: they go on while an exchange the
    /// synthesizer left unanswered waits to be asked again, a window of the write watch is open,
    /// the ring holds messages or a read is not settled, and rest otherwise; a message that
    /// arrives, an unanswered end, a window opened, a connection's or the state's change wakes them.
    bool KeepsOutputTick() const override;
    /// Any thread: the output ticks run again if they rested.
    void WakeOutputTick();
    /// Applies a control change of the synthesizer; answers the parameter it moved, or
    /// EditBufferWriteWatch::kNothing.
    int64_t ApplyIncomingControlChange(int channel, int number, int value);
    /// The start-up exchange (message thread). True when it goes on after this returns: the
    /// edit buffer's read was asked for, or one asked for earlier still waits; its end then
    /// tells the instance-state listeners. False when it has ended here.
    bool RunStartupExchange();
    /// The fetch's end, with what the read found (message thread).
    void EndStartupFetch(bool received, JuceKorvaneLib::PresetData preset);
    /// A write of the panel's whole sound was answered (message thread): while the synthesizer's
    /// own sound is still to be read, the two agree now, and the start-up exchange ends without
    /// the read (one under way is not loaded).
    void EndStartupExchangeByWrite();
    /// The start-up exchange sends the panel's sound in place of reading the synthesizer's: its
    /// end is that write's answer, and the keep-alive follows its last packet (message thread).
    void SendPanelSoundOnExchange();
    /// Tells every instance-state listener the current state (message thread).
    void NotifyInstanceListeners();
    /// Asks again an exchange the synthesizer left unanswered (SynthAnswerWatch::Ask).
    bool AskAgain(SynthAnswerWatch::Exchange exchange);
    /// Tells the watch how an exchange ended, while this instance holds a connected synthesizer:
    /// `linkBusy` it did not go out, another exchange held the transfer lock (held back).
    void ExchangeEnded(SynthAnswerWatch::Exchange exchange, bool answered, bool linkBusy = false);
    /// Queues the write of the current preset into the synthesizer's edit buffer (the browser's
    /// writer); `then` runs on the message thread once it has ended. False when nothing was
    /// queued (`then` is not run then).
    bool SendCurrentPresetToSynth(const char* function, std::function<void()> then = {});
    void StartKeepAlive();
    void AllowNrpnSending();
    uint32_t ValueCount(uint32_t id) const;
    /// The "Instance State" parameter's value that stands for `state`.
    float InstanceStateValue(Utils::InstanceState state) const;
    void SetOwnValue(uint32_t id, float value);
    bool IsStandalone() const { return mHostName == kStandaloneHostName; }
    /// Whether the current preset is the one the base read from a state the host restored.
    bool IsCurrentPresetFromHostState() const;
    /// Activates the instance when the saved "Instance State" says it was inactive (not in Pro
    /// Tools). The saved value is the restored state's entry, or the parameter's current value
    /// when the state has no entry.
    void ApplyRestoredStateRule();
    /// Whether the start-up exchange sends the plug-in's preset to the synthesizer (a session the
    /// host restored, in any host, or an exchange already run) rather than fetching its sound.
    bool SendsOwnPresetOnExchange() const;
    /// Finds the listeners of the open GUI; false when a running firmware update forbids a
    /// change of the instance state.
    bool FindGuiListeners();
    /// Closes the fullscreen matrix view (a click on its close button) when it is shown.
    void CloseFullscreenMatrix();

    std::atomic<Utils::InstanceState> mInstanceState {Utils::InstanceState::Inactive};
    uint32_t mLoadingPresetId = kNoId;
    uint32_t mSavingPresetId = kNoId;
    uint32_t mHardwareTypeId = kNoId;
    uint32_t mInstanceStateId = kNoId;
    uint32_t mActivateId = kNoId;
    uint32_t mDeactivateId = kNoId;
    uint32_t mSplitPointId = kNoId;
    uint32_t mSplitPointInternalId = kNoId;
    uint32_t mMemoryProtectId = kNoId;
    uint32_t mMidiAssignId = kNoId;
    uint32_t mPingId = kNoId;
    uint32_t mFirstLaunchId = kNoId;
    uint32_t mMpeAftertouchId = kNoId;
    uint32_t mMpePitchBendId = kNoId;
    uint32_t mMpeBrightnessId = kNoId;
    /// The wheel, bend, aftertouch and pedals of the performance section.
    std::set<uint32_t> mPerformanceControlIds;
    std::set<uint32_t> mKeyboardControlIds;

    bool mStartupExchangeDone = false;
    /// Message thread: the instance holds the synthesizer only because a session saved Inactive
    /// was restored while nobody held it (not by a Connect, not by a session saved active). Its
    /// state goes on saying Inactive, as restored: a state read back after a restore is the one
    /// restored, and the session still leaves the synthesizer to an instance that held it.
    bool mHeldByInactiveRestore = false;
    /// The start-up exchange's read of the edit buffer was asked for and is not in yet.
    bool mStartupFetchWaiting = false;
    /// Message thread: the connection's start-up exchange sends the panel's sound, and the
    /// synthesizer has not answered a write of it yet.
    bool mStartupWriteOwed = false;
    /// Message thread: the connection's exchange has not read the synthesizer's global settings
    /// yet (their first pass has not ended).
    bool mSettingsReadOwed = false;
    /// Message thread: the start-up reads of the edit buffer asked for, and the last of them whose
    /// answer is not loaded (a write of the panel's sound was answered after it was asked).
    uint64_t mStartupReads = 0;
    uint64_t mStartupReadsDropped = 0;
    /// Message thread: the loads of the main slot asked for while connected, and their count
    /// when the last start-up read was asked (a load asked after it is the user's later action).
    uint64_t mLoadsAsked = 0;
    uint64_t mLoadsAskedAtRead = 0;
    std::atomic<int32_t> mStartupMode {0};
    bool mRegistered = false;
    /// Message thread: HolderChanged has decided once whom the keyboard follows.
    bool mKeyboardFollowTold = false;
    /// Message thread: this instance held the synthesizer at HolderChanged's last decision.
    bool mKeyboardFollowHolding = false;
    /// Message thread: from the end of initialise to the start of terminate.
    std::unique_ptr<WrapperLib::KeyboardArrivalWatch> mKeyboardArrival;
    /// Message thread; made by the constructor.
    std::unique_ptr<SynthExchangeStatus> mExchangeStatus;
    /// Message thread: the slot of the last report of the synthesizer whose read it left
    /// unanswered (read again once it answers).
    int mUnreadReportBank = 127;
    int mUnreadReportProgram = 127;

    MidiInputRing mInputRing;
    /// The synthesizer's moves that writes of its edit buffer overwrote there (the browser
    /// opens a window per write; the drain sends those moves again).
    std::shared_ptr<EditBufferWriteWatch> mWriteWatch = std::make_shared<EditBufferWriteWatch>();
    /// Message thread: the loads asked for and not ended, oldest first, each with the window
    /// that counts what is sent from its request on.
    struct AskedLoad
    {
        uint64_t request = 0;
        std::shared_ptr<void> window;
    };
    std::deque<AskedLoad> mAskedLoads;
    /// Message thread: the window of the load announced and not yet asked for (or null).
    std::shared_ptr<void> mAnnouncedLoad;
    /// Kept by the controller alone: the loader's reports posted after it went find it expired.
    std::shared_ptr<int> mLifetime = std::make_shared<int>(0);
    /// The panel is applying a message of the synthesizer's taken from the ring (message thread).
    bool mTakingRingMessage = false;
    uint64_t mIncomingMidiLoss = 0;
    /// Message thread: at the last drain no read of the edit buffer waited and no message of the
    /// synthesizer stayed held for one.
    bool mIncomingSettled = true;
    std::atomic<uint64_t> mIncomingMidiDrains {0};
    /// The process data manager's ticks drain the incoming MIDI (from initialisation to terminate).
    bool mDrainOnTicks = false;
    /// The output ticks' wake, for the MIDI input thread (std::atomic_load / atomic_store).
    std::shared_ptr<WrapperLib::ProcessDataManager::WakeHandle> mOutputTickWake;
    WrapperLib::MidiRPN mIncomingRpn;
    KeepAliveThread mKeepAlive;
    /// Guards the send thread's question whether a preset loads against the preset manager's
    /// making and going: the manager is asked only between OnInitialized and OnBeforeTerminate.
    mutable std::mutex mPresetQueryLock;
    bool mPresetQueryOpen = false;
    std::unique_ptr<OutputOwner> mOutputOwner;
    std::unique_ptr<QuartonyxOutputMidiManager> mOutput;
    std::unique_ptr<LayerEditForwarder> mLayerForwarder;
    /// Set while a value of the synthesizer's own MIDI is applied (message thread).
    bool mApplyingSynthesizerMidi = false;
    class UndoStepSender;
    std::unique_ptr<UndoStepSender> mUndoStepSender;
    GlobalSettings* mGlobalSettings = nullptr;
    bool mGlobalSettingsListenerAdded = false;
    bool mMemoryListenerAdded = false;
    bool mFirmwareListenerAdded = false;
    /// The held-back state is logged once per firmware update, not at each look while it runs.
    bool mUpdateHoldLogged = false;
    /// The state asked for while a firmware update ran; switched to once the update is over
    /// (the synthesizer comes back from its restart meanwhile, and its return must not be lost).
    std::atomic<bool> mStateDeferred {false};
    std::atomic<Utils::InstanceState> mDeferredState {Utils::InstanceState::Inactive};
    std::set<Utils::IInstanceStateListener*> mInstanceListeners;
    bool mListeningToConnection = false;
};
} // namespace Korvane::QuartonyxEditor
