#pragma once
// The per-slot lock word that keeps the audio thread and the controller apart on an instance.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace Korvane::WrapperLib
{
/// 0 free, 1 held by the audio thread, 2 held by the controller. The audio thread never waits:
/// it tries once per block and skips the slot. The controller raises the waiting flag (so the
/// audio thread stops trying) and retries every millisecond.
class SlotLockWord
{
public:
    static constexpr int32_t kFree = 0;
    static constexpr int32_t kAudio = 1;
    static constexpr int32_t kController = 2;

    /// Audio thread: one attempt; false when the controller waits or holds the word.
    bool TryTakeForAudio()
    {
        if (mWaiting.load(std::memory_order_acquire))
            return false;
        int32_t expected = kFree;
        return mWord.compare_exchange_strong(expected, kAudio, std::memory_order_acq_rel);
    }
    /// Audio thread: gives the word back when it holds it.
    void ReleaseFromAudio()
    {
        int32_t expected = kAudio;
        mWord.compare_exchange_strong(expected, kFree, std::memory_order_acq_rel);
    }
    /// Controller: waits until it holds the word (never long: one block at most).
    void TakeForController()
    {
        mWaiting.store(true, std::memory_order_release);
        int32_t expected = kFree;
        while (!mWord.compare_exchange_weak(expected, kController, std::memory_order_acq_rel))
        {
            expected = kFree;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        mWaiting.store(false, std::memory_order_release);
    }
    /// Controller: one attempt, never waits; false when a block (or another controller call)
    /// holds the word. A block that starts meanwhile skips the slot.
    bool TryTakeForController()
    {
        int32_t expected = kFree;
        return mWord.compare_exchange_strong(expected, kController, std::memory_order_acq_rel);
    }
    void ReleaseFromController() { mWord.store(kFree, std::memory_order_release); }

    int32_t Get() const { return mWord.load(std::memory_order_acquire); }
    bool IsWaiting() const { return mWaiting.load(std::memory_order_acquire); }
    void ForceFree() { mWord.store(kFree, std::memory_order_release); }

private:
    std::atomic<int32_t> mWord {kFree};
    std::atomic<bool> mWaiting {false};
};

/// Holds a slot's lock word for the controller for one scope.
class ScopedControllerSlotLock
{
public:
    explicit ScopedControllerSlotLock(SlotLockWord& word) : mWord(word) { mWord.TakeForController(); }
    ~ScopedControllerSlotLock() { mWord.ReleaseFromController(); }
    ScopedControllerSlotLock(const ScopedControllerSlotLock&) = delete;
    ScopedControllerSlotLock& operator=(const ScopedControllerSlotLock&) = delete;

private:
    SlotLockWord& mWord;
};
} // namespace Korvane::WrapperLib
