#include "KorvaneProcessor/hosting/PrePlugInHandler.h"

namespace Korvane::WrapperLib
{
uint32_t PrePlugInHandler::PreProcess(Processor::ProcessBlock& block)
{
    return PlugInHandler::Process(block);
}

bool PrePlugInHandler::Initialize(bool basicInfoOnly)
{
    if (!mProcessor)
    {
        KLOG("process", kLogError, "Processor has not been initialized");
        return false;
    }
    return Init(*mProcessor, mRebufferizer, mOffset, basicInfoOnly, mParameterMap, mNameMap);
}

bool PrePlugInHandler::SetParameterValue(const ProcessorParamView& descriptor, float value)
{
    if (!mProcessor)
        return false;
    uint32_t id = static_cast<uint32_t>(descriptor.mProcessorParamId);
    if (descriptor.mProcessorParamId < 0 || id < mOffset)
    {
        if (!descriptor.mPreProcessorParamId)
            return false;
        id = *descriptor.mPreProcessorParamId;
    }
    if (id < mOffset)
        return false;
    return mProcessor->SetParameterValue(id - mOffset, value);
}

bool PrePlugInHandler::GetParameterValue(uint32_t id, float* value)
{
    return mProcessor && id >= mOffset && mProcessor->GetParameterValue(id - mOffset, value);
}

bool PrePlugInHandler::SetParameterData(uint32_t id, const void* data, uint32_t* size)
{
    return mProcessor && id >= mOffset && mProcessor->SetParameterData(id - mOffset, data, size);
}

bool PrePlugInHandler::GetParameterData(uint32_t id, void* destination, uint32_t* size)
{
    return mProcessor && id >= mOffset && mProcessor->GetParameterData(id - mOffset, destination, size);
}

bool PrePlugInHandler::SetParameterFromPacket(const Processor::ParameterPacket& packet)
{
    if (!mProcessor || packet.mId < 0 || static_cast<uint32_t>(packet.mId) < mOffset)
        return false;
    return mProcessor->SetParameterValue(static_cast<uint32_t>(packet.mId) - mOffset, packet.mValue);
}

std::optional<uint32_t> PrePlugInHandler::FindPreParameterId(const std::string& name) const
{
    auto found = mNameMap.find(name);
    if (found == mNameMap.end())
        return std::nullopt;
    return static_cast<uint32_t>(found->second);
}

uint32_t PrePlugInHandler::GetPreParameterValueCount(uint32_t id) const
{
    if (mAllContinuous)
        return 0;
    auto found = mParameterMap.find(static_cast<int32_t>(id));
    return found == mParameterMap.end() ? 0 : found->second.mValueCount;
}
} // namespace Korvane::WrapperLib
