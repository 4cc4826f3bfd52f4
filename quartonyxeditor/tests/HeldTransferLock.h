#pragma once
// Test helper: another thread holds the process-wide transfer lock, as a memory transfer holds
// it for a whole program (or another instance's exchange holds it), until released or for
// `longest` (10 s unless told), when the code under test waits for it.

#include <sysex/HWHandler.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

class HeldTransferLock
{
public:
    /// Returns once the other thread holds the lock (Held() false when it did not get it).
    explicit HeldTransferLock(std::chrono::seconds longest = std::chrono::seconds(10))
    {
        std::promise<void> held;
        auto taken = held.get_future();
        std::shared_future<void> release = mRelease.get_future().share();
        mHolder = std::thread([this, longest, release, held = std::move(held)]() mutable {
            const Korvane::TransferLockHold lock(std::chrono::seconds(10), nullptr, "the test's holder");
            if (!lock.IsHeld())
                return;
            held.set_value();
            release.wait_for(longest);
            mReleased = true;
        });
        mHeld = taken.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    }
    ~HeldTransferLock() { Release(); }
    HeldTransferLock(const HeldTransferLock&) = delete;
    HeldTransferLock& operator=(const HeldTransferLock&) = delete;

    bool Held() const { return mHeld; }
    /// Whether the lock was let go already (by its bound: the caller waited for it).
    bool Released() const { return mReleased; }
    /// Lets the lock go and waits for the holder to end.
    void Release()
    {
        if (!mHolder.joinable())
            return;
        mRelease.set_value();
        mHolder.join();
    }

private:
    std::promise<void> mRelease;
    std::thread mHolder;
    bool mHeld = false;
    std::atomic<bool> mReleased {false};
};
