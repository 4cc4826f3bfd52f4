#include "KorvaneProcessor/hosting/MultiPlugInHandler.h"

namespace Korvane::WrapperLib
{
MultiPlugInHandler::MultiPlugInHandler(std::string name, Processor::IProcessorFactory* factory)
    : PlugInHandler(std::move(name), factory)
{
    mPlaceholderMap.max_load_factor(1.0f);
}

MultiPlugInHandler::~MultiPlugInHandler() = default;

void MultiPlugInHandler::Reset()
{
    PlugInHandler::Reset();
    if (mPreHandler != nullptr)
        mPreHandler->Reset();
}

const PlugInHandler::ParameterMap& MultiPlugInHandler::GetParameterMap(int32_t selector) const
{
    if (selector == 1)
        return mPreHandler != nullptr ? mPreHandler->GetParameterMap(1) : mPlaceholderMap;
    return mParameterMap;
}

uint32_t MultiPlugInHandler::PreProcess(Processor::ProcessBlock& block)
{
    return mPreHandler != nullptr ? mPreHandler->PreProcess(block) : 0;
}

bool MultiPlugInHandler::SetUpProcessing(const Processor::ProcessSetup* setup)
{
    if (mPreHandler != nullptr)
        mPreHandler->SetUpProcessing(setup);
    return PlugInHandler::SetUpProcessing(setup);
}

bool MultiPlugInHandler::SetFixedBlockSize(std::optional<uint32_t> size)
{
    if (mPreHandler != nullptr)
        mPreHandler->SetFixedBlockSize(size);
    return PlugInHandler::SetFixedBlockSize(size);
}

bool MultiPlugInHandler::Initialize(bool basicInfoOnly)
{
    if (!mProcessor)
    {
        KLOG("process", kLogError, "Processor has not been initialized");
        return false;
    }
    bool ok = Init(*mProcessor, mRebufferizer, 0, basicInfoOnly, mParameterMap, mNameMap);
    if (mPreHandler != nullptr && mPreHandler->HasProcessor())
    {
        mPreHandler->SetOffset(OwnCount());
        ok = mPreHandler->Initialize(basicInfoOnly) && ok;
    }
    return ok;
}

bool MultiPlugInHandler::Terminate()
{
    bool ok = PlugInHandler::Terminate();
    if (ok && mPreHandler != nullptr)
        ok = mPreHandler->Terminate();
    return ok;
}

bool MultiPlugInHandler::SetParameterValue(const ProcessorParamView& d, float value)
{
    if (d.mProcessorSelector == 1)
    {
        if (mPreHandler == nullptr)
        {
            const uint32_t id = d.mPreProcessorParamId ? *d.mPreProcessorParamId : static_cast<uint32_t>(d.mProcessorParamId);
            mPendingValues.push_back({id, value});
            return true;
        }
        return mPreHandler->SetParameterValue(d, value);
    }
    bool own = false;
    if (mInitialised && mProcessor)
        own = mProcessor->SetParameterValue(static_cast<uint32_t>(d.mProcessorParamId), value);
    if (d.mPreProcessorParamId && mPreHandler != nullptr && mPreHandler->HasProcessor())
    {
        const uint32_t offset = mPreHandler->GetOffset();
        const uint32_t id = d.mProcessorParamId >= 0 && static_cast<uint32_t>(d.mProcessorParamId) >= offset
                                ? static_cast<uint32_t>(d.mProcessorParamId)
                                : *d.mPreProcessorParamId;
        return id >= offset && mPreHandler->GetProcessor()->SetParameterValue(id - offset, value);
    }
    return own;
}

bool MultiPlugInHandler::GetParameterValue(uint32_t id, float* value)
{
    if (id < OwnCount())
        return PlugInHandler::GetParameterValue(id, value);
    return mPreHandler != nullptr && mPreHandler->GetParameterValue(id, value);
}

bool MultiPlugInHandler::SetParameterData(uint32_t id, const void* data, uint32_t* size)
{
    if (id < OwnCount())
        return PlugInHandler::SetParameterData(id, data, size);
    if (mPreHandler == nullptr)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        mPendingData.push_back({id, std::vector<uint8_t>(bytes, bytes + (size != nullptr ? *size : 0))});
        return true;
    }
    return mPreHandler->SetParameterData(id, data, size);
}

bool MultiPlugInHandler::GetParameterData(uint32_t id, void* destination, uint32_t* size)
{
    if (id < OwnCount())
        return PlugInHandler::GetParameterData(id, destination, size);
    return mPreHandler != nullptr && mPreHandler->GetParameterData(id, destination, size);
}

bool MultiPlugInHandler::SetParameterFromPacket(const Processor::ParameterPacket& packet)
{
    if (packet.mId >= 0 && static_cast<uint32_t>(packet.mId) < OwnCount())
        return PlugInHandler::SetParameterFromPacket(packet);
    return mPreHandler != nullptr && mPreHandler->SetParameterFromPacket(packet);
}

std::optional<uint32_t> MultiPlugInHandler::FindPreParameterId(const std::string& name) const
{
    return mPreHandler != nullptr ? mPreHandler->FindPreParameterId(name) : std::nullopt;
}

void MultiPlugInHandler::LinkParameterIds(uint32_t id, uint32_t linkedId)
{
    if (mPreHandler != nullptr)
        mPreHandler->LinkParameterIds(id, linkedId);
    else
        PlugInHandler::LinkParameterIds(id, linkedId);
}

uint32_t MultiPlugInHandler::GetPreParameterValueCount(uint32_t id) const
{
    return mPreHandler != nullptr ? mPreHandler->GetPreParameterValueCount(id) : 0;
}

PlugInHandler::LinkMap& MultiPlugInHandler::GetParameterLinkMap()
{
    return mPreHandler != nullptr ? mPreHandler->GetParameterLinkMap() : mLinkMap;
}

void MultiPlugInHandler::SetPreHandler(PrePlugInHandler* preHandler)
{
    mPreHandler = preHandler;
    if (mPreHandler == nullptr)
        return;
    Processor::IProcessor* pre = mPreHandler->GetProcessor();
    const uint32_t offset = mPreHandler->GetOffset();
    for (const PendingValue& v : mPendingValues)
        if (pre != nullptr && v.mId >= offset)
            pre->SetParameterValue(v.mId - offset, v.mValue);
    mPendingValues.clear();
    for (PendingData& d : mPendingData)
    {
        uint32_t size = static_cast<uint32_t>(d.mBytes.size());
        if (pre != nullptr && d.mId >= offset)
            pre->SetParameterData(d.mId - offset, d.mBytes.data(), &size);
    }
    mPendingData.clear();
}
} // namespace Korvane::WrapperLib
