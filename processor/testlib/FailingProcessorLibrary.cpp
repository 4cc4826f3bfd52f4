// A processor library for the hosting tests whose processor refuses to initialise.

#include <Processor/IProcessor.h>

#include <cstring>
#include <memory>

namespace
{
using namespace Korvane::Processor;

class FailingProcessor : public IProcessor_V7
{
public:
    FailingProcessor()
    {
        mInfoV5 = std::make_unique<Info_V5>();
        mInfoV5->mInterfaceVersion = 7;
        mInfoV5->mBlockSize = 32;
    }
    bool SetUpProcessing(const ProcessSetup*) override { return true; }
    bool GetParameterValue(uint32_t, float*) override { return false; }
    bool SetParameterValue(uint32_t, float) override { return false; }
    bool GetParameterName(uint32_t, char*) override { return false; }
    uint32_t GetNumParameters() override { return 0; }
    bool OnInitialize() override { return false; }
    uint32_t Process(ProcessBlock*) override { return 0; }
    bool ReservedQueryC() override { return false; }
    void ReservedHookC() override {}
};

class FailingFactory : public IProcessorFactory
{
public:
    FailingFactory() { std::strcpy(mProductNameText, "Failing"); }
    uint32_t GetInterfaceVersion() override { return 7; }
    IProcessor* CreateProcessor() override { return new FailingProcessor(); }
};
} // namespace

extern "C" __attribute__((visibility("default"))) IProcessorFactory* GetProcessorFactory()
{
    return new FailingFactory();
}
