#pragma once
// The process-wide registry of the MIDI devices the plug-in expects. It learns from the USB MIDI
// device manager when their USB devices come and go, finds their MIDI ports (by name, else by
// the MIDI identity exchange on plausible ports only), keeps the two ports open, and hands every
// message of a device's input to the callbacks that subscribed to it.
//
// Detection runs on a worker thread of the registry, never on the message thread; connection
// changes are broadcast through ConnectionCallback (asynchronously on the message thread) and
// through the state signal that WaitForConnection waits on.

#include "midi/MidiDeviceEntry.h"
#include "midi/UsbMidiDeviceManager.h"

#include <CSingleton.h>

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace Korvane
{
/// Time limits of detection (tests shorten them).
struct DetectionSettings
{
    int nameRounds = 5;          ///< rounds of the search by port name
    int roundPauseMs = 100;      ///< pause between two rounds
    int identityAttempts = 5;    ///< identity requests per output
    int identityWaitMs = 1000;   ///< wait for one identity reply
    int retryPeriodMs = 1000;    ///< pause before a new detection after a failure
    int maxRetries = 10;         ///< retries after a failure before giving up until the next arrival
};

class MidiDevices : public UsbMidiDeviceManager::Listener,
                    public MidiPortCallback,
                    public CRefCountedSingleton<MidiDevices>
{
    friend class CSingleton<MidiDevices>;

public:
    /// Broadcasts connection changes of the entry named by GetChangedName.
    class ConnectionCallback : public juce::ChangeBroadcaster
    {
    public:
        std::atomic<bool> connected {false};
        std::atomic<uint16_t> productId {0};
    };

    /// The probe of one identity exchange.
    class MidiCallback : public MidiPortCallback
    {
    public:
        explicit MidiCallback(MidiDeviceEntry entry) : mEntry(std::move(entry)) {}
        void handleIncomingMidiMessage(MidiInputPort* source, const juce::MidiMessage& message) override;
        void Reset();
        /// Waits for a reply; true when one came. `result` is the device id or 0xFF.
        bool Wait(int timeoutMs, uint8_t& result, std::string& replyInput);

    private:
        MidiDeviceEntry mEntry;
        std::mutex mLock;
        std::condition_variable mSignal;
        bool mReplied = false;
        uint8_t mResult = 0xFF;
        std::string mReplyInput;
    };

    ~MidiDevices() override;

    /// False for an empty or already registered name; otherwise registers the entry, watches its
    /// product ids with the USB MIDI device manager and answers true. Detection of an attached
    /// device starts at once on the registry's worker.
    bool RegisterExpectedDevice(const MidiDeviceEntry& registration, bool synchronous);
    MidiDeviceEntry* FindDevice(const std::string& name);
    std::vector<std::pair<std::string, int32_t>> GetPresentDevices();

    /// Subscribes a callback to the input of the entry whose name is contained in portName.
    MidiDeviceEntry* SubscribeMidiCallback(MidiPortCallback* callback, const std::string& portName);
    /// When it returns, the callback is not running and will not be called again (except when
    /// it unsubscribes itself from inside its own call).
    MidiDeviceEntry* UnsubscribeMidiCallback(MidiPortCallback* callback, const std::string& portName);

    /// The entry's ports, read under the registry's lock.
    std::shared_ptr<MidiOutputPort> GetOutput(const MidiDeviceEntry* entry);
    std::shared_ptr<MidiInputPort> GetInput(const MidiDeviceEntry* entry);
    bool IsConnected(const std::string& name);

    /// Dispatches a message of a device's input to its subscribers. MIDI input thread.
    void handleIncomingMidiMessage(MidiInputPort* source, const juce::MidiMessage& message) override;

    void OnDeviceArrived(uint16_t vendorId, uint16_t productId, bool synchronous) override;
    void OnDeviceRemoved(uint16_t vendorId, uint16_t productId) override;

    ConnectionCallback& GetConnectionCallback() { return mConnection; }
    std::string GetChangedName();

    /// While set, every detection stops at its next check and no port is opened or asked (the
    /// port search is suspended: the synthesizer runs its bootloader).
    void SetDetectionBlocked(bool blocked) { mDetectionBlocked = blocked; }
    bool IsDetectionBlocked() const { return mDetectionBlocked; }
    /// When not 0, a detection first waits this many milliseconds (in 1 ms steps, with a log
    /// line before and after): a synthesizer back from its firmware update settles first.
    void SetDetectionDelay(int32_t ms) { mDetectionDelayMs = ms; }
    int32_t GetDetectionDelay() const { return mDetectionDelayMs; }

    /// Waits until the entry is connected (or disconnected) and no detection is running for it.
    bool WaitForConnection(const std::string& name, bool connected, int timeoutMs);
    /// Waits until no detection is pending or running and no retry is scheduled.
    bool WaitUntilIdle(int timeoutMs);
    /// Whether the search for the entry's ports is under way: a detection runs or waits to run,
    /// or a retry after a failed one is due. Its end is broadcast, found or not: the ports found,
    /// or the retries spent. Any thread.
    bool IsSearching(const std::string& name);
    int GetRetryCount();
    /// Names of the outputs that received identity requests since the last call.
    std::vector<std::string> TakeProbedOutputs();

    static DetectionSettings GetDetectionSettings();
    static void SetDetectionSettings(const DetectionSettings& settings);

    /// Whether an identity request may go to this port: a port whose USB ids are known must be
    /// the entry's device; otherwise its name must suggest the device (or a generic USB MIDI
    /// port), and loop-back ports never qualify.
    static bool IsPlausiblePort(const MidiPortInfo& port, const MidiDeviceEntry& entry);

private:
    MidiDevices();
    void WorkerLoop();
    void RequestDetection(const std::string& name);
    void RunDetection(const std::string& name);
    void Disconnect(MidiDeviceEntry& entry);
    void Broadcast();
    bool Interrupted() const { return mDetectionBlocked || mStopping; }
    bool PauseFor(int ms);

    std::recursive_mutex mLock;  // entries, their ports and subscribers
    std::deque<MidiDeviceEntry> mEntries;
    std::string mChangedName;
    ConnectionCallback mConnection;
    int mRetryCount = 0;
    std::atomic<bool> mDetectionBlocked {false};
    std::atomic<int32_t> mDetectionDelayMs {0};
    std::vector<std::string> mProbedOutputs;

    std::mutex mQueueLock;
    std::condition_variable mQueueSignal;
    std::deque<std::string> mRequests;
    std::optional<std::chrono::steady_clock::time_point> mRetryAt;
    std::string mRetryName;
    bool mBusy = false;
    std::atomic<bool> mStopping {false};
    std::condition_variable mStateSignal;  // with mQueueLock
    std::thread mWorker;
    std::shared_ptr<UsbMidiDeviceManager> mUsb;
};
} // namespace Korvane
