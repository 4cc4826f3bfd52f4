#include "VST3/slots/SlotSwitchOver.h"
#include "AudioBlockCode.h"

#include "KorvaneProcessor/datamanager/AudioSideWait.h"
#include "KorvaneProcessor/hosting/ISlotBank.h"

#include "CLog.h"

#include <algorithm>
#include <utility>

namespace Korvane::WrapperLib
{
using SlotList = ISlotBank::SlotList;

namespace
{
uint32_t SlotsOf(ISlotBank& manager)
{
    return std::min<uint32_t>(manager.GetSlotCount(), SlotSwitchOver::kSlots);
}

/// Swaps two entries in place: the instances move, nothing is created or destroyed.
void SwapEntries(ProcessorSlot& a, ProcessorSlot& b)
{
    ProcessorSlot held(std::move(a));
    a = std::move(b);
    b = std::move(held);
}
} // namespace

/// The message thread's hold on a slot's entries: the entry guard, and the main list's word
/// (unless the message thread holds that one already through LockSlotProcessing). Held() is
/// false when either could not be taken in time; then neither is held.
class SlotSwitchOver::MessageSideHold
{
public:
    MessageSideHold(SlotSwitchOver& owner, ISlotBank& manager, uint32_t slot)
        : mGuard(owner.mEntryGuards[slot]),
          mMain(owner.mProcessingLocked[slot] ? nullptr : &manager.GetLockWord(SlotList::kMain, slot))
    {
        mHeld = mGuard.TakeForController();
        if (mHeld && mMain != nullptr && !mMain->TakeForController())
        {
            mGuard.ReleaseFromController();
            mHeld = false;
        }
    }
    ~MessageSideHold()
    {
        if (!mHeld)
            return;
        if (mMain != nullptr)
            mMain->ReleaseFromController();
        mGuard.ReleaseFromController();
    }
    MessageSideHold(const MessageSideHold&) = delete;
    MessageSideHold& operator=(const MessageSideHold&) = delete;
    bool Held() const { return mHeld; }

private:
    SlotLockWord& mGuard;
    SlotLockWord* mMain;
    bool mHeld = false;
};

void SlotSwitchOver::StartTimer()
{
    mTimerRunning = true;
    if (mTimerControl)
        mTimerControl(true);
}

void SlotSwitchOver::StopTimer()
{
    mTimerRunning = false;
    if (mTimerControl)
        mTimerControl(false);
}

bool SlotSwitchOver::AnyPending(std::optional<uint32_t> only, int32_t state) const
{
    for (uint32_t s = 0; s < kSlots; ++s)
        if ((!only || *only == s) && mRecords[s].mSwitchState.load() == state)
            return true;
    return false;
}

void SlotSwitchOver::ExchangeForSwitch(ISlotBank& manager, uint32_t slot, bool fromAudio)
{
    SlotRecord& record = mRecords[slot];
    SlotLockWord& word = manager.GetLockWord(SlotList::kSecond, slot);
    bool took = false;
    bool held = word.Get() == SlotLockWord::kAudio && fromAudio;
    if (!held)
    {
        // A word not taken leaves the outgoing entry where it is: the playing instance goes to
        // the standby entry instead, released later under the slot's entry guard.
        took = fromAudio ? word.TryTakeForAudio() : word.TakeForController();
    }
    if (held || took)
    {
        SwapEntries(manager.GetSlot(SlotList::kMain, slot), manager.GetSlot(SlotList::kSecond, slot));
        // The values queued for the slot were meant for the instance that just left: none goes
        // to the new one before the preset manager has locked the slot and sent its own.
        manager.SetParamHold(slot, true);
        record.mPreviousInstrument = record.mCurrentInstrument;
        if (took)
        {
            if (fromAudio)
                word.ReleaseFromAudio();
            else
                word.ReleaseFromController();
        }
    }
    SwapEntries(manager.GetSlot(SlotList::kMain, slot), manager.GetPendingSlot(slot));
    record.mCurrentInstrument = record.mRequestedInstrument;
}

bool SlotSwitchOver::ReleaseOutgoing(ISlotBank& manager, uint32_t slot)
{
    ProcessorSlot& outgoing = manager.GetSlot(SlotList::kSecond, slot);
    if (outgoing.mHandler == nullptr)
        return true;
    return ScopedControllerSlotLock::Run(manager.GetLockWord(SlotList::kSecond, slot), [&] { outgoing.Reset(); });
}

bool SlotSwitchOver::Request(ISlotBank& manager, const std::array<int32_t, kSlots>& ids,
                             std::optional<uint32_t> only, bool audioRunning, std::chrono::microseconds wait,
                             bool alternate)
{
    const uint32_t slots = SlotsOf(manager);
    bool any = false;
    auto inUse = [&](uint32_t s) {
        return (alternate ? mRecords[s].mAlternateInUse : mRecords[s].mInUse).load() != 0;
    };
    if (!audioRunning)
    {
        // No audio thread: the exchange is made here, under the lock words the mixer would take.
        for (uint32_t s = 0; s < slots; ++s)
        {
            if ((only && *only != s) || !inUse(s))
                continue;
            any = true;
            mRecords[s].mRequestedInstrument = ids[s];
            MessageSideHold hold(*this, manager, s);
            if (!hold.Held())
            {
                // A block that does not end holds the slot: the switch stays asked for, and the
                // timer makes it once the slot is free.
                mRecords[s].mSwitchState.exchange(kSwitchRequested);
                NoteMessageSideWork();
                StartTimer();
                continue;
            }
            ExchangeForSwitch(manager, s, false);
            // Nothing plays the outgoing instance without an audio thread; one that cannot be
            // released now is left to the timer.
            if (!ReleaseOutgoing(manager, s))
            {
                mRecords[s].mSwitchState.exchange(kSwitchDone);
                StartTimer();
            }
        }
        return any;
    }
    for (uint32_t s = 0; s < kSlots; ++s)
    {
        if ((only && *only != s) || !inUse(s))
            continue;
        any = true;
        mRecords[s].mRequestedInstrument = ids[s];
        mRecords[s].mSwitchState.exchange(kSwitchRequested);
    }
    if (!any)
        return false;
    NoteMessageSideWork();
    StartTimer();
    if (!WaitForAudioSide([&] { return !AnyPending(only, kSwitchRequested); }, wait))
        KLOG("process", kLogNotice, "No block start took the switch within ",
             std::chrono::duration_cast<std::chrono::milliseconds>(wait).count(),
             " ms: the timer finishes it later");
    CompleteSwitches(manager, true);
    return true;
}

void SlotSwitchOver::CompleteSwitches(ISlotBank& manager, bool audioRunning)
{
    const uint32_t slots = SlotsOf(manager);
    if (!audioRunning)
    {
        // The host stopped processing: no block start will serve a waiting switch and no ramp
        // will end. The waiting ones are exchanged here; every switch is then done.
        for (uint32_t s = 0; s < slots; ++s)
        {
            const int32_t state = mRecords[s].mSwitchState.load();
            if (state == kSwitchRequested)
            {
                MessageSideHold hold(*this, manager, s);
                if (!hold.Held())
                    continue; // still asked for: a later tick makes it
                ExchangeForSwitch(manager, s, false);
            }
            if (state == kSwitchRequested || state == kSwitchExchanged)
                mRecords[s].mSwitchState.exchange(kSwitchDone);
        }
    }
    // An outgoing instance whose word could not be taken stays done: a later tick releases it.
    for (uint32_t s = 0; s < slots; ++s)
        if (mRecords[s].mSwitchState.load() == kSwitchDone && ReleaseOutgoing(manager, s))
            mRecords[s].mSwitchState.exchange(kSwitchIdle);
    // A ramp may end between the release above and this check: a switch done meanwhile keeps
    // the timer for one more tick, which releases its outgoing instance.
    if (!AnyPending(std::nullopt, kSwitchRequested) && !AnyPending(std::nullopt, kSwitchExchanged) &&
        !AnyPending(std::nullopt, kSwitchDone))
        StopTimer();
}

void SlotSwitchOver::ReleaseRetiredHandlers(ISlotBank& manager)
{
    const uint32_t slots = SlotsOf(manager);
    for (uint32_t s = 0; s < slots; ++s)
    {
        // Only the message thread asks for a switch, so a slot seen without a waiting switch
        // keeps its standby entry away from the audio thread until the next request.
        if (mRecords[s].mSwitchState.load() == kSwitchRequested)
            continue;
        ProcessorSlot& standby = manager.GetPendingSlot(s);
        if (standby.mHandler == nullptr)
            continue;
        // The audio thread exchanges a standby entry only while it holds the slot's entry guard;
        // an entry whose guard could not be taken is released by a later call.
        (void)ScopedControllerSlotLock::Run(mEntryGuards[s], [&] { standby.Reset(); });
    }
}

bool SlotSwitchOver::PlaceStandby(ISlotBank& manager, uint32_t slot,
                                  const std::function<bool(ProcessorSlot&)>& fill)
{
    if (slot >= SlotsOf(manager) || mRecords[slot].mSwitchState.load() == kSwitchRequested)
        return false;
    bool filled = false;
    return ScopedControllerSlotLock::Run(mEntryGuards[slot], [&] { filled = fill(manager.GetPendingSlot(slot)); })
           && filled;
}

void SlotSwitchOver::LockSlotProcessing(ISlotBank& manager, bool lock, uint32_t slot)
{
    const uint32_t slots = SlotsOf(manager);
    if (slot >= slots)
        return;
    const uint32_t last = slot == 0 ? slots : slot + 1;
    for (uint32_t s = slot; s < last; ++s)
    {
        SlotLockWord& word = manager.GetLockWord(SlotList::kMain, s);
        if (lock == mProcessingLocked[s])
            continue; // the word is the message thread's already (or not at all)
        if (lock)
        {
            // The mixer keeps its hands off the slot's values while the word is awaited; once it
            // is held, the values the caller sends are the new instance's own. A word not taken
            // in time leaves the slot's values as they were held, and the slot unlocked.
            const bool held = manager.IsParamHeld(s);
            manager.SetParamHold(s, true);
            if (!word.TakeForController())
            {
                manager.SetParamHold(s, held);
                continue;
            }
            manager.SetParamHold(s, false);
        }
        else
            word.ReleaseFromController();
        mProcessingLocked[s] = lock;
    }
}

void SlotSwitchOver::RequestMute(uint32_t slot, bool mute)
{
    if (slot < kSlots)
    {
        mRecords[slot].mMuteState.exchange(mute ? kMuteRequested : kPlaying);
        NoteMessageSideWork();
    }
}

void SlotSwitchOver::Deactivate(SlotRunState& mix)
{
    for (uint32_t s = 0; s < kSlots; ++s)
    {
        // A switch not yet exchanged stays asked for: without an audio thread the next timer tick
        // makes it on the message thread, so the slot still gets its new instance.
        int32_t state = mRecords[s].mSwitchState.load();
        while (state != kSwitchRequested && !mRecords[s].mSwitchState.compare_exchange_weak(state, kSwitchDone))
        {
        }
        mRecords[s].mMuteState.exchange(kPlaying);
        mix.mRunState[s] = 0;
        mix.mFadeState[s] = 0;
    }
    NoteMessageSideWork();
}

bool SlotSwitchOver::TakeSwitchTargets(ISlotBank& manager, uint32_t k, uint32_t slots,
                                       std::array<bool, kSlots>& targets)
{
    targets.fill(false);
    for (uint32_t t = 0; t < slots; ++t)
        targets[t] = t == k || (k == 0 && mRecords[t].mSwitchState.load() == kSwitchRequested);
    for (uint32_t t = 0; t < slots; ++t)
    {
        if (!targets[t] || mEntryGuards[t].TryTakeForAudio())
            continue;
        // The message thread works on this slot's entries: the switch waits for a later block.
        for (uint32_t u = 0; u < t; ++u)
            if (targets[u])
                mEntryGuards[u].ReleaseFromAudio();
        return false;
    }
    return true;
}

bool SlotSwitchOver::ServeSwitchRequest(ISlotBank& manager, uint32_t k, uint32_t slots, SlotRunState& mix,
                                        int32_t mode)
{
    std::array<bool, kSlots> targets {};
    if (!TakeSwitchTargets(manager, k, slots, targets))
        return false;
    const bool rampFree = mix.mRunState[k] == 0;
    for (uint32_t t = 0; t < slots; ++t)
    {
        if (!targets[t])
            continue;
        if (rampFree)
            ExchangeForSwitch(manager, t, true);
        else
        {
            SwapEntries(manager.GetSlot(SlotList::kMain, t), manager.GetPendingSlot(t));
            mRecords[t].mCurrentInstrument = mRecords[t].mRequestedInstrument;
        }
        mEntryGuards[t].ReleaseFromAudio();
    }
    if (mode == 3)
    {
        int32_t previous = 0, current = 0;
        for (const SlotRecord& r : mRecords)
        {
            previous += r.mPreviousInstrument != 0 ? 1 : 0;
            current += r.mCurrentInstrument != 0 ? 1 : 0;
        }
        mix.mSwitchMode = previous < 3 && current < 3 ? 2 : 1;
    }
    else
        mix.mSwitchMode = mode;
    for (uint32_t t = 0; t < slots; ++t)
        if (t == k || k == 0)
        {
            mRecords[t].mSwitchState.exchange(kSwitchExchanged);
            mix.mRunState[t] = 1;
        }
    // The outgoing instance ramps down from here, notes or not (the mixer starts its own
    // ramps only around notes, and a switch without one would never end): fast, or slow
    // when both instances layer.
    for (uint32_t t = 0; t < slots; ++t)
        if (targets[t] && mix.mFadeState[t] == 0)
        {
            mix.mFadeGain[t] = 1.0f;
            mix.mFadeState[t] = mix.mSwitchMode == 2 ? 2 : 1;
            mRecords[t].mMuteState.exchange(kRampingDown);
        }
    if (mix.mSwitchMode == 2)
    {
        mix.mLayeringSettings = mLayering.mBlock;
        mix.mLayeringValue = mLayering.mValue;
    }
    return true;
}

void SlotSwitchOver::ServeMuteRequest(ISlotBank& manager, uint32_t s, uint32_t slots, SlotRunState& mix)
{
    SlotRecord& record = mRecords[s];
    if (mix.mSwitchMode == 0 || mix.mRunState[s] != 1)
        record.mMuteState.exchange(kRampingDown);
    else
    {
        // A slot in the middle of a switch ramp plays its standby entry at once (for slot
        // 0, every slot does).
        std::array<bool, kSlots> targets {};
        targets.fill(false);
        const uint32_t last = s == 0 ? slots : s + 1;
        bool taken = true;
        for (uint32_t t = s; t < last && taken; ++t)
        {
            taken = mEntryGuards[t].TryTakeForAudio();
            targets[t] = taken;
        }
        if (taken)
            for (uint32_t t = s; t < last; ++t)
            {
                mRecords[t].mMuteState.exchange(kPlaying);
                SwapEntries(manager.GetSlot(SlotList::kMain, t), manager.GetPendingSlot(t));
            }
        for (uint32_t t = s; t < last; ++t)
            if (targets[t])
                mEntryGuards[t].ReleaseFromAudio();
    }
}

QNX_AUDIO_BLOCK_REST
bool SlotSwitchOver::ServeBlockStart(ISlotBank& manager, SlotRunState& mix)
{
    const uint32_t slots = SlotsOf(manager);
    bool served = false;
    const int32_t mode = manager.GetTransitionKind();
    if (mode == 0)
        mix.mSwitchMode = 0; // switches wait while the manager holds them back
    else
    {
        for (uint32_t k = 0; k < slots; ++k)
        {
            if (mRecords[k].mSwitchState.load() != kSwitchRequested)
                continue;
            served = ServeSwitchRequest(manager, k, slots, mix, mode) || served;
        }
    }

    for (uint32_t s = 0; s < slots; ++s)
    {
        SlotRecord& record = mRecords[s];
        if (record.mMuteState.load() == kMuteRequested)
            ServeMuteRequest(manager, s, slots, mix);
        const int32_t mute = record.mMuteState.load();
        if (mute == kRampingDown && mix.mFadeState[s] == 0)
        {
            mix.mFadeGain[s] = 1.0f;
            mix.mFadeState[s] = 1;
        }
        else if (mute == kPlaying)
            mix.mFadeState[s] = 0;
    }
    return served;
}

void SlotSwitchOver::NotifyRampEnded(ISlotBank& manager)
{
    SlotLockWord& mainWord = manager.GetLockWord(SlotList::kMain, 0);
    if (mainWord.TryTakeForAudio())
    {
        if (PlugInHandler* playing = manager.GetSlot(SlotList::kMain, 0).mHandler.get())
            playing->OnRampEnded(&manager.GetProcessSetup());
        mainWord.ReleaseFromAudio();
    }
    SlotLockWord& secondWord = manager.GetLockWord(SlotList::kSecond, 0);
    if (secondWord.TryTakeForAudio())
    {
        if (PlugInHandler* outgoing = manager.GetSlot(SlotList::kSecond, 0).mHandler.get())
            outgoing->OnRampEnded(nullptr);
        secondWord.ReleaseFromAudio();
    }
}

QNX_AUDIO_BLOCK_REST
void SlotSwitchOver::AdvanceRamps(ISlotBank& manager, SlotRunState& mix, int32_t frames)
{
    const uint32_t slots = SlotsOf(manager);
    for (uint32_t s = 0; s < slots; ++s)
    {
        SlotRecord& record = mRecords[s];
        if (record.mMuteState.load() != kRampingDown && mix.mFadeState[s] != 0)
            record.mMuteState.exchange(kRampingDown);
        if (record.mMuteState.load() != kRampingDown)
            continue;
        const float step = mix.mFadeStep[mix.mFadeState[s] == 1 ? 0 : 1];
        mix.mFadeGain[s] = std::max(mix.mFadeGain[s] - step * static_cast<float>(frames), 0.0f);
        if (mix.mFadeGain[s] != 0.0f)
            continue;
        record.mMuteState.exchange(kSilent);
        if (mix.mSwitchMode == 0)
            continue;
        if (s != 0)
        {
            mix.mRunState[s] = 0;
            mix.mFadeState[s] = 0;
            if (record.mSwitchState.load() != kSwitchRequested && mRecords[0].mSwitchState.load() != kSwitchRequested)
                record.mSwitchState.exchange(kSwitchDone);
            continue;
        }
        const int32_t noted = record.mSwitchState.load();
        NotifyRampEnded(manager);
        for (uint32_t t = 0; t < kSlots; ++t)
        {
            mix.mRunState[t] = 0;
            mix.mFadeState[t] = 0;
        }
        if (noted != kSwitchRequested)
            for (uint32_t t = 0; t < slots; ++t)
                mRecords[t].mSwitchState.exchange(kSwitchDone);
    }
    bool rest = true;
    for (uint32_t s = 0; s < kSlots; ++s)
    {
        const int32_t mute = mRecords[s].mMuteState.load();
        rest = rest && mRecords[s].mSwitchState.load() != kSwitchRequested && mute != kMuteRequested &&
               mute != kRampingDown && mix.mFadeState[s] == 0;
    }
    mAtRest = rest;
}
} // namespace Korvane::WrapperLib
