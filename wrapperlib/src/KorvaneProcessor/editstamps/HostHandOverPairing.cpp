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

uint64_t Waiting(uint64_t turn) { return (turn & kWaitingMask) / kOneWaiting; }

uint64_t Turn(uint32_t edit, uint64_t waiting) { return (static_cast<uint64_t>(edit) << 32) | (waiting * kOneWaiting); }
} // namespace

uint32_t HostHandOverPairing::Expect(uint32_t paramId, uint32_t edit, uint32_t* handedAt)
{
    if (handedAt != nullptr)
        *handedAt = 0;
    std::atomic<uint64_t>* entry = mTurns.Find(paramId);
    if (entry == nullptr)
        return 0;
    uint64_t turn = entry->load();
    uint64_t next = 0;
    do
    {
        if ((turn & kHandOverUntaken) != 0)
            next = turn & ~kHandOverUntaken; // nothing waits any more
        else if (edit == 0)
            return 0;
        else
            next = Turn(edit, std::min<uint64_t>(Waiting(turn) + 1, kMaxWaiting));
    } while (!entry->compare_exchange_weak(turn, next));
    if ((turn & kHandOverUntaken) == 0)
        return 0;
    if (handedAt != nullptr)
        *handedAt = static_cast<uint32_t>(turn >> 32);
    return edit;
}

void HostHandOverPairing::Forget(uint32_t paramId)
{
    if (std::atomic<uint64_t>* entry = mTurns.Find(paramId))
        entry->store(kNothingWaits);
}

uint32_t HostHandOverPairing::NoteHandOver(uint32_t paramId, uint32_t outputCount)
{
    std::atomic<uint64_t>* entry = mTurns.Find(paramId);
    if (entry == nullptr)
        return 0;
    uint64_t turn = entry->load();
    uint64_t next = 0;
    do
        next = Waiting(turn) != 0 ? turn - kOneWaiting : ((static_cast<uint64_t>(outputCount) << 32) | kHandOverUntaken);
    while (!entry->compare_exchange_weak(turn, next));
    return Waiting(turn) == 1 ? static_cast<uint32_t>(turn >> 32) : 0;
}
} // namespace Korvane::WrapperLib
