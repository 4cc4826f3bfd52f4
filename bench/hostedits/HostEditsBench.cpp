// Host changes through the controller's setParamNormalized from threads of the host while the
// module's message thread runs: 1,000,000 changes spread over every host parameter of the
// product, from one thread and from four. Reported: the time the host's threads spend (the
// benchmark's time), the time until the message thread has applied everything, and the most
// messages that waited in the toolkit's queue at once.

#include "../ProductSession.h"
#include "VST3/controller/BaseController.h"
#include "VST3/controller/BaseControllerMessageListener.h"

#include "../MessageThreadCall.h"
#include "../RowFailure.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace Korvane;

namespace
{
constexpr int kEdits = 1000000;

/// One initialised product controller, its message thread running, and its host parameters.
struct Session : ProductSession
{
    Session()
    {
        for (Steinberg::int32 i = 0; ok && i < controller->getParameterCount(); ++i)
        {
            Steinberg::Vst::ParameterInfo info {};
            if (controller->getParameterInfo(i, info) == Steinberg::kResultOk)
                ids.push_back(info.id);
        }
    }
    /// Waits until the message thread has applied everything posted.
    void WaitApplied() const
    {
        const WrapperLib::BaseControllerMessageListener* listener = controller->GetMessageListener();
        while (listener->GetWaitingCount() > 0 || listener->GetPendingCount() > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        QnxBench::MustHaveRun(messageThread->CallSync([] {}));
    }

    std::vector<Steinberg::Vst::ParamID> ids;
};

void HostEdits(benchmark::State& state)
{
    const std::string row = QnxBench::RowName("BM_MillionHostEdits", {state.range(0)});
    if (QnxBench::RowFailedBefore(state, row))
        return;
    const int threads = static_cast<int>(state.range(0));
    Session session;
    if (!session.ok || session.ids.empty())
    {
        QnxBench::FailRow(state, row, "cannot initialise the controller");
        return;
    }
    const WrapperLib::BaseControllerMessageListener* listener = session.controller->GetMessageListener();
    const auto count = static_cast<int>(session.ids.size());
    std::atomic<int> mostPending {0};
    double appliedSeconds = 0.0;
    int pass = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> hosts;
        for (int t = 0; t < threads; ++t)
            hosts.emplace_back([&, t] {
                const int share = kEdits / threads;
                for (int n = 0; n < share; ++n)
                {
                    const int k = n * threads + t;
                    const double value = static_cast<double>((k / count + pass) % 100) / 99.0;
                    session.controller->setParamNormalized(session.ids[static_cast<std::size_t>(k % count)], value);
                    if ((n & 1023) == 0)
                    {
                        const int pending = listener->GetPendingCount();
                        for (int seen = mostPending.load();
                             pending > seen && !mostPending.compare_exchange_weak(seen, pending);)
                        {
                        }
                    }
                }
            });
        for (auto& host : hosts)
            host.join();
        const double hostSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        session.WaitApplied();
        appliedSeconds = std::max(appliedSeconds,
                                  std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.SetIterationTime(hostSeconds);
        ++pass;
    }
    state.counters["parameters"] = count;
    state.counters["edits"] = kEdits;
    state.counters["applied_s"] = appliedSeconds;
    state.counters["most_pending_messages"] = mostPending.load();
}
BENCHMARK(HostEdits)->Name("BM_MillionHostEdits")->Arg(1)->Arg(4)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
} // namespace
