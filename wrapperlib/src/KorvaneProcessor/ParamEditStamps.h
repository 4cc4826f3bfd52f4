#pragma once
// The controller's edits of parameter values, numbered, and the processors' acknowledgement of
// each: a value read back from a processor is taken only once the processor has applied the
// controller's latest edit of its parameter.

#include "CLog.h"
#include "Params/InternalParamIds.h"

#include <atomic>
#include <chrono>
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
///   when the controller hands it over directly). An edit the controller performs on a host parameter
///   goes that way too, whatever the host does with its own copy (see ProcessDataManager::
///   PushPerformedEdit). The host's own edit of one
///   of its parameters, which only the host hands to the processor, is announced with its
///   number (ExpectHostValue) and acknowledged when the host hands the processor that value, or
///   at once when the host's latest hand-over of the parameter was that value already (a host
///   may hand the processor its change before it tells the controller).
/// - The processor side keeps, per parameter, the number of the last edit it has applied
///   (Applied), and every value it reads back (output events, output data, engine values)
///   carries the number its parameter had when the value was produced.
/// - The message thread drops a read-back value whose number is older than the parameter's latest
///   edit (IsSuperseded): the processor produced it before it had that edit, so it would undo the
///   edit. This holds whatever the number of blocks between the edit and its application, and
///   whatever the host does between blocks (late hand-over, calls without frames).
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
    using Clock = std::chrono::steady_clock;
    /// How long read-backs of a parameter wait, by default, for the processor's acknowledgement
    /// of its latest edit.
    static constexpr std::chrono::milliseconds kAcknowledgementWait {2000};

    /// `acknowledgementWait`: how long read-backs of a parameter wait for the processor's
    /// acknowledgement of its latest edit before they are taken again.
    explicit ParamEditStamps(std::chrono::milliseconds acknowledgementWait = kAcknowledgementWait)
        : mAcknowledgementWait(acknowledgementWait), mAcks(std::make_unique<Entry[]>(kSlotCount * 2 * kIndexCapacity))
    {
    }

    /// Controller threads: the controller sends a new value of the parameter to a processor.
    /// Returns the edit's number (never 0).
    uint32_t NoteEdit(uint32_t paramId)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        const uint32_t edit = ++mSequence;
        if (Find(paramId) != nullptr)
            mLastEdits[paramId] = LastEdit {edit, Clock::now(), false};
        return edit;
    }

    /// Message thread: true when the value of `paramId` read back with number `applied` was
    /// produced before the processor applied the controller's latest edit of the parameter. Such
    /// a value is dropped however late it is delivered once the processor has acknowledged the
    /// edit: it is older than what the processor holds. Only the wait for an acknowledgement
    /// that has not come is bounded (2 s unless told otherwise): an edit the processor never
    /// acknowledges (a host that never hands it on) holds the parameter's read-backs back no
    /// longer than that, and says so once.
    bool IsSuperseded(uint32_t paramId, uint32_t applied) const
    {
        uint32_t unacknowledged = 0;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            auto found = mLastEdits.find(paramId);
            if (found == mLastEdits.end() || found->second.edit <= applied)
                return false;
            if (Applied(paramId) >= found->second.edit)
                return true;
            if (Clock::now() - found->second.noted < mAcknowledgementWait)
                return true;
            if (!found->second.reported)
            {
                found->second.reported = true;
                unacknowledged = found->second.edit;
            }
        }
        // Said outside the lock: the logger takes its own, and its outputs may call back here.
        if (unacknowledged != 0)
            KLOG("parameters", kLogWarning, "[ParamEditStamps] edit ", unacknowledged, " of parameter ", paramId,
                 " was not acknowledged by the processor within ", mAcknowledgementWait.count(),
                 " ms: its read-back values are taken again");
        return false;
    }

    /// Controller threads: edit `edit` of `paramId` reaches the processor through the host, with
    /// `value`; it is acknowledged when the host hands the processor that value, or now when the
    /// host's latest hand-over was that value. The announcement and the hand-over each store
    /// their side, then read the other's (sequentially consistent): one of them sees both.
    void ExpectHostValue(uint32_t paramId, uint32_t edit, float value)
    {
        Entry* entry = Find(paramId);
        if (entry == nullptr)
            return;
        entry->mExpected.store(Pack(edit, value));
        const uint64_t handed = entry->mHandedByHost.load();
        if (handed != 0 && static_cast<uint32_t>(handed) == Bits(value))
            Acknowledge(paramId, edit);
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

    /// Audio side: the host handed the processor `value` for `paramId`; when it is the value of
    /// the edit announced last, that edit is applied. Lock-free.
    void AcknowledgeHostValue(uint32_t paramId, float value)
    {
        Entry* entry = Find(paramId);
        if (entry == nullptr)
            return;
        entry->mHandedByHost.store(kHanded | Bits(value));
        const uint64_t expected = entry->mExpected.load();
        if (expected != 0 && static_cast<uint32_t>(expected) == Bits(value))
            Acknowledge(paramId, static_cast<uint32_t>(expected >> 32));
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
        std::atomic<uint64_t> mExpected {0};     ///< edit number << 32 | the value's bits
        std::atomic<uint64_t> mHandedByHost {0}; ///< kHanded | the bits of the host's latest value
        std::atomic<uint64_t> mHostController {0}; ///< kHanded | the bits of the host controller's latest value
        uint64_t mTaken = 0; ///< kTakenFlag | the output count of the value taken last (message thread)
    };
    static constexpr uint64_t kTakenFlag = uint64_t {1} << 32;
    static constexpr uint64_t kHanded = uint64_t {1} << 32;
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
    static uint64_t Pack(uint32_t edit, float value) { return (static_cast<uint64_t>(edit) << 32) | Bits(value); }

    struct LastEdit
    {
        uint32_t edit = 0;
        Clock::time_point noted;
        bool reported = false; ///< the unmet wait was logged
    };

    const std::chrono::milliseconds mAcknowledgementWait;
    mutable std::mutex mMutex; ///< guards mSequence and mLastEdits
    uint32_t mSequence = 0;
    mutable std::unordered_map<uint32_t, LastEdit> mLastEdits;
    std::unique_ptr<Entry[]> mAcks;
    std::atomic<uint32_t> mOutputCount {0};
};
} // namespace Korvane::WrapperLib
