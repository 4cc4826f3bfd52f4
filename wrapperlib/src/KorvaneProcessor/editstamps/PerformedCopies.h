#pragma once
// The host's copies of the edits the controller performs on host parameters, which the processor
// has from the controller's queue already: a hand-over is taken for a copy only when it carries
// the value of an edit performed and not yet handed back, never by turn, so that a host that
// takes an edit and never hands it on drops none of its own later points.

#include "KorvaneProcessor/editstamps/ParamStampTable.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>

namespace Korvane::WrapperLib
{
/// The edits performed on the host whose copies are owed, each stamped with its number in one
/// sequence of the instance and its exact value, in a ring of the latest kCapacity edits:
/// - Expect notes an edit before the controller hands it to the host.
/// - The host's hand-over of a parameter is its copy when its last point (the host's latest value
///   of it) is the value of an owed edit of that parameter (Take answers kCopy): none of its
///   points is applied, since the processor has the edit from the queue and, handed behind the
///   host's later edit of another parameter (Morph, from which the processor derives this one),
///   the copy would be applied after it as a new edit. The oldest owed edit of that value and
///   every owed edit of the parameter before it are handed back; later ones stay owed (the host
///   hands its copies on in order, one at a time or coalesced to the latest).
/// - Any other hand-over is the host's word and applied as it comes, whatever edits are owed: a
///   host that accepted an edit and never hands it on (automation in read mode, an edit dropped
///   while stopped) costs none of its own points. An edit never handed back stays owed until the
///   host tells an edit of its own of the parameter, the parameter's newer copy comes, or the
///   ring's later edits take its place, by count, never by time.
/// - The host may coalesce its own edit of the same value with the copy (the last point is the
///   same): a copy taken, and the host then telling an edit of exactly that value (NoteHostEdit
///   answers true), sends the edit through the controller's queue, and the parameter's next
///   hand-over is applied and paired with no edit (kHostsWordAgain).
/// Lock-free; Expect, Forget and NoteHostEdit on controller threads, Take on the audio side.
class PerformedCopies
{
public:
    enum class HandOver
    {
        kHostsWord,      ///< applied, and paired with the host's edit it carries
        kCopy,           ///< the host's copy of a performed edit: none of its points is applied
        kHostsWordAgain, ///< applied, paired with no edit: the processor had it from the queue
    };
    /// The edits remembered as owed at most; an older one is forgotten (its copy, if it still
    /// comes, is applied as the host's word).
    static constexpr uint32_t kCapacity = 256;

    /// Before the controller hands its edit `value` of `paramId` to the host; `told`: the host's
    /// own edit, told the controller before the host hands it on, which the controller sends
    /// through the queue. The host hands its told edits on in the order it told them, so a later
    /// word of the host's (NoteHostEdit) leaves a told copy owed.
    void Expect(uint32_t paramId, float value, bool told = false)
    {
        if (mTurns.Find(paramId) == nullptr)
            return;
        const uint64_t number = mNext.fetch_add(1, std::memory_order_relaxed) + 1;
        Entry& entry = (*mEntries)[number % kCapacity];
        // Written as a sequence lock: the stamp is cleared while the edit changes.
        entry.mStamp.store(0, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        entry.mEdit.store(EditOf(paramId, value), std::memory_order_relaxed);
        entry.mStamp.store(number << kNumberShift | (told ? kToldBit : 0) | kOwedBit, std::memory_order_release);
    }
    /// The host did not take the edit, or the processor will not have it from the queue: none of
    /// the parameter's owed copies is awaited any more.
    void Forget(uint32_t paramId) { HandBack(paramId, UINT64_MAX); }

    /// Audio side, once per parameter and block, before its points are applied: what the host's
    /// hand-over of `paramId`, whose last point is `last`, is.
    HandOver Take(uint32_t paramId, float last)
    {
        std::atomic<uint64_t>* turn = mTurns.Find(paramId);
        if (turn == nullptr)
            return HandOver::kHostsWord;
        const uint64_t wanted = EditOf(paramId, last);
        uint64_t oldest = UINT64_MAX;
        for (Entry& entry : *mEntries)
        {
            uint64_t number = 0;
            if (ReadOwed(entry, number) == wanted && number < oldest)
                oldest = number;
        }
        const uint64_t before = turn->exchange(0, std::memory_order_acq_rel);
        if (oldest != UINT64_MAX)
        {
            HandBack(paramId, oldest);
            turn->store(kTaken | BitsOf(last), std::memory_order_release);
            return HandOver::kCopy;
        }
        // The host hands its told edits on in the order it told them: past a word of another
        // value, the copies of those told before are never to come (their values came before the
        // controller took the tells, or gave way to a later edit). A copy still owed would take
        // the host's next hand-over of its value, a later edit back to it, and the processor
        // would keep the word it has now.
        HandBack(paramId, UINT64_MAX, false, true);
        return (before & kStateMask) == kSentAgain ? HandOver::kHostsWordAgain : HandOver::kHostsWord;
    }
    /// Controller threads: the host told its own edit `value` of `paramId`. Its hand-overs after
    /// it carry that edit: no copy of an earlier edit is awaited. True when the hand-over last
    /// taken for a copy, since the host's last word, had that value: it may have carried the
    /// host's edit, which the processor then has not applied; the caller sends it through the
    /// queue.
    bool NoteHostEdit(uint32_t paramId, float value)
    {
        std::atomic<uint64_t>* turn = mTurns.Find(paramId);
        if (turn == nullptr)
            return false;
        HandBack(paramId, UINT64_MAX, true);
        uint64_t now = turn->load(std::memory_order_acquire);
        uint64_t next = 0;
        do
            next = now == (kTaken | BitsOf(value)) ? kSentAgain : 0;
        while (!turn->compare_exchange_weak(now, next, std::memory_order_acq_rel));
        return next == kSentAgain;
    }

private:
    struct Entry
    {
        std::atomic<uint64_t> mStamp {0}; ///< the edit's number << 2 | kToldBit? | kOwedBit, or 0 while written
        std::atomic<uint64_t> mEdit {0};  ///< the parameter << 32 | the value's bits
    };
    static constexpr uint64_t kOwedBit = 1;
    static constexpr uint64_t kToldBit = 2;
    static constexpr int kNumberShift = 2;
    static constexpr uint64_t kStateMask = uint64_t {3} << 32;
    static constexpr uint64_t kTaken = uint64_t {1} << 32;
    static constexpr uint64_t kSentAgain = uint64_t {2} << 32;

    static uint64_t BitsOf(float value)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        return bits;
    }
    static uint64_t EditOf(uint32_t paramId, float value) { return uint64_t {paramId} << 32 | BitsOf(value); }

    /// The entry's edit while it is owed, with its number; UINT64_MAX otherwise (no parameter id
    /// reaches the top of the table's range).
    static uint64_t ReadOwed(const Entry& entry, uint64_t& number, uint64_t* stampOut = nullptr)
    {
        const uint64_t stamp = entry.mStamp.load(std::memory_order_acquire);
        if ((stamp & kOwedBit) == 0)
            return UINT64_MAX;
        const uint64_t edit = entry.mEdit.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (entry.mStamp.load(std::memory_order_relaxed) != stamp)
            return UINT64_MAX;
        number = stamp >> kNumberShift;
        if (stampOut != nullptr)
            *stampOut = stamp;
        return edit;
    }
    /// The owed edits of `paramId` numbered up to `last` are handed back (owed no more), the
    /// host's told ones kept when `keepTold`, only those when `toldOnly`.
    void HandBack(uint32_t paramId, uint64_t last, bool keepTold = false, bool toldOnly = false)
    {
        for (Entry& entry : *mEntries)
        {
            uint64_t number = 0;
            uint64_t stamp = 0;
            const uint64_t edit = ReadOwed(entry, number, &stamp);
            if (edit == UINT64_MAX || edit >> 32 != paramId || number > last || (keepTold && (stamp & kToldBit) != 0)
                || (toldOnly && (stamp & kToldBit) == 0))
                continue;
            // Fails when the entry was handed back or written anew meanwhile: nothing to do.
            entry.mStamp.compare_exchange_strong(stamp, stamp & ~kOwedBit, std::memory_order_acq_rel);
        }
    }

    std::atomic<uint64_t> mNext {0};
    /// Made once, never resized (on the heap: the owner's block members stay in one page).
    std::unique_ptr<std::array<Entry, kCapacity>> mEntries = std::make_unique<std::array<Entry, kCapacity>>();
    /// Per parameter: kTaken | the value of the copy taken last, kSentAgain, or 0.
    ParamStampTable<std::atomic<uint64_t>> mTurns;
};
} // namespace Korvane::WrapperLib
