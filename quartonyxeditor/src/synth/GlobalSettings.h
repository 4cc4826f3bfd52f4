#pragma once
// The parameters that stand for the synthesizer's global settings, kept in step with it over
// the global-settings SysEx messages ("global_settings_link").

#include "actions/IParamActionHost.h"
#include "controller/InstanceState.h"

#include <midi/MidiPort.h>
#include <sysex/TransferStop.h>

#include <rapidxml.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace Korvane::QuartonyxEditor
{
class SynthParamActionRegistry;
/// Sends a parameter's item to the synthesizer when it changes, asks the synthesizer for every
/// setting when the instance becomes the connected one, and applies the replies.
///
/// The messages leave from a thread of the object's own (under the SysEx transfer lock, which a
/// memory transfer holds for a whole program): a request waits there, on a condition, for its
/// reply, so neither the message thread nor the thread that changed a parameter waits for the
/// synthesizer. Replies arrive on the MIDI input thread and are applied on the message thread.
class GlobalSettings : public WrapperLib::IParamAction,
                       public Utils::IInstanceStateListener,
                       public MidiPortCallback
{
public:
    /// The synthesizer's port as the settings use it: its output (null when there is none) and
    /// whether input and output are both open. The default goes through the device registry.
    struct SynthPort
    {
        std::function<std::shared_ptr<MidiOutputPort>()> output;
        std::function<bool()> usable;
    };
    /// How long a request waits for its reply.
    static constexpr int kReplyTimeoutMs = 500;

    /// Reads the "setting" children ("param", hexadecimal "sysex-id") and listens to their
    /// parameters. Configuration errors throw CException.
    static std::unique_ptr<GlobalSettings> Create(const rapidxml::xml_node<char>& node,
                                                  const WrapperLib::ParamNameToIdFunction& nameToId,
                                                  WrapperLib::IParamActionHost& host,
                                                  const std::map<std::string, std::string>& constants,
                                                  SynthPort port = {});
    /// Registers "global_settings_link" with the product's action table.
    static void Register(SynthParamActionRegistry& registry);
    /// Stops the sending thread (a request's wait ends at once) before anything it uses goes.
    ~GlobalSettings() override;

    /// Queues the set message for a change made by the user (origin 11 and up); the newest item
    /// of a setting not yet sent replaces the older one. Any thread; never waits for the
    /// synthesizer.
    void onParamChanged(uint32_t id, const WrapperLib::ParamValue& value, int origin) override;
    /// On the transition to the connected state with a usable port, starts the pass that requests
    /// every setting in turn, each waiting up to 500 ms for its reply, and returns at once; any
    /// other state ends a running pass at its next step. Message thread.
    void InstanceStateChanged(Utils::InstanceState state) override;
    /// Applies a reply to every parameter of its setting: on the message thread (posted there
    /// from the MIDI input thread). A reply that answers a request made before the user's newer
    /// change of that setting was queued is not applied (the synthesizer gets the user's value).
    void handleIncomingMidiMessage(MidiInputPort* source, const juce::MidiMessage& message) override;

    const std::map<uint32_t, uint8_t>& GetSettings() const { return mSettings; }
    bool IsInputSubscribed() const { return mInputSubscribed; }
    void SetInputSubscribed(bool subscribed) { mInputSubscribed = subscribed; }
    /// How a request pass ended towards the synthesizer.
    enum class Heard
    {
        Answered,   ///< every setting was answered
        Unanswered, ///< the synthesizer left a request unanswered (the pass stops there)
        LinkBusy    ///< a request did not go out: another exchange held the transfer lock past
                    ///< its wait (the pass stops there; nothing says the synthesizer is silent)
    };
    /// Told, on the sending thread, how each request pass that ran to its end went. Not for a
    /// pass that a newer one or a change of the instance state ended. Set it before the pass can
    /// run; it must not wait for the sending thread.
    using PassEnded = std::function<void(Heard heard)>;
    void SetPassEndedListener(PassEnded listener);
    /// Told, on the sending thread, when a change could not go out because another exchange held
    /// the transfer lock past its wait (true: it is held back, newer changes of its setting take
    /// its place, until SendHeldBack or the next request pass sends it), and when, after that,
    /// every change held back has gone out (false). Same rules as PassEnded.
    using HeldBackChanged = std::function<void(bool heldBack)>;
    void SetHeldBackListener(HeldBackChanged listener);
    /// Sends the changes the link held back again (any thread): false when none is held back.
    bool SendHeldBack();
    /// Starts the request pass again (message thread), as on the transition to the connected
    /// state: false (nothing asked) while the instance is not the connected one.
    bool RequestAgain();
    /// A request pass was asked for and has not ended yet (any thread).
    bool IsPassPending() const;
    /// Waits, up to `bound`, until no message waits to leave and no request pass runs; false
    /// (logged) when the bound passed. Not on the message thread while a pass may need it.
    bool WaitUntilIdle(std::chrono::milliseconds bound) const;

private:
    GlobalSettings(WrapperLib::IParamActionHost& host, SynthPort port);
    void SetAttributes(const rapidxml::xml_node<char>& node, const WrapperLib::ParamNameToIdFunction& nameToId,
                       const std::map<std::string, std::string>& constants);
    uint32_t ItemCount(uint32_t id) const;
    /// Starts the sending thread when it does not run yet (under mLock).
    void StartSenderLocked();
    /// The sending thread's body.
    void RunSender();
    /// Sends the queued set messages (sending thread, mLock held by `lock`, released meanwhile);
    /// those the link holds back are kept in mHeldSets, and the listener told.
    void SendPendingSets(std::unique_lock<std::mutex>& lock);
    /// Moves the held-back changes into the queue, behind none newer of their setting (under mLock).
    bool RequeueHeldSetsLocked();
    /// One request pass of the generation `generation` (sending thread, mLock held by `lock`): what
    /// it heard, or nothing when a newer pass, a change of state or the stop ended it.
    std::optional<Heard> RunRequestPass(std::unique_lock<std::mutex>& lock, uint64_t generation);
    /// Starts a pass (message thread).
    void StartPass();
    /// Message thread: sets the parameters of setting `setting` from item `item`, unless a newer
    /// change of it was queued after generation `setGeneration`.
    void ApplyReply(uint8_t setting, uint8_t item, uint64_t setGeneration);

    WrapperLib::IParamActionHost& mHost;
    SynthPort mPort;
    std::map<uint32_t, uint8_t> mSettings; ///< fixed once built
    bool mSynthConnected = false;          ///< message thread
    bool mInputSubscribed = false;

    mutable std::mutex mLock;
    std::condition_variable mWake;         ///< work for the sending thread, or it stops
    std::condition_variable mReplied;      ///< the awaited reply came, the pass ended or it stops
    mutable std::condition_variable mIdle; ///< nothing waits to leave and no pass runs
    bool mStopping = false;                ///< under mLock
    uint64_t mPassGeneration = 0;          ///< under mLock: each connection starts one, any other state ends it
    bool mPassWanted = false;              ///< under mLock
    bool mPassRunning = false;             ///< under mLock
    bool mWaitingForReply = false;         ///< under mLock: the request for mAwaitedSetting is out
    uint8_t mAwaitedSetting = 0;           ///< under mLock
    uint64_t mAwaitedSetGeneration = 0;    ///< under mLock: the setting's changes when it was requested
    std::map<uint8_t, uint8_t> mPendingSets;       ///< under mLock: setting -> item to send
    int mSetsSending = 0;                          ///< under mLock: taken from mPendingSets, not sent yet
    std::map<uint8_t, uint64_t> mSetGenerations;   ///< under mLock: changes queued per setting
    std::map<uint8_t, uint8_t> mHeldSets;          ///< under mLock: setting -> item the link held back
    bool mToldHeldBack = false;                    ///< under mLock: the listener was told true last
    PassEnded mPassEnded;                  ///< under mLock
    HeldBackChanged mHeldBackChanged;      ///< under mLock
    std::thread mSender;                   ///< started with the first message, joined by the destructor
    TransferStop mStop;                    ///< requested by the destructor: the sender's lock wait ends
    /// Cleared by the destructor: replies posted to the message thread find out it is gone.
    std::shared_ptr<std::atomic<bool>> mAlive = std::make_shared<std::atomic<bool>>(true);
};
} // namespace Korvane::QuartonyxEditor
