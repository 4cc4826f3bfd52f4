#include "KorvaneProcessor/hosting/EngineValueMarks.h"
#include "AudioBlockCode.h"

#include "KorvaneProcessor/hosting/PlugInHandler.h"
#include "Params/InternalParamIds.h"

#include <algorithm>

namespace Korvane::WrapperLib
{
namespace
{
constexpr uint32_t kWordsPerKind = EngineValueMarks::kIndexCapacity / 64;

bool Has(const std::vector<uint64_t>& words, uint32_t id)
{
    return (words[id / 64] >> (id % 64) & 1u) != 0;
}
} // namespace

EngineValueMarks::EngineValueMarks()
    : mRequests(std::make_unique<std::atomic<uint64_t>[]>(kSlotCount * 2 * kWordsPerKind))
{
}

void EngineValueMarks::Reset(uint32_t slot, uint32_t idCount, uint32_t markedCount)
{
    if (slot >= kSlotCount)
        return;
    Slot& s = mSlots[slot];
    s.mIdCount = idCount;
    s.mHandlerSerial = 0; // no instance's marks: the next read-back reads everything
    // Bits for the ids the processor marks and the lists name; the others are read every time.
    const uint32_t bits = std::min(idCount, markedCount);
    for (auto& words : s.mChanged)
        words.assign((bits + 63) / 64, 0);
}

std::atomic<uint64_t>& EngineValueMarks::RequestWord(uint32_t slot, uint32_t paramIndex, uint64_t& bit) const
{
    const uint32_t index = InternalParamIds::GetParamIndex(paramIndex);
    const uint32_t kind = InternalParamIds::IsInternalParam(paramIndex) ? 1 : 0;
    bit = uint64_t {1} << (index % 64);
    return mRequests[(slot * 2 + kind) * kWordsPerKind + index / 64];
}

void EngineValueMarks::Request(uint32_t paramId)
{
    const uint32_t slot = InternalParamIds::GetSlot(paramId);
    const uint32_t index = InternalParamIds::GetIndexInSlot(paramId);
    if (slot >= kSlotCount || index >= kIndexCapacity)
        return; // such a value is read at every read-back
    uint64_t bit = 0;
    RequestWord(slot, index | (paramId & InternalParamIds::kInternalFlag), bit).fetch_or(bit);
    mAnyRequest[slot].store(1); // after the bit: a read-back that sees the flag sees the bit
}

QNX_AUDIO_BLOCK_CODE
EngineValueMarks::Pass::Pass(EngineValueMarks& marks, uint32_t slot, PlugInHandler& handler, bool readSecond)
    : mMarks(marks), mSlot(slot), mReadSecond(readSecond)
{
    Slot& s = mMarks.mSlots[slot];
    auto& first = s.mChanged[0];
    auto& second = s.mChanged[1];
    const uint32_t capacity = static_cast<uint32_t>(first.size()) * 64;
    if (s.mHandlerSerial != handler.GetInitSerial() || s.mHandlerSerial == 0)
    {
        // Another instance (or another initialisation) answers now: none of its values were read.
        s.mHandlerSerial = handler.GetInitSerial();
        std::fill(first.begin(), first.end(), ~uint64_t {0});
        std::fill(second.begin(), second.end(), ~uint64_t {0});
    }
    if (!first.empty() && handler.TakeChangedParameters(first.data(), static_cast<uint32_t>(first.size())))
        mMarkedIds = std::min(handler.GetMarkedParameterCount(), capacity);
    for (std::size_t w = 0; w < first.size(); ++w)
    {
        second[w] |= first[w];
        mAnyMarked[0] = mAnyMarked[0] || first[w] != 0;
        mAnyMarked[1] = mAnyMarked[1] || second[w] != 0;
    }
    // The flag is cleared only when every list is read: the requests of a list left unread
    // wait for the read-back that reads it.
    mRequested = readSecond ? mMarks.mAnyRequest[slot].exchange(0) != 0 : mMarks.mAnyRequest[slot].load() != 0;
}

QNX_AUDIO_BLOCK_CODE
EngineValueMarks::Pass::~Pass()
{
    Slot& s = mMarks.mSlots[mSlot];
    std::fill(s.mChanged[0].begin(), s.mChanged[0].end(), 0);
    if (mReadSecond)
        std::fill(s.mChanged[1].begin(), s.mChanged[1].end(), 0);
}

QNX_AUDIO_BLOCK_CODE
bool EngineValueMarks::Pass::AnyDue(bool second) const
{
    // Ids the processor does not mark are due at every read-back.
    return mAnyMarked[second ? 1 : 0] || mRequested || mMarkedIds < mMarks.mSlots[mSlot].mIdCount;
}

QNX_AUDIO_BLOCK_CODE
bool EngineValueMarks::Pass::IsDue(bool second, uint32_t processorId, uint32_t paramIndex)
{
    if (InternalParamIds::GetParamIndex(paramIndex) >= kIndexCapacity)
        return true;
    const Slot& s = mMarks.mSlots[mSlot];
    bool due = processorId >= mMarkedIds || Has(s.mChanged[second ? 1 : 0], processorId);
    if (mRequested)
    {
        uint64_t bit = 0;
        std::atomic<uint64_t>& word = mMarks.RequestWord(mSlot, paramIndex, bit);
        if ((word.load(std::memory_order_relaxed) & bit) != 0)
        {
            word.fetch_and(~bit);
            due = true;
        }
    }
    return due;
}
} // namespace Korvane::WrapperLib
