#pragma once
// A lock whose wait ends at a bound on the steady clock, built of a plain mutex and a condition
// variable.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace Korvane::WrapperLib
{
/// Meets std::timed_mutex's interface for std::unique_lock (lock, try_lock, try_lock_for, unlock)
/// with every step a synchronisation ThreadSanitizer sees: std::timed_mutex's timed wait goes
/// through pthread_mutex_clocklock, which GCC 12's ThreadSanitizer runtime does not intercept, so
/// that it sees neither the lock taken there nor what the lock orders, and reports both as faults.
/// The holder is whoever took it: unlock is called by that thread only. Any thread.
class TimedLock
{
public:
    TimedLock() = default;
    TimedLock(const TimedLock&) = delete;
    TimedLock& operator=(const TimedLock&) = delete;

    void lock()
    {
        std::unique_lock<std::mutex> state(mState);
        mReleased.wait(state, [this] { return !mHeld; });
        mHeld = true;
    }
    bool try_lock()
    {
        std::lock_guard<std::mutex> state(mState);
        if (mHeld)
            return false;
        mHeld = true;
        return true;
    }
    /// Waits at most `bound` (steady clock) for the holder's release; false when it stays held.
    template <class Rep, class Period>
    bool try_lock_for(const std::chrono::duration<Rep, Period>& bound)
    {
        std::unique_lock<std::mutex> state(mState);
        if (!mReleased.wait_for(state, bound, [this] { return !mHeld; }))
            return false;
        mHeld = true;
        return true;
    }
    void unlock()
    {
        {
            std::lock_guard<std::mutex> state(mState);
            mHeld = false;
        }
        mReleased.notify_one();
    }

private:
    std::mutex mState;
    std::condition_variable mReleased;
    bool mHeld = false;
};
} // namespace Korvane::WrapperLib
