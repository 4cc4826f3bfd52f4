#pragma once
// One processor instance with the set-up last applied to it.

#include "KorvaneProcessor/hosting/PlugInHandler.h"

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
} // namespace Korvane::WrapperLib
