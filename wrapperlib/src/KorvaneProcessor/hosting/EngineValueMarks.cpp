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

bool Has(const uint64_t* words, uint32_t id)
{
    return (words[id / 64] >> (id % 64) & 1u) != 0;
}
} // namespace

void EngineValueMarks::MarkWords::Assign(uint32_t wordsPerList)
{
    mWords.reset();
    mPerList = wordsPerList;
    if (wordsPerList == 0)
        return;
    // Aligned to the block's size rounded up to a power of two (at most a page): a block of a
    // page or less then never crosses a page's end.
    const std::size_t bytes = std::size_t {2} * wordsPerList * sizeof(uint64_t);
    std::size_t alignment = alignof(uint64_t);
    while (alignment < bytes && alignment < 4096)
        alignment *= 2;
    auto* words = static_cast<uint64_t*>(::operator new[](bytes, std::align_val_t {alignment}));
    std::fill(words, words + std::size_t {2} * wordsPerList, 0);
    mWords = std::unique_ptr<uint64_t[], Free>(words, Free {alignment});
}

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
    s.mChanged.Assign((bits + 63) / 64);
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
    const uint32_t words = s.mChanged.PerList();
    uint64_t* first = s.mChanged.List(0);
    uint64_t* second = s.mChanged.List(1);
    const uint32_t capacity = words * 64;
    if (s.mHandlerSerial != handler.GetInitSerial() || s.mHandlerSerial == 0)
    {
        // Another instance (or another initialisation) answers now: none of its values were read.
        s.mHandlerSerial = handler.GetInitSerial();
        std::fill(first, first + words, ~uint64_t {0});
        std::fill(second, second + words, ~uint64_t {0});
    }
    if (words != 0 && handler.TakeChangedParameters(first, words))
        mMarkedIds = std::min(handler.GetMarkedParameterCount(), capacity);
    for (std::size_t w = 0; w < words; ++w)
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
    const uint32_t words = s.mChanged.PerList();
    std::fill(s.mChanged.List(0), s.mChanged.List(0) + words, 0);
    if (mReadSecond)
        std::fill(s.mChanged.List(1), s.mChanged.List(1) + words, 0);
}

QNX_AUDIO_BLOCK_CODE
bool EngineValueMarks::Pass::AnyDue(bool second) const
{
    // Ids the processor does not mark are due at every read-back.
    return mAnyMarked[second ? 1 : 0] || mRequested || mMarkedIds < mMarks.mSlots[mSlot].mIdCount;
}

// Asked only by a read-back that found a value due (AnyDue), which few blocks make.
QNX_AUDIO_BLOCK_REST
bool EngineValueMarks::Pass::IsDue(bool second, uint32_t processorId, uint32_t paramIndex)
{
    if (InternalParamIds::GetParamIndex(paramIndex) >= kIndexCapacity)
        return true;
    const Slot& s = mMarks.mSlots[mSlot];
    bool due = processorId >= mMarkedIds || Has(s.mChanged.List(second ? 1 : 0), processorId);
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
