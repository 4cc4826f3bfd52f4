#include "KorvaneProcessor/EditNumbers.h"
#include "AudioBlockCode.h"

namespace Korvane::WrapperLib
{
uint32_t EditNumbers::NoteEdit(uint32_t paramId)
{
    std::lock_guard<std::mutex> lock(mMutex);
    const uint32_t edit = ++mSequence;
    if (mApplied.Find(paramId) != nullptr)
        mLastEdits[paramId] = edit;
    return edit;
}

bool EditNumbers::IsSuperseded(uint32_t paramId, uint32_t applied) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    auto found = mLastEdits.find(paramId);
    return found != mLastEdits.end() && found->second > applied;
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
