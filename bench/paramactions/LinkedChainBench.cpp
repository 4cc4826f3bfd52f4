// 1,000 parameter changes through a chain of linked parameter actions built from an actions
// file: each change of the first parameter reaches the last through every link.

#include "actions/FrameworkParamActions.h"
#include "actions/IParamActionHost.h"
#include "actions/ParamActionBuilder.h"
#include "actions/ParamActionRegistry.h"
#include "actions/SlotParamActions.h"

#include "Params/BaseParameter.h"
#include "Params/InternalParam.h"
#include "Params/ParamDescriptor.h"
#include "Params/ParamListenerRegistry.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

using namespace Korvane::WrapperLib;
using namespace Korvane::WrapperLib::InternalParamIds;

namespace
{
/// The controller as the actions see it: internal parameters of slot 0 in memory.
class ChainHost : public IParamActionHost
{
public:
    const ParamDescriptor& GetParamDescriptor(uint32_t) const override { return mDescriptor; }
    ParamInterface* AddParamListener(uint32_t id, IParamListener* listener) override
    {
        const auto it = mParams.find(id);
        if (it == mParams.end())
            throw std::out_of_range("ParamInterface " + std::to_string(id) + " not found");
        BaseParameter::AddListener(&mRegistry, id, listener, false);
        return it->second.get();
    }
    bool SetParamValue(uint32_t origin, uint32_t id, ParamValue& value) override
    {
        const auto it = mParams.find(id);
        if (it == mParams.end())
            return false;
        it->second->SetValue(ParamValue(value), static_cast<int>(origin), kAlwaysNotify);
        return true;
    }
    bool GetParamValue(uint32_t id, ParamValue& value) const override
    {
        const auto it = mParams.find(id);
        if (it == mParams.end())
            return false;
        value = it->second->GetValue();
        return true;
    }
    void BeginParamEdit(uint32_t, uint32_t) override {}
    void EndParamEdit(uint32_t, uint32_t) override {}
    uint32_t TakeNextOriginId() override { return mNextOrigin++; }
    ParamNameToIdFunction GetFunParamNameToId(uint32_t) const override
    {
        return [](const std::string& name) { return static_cast<uint32_t>(std::stoul(name.substr(1))) | kInternalFlag; };
    }
    void Add(uint32_t index)
    {
        const uint32_t id = index | kInternalFlag;
        mParams[id] = std::make_unique<InternalParam>(id, "P" + std::to_string(index), false, nullptr, "", 0.0f,
                                                      &mRegistry);
    }

    ParamListenerRegistry mRegistry;
    std::map<uint32_t, std::unique_ptr<BaseParameter>> mParams;
    ParamDescriptor mDescriptor;
    uint32_t mNextOrigin = 12;
};

void BM_ChangesThroughLinkedChain(benchmark::State& state)
{
    const auto links = static_cast<uint32_t>(state.range(0));
    ChainHost host;
    for (uint32_t i = 0; i <= links; ++i)
        host.Add(i);
    const auto path = std::filesystem::temp_directory_path() / "qnx_bench_linked_actions.xml";
    {
        std::ofstream file(path);
        file << "<rootnode>";
        for (uint32_t i = 0; i < links; ++i)
            file << "<param_linked><param name=\"P" << i << "\"/><param name=\"P" << i + 1 << "\"/></param_linked>";
        file << "</rootnode>";
    }
    ParamActionRegistry registry;
    RegisterFrameworkParamActions(registry);
    SlotParamActions slot;
    ParamActionBuilder(host, slot, registry).BuildFromFile(path.string());
    const uint32_t first = kInternalFlag;
    for (auto _ : state)
    {
        for (int change = 0; change < 1000; ++change)
        {
            ParamValue value(static_cast<float>(change % 100) / 100.0f);
            host.SetParamValue(11, first, value);
        }
        ParamValue last;
        host.GetParamValue(links | kInternalFlag, last);
        benchmark::DoNotOptimize(last);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    slot.Clear();
    std::filesystem::remove(path);
}
BENCHMARK(BM_ChangesThroughLinkedChain)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);
} // namespace
