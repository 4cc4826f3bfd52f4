#pragma once
// A request that a running SysEx exchange end early: the owner of a transfer worker asks for it
// as it stops the worker, and the exchange sees it between packets and in its waits for the
// synthesizer's answers, which it leaves at once. A gentler request (one that a newer exchange
// takes the place of this one) ends it between two packets only: the packet on its way is
// acknowledged first, so the synthesizer is left with no answer owed on either side.

#include <atomic>
#include <functional>
#include <list>
#include <mutex>

namespace Korvane
{
/// Once requested, stays requested. Request, RequestBetweenPackets and the questions: any
/// thread. A wait that must end on the request registers a Wake for its duration and tests
/// EndsWaits in its condition.
class TransferStop
{
public:
    TransferStop() = default;
    TransferStop(const TransferStop&) = delete;
    TransferStop& operator=(const TransferStop&) = delete;

    /// Asks the exchanges that see this stop to end; wakes the waits registered. Any thread.
    void Request();
    /// Asks the exchanges that see this stop to end at their next packet boundary: no new packet
    /// or block begins, but a wait for the synthesizer's answer to what was sent runs to its end
    /// (the answer, or its own time-out). Wakes nothing. Request still cuts the waits short.
    void RequestBetweenPackets() { mBetweenPackets.store(true, std::memory_order_release); }
    /// Either request: nothing new begins.
    bool IsRequested() const { return EndsWaits() || mBetweenPackets.load(std::memory_order_acquire); }
    /// Request (not only RequestBetweenPackets): a wait for the synthesizer ends at once.
    bool EndsWaits() const { return mRequested.load(std::memory_order_acquire); }
    /// Noted by an exchange that sees this stop when its wait for the synthesizer's answer
    /// reached the exchange's own bound: the synthesizer left it unanswered, whether or not a
    /// stop was asked meanwhile. Any thread.
    void NoteUnanswered() const { mUnanswered.store(true, std::memory_order_release); }
    bool WasUnanswered() const { return mUnanswered.load(std::memory_order_acquire); }
    /// WasUnanswered, and the note cleared: a stop that serves one transfer after another tells
    /// each transfer's own (taken as one ends, and as the next begins). Any thread.
    bool TakeUnanswered() const { return mUnanswered.exchange(false, std::memory_order_acq_rel); }

    /// Calls `wake` (on the thread that requests the stop) when the stop is requested while it
    /// lives. `wake` must not wait for the registering thread; it typically takes the waiter's
    /// lock and notifies its condition, so that a waiter that tests IsRequested under that lock
    /// misses no request. Make it, and let it go, without holding the lock `wake` takes: the
    /// destructor waits for a `wake` that runs. A null stop registers nothing.
    class Wake
    {
    public:
        Wake(const TransferStop* stop, std::function<void()> wake);
        ~Wake();
        Wake(const Wake&) = delete;
        Wake& operator=(const Wake&) = delete;

    private:
        const TransferStop* mStop;
        std::list<std::function<void()>>::iterator mEntry;
    };

private:
    std::atomic<bool> mRequested {false};
    std::atomic<bool> mBetweenPackets {false};
    mutable std::atomic<bool> mUnanswered {false};
    mutable std::mutex mLock;
    mutable std::list<std::function<void()>> mWakes;  ///< under mLock
};
} // namespace Korvane
