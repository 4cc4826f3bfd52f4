#include "KorvaneProcessor/editstamps/EditNumbers.h"
#include "AudioBlockCode.h"

namespace Korvane::WrapperLib
{
uint32_t EditNumbers::NoteEdit(uint32_t paramId)
{
    std::lock_guard<std::mutex> lock(mMutex);
    const uint32_t edit = ++mSequence;
    if (mApplied.Find(paramId) != nullptr)
    {
        LastEdit& last = mLastEdits[paramId];
        last = LastEdit {edit, last.mEdit, false, 0};
    }
    return edit;
}

bool EditNumbers::IsSuperseded(uint32_t paramId, uint32_t applied) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    auto found = mLastEdits.find(paramId);
    return found != mLastEdits.end() && found->second.mEdit > applied;
}

bool EditNumbers::IsSuperseded(uint32_t paramId, uint32_t applied, uint32_t produced) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    auto found = mLastEdits.find(paramId);
    if (found == mLastEdits.end() || found->second.mEdit <= applied)
        return false;
    // Produced since the host's hand-over of its latest edit (the counts compared across a wrap),
    // with every edit before it applied: the processor had the edit, only its number came later.
    const LastEdit& last = found->second;
    return !(last.mHandedFirst && applied >= last.mBefore && static_cast<int32_t>(produced - last.mHandedAt) >= 0);
}

void EditNumbers::Acknowledge(uint32_t paramId, uint32_t edit)
{
    std::atomic<uint32_t>* applied = mApplied.Find(paramId);
    if (applied == nullptr)
        return;
    uint32_t current = applied->load(std::memory_order_relaxed);
    while (current < edit
           && !applied->compare_exchange_weak(current, edit, std::memory_order_release, std::memory_order_relaxed))
    {
    }
}

QNX_AUDIO_BLOCK_CODE
uint32_t EditNumbers::Applied(uint32_t paramId) const
{
    const std::atomic<uint32_t>* applied = mApplied.Find(paramId);
    return applied != nullptr ? applied->load(std::memory_order_acquire) : 0;
}
} // namespace Korvane::WrapperLib
