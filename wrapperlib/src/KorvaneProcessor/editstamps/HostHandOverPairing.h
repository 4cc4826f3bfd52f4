#pragma once
// The host's own edits of its parameters paired with the host's hand-overs of their values to
// the processor, in their order.

#include "KorvaneProcessor/editstamps/ParamStampTable.h"

#include <atomic>
#include <cstdint>

namespace Korvane::WrapperLib
{
/// Invariant, per parameter: either announced edits wait for their hand-overs (the latest
/// number and how many wait) or hand-overs wait for their announcement (how many, and the
/// latest one's output count), never both. Each hand-over takes the oldest waiting edit; the
/// last of them acknowledges the latest edit. An announcement stands for as many words as the
/// host told for it (its tells that the controller's mailbox merged into one), and takes as many
/// hand-overs: told once and handed on, then told again before the controller heard the first,
/// the edit waits for the second hand-over, not the first one's older value. No value is
/// compared. Each Forget begins a new round; a hand-over pairs only in the round its
/// block began in (Round, taken before the block judged the hand-over). Every operation is
/// lock-free and answers the edit to acknowledge, or 0.
class HostHandOverPairing
{
public:
    /// Controller threads: the host has its own edit `edit` of `paramId` and hands the value on
    /// itself. With a hand-over waiting, the edit is acknowledged at once (answered); otherwise it
    /// waits behind the edits announced before it. `edit` 0: the host told a value the controller
    /// held already: it takes a waiting hand-over, and nothing else. `handedAt`, when given, gets
    /// the output count the waiting hand-over came at (0 when none waited). `words`: how many
    /// words of the host's the edit stands for (at least 1); it takes that many hand-overs, those
    /// that wait first, and is acknowledged at once only when enough waited (those handed beyond
    /// them pair with nothing).
    uint32_t Expect(uint32_t paramId, uint32_t edit, uint32_t* handedAt = nullptr, uint32_t words = 1);
    /// Controller threads: the controller's own edit of `paramId` goes to the processor: the
    /// host's waiting edits give way to it and the pairing starts afresh, in a new round.
    void Forget(uint32_t paramId);
    /// Any thread: the round of `paramId` now (it changes with each Forget). Lock-free.
    uint32_t Round(uint32_t paramId) const;
    /// Round for a hand-over noted in the round it is noted in (no block began before it).
    static constexpr uint32_t kRoundNow = ~0u;
    /// Audio side: the processor has been handed the host's point(s) of `paramId` in a block
    /// (once per parameter and block, after its output, the processors' output count then
    /// `outputCount`), the block having begun in round `round` (Round, before it judged the
    /// hand-over). With no edit waiting, the hand-over waits for its announcement (counted; the
    /// latest one's output count is kept). Begun in an earlier round, it pairs with nothing
    /// and waits for nothing: the host's edits it may carry gave way to the controller's, which
    /// may have sent them through its queue; kept, it would be taken for the hand-over of the
    /// host's next edit, and the values the processor produced before that edit reached it for
    /// that edit's own.
    uint32_t NoteHandOver(uint32_t paramId, uint32_t outputCount = 0, uint32_t round = kRoundNow);

private:
    /// The latest announced edit (upper half; the output count of the latest hand-over with
    /// kHandOverUntaken), the round (kRoundMask), the announced edits or, with kHandOverUntaken,
    /// the hand-overs waiting (kWaitingMask) and kHandOverUntaken.
    ParamStampTable<std::atomic<uint64_t>> mTurns;
};
} // namespace Korvane::WrapperLib
