#pragma once
// The synthesizer's owner on the machine: the process that serves the endpoint
// "Quartonyx Connect.synthesizer" holds it. The endpoint's lock file in the user's runtime folder
// makes that one process at a time, and the kernel lets it go when the process ends, however it
// ends; a Connect elsewhere asks the holder over the endpoint to let go. Every program with a
// hold also serves an endpoint of its own, "Quartonyx Connect.synthesizer.watch-" followed by its
// process id and a number: a program that takes the synthesizer or lets it go tells all of them,
// and each looks again who holds it. A holder that ends without telling (a crash, a kill) is seen
// all the same: every watching program holds a connection to the holder's endpoint, which the
// kernel closes with the holder's process.

#include "controller/MultiInstanceManagerImpl.h"
#include "messaging/SocketEndWatch.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Korvane::IPC
{
class IPCServer;
}

namespace Korvane::QuartonyxEditor
{

/// The machine-wide hold of the synthesizer over the local message transport. The holder asked to
/// let go runs its lost handler on the message thread (its instance goes Inactive), then stops
/// serving, which lets the lock go: the asking process holds the synthesizer only once the holder
/// has let it go, whatever the order the messages arrive in. A take that ends unmet (its bound
/// passed, or it was let go or replaced) withdraws its request (that asker's, of that take), so
/// that a holder whose message thread comes to it only later keeps the synthesizer rather than
/// leaving it to nobody; a holder that let go for it already says so, and the asker takes the
/// synthesizer when it still wants it, or tells the others that nobody holds it. Message thread,
/// except the server's handler.
class SynthesizerHold final : public IMachineHold, private juce::Timer, private juce::AsyncUpdater
{
public:
    static constexpr const char* kEndpoint = "Quartonyx Connect.synthesizer";
    static constexpr const char* kReleaseRequest = "release";
    static constexpr const char* kReleaseReply = "releasing";
    /// What a take that ended unmet tells the holder: the one request of that take is withdrawn.
    /// A holder that has not let go yet keeps the synthesizer then (nobody would take it).
    static constexpr const char* kKeepRequest = "keep";
    static constexpr const char* kKeepReply = "keeping";
    /// The answer to "keep" when the holder let go (or is letting go) for that very request: the
    /// asker takes the synthesizer after all, or tells the others that nobody holds it.
    static constexpr const char* kReleasedReply = "released";
    /// The source of a request or a withdrawal names its asker, that take's number and the time of
    /// its Connect after this (an older holder reads the text only; a request with none of them is
    /// an older asker's). The time is the machine's monotonic clock in nanoseconds, which every
    /// process reads alike: a request from a Connect clicked before this program's own latest one
    /// is not let go for, whenever it arrives, and is answered "keeping".
    static constexpr const char* kSource = "Quartonyx Connect";
    /// What a program whose hold changed tells the other programs' watch endpoints.
    static constexpr const char* kChangedNote = "holder changed";
    /// A watch endpoint's answer to the note, once its program's arriving handler ran.
    static constexpr const char* kChangedReply = "looking";
    static constexpr const char* kWatchInfix = ".watch-";
    /// Bounds the note to one other program.
    static constexpr uint32_t kNoteTimeoutMs = 500;
    /// How often a waiting take looks whether the lock came free.
    static constexpr int kPollMs = 20;
    /// How long a take waits for the holder's answer, then for the lock.
    static constexpr uint32_t kRequestTimeoutMs = 2000;
    static constexpr std::chrono::milliseconds kTakeBound {5000};

    explicit SynthesizerHold(std::string endpoint = kEndpoint);
    ~SynthesizerHold() override;
    SynthesizerHold(const SynthesizerHold&) = delete;
    SynthesizerHold& operator=(const SynthesizerHold&) = delete;

    bool TryTake() override;
    void Take(std::function<void(bool)> done) override;
    void Release() override;
    bool IsHeld() const override;
    bool IsHeldElsewhere() const override;
    void SetLostHandler(std::function<void()> lost) override { mLost = std::move(lost); }
    /// Serves this program's watch endpoint from now on: a note from another program whose hold
    /// changed runs `changed` on the message thread.
    void SetChangedHandler(std::function<void()> changed) override;
    void SetChangeArrivingHandler(std::function<void()> arriving) override { mArriving = std::move(arriving); }

    /// Whether a take waits for the holder to let go.
    bool IsWaiting() const { return static_cast<bool>(mWaiting); }
    /// Whether a waiting take's bound passed and the holder answered that it lets go for it.
    bool IsWithdrawn() const { return mWithdrawn; }
    /// Whether this hold watches another program's holder for its end.
    bool IsWatchingHolder() const { return mHolderWatch.IsWatching(); }

private:
    void timerCallback() override;
    void handleAsyncUpdate() override;
    /// Serves the endpoint (the server takes the lock as soon as it is free).
    void Serve();
    void StopServing();
    /// Ends a waiting take with its answer (an unmet one withdraws its request).
    /// `wanted`: the take's bound passed (its instance still wants the synthesizer), rather than
    /// it being let go or replaced.
    void EndWaiting(bool taken, bool wanted = false);
    /// What the holder answered to a withdrawal.
    enum class Withdrawal
    {
        Kept,
        Released,
        Unanswered,
    };
    /// Tells the holder that this take's request to let go is withdrawn (bounded, logged).
    Withdrawal WithdrawRequest() const;
    /// What the holder answered to this take's request to let go.
    enum class Asked
    {
        Releasing,
        /// A Connect there came after this take's: the holder keeps the synthesizer.
        Kept,
        /// Nobody listens on the endpoint (bounded, logged).
        Unanswered,
    };
    /// Asks the holder to let go for this take.
    Asked AskToLetGo() const;
    /// Asks again for a waiting take, at a note that the holder changed, when another program
    /// holds the lock: the request may have found nobody listening (a server that has the lock
    /// and does not listen yet, which tells every watch endpoint once it listens), or the holder
    /// that let go for it may have been followed by another. That holder lets go for it, or
    /// answers that its own Connect came later, which ends the take unmet at once. Needs this
    /// hold's watch endpoint (a changed handler set), which brings the notes.
    void AskAgainWhileWaiting();
    /// Tells every other program's watch endpoint that this program took the synthesizer or let
    /// it go, and returns once each answered (the one that did not answer within the bound is
    /// logged and left): what this program's instances do next comes after each program's
    /// arriving handler.
    void TellOthers() const;
    /// Watches the holder in another program for its end, once a changed handler is set: its end
    /// (a let-go or its process gone, however) runs the changed handler like a note. Stops
    /// watching while this program holds the synthesizer or nobody does. A lock held with nobody
    /// listening on its endpoint is looked at every kPollMs until a server listens there (watched
    /// then) or the lock goes (the changed handler runs), within kTakeBound (logged when unmet):
    /// a killed holder's socket may close before its lock goes, and it sends no note.
    void WatchHolder();

    const std::string mEndpoint;
    std::unique_ptr<IPC::IPCServer> mServer;
    struct Request
    {
        std::string asker;
        uint64_t sequence = 0;
        bool operator==(const Request& other) const { return asker == other.asker && sequence == other.sequence; }
    };
    /// The requests to let go that other processes made and did not withdraw, and those the
    /// holder let go for (the server's thread adds and withdraws; the message thread takes them).
    std::mutex mRequestsLock;
    std::vector<Request> mAsked;
    std::vector<Request> mLetGoFor;
    /// The time (monotonic, ns) of this program's latest Connect, under mRequestsLock: a request
    /// whose Connect was clicked before it is not let go for.
    int64_t mConnectNs = 0;
    /// This hold's name as an asker, and its takes' count.
    const std::string mAskerId;
    uint64_t mSequence = 0;
    /// The time (monotonic, ns) of the Connect of this hold's latest take.
    int64_t mTakeNs = 0;
    bool mWithdrawn = false;
    std::function<void(bool)> mWaiting;
    std::chrono::steady_clock::time_point mWaitEnd;
    std::function<void()> mLost;
    /// This program's watch endpoint and its server (from SetChangedHandler on).
    const std::string mWatchEndpoint;
    std::unique_ptr<IPC::IPCServer> mWatchServer;
    /// Set by the watch server's thread when another program's hold changed.
    std::atomic<bool> mChangeTold {false};
    std::function<void()> mChanged;
    /// Run by the watch server's thread before it answers a note (set before it serves).
    std::function<void()> mArriving;
    /// The connection to the holder's endpoint while another program holds the synthesizer.
    IPC::SocketEndWatch mHolderWatch;
    /// Whether WatchHolder looks again for a held lock with nobody listening, and until when.
    bool mLookingForListener = false;
    std::chrono::steady_clock::time_point mListenLookEnd;
};

} // namespace Korvane::QuartonyxEditor
