// A parameter change on the message thread: store, apply, notify the registered listeners.

#include "Params/BaseParameter.h"
#include "Params/IParamListener.h"
#include "Params/InternalParam.h"
#include "Params/VstParam.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace Korvane::WrapperLib;

namespace
{
class Sink : public IParamListener
{
public:
    void onParamChanged(uint32_t, const ParamValue& value, int) override { benchmark::DoNotOptimize(mSum += value.GetFloat()); }
    float mSum = 0.0f;
};

// One parameter with `range(0)` listeners, among 500 other registered parameters.
template <typename Param>
void ParamChange(benchmark::State& state, Param& param, ParamListenerRegistry& registry)
{
    std::vector<std::unique_ptr<Sink>> sinks;
    for (int i = 0; i < state.range(0); ++i)
    {
        sinks.push_back(std::make_unique<Sink>());
        BaseParameter::AddListener(&registry, param.GetId(), sinks.back().get(), false);
    }
    Sink others;
    for (uint32_t id = 1000; id < 1500; ++id)
        BaseParameter::AddListener(&registry, id, &others, false);
    float value = 0.0f;
    for (auto _ : state)
    {
        value = value > 0.9f ? 0.0f : value + 0.001f;
        param.SetValue(ParamValue(value), 2, kAlwaysNotify);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_InternalParamChange(benchmark::State& state)
{
    ParamListenerRegistry registry;
    InternalParam param(7, "Cutoff", false, nullptr, "", 0.0f, &registry);
    ParamChange(state, param, registry);
}

void BM_VstParamChange(benchmark::State& state)
{
    ParamListenerRegistry registry;
    VstParam param(7, false, "Cutoff", "Hz", 1, 0.0f, nullptr, 0, {}, &registry);
    ParamChange(state, param, registry);
}

// A change whose listener removes and re-adds another listener: the pass checks registrations.
void BM_ParamChangeWithRemovalDuringPass(benchmark::State& state)
{
    ParamListenerRegistry registry;
    InternalParam param(7, "Cutoff", false, nullptr, "", 0.0f, &registry);
    Sink other;
    struct Churner : IParamListener
    {
        ParamListenerRegistry* registry = nullptr;
        IParamListener* other = nullptr;
        void onParamChanged(uint32_t id, const ParamValue&, int) override
        {
            BaseParameter::RemoveListener(registry, id, other);
            BaseParameter::AddListener(registry, id, other, false);
        }
    } churner;
    churner.registry = &registry;
    churner.other = &other;
    BaseParameter::AddListener(&registry, 7, &churner, false);
    BaseParameter::AddListener(&registry, 7, &other, false);
    float value = 0.0f;
    for (auto _ : state)
    {
        value = value > 0.9f ? 0.0f : value + 0.001f;
        param.SetValue(ParamValue(value), 2, kAlwaysNotify);
    }
}
} // namespace

BENCHMARK(BM_InternalParamChange)->Arg(0)->Arg(1)->Arg(4)->Arg(16);
BENCHMARK(BM_VstParamChange)->Arg(1)->Arg(4);
BENCHMARK(BM_ParamChangeWithRemovalDuringPass);
