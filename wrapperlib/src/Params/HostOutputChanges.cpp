#include "Params/HostOutputChanges.h"

#include "Params/InternalParamIds.h"

#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <cstring>

namespace Korvane::WrapperLib
{
namespace
{
bool Followed(uint32_t id)
{
    return !InternalParamIds::IsInternalParam(id) && InternalParamIds::GetSlot(id) == 0
        && id < HostOutputChanges::kCapacity;
}

} // namespace

void HostOutputChanges::Note(uint32_t id, float value)
{
    if (!Followed(id))
        return;
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    mValues[id].store(kWaiting | bits, std::memory_order_release);
    mDirty[id / 64].fetch_or(uint64_t {1} << (id % 64), std::memory_order_release);
}

bool HostOutputChanges::Forget(uint32_t id, double value)
{
    if (!Followed(id))
        return false;
    const float asFloat = static_cast<float>(value);
    uint32_t bits = 0;
    std::memcpy(&bits, &asFloat, sizeof bits);
    if (mHanded[id].load(std::memory_order_acquire) == (kWaiting | bits))
        return true; // the host hands back what it was handed
    mValues[id].store(0, std::memory_order_release);
    return false;
}

bool HostOutputChanges::HasWaiting() const
{
    for (const auto& word : mDirty)
        if (word.load(std::memory_order_acquire) != 0)
            return true;
    return false;
}

int32_t HostOutputChanges::Write(Steinberg::Vst::IParameterChanges* out)
{
    if (out == nullptr)
        return 0;
    int32_t written = 0;
    for (uint32_t w = 0; w < kWords; ++w)
    {
        if (mDirty[w].load(std::memory_order_relaxed) == 0)
            continue;
        uint64_t dirty = mDirty[w].exchange(0, std::memory_order_acq_rel);
        while (dirty != 0)
        {
            const uint32_t bit = static_cast<uint32_t>(__builtin_ctzll(dirty));
            dirty &= dirty - 1;
            const uint32_t id = w * 64 + bit;
            const uint64_t entry = mValues[id].exchange(0, std::memory_order_acq_rel);
            if ((entry & kWaiting) == 0)
                continue;
            const uint32_t bits = static_cast<uint32_t>(entry);
            float value = 0.0f;
            std::memcpy(&value, &bits, sizeof value);
            Steinberg::int32 index = 0;
            Steinberg::Vst::IParamValueQueue* queue = out->addParameterData(id, index);
            Steinberg::int32 point = 0;
            if (queue == nullptr || queue->addPoint(0, static_cast<double>(value), point) != Steinberg::kResultOk)
            {
                // The host's list is full: the value waits for the next block.
                Note(id, value);
                continue;
            }
            mHanded[id].store(entry, std::memory_order_release);
            ++written;
        }
    }
    return written;
}
} // namespace Korvane::WrapperLib
