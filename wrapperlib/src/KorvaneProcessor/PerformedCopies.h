#pragma once
// The host's copies of the edits the controller performs on host parameters, which the processor
// has from the controller's queue already: each is taken as the copy it is, by turn, whatever its
// value and whatever the host hands on beside it in the same block.

#include "KorvaneProcessor/ParamStampTable.h"

#include <atomic>
#include <cstdint>

namespace Korvane::WrapperLib
{
/// Per parameter one of three turns, no value kept:
/// - owed: the controller has performed an edit of the parameter on the host (Expect), and the
///   host hands its value on to the processor, coalesced with any later copies, in a block to
///   come; the processor has the edit from the queue. The next hand-over of the parameter is
///   that copy (Take answers true) and the processor applies none of its points: a copy handed
///   in a block behind the host's later edit of another parameter (Morph, from which the
///   processor derives this one) would otherwise be applied after it, as a new edit.
/// - taken: a hand-over was taken for the copy and the host has told the controller no edit of
///   its own since. A host may hand its own edit of the parameter on before it tells the
///   controller, coalesced with the copy: the edit told then (NoteHostEdit answers true) reaches
///   the processor through the controller's queue, so that the processor never misses it.
/// - none: every hand-over is the host's word, applied as it comes.
/// The host's own edit told to the controller ends an owed copy (its hand-over carries the
/// edit); the next hand-over after a taken one is the host's word again. Lock-free, any thread.
class PerformedCopies
{
public:
    /// Controller threads, before the controller hands its edit of `paramId` to the host.
    void Expect(uint32_t paramId) { Store(paramId, kOwed); }
    /// Controller threads: the host did not take the edit, or the processor will not have it
    /// from the queue: the host's next hand-over is its word.
    void Forget(uint32_t paramId) { Store(paramId, kNone); }
    /// Audio side, once per parameter and block, before its points are applied: true when the
    /// hand-over is the host's copy of a performed edit (apply none of its points).
    bool Take(uint32_t paramId)
    {
        std::atomic<uint8_t>* turn = mTurns.Find(paramId);
        if (turn == nullptr)
            return false;
        uint8_t now = turn->load(std::memory_order_acquire);
        while (now != kNone)
        {
            const uint8_t next = now == kOwed ? kTaken : kNone;
            if (turn->compare_exchange_weak(now, next, std::memory_order_acq_rel))
                return now == kOwed;
        }
        return false;
    }
    /// Controller threads: the host told its own edit of `paramId`. True when a hand-over was
    /// taken for a copy since the host's last word: that hand-over may have carried this edit,
    /// which the processor then has not applied.
    bool NoteHostEdit(uint32_t paramId)
    {
        std::atomic<uint8_t>* turn = mTurns.Find(paramId);
        return turn != nullptr && turn->exchange(kNone, std::memory_order_acq_rel) == kTaken;
    }

private:
    static constexpr uint8_t kNone = 0;
    static constexpr uint8_t kOwed = 1;
    static constexpr uint8_t kTaken = 2;

    void Store(uint32_t paramId, uint8_t value)
    {
        if (std::atomic<uint8_t>* turn = mTurns.Find(paramId))
            turn->store(value, std::memory_order_release);
    }

    ParamStampTable<std::atomic<uint8_t>> mTurns;
};
} // namespace Korvane::WrapperLib
