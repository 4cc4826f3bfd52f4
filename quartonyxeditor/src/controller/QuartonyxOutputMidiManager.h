#pragma once
// The MIDI output manager of the synthesizer: it borrows the synthesizer's output from the device
// registry instead of opening a port, follows its connection changes, forwards the synthesizer's
// input to the controller and sends the expressive parameters as channel messages.

#include "Midi/OutputMidiManager.h"

#include <CSingleton.h>
#include <midi/MidiDevices.h>

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace Korvane::QuartonyxEditor
{
/// One per controller. Only the active, connected instance talks to the synthesizer: while the
/// instance is not connected no action and no channel message leaves. Parameters whose edits the
/// morph links queue (the A and B layers) leave only through the queue, so an edit is sent once;
/// an undo or redo step, which the links do not queue, sends what it sets as the edit did.
class QuartonyxOutputMidiManager : public WrapperLib::OutputMidiManager,
                                   public juce::ChangeListener,
                                   public MidiPortCallback
{
public:
    /// Receives every message of the synthesizer's input (MIDI input thread).
    using IncomingSink = std::function<void(MidiInputPort* source, const juce::MidiMessage& message)>;
    /// True while nothing may be sent to a synthesizer definition (a preset loads, the GUI reloads).
    using BusyQuery = std::function<bool()>;

    /// Told each parameter whose action leaves for the synthesizer, before it leaves (the thread
    /// that sends it: the message thread or the send thread).
    using SentObserver = std::function<void(uint32_t id)>;
    /// Told, on the message thread, each value of the preset that the user set (the panel, the
    /// host), before it is handed on.
    using EditObserver = std::function<void(uint32_t id, float value)>;

    QuartonyxOutputMidiManager(WrapperLib::IOutputMidiOwner* owner, IncomingSink sink, BusyQuery busy,
                               SentObserver sent = {}, EditObserver edited = {});
    ~QuartonyxOutputMidiManager() override;

    //--- Parameter changes
    /// The definition's action, then for the expressive and MPE parameters their channel message.
    void onParamChanged(uint32_t id, const WrapperLib::ParamValue& value, int origin) override;

    //--- Definitions and the port
    /// Parses the file like the base; the synthesizer is never paused between messages.
    bool LoadControllersFile(const std::string& path, const ParamNameResolver& resolver) override;
    /// Makes the definition current; a synthesizer definition takes the registry's output of the
    /// entry of its name. Always false: no port is opened here.
    bool SetCurrentController(const WrapperLib::SMidiController& definition, const std::vector<std::string>& deviceNames,
                              std::string& inputName, std::string& outputName) override;
    /// Opens nothing: the synthesizer's ports belong to the device registry.
    bool SetMidiOutput(const WrapperLib::SMidiController& definition, const std::string& inputName,
                       const std::string& outputName, int deviceIndex) override;
    bool IsActionDue(const WrapperLib::SMidiController& definition, const WrapperLib::SMidiControllerAction& action,
                     uint32_t id, int origin) override;
    bool IgnoreChange(uint32_t id, int origin) override;
    /// The NRPN of a synthesizer's parameter word that holds a signed fraction carries that
    /// fraction (mode 0); every other NRPN the normalised value (the manager's mode, 1).
    int32_t RpnValueConversionFor(const WrapperLib::SMidiControllerAction& action) const override;

    //--- The synthesizer's parameter words
    /// The words that hold the signed fraction of their parameter's mapped value: NRPN number
    /// -> parameter id, as the preset converter maps them (`PresetConverter::SignedFractionWords`).
    void SetSignedFractionWords(std::map<uint32_t, uint32_t> words);
    /// Whether NRPN `nrpn` of parameter `id` is such a word. Any thread.
    bool IsSignedFractionWord(uint32_t nrpn, uint32_t id) const;
    /// The normalised value of the synthesizer's NRPN `nrpn` (14-bit `data`) for parameter `id`:
    /// read as its word would be for such a word, else as normalised data. Any thread.
    float IncomingNrpnValue(uint32_t nrpn, uint32_t id, uint16_t data) const;
    /// Drains the audio queue like the base, remembering each entry's note for the per-key
    /// aftertouch that follows it (send thread).
    void ProcessAudioOutputQueue() override;
    /// Only the connected instance, not busy, sends what it had queued when it closes.
    bool CanSendAtClose() const override;

    /// Listens to the synthesizer's input and its connection changes (message thread).
    void SubscribeInput() override;
    void UnsubscribeInput() override;
    bool IsSubscribed() const { return mSubscribed; }
    /// Whether the next controller selection subscribes by itself (until the controller decides).
    void SetAutoSubscribe(bool on) { mAutoSubscribe = on; }

    /// Whether this instance is the active one with the synthesizer connected.
    void SetInstanceConnected(bool connected) { mInstanceConnected.store(connected, std::memory_order_release); }
    bool IsInstanceConnected() const { return mInstanceConnected.load(std::memory_order_acquire); }

    /// Parameters that reach the synthesizer only through the send queue (set before use).
    void SetQueuedParamIds(std::set<uint32_t> ids) { mQueuedIds = std::move(ids); }
    bool IsQueuedParam(uint32_t id) const { return mQueuedIds.count(id) != 0; }

    /// Queues a value for the send thread and wakes it; serialised between producer threads.
    /// False when the queue is full (logged) or the instance is not connected.
    bool QueueForSynth(uint32_t id, float value);

    /// Sends a performance control's channel message (the wheel, bend, aftertouch, the pedals:
    /// SynthDirectMessages) at once when this instance holds the synthesizer; these are played
    /// controls, not forwarded notes, so they go whatever the definition's note forwarding.
    /// False when nothing was sent. Any thread (the port serialises its sends).
    bool SendPerformanceControl(uint32_t id, float value);

    /// Takes the registry's output of the current synthesizer definition, or drops the output when
    /// the synthesizer has none (message thread).
    void BindOutput();

    /// Re-binds the output after a connection change of the registry (message thread).
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    /// Hands the synthesizer's input to the controller (MIDI input thread).
    void handleIncomingMidiMessage(MidiInputPort* source, const juce::MidiMessage& message) override;

    //--- Undo and redo
    /// Whether an undo or redo navigation of the history runs (message thread).
    using NavigationQuery = std::function<bool()>;
    /// While `navigating` answers true, what the navigation's steps set is held back instead of
    /// sent as each step sets it: one step may set a parameter twice (a layer's own change given
    /// back, then the layer derived again from its current value given back after it), and the
    /// synthesizer is to hear only where the navigation ends. Set before use.
    void SetUndoNavigationQuery(NavigationQuery navigating) { mNavigating = std::move(navigating); }
    /// Message thread: while a navigation runs, `id` is held back for its end (true); otherwise
    /// false, and nothing is held.
    bool HoldForUndoNavigation(uint32_t id);
    /// Message thread, once the navigation has ended: each parameter held back goes once, with
    /// `value(id)` (what the panel holds then), as the undo step would have sent it.
    void SendHeldUndoSteps(const std::function<float(uint32_t)>& value);
    /// The parameters held back now (for tests).
    size_t GetHeldUndoStepCount() const { return mHeldUndoSteps.size(); }

    /// Actions withheld because NRPN sending was forbidden (logged each time).
    int64_t GetWithheldCount() const { return mWithheld.load(); }

    /// The first origin of the panel's own edits (one per view after it).
    static constexpr int kFirstPanelOrigin = 12;
    /// An origin that the user's edits come with (the host's or the panel's).
    static bool IsUsersEdit(int origin);

private:
    MidiDevices* Devices() { return mDevices.Get(); }

    IncomingSink mSink;
    BusyQuery mBusy;
    const SentObserver mSent; ///< fixed at construction: the send thread reads it
    const EditObserver mEdited;
    CRefCountedSingleton<MidiDevices>::DeferredRef mDevices;
    std::set<uint32_t> mQueuedIds;
    NavigationQuery mNavigating;
    std::set<uint32_t> mHeldUndoSteps; ///< message thread
    bool mSendingHeld = false;         ///< message thread: SendHeldUndoSteps runs
    std::mutex mProducerLock;
    mutable std::mutex mWordsLock; ///< guards mSignedFractionWords (taken alone, never nested)
    std::map<uint32_t, uint32_t> mSignedFractionWords;
    std::atomic<bool> mInstanceConnected {false};
    std::atomic<int64_t> mWithheld {0};
    std::atomic<uint8_t> mLastNote {0}; ///< note of the latest audio queue entry
    bool mAutoSubscribe = true;
    bool mSubscribed = false;
    bool mListening = false;
    std::string mPortName = "Quartonyx VST";
};
} // namespace Korvane::QuartonyxEditor
