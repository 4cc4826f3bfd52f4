#pragma once
// The writes of the synthesizer's edit buffer, off the message thread: a preset load, the
// start-up exchange, a restored state and a save into a memory slot each hand their transfer to
// one writer per instance, whose thread waits for the synthesizer's acknowledgements (and for the
// transfer lock a memory transfer holds) while the editor goes on.

#include <sysex/TransferStop.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Korvane::QuartonyxEditor
{
/// One thread that runs the edit-buffer writes of an instance in the order they were asked for,
/// except that a replaceable write asked for while an earlier replaceable one still waits takes
/// its place (the newest preset wins; the older one is never sent after it), and one asked for
/// while a replaceable one runs, with nothing but it between them, stops that one between two
/// packets: each write sends the whole edit buffer, and the synthesizer takes it only at its last
/// packet, so it ends on the newest preset without the older ones going out in full first. A
/// write that is not replaceable (the save into a slot, a read) is never dropped nor stopped for
/// a newer one, and nothing queued before it moves past it. Each write's answer goes to the
/// message thread through the poster the owner gives.
///
/// Owner: the preset browser controller of the instance, which stops the writer before the
/// transfer objects the writes use go. Queue and Stop: any thread (the message thread in use).
class EditBufferWriter
{
public:
    enum class Result
    {
        Written,    ///< the synthesizer acknowledged the whole write
        Failed,     ///< the transfer failed (or the write threw)
        Superseded, ///< a newer write took its place before it ran: nothing was sent
        Replaced    ///< a newer write took its place while it ran: it stopped between two
                    ///< packets, the synthesizer never took it (the newer one writes it whole)
    };
    /// Runs `task` later on the message thread (dropped once the owner is gone).
    using Poster = std::function<void(std::function<void()> task)>;

    struct Write
    {
        /// The transfer itself, on the writer's thread: true when the synthesizer acknowledged it.
        /// It hands `stop` to its SysEx exchanges, which end at their next packet or wait once
        /// the writer stops (Stop, or Finish past its bound), and after the acknowledgement of
        /// the packet on its way once a newer write takes its place: false then.
        std::function<bool(const TransferStop& stop)> transfer;
        /// The answer, on the message thread (through the poster).
        std::function<void(Result)> done;
        /// Whether a newer replaceable write may take its place while it waits, or stop it
        /// while it runs.
        bool replaceable = true;
        /// Held until the transfer has ended (or the write was dropped): the window of the
        /// synthesizer's moves that the write overwrites closes when it goes.
        std::shared_ptr<void> window;
        /// Held as `window` is: what was handed to the write after it was queued
        /// (HoldUntilLastWriteEnds); a write that takes its place takes them over.
        std::vector<std::shared_ptr<void>> holds;
    };

    explicit EditBufferWriter(Poster post);
    /// Stops the writer (see Stop).
    ~EditBufferWriter();
    EditBufferWriter(const EditBufferWriter&) = delete;
    EditBufferWriter& operator=(const EditBufferWriter&) = delete;

    /// Queues `write`; false (nothing queued, `done` never called) once the writer is stopped.
    /// The thread starts with the first write.
    bool Queue(Write write);
    /// Drops the writes still waiting (their answers are not given), asks the running transfer
    /// to stop (it ends at its next packet, or at once in a wait for the synthesizer's answer;
    /// a write so cut short is logged and answered Failed, never Written, also when a newer
    /// write had asked it to stop) and joins the thread.
    /// Afterwards nothing is queued any more. Not on the writer's own thread.
    void Stop();
    /// The instance closes: takes no new write, lets the running one and those waiting run, so
    /// that the preset the panel shows last is the one the synthesizer keeps, then stops (Stop).
    /// Waits for them up to `bound`; when it passes (logged), what still waits is dropped and the
    /// running transfer is cut short as by Stop, and the answer is false: it returns within
    /// `bound` and the end of one packet. Not on the writer's own thread; their answers are posted.
    bool Finish(std::chrono::milliseconds bound);
    /// Waits, up to `bound`, until no write waits or runs; false (logged) when the bound passed.
    /// Not on the message thread when the answers are needed (they are posted there).
    bool WaitUntilIdle(std::chrono::milliseconds bound) const;
    /// Keeps `token` until the last write queued has ended (the one waiting last, else the one
    /// whose transfer runs), or until it is dropped: false, and the token is let go at once,
    /// when no write waits and no transfer runs. A write that takes the place of the waiting
    /// one keeps it in its stead, and so does one for which the running one stopped (with the
    /// running one's window: the synthesizer holds nothing newer until that write has ended).
    /// Any thread.
    bool HoldUntilLastWriteEnds(std::shared_ptr<void> token);
    /// Whether a write waits or runs.
    bool IsBusy() const;
    /// Whether the writer has taken a write and its transfer runs (waiting for the transfer lock
    /// included).
    bool IsTransferring() const;
    /// How many writes newer ones took the place of before they ran.
    uint64_t GetSupersededCount() const;
    /// How many running writes newer ones asked to stop between two packets.
    uint64_t GetReplacedCount() const;

private:
    void Run();
    void Answer(std::function<void(Result)> done, Result result) const;

    Poster mPost;
    mutable std::mutex mLock;
    std::condition_variable mWake;          ///< a write was queued, or the writer stops
    mutable std::condition_variable mIdle;  ///< the queue ran empty with nothing running
    std::deque<Write> mQueue;               ///< under mLock
    bool mRunning = false;                  ///< a write runs, its answer included (under mLock)
    bool mTransferring = false;             ///< a write's transfer runs (under mLock)
    /// The running write's window and what was handed to it (its own holds, and those of
    /// HoldUntilLastWriteEnds), let go when its transfer ends, or, when it stopped for a newer
    /// write, taken over by that write (under mLock).
    std::vector<std::shared_ptr<void>> mRunningHolds;
    /// The running write's stop: requested by Stop (at once) and by a newer write that takes its
    /// place (between two packets); seen by its transfer (under mLock).
    std::shared_ptr<TransferStop> mRunningStop;
    bool mRunningReplaceable = false;       ///< under mLock
    bool mRunningReplaced = false;          ///< a newer write asked it to stop (under mLock)
    bool mStopping = false;                 ///< under mLock
    bool mFinishing = false;                ///< no new write is taken (under mLock)
    uint64_t mSuperseded = 0;               ///< under mLock
    uint64_t mReplaced = 0;                 ///< under mLock
    std::thread mThread;                    ///< started by the first Queue, joined by Stop
};
} // namespace Korvane::QuartonyxEditor
