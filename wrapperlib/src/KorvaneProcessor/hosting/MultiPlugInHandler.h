#pragma once
// The handler of a slot's main processor when the library also has a shared pre-processor.

#include "KorvaneProcessor/hosting/PrePlugInHandler.h"

#include <vector>

namespace Korvane::WrapperLib
{
/// Drives a slot's main processor and forwards what belongs to the pre-processor to the shared
/// PrePlugInHandler; while none is linked, values and data for it are queued and flushed in order
/// when one is linked. Never owns the pre-handler.
class MultiPlugInHandler : public PlugInHandler
{
public:
    MultiPlugInHandler(std::string name, Processor::IProcessorFactory* factory);
    ~MultiPlugInHandler() override;

    void Reset() override;
    const ParameterMap& GetParameterMap(int32_t processorSelector) const override;
    uint32_t PreProcess(Processor::ProcessBlock& block) override;
    bool SetUpProcessing(const Processor::ProcessSetup* setup) override;
    bool SetFixedBlockSize(std::optional<uint32_t> size) override;
    bool Initialize(bool basicInfoOnly) override;
    bool Terminate() override;
    bool SetParameterValue(const ProcessorParamView& descriptor, float value) override;
    bool GetParameterValue(uint32_t id, float* value) override;
    bool SetParameterData(uint32_t id, const void* data, uint32_t* size) override;
    bool GetParameterData(uint32_t id, void* destination, uint32_t* size) override;
    bool SetParameterFromPacket(const Processor::ParameterPacket& packet) override;
    std::optional<uint32_t> FindPreParameterId(const std::string& name) const override;
    void LinkParameterIds(uint32_t id, uint32_t linkedId) override;
    bool HasPreProcessor() const override { return mPreHandler != nullptr; }
    uint32_t GetPreParameterValueCount(uint32_t id) const override;
    void SetPreHandler(PrePlugInHandler* preHandler) override;
    LinkMap& GetParameterLinkMap() override;

private:
    struct PendingValue
    {
        uint32_t mId;
        float mValue;
    };
    struct PendingData
    {
        uint32_t mId;
        std::vector<uint8_t> mBytes;
    };
    uint32_t OwnCount() const { return static_cast<uint32_t>(mParameterMap.size()); }

    PrePlugInHandler* mPreHandler = nullptr;
    std::vector<PendingValue> mPendingValues;
    std::vector<PendingData> mPendingData;
    ParameterMap mPlaceholderMap;
};
} // namespace Korvane::WrapperLib
