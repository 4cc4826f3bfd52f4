// The plug-in module driven the way a host drives it.

#include "vst2/HostParameterChanges.h"

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "public.sdk/source/common/memorystream.h"

#include "../RowFailure.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <vector>

using namespace Steinberg;

namespace
{
constexpr char kClassId[] = "KorvAVISQtnxProc";
using GetFactoryProc = IPluginFactory* (*)();

/// One initialised instance of the plug-in in a loaded module.
struct Instance
{
    explicit Instance(void* module)
    {
        auto getFactory = reinterpret_cast<GetFactoryProc>(dlsym(module, "GetPluginFactory"));
        factory = getFactory != nullptr ? getFactory() : nullptr;
        if (factory == nullptr
            || factory->createInstance(kClassId, Vst::IComponent::iid, reinterpret_cast<void**>(&component)) != kResultOk)
            return;
        ok = component->initialize(nullptr) == kResultOk;
        component->queryInterface(Vst::IAudioProcessor::iid, reinterpret_cast<void**>(&processor));
        component->queryInterface(Vst::IEditController::iid, reinterpret_cast<void**>(&controller));
    }
    ~Instance()
    {
        if (processor != nullptr)
            processor->release();
        if (controller != nullptr)
            controller->release();
        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
        if (factory != nullptr)
            factory->release();
    }
    IPluginFactory* factory = nullptr;
    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    Vst::IEditController* controller = nullptr;
    bool ok = false;
};

void* LoadModule()
{
    return dlopen(QNX_PRODUCT_MODULE, RTLD_NOW | RTLD_LOCAL);
}

void BM_ModuleLoadInstantiateInitialise(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    for (auto _ : state)
    {
        void* module = LoadModule();
        if (module == nullptr)
        {
            QnxBench::FailRow(state, row, "cannot load the plug-in module");
            break;
        }
        {
            Instance instance(module);
            if (!instance.ok)
            {
                QnxBench::FailRow(state, row, "cannot initialise the plug-in");
                break;
            }
        }
        dlclose(module);
    }
}
BENCHMARK(BM_ModuleLoadInstantiateInitialise)->Unit(benchmark::kMillisecond);

void BM_ProcessWith64ParameterChanges(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    void* module = LoadModule();
    Instance instance(module);
    if (!instance.ok || instance.processor == nullptr)
    {
        QnxBench::FailRow(state, row, "cannot initialise the plug-in");
        return;
    }
    Vst::ProcessSetup setup {Vst::kRealtime, Vst::kSample32, 512, 48000.0};
    instance.processor->setupProcessing(setup);
    instance.component->setActive(true);
    instance.processor->setProcessing(true);
    std::vector<float> left(512), right(512);
    float* channels[2] = {left.data(), right.data()};
    Vst::AudioBusBuffers output {};
    output.numChannels = 2;
    output.channelBuffers32 = channels;
    Korvane::Vst2::HostParameterChanges changes;
    changes.Reserve(64);
    Vst::ProcessData data {};
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = 512;
    data.numOutputs = 1;
    data.outputs = &output;
    data.inputParameterChanges = &changes;
    double value = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        changes.Clear();
        value = value > 0.9 ? 0.0 : value + 0.01;
        for (Vst::ParamID id = 1; id <= 64; ++id)
            changes.Add(id, static_cast<int32>(id * 4), value);
        state.ResumeTiming();
        instance.processor->process(data);
    }
    instance.processor->setProcessing(false);
    instance.component->setActive(false);
}
BENCHMARK(BM_ProcessWith64ParameterChanges)->Unit(benchmark::kMicrosecond);

void BM_GetState(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    void* module = LoadModule();
    Instance instance(module);
    if (!instance.ok)
    {
        QnxBench::FailRow(state, row, "cannot initialise the plug-in");
        return;
    }
    for (auto _ : state)
    {
        auto stream = owned(new MemoryStream());
        instance.component->getState(stream);
        benchmark::DoNotOptimize(stream->getSize());
    }
}
BENCHMARK(BM_GetState)->Unit(benchmark::kMicrosecond);

void BM_SetState(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    void* module = LoadModule();
    Instance instance(module);
    if (!instance.ok)
    {
        QnxBench::FailRow(state, row, "cannot initialise the plug-in");
        return;
    }
    auto saved = owned(new MemoryStream());
    instance.component->getState(saved);
    for (auto _ : state)
    {
        saved->seek(0, IBStream::kIBSeekSet, nullptr);
        if (instance.component->setState(saved) != kResultOk)
        {
            QnxBench::FailRow(state, row, "setState refused the plug-in's own state");
            break;
        }
    }
}
BENCHMARK(BM_SetState)->Unit(benchmark::kMicrosecond);
} // namespace
