// Speed and allocations of the audio path: the mixer with one and three slots, the rebufferizer
// against host blocks of several sizes, a morph change over the whole panel, and the queues.
// Every benchmark reports "allocs": operator new calls per iteration inside the measured loop.

#include <KorvaneProcessor/hosting/IProcessingHost.h>
#include <KorvaneProcessor/hosting/PlugInsManager.h>
#include <KorvaneProcessor/hosting/PlugInsMixer.h>
#include <KorvaneProcessor/datamanager/ProcessDataManager.h>
#include <KorvaneProcessor/content/ProcessorDescriptors.h>
#include <KorvaneProcessor/datamanager/SpscQueue.h>
#include <Params/InstrumentParamDescArray.h>
#include <Params/ParameterDescriptors.h>
#include <Processor/QuartonyxEditorParameterNames.h>
#include <Resources.h>

#include <benchmark/benchmark.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <new>

namespace
{
std::atomic<bool> gCounting {false};
std::atomic<uint64_t> gAllocations {0};
} // namespace

// The counting operators below allocate with malloc, so free is their matching release: GCC's
// pairing check, which goes by the operators' names once they are inlined, does not apply.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size)
{
    if (gCounting.load(std::memory_order_relaxed))
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size != 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
#pragma GCC diagnostic pop

namespace
{
using namespace Korvane::WrapperLib;
using namespace Korvane::Processor;
using namespace Korvane::Processor::QuartonyxEditor;

/// Counts allocations while alive and reports them per iteration.
class AllocationCounter
{
public:
    explicit AllocationCounter(benchmark::State& state) : mState(state)
    {
        gAllocations.store(0);
        gCounting.store(true);
    }
    ~AllocationCounter()
    {
        gCounting.store(false);
        mState.counters["allocs"] = benchmark::Counter(static_cast<double>(gAllocations.load()),
                                                       benchmark::Counter::kAvgIterations);
    }

private:
    benchmark::State& mState;
};

class BenchHost : public IProcessingHost
{
public:
    uint32_t GetSlotCount() const override { return 3; }
    uint32_t GetPlayingSlotInstrument(uint32_t slot) const override { return 48; }
    bool IsAudioProcessing() const override { return true; }
    void SetParamValueFromProcessor(uint32_t id, const ParamValue& value) override {}
    bool FindParamFloatValue(uint32_t, float& value) const override
    {
        value = 0.0f;
        return true;
    }
    bool GetParamValue(uint32_t, ParamValue& value) const override
    {
        value = ParamValue(0.0f);
        return true;
    }
    std::optional<uint32_t> GetReservedParamId(uint32_t, const std::string&) const override { return std::nullopt; }
    void DeliverEngineValues() override {}
};

class Queue : public Steinberg::Vst::IParamValueQueue
{
public:
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void**) override { return Steinberg::kNoInterface; }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return mId; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return 1; }
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32, Steinberg::int32& offset, Steinberg::Vst::ParamValue& value) override
    {
        offset = 0;
        value = mValue;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32, Steinberg::Vst::ParamValue, Steinberg::int32&) override
    {
        return Steinberg::kResultFalse;
    }
    Steinberg::Vst::ParamID mId = 0;
    double mValue = 0.0;
};

class Changes : public Steinberg::Vst::IParameterChanges
{
public:
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void**) override { return Steinberg::kNoInterface; }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::int32 PLUGIN_API getParameterCount() override { return 1; }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32) override { return &mQueue; }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID&, Steinberg::int32&) override
    {
        return nullptr;
    }
    Queue mQueue;
};

/// The hosting of the built library with one or three slots.
struct Hosting
{
    explicit Hosting(uint32_t slots)
    {
        folder = std::filesystem::temp_directory_path() / ("qnx_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(QNX_PROCESSOR_LIBRARY, folder / "libquartonyxeditorProcessor.so",
                                   std::filesystem::copy_options::overwrite_existing);
        Korvane::Resources::GetInstance()->SetResourcesFolder(folder.string());
        ProcessorDescriptors::DestroyInstance();
        InstrumentParamDescArray::DestroyInstance();
        ProcessorDescriptors::GetInstance()->AddDescriptor("libquartonyxeditorProcessor.so", "QuartonyxEditor", true);
        if (slots > 1)
            ProcessorDescriptors::GetInstance()->AddDescriptor("libquartonyxeditorProcessor.so", "QuartonyxPart", false);
        InstrumentParamDescArray::CreateDescriptors(48);
        ParameterDescriptors& table = InstrumentParamDescArray::GetDescriptors(48);
        table.Reserve(kParameterCount, 0);
        for (uint32_t i = 0; i < kParameterCount; ++i)
        {
            ParamDescriptor d;
            d.mName = ParameterName(i);
            d.mProcessorInstance = 0;
            d.mProcessorParamName = d.mName;
            d.mDefaultValue = ParamValue(0.0f);
            table.AddDescriptor(ParameterDescriptors::Target::kVst, d, i);
        }
        manager.Init(&host);
        manager.LoadPlugInsFactories();
        for (uint32_t s = 1; s < manager.GetSlotCount(); ++s)
            manager.PutProcessorInstanceInSlot(manager.GetSlot(PlugInsManager::SlotList::kMain, s), 1, 48);
        data.SetUp(&host, &manager);
        mixer.SetSampleRate(0, false, 48000.0f);
        manager.SendSlotParametersToEngine(0, 48, true);
        float one = 1.0f;
        manager.GetHandler(0)->GetProcessor()->SetParameterValue(kInstanceStateIndex, one);
        mixer.SetSlotThreadRunning(true);
    }
    ~Hosting()
    {
        mixer.SetSlotThreadRunning(false);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path folder;
    BenchHost host;
    PlugInsManager manager;
    ProcessDataManager data {ProcessDataManager::TimerMode::kManual};
    PlugInsMixer mixer {manager, data};
};

void MixerProcess(benchmark::State& state)
{
    Hosting hosting(static_cast<uint32_t>(state.range(0)));
    std::vector<float> left(512), right(512);
    float* channels[2] = {left.data(), right.data()};
    Steinberg::Vst::AudioBusBuffers bus {};
    bus.numChannels = 2;
    bus.channelBuffers32 = channels;
    Changes changes;
    changes.mQueue.mId = kFirstA + 10;
    Steinberg::Vst::ProcessData data {};
    data.numSamples = 512;
    data.numOutputs = 1;
    data.outputs = &bus;
    data.inputParameterChanges = &changes;
    SlotRunState run;
    // Warm up: first-use work (read-back lists, queues) happens before measuring.
    for (int i = 0; i < 8; ++i)
        hosting.mixer.Process(data, run);
    {
        AllocationCounter counter(state);
        int n = 0;
        for (auto _ : state)
        {
            changes.mQueue.mValue = (n++ % 100) / 100.0;
            benchmark::DoNotOptimize(hosting.mixer.Process(data, run));
            if ((n & 15) == 0)
            {
                state.PauseTiming();
                gCounting.store(false);
                hosting.data.OnTimer(); // message thread work, not measured
                gCounting.store(true);
                state.ResumeTiming();
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(MixerProcess)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

void RebufferizerHostBlock(benchmark::State& state)
{
    Hosting hosting(1);
    PlugInHandler& handler = *hosting.manager.GetHandler(0);
    const uint32_t frames = static_cast<uint32_t>(state.range(0));
    std::vector<float> left(frames), right(frames);
    float* outputs[2] = {left.data(), right.data()};
    ParameterPacket changes[2] = {{static_cast<int32_t>(kFirstA + 3), 0, 0.2f},
                                  {static_cast<int32_t>(kFirstA + 3), static_cast<int32_t>(frames / 2), 0.6f}};
    ProcessBlock block;
    block.mOutputs = outputs;
    block.mOutputCount = 2;
    block.mFrameCount = frames;
    block.mChanges = changes;
    block.mChangeCount = 2;
    {
        AllocationCounter counter(state);
        for (auto _ : state)
            benchmark::DoNotOptimize(handler.Process(block));
    }
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(RebufferizerHostBlock)->Arg(32)->Arg(512)->Arg(4096)->Unit(benchmark::kMicrosecond);

void MorphChangeOverThePanel(benchmark::State& state)
{
    void* library = dlopen(QNX_PROCESSOR_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    auto get = reinterpret_cast<GetProcessorFactoryFunction>(dlsym(library, kGetProcessorFactoryName));
    std::unique_ptr<IProcessorFactory> factory(get());
    std::unique_ptr<IProcessor> processor(factory->CreateProcessor());
    processor->Initialize(nullptr);
    processor->SetParameterValue(kInstanceStateIndex, 1.0f);
    for (uint32_t k = 0; k < kPanelCount; ++k)
    {
        processor->SetParameterValue(kFirstA + k, 0.3f);
        processor->SetParameterValue(kFirstB + k, 0.7f);
    }
    ParameterPacket* events = nullptr;
    uint32_t count = 0;
    processor->GetOutputParamEvents(&events, &count);
    {
        AllocationCounter counter(state);
        int n = 0;
        for (auto _ : state)
        {
            processor->SetParameterValue(kMorphIndex, (n++ & 1) != 0 ? 0.25f : 0.75f);
            processor->GetOutputParamEvents(&events, &count);
            benchmark::DoNotOptimize(count);
        }
    }
    state.counters["events"] = count;
    processor.reset();
    factory.reset();
    dlclose(library);
}
BENCHMARK(MorphChangeOverThePanel);

void QueuePushPop(benchmark::State& state)
{
    auto queue = std::make_unique<SpscQueue<ParameterPacket, 16384>>();
    ParameterPacket in {1, 0, 0.5f};
    ParameterPacket out;
    {
        AllocationCounter counter(state);
        for (auto _ : state)
        {
            queue->Push(in);
            queue->Pop(out);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(QueuePushPop);
} // namespace
