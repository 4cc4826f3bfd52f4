// Loading the test instrument's module and creating, initialising and releasing an instance,
// as a host does when it scans or opens a project.

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstcomponent.h"

#include "../RowFailure.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>

using namespace Steinberg;

namespace
{
constexpr char kClassId[] = "KorvTESTQtnxProc";
using GetFactoryProc = IPluginFactory* (*)();

bool Instantiate(void* module)
{
    auto getFactory = reinterpret_cast<GetFactoryProc>(dlsym(module, "GetPluginFactory"));
    IPluginFactory* factory = getFactory != nullptr ? getFactory() : nullptr;
    if (factory == nullptr)
        return false;
    Vst::IComponent* component = nullptr;
    const bool ok = factory->createInstance(kClassId, Vst::IComponent::iid, reinterpret_cast<void**>(&component)) == kResultOk;
    if (ok)
    {
        component->initialize(nullptr);
        component->terminate();
        component->release();
    }
    factory->release();
    return ok;
}

void BM_ModuleLoadAndInstantiate(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    for (auto _ : state)
    {
        void* module = dlopen(QNX_TEST_SYNTH_MODULE, RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr || !Instantiate(module))
        {
            QnxBench::FailRow(state, row, "cannot load or instantiate the test bundle");
            break;
        }
        dlclose(module);
    }
}
BENCHMARK(BM_ModuleLoadAndInstantiate)->Unit(benchmark::kMillisecond);

void BM_InstantiateLoadedModule(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    void* module = dlopen(QNX_TEST_SYNTH_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
    {
        QnxBench::FailRow(state, row, "cannot load the test bundle");
        return;
    }
    for (auto _ : state)
        if (!Instantiate(module))
        {
            QnxBench::FailRow(state, row, "cannot instantiate");
            break;
        }
    dlclose(module);
}
BENCHMARK(BM_InstantiateLoadedModule)->Unit(benchmark::kMillisecond);
} // namespace
