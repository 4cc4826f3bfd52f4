#pragma once
// The per-slot lock word that keeps the audio thread and the controller apart on an instance.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <utility>

namespace Korvane::WrapperLib
{
/// 0 free, 1 held by the audio thread, 2 held by the controller. The audio thread never waits:
/// it tries once per block and skips the slot. A controller thread that waits counts itself among
/// the word's waiters (the audio thread does not try while any waits) and looks again every
/// millisecond, for a bounded time.
class SlotLockWord
{
public:
    static constexpr int32_t kFree = 0;
    static constexpr int32_t kAudio = 1;
    static constexpr int32_t kController = 2;
    /// How long the controller waits for the word unless told otherwise: many blocks' worth, so
    /// that only a block that does not end meets it.
    static constexpr std::chrono::milliseconds kControllerWait {2000};

    /// Audio thread: one attempt; false when a controller thread waits for or holds the word.
    bool TryTakeForAudio()
    {
        if (mWaiters.load(std::memory_order_acquire) > 0)
            return false;
        int32_t expected = kFree;
        return mWord.compare_exchange_strong(expected, kAudio, std::memory_order_acq_rel);
    }
    /// Audio thread: gives the word back when it holds it.
    void ReleaseFromAudio()
    {
        // Only the audio thread changes a word it holds (the controller waits for kFree): a
        // release store hands it back without a locked exchange.
        if (mWord.load(std::memory_order_relaxed) == kAudio)
            mWord.store(kFree, std::memory_order_release);
    }
    /// Controller: waits until it holds the word (one block at most while the host processes),
    /// at most the word's bound; the audio thread does not try meanwhile. False, with a log line,
    /// when the word is still held at the bound's end (a block that does not end, or a controller
    /// call that holds it already): the caller then leaves what the word guards alone.
    [[nodiscard]] bool TakeForController();
    /// The longest TakeForController waits (kControllerWait unless set). Controller side only.
    void SetControllerWait(std::chrono::milliseconds bound) { mControllerWait = bound; }
    /// Controller: one attempt, never waits; false when a block (or another controller call)
    /// holds the word. A block that starts meanwhile skips the slot.
    bool TryTakeForController()
    {
        int32_t expected = kFree;
        return mWord.compare_exchange_strong(expected, kController, std::memory_order_acq_rel);
    }
    void ReleaseFromController() { mWord.store(kFree, std::memory_order_release); }

    int32_t Get() const { return mWord.load(std::memory_order_acquire); }
    bool IsWaiting() const { return GetWaiters() > 0; }
    /// The controller threads waiting for the word now.
    int32_t GetWaiters() const { return mWaiters.load(std::memory_order_acquire); }
    void ForceFree() { mWord.store(kFree, std::memory_order_release); }

private:
    std::atomic<int32_t> mWord {kFree};
    std::atomic<int32_t> mWaiters {0};
    std::chrono::milliseconds mControllerWait {kControllerWait};
};

/// Holds a slot's lock word for the controller for one body. There is no guard without the word:
/// Run runs the body only once the word is held, and gives the word back when the body ends (or
/// throws). A caller whose change cannot take the word now defers it.
class ScopedControllerSlotLock
{
public:
    /// Controller: waits for the word (TakeForController) and runs `body` holding it. False,
    /// without running it, when the wait ended unmet (logged).
    template <typename Body>
    [[nodiscard]] static bool Run(SlotLockWord& word, Body&& body)
    {
        if (!word.TakeForController())
            return false;
        const ScopedControllerSlotLock hold(word);
        std::forward<Body>(body)();
        return true;
    }
    /// Controller: takes the word only when no block holds it (TryTakeForController), without
    /// waiting, and runs `body` holding it. False, without running it, when a block holds it.
    template <typename Body>
    [[nodiscard]] static bool TryRun(SlotLockWord& word, Body&& body)
    {
        if (!word.TryTakeForController())
            return false;
        const ScopedControllerSlotLock hold(word);
        std::forward<Body>(body)();
        return true;
    }
    ~ScopedControllerSlotLock() { mWord.ReleaseFromController(); }
    ScopedControllerSlotLock(const ScopedControllerSlotLock&) = delete;
    ScopedControllerSlotLock& operator=(const ScopedControllerSlotLock&) = delete;

private:
    explicit ScopedControllerSlotLock(SlotLockWord& word) : mWord(word) {}
    SlotLockWord& mWord;
};
} // namespace Korvane::WrapperLib
