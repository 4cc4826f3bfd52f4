#pragma once
// JUCE's message thread inside a Linux plug-in.
//
// The controller code assumes that JUCE's message loop runs on one thread that parameters,
// presets and GUI are touched from, and posts work there from the host's other threads. On
// Linux no host thread runs JUCE's loop for us, and the host's run loop (Linux::IRunLoop) is
// only offered through the IPlugFrame of an open editor. The plug-in therefore works like this:
//
//  * While no editor is attached to a host run loop, the module runs its own message thread
//    (this class): one thread per process, started when the first plug-in object acquires it and
//    stopped when the last one releases it. It is JUCE's message thread: posted controller calls,
//    JUCE timers and asynchronous updates run on it. Host calls that must run on the message
//    thread and answer at once are marshalled to it with `CallSync`; calls that may run later
//    are posted with `Post` (JUCE's queue keeps their order).
//  * When an editor attaches and the host offers Linux::IRunLoop, the editor code calls
//    `HandOverToCurrentThread` on the host's UI thread: the own thread stops and the host's UI
//    thread becomes JUCE's message thread; the editor registers JUCE's file descriptors
//    (LinuxEventLoopInternal::getRegisteredFds) with the run loop, which from then on dispatches
//    JUCE's messages, timers and repaints. When the last such editor goes, `TakeBack` restarts
//    the own thread.
//  * A host that offers no run loop keeps the own thread the whole time; the editor window is
//    then driven by it too.
//  * A host that drives an editor from a GUI thread of its own beside the run loop's thread (a
//    VST2 host: Ardour opens a VST2 editor on its VST2 thread and holds its GUI thread, the run
//    loop's, until that open has returned) would wait on a thread that waits for it. While such
//    an entry keeps the own thread (`KeepOwnThread`), the own thread stays the message thread:
//    both hosts' threads wait on it and it waits on neither. A run loop that dispatches when the
//    keep is taken gives the dispatch back to the own thread at its next event (outside any of
//    JUCE's dispatch); an editor that attaches while it is kept leaves the dispatch to it.
//  * The toolkit is shut down with the last holder. Released last on the own thread (a posted
//    call held the last reference), or released on another thread while the own thread does not
//    end within the stop's bound (a posted call that goes on), the thread and its toolkit go to
//    the module, which joins the one and shuts the other down at the next Acquire or at the
//    module's exit (`EndOfModule`). A thread that has not ended by the next Acquire's bound is
//    not taken for stopped: its stop is withdrawn and it goes on as the message thread of the
//    new holders, so that one thread at a time dispatches and none is left behind.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace juce
{
class ScopedJuceInitialiser_GUI;
}

namespace Korvane::Platform
{
struct RetiredThread;

/// A host run loop that dispatches the message thread's work (see HostRunLoopAttachment).
class IHostLoop
{
public:
    /// The own thread takes the dispatch over: the loop dispatches nothing of JUCE's from here
    /// on. Called on the loop's thread while it is still the message thread.
    virtual void StopDispatching() = 0;

protected:
    ~IHostLoop() = default;
};

/// The module's own JUCE message thread (see the file comment for when it runs).
class MessageThread
{
public:
    /// The process-wide message thread, started on first use; it stops when the last holder
    /// releases it. The GUI toolkit is initialised for as long as it exists.
    static std::shared_ptr<MessageThread> Acquire();

    ~MessageThread();
    MessageThread(const MessageThread&) = delete;
    MessageThread& operator=(const MessageThread&) = delete;

    /// Whether the own thread is dispatching (false while a host run loop has taken over).
    bool IsRunning() const { return mState->running.load(); }
    /// Id of the own thread while it runs.
    std::thread::id GetThreadId() const;

    /// How long CallSync waits for the message thread to take a call, by default.
    static constexpr std::chrono::milliseconds kCallSyncBound {10000};
    /// Runs `fn` on the message thread and waits for it; runs it at once when called there (or
    /// when the toolkit is not up). Exceptions of `fn` are caught and answered false. A call the
    /// message thread has not taken within `bound` never runs: false, logged. A call it has taken
    /// is waited for to its end (it works on the caller's frame): each `bound` it runs past is
    /// logged, so that a call that hangs (one that waits for the calling thread) is seen.
    [[nodiscard]] bool CallSync(const std::function<void()>& fn, std::chrono::milliseconds bound = kCallSyncBound);
    /// Queues `fn` for the message thread; false when there is no message queue.
    bool Post(std::function<void()> fn);

    /// A host run loop takes over: the own thread stops and the calling thread becomes JUCE's
    /// message thread. Called on the host's UI thread, once per attached editor. False while the
    /// own thread is kept: nothing changes, and the loop is to dispatch nothing.
    [[nodiscard]] bool HandOverToCurrentThread(IHostLoop& loop);
    /// The host run loop `loop` is gone (called on its thread); when no dispatching one is left
    /// the own thread becomes the message thread. A loop that gave the dispatch back already
    /// changes nothing.
    void TakeBack(IHostLoop& loop);

    /// Keeps the own thread of `thread` as the message thread for as long as the answer is held
    /// (by an entry whose host drives its editor from a GUI thread of its own, see the file
    /// comment); the answer holds `thread` too. Any thread; a host run loop that dispatches is
    /// woken to give the dispatch back.
    [[nodiscard]] static std::shared_ptr<void> KeepOwnThread(const std::shared_ptr<MessageThread>& thread);
    /// Whether a keep is held.
    bool IsOwnThreadKept() const { return mOwnKeeps.load() > 0; }
    /// Called by a dispatching host run loop at each of its events, on its thread (the message
    /// thread), before it dispatches anything: while the own thread is kept, every host loop
    /// stops dispatching and the own thread becomes the message thread; true then (the event is
    /// the own thread's to dispatch).
    bool GiveBackWhenKept();

    /// The module's exit (the host is about to unload it): a message thread released last on its
    /// own thread is joined and the toolkit it ran shut down, so that no thread of ours or of
    /// JUCE's runs on in unmapped code. False, logged, while the message thread is still held.
    static bool EndOfModule();

    /// How long Start waits, by default, for its thread to become the message thread.
    static constexpr std::chrono::milliseconds kStartBound {5000};
    /// For tests: the next own thread runs `hook` before it becomes the message thread, and its
    /// start is waited for `bound` only.
    void SetStartHook(std::function<void()> hook, std::chrono::milliseconds bound);
    /// How long an owner waits for the thread to end before it logs.
    static constexpr std::chrono::milliseconds kJoinBound {5000};
    /// How long a release and an Acquire wait for a stopped own thread to end before they log and
    /// leave it running (kJoinBound unless set; for tests).
    static void SetStopBound(std::chrono::milliseconds bound);

private:
    MessageThread();
    /// Takes over a thread retired to the module that still runs (its stop withdrawn).
    explicit MessageThread(RetiredThread&& running);
    /// The bound SetStopBound set.
    static std::chrono::milliseconds StopBound();
    /// The end of the destructor: a waiting Acquire may start the next own thread.
    static void Gone();
    /// Starts the own thread and waits (bounded) until it is the message thread. A thread that
    /// has not become it in time never does: it ends on its own and is joined by the next Stop;
    /// until then no own thread dispatches (the previous message thread stays it). False then, logged.
    bool Start();
    /// Asks the own thread to stop and waits up to `bound` for it to end. True: it ended and was
    /// joined (or none ran). False, logged: it runs on with its stop asked, still in mThread.
    bool Stop(std::chrono::milliseconds bound);
    /// Flags shared with the thread, which may outlive this object (see the destructor).
    struct State
    {
        std::atomic<bool> running {false};
        std::atomic<bool> stopRequested {false};
        /// The thread becomes the message thread, or Start gives it up, under this mutex: one
        /// of the two happens, never both.
        std::mutex claimMutex;
        std::condition_variable claimed;
        bool dispatching = false; ///< the thread is the message thread (under claimMutex)
        bool abandoned = false;   ///< Start gave the thread up (under claimMutex)
        bool ending = false;      ///< the loop has seen its stop and ends (under claimMutex)
        /// Withdraws an asked stop of a dispatching thread whose loop has not ended; false when
        /// it ends (or never dispatched).
        bool Resume();
    };
    /// Joins `thread`, logging when it has not ended within kJoinBound.
    static void JoinLogged(std::thread& thread, const std::shared_future<void>& ended);
    friend struct RetiredThread;
    /// The loop of the own thread; `ended` is set as its last step.
    static void Run(std::shared_ptr<State> state, std::shared_ptr<std::promise<void>> ended,
                    std::function<void()> beforeStart);

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> mJuce;
    std::thread mThread;
    std::shared_future<void> mEnded; ///< of mThread, guarded by mMutex
    std::shared_ptr<State> mState = std::make_shared<State>();
    mutable std::mutex mMutex;
    std::thread::id mThreadId;
    std::vector<IHostLoop*> mHostLoops; // host run loops that dispatch (message thread only)
    std::atomic<int> mOwnKeeps {0};
    std::function<void()> mStartHook;                ///< guarded by mMutex
    std::chrono::milliseconds mStartBound {kStartBound}; ///< guarded by mMutex
};
} // namespace Korvane::Platform
