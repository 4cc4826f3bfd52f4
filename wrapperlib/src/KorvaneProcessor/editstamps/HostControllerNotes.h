#pragma once
// The values the processor took from controllers the host maps to its parameters, so that their
// read-backs are recognised as the host's MIDI edits, whichever road brings them first.

#include "KorvaneProcessor/editstamps/ParamStampTable.h"

#include <atomic>
#include <cstdint>

namespace Korvane::WrapperLib
{
/// Invariant: per parameter at most one note, the latest value taken; a note is used up once,
/// by the answer that follows the controller's taking of the read-back (Holds, then Answer), and
/// the count of answers grows before the note is used up.
///
/// The controller's side does more with such a read-back than set the parameter: a morph link
/// writes the layers for the value, and those edits go to the processor's queue. Until the
/// answer, edits the controller queued for the parameter may still be those for an earlier
/// read-back, older than the value the processor took last; once the note is used up, the edits
/// for this value are queued (see ProcessDataManager::TakeDerivedValuesBeforeControllerValue).
class HostControllerNotes
{
public:
    /// Audio side: the processor took `value` for `paramId` from the host's controller. Lock-free.
    void Note(uint32_t paramId, float value);
    /// Message thread: true when `value` read back for `paramId` is the noted value (not used up
    /// here: see Answer). Lock-free.
    bool Holds(uint32_t paramId, float value) const;
    /// Message thread, once the controller has applied `value` read back for `paramId` (what
    /// that set off is queued): the answers count one more, then the note is used up if it is
    /// still `value` (a later value the processor took since stays noted). Lock-free.
    void Answer(uint32_t paramId, float value);
    /// Message thread: Holds, and the note used up at once (Answer). Lock-free.
    bool Take(uint32_t paramId, float value);
    /// Audio side: a value the processor took for `paramId` that the controller has not answered.
    bool IsNoted(uint32_t paramId) const;
    /// Any thread: the answers given so far (wraps). Lock-free.
    uint32_t Answers() const { return mAnswers.load(std::memory_order_acquire); }

private:
    ParamStampTable<std::atomic<uint64_t>> mNotes; ///< kNoted | the value's bits, or 0
    std::atomic<uint32_t> mAnswers {0};
};
} // namespace Korvane::WrapperLib
