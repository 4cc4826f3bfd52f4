#pragma once
// One processor instance with the set-up last applied to it.

#include "KorvaneProcessor/hosting/PlugInHandler.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace Korvane::WrapperLib
{
/// The element of the processor manager's slot lists and of the engine cache. Moving leaves
/// the source in its reset state.
struct ProcessorSlot
{
    ProcessorSlot() = default;
    ProcessorSlot(ProcessorSlot&& other) noexcept { *this = std::move(other); }
    ProcessorSlot& operator=(ProcessorSlot&& other) noexcept
    {
        if (this != &other)
        {
            mHandler = std::move(other.mHandler);
            mProcessorId = other.mProcessorId;
            mNeedsBinding = other.mNeedsBinding;
            mAppliedSampleRate = other.mAppliedSampleRate;
            mAppliedFixedBlockSize = other.mAppliedFixedBlockSize;
            mAppliedFixedBlockSizeGiven = other.mAppliedFixedBlockSizeGiven;
            other.Reset();
        }
        return *this;
    }
    /// Destroys the instance and empties the element, applied set-up included.
    void Reset()
    {
        mHandler.reset();
        mProcessorId = -1;
        mNeedsBinding = true;
        mAppliedSampleRate = 0.0f;
        mAppliedFixedBlockSize = 0;
        mAppliedFixedBlockSizeGiven = false;
    }
    /// Destroys the instance only (the applied set-up values stay).
    void Empty()
    {
        mHandler.reset();
        mProcessorId = -1;
        mNeedsBinding = true;
    }
    bool IsRunnable() const { return mHandler && mHandler->IsInitialised(); }

    std::unique_ptr<PlugInHandler> mHandler;
    int32_t mProcessorId = -1;
    bool mNeedsBinding = true;
    float mAppliedSampleRate = 0.0f;
    uint32_t mAppliedFixedBlockSize = 0;
    bool mAppliedFixedBlockSizeGiven = false;
};

/// A list of at most kCapacity elements held in place, with a vector's size, resize, clear and
/// indexing: the processor manager's slot lists, whose elements a block then reads inside the
/// manager rather than behind a pointer into the heap.
template <std::size_t kCapacity>
class InPlaceSlotList
{
public:
    std::size_t size() const { return mCount; }
    bool empty() const { return mCount == 0; }
    /// As a vector's resize: the elements past the new size are reset (their instance destroyed),
    /// those added start reset. The size stays at most kCapacity.
    void resize(std::size_t count)
    {
        count = std::min(count, kCapacity);
        for (std::size_t i = count; i < mCount; ++i)
            mEntries[i].Reset();
        mCount = count;
    }
    void clear() { resize(0); }
    ProcessorSlot& operator[](std::size_t i) { return mEntries[i]; }
    const ProcessorSlot& operator[](std::size_t i) const { return mEntries[i]; }
    ProcessorSlot* begin() { return mEntries.data(); }
    ProcessorSlot* end() { return mEntries.data() + mCount; }
    const ProcessorSlot* begin() const { return mEntries.data(); }
    const ProcessorSlot* end() const { return mEntries.data() + mCount; }

private:
    std::array<ProcessorSlot, kCapacity> mEntries;
    std::size_t mCount = 0;
};
} // namespace Korvane::WrapperLib
