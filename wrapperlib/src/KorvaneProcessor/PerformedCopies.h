#pragma once
// The host's copies of the edits the controller performs on host parameters, which the processor
// has from the controller's queue already: each is taken as the copy it is, by turn, whatever its
// value and whatever the host hands on beside it in the same block.

#include "KorvaneProcessor/ParamStampTable.h"

#include <atomic>
#include <cstdint>

namespace Korvane::WrapperLib
{
/// Per parameter one of four turns, no value kept:
/// - owed: the controller has performed an edit of the parameter on the host (Expect), and the
///   host hands its value on to the processor, coalesced with any later copies, in a block to
///   come; the processor has the edit from the queue. The next hand-over of the parameter is
///   that copy (Take answers kCopy) and the processor applies none of its points: a copy handed
///   in a block behind the host's later edit of another parameter (Morph, from which the
///   processor derives this one) would otherwise be applied after it, as a new edit.
/// - taken: a hand-over was taken for the copy and the host has told the controller no edit of
///   its own since. A host may hand its own edit of the parameter on before it tells the
///   controller, coalesced with the copy: the edit told then (NoteHostEdit answers true) reaches
///   the processor through the controller's queue, so that the processor never misses it.
/// - sent again: such an edit went through the queue; if the host had not handed it on yet, its
///   next hand-over brings it again: applied, it is paired with no edit (kHostsWordAgain), so
///   that the host's next edit never takes it for its own hand-over.
/// - none: every hand-over is the host's word (kHostsWord), applied as it comes.
/// The host's own edit told to the controller ends an owed copy (its hand-over carries the edit)
/// and a sent-again turn; the next hand-over after a taken one is the host's word again.
/// Lock-free, any thread.
class PerformedCopies
{
public:
    enum class HandOver
    {
        kHostsWord,      ///< applied, and paired with the host's edit it carries
        kCopy,           ///< the host's copy of a performed edit: none of its points is applied
        kHostsWordAgain, ///< applied, paired with no edit: the processor had it from the queue
    };

    /// Controller threads, before the controller hands its edit of `paramId` to the host.
    void Expect(uint32_t paramId) { Store(paramId, kOwed); }
    /// Controller threads: the host did not take the edit, or the processor will not have it
    /// from the queue: the host's next hand-over is its word.
    void Forget(uint32_t paramId) { Store(paramId, kNone); }
    /// Audio side, once per parameter and block, before its points are applied: what the
    /// host's hand-over of `paramId` is.
    HandOver Take(uint32_t paramId)
    {
        std::atomic<uint8_t>* turn = mTurns.Find(paramId);
        if (turn == nullptr)
            return HandOver::kHostsWord;
        uint8_t now = turn->load(std::memory_order_acquire);
        while (now != kNone)
        {
            const uint8_t next = now == kOwed ? kTaken : kNone;
            if (!turn->compare_exchange_weak(now, next, std::memory_order_acq_rel))
                continue;
            if (now == kOwed)
                return HandOver::kCopy;
            return now == kSentAgain ? HandOver::kHostsWordAgain : HandOver::kHostsWord;
        }
        return HandOver::kHostsWord;
    }
    /// Controller threads: the host told its own edit of `paramId`. True when a hand-over was
    /// taken for a copy since the host's last word: that hand-over may have carried this edit,
    /// which the processor then has not applied; the caller sends it through the queue.
    bool NoteHostEdit(uint32_t paramId)
    {
        std::atomic<uint8_t>* turn = mTurns.Find(paramId);
        if (turn == nullptr)
            return false;
        uint8_t now = turn->load(std::memory_order_acquire);
        uint8_t next = kNone;
        do
            next = now == kTaken ? kSentAgain : kNone;
        while (!turn->compare_exchange_weak(now, next, std::memory_order_acq_rel));
        return now == kTaken;
    }

private:
    static constexpr uint8_t kNone = 0;
    static constexpr uint8_t kOwed = 1;
    static constexpr uint8_t kTaken = 2;
    static constexpr uint8_t kSentAgain = 3;

    void Store(uint32_t paramId, uint8_t value)
    {
        if (std::atomic<uint8_t>* turn = mTurns.Find(paramId))
            turn->store(value, std::memory_order_release);
    }

    ParamStampTable<std::atomic<uint8_t>> mTurns;
};
} // namespace Korvane::WrapperLib
