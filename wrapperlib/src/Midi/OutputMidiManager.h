#pragma once
// Turns parameter changes into MIDI for one output port according to the current MIDI
// controller definition, on a send thread fed by three lock-free queues.

#include "Midi/IMidiAssignmentLinks.h"
#include "Midi/IOutputMidiOwner.h"
#include "Midi/ProcessingMidiOutput.h"
#include "Midi/SMidiController.h"
#include "Params/IParamListener.h"

#include <Processor/IProcessor.h>
#include <midi/MidiPort.h>
#include <rapidxml.hpp>

#include <boost/lockfree/spsc_queue.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class MidiConfigManager;
}

namespace Korvane::WrapperLib
{
/// Reference to the port a manager sends to; every send locks it and does nothing when expired.
using MidiOutputRef = std::weak_ptr<MidiOutputPort>;

/// Sends one message at once through the port reference; logs when the port is closed.
/// Answers whether the message went out.
bool SendMIDIMessage(const MidiOutputRef& port, const juce::MidiMessage& message);

/// One parameter value for the MIDI output from a non-audio thread.
struct GuiParameterPacket
{
    uint32_t mParamId = 0;
    uint32_t mZero = 0;
    float mValue = 0.0f;
};

class OutputMidiManager : public IParamListener, public ProcessingMidiOutput
{
public:
    /// Usable entries of each queue.
    static constexpr std::size_t kQueueCapacity = 512;
    /// Parameter name -> id (-1 for an unknown name).
    using ParamNameResolver = std::function<int32_t(const std::string&)>;

    /// `rpnValueConversion` 1 sends normalised values scaled to 14 bits, 0 converts them through
    /// the parameter's mapping.
    ///
    /// The send thread runs this object's most derived overrides (the queue work, the checks of
    /// each action), so it is not started here, while the derived parts are still being built: it
    /// starts with the first wake from a thread other than the audio thread (NotifySendThread) or
    /// when an output is set, whichever comes first, once the object is whole. Its owner is the
    /// most derived class: that class calls Close() first in its destructor, so the thread is
    /// joined while everything it uses still lives, the object's virtual functions among them:
    /// once a derived class's destructor has run, the next one makes its own class's functions the
    /// object's, whether the derived class overrides any the thread calls or not. The base's
    /// destructor closes an object that nothing closed before.
    explicit OutputMidiManager(IOutputMidiOwner* owner = nullptr, int32_t rpnValueConversion = 1);
    /// Closes the manager if nothing did (see the constructor).
    ~OutputMidiManager() override;

    /// Stops and joins the send thread (a drain under way ends after the entry it is sending),
    /// then sends what is still queued through the most derived class's checks, on the calling
    /// thread; what cannot be sent (no output, CanSendAtClose false) is dropped with a log line
    /// giving the count. Later wakes do nothing and start no thread. Idempotent; never on the
    /// send thread.
    void Close();
    /// Stops and joins the send thread and sends what is still queued, as Close does, but leaves
    /// the manager open: the next output port (SetOutputPort) starts a send thread again. For an
    /// owner that takes down what sending reads (an instance's parameter descriptions at its
    /// terminate) and may be initialised again. Message thread, like SetOutputPort; never on the
    /// send thread.
    void StopSendThread();

    // Parameter changes --------------------------------------------------------------------
    /// Performs the current definition's action for the parameter. Message or send thread.
    void onParamChanged(uint32_t id, const ParamValue& value, int origin) override;

    // Definitions ---------------------------------------------------------------------------
    /// Parses the file and loads its definitions; a parse error is logged and rethrown.
    virtual bool LoadControllersFile(const std::string& path, const ParamNameResolver& resolver);
    /// Listening to the current controller's MIDI input; nothing here, products listen.
    virtual void SubscribeInput() {}
    virtual void UnsubscribeInput() {}
    virtual int32_t GetRpnValueConversion() const { return mRpnValueConversion; }
    /// The conversion mode of one RPN or NRPN action's data (the send thread or the caller's):
    /// the manager's mode here; a product may give some parameters another form.
    virtual int32_t RpnValueConversionFor(const SMidiControllerAction& action) const
    {
        (void)action;
        return GetRpnValueConversion();
    }
    /// Makes the definition current and opens its port. `inputName`/`outputName` choose the
    /// port (empty: by the definition's names) and receive the chosen names.
    virtual bool SetCurrentController(const SMidiController& definition, const std::vector<std::string>& deviceNames,
                                      std::string& inputName, std::string& outputName);
    /// Builds the definitions from a "rootnode" element (null: the file could not be read) and
    /// selects the default or preferred controller. Configuration errors throw CException.
    virtual bool LoadMIDIControllers(const rapidxml::xml_node<char>* root, const std::string& path,
                                     const ParamNameResolver& resolver);
    virtual void ProcessGUIOutputQueue();
    virtual void ProcessAudioOutputQueue();
    virtual void ProcessNotesOutputQueue();
    /// Opens the output device at `deviceIndex` of the listed devices.
    virtual bool SetMidiOutput(const SMidiController& definition, const std::string& inputName,
                               const std::string& outputName, int deviceIndex);
    virtual void SendInitActions(const SMidiController& definition);
    virtual void SendOnCloseActions(const SMidiController& definition);
    virtual bool IsActionDue(const SMidiController& definition, const SMidiControllerAction& action,
                             uint32_t id, int origin);
    /// True for a report of `id` that goes nowhere: an origin the base sends nothing for, or the
    /// echo of the host's edit of `id` being applied.
    virtual bool IgnoreChange(uint32_t id, int origin);

    /// Lists the controller names of a file and its includes (default controller first).
    static std::vector<std::string> ParseControllerNames(const std::string& path);

    /// Message thread only: selects the definition of that name (another thread: nothing).
    void SelectController(const std::string& name);
    /// The first definition of that name, else the empty definition.
    const SMidiController& FindController(const std::string& name) const;
    SMidiController& FindController(const std::string& name);
    /// Selects the definition that lists this input device; false when none matched.
    bool SelectControllerByInputName(const std::string& inputName);
    /// Names of the definitions whose output device is listed, once per matching pair.
    void GetConnectedControllerNames(std::vector<std::string>& names);
    std::string GetCurrentInputName() const;
    std::string GetCurrentOutputName() const;
    /// The port names the standalone host is asked to open for the current controller
    /// keyboard: its input, then its output (each empty when it has none). A synthesizer's
    /// definition names none: which synthesizer port the host uses is the product's choice.
    std::string GetFirstPortName() const { return IsCurrentSynth() ? std::string() : GetCurrentInputName(); }
    std::string GetSecondPortName() const { return IsCurrentSynth() ? std::string() : GetCurrentOutputName(); }
    bool IsCurrentSynth() const { return FindController(mCurrentControllerName).mSynth; }
    const std::string& GetCurrentControllerName() const { return mCurrentControllerName; }
    const std::vector<SMidiController>& GetControllers() const { return mControllers; }
    std::vector<SMidiController>& GetControllers() { return mControllers; }
    /// Makes the manager listen to exactly the parameters the definitions act on: every
    /// parameter action of every definition and every control action bound to a parameter.
    /// Parameters no longer acted on are left, each parameter is listened to once however often
    /// this runs.
    void RebuildParamLookup();
    /// Applies the MIDI assignment manager's current layout to the definition of the same name:
    /// its RPN/NRPN entries sent by action become output actions (AddMidiAssignmentRpnActions).
    void MatchAssignmentConfig(JuceKorvaneLib::MidiConfigManager& assignment);
    /// Shut-down of the instance: the current definition's closing actions are sent (each of
    /// its items receives the value 0) and the manager stops listening to every parameter.
    void CloseAndStopListening();
    /// Binds the current definition's control actions to the parameters the MIDI assignment gives
    /// their control numbers (all of them for -1).
    void UpdateMidiAssignmentLinks(IMidiAssignmentLinks& assignment, int32_t controlNumber);
    /// Adds RPN/NRPN actions for the assignment's enabled RPN and NRPN entries to the definition
    /// named like the assignment's configuration (parameters with an action keep it).
    void AddMidiAssignmentRpnActions(IMidiAssignmentLinks& assignment);

    void SetNrpnSendingAllowed(bool allowed);
    bool IsNrpnSendingAllowed() const { return mNrpnSendingAllowed.load(std::memory_order_acquire); }
    void SetForwardingActive(bool active) { mForwardingActive.store(active, std::memory_order_release); }
    bool IsForwardingActive() const override { return mForwardingActive.load(std::memory_order_acquire); }
    int32_t GetMidiForwardMode() const override { return mMidiForwardMode.load(std::memory_order_acquire); }

    bool GetOpenAllPorts() const { return mOpenAllPorts; }
    bool GetEnableMidiOutput() const { return mEnableMidiOutput; }
    const std::vector<std::string>& GetExcludedMidiInputs() const { return mExcludedMidiInputs; }
    const std::vector<std::string>& GetExcludedMidiOutputs() const { return mExcludedMidiOutputs; }
    int32_t GetPatchIdSetValues() const { return mPatchIdSetValues; }
    int32_t GetPatchIdGlobal() const { return mPatchIdGlobal; }
    IOutputMidiOwner* GetOwner() const { return mOwner; }
    MidiOutputRef GetOutputPort() const;
    bool HasOpenOutput() const { return !GetOutputPort().expired(); }

    /// Performs one action with a value, under the port lock; nothing while the device is not
    /// this manager's to drive (MayDriveDevice).
    void PerformAction(const SMidiControllerAction& action, const ParamValue& value);
    /// Sends the current value of every value-like action of the current definition.
    void SendCurrentValues();

    // Queue producers (each queue has one producing thread at a time) ----------------------
    /// Audio side; does not wake the send thread.
    bool AddParameterPacketOnAudioMidiOutputQueue(const OutputParameterEntry& entry) override;
    bool AddParameterPacketOnGUIMidiOutputQueue(uint32_t paramId, float value);
    /// Audio side: one note; does not wake the send thread.
    bool AddMidiNoteOnAudioMidiOutputQueue(uint8_t note, uint8_t velocity, uint8_t typeNibble, uint32_t part,
                                           uint8_t channel);
    /// All-notes-off on the part's channel (forward mode 2 while forwarding), then wakes.
    bool SendAllNotesOffOnAudioMidiOutputQueue(uint32_t part) override;
    /// Wakes the send thread after one or more pushes (starting it on first use). Any thread but
    /// the audio thread: it takes the send thread's mutex for the flag, so the wake cannot fall
    /// between the thread's test of the flag and its wait.
    void NotifySendThread();
    /// The audio side's wake: never blocks. When the send thread holds its mutex at that instant
    /// (it is testing the flag), the flag stays set and the thread finds it at its next look, at
    /// most kAudioWakeRecheck later. Starts no thread.
    void NotifySendThreadFromAudio() override;
    /// How long the idle send thread waits before it looks at the flag again (the bound of an
    /// audio-side wake that met the mutex held; other wakes are seen at once).
    static constexpr std::chrono::milliseconds kAudioWakeRecheck {20};
    /// Audio side, note-output mode 1: one note on or off for the part, queued for the send thread.
    void SendNote(uint8_t note, uint8_t velocity, bool on, uint32_t part, uint8_t channel) override;
    /// True while the audio or the notes queue holds entries (audio side: then wake the thread).
    bool HasQueuedAudioOutput() const override { return mAudioQueue.read_available() > 0 || mNotesQueue.read_available() > 0; }

protected:
    /// Names of the system's MIDI output devices, in list order.
    virtual std::vector<std::string> ListOutputDeviceNames();
    /// Points the port reference at a port owned elsewhere (or drops it with null).
    void SetOutputPort(const std::shared_ptr<MidiOutputPort>& port);
    /// Clears the port reference and the owned port.
    void DropOutputPort();
    /// Takes the oldest entry of the audio queue (the queues' consumer only); false when it is
    /// empty, or on the send thread once Close asked it to stop (what is left is Close's).
    bool PopAudioEntry(OutputParameterEntry& entry) { return !IsSendThreadStopping() && mAudioQueue.pop(entry); }
    /// On the send thread, once Close asked it to stop: a drain ends after the entry it sends.
    bool IsSendThreadStopping() const;
    /// For tests: runs on the send thread, under its mutex, when it found nothing to do and is
    /// about to wait (the instant a wake that does not take the mutex would be lost).
    virtual void BeforeSendThreadWaits() {}
    /// Changes the idle thread's look-again period (kAudioWakeRecheck), from its next wait on.
    void SetIdleRecheck(std::chrono::milliseconds period) { mIdleRecheckMs.store(period.count()); }
    /// Whether what is still queued when the manager closes can be sent: the output is there.
    virtual bool CanSendAtClose() const { return !GetOutputPort().expired(); }
    /// Whether the device is this manager's to drive now: every action sent to it (a value, a
    /// screen, the opening and closing messages, the current values) asks. Any thread.
    virtual bool MayDriveDevice() const { return true; }
    /// Around each message sent to the device, outside the port lock: false leaves the message
    /// unsent; after true, EndDrive follows the message. Any thread.
    virtual bool BeginDrive() { return true; }
    virtual void EndDrive() {}
    /// The message thread is applying the host's edit of `id`: what its listeners report of `id`
    /// now is not echoed (other parameters' reports, linked values among them, go out). Never
    /// asked while the queues are drained (by the send thread or by Close), whose entries are
    /// values meant for the device (the layers derived from that very edit among them), whatever
    /// the message thread does meanwhile; the owner answers on the message thread only.
    bool IsApplyingHostEdit(uint32_t id) const;

    /// Holds the definitions and the current controller's name still for the calling thread:
    /// the send thread reads them while it sends, the message thread changes them under it.
    std::unique_lock<std::recursive_mutex> LockDefinitions() const
    {
        return std::unique_lock<std::recursive_mutex>(mDefinitionsLock);
    }

    IOutputMidiOwner* mOwner = nullptr;
    /// The definitions and mCurrentControllerName: changed under LockDefinitions.
    std::vector<SMidiController> mControllers;
    std::set<uint32_t> mListenedParamIds;
    SMidiController mEmptyController;
    std::atomic<bool> mForwardingActive {false};
    std::atomic<int32_t> mMidiForwardMode {0};
    std::atomic<bool> mNrpnSendingAllowed {true};
    bool mOpenAllPorts = false;
    bool mEnableMidiOutput = false;
    std::vector<std::string> mExcludedMidiInputs;
    std::vector<std::string> mExcludedMidiOutputs;
    int32_t mPatchIdSetValues = 0;
    int32_t mPatchIdGlobal = 0;
    std::string mCurrentControllerName;
    std::string mCurrentInputName;
    std::string mCurrentOutputName;
    bool mReopenOnSelect = true;

private:
    /// Close (`close`) or StopSendThread.
    void StopAndSendQueued(bool close);
    void WaitAndSendQueueDataToOutput();
    /// Starts the send thread unless it runs or the manager is closed. Not on the audio thread.
    void StartSendThread();
    /// Runs the three drains, catching what they throw.
    void DrainQueues();
    void HandleAction(const SMidiController& definition, SMidiControllerAction& action, uint32_t id,
                      const ParamValue& value, int origin);
    void ReadController(const rapidxml::xml_node<char>* element, const std::string& path,
                        const ParamNameResolver& resolver);
    void LockPort();
    void UnlockPort();

    /// The text of the file LoadControllersFile is reading (the line numbers of its errors);
    /// empty outside that call. Message thread.
    std::string_view mLoadingText;

    boost::lockfree::spsc_queue<OutputParameterEntry, boost::lockfree::capacity<kQueueCapacity>> mAudioQueue;
    boost::lockfree::spsc_queue<GuiParameterPacket, boost::lockfree::capacity<kQueueCapacity>> mGuiQueue;
    boost::lockfree::spsc_queue<uint32_t, boost::lockfree::capacity<kQueueCapacity>> mNotesQueue;
    mutable std::recursive_mutex mDefinitionsLock;
    std::condition_variable mSendCondition;
    std::mutex mSendMutex;
    std::atomic_flag mPortLock = ATOMIC_FLAG_INIT;
    std::atomic<bool> mStop {false};
    std::atomic<bool> mDataReady {false};
    std::atomic<int64_t> mIdleRecheckMs {kAudioWakeRecheck.count()};
    std::mutex mThreadLock; ///< guards mSendThread and mClosed: the thread's start against Close
    bool mClosed = false;   ///< Close() ran
    mutable std::mutex mPortRefMutex; ///< guards the reference object itself, not the sends
    MidiOutputRef mOutputPort;
    std::shared_ptr<MidiOutputPort> mOwnedOutput;
    int32_t mRpnValueConversion = 1;
    std::thread mSendThread; ///< started by StartSendThread, joined by Close
};
} // namespace Korvane::WrapperLib
