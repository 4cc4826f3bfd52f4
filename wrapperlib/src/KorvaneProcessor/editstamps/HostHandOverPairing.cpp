#include "KorvaneProcessor/editstamps/HostHandOverPairing.h"

#include <algorithm>

namespace Korvane::WrapperLib
{
namespace
{
constexpr uint64_t kNothingWaits = 0;
constexpr uint64_t kHandOverUntaken = 1;
constexpr uint64_t kOneWaiting = 2;
constexpr uint64_t kWaitingMask = 0xFFFEu;
constexpr uint64_t kMaxWaiting = kWaitingMask / kOneWaiting;
constexpr uint64_t kRoundMask = 0xFFFF0000u;
constexpr uint64_t kOneRound = 0x10000u;

uint64_t Waiting(uint64_t turn) { return (turn & kWaitingMask) / kOneWaiting; }

/// How many hand-overs wait for their announcement (0: none; edits may wait instead).
uint64_t UntakenHandOvers(uint64_t turn)
{
    return (turn & kHandOverUntaken) != 0 ? std::max<uint64_t>(Waiting(turn), 1) : 0;
}

uint32_t RoundOf(uint64_t turn) { return static_cast<uint32_t>((turn & kRoundMask) / kOneRound); }

uint64_t Turn(uint32_t edit, uint64_t waiting, uint64_t turn)
{
    return (static_cast<uint64_t>(edit) << 32) | (turn & kRoundMask) | (waiting * kOneWaiting);
}
} // namespace

uint32_t HostHandOverPairing::Expect(uint32_t paramId, uint32_t edit, uint32_t* handedAt, uint32_t words)
{
    if (handedAt != nullptr)
        *handedAt = 0;
    std::atomic<uint64_t>* entry = mTurns.Find(paramId);
    if (entry == nullptr)
        return 0;
    const uint64_t told = std::clamp<uint64_t>(words, 1, kMaxWaiting);
    uint64_t turn = entry->load();
    uint64_t next = 0;
    do
    {
        const uint64_t untaken = UntakenHandOvers(turn);
        if (untaken != 0)
        {
            // The words told take as many hand-overs as wait; those handed beyond them pair with
            // nothing. A word still short waits for a hand-over to come.
            next = edit == 0 || told <= untaken ? (turn & kRoundMask) : Turn(edit, told - untaken, turn);
        }
        else if (edit == 0)
            return 0;
        else
            next = Turn(edit, std::min<uint64_t>(Waiting(turn) + told, kMaxWaiting), turn);
    } while (!entry->compare_exchange_weak(turn, next));
    const uint64_t untaken = UntakenHandOvers(turn);
    if (untaken == 0 || (edit != 0 && told > untaken))
        return 0;
    if (handedAt != nullptr)
        *handedAt = static_cast<uint32_t>(turn >> 32);
    return edit;
}

void HostHandOverPairing::Forget(uint32_t paramId)
{
    std::atomic<uint64_t>* entry = mTurns.Find(paramId);
    if (entry == nullptr)
        return;
    uint64_t turn = entry->load();
    while (!entry->compare_exchange_weak(turn, kNothingWaits | (((turn & kRoundMask) + kOneRound) & kRoundMask)))
    {
    }
}

uint32_t HostHandOverPairing::Round(uint32_t paramId) const
{
    const std::atomic<uint64_t>* entry = mTurns.Find(paramId);
    return entry != nullptr ? RoundOf(entry->load()) : 0;
}

uint32_t HostHandOverPairing::NoteHandOver(uint32_t paramId, uint32_t outputCount, uint32_t round)
{
    std::atomic<uint64_t>* entry = mTurns.Find(paramId);
    if (entry == nullptr)
        return 0;
    uint64_t turn = entry->load();
    uint64_t next = 0;
    do
    {
        if (round != kRoundNow && RoundOf(turn) != (round & (kRoundMask / kOneRound)))
            return 0; // begun before the controller's edit: the host's word, paired with nothing
        const uint64_t untaken = UntakenHandOvers(turn);
        next = untaken == 0 && Waiting(turn) != 0
                   ? turn - kOneWaiting
                   : ((static_cast<uint64_t>(outputCount) << 32) | (turn & kRoundMask)
                      | (std::min<uint64_t>(untaken + 1, kMaxWaiting) * kOneWaiting) | kHandOverUntaken);
    } while (!entry->compare_exchange_weak(turn, next));
    return UntakenHandOvers(turn) == 0 && Waiting(turn) == 1 ? static_cast<uint32_t>(turn >> 32) : 0;
}
} // namespace Korvane::WrapperLib
