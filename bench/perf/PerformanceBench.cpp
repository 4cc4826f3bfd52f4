#include "Performance/PerformanceManagerImpl.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace Korvane::JuceKorvaneLib::Performance;

namespace
{
AudioStatistics Block()
{
    AudioStatistics point;
    point.totalTime = 0.8f;
    point.slotTime = {0.02f, 0.01f, 0.0f, 0.0f};
    point.numSamples = 512;
    point.numInputs = 1;
    point.sampleRate = 48000.0f;
    return point;
}

/// The audio thread's work per block, as the mixer does it, while the worker drains the queue.
void PushAudioPointWhileTheWorkerDrains(benchmark::State& state)
{
    auto manager = std::make_unique<PerformanceManagerImpl>();
    const AudioStatistics point = Block();
    int64_t dropped = 0;
    for (auto _ : state)
        if (manager->IsAudioMonitoringActive() && !manager->PushAudioStatistics(point))
            ++dropped;
    state.counters["dropped"] = static_cast<double>(dropped);
}
BENCHMARK(PushAudioPointWhileTheWorkerDrains);

/// The push alone into a queue that is drained every 1024 points (no worker thread).
void PushAudioPointAlone(benchmark::State& state)
{
    auto manager = std::make_unique<PerformanceManagerImpl>(PerformanceManagerImpl::Drain::kByOwner);
    const AudioStatistics point = Block();
    int64_t pushed = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(manager->PushAudioStatistics(point));
        if ((++pushed & 1023) == 0)
        {
            state.PauseTiming();
            manager->ProcessQueues();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(PushAudioPointAlone);

/// The render thread's push per frame, after the first paint was recorded.
void PushRenderPoint(benchmark::State& state)
{
    auto manager = std::make_unique<PerformanceManagerImpl>();
    RenderStatistics frame;
    frame.frameTime = 4.0f;
    frame.gpuTime = 1.0f;
    for (auto _ : state)
        benchmark::DoNotOptimize(manager->PushRenderStatistics(frame));
}
BENCHMARK(PushRenderPoint);

/// The worker's drain of a full audio queue into the history and a running recording.
void DrainAFullQueueWhileRecording(benchmark::State& state)
{
    auto manager = std::make_unique<PerformanceManagerImpl>(PerformanceManagerImpl::Drain::kByOwner);
    manager->StartRecording("bench");
    const AudioStatistics point = Block();
    for (auto _ : state)
    {
        state.PauseTiming();
        for (std::size_t i = 0; i < PerformanceManagerImpl::kQueueCapacity; ++i)
            manager->PushAudioStatistics(point);
        state.ResumeTiming();
        manager->ProcessQueues();
        state.PauseTiming();
        manager->StopRecording();
        manager->StartRecording("bench"); // keeps the recording's storage, empties it
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(PerformanceManagerImpl::kQueueCapacity));
}
BENCHMARK(DrainAFullQueueWhileRecording);
} // namespace
