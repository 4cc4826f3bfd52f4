// A panel edit through the MIDI output manager to its NRPN bytes at the simulated synthesizer.

#include "../RowFailure.h"

#include <InProcessSimulatorBackend.h>
#include <SimulatorClock.h>
#include <SimulatorCore.h>
#include <Midi/OutputMidiManager.h>
#include <midi/MidiPorts.h>

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

using namespace Korvane;

namespace
{
/// The synthesizer's definition with one NRPN action (parameter 0 -> NRPN 29).
WrapperLib::SMidiController SynthDefinition()
{
    WrapperLib::SMidiController definition;
    definition.mName = "Quartonyx VST";
    definition.mOutputNames = {"Quartonyx VST"};
    definition.mInputNames = definition.mOutputNames;
    definition.mSynth = true;
    definition.mSleepBetweenMessages = false;
    WrapperLib::SMidiControllerAction action;
    action.mKind = WrapperLib::kMidiActionNrpn;
    action.mParamId = 0;
    action.mItemId = 29;
    definition.mParamActions.emplace(0u, action);
    return definition;
}

void PanelEditToSimulatorNrpn(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    Simulator::SteadyClock clock;
    Simulator::SimulatorCore core(clock, Simulator::SimulatorOptions {});
    auto backend = std::make_shared<Simulator::InProcessSimulatorBackend>(core, "Quartonyx VST", "Quartonyx VST");
    MidiPorts::Get().SetBackends({backend});
    {
        WrapperLib::OutputMidiManager manager(nullptr, 1);
        const WrapperLib::SMidiController definition = SynthDefinition();
        std::string input, output;
        manager.GetControllers().push_back(definition);
        if (!manager.SetCurrentController(manager.GetControllers().front(), {"Quartonyx VST"}, input, output))
        {
            QnxBench::FailRow(state, row, "the simulator port did not open");
            return;
        }
        float value = 0.0f;
        for (auto _ : state)
        {
            value = value >= 1.0f ? 0.0f : value + 0.001f;
            manager.onParamChanged(0, value, 1); // four control changes reach the simulator's input
        }
        state.counters["messages"] = static_cast<double>(backend->SentMessages().size());
    }
    MidiPorts::Get().ResetBackends();
}
BENCHMARK(PanelEditToSimulatorNrpn);
} // namespace
