#pragma once
// The hand-over of a slot's processor instances between audio blocks: the message thread asks,
// the audio thread exchanges the instances at a block start and ramps the outgoing one down, and
// the message thread releases what was replaced.

#include "KorvaneProcessor/hosting/PlugInsMixer.h"
#include "KorvaneProcessor/hosting/SlotLockWord.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace Korvane::WrapperLib
{
class ISlotBank;
struct ProcessorSlot;

/// Per slot of the processor manager, three instance entries take part: the main list (the
/// instance that plays), the second list (the outgoing instance during a switch ramp) and the
/// pending list (the standby instance that the next switch makes active). The message thread and
/// the audio thread share only atomic state words and the manager's lock words: the second
/// list's word guards the outgoing entry, the main list's word the processing of a slot.
///
/// A switch goes requested (message thread) -> exchanged (audio thread, ramp running) -> done
/// (audio thread, ramp ended) -> idle (message thread, outgoing instance released). A mute goes
/// requested -> ramping down -> silent and back to playing by a later request.
///
/// The audio side allocates nothing, frees nothing and never waits. The message side never
/// frees an instance that the audio thread may still take: the outgoing one only under the
/// second list's word, the standby one only under the slot's entry guard and while its slot has
/// no switch waiting for the audio thread.
class SlotSwitchOver
{
public:
    static constexpr uint32_t kSlots = 3;
    enum SwitchState : int32_t
    {
        kSwitchIdle = 0,
        kSwitchRequested = 1,
        kSwitchExchanged = 2,
        kSwitchDone = 3
    };
    enum MuteState : int32_t
    {
        kPlaying = 0,
        kMuteRequested = 1,
        kRampingDown = 2,
        kSilent = 3
    };
    /// The record of one slot shared by both threads.
    struct SlotRecord
    {
        std::atomic<uint8_t> mInUse {0};
        /// Whether the slot is in use in the alternate slot records (read by requests made while
        /// the preset loader fills that set).
        std::atomic<uint8_t> mAlternateInUse {0};
        std::atomic<int32_t> mMuteState {kPlaying};
        std::atomic<int32_t> mSwitchState {kSwitchIdle};
        int32_t mPreviousInstrument = 0;
        int32_t mCurrentInstrument = 0;
        int32_t mRequestedInstrument = 0;
    };
    /// Starts (true) or stops (false) the completion timer (every 10 ms, on the message thread).
    using TimerControl = std::function<void(bool run)>;
    /// The longest time a request waits for the audio thread.
    static constexpr std::chrono::microseconds kRequestWait {500000};

    void SetTimerControl(TimerControl control) { mTimerControl = std::move(control); }
    SlotRecord& GetRecord(uint32_t slot) { return mRecords.at(slot); }
    const SlotRecord& GetRecord(uint32_t slot) const { return mRecords.at(slot); }
    /// The layering settings that a switch into switch mode 2 copies into the run state.
    struct LayeringSettings
    {
        std::array<uint8_t, 16> mBlock {};
        int32_t mValue = 0;
    };
    void SetLayeringSettings(const LayeringSettings& settings) { mLayering = settings; }
    /// Whether the completion timer is meant to run.
    bool IsTimerRunning() const { return mTimerRunning; }

    //--- Message thread
    /// Switches the slots in use (all of them, or only `only`) to their instrument of `ids`;
    /// with `alternate` a slot's use is read from the alternate records. While the host
    /// processes (`audioRunning`), the audio thread makes the exchange at its next block start:
    /// the call waits for it at most `wait`, releases what is done and leaves the rest to the
    /// timer. Otherwise the exchange is made here at once (left to the timer for a slot whose
    /// lock words could not be had in time). False when no slot was in use.
    bool Request(ISlotBank& manager, const std::array<int32_t, kSlots>& ids, std::optional<uint32_t> only,
                 bool audioRunning, std::chrono::microseconds wait = kRequestWait, bool alternate = false);
    /// The timer's work: releases the outgoing instance of every slot whose switch is done and
    /// stops the timer when no switch is left waiting or ramping. With the host no longer
    /// processing (`audioRunning` false) nothing would ever serve a waiting switch or end a
    /// ramp: the waiting ones are exchanged here and every switch is completed. A slot whose lock
    /// words could not be had in time keeps its state for the next tick.
    void CompleteSwitches(ISlotBank& manager, bool audioRunning);
    /// Releases the standby instance of every slot, except of a slot whose switch still waits
    /// for the audio thread (that instance is about to become the active one).
    void ReleaseRetiredHandlers(ISlotBank& manager);
    /// Lets `fill` place the instance that the slot's next switch makes active into its standby
    /// entry, away from the audio thread. False (and `fill` not called) while an earlier switch
    /// of the slot still waits for the audio thread, for a slot the manager does not have, or when
    /// the slot's entry guard could not be had in time.
    bool PlaceStandby(ISlotBank& manager, uint32_t slot, const std::function<bool(ProcessorSlot&)>& fill);
    /// Takes (lock) or gives back a slot's processing lock word; slot 0 stands for every slot.
    /// Taking it ends the parameter hold that the slot's last switch left; a word that could not
    /// be had in time (logged) leaves the slot unlocked and its hold as it was.
    void LockSlotProcessing(ISlotBank& manager, bool lock, uint32_t slot);
    /// Asks for a slot's mute ramp (true) or lets the slot play again (false).
    void RequestMute(uint32_t slot, bool mute);
    /// The host deactivated the plug-in: every exchanged switch counts as done, no fade runs; a
    /// switch still waiting for its exchange is left to the next timer tick.
    void Deactivate(SlotRunState& mix);
    /// Tells the audio side that the message thread changed what a block start serves (any
    /// thread). Requests, mutes and deactivation say so themselves.
    void NoteMessageSideWork()
    {
        mMessageSideWork.store(true, std::memory_order_release);
        RaiseWorkNote();
    }
    /// A note that a block start reads before anything of this object (null: none), raised
    /// after this object's own with every note of work; its owner clears it before it goes.
    void SetWorkNote(std::atomic<bool>* note)
    {
        mWorkNote.store(note, std::memory_order_release);
        RaiseWorkNote();
    }
    /// Raises only that note: a block start is to look again at what it copies (a flag changed),
    /// with no work of this object's own.
    void RaiseWorkNote()
    {
        if (std::atomic<bool>* note = mWorkNote.load(std::memory_order_acquire))
            note->store(true, std::memory_order_release);
    }

    //--- Audio thread: what a block start may leave out
    /// Takes the message side's note of work (true when there was one), so that the block that
    /// took it serves what was written before it.
    bool TakeMessageSideWork()
    {
        return mMessageSideWork.load(std::memory_order_acquire) &&
               mMessageSideWork.exchange(false, std::memory_order_acq_rel);
    }
    /// True when the last block start and ramp step left no switch asked for, no mute asked for
    /// and no ramp running: with no message-side work since and no fade of the mixer's, neither
    /// step has anything to do.
    bool IsAtRest() const { return mAtRest; }

    //--- Audio thread
    /// Block start: serves the waiting switches and the mute requests. True when a switch was
    /// served in this block.
    bool ServeBlockStart(ISlotBank& manager, SlotRunState& mix);
    /// After the mixer: advances the ramps by the block's length. When slot 0's ramp ends, its
    /// playing instance is told so with the manager's set-up and its outgoing one without.
    void AdvanceRamps(ISlotBank& manager, SlotRunState& mix, int32_t frames);

private:
    class MessageSideHold;
    void StartTimer();
    void StopTimer();
    /// Exchanges main and second (when the second list's word can be had), then main and
    /// pending. Audio thread, or the message thread while no audio thread runs.
    void ExchangeForSwitch(ISlotBank& manager, uint32_t slot, bool fromAudio);
    /// Releases the outgoing instance of a slot under the second list's lock word; false when
    /// the word could not be had in time (the instance stays).
    static bool ReleaseOutgoing(ISlotBank& manager, uint32_t slot);
    bool AnyPending(std::optional<uint32_t> only, int32_t state) const;
    /// Audio thread: tells slot 0's playing and outgoing instances that the ramp ended, each
    /// only when its lock word can be had at once.
    static void NotifyRampEnded(ISlotBank& manager);

    /// Takes the main list's lock word of every slot that a switch of slot `k` exchanges (all
    /// slots waiting, for slot 0); false (nothing held) when one is busy.
    bool TakeSwitchTargets(ISlotBank& manager, uint32_t k, uint32_t slots, std::array<bool, kSlots>& targets);
    /// Block start: serves slot k's requested switch (false when its targets were not free).
    bool ServeSwitchRequest(ISlotBank& manager, uint32_t k, uint32_t slots, SlotRunState& mix, int32_t mode);
    /// Block start: serves slot s's requested mute.
    void ServeMuteRequest(ISlotBank& manager, uint32_t s, uint32_t slots, SlotRunState& mix);

    /// Set by the message side with every change a block start serves; cleared by the audio side.
    /// First, so that an idle block start reads it in the line of its owner's flags.
    std::atomic<bool> mMessageSideWork {true};
    /// Audio side: what the last ramp step left (see IsAtRest).
    bool mAtRest = false;
    /// The note SetWorkNote gave (null: none); set and cleared on the message thread.
    std::atomic<std::atomic<bool>*> mWorkNote {nullptr};
    std::array<SlotRecord, kSlots> mRecords;
    /// Guards the main and pending entries between the audio side's exchanges and the message
    /// thread (releases, exchanges without an audio thread); the audio side only tries it.
    std::array<SlotLockWord, kSlots> mEntryGuards;
    /// The slots whose main word the message thread holds through LockSlotProcessing.
    std::array<bool, kSlots> mProcessingLocked {};
    LayeringSettings mLayering;
    TimerControl mTimerControl;
    bool mTimerRunning = false;
};
} // namespace Korvane::WrapperLib
