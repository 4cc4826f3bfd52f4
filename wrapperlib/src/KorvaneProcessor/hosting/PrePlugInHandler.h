#pragma once
// The handler of a pre-processor shared by every slot of a plug-in instance.

#include "KorvaneProcessor/hosting/PlugInHandler.h"

#include <string>
#include <utility>

namespace Korvane::WrapperLib
{
/// Drives the shared pre-processor; its parameter ids are its indices plus its id offset (the
/// main processor's parameter count, set by the multi handler that initialises it).
class PrePlugInHandler : public PlugInHandler
{
public:
    /// Its processor runs no blocks of its own (Process answers 0): the multi handler runs it
    /// before its main processor (PreProcess).
    PrePlugInHandler(std::string name, Processor::IProcessorFactory* factory) : PlugInHandler(std::move(name), factory)
    {
        mRunsBlocks = false;
    }

    uint32_t PreProcess(Processor::ProcessBlock& block) override;
    bool Initialize(bool basicInfoOnly) override;
    bool SetParameterValue(const ProcessorParamView& descriptor, float value) override;
    bool GetParameterValue(uint32_t id, float* value) override;
    bool SetParameterData(uint32_t id, const void* data, uint32_t* size) override;
    bool GetParameterData(uint32_t id, void* destination, uint32_t* size) override;
    bool SetParameterFromPacket(const Processor::ParameterPacket& packet) override;
    std::optional<uint32_t> FindPreParameterId(const std::string& name) const override;
    uint32_t GetPreParameterValueCount(uint32_t id) const override;

    uint32_t GetOffset() const { return mOffset; }
    void SetOffset(uint32_t offset) { mOffset = offset; }

private:
    uint32_t mOffset = 0;
};
} // namespace Korvane::WrapperLib
