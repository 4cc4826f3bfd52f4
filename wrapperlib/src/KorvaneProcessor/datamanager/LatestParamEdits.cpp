#include "KorvaneProcessor/datamanager/LatestParamEdits.h"

#include "Params/InternalParamIds.h"

#include <algorithm>
#include <cstring>

namespace Korvane::WrapperLib
{
std::size_t LatestParamEdits::IndexOf(uint32_t paramId)
{
    const uint32_t index = InternalParamIds::GetIndexInSlot(paramId);
    if (index >= kIndexCapacity)
        return kEntryCount;
    return (InternalParamIds::IsInternalParam(paramId) ? kIndexCapacity : 0) + index;
}

bool LatestParamEdits::IsWaiting(uint32_t paramId) const
{
    const std::size_t index = IndexOf(paramId);
    return index < kEntryCount && mEntries[index].mEdit.load(std::memory_order_acquire) != 0;
}

bool LatestParamEdits::Keep(const Edit& edit)
{
    const std::size_t index = IndexOf(edit.mParamId);
    if (index >= kEntryCount || edit.mEdit == 0)
        return false;
    Entry& entry = mEntries[index];
    // Cleared first: a consumer that read the older number can no longer take the entry, and one
    // that reads none leaves it to the mark below.
    entry.mEdit.exchange(0, std::memory_order_acq_rel);
    uint32_t valueBits = 0;
    std::memcpy(&valueBits, &edit.mPacket.mValue, sizeof(valueBits));
    entry.mParamId.store(edit.mParamId, std::memory_order_relaxed);
    entry.mId.store(edit.mPacket.mId, std::memory_order_relaxed);
    entry.mSampleOffset.store(edit.mPacket.mSampleOffset, std::memory_order_relaxed);
    entry.mValueBits.store(valueBits, std::memory_order_relaxed);
    entry.mSecondId.store(edit.mSecondId, std::memory_order_relaxed);
    entry.mEdit.store(edit.mEdit, std::memory_order_release);
    MarkWaiting(index);
    return true;
}

void LatestParamEdits::MarkWaiting(std::size_t index)
{
    // In this order: a gather that lowers the flag before this raise finds the mark, and one
    // that lowers it after leaves the flag raised for the next.
    mMarks[index / kWordBits].fetch_or(uint64_t {1} << (index % kWordBits), std::memory_order_acq_rel);
    mWaiting.store(true, std::memory_order_release);
    mPending.store(true, std::memory_order_release);
}

uint32_t LatestParamEdits::Gather()
{
    if (!mWaiting.load(std::memory_order_acquire) || !mWaiting.exchange(false, std::memory_order_acq_rel))
        return 0;
    uint32_t count = 0;
    for (std::size_t word = 0; word < kWordCount; ++word)
    {
        if (mMarks[word].load(std::memory_order_relaxed) == 0)
            continue;
        uint64_t bits = mMarks[word].exchange(0, std::memory_order_acq_rel);
        while (bits != 0)
        {
            const std::size_t bit = static_cast<std::size_t>(__builtin_ctzll(bits));
            bits &= bits - 1;
            const std::size_t index = word * kWordBits + bit;
            // None: taken already, or being rewritten (its mark follows the new number).
            const uint32_t edit = mEntries[index].mEdit.load(std::memory_order_acquire);
            if (edit != 0)
                mGathered[count++] = Gathered {edit, static_cast<uint32_t>(index)};
        }
    }
    std::sort(mGathered.begin(), mGathered.begin() + count,
              [](const Gathered& a, const Gathered& b) { return IsEarlier(a.mEdit, b.mEdit); });
    return count;
}

bool LatestParamEdits::Take(uint32_t i, Edit& out)
{
    const Gathered& gathered = mGathered[i];
    Entry& entry = mEntries[gathered.mIndex];
    Edit read;
    read.mParamId = entry.mParamId.load(std::memory_order_relaxed);
    read.mPacket.mId = entry.mId.load(std::memory_order_relaxed);
    read.mPacket.mSampleOffset = entry.mSampleOffset.load(std::memory_order_relaxed);
    const uint32_t valueBits = entry.mValueBits.load(std::memory_order_relaxed);
    std::memcpy(&read.mPacket.mValue, &valueBits, sizeof(valueBits));
    read.mSecondId = entry.mSecondId.load(std::memory_order_relaxed);
    read.mEdit = gathered.mEdit;
    // The fields read belong to the gathered number only if no rewrite began since: a rewrite
    // clears the number before it writes a field.
    uint32_t expected = gathered.mEdit;
    if (!entry.mEdit.compare_exchange_strong(expected, 0, std::memory_order_acq_rel, std::memory_order_acquire))
        return false;
    out = read;
    return true;
}

void LatestParamEdits::Leave(uint32_t from, uint32_t count)
{
    for (uint32_t i = from; i < count; ++i)
        MarkWaiting(mGathered[i].mIndex);
}

void LatestParamEdits::Clear()
{
    // Every entry that holds a number is marked (Keep marks it, Leave marks it again).
    mWaiting.store(false, std::memory_order_release);
    for (std::size_t word = 0; word < kWordCount; ++word)
    {
        uint64_t bits = mMarks[word].exchange(0, std::memory_order_acq_rel);
        for (; bits != 0; bits &= bits - 1)
            mEntries[word * kWordBits + static_cast<std::size_t>(__builtin_ctzll(bits))].mEdit.store(
                0, std::memory_order_release);
    }
}
} // namespace Korvane::WrapperLib
