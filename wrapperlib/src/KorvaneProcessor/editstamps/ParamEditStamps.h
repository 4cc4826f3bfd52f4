#pragma once
// The controller's edits of parameter values, numbered, and the processors' acknowledgement of
// each: a value read back from a processor is taken only once the processor has applied the
// controller's latest edit of its parameter.

#include "KorvaneProcessor/editstamps/EditNumbers.h"
#include "KorvaneProcessor/editstamps/HostControllerNotes.h"
#include "KorvaneProcessor/editstamps/HostHandOverPairing.h"
#include "KorvaneProcessor/editstamps/OutputOrder.h"
#include "KorvaneProcessor/editstamps/PerformedCopies.h"

#include <cstdint>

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
///   hands it on; the host's hand-over of the parameter that carries the edit's value is its copy
///   of the edit, applied by no point (PerformedCopies), and every other hand-over is the host's
///   word, applied as it comes (see ProcessDataManager::PushPerformedEdit).
/// - The host's own edit of one of its parameters, which only the host hands to the processor,
///   is numbered and announced in one step (NoteHostEdit) and paired with one hand-over of the
///   parameter by the host (NoteHostHandOver, after the output of the block the host handed it
///   in), in their order: the hand-over that follows the announcement, or the one that came
///   before it and no announcement took yet (a host may hand the processor its change before it
///   tells the controller). Such a hand-over keeps the processors' output count: what the
///   processor produced since (the block's output, a value it derived from the edit in a later
///   block), with every earlier edit of the parameter applied, is the edit's own, though it
///   carries the number the parameter had before the edit was told. Edits told one after the
///   other are paired with as many hand-overs, the oldest first, and the latest is acknowledged
///   with the last of them, whatever the values (and so is one edit that stands for several
///   tells, which the controller's mailbox merged): a host that edits a parameter back and forth (A, B, A) and hands its values on
///   afterwards has the last edit acknowledged once A is in, never by an older hand-over of A
///   while the processor holds B. A host that hands on fewer values than it told (coalesced)
///   leaves the read-backs of the parameter held until its next hand-over or the controller's
///   next edit of it (ForgetHostEdits: the host's edits that wait give way to it, and the
///   pairing starts afresh in a new round): held, they never set the parameter back. A hand-over
///   that a block judged before such an edit (the host's told edit the controller sends through
///   its queue) pairs with none of the host's later edits: taken for the hand-over of the next
///   one, told before it is handed on, the values produced before that edit reached the processor
///   would pass for that edit's own. The host telling the controller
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
/// Edits not sent to a processor take no number and hold nothing back. Each mechanism is a class
/// of its own (EditNumbers, HostHandOverPairing, HostControllerNotes, OutputOrder, PerformedCopies) with its
/// invariant and its threads; this class puts them together for the processors' data manager.
class ParamEditStamps
{
public:
    /// Parameters tracked per slot and kind (host, internal); an id beyond it is never held back.
    static constexpr uint32_t kIndexCapacity = ParamStampTable<uint32_t>::kIndexCapacity;

    // ----- numbered edits (EditNumbers) -----
    uint32_t NoteEdit(uint32_t paramId) { return mEdits.NoteEdit(paramId); }
    bool IsSuperseded(uint32_t paramId, uint32_t applied) const { return mEdits.IsSuperseded(paramId, applied); }
    /// The same for a value produced at output count `produced` (see EditNumbers).
    bool IsSuperseded(uint32_t paramId, uint32_t applied, uint32_t produced) const
    {
        return mEdits.IsSuperseded(paramId, applied, produced);
    }
    void Acknowledge(uint32_t paramId, uint32_t edit) { mEdits.Acknowledge(paramId, edit); }
    uint32_t Applied(uint32_t paramId) const { return mEdits.Applied(paramId); }

    // ----- the host's edits and its hand-overs (HostHandOverPairing) -----
    /// The host's own edit `edit` of `paramId` (0: a value the controller held already); see
    /// HostHandOverPairing::Expect. Lock-free.
    void ExpectHostHandOver(uint32_t paramId, uint32_t edit) { AcknowledgeIfAny(paramId, mHandOvers.Expect(paramId, edit)); }
    /// The host's own edit of `paramId`, numbered and announced in one step. When the host
    /// handed the value to the processor before it told it here, the hand-over that waits takes
    /// it: the edit is acknowledged, and what the processor produced since that hand-over (a
    /// value it derived from the edit in a later block) is the edit's own (see EditNumbers).
    /// Returns the edit's number; `handedFirst`, when given, answers whether the hand-overs
    /// waited. `words`: the host's tells the edit stands for (see HostHandOverPairing::Expect).
    uint32_t NoteHostEdit(uint32_t paramId, bool* handedFirst = nullptr, uint32_t words = 1)
    {
        uint32_t paired = 0;
        const uint32_t edit = mEdits.NoteHostEdit(paramId, [&](uint32_t number) {
            EditNumbers::Pairing pairing;
            paired = mHandOvers.Expect(paramId, number, &pairing.mHandedAt, words);
            pairing.mHandedFirst = paired != 0;
            return pairing;
        });
        AcknowledgeIfAny(paramId, paired);
        if (handedFirst != nullptr)
            *handedFirst = paired != 0;
        return edit;
    }
    /// The controller's own edit of `paramId` goes to the processor. Lock-free.
    void ForgetHostEdits(uint32_t paramId) { mHandOvers.Forget(paramId); }

    // ----- the host's copies of performed edits (PerformedCopies) -----
    /// The controller hands its edit `value` of `paramId` to the host, and to the processor
    /// through the queue: the host's hand-over of that value is its copy. Lock-free.
    void ExpectPerformedCopy(uint32_t paramId, float value) { mCopies.Expect(paramId, value); }
    /// The host told its own edit `value` of `paramId`, which the controller sends through the
    /// queue: the host's hand-over of it is its copy. Lock-free.
    void ExpectToldCopy(uint32_t paramId, float value) { mCopies.Expect(paramId, value, true); }
    void ForgetPerformedCopy(uint32_t paramId) { mCopies.Forget(paramId); }
    /// Audio side: what the host's hand-over of `paramId` in this block, whose last point is
    /// `last`, is: its copy of a performed edit (none of its points is applied, no host edit's
    /// hand-over), or its word.
    PerformedCopies::HandOver TakePerformedCopy(uint32_t paramId, float last) { return mCopies.Take(paramId, last); }
    /// The host told its own edit `value` of `paramId`: true when a hand-over taken for a copy
    /// since may have carried it (see PerformedCopies::NoteHostEdit).
    bool NoteHostEditAfterCopies(uint32_t paramId, float value) { return mCopies.NoteHostEdit(paramId, value); }
    /// Audio side: the round of the pairing of `paramId`, taken before a block judges the host's
    /// hand-over of it (see HostHandOverPairing::NoteHandOver). Lock-free.
    uint32_t HostHandOverRound(uint32_t paramId) const { return mHandOvers.Round(paramId); }
    /// Audio side: the host handed the processor its point(s) of `paramId` in a block begun in
    /// round `round` (HostHandOverRound). Lock-free.
    void NoteHostHandOver(uint32_t paramId, uint32_t round = HostHandOverPairing::kRoundNow)
    {
        AcknowledgeIfAny(paramId, mHandOvers.NoteHandOver(paramId, mOutputOrder.Count(), round));
    }

    // ----- values taken from the host's controllers (HostControllerNotes) -----
    void NoteHostControllerValue(uint32_t paramId, float value) { mControllerNotes.Note(paramId, value); }
    bool TakeHostControllerValue(uint32_t paramId, float value) { return mControllerNotes.Take(paramId, value); }
    /// The read-back taken as the host's MIDI edit while the note waits, and answered once the
    /// controller has applied it (see HostControllerNotes).
    bool HoldsHostControllerValue(uint32_t paramId, float value) const { return mControllerNotes.Holds(paramId, value); }
    void AnswerHostControllerValue(uint32_t paramId, float value) { mControllerNotes.Answer(paramId, value); }
    bool IsHostControllerValueNoted(uint32_t paramId) const { return mControllerNotes.IsNoted(paramId); }
    uint32_t HostControllerAnswers() const { return mControllerNotes.Answers(); }

    // ----- output order (OutputOrder) -----
    uint32_t AdvanceOutputCount() { return mOutputOrder.Advance(); }
    uint32_t OutputCount() const { return mOutputOrder.Count(); }
    bool TakeInOutputOrder(uint32_t paramId, uint32_t produced) { return mOutputOrder.TakeInOrder(paramId, produced); }

private:
    void AcknowledgeIfAny(uint32_t paramId, uint32_t edit)
    {
        if (edit != 0)
            mEdits.Acknowledge(paramId, edit);
    }

    EditNumbers mEdits;
    HostHandOverPairing mHandOvers;
    HostControllerNotes mControllerNotes;
    OutputOrder mOutputOrder;
    PerformedCopies mCopies;
};
} // namespace Korvane::WrapperLib
