#pragma once
// The process-wide SysEx transfer lock: a recursive lock whose waits end at a bound or when the
// waiting exchange's stop is requested, so that no exchange waits without end for another
// (another plug-in instance's, a memory transfer's) to let the synthesizer go.

#include "sysex/TransferStop.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace Korvane
{
/// Recursive: the thread that holds it takes it again at once (a preset's exchange holds it
/// around its block exchanges, which take it too). Any thread.
class TransferLock
{
public:
    TransferLock() = default;
    TransferLock(const TransferLock&) = delete;
    TransferLock& operator=(const TransferLock&) = delete;

    /// Waits until the lock is the calling thread's, at most `bound`, and ends at once once
    /// `stop` is requested (a null stop never is). True when held: unlock once for each true.
    /// False, logged in category "midi" with `who`, when the bound passed or the stop came
    /// first; nothing is then held.
    bool LockWithin(std::chrono::milliseconds bound, const TransferStop* stop, const std::string& who);
    /// Takes the lock only when it is free or already the caller's.
    bool TryLock();
    /// Lets one hold of the calling thread go. The owner's thread only.
    void Unlock();
    /// Whether the calling thread holds the lock.
    bool IsHeldByThisThread() const;

private:
    mutable std::mutex mLock;
    std::condition_variable mFree;  ///< the lock was let go, or a waiter's stop was requested
    std::thread::id mOwner;         ///< under mLock; none while free
    unsigned mDepth = 0;            ///< under mLock
};

/// One hold of the process's transfer lock for a scope, waited for at most the SysEx settings'
/// `transferLockWaitMs` and ended by `stop` (see TransferLock::LockWithin). What the scope does
/// with the synthesizer it does only when IsHeld: a hold whose holder never asked IsHeld is
/// logged as it ends (category "midi", with `who`), as a result nobody read.
class TransferLockHold
{
public:
    TransferLockHold(const TransferStop* stop, const std::string& who);
    TransferLockHold(std::chrono::milliseconds bound, const TransferStop* stop, const std::string& who);
    ~TransferLockHold();
    TransferLockHold(const TransferLockHold&) = delete;
    TransferLockHold& operator=(const TransferLockHold&) = delete;

    [[nodiscard]] bool IsHeld() const
    {
        mAsked = true;
        return mHeld;
    }
    /// Lets the hold go before the scope ends (once).
    void Release();

private:
    bool mHeld = false;
    mutable bool mAsked = false;
    std::string mWho;
};
} // namespace Korvane
