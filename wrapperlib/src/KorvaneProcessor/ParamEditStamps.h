#pragma once
// The controller's edits of parameter values, numbered, and the processors' acknowledgement of
// each: a value read back from a processor is taken only once the processor has applied the
// controller's latest edit of its parameter.

#include "Params/InternalParamIds.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace Korvane::WrapperLib
{
/// The edit model between the controller and the processors of one instance.
///
/// - Each edit the controller sends to a processor takes the next number of one sequence
///   (NoteEdit) and carries it to the processor through the slot's queue, in the queued entry:
///   it is acknowledged once the processor has been handed it, after the output of the block
///   that took it and only when no rebufferizer still holds it for a later block (or at once,
///   when the controller hands it over directly). An edit the controller performs on a host
///   parameter goes that way too, so that the processor has it whether and whenever the host
///   hands it on; the host's points of the parameter, its copy of the edit among them, are the
///   host's word and are applied as they come (see ProcessDataManager::PushPerformedEdit).
/// - The host's own edit of one of its parameters, which only the host hands to the processor,
///   is announced with its number (ExpectHostHandOver) and paired with one hand-over of the
///   parameter by the host (NoteHostHandOver, after the output of the block the host handed it
///   in), in their order: the hand-over that follows the announcement, or the one that came
///   before it and no announcement took yet (a host may hand the processor its change before it
///   tells the controller). Edits told one after the other are paired with as many hand-overs,
///   the oldest first, and the latest is acknowledged with the last of them, whatever the
///   values: a host that edits a parameter back and forth (A, B, A) and hands its values on
///   afterwards has the last edit acknowledged once A is in, never by an older hand-over of A
///   while the processor holds B. A host that hands on fewer values than it told (coalesced)
///   leaves the read-backs of the parameter held until its next hand-over or the controller's
///   next edit of it (ForgetHostEdits: the host's edits that wait give way to it, and the
///   pairing starts afresh): held, they never set the parameter back. The host telling the controller
///   a value it holds already (the copy of a performed edit, which the queues carry) takes the
///   hand-over that came before it, if one waits, and nothing else.
/// - The processor side keeps, per parameter, the number of the last edit it has applied
///   (Applied), and every value it reads back (output events, output data, engine values)
///   carries the number its parameter had when the value was produced.
/// - The message thread drops a read-back value whose number is older than the parameter's latest
///   edit (IsSuperseded): the processor produced it before it had that edit, so it would undo the
///   edit. This holds whatever the number of blocks between the edit and its application, and
///   whatever the host does between blocks (late hand-over, calls without frames). The read-backs
///   of an edit not acknowledged wait for its acknowledgement or a newer edit of the parameter,
///   never for a time: each edit the queues carry is acknowledged once a block or the message
///   thread hands it over (or at once when it cannot be queued), and each edit of the host's by
///   the host's hand-over it is paired with.
///
/// - Every value read back also carries the processors' output count at the time it was
///   produced (AdvanceOutputCount, OutputCount): a block's output, and a read of the engine
///   values after it, count after every output before them. The message thread takes a
///   parameter's values in that order only (TakeInOutputOrder): a value produced before the one
///   it took last is dropped. A read of the engine values and a block's output reach it by two
///   roads, and a read made before a block may be delivered after that block's output; the
///   processor may have derived the block's value from an edit of another parameter (a layer
///   value from the host's edit of a current value), which no edit number of this parameter
///   tells.
///
/// - A controller the host maps to a parameter (a keyboard's knob) reaches the processor in the
///   host's block and the controller as the host's change of the same helper, in either order:
///   the processor's value read back may come first. The processor notes each value it took from
///   the host's controller (NoteHostControllerValue), and the read-back of that value is taken as
///   the host's MIDI edit itself (TakeHostControllerValue), whichever road brings it first: the
///   edit is one undo step from the value before it, and marks the preset modified.
///
/// Edits not sent to a processor take no number and hold nothing back. Threads: NoteEdit and
/// IsSuperseded on controller threads (the lock below, never taken on the audio side); the
/// acknowledgement table is lock-free and read and written from any thread.
class ParamEditStamps
{
public:
    /// Parameters tracked per slot and kind (host, internal); an id beyond it is never held back.
    static constexpr uint32_t kIndexCapacity = 8192;

    ParamEditStamps() : mAcks(std::make_unique<Entry[]>(kSlotCount * 2 * kIndexCapacity)) {}

    /// Controller threads: the controller sends a new value of the parameter to a processor.
    /// Returns the edit's number (never 0).
    uint32_t NoteEdit(uint32_t paramId)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        const uint32_t edit = ++mSequence;
        if (Find(paramId) != nullptr)
            mLastEdits[paramId] = edit;
        return edit;
    }

    /// Message thread: true when the value of `paramId` read back with number `applied` was
    /// produced before the processor applied the controller's latest edit of the parameter: it is
    /// older than what the processor holds, or holds once it has the edit, however late it is
    /// delivered. A value produced with the latest edit is taken.
    bool IsSuperseded(uint32_t paramId, uint32_t applied) const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto found = mLastEdits.find(paramId);
        return found != mLastEdits.end() && found->second > applied;
    }

    /// Controller threads: the host has its own edit `edit` of `paramId` and hands the processor
    /// its value itself. Paired with the host's hand-over of the parameter that no announcement
    /// took yet, the edit is acknowledged now; otherwise it waits for the hand-overs of the
    /// edits announced before it and for its own. `edit` 0: the host told a value the controller
    /// held already (its copy of a performed edit), no edit: it takes a hand-over that waits, and
    /// nothing else. Lock-free.
    void ExpectHostHandOver(uint32_t paramId, uint32_t edit)
    {
        Entry* entry = Find(paramId);
        if (entry == nullptr)
            return;
        uint64_t turn = entry->mHostTurn.load();
        uint64_t next = 0;
        do
        {
            if ((turn & kHandOverUntaken) != 0)
                next = turn & ~kHandOverUntaken; // nothing waits any more
            else if (edit == 0)
                return;
            else
                next = Turn(edit, std::min<uint64_t>(Waiting(turn) + 1, kMaxWaiting));
        } while (!entry->mHostTurn.compare_exchange_weak(turn, next));
        if ((turn & kHandOverUntaken) != 0 && edit != 0)
            Acknowledge(paramId, edit);
    }

    /// Controller threads: the controller sends its own edit of `paramId` to the processor: the
    /// host's edits that wait for their hand-overs give way to it (the read-backs wait for the
    /// newer edit), and the host's next edit is paired afresh. Lock-free.
    void ForgetHostEdits(uint32_t paramId)
    {
        if (Entry* entry = Find(paramId))
            entry->mHostTurn.store(kNothingWaits);
    }

    /// Any thread: the processor has applied edit `edit` of `paramId` (an older number changes nothing).
    void Acknowledge(uint32_t paramId, uint32_t edit)
    {
        Entry* entry = Find(paramId);
        if (entry == nullptr)
            return;
        uint32_t current = entry->mApplied.load(std::memory_order_relaxed);
        while (current < edit && !entry->mApplied.compare_exchange_weak(current, edit, std::memory_order_release,
                                                                         std::memory_order_relaxed))
        {
        }
    }

    /// Audio side: the processor has been handed the host's point(s) of `paramId` in a block
    /// (called once per parameter and block, after its output). It is the hand-over of the
    /// oldest announced edit that waits; with the last of them in, the latest edit is
    /// acknowledged. With none waiting, the hand-over waits for the announcement of the edit it
    /// carries (one at most: a host hands a parameter more often than it tells its changes).
    /// Lock-free.
    void NoteHostHandOver(uint32_t paramId)
    {
        Entry* entry = Find(paramId);
        if (entry == nullptr)
            return;
        uint64_t turn = entry->mHostTurn.load();
        uint64_t next = 0;
        do
            next = Waiting(turn) != 0 ? turn - kOneWaiting : (turn | kHandOverUntaken);
        while (!entry->mHostTurn.compare_exchange_weak(turn, next));
        if (Waiting(turn) == 1)
            Acknowledge(paramId, static_cast<uint32_t>(turn >> 32));
    }

    /// Audio side: the processor took `value` for `paramId` from a controller the host maps to it.
    /// Only the latest such value of a parameter is kept. Lock-free.
    void NoteHostControllerValue(uint32_t paramId, float value)
    {
        if (Entry* entry = Find(paramId))
            entry->mHostController.store(kHanded | Bits(value), std::memory_order_release);
    }

    /// Message thread: true when `value`, read back for `paramId`, is the value the processor
    /// took last from the host's controller; the note is then used up. False for any other value
    /// (the synthesizer's own change, a value derived from another parameter).
    bool TakeHostControllerValue(uint32_t paramId, float value)
    {
        Entry* entry = Find(paramId);
        if (entry == nullptr)
            return false;
        uint64_t noted = kHanded | Bits(value);
        return entry->mHostController.compare_exchange_strong(noted, 0, std::memory_order_acq_rel);
    }

    /// Audio side (or the message thread while no block runs): the processors hand out their
    /// output once more; returns the new count. Lock-free.
    uint32_t AdvanceOutputCount() { return mOutputCount.fetch_add(1, std::memory_order_acq_rel) + 1; }
    /// Any thread: the processors' output count now, which a value read back carries. Lock-free.
    uint32_t OutputCount() const { return mOutputCount.load(std::memory_order_acquire); }

    /// Message thread: true when the value of `paramId` produced at output count `produced` is
    /// no older than the last value of it taken, which it then becomes; false for an older value,
    /// which would set the parameter back. Counts compare across a wrap of the counter.
    bool TakeInOutputOrder(uint32_t paramId, uint32_t produced)
    {
        Entry* entry = Find(paramId);
        if (entry == nullptr)
            return true;
        if (entry->mTaken != 0 && static_cast<int32_t>(produced - static_cast<uint32_t>(entry->mTaken)) < 0)
            return false;
        entry->mTaken = kTakenFlag | produced;
        return true;
    }

    /// Any thread: the number of the last edit of `paramId` the processor has applied (0 before
    /// any). Lock-free: what the audio side stamps its read-back values with.
    uint32_t Applied(uint32_t paramId) const
    {
        const Entry* entry = const_cast<ParamEditStamps*>(this)->Find(paramId);
        return entry != nullptr ? entry->mApplied.load(std::memory_order_acquire) : 0;
    }

private:
    struct Entry
    {
        std::atomic<uint32_t> mApplied {0};
        /// The pairing of the host's edits with its hand-overs (see kHandOverUntaken).
        std::atomic<uint64_t> mHostTurn {0};
        std::atomic<uint64_t> mHostController {0}; ///< kHanded | the bits of the host controller's latest value
        uint64_t mTaken = 0; ///< kTakenFlag | the output count of the value taken last (message thread)
    };
    static constexpr uint64_t kTakenFlag = uint64_t {1} << 32;
    static constexpr uint64_t kHanded = uint64_t {1} << 32;
    /// mHostTurn: the latest announced edit (upper half), the announced edits waiting for their
    /// hand-over (kWaitingMask) and kHandOverUntaken; never waiting edits and an untaken
    /// hand-over at once.
    static constexpr uint64_t kNothingWaits = 0;
    static constexpr uint64_t kHandOverUntaken = 1;
    static constexpr uint64_t kOneWaiting = 2;
    static constexpr uint64_t kWaitingMask = 0xFFFEu;
    static constexpr uint64_t kMaxWaiting = kWaitingMask / kOneWaiting;
    static uint64_t Waiting(uint64_t turn) { return (turn & kWaitingMask) / kOneWaiting; }
    static uint64_t Turn(uint32_t edit, uint64_t waiting)
    {
        return (static_cast<uint64_t>(edit) << 32) | (waiting * kOneWaiting);
    }
    Entry* Find(uint32_t paramId)
    {
        const uint32_t slot = InternalParamIds::GetSlot(paramId);
        const uint32_t index = InternalParamIds::GetIndexInSlot(paramId);
        if (slot >= kSlotCount || index >= kIndexCapacity)
            return nullptr;
        const uint32_t kind = InternalParamIds::IsInternalParam(paramId) ? 1 : 0;
        return &mAcks[(slot * 2 + kind) * kIndexCapacity + index];
    }
    static uint32_t Bits(float value)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        return bits;
    }

    mutable std::mutex mMutex; ///< guards mSequence and mLastEdits
    uint32_t mSequence = 0;
    std::unordered_map<uint32_t, uint32_t> mLastEdits; ///< the number of each parameter's latest edit
    std::unique_ptr<Entry[]> mAcks;
    std::atomic<uint32_t> mOutputCount {0};
};
} // namespace Korvane::WrapperLib
