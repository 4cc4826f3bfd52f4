#include "KorvaneProcessor/datamanager/ProcessDataMacros.h"
#include "AudioBlockCode.h"

#include "KorvaneProcessor/hosting/IProcessingHost.h"
#include "KorvaneProcessor/datamanager/ProcessDataParamIds.h"
#include "Params/ParamDescriptor.h"
#include "Params/ParameterDescriptors.h"

#include <algorithm>
#include <functional>

namespace Korvane::WrapperLib
{
namespace Ids = ProcessDataIds;

ProcessDataMacros::ProcessDataMacros() : mCopies(std::make_unique<std::array<std::array<MirrorValues, 3>, 3>>())
{
    mBaseValues.reserve(100);
    mMappedTargets.reserve(100);
    mEntryCache.reserve(100);
    mTargetCache.reserve(100);
}

void ProcessDataMacros::QueueMirrors(uint32_t slot, const ParameterDescriptors& descriptors)
{
    if (mHost == nullptr || slot >= mHandOffs.size())
        return;
    MirrorHandOff& handOff = mHandOffs[slot];
    MirrorValues& copy = (*mCopies)[slot][handOff.mFilling];
    copy.mVst.assign(descriptors.mVstParamDescriptors.size(), 0.0f);
    copy.mInternal.assign(descriptors.mInternalParamDescriptors.size(), 0.0f);
    for (uint32_t i = 0; i < copy.mVst.size(); ++i)
        mHost->FindParamFloatValue(slot * Ids::kSlotIdStride + i, copy.mVst[i]);
    for (uint32_t i = 0; i < copy.mInternal.size(); ++i)
    {
        ParamValue value;
        if (mHost->GetParamValue(slot * Ids::kSlotIdStride + (i | Ids::kInternalBit), value) && value.IsFloat())
            copy.mInternal[i] = value.GetFloat();
    }
    handOff.mFilling = static_cast<uint8_t>(
        handOff.mWaiting.exchange(static_cast<uint8_t>(handOff.mFilling | MirrorHandOff::kFresh), std::memory_order_acq_rel)
        & MirrorHandOff::kIndex);
}

// Asked by every block's set-up: with the block's code.
QNX_AUDIO_BLOCK_CODE
void ProcessDataMacros::TakeQueuedMirrors(uint32_t slot)
{
    if (slot >= mHandOffs.size())
        return;
    MirrorHandOff& handOff = mHandOffs[slot];
    // Most blocks find nothing new: the byte is only read.
    if ((handOff.mWaiting.load(std::memory_order_acquire) & MirrorHandOff::kFresh) == 0)
        return;
    TakeFreshMirrors(slot);
}

QNX_AUDIO_BLOCK_REST
void ProcessDataMacros::TakeFreshMirrors(uint32_t slot)
{
    MirrorHandOff& handOff = mHandOffs[slot];
    handOff.mHeld = static_cast<uint8_t>(handOff.mWaiting.exchange(handOff.mHeld, std::memory_order_acq_rel)
                                         & MirrorHandOff::kIndex);
    MirrorValues& copy = (*mCopies)[slot][handOff.mHeld];
    mVstMirrors[slot].swap(copy.mVst);
    mInternalMirrors[slot].swap(copy.mInternal);
}

void ProcessDataMacros::ResetMirrors(uint32_t slot, const ParameterDescriptors& descriptors)
{
    QueueMirrors(slot, descriptors);
    TakeQueuedMirrors(slot);
}

void ProcessDataMacros::ClearMappingCaches()
{
    mEntryCache.clear();
    mTargetCache.clear();
}

void ProcessDataMacros::ComputeMappedTargets(uint32_t sourceId, float value)
{
    if (mMapping->TakeMappingChanged())
        ClearMappingCaches();
    mBaseValues.clear();
    mMappedTargets.clear();
    mMapping->CopyBaseValues(mBaseValues);
    mMapping->ComputeMappedTargets(sourceId, value, Mirrors(), mMappedTargets, mBaseValues, mEntryCache, mTargetCache);
}

void ProcessDataMacros::ComputeSlotTargets(uint32_t sourceId, float value, uint32_t slot)
{
    ComputeMappedTargets(sourceId, value);
    auto keep = [this, slot](const ParamMappingMgr::TargetValue& target) {
        if (Ids::SlotOfParam(target.mParamId) != slot)
            return false;
        const ParamDescriptor* d = Ids::FindDescriptor(mHost, target.mParamId, nullptr);
        return d != nullptr && (d->mProcessorTarget != kNotSentToEngine || d->mLinkedParamId >= 0);
    };
    mMappedTargets.erase(std::remove_if(mMappedTargets.begin(), mMappedTargets.end(), std::not_fn(keep)),
                         mMappedTargets.end());
}

float ProcessDataMacros::GetMirror(uint32_t paramId) const
{
    return FindMirror(paramId).value_or(0.0f);
}

std::optional<float> ProcessDataMacros::FindMirror(uint32_t paramId) const
{
    const uint32_t slot = Ids::SlotOfParam(paramId);
    if (slot >= 3)
        return std::nullopt;
    const uint32_t index = Ids::IndexOf(paramId);
    const std::vector<float>& mirror = (index & Ids::kInternalBit) != 0 ? mInternalMirrors[slot] : mVstMirrors[slot];
    const uint32_t i = index & ~Ids::kInternalBit;
    if (i >= mirror.size())
        return std::nullopt;
    return mirror[i];
}

void ProcessDataMacros::SetMirror(uint32_t paramId, float value)
{
    const uint32_t slot = Ids::SlotOfParam(paramId);
    if (slot >= 3)
        return;
    const uint32_t index = Ids::IndexOf(paramId);
    std::vector<float>& mirror = (index & Ids::kInternalBit) != 0 ? mInternalMirrors[slot] : mVstMirrors[slot];
    const uint32_t i = index & ~Ids::kInternalBit;
    if (i < mirror.size())
        mirror[i] = value;
}

void ProcessDataMacros::PropagateParamValue(uint32_t paramId, float value)
{
    SetMirror(paramId, value);
    if (mMapping == nullptr || Ids::SlotOfParam(paramId) >= 3)
        return;
    const ParamDescriptor* d = Ids::FindDescriptor(mHost, paramId, nullptr);
    if (d == nullptr || (d->mMappingFlags & kMappable) == 0)
        return;
    if (d->mNbMapping == 1)
    {
        // The one target: every mapping onto it contributes, the source's value on top.
        uint32_t target = 0;
        if (!mMapping->GetMappedParam(paramId, 0, target) || Ids::SlotOfParam(target) >= 3)
            return;
        if (mMapping->TakeMappingChanged())
            ClearMappingCaches();
        MappingEntryList& entries = mEntryCache[target];
        if (entries.empty())
            mMapping->GetMappingsOfParam(static_cast<int32_t>(target), entries);
        float sum = value;
        for (const MappingEntry& entry : entries)
            sum += mMapping->GetMappingContribution(entry, target);
        SetMirror(target, std::min(std::max(sum, 0.0f), 1.0f));
        return;
    }
    // A macro of slot 0 driving the parts: the parts' targets follow in their mirrors.
    if (Ids::SlotOfParam(paramId) != 0 || d->mNbMapping < 5 || mHost == nullptr || mHost->GetPlayingSlotInstrument(0) != 60)
        return;
    ComputeMappedTargets(paramId, value);
    for (const ParamMappingMgr::TargetValue& target : mMappedTargets)
        if (Ids::SlotOfParam(target.mParamId) >= 1)
            if (const ParamDescriptor* t = Ids::FindDescriptor(mHost, target.mParamId, nullptr); t != nullptr && t->mNbMapping >= 2)
                SetMirror(target.mParamId, target.mValue);
}

} // namespace Korvane::WrapperLib
