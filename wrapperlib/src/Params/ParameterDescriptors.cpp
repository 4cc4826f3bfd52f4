#include "Params/ParameterDescriptors.h"
#include "Params/InternalParamIds.h"

#include "CException.h"
#include "CLog.h"

namespace Korvane::WrapperLib
{
namespace
{
constexpr const char* kSource = "ParameterDescriptors";

// "[LOG] ## label = value" detail line of a log message.
template <typename T>
std::string Detail(const char* label, T value)
{
    return std::string("\n[LOG] ## ") + label + " = " + std::to_string(value);
}
} // namespace

ParameterDescriptors::ParameterDescriptors()
{
    mNameToId.max_load_factor(1.0f);
    mCustomMappings.max_load_factor(1.0f);
}

ParameterDescriptors::~ParameterDescriptors() = default;

void ParameterDescriptors::Reserve(std::size_t vstCount, std::size_t internalCount)
{
    mVstParamDescriptors.reserve(vstCount);
    mInternalParamDescriptors.reserve(internalCount);
    mNameToId.reserve(vstCount + internalCount);
}

void ParameterDescriptors::AddName(const std::string& name, uint32_t id)
{
    if (!mNameToId.emplace(name, id).second)
        throw CException(name + ": duplicate parameter name.", kSource, 262);
}

void ParameterDescriptors::AddDescriptor(Target target, const ParamDescriptor& descriptor, uint32_t id)
{
    AddDescriptorImpl(target, descriptor, id);
}

void ParameterDescriptors::AddDescriptor(Target target, ParamDescriptor&& descriptor, uint32_t id)
{
    AddDescriptorImpl(target, std::move(descriptor), id);
}

template <typename Descriptor>
void ParameterDescriptors::AddDescriptorImpl(Target target, Descriptor&& descriptor, uint32_t id)
{
    AddName(descriptor.mName, id);
    auto& array = target == Target::kVst ? mVstParamDescriptors : mInternalParamDescriptors;
    const auto oldBegin = reinterpret_cast<uintptr_t>(array.data());
    const auto oldEnd = reinterpret_cast<uintptr_t>(array.data() + array.size());
    try
    {
        array.push_back(std::forward<Descriptor>(descriptor));
    }
    catch (...)
    {
        mNameToId.erase(descriptor.mName); // push_back left the descriptor untouched
        throw;
    }
    // The arrays are reserved to their final sizes; should one grow anyway, the derived lists
    // follow the descriptors instead of pointing into freed memory.
    if (reinterpret_cast<uintptr_t>(array.data()) != oldBegin && oldBegin != oldEnd)
        RelocatePointers(oldBegin, oldEnd, array.data());
    FileDescriptor(&array.back(), id);
}

void ParameterDescriptors::RelocatePointers(uintptr_t oldBegin, uintptr_t oldEnd, ParamDescriptor* newBegin)
{
    auto relocate = [&](ParamDescriptor*& p) {
        const auto address = reinterpret_cast<uintptr_t>(p);
        if (address >= oldBegin && address < oldEnd)
            p = newBegin + (address - oldBegin) / sizeof(ParamDescriptor);
    };
    for (auto* list : {&mMappingParams, &mPrefFileParams, &mEngineListenerParams, &mInternalFloatProcessorParams.mState,
                       &mInternalFloatProcessorParams.mPreset, &mInternalDataProcessorParams.mState,
                       &mInternalDataProcessorParams.mPreset, &mVstProcessorParams.mState,
                       &mVstProcessorParams.mPreset})
        for (auto& entry : *list)
            relocate(entry.second);
    for (auto& p : mVersionedParams)
        relocate(p);
}

void ParameterDescriptors::FileDescriptor(ParamDescriptor* d, uint32_t id)
{
    const uint64_t flags = d->mFlags;
    if (d->mMappingFlags & kAnyMappingFlag)
        mMappingParams.emplace_back(id, d);
    if (flags & kSavedInPrefFile)
        mPrefFileParams.emplace_back(id, d);
    if (!(flags & kSavedInPreset))
    {
        if (flags & kSavedInState)
            mStateOnlyParams.push_back(id);
        else
            mUnsavedParams.push_back(id);
    }
    if (flags & kOptimizeLoad)
        mOptimizeLoadParams.push_back(id);
    if (!d->mVersionedData.empty())
        mVersionedParams.push_back(d);
    if (d->mProcessorTarget != kNotSentToEngine)
    {
        if (d->mEngineListener)
            mEngineListenerParams.emplace_back(id, d);
        ProcessorParamLists& group = !InternalParamIds::IsInternalParam(id) ? mVstProcessorParams
                                     : d->mDefaultValue.IsFloat()           ? mInternalFloatProcessorParams
                                                                            : mInternalDataProcessorParams;
        const bool samplePath = (flags & kIsAudioSamplePath) != 0;
        if (samplePath || !(flags & kIgnoreOnLoad))
        {
            const uint32_t index = InternalParamIds::GetParamIndex(id);
            if (samplePath || (flags & kSavedInState))
                group.mState.emplace_back(index, d);
            if (samplePath || (flags & kSavedInPreset))
                group.mPreset.emplace_back(index, d);
        }
    }
    if (d->mIsStream)
        mStreamParamIds.insert(id);
}

ParamDescriptor* ParameterDescriptors::FindInRange(uint32_t id)
{
    const uint32_t index = InternalParamIds::GetParamIndex(id);
    auto& array = InternalParamIds::IsInternalParam(id) ? mInternalParamDescriptors : mVstParamDescriptors;
    return index < array.size() ? &array[index] : nullptr;
}

ParamDescriptor& ParameterDescriptors::GetDescriptor(uint32_t id)
{
    return const_cast<ParamDescriptor&>(static_cast<const ParameterDescriptors*>(this)->GetDescriptor(id));
}

const ParamDescriptor& ParameterDescriptors::GetDescriptor(uint32_t id) const
{
    if (InternalParamIds::IsInternalParam(id))
    {
        const uint32_t index = InternalParamIds::GetParamIndex(id);
        if (index < mInternalParamDescriptors.size())
            return mInternalParamDescriptors[index];
        CLog::GetInstance()->Log("internal", kLogError, kSource, ":", 158, " [GetDescriptor] ",
                                 "out of range internal param idx ", Detail("param_idx", index),
                                 Detail("mInternalParamDescriptors.size()", mInternalParamDescriptors.size()));
        return mFallbackDescriptor;
    }
    if (id < mVstParamDescriptors.size())
        return mVstParamDescriptors[id];
    CLog::GetInstance()->Log("internal", kLogError, kSource, ":", 165, " [GetDescriptor] ", "out of range vst param id ",
                             Detail("inId", id), Detail("mVstParamDescriptors.size()", mVstParamDescriptors.size()));
    return mFallbackDescriptor;
}

const ParamDescriptor& ParameterDescriptors::GetDescriptorForKorvaneMandatoryParameter(uint32_t id) const
{
    const uint32_t index = InternalParamIds::GetParamIndex(id);
    if (InternalParamIds::IsInternalParam(id))
    {
        if (index >= mInternalParamDescriptors.size())
            throw CException("GetDescriptorForKorvaneMandatoryParameter", kSource, 146);
        return mInternalParamDescriptors[index];
    }
    if (index >= mVstParamDescriptors.size())
        throw CException("GetDescriptorForKorvaneMandatoryParameter", kSource, 149);
    return mVstParamDescriptors[index];
}

ParameterDescriptors::CustomMappings::iterator ParameterDescriptors::AddCustomMapping(
    const std::string& name, std::unique_ptr<MappingTools::IPotardMappingCustom>&& curve)
{
    if (mCustomMappings.count(name) != 0)
        throw CException("Custom mapping '" + name + "' already defined", kSource, 237);
    return mCustomMappings.emplace(name, std::move(curve)).first;
}

const MappingTools::IPotardMappingCustom* ParameterDescriptors::FindCustomMapping(const std::string& name) const
{
    const auto it = mCustomMappings.find(name);
    return it != mCustomMappings.end() ? it->second.get() : nullptr;
}

ParamItemList& ParameterDescriptors::CreateItemList()
{
    mItemLists.push_back(std::make_unique<ParamItemList>());
    return *mItemLists.back();
}

void ParameterDescriptors::RegisterVst3ControllerParam(const std::string& name, int32_t controller)
{
    const auto it = mNameToId.find(name);
    if (it == mNameToId.end())
        return;
    const uint32_t id = it->second;
    mVst3ControllerParams[controller] = id;
    if (id < mVstParamDescriptors.size())
    {
        auto& d = mVstParamDescriptors[id];
        d.mVstFlags = kVstNoFlag;
        d.mFlags &= ~static_cast<uint64_t>(kMidiAssignable);
        d.mIsMidiControllerParam = true;
    }
}

void ParameterDescriptors::RegisterChannelControllerParam(const std::string& name, int32_t channel,
                                                          int32_t controller)
{
    const auto it = mNameToId.find(name);
    if (it != mNameToId.end())
        mChannelControllerParams[{channel, controller}] = it->second;
}

bool ParameterDescriptors::IsReservedParam(uint32_t id) const
{
    if (InternalParamIds::IsInternalParam(id))
    {
        const std::size_t size = mInternalParamDescriptors.size();
        return size >= kReservedInternalParamCount &&
               InternalParamIds::GetParamIndex(id) >= size - kReservedInternalParamCount;
    }
    const std::size_t base = mFirstMIDIHelper != 0xFFFFFFFFu ? mFirstMIDIHelper : mVstParamDescriptors.size();
    return base >= kReservedVstParamCount && id >= base - kReservedVstParamCount;
}

bool ParameterDescriptors::SetDescriptorPlugInsBinding(uint32_t id, std::optional<uint32_t> preProcessorParamId,
                                                       uint32_t processorParamId)
{
    const uint32_t index = InternalParamIds::GetParamIndex(id);
    ParamDescriptor* d = FindInRange(id);
    if (d == nullptr)
    {
        if (InternalParamIds::IsInternalParam(id))
            CLog::GetInstance()->Log("parameters", kLogError, kSource, ":", 516, " [SetDescriptorPlugInsBinding] ",
                                     "out of range internal param index ", Detail("param_index", index));
        else
            CLog::GetInstance()->Log("parameters", kLogError, kSource, ":", 526, " [SetDescriptorPlugInsBinding] ",
                                     "out of range vst param index ", Detail("inParamId", id));
        return false;
    }
    d->mProcessorParamId = processorParamId;
    mProcessorParamBindings[processorParamId] = id;
    if (preProcessorParamId)
    {
        d->mPreProcessorParamId = preProcessorParamId;
        mProcessorParamBindings[*preProcessorParamId] = id;
    }
    return true;
}

bool ParameterDescriptors::SetShouldBeSentToEngine(uint32_t id, bool send)
{
    const uint32_t index = InternalParamIds::GetParamIndex(id);
    ParamDescriptor* d = FindInRange(id);
    if (d == nullptr)
    {
        if (InternalParamIds::IsInternalParam(id))
            CLog::GetInstance()->Log("parameters", kLogError, kSource, ":", 546, " [SetShouldBeSentToEngine] ",
                                     "out of range internal param index ", Detail("param_index", index));
        else
            CLog::GetInstance()->Log("parameters", kLogError, kSource, ":", 552, " [SetShouldBeSentToEngine] ",
                                     "out of range vst param index ", Detail("inParamId", id));
        return false;
    }
    d->mProcessorTarget = send ? kToProcessor : kNotSentToEngine;
    return true;
}

uint32_t ParameterDescriptors::GetFirstMIDICCHelperVstIndex() const
{
    if (mFirstMIDIHelper == 0xFFFFFFFFu)
        CLog::GetInstance()->Log("internal", kLogError, "assert fail  => ",
                                 "mFirstMIDIHelper != static_cast<uint32_t>(~0)", "\n", "at file : ", kSource, " +",
                                 131, "\n", "First midi helper index is not initialized ", kSource, ":", 131,
                                 " [GetFirstMIDICCHelperVstIndex] ");
    return mFirstMIDIHelper;
}

std::optional<uint32_t> ParameterDescriptors::FindParamId(const std::string& name) const
{
    const auto it = mNameToId.find(name);
    if (it == mNameToId.end())
        return std::nullopt;
    return it->second;
}

} // namespace Korvane::WrapperLib
